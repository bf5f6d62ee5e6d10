#pragma once
// Figures drawn the way the classic Windows canvas draws them: a box (left, top, right, bottom)
// covers columns left..right-1 and rows top..bottom-1, and a 1-pixel outline lies inside the
// box. QPainter straddles the outline instead, so the figures are rasterised here directly.

#include <QColor>
#include <QImage>
#include <optional>

namespace toolkit {

class GdiCanvas {
public:
    explicit GdiCanvas(QImage& image) : image_(image) {}

    // Outlines of `width` pixels: every figure pixel fewer than `width` + 1 steps (left, right,
    // up or down) from a pixel outside. 1 is the classic canvas's pen.
    void setPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }

    // No pen colour means no outline; no brush colour means no fill.
    void rectangle(int l, int t, int r, int b, std::optional<QColor> pen,
                   std::optional<QColor> brush);
    void roundRect(int l, int t, int r, int b, int cornerW, int cornerH, std::optional<QColor> pen,
                   std::optional<QColor> brush);
    void ellipse(int l, int t, int r, int b, std::optional<QColor> pen,
                 std::optional<QColor> brush);
    // The outline of the box with the dashed 1-pixel pen, no fill: along each edge, from its top
    // or left end, 18 pixels drawn and 6 left out in turn.
    void dashedRectangle(int l, int t, int r, int b, QColor pen);

private:
    template <typename Inside>
    void fill(int l, int t, int r, int b, Inside inside, std::optional<QColor> pen,
              std::optional<QColor> brush);

    QImage& image_;
    int penWidth_ = 1;
};

} // namespace toolkit
