#pragma once
// The driver library functions the card page calls. By default the ones linked from
// libKORDRV; tests hand in a scripted double.

#include <cstdint>
#include <functional>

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
};

DriverPorts linkedDriver();
