// Hardware build of the driver library. Cards are the PCI functions in sysfs with one of the
// family's device ids; each card's registers are reached through its I/O BAR's resourceN file,
// so the kernel checks every access against the BAR and a udev rule can grant access.
#include "KORDRV.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#ifndef KORDRV_VENDOR_ID
#define KORDRV_VENDOR_ID -1 // unknown maker id: match on the device id alone
#endif

namespace {

constexpr unsigned long kIoResourceFlag = 0x100; // IORESOURCE_IO
constexpr uint32_t kSpeakerPort = 0x61;

struct Card {
    std::string resourceFile;
    uint32_t deviceId = 0;
    uint32_t base = 0;
    uint32_t size = 0;
    int fd = -1;
    bool openTried = false;
};

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

bool readHexFile(const std::string& path, unsigned long& value) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    const bool ok = std::fscanf(f, "%lx", &value) == 1;
    std::fclose(f);
    return ok;
}

class Hardware {
public:
    std::mutex mutex;

    ~Hardware() { closeAll(); }

    // Rescans when the sysfs root changes, which only tests do.
    void ensureScanned() {
        const std::string root = envOr("KORDRV_SYSFS_ROOT", "/sys");
        if (scanned && root == root_)
            return;
        closeAll();
        cards.clear();
        root_ = root;
        scanned = true;
        const std::string dir = root + "/bus/pci/devices";
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return;
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        }
        ::closedir(d);
        std::sort(names.begin(), names.end()); // bus order gives stable card indices
        for (const std::string& name : names)
            probe(dir + "/" + name);
    }

    Card* cardAt(uint32_t port, uint32_t width, uint32_t& offset) {
        for (Card& c : cards) {
            if (port >= c.base && port - c.base + width <= c.size) {
                offset = port - c.base;
                return &c;
            }
        }
        return nullptr;
    }

    bool open(Card& c) {
        if (!c.openTried) {
            c.openTried = true;
            c.fd = ::open(c.resourceFile.c_str(), O_RDWR | O_CLOEXEC);
        }
        return c.fd >= 0;
    }

    bool allReachable() {
        for (Card& c : cards) {
            if (!open(c))
                return false;
        }
        return true;
    }

    uint16_t speakerByte() {
        const std::string path = envOr("KORDRV_DEV_PORT", "/dev/port");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return cards.empty() ? uint16_t(KORDRV_NO_DRIVER) : 0;
        unsigned char b = 0;
        const ssize_t n = ::pread(fd, &b, 1, kSpeakerPort);
        ::close(fd);
        if (n != 1)
            return cards.empty() ? uint16_t(KORDRV_NO_DRIVER) : 0;
        return b;
    }

    std::vector<Card> cards;

private:
    void probe(const std::string& dev) {
        unsigned long vendor = 0, device = 0;
        if (!readHexFile(dev + "/vendor", vendor) || !readHexFile(dev + "/device", device))
            return;
        if (device != 0xACA8 && device != 0xACA9)
            return;
        if (KORDRV_VENDOR_ID >= 0 && vendor != static_cast<unsigned long>(KORDRV_VENDOR_ID))
            return;
        FILE* f = std::fopen((dev + "/resource").c_str(), "r");
        if (!f)
            return;
        unsigned long long start = 0, end = 0, flags = 0;
        for (int bar = 0; bar < 6; ++bar) {
            if (std::fscanf(f, "%llx %llx %llx", &start, &end, &flags) != 3)
                break;
            if ((flags & kIoResourceFlag) && end > start && start <= 0xFFFF) {
                Card c;
                c.resourceFile = dev + "/resource" + std::to_string(bar);
                c.deviceId = uint32_t(device);
                c.base = uint32_t(start);
                c.size = uint32_t(std::min<unsigned long long>(end - start + 1, 0x10000 - start));
                cards.push_back(c);
                break;
            }
        }
        std::fclose(f);
    }

    void closeAll() {
        for (Card& c : cards) {
            if (c.fd >= 0)
                ::close(c.fd);
            c.fd = -1;
            c.openTried = false;
        }
    }

    bool scanned = false;
    std::string root_;
};

Hardware& hw() {
    static Hardware h;
    return h;
}

uint16_t readPort(uint32_t port, uint32_t width) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    if (port == kSpeakerPort && width == 1) {
        if (!hw().allReachable())
            return KORDRV_NO_DRIVER;
        return hw().speakerByte();
    }
    uint32_t offset = 0;
    Card* c = hw().cardAt(port, width, offset);
    if (!c)
        return width == 1 ? 0xFF : 0xFFFF;
    if (!hw().open(*c))
        return KORDRV_NO_DRIVER;
    unsigned char buf[2] = {0xFF, 0xFF};
    if (::pread(c->fd, buf, width, offset) != ssize_t(width))
        return width == 1 ? 0xFF : 0xFFFF;
    return width == 1 ? buf[0] : uint16_t(buf[0] | (buf[1] << 8));
}

void writePort(uint32_t port, uint32_t value, uint32_t width) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    uint32_t offset = 0;
    Card* c = hw().cardAt(port, width, offset);
    if (!c || !hw().open(*c))
        return; // never touch a port that is not one of our cards
    const unsigned char buf[2] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)};
    (void)!::pwrite(c->fd, buf, width, offset);
}

} // namespace

extern "C" {

int32_t GetNumCards(void) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    return int32_t(hw().cards.size());
}

uint32_t QueryCardInfo(int32_t cardIndex, uint32_t* deviceId, uint32_t* base, uint32_t*, uint8_t*) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    if (cardIndex < 0 || size_t(cardIndex) >= hw().cards.size())
        return 0;
    const Card& c = hw().cards[size_t(cardIndex)];
    if (deviceId)
        *deviceId = c.deviceId;
    if (base)
        *base = c.base;
    return 1;
}

uint16_t InPortB(uint32_t port) {
    return readPort(port, 1);
}
uint16_t InPort(uint32_t port) {
    return readPort(port, 2);
}

uint16_t OutPortB(uint32_t port, uint32_t value) {
    writePort(port, value & 0xFF, 1);
    return uint16_t(value & 0xFF);
}

uint16_t OutPort(uint32_t port, uint32_t value) {
    writePort(port, value & 0xFFFF, 2);
    return uint16_t(value & 0xFFFF);
}
}
