#pragma once
// The two-pin jumper glyph: geometry and the upright drawing, then a turn to its orientation.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>

namespace core {
Q_NAMESPACE // the orientation's names, as a form file gives them

    enum TOrientationType : unsigned char {
        otUp = 0,
        otDown = 1,
        otLeft = 2,
        otRight = 3
    };
Q_ENUM_NS(TOrientationType)

inline bool sideways(TOrientationType o) {
    return o == otLeft || o == otRight;
}

struct Box { // left, top, right, bottom; right and bottom excluded
    int l = 0, t = 0, r = 0, b = 0;
    bool operator==(const Box&) const = default;
};

struct JumperGeometry {
    int d = 0, r = 0, x1 = 0, x2 = 0, y = 0;
    Box base, pin1, pin2;
};

// w runs along the line through the pins, h across it.
JumperGeometry jumperGeometry(int w, int h);

// The figures of a w x h glyph drawn `scale` device pixels to a pixel: the outline, the base's
// inset and the pins' places grow with the scale, so the glyph is the same, only finer. At
// scale 1 these are the boxes of jumperGeometry().
struct JumperFigures {
    int width = 0, height = 0; // of the drawing, in device pixels
    int pen = 1;               // outline width
    int corner = 0;            // the base's corner width and height
    Box base, pin1, pin2;
};
JumperFigures jumperFigures(int w, int h, double scale);

struct JumperLook {
    bool closed = false;
    QColor baseColor{128, 128, 128};
    QColor jumperColor{128, 0, 0};
    QColor pinColor{255, 255, 0};
    bool singleBorder = true;
    QColor background;
};

// A w x h glyph (in pixels) as an image of `scale` device pixels to a pixel.
QImage drawJumperUpright(int w, int h, const JumperLook& look, double scale = 1.0);
QImage turnJumper(const QImage& upright, TOrientationType orientation);

} // namespace core
