#include "ReadableColours.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>

namespace core {

namespace {

// ln x for 0 < x <= 1, as 2 atanh((x - 1) / (x + 1)), by its series; in a constant expression.
constexpr double seriesLn(double x) {
    const double z = (x - 1) / (x + 1), z2 = z * z;
    double sum = 0, power = z;
    for (int k = 1; k < 400; k += 2, power *= z2) // |z| <= 0.83 here: 1e-32 after 200 terms
        sum += power / k;
    return 2 * sum;
}

// e^y for -1 < y <= 0, by its series; in a constant expression.
constexpr double seriesExp(double y) {
    double sum = 1, term = 1;
    for (int n = 1; n < 40; ++n) {
        term *= y / n;
        sum += term;
    }
    return sum;
}

// The linear light of each 8-bit sRGB channel value, worked out when the program is compiled.
// Taken from the maths library's pow() at run time, the help window's colour check alone would
// bring about a quarter of a megabyte of that library's code and tables into memory at start-up.
constexpr std::array<double, 256> kLinear = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        const double x = (c + 0.055) / 1.055;
        // x^2.4 = x^2 x^0.4
        t[i] = c <= 0.04045 ? c / 12.92 : x * x * seriesExp(0.4 * seriesLn(x));
    }
    return t;
}();

double linear(int channel) {
    return kLinear[std::clamp(channel, 0, 255)];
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
