/*
 * Works out the jumper glyph's layout at one pixel and at a device scale, paints the upright
 * glyph, and turns it by copying pixels. drawJumperUpright builds on jumperFigures, which builds
 * on jumperGeometry; turnJumper takes the upright image afterwards.
 */
#include "JumperGlyph.h"

#include "GdiCanvas.h"
#include "Rounding.h"

#include <algorithm>

namespace core {

JumperGeometry jumperGeometry(int w, int h) {
    JumperGeometry g;
    // For w = 35, h = 12: d = 10, r = min(3, 3) = 3, x1 = 11, x2 = 24 and y = 6. The pins sit d +
    // 1 in from each end, with a radius of at most a third of d.
    g.d = int(toolkit::roundHalfEven(w / 3.5));
    g.r = std::min(g.d / 3, int(toolkit::roundHalfEven(h / 4.0)));
    g.x1 = g.d + 1;
    g.x2 = w - g.d - 1;
    g.y = h / 2;
    g.base = {1, 1, w - 1, h - 1};
    g.pin1 = {g.x1 - g.r, g.y - g.r, g.x1 + g.r, g.y + g.r};
    g.pin2 = {g.x2 - g.r, g.y - g.r, g.x2 + g.r, g.y + g.r};
    return g;
}

JumperFigures jumperFigures(int w, int h, double scale) {
    const JumperGeometry g = jumperGeometry(w, h);
    // Each one-pixel value is scaled and rounded halves away from zero; the pen is never thinner
    // than one device pixel.
    auto device = [scale](int v) { return int(toolkit::roundHalfAwayFromZero(v * scale)); };
    JumperFigures f;
    f.width = device(w);
    f.height = device(h);
    f.pen = std::max(1, device(1));
    f.corner = device(h / 2);
    f.base = {f.pen, f.pen, f.width - f.pen, f.height - f.pen};
    // Each pin is a square box of its own, the second the mirror of the first, so both stay
    // round and in place whatever the rounding.
    const int size = device(2 * g.r), left = device(g.x1 - g.r), top = device(g.y - g.r);
    f.pin1 = {left, top, left + size, top + size};
    // The second pin mirrors the first across the width. At scale 2 with w = 35, h = 12, width is
    // 70, left 16 and size 12, so pin2 runs from 42 to 54.
    f.pin2 = {f.width - left - size, top, f.width - left, top + size};
    return f;
}

QImage drawJumperUpright(int w, int h, const JumperLook& look, double scale) {
    const JumperFigures f = jumperFigures(w, h, scale);
    // Negative sizes are clamped to zero, and an empty image comes back null, unpainted.
    QImage img(std::max(f.width, 0), std::max(f.height, 0), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    toolkit::GdiCanvas canvas(img);
    canvas.setPenWidth(f.pen);
    // The background is painted first. A closed jumper fills the whole rectangle, an open one a
    // rounded base inset by the pen; the outline is black with singleBorder, else the fill colour.
    canvas.rectangle(0, 0, f.width, f.height, look.background, look.background);
    const QColor fill = look.closed ? look.jumperColor : look.baseColor;
    const QColor outline = look.singleBorder ? QColor(0, 0, 0) : fill;
    if (look.closed)
        canvas.rectangle(0, 0, f.width, f.height, outline, fill);
    else
        canvas.roundRect(f.base.l, f.base.t, f.base.r, f.base.b, f.corner, f.corner, outline, fill);
    // The pins go on last, without an outline, over the base.
    canvas.ellipse(f.pin1.l, f.pin1.t, f.pin1.r, f.pin1.b, std::nullopt, look.pinColor);
    canvas.ellipse(f.pin2.l, f.pin2.t, f.pin2.r, f.pin2.b, std::nullopt, look.pinColor);
    return img;
}

// Up gives a copy; a sideways turn swaps width and height. Down is a half turn, Left a quarter
// turn anticlockwise and Right one clockwise. Scan lines are read as QRgb, so the image needs 32
// bits a pixel, as drawJumperUpright makes.
QImage turnJumper(const QImage& upright, TOrientationType orientation) {
    const int w = upright.width(), h = upright.height();
    if (orientation == otUp)
        return upright.copy();
    QImage out = sideways(orientation) ? QImage(h, w, QImage::Format_RGB32)
                                       : QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(upright.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (orientation) {
            case otDown:
                out.setPixel(w - 1 - x, h - 1 - y, row[x]);
                break;
            case otLeft:
                out.setPixel(y, w - 1 - x, row[x]);
                break;
            case otRight:
                out.setPixel(h - 1 - y, x, row[x]);
                break;
            case otUp:
                break;
            }
        }
    }
    return out;
}

} // namespace core
