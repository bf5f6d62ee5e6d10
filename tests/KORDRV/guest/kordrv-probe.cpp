// Runs inside the test virtual machine on QEMU's pci-testdev posing as the card.
//   kordrv-probe            the calls the program makes through the hardware driver library,
//                           printed on one line for the host to compare;
//   kordrv-probe --kernel FILE CONFIG
//                           what the kernel does with accesses to an I/O BAR's resource file and
//                           to config space, which the fake trees of the unit tests copy.
// pci-testdev's port window: writing 0 to offset 0 selects its test "portio-no-eventfd", whose
// header then reads back test 3, width 1, offset 0x83, data 0xFA, at offset 12 the count of
// 1-byte writes of 0xFA to offset 0x83, and the test's name from offset 16.
#include "KORDRV.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kSelect = 0x00;
constexpr uint32_t kWidth = 0x01;
constexpr uint32_t kOffset = 0x04;
constexpr uint32_t kData = 0x08;
constexpr uint32_t kCount = 0x0C;
constexpr uint32_t kName = 0x10;
constexpr uint32_t kCounted = 0x83;     // the offset the selected test counts writes to
constexpr uint32_t kCountedData = 0xFA; // the only value it counts
constexpr int kWrites = 3;

int probeLibrary() {
    const int32_t cards = GetNumCards();
    const uint16_t check = InPortB(0x61);
    std::printf("cards=%d check=0x%04X", cards, check);
    uint32_t id = 0, base = 0;
    if (cards >= 1 && QueryCardInfo(0, &id, &base, nullptr, nullptr)) {
        OutPortB(base + kSelect, 0);
        const uint16_t test = InPortB(base + kSelect);
        const uint16_t width = InPortB(base + kWidth);
        const uint16_t offset = InPortB(base + kOffset);
        const uint16_t data = InPortB(base + kData);
        const uint16_t name = InPort(base + kName);
        const uint16_t before = InPortB(base + kCount);
        for (int i = 0; i < kWrites; ++i)
            OutPortB(base + kCounted, kCountedData);
        const uint16_t after = InPortB(base + kCount);
        std::printf(" id=0x%04X base=0x%04X test=0x%04X width=0x%04X offset=0x%04X data=0x%04X "
                    "name=0x%04X",
                    id, base, test, width, offset, data, name);
        // A count is one byte: anything wider is the library's answer for a failed read.
        if (before <= 0xFF && after <= 0xFF)
            std::printf(" counted=%d", (after - before) & 0xFF);
        else
            std::printf(" counted=unread");
    }
    std::printf("\n");
    return 0;
}

// "n" bytes moved, or the errno's name.
std::string outcome(ssize_t n, int error) {
    if (n >= 0)
        return std::to_string(n);
    switch (error) {
    case EINVAL:
        return "EINVAL";
    case EFBIG:
        return "EFBIG";
    case EPERM:
        return "EPERM";
    case EIO:
        return "EIO";
    default:
        return std::to_string(error);
    }
}

std::string readAt(int fd, size_t count, off_t offset, unsigned char* first = nullptr) {
    unsigned char buf[8192] = {};
    const ssize_t n = ::pread(fd, buf, count, offset);
    const int error = errno;
    if (first)
        *first = buf[0];
    return outcome(n, error);
}

std::string writeAt(int fd, size_t count, off_t offset) {
    const unsigned char buf[8] = {};
    const ssize_t n = ::pwrite(fd, buf, count, offset);
    return outcome(n, errno);
}

int probeKernel(const char* file, const char* config) {
    const int fd = ::open(file, O_RDWR | O_CLOEXEC);
    const int cfg = ::open(config, O_RDWR | O_CLOEXEC);
    if (fd < 0 || cfg < 0) {
        std::printf("open: %s\n", std::strerror(errno));
        return 1;
    }
    struct stat st {};
    ::fstat(fd, &st);
    const off_t end = st.st_size;
    unsigned char first = 0;
    const std::string read1 = readAt(fd, 1, 0, &first);
    char firstHex[8];
    std::snprintf(firstHex, sizeof firstHex, "0x%02X", first);
    unsigned char command = 0;
    ::pread(cfg, &command, 1, 4);
    const ssize_t configWritten = ::pwrite(cfg, &command, 1, 4); // the same value back
    const std::string configWrite = outcome(configWritten, errno);
    std::printf("size=%lld read1=%s first=%s read2=%s read4=%s read3=%s read8=%s read8192=%s "
                "read-at-end=%s read2-across-end=%s write1=%s write3=%s write-at-end=%s "
                "write2-across-end=%s config-write=%s\n",
                static_cast<long long>(end), read1.c_str(), firstHex, readAt(fd, 2, 0).c_str(),
                readAt(fd, 4, 0).c_str(), readAt(fd, 3, 0).c_str(), readAt(fd, 8, 0).c_str(),
                readAt(fd, 8192, 0).c_str(), readAt(fd, 1, end).c_str(),
                readAt(fd, 2, end - 1).c_str(), writeAt(fd, 1, 0x40).c_str(),
                writeAt(fd, 3, 0x40).c_str(), writeAt(fd, 1, end).c_str(),
                writeAt(fd, 2, end - 1).c_str(), configWrite.c_str());
    ::close(fd);
    ::close(cfg);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int status = argc == 4 && !std::strcmp(argv[1], "--kernel")
                           ? probeKernel(argv[2], argv[3])
                           : probeLibrary();
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? status : 1;
}
