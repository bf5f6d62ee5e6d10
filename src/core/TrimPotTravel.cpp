#include "TrimPotTravel.h"

#include <algorithm>
#include <cmath>

namespace core {
namespace {

// Over its ten turns a pot trims about plus or minus 0.1 V of offset (RP1), 0.05 V (RP2) or
// 2 % of gain (RP3); a step is 0.04 counts at the reading, so every band can be met, and a
// card from the box is at most 0.04 V, 0.02 V or 0.6 % out.
const TrimPotScale kScales[3] = {
    {0.0002, 0.040, "V"},
    {0.0001, 0.020, "V"},
    {0.00002, 0.006, ""},
};

} // namespace

const TrimPotScale& trimPotScale(int pot) {
    return kScales[std::clamp(pot, 0, 2)];
}

int potPosition(int pot, double error, int nil) {
    return nil + int(std::lround(error / trimPotScale(pot).errorPerStep));
}

double potError(int pot, int position, int nil) {
    return (position - nil) * trimPotScale(pot).errorPerStep;
}

int nilFor(int pot, double error, int preferred) {
    const int offset = int(std::lround(error / trimPotScale(pot).errorPerStep));
    // position = nil + offset must lie within 0..kPotSteps, and so must the nil.
    const int low = std::max(0, -offset);
    const int high = std::min(kPotSteps, kPotSteps - offset);
    if (low > high)
        return std::clamp(preferred, 0, kPotSteps); // beyond reach whatever the nil
    return std::clamp(preferred, low, high);
}

int randomNil(std::mt19937& random) {
    return std::uniform_int_distribution<int>(kPotNilMargin, kPotSteps - kPotNilMargin)(random);
}

BoxCard cardFromTheBox(std::mt19937& random) {
    BoxCard card;
    for (int pot = 0; pot < 3; ++pot) {
        const TrimPotScale& s = trimPotScale(pot);
        // Out of trim, each pot by a quarter of the spread at least, either way; in whole
        // steps, so that the position shown and the error written agree exactly.
        const int reach = int(std::lround(s.newCardSpread / s.errorPerStep));
        const int steps = std::uniform_int_distribution<int>(reach / 4, reach)(random);
        const bool down = std::bernoulli_distribution(0.5)(random);
        card.errors[pot] = (down ? -steps : steps) * s.errorPerStep;
        card.nils[pot] = randomNil(random);
    }
    return card;
}

} // namespace core
