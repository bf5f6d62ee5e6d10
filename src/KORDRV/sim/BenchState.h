#pragma once
// The simulated bench: which cards sit in the machine and what is wired to the converter input.
// Kept in a small text file so that tests and people can change it while the program runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kordrv {

constexpr size_t kMaxBenchCards = 16; // cards a bench may list

struct BenchCard {
    uint32_t deviceId = 0xACA9;
    uint32_t base = 0xE800;
};

enum class Pot { RP1 = 0, RP2 = 1, RP3 = 2 };

struct BenchState {
    std::vector<BenchCard> cards = std::vector<BenchCard>(1); // one PCI-RX74-30A at E800
    double inputVolts = 0.0;                                  // pin 37 against pin 18
    // RP1: bipolar offset in volts, RP2: unipolar offset in volts, RP3: gain error (fraction).
    // A card fresh from the box is slightly out of trim.
    double pots[3] = {0.025, -0.012, 0.004};
    double noiseCounts = 0.5; // standard deviation of the converter noise, in counts
    bool converterStuck = false;
    bool driverMissing = false;
};

// Parses the state file. On a fault, returns false with a message naming the line; `out` is
// then left as it was.
bool parseBench(std::string_view text, BenchState& out, std::string* error);
std::string formatBench(const BenchState& bench);

// $KORDRV_SIM_STATE, else $XDG_STATE_HOME/kordrv-sim/bench, else ~/.local/state/kordrv-sim/bench.
std::string benchPath();

bool potFromName(std::string_view name, Pot& pot);

} // namespace kordrv
