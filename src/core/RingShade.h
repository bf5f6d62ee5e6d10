#pragma once
// The glowing ring of a highlight spot, blended over what lies beneath it.

#include <QImage>
#include <QRgb>

namespace core {

// Shades `image` (Format_RGB32 or ARGB32) in place: a faint tint inside radius 0.77 of the
// inscribed ellipse and a ring peaking at 0.875. All arithmetic is single precision, stored at
// each step, so the result is reproducible to the bit.
void ShadeRing(QImage& image, bool whiteCore, QRgb ringColour, float opacity);

} // namespace core
