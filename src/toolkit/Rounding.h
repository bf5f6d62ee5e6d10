#pragma once
// Rounding rules of the card page: halves go to the even neighbour unless a display asks for
// halves away from zero.

#include <cmath>

namespace toolkit {

inline long long roundHalfEven(double v) {
    return std::llrint(v);
} // default FE_TONEAREST

inline long long roundHalfAwayFromZero(double v) {
    return std::llround(v);
}

} // namespace toolkit
