#pragma once
// The driver library functions the card page calls, and the clock it times the card by. By
// default the ones linked from libKORDRV and the steady clock; tests hand in doubles.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// The steady clock, and a pause of the calling thread (0: give up the rest of its time slice).
std::chrono::nanoseconds steadyTicks();
void pauseThread(std::chrono::nanoseconds duration);

struct DriverPorts {
    std::function<uint16_t(uint32_t port)> InPortB;
    std::function<uint16_t(uint32_t port, uint32_t value)> OutPortB;
    std::function<uint16_t(uint32_t port)> InPort;
    std::function<uint16_t(uint32_t port, uint32_t value)> OutPort;
    std::function<uint32_t(int32_t index, uint32_t* deviceId, uint32_t* base, uint32_t* size,
                           uint8_t* name)>
        QueryCardInfo;
    // True when the library is the simulated card; unset when it cannot say.
    std::function<bool()> IsSimulated;
    // Where card `index` sits: its PCI address, or its bench position on the simulated card;
    // empty when the library cannot say.
    std::function<std::string(int32_t index)> CardAddress;
    // The clock that times the card's settling; tests hand in a fake one.
    std::function<std::chrono::nanoseconds()> Ticks = steadyTicks;
    std::function<void(std::chrono::nanoseconds)> Sleep = pauseThread;
};

DriverPorts linkedDriver();
