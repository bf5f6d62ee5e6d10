#pragma once
// The trim pots of the simulated card as the bench window turns them: ten-turn pots whose
// position, counted in steps from the counter-clockwise end stop, moves the error they trim in
// proportion. Where the error is nil differs from pot to pot and card to card, as on real
// cards, so a position tells nothing of the error: the reading does.

#include <random>

namespace core {

inline constexpr int kPotTurns = 10;
inline constexpr int kPotStepsPerTurn = 100;                   // a small step: 3.6 degrees
inline constexpr int kPotSteps = kPotTurns * kPotStepsPerTurn; // end stop to end stop
inline constexpr int kPotLargeStep = kPotStepsPerTurn / 4;     // a quarter turn
// Where a pot trims nothing lies this far from either end stop at least.
inline constexpr int kPotNilMargin = 350;

struct TrimPotScale {
    // What one step changes: volts of offset (RP1, RP2) or a fraction of gain (RP3).
    double errorPerStep = 0;
    // A card from the box has an error within plus or minus this.
    double newCardSpread = 0;
    const char* unit = ""; // of the error, for messages
};

// RP1, RP2, RP3 as 0, 1, 2.
const TrimPotScale& trimPotScale(int pot);

// The position (steps) at which pot `pot` trims `error`, its nil at `nil`; rounded to the
// nearest step, and outside 0..kPotSteps when the error lies beyond the pot's reach.
int potPosition(int pot, double error, int nil);
// The error pot `pot` trims at `position`, its nil at `nil`.
double potError(int pot, int position, int nil);
// A nil for a pot whose error is `error` that keeps its position within the end stops and as
// close to `preferred` as that allows; `preferred` itself when the error is within reach.
int nilFor(int pot, double error, int preferred);

// A card fresh from the box: each pot's error (a quarter of its spread to all of it, either
// way) and its nil, drawn at random.
struct BoxCard {
    double errors[3] = {};
    int nils[3] = {};
};
BoxCard cardFromTheBox(std::mt19937& random);
// A nil drawn at random, kPotNilMargin or more from either end stop.
int randomNil(std::mt19937& random);

} // namespace core
