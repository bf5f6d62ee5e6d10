#pragma once
// Text colours that stay readable on the background a palette gives: the contrast ratio of two
// colours as WCAG 2 defines it, and a colour's hue made light or dark enough for a background.

#include <QColor>

class QTextDocument;

namespace core {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor& c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);
// `text` itself when it keeps `minimum` : 1 on `background`; otherwise the same hue darkened
// (on a light background) or lightened (on a dark one) just enough.
QColor readableOn(const QColor& text, const QColor& background, double minimum = 4.5);
// Every coloured run of `doc` made readable on `background`, keeping its hue.
void makeReadable(QTextDocument& doc, const QColor& background, double minimum = 4.5);

} // namespace core
