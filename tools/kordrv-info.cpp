// Lists every PCI function of the card family with what the hardware driver library makes of it:
// whether its I/O BAR is assigned and decoded, whether this user can open its resource file (and
// why not), and the card index and base the program is given. Exit status 0 when at least one
// card can be used.
#include "CardDiagnosis.h"
#include "CardScan.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else {
            std::fputs("usage: kordrv-info [--json]\n"
                       "Lists the PCI-RX74-30(A) cards in sysfs and whether this user can reach\n"
                       "them. Exit status 0 when at least one card is usable, 1 otherwise.\n",
                       stderr);
            return std::strcmp(argv[i], "--help") ? 2 : 0;
        }
    }
    const kordrv::CardScan scan = kordrv::scanCards(kordrv::sysfsRoot());
    const std::string out = json ? kordrv::diagnosisJson(scan) : kordrv::diagnosisText(scan);
    std::fputs(out.c_str(), stdout);
    return scan.reachableCount() > 0 ? 0 : 1;
}
