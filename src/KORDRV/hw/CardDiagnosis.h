#pragma once
// Turns a card scan into what a technician reads: one paragraph per PCI function with the
// reason it cannot be used and what to do, or the same facts as JSON for scripts.

#include "CardScan.h"

#include <string>

namespace kordrv {

std::string modelName(uint32_t deviceId);

// One line: why the function's window cannot be reached and what to do; empty when it can.
std::string accessReason(const PciFunction& f, const CardScan& scan);

std::string diagnosisText(const CardScan& scan);
std::string diagnosisJson(const CardScan& scan);

// Why a read of `width` bytes through a card's resource file failed: `got` bytes came (a short
// read), or -1 with `error` the errno.
std::string readFailure(const PciFunction& f, int error, long got, int width);

// Why a write through a card's resource file failed (`error` is the errno).
std::string writeFailure(const PciFunction& f, const CardScan& scan, int error);

} // namespace kordrv
