// Simulated build of the driver library: virtual PCI-RX74-30(A) cards with a 12-bit converter
// each, whose analog side (input voltage, offset and gain trimmed by RP1..RP3, noise) comes from
// the bench state file, for every card alike or for one card on its own.
#include "BenchFile.h"
#include "BenchState.h"
#include "KORDRV.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// A conversion takes this long; the end-of-conversion bit is clear until then.
constexpr auto kConversionTime = std::chrono::microseconds(8);
constexpr uint32_t kWindowSize = 16;
constexpr uint32_t kSpeakerPort = 0x61;

struct CardRegisters {
    uint16_t control = 0;
    uint16_t range = 0;
    uint16_t result = 0;
    bool started = false;
    Clock::time_point startedAt{};
};

class Simulator {
public:
    std::mutex mutex;

    void refresh() {
        const std::string path = kordrv::benchPath();
        if (path.empty() && !homeless_) {
            homeless_ = true;
            std::fprintf(stderr, "libKORDRV (simulated): no home folder and no KORDRV_SIM_STATE: "
                                 "the default bench applies\n");
        }
        const kordrv::BenchFileStamp stamp = kordrv::benchFileStamp(path);
        if (loaded && stamp == stamp_ && path == path_)
            return;
        if (path != path_) {
            good = kordrv::BenchState{}; // another file: nothing good read from it yet
            haveGood = false;
        }
        loaded = true;
        stamp_ = stamp;
        path_ = path;
        if (!stamp.exists) {
            bench = good = kordrv::BenchState{};
            haveGood = false;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that changed while it was read, or one emptied in place after it held a bench
        // (an editor truncates before it writes), is being written: keep the last good bench.
        // The finished file has another stamp, so it is read as soon as it is there. A new
        // empty file is a bench without cards.
        const bool truncated = stamp.size == 0 && haveGood && stamp.ino == goodIno;
        if (truncated || !(kordrv::benchFileStamp(path) == stamp)) {
            bench = good;
            return;
        }
        // kordrv-sim and editors end the file with a newline: without one, the file is still
        // being written, even when what is there already parses. Read it all the same when
        // nothing good came from this file yet, as a hand-written bench may lack the newline.
        const std::string content = text.str();
        if (haveGood && !content.empty() && content.back() != '\n') {
            std::fprintf(stderr,
                         "libKORDRV (simulated): %s: no newline at the end: taken as still being "
                         "written; keeping the last good bench\n",
                         path.c_str());
            bench = good;
            return;
        }
        kordrv::BenchState next;
        std::string error;
        if (kordrv::parseBench(content, next, &error)) {
            bench = good = next;
            haveGood = true;
            goodIno = stamp.ino;
            return;
        }
        std::fprintf(stderr, "libKORDRV (simulated): %s: %s; %s\n", path.c_str(), error.c_str(),
                     haveGood ? "keeping the last good bench" : "using the default bench");
        bench = good;
    }

    // The bench card whose window holds `port`, by its position; -1 for none.
    int cardAt(uint32_t port, uint32_t& offset) const {
        for (size_t k = 0; k < bench.cards.size(); ++k) {
            const kordrv::BenchCard& c = bench.cards[k];
            if (port >= c.base && port < c.base + kWindowSize) {
                offset = port - c.base;
                return int(k);
            }
        }
        return -1;
    }

    uint16_t read(uint32_t port, bool word) {
        refresh();
        if (bench.driverMissing)
            return KORDRV_NO_DRIVER;
        uint32_t offset = 0;
        const int card = cardAt(port, offset);
        if (card < 0) {
            if (port == kSpeakerPort && !word)
                return 0x20;
            // Nothing answers here: read as a failed read of the hardware build does, status
            // bit clear, so that a card taken off the bench is never read as a working one.
            return KORDRV_NO_DRIVER;
        }
        const kordrv::Analog analog = bench.analogOf(size_t(card));
        CardRegisters& r = regs[bench.cards[size_t(card)].base];
        const uint16_t lo = registerByte(r, analog, offset);
        if (!word)
            return lo;
        return uint16_t(lo | (registerByte(r, analog, offset + 1) << 8));
    }

    void write(uint32_t port, uint32_t value, bool word) {
        refresh();
        if (bench.driverMissing)
            return;
        uint32_t offset = 0;
        const int card = cardAt(port, offset);
        if (card < 0)
            return;
        CardRegisters& r = regs[bench.cards[size_t(card)].base];
        switch (offset) {
        case 0:
        case 1:
            startConversion(r, bench.analogOf(size_t(card)));
            break;
        case 2:
            r.range = word ? uint16_t(value) : uint16_t((r.range & 0xFF00) | (value & 0xFF));
            break;
        case 3:
            r.range = uint16_t((r.range & 0x00FF) | ((value & 0xFF) << 8));
            break;
        case 4:
            r.control = uint16_t(value & 0xFF);
            break;
        default:
            break;
        }
    }

    kordrv::BenchState bench;

private:
    kordrv::BenchState good; // the last bench read in full from the current file
    bool haveGood = false;
    ino_t goodIno = 0;
    bool homeless_ = false; // said once that there is no home folder for the bench

    static bool finished(const CardRegisters& r, const kordrv::Analog& analog) {
        if (analog.converterStuck)
            return false;
        return !r.started || Clock::now() - r.startedAt >= kConversionTime;
    }

    static uint16_t registerByte(const CardRegisters& r, const kordrv::Analog& analog,
                                 uint32_t offset) {
        switch (offset) {
        case 0:
            return r.result & 0xFF;
        case 1:
            return r.result >> 8;
        case 2:
            return r.range & 0xFF;
        case 3:
            return r.range >> 8;
        case 4:
            return uint16_t((finished(r, analog) ? 0x80 : 0x00) | (r.control & 0x7F));
        default:
            return 0;
        }
    }

    void startConversion(CardRegisters& r, const kordrv::Analog& a) {
        r.started = true;
        r.startedAt = Clock::now();
        const bool unipolar = (r.range & 0x4) != 0;
        const double gain = 1.0 + a.pots[int(kordrv::Pot::RP3)];
        // A normal distribution needs a positive deviation: no noise draws nothing.
        double jitter = 0.0;
        if (a.noiseCounts > 0)
            jitter = std::normal_distribution<double>(0.0, a.noiseCounts)(rng);
        if (unipolar) {
            const double v = (a.inputVolts + a.pots[int(kordrv::Pot::RP2)]) * gain;
            const long code = std::clamp(std::lround(v / (10.0 / 4096) + jitter), 0L, 4095L);
            r.result = uint16_t(code);
        } else {
            const double v = (a.inputVolts + a.pots[int(kordrv::Pot::RP1)]) * gain;
            const long code = std::clamp(std::lround(v / (20.0 / 4096) + jitter), -2048L, 2047L);
            r.result = uint16_t(code) & 0x0FFF; // 12-bit two's complement, upper bits clear
        }
    }

    bool loaded = false;
    kordrv::BenchFileStamp stamp_;
    std::string path_;
    std::map<uint32_t, CardRegisters> regs;
    std::mt19937 rng{12345};
};

uint32_t copyText(const std::string& text, char* buffer, uint32_t size) {
    if (buffer && size > 0) {
        const size_t n = std::min<size_t>(text.size(), size - 1);
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    return uint32_t(text.size());
}

Simulator& sim() {
    static Simulator s;
    return s;
}

} // namespace

extern "C" {

int32_t GetNumCards(void) {
    std::lock_guard lock(sim().mutex);
    sim().refresh();
    return sim().bench.driverMissing ? 0 : int32_t(sim().bench.cards.size());
}

uint32_t QueryCardInfo(int32_t cardIndex, uint32_t* deviceId, uint32_t* base, uint32_t*, uint8_t*) {
    std::lock_guard lock(sim().mutex);
    sim().refresh();
    const auto& b = sim().bench;
    if (b.driverMissing || cardIndex < 0 || size_t(cardIndex) >= b.cards.size())
        return 0;
    if (deviceId)
        *deviceId = b.cards[size_t(cardIndex)].deviceId;
    if (base)
        *base = b.cards[size_t(cardIndex)].base;
    return 1;
}

uint32_t KordrvCardAddress(int32_t cardIndex, char* buffer, uint32_t size) {
    std::lock_guard lock(sim().mutex);
    sim().refresh();
    const auto& b = sim().bench;
    if (b.driverMissing || cardIndex < 0 || size_t(cardIndex) >= b.cards.size())
        return 0;
    return copyText(std::to_string(cardIndex + 1), buffer, size);
}

uint16_t InPortB(uint32_t port) {
    std::lock_guard lock(sim().mutex);
    return sim().read(port, false);
}

uint16_t InPort(uint32_t port) {
    std::lock_guard lock(sim().mutex);
    return sim().read(port, true);
}

uint16_t OutPortB(uint32_t port, uint32_t value) {
    std::lock_guard lock(sim().mutex);
    sim().write(port, value & 0xFF, false);
    return uint16_t(value & 0xFF);
}

uint16_t OutPort(uint32_t port, uint32_t value) {
    std::lock_guard lock(sim().mutex);
    sim().write(port, value & 0xFFFF, true);
    return uint16_t(value & 0xFFFF);
}

// The one entry beyond the 33, in this build only: lets the program say that its readings come
// from the simulated card. The hardware build lacks it, which the program takes as a real card.
KORDRV_API int32_t KordrvIsSimulated(void) {
    return 1;
}
}
