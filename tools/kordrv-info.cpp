// Lists every PCI function of the card family with what the hardware driver library makes of it:
// whether its I/O BAR is assigned and decoded, whether this user can open its resource file (and
// why not), and the card index and base the program is given.
#include "CardDiagnosis.h"
#include "CardScan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Exit statuses; a script tells "no usable card" from a report it never got.
constexpr int kUsable = 0;
constexpr int kNoneUsable = 1;
constexpr int kUsage = 2;
constexpr int kOutputLost = 3;

constexpr const char* kUsageText =
    "usage: kordrv-info [--json]\n"
    "Lists the PCI-RX74-30(A) cards in sysfs and whether this user can reach them.\n"
    "Exit status: 0 when at least one card is usable, 1 when none is, 2 for a bad argument,\n"
    "3 when the report could not be written out.\n";

} // namespace

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsageText, stdout);
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                std::fprintf(stderr, "kordrv-info: writing the usage failed: %s\n",
                             std::strerror(errno));
                return kOutputLost;
            }
            return kUsable;
        } else {
            std::fprintf(stderr, "kordrv-info: unknown argument '%s'\n%s", argv[i], kUsageText);
            return kUsage;
        }
    }
    const kordrv::CardScan scan = kordrv::scanSysfs();
    const std::string out = json ? kordrv::diagnosisJson(scan) : kordrv::diagnosisText(scan);
    errno = 0;
    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                         std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
        const int error = errno;
        std::fprintf(stderr, "kordrv-info: writing the report to standard output failed: %s\n",
                     error ? std::strerror(error) : "output error");
        return kOutputLost;
    }
    return scan.reachableCount() > 0 ? kUsable : kNoneUsable;
}
