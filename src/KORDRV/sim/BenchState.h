#pragma once
// The simulated bench: which cards sit in the machine and what is wired to the converter input.
// Kept in a small text file so that tests and people can change it while the program runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kordrv {

constexpr size_t kMaxBenchCards = 16; // cards a bench may list

enum class Pot { RP1 = 0, RP2 = 1, RP3 = 2 };

// What is wired to one card's converter, and how its analog side is trimmed.
struct Analog {
    double inputVolts = 0.0; // pin 37 against pin 18
    // RP1: bipolar offset in volts, RP2: unipolar offset in volts, RP3: gain error (fraction).
    // A card fresh from the box is slightly out of trim.
    double pots[3] = {0.025, -0.012, 0.004};
    double noiseCounts = 0.5; // standard deviation of the converter noise, in counts
    bool converterStuck = false;
};

// The settings a card has of its own; the bench's apply where it has none.
struct CardSettings {
    std::optional<double> inputVolts;
    std::optional<double> pots[3];
    std::optional<double> noiseCounts;
    std::optional<bool> converterStuck;

    bool any() const;
};

struct BenchCard {
    uint32_t deviceId = 0xACA9;
    uint32_t base = 0xE800;
    CardSettings own;
};

struct BenchState {
    std::vector<BenchCard> cards = std::vector<BenchCard>(1); // one PCI-RX74-30A at E800
    // The bench's settings, for every card that has none of its own.
    double inputVolts = 0.0;
    double pots[3] = {0.025, -0.012, 0.004};
    double noiseCounts = 0.5;
    bool converterStuck = false;
    bool driverMissing = false;

    // Card `index` (0-based) as its converter sees the bench.
    Analog analogOf(size_t index) const;
};

// Parses the state file. On a fault, returns false with a message naming the line; `out` is
// then left as it was.
bool parseBench(std::string_view text, BenchState& out, std::string* error);
std::string formatBench(const BenchState& bench);

// $KORDRV_SIM_STATE, else $XDG_STATE_HOME/kordrv-sim/bench, else
// ~/.local/state/kordrv-sim/bench, the home folder from $HOME or else from the password
// database. Empty when there is no home folder: never a shared folder such as /tmp.
std::string benchPath();

// One line per card for people: position, model, base and what its converter sees.
std::string listCards(const BenchState& bench);

bool potFromName(std::string_view name, Pot& pot);

} // namespace kordrv
