// Hardware build of the driver library. Cards are the PCI functions in sysfs with one of the
// family's device ids and an assigned I/O BAR; each card's registers are reached through that
// BAR's resourceN file, so the kernel checks every access against the BAR and a udev rule can
// grant access. A function whose BAR the kernel left unassigned or disabled is never a card.
#include "CardDiagnosis.h"
#include "CardScan.h"
#include "KORDRV.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStartupCheckPort = 0x61;

struct Card {
    kordrv::PciFunction* function = nullptr;
    int fd = -1;
    bool openTried = false;
    bool writeFailureReported = false;
};

class Hardware {
public:
    std::mutex mutex;

    ~Hardware() { closeAll(); }

    // Rescans when the sysfs root changes, which only tests do.
    void ensureScanned() {
        const std::string root = kordrv::sysfsRoot();
        if (scanned_ && root == scan_.root)
            return;
        closeAll();
        cards.clear();
        scan_ = kordrv::scanCards(root);
        scanned_ = true;
        diagnosisShown_ = false;
        for (kordrv::PciFunction& f : scan_.functions) {
            if (f.listed())
                cards.push_back(Card{&f});
        }
    }

    // The card whose window holds all `width` ports from `port`; the sums cannot wrap, since a
    // listed card's window lies within 1..0xFFFF.
    Card* cardAt(uint32_t port, uint32_t width, uint32_t& offset) {
        for (Card& c : cards) {
            const uint32_t base = c.function->base;
            if (port >= base && port - base < c.function->size &&
                width <= c.function->size - (port - base)) {
                offset = port - base;
                return &c;
            }
        }
        return nullptr;
    }

    bool open(Card& c) {
        if (!c.openTried) {
            c.openTried = true;
            switchOnDecoding(*c.function);
            c.fd = ::open(c.function->resourceFile.c_str(), O_RDWR | O_CLOEXEC);
        }
        return c.fd >= 0;
    }

    uint16_t startupCheck() {
        const uint16_t answer = scan_.startupCheck();
        if (answer == KORDRV_NO_DRIVER)
            showDiagnosis();
        return answer;
    }

    int32_t cardCount() {
        if (cards.empty())
            showDiagnosis();
        return int32_t(cards.size());
    }

    void reportWriteFailure(Card& c, int error) {
        if (c.writeFailureReported)
            return;
        c.writeFailureReported = true;
        std::fprintf(stderr, "libKORDRV: %s\n",
                     kordrv::writeFailure(*c.function, scan_, error).c_str());
    }

    std::vector<Card> cards;

private:
    // A card left without I/O decoding answers 0xFF to everything; switch it on where this user
    // may, as a bound kernel driver would. Only at the card's first use: the start-up check and
    // the card listing write nothing to the device.
    void switchOnDecoding(kordrv::PciFunction& f) {
        if (f.decoding != 0)
            return;
        kordrv::enableDecoding(f);
        kordrv::settleAccess(f, scan_.lockedDown());
        if (f.enableTried && f.access == kordrv::Access::NotDecoding)
            std::fprintf(stderr, "libKORDRV: %s: %s\n", f.address.c_str(),
                         kordrv::accessReason(f, scan_).c_str());
    }

    // The program warns or lists no card: tell the technician why, once, on standard error.
    void showDiagnosis() {
        if (diagnosisShown_)
            return;
        diagnosisShown_ = true;
        const int unreachable = scan_.listedCount() - scan_.reachableCount();
        const std::string what = cards.empty() ? "no card found"
                                 : unreachable == 1
                                     ? "a card cannot be reached"
                                     : std::to_string(unreachable) + " cards cannot be reached";
        std::fprintf(stderr, "libKORDRV: %s. What kordrv-info reports:\n%s", what.c_str(),
                     kordrv::diagnosisText(scan_).c_str());
    }

    void closeAll() {
        for (Card& c : cards) {
            if (c.fd >= 0)
                ::close(c.fd);
            c.fd = -1;
            c.openTried = false;
        }
    }

    bool scanned_ = false;
    bool diagnosisShown_ = false;
    kordrv::CardScan scan_;
};

uint32_t copyText(const std::string& text, char* buffer, uint32_t size) {
    if (buffer && size > 0) {
        const size_t n = std::min<size_t>(text.size(), size - 1);
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    return uint32_t(text.size());
}

Hardware& hw() {
    static Hardware h;
    return h;
}

uint16_t readPort(uint32_t port, uint32_t width) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    if (port == kStartupCheckPort && width == 1)
        return hw().startupCheck();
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
    if (::pwrite(c->fd, buf, width, offset) != ssize_t(width))
        hw().reportWriteFailure(*c, errno);
}

} // namespace

extern "C" {

int32_t GetNumCards(void) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    return hw().cardCount();
}

uint32_t QueryCardInfo(int32_t cardIndex, uint32_t* deviceId, uint32_t* base, uint32_t*, uint8_t*) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    if (cardIndex < 0 || size_t(cardIndex) >= hw().cards.size())
        return 0;
    const kordrv::PciFunction& f = *hw().cards[size_t(cardIndex)].function;
    if (deviceId)
        *deviceId = f.deviceId;
    if (base)
        *base = f.base;
    return 1;
}

uint32_t KordrvCardAddress(int32_t cardIndex, char* buffer, uint32_t size) {
    std::lock_guard lock(hw().mutex);
    hw().ensureScanned();
    if (cardIndex < 0 || size_t(cardIndex) >= hw().cards.size())
        return 0;
    return copyText(hw().cards[size_t(cardIndex)].function->address, buffer, size);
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
