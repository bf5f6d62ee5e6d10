/*
 * Places the board picture inside its panel and scales a height to a width, rounding halves to
 * even.
 */
#include "BoardGeometry.h"

#include "Rounding.h"

namespace core {

Box pictureRect(bool stretch, bool center, int panelW, int panelH, int picW, int picH) {
    if (stretch)
        return {0, 0, panelW, panelH};
    if (center) {
        // Truncating division can go negative: a 61-wide picture in a 50-wide panel gets l = (50 -
        // 61) / 2 = -5.
        const int l = (panelW - picW) / 2, t = (panelH - picH) / 2;
        return {l, t, l + picW, t + picH};
    }
    return {0, 0, picW, picH};
}

int scaledHeight(int width, double aspectRatio) {
    return int(toolkit::roundHalfEven(width * aspectRatio));
}

} // namespace core
