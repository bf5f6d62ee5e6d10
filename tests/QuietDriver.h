#pragma once
// A driver for tests of the card page that do not read the card: no card installed, byte
// reads give `byteRead` and word reads `wordRead` (the start-up check of port 0x61 included),
// writes give back what was written.

#include "DriverPorts.h"

inline DriverPorts quietDriver(uint16_t byteRead = 0, uint16_t wordRead = 0) {
    DriverPorts d;
    d.InPortB = [byteRead](uint32_t) { return byteRead; };
    d.OutPortB = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.InPort = [wordRead](uint32_t) { return wordRead; };
    d.OutPort = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.QueryCardInfo = [](int32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*) { return 0u; };
    return d;
}
