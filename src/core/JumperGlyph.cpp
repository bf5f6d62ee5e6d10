#include "JumperGlyph.h"

#include "GdiCanvas.h"
#include "Rounding.h"

#include <algorithm>

namespace core {

JumperGeometry jumperGeometry(int w, int h) {
    JumperGeometry g;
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

QImage drawJumperUpright(int w, int h, const JumperLook& look) {
    QImage img(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    if (img.isNull())
        return img;
    toolkit::GdiCanvas canvas(img);
    canvas.rectangle(0, 0, w, h, look.background, look.background);
    const QColor fill = look.closed ? look.jumperColor : look.baseColor;
    const QColor outline = look.singleBorder ? QColor(0, 0, 0) : fill;
    const JumperGeometry g = jumperGeometry(w, h);
    if (look.closed)
        canvas.rectangle(0, 0, w, h, outline, fill);
    else
        canvas.roundRect(g.base.l, g.base.t, g.base.r, g.base.b, h / 2, h / 2, outline, fill);
    canvas.ellipse(g.pin1.l, g.pin1.t, g.pin1.r, g.pin1.b, std::nullopt, look.pinColor);
    canvas.ellipse(g.pin2.l, g.pin2.t, g.pin2.r, g.pin2.b, std::nullopt, look.pinColor);
    return img;
}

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
