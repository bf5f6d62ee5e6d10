#include "ReadableColours.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& text, const QColor& background, double minimum) {
    if (contrastRatio(text, background) >= minimum)
        return text;
    const QColor rgb = text.toRgb();
    const bool towardsBlack = relativeLuminance(background) >= 0.18;
    // Mix towards black or white in small steps: the hue stays, the lightness moves.
    for (int step = 1; step <= 100; ++step) {
        const double t = step / 100.0;
        const auto mix = [&](int c) {
            return int(std::lround(towardsBlack ? c * (1 - t) : c + (255 - c) * t));
        };
        const QColor c(mix(rgb.red()), mix(rgb.green()), mix(rgb.blue()));
        if (contrastRatio(c, background) >= minimum)
            return c;
    }
    return towardsBlack ? QColor(Qt::black) : QColor(Qt::white);
}

void makeReadable(QTextDocument& doc, const QColor& background, double minimum) {
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            const QColor colour = format.foreground().color();
            const QColor readable = readableOn(colour, background, minimum);
            if (readable == colour)
                continue;
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat change;
            change.setForeground(readable);
            cursor.mergeCharFormat(change);
        }
    }
}

} // namespace core
