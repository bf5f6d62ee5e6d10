/*
 * Rasterises figures straight into the QImage held by reference, one 32-bit pixel at a time. Each
 * figure supplies a test of whether a pixel lies inside it and hands that test to fill. fill scans
 * the box clipped to the image and paints each inside pixel with the pen when it is on the outline
 * and with the brush otherwise. dashedRectangle skips fill and plots its four edges itself.
 */
#include "GdiCanvas.h"

#include <algorithm>

namespace toolkit {

// A pixel belongs to the figure when its centre does; the outline is every figure pixel with a
// pixel outside the figure at most the pen width of 4-neighbour steps away (for a 1-pixel pen,
// a 4-neighbour outside).
template <typename Inside>
void GdiCanvas::fill(int l, int t, int r, int b, Inside inside, std::optional<QColor> pen,
                     std::optional<QColor> brush) {
    if (r <= l || b <= t)
        return;
    const int reach = penWidth_;
    // Searches the diamond of 4-neighbour radius reach: with reach 2 the rows dy = -2..2 span
    // across = 0,1,2,1,0, twelve neighbours, and any one of them outside makes this an outline
    // pixel.
    auto onEdge = [&](int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy) {
            const int across = reach - (dy < 0 ? -dy : dy);
            for (int dx = -across; dx <= across; ++dx)
                if ((dx != 0 || dy != 0) && !inside(x + dx, y + dy))
                    return true;
        }
        return false;
    };
    for (int y = std::max(t, 0); y < std::min(b, image_.height()); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = std::max(l, 0); x < std::min(r, image_.width()); ++x) {
            if (!inside(x, y))
                continue;
            // An outline pixel with no pen colour takes the brush instead, so a figure without a
            // pen is filled right to its edge.
            const bool edge = onEdge(x, y);
            if (edge && pen)
                row[x] = pen->rgba();
            else if (brush)
                row[x] = brush->rgba();
        }
    }
}

void GdiCanvas::rectangle(int l, int t, int r, int b, std::optional<QColor> pen,
                          std::optional<QColor> brush) {
    fill(
        l, t, r, b, [=](int x, int y) { return x >= l && x < r && y >= t && y < b; }, pen, brush);
}

void GdiCanvas::roundRect(int l, int t, int r, int b, int cornerW, int cornerH,
                          std::optional<QColor> pen, std::optional<QColor> brush) {
    // Corner radii are capped at half the box: a cornerW of 30 on a 10-wide box gives rx = 5, and
    // a cornerW of 0 gives a plain rectangle.
    const double rx = std::min(cornerW, r - l) / 2.0;
    const double ry = std::min(cornerH, b - t) / 2.0;
    auto inside = [=](int x, int y) {
        if (x < l || x >= r || y < t || y >= b)
            return false;
        const double px = x + 0.5, py = y + 0.5;
        // The pixel centre is clamped into the inner rectangle; with l 0 and rx 2, column 0
        // (centre 0.5) is compared against a corner centre at cx = 2.
        double cx = px, cy = py;
        if (px < l + rx)
            cx = l + rx;
        else if (px > r - rx)
            cx = r - rx;
        if (py < t + ry)
            cy = t + ry;
        else if (py > b - ry)
            cy = b - ry;
        if (cx == px || cy == py || rx <= 0 || ry <= 0)
            return true; // in the straight part of the outline
        const double dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    fill(l, t, r, b, inside, pen, brush);
}

void GdiCanvas::ellipse(int l, int t, int r, int b, std::optional<QColor> pen,
                        std::optional<QColor> brush) {
    // Pixel centres are tested against the ellipse inscribed in the box: for l 0 and r 4, column 0
    // gives dx = (0.5 - 2) / 2 = -0.75.
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    auto inside = [=](int x, int y) {
        if (x < l || x >= r || y < t || y >= b)
            return false;
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    fill(l, t, r, b, inside, pen, brush);
}

void GdiCanvas::dashedRectangle(int l, int t, int r, int b, QColor pen) {
    if (r <= l || b <= t)
        return;
    constexpr int dash = 18, period = 24;
    auto plot = [&](int x, int y, int along) {
        // Dashes restart at each edge's top or left end: along 0..17 is drawn, 18..23 is left out,
        // and 24 starts again; pixels off the image are skipped, and corners are plotted by both
        // edges.
        if (along % period < dash && x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
            reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = pen.rgba();
    };
    for (int x = l; x < r; ++x) {
        plot(x, t, x - l);
        plot(x, b - 1, x - l);
    }
    for (int y = t; y < b; ++y) {
        plot(l, y, y - t);
        plot(r - 1, y, y - t);
    }
}

} // namespace toolkit
