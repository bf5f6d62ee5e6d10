/*
 * Blends a ring colour over every pixel inside the ellipse inscribed in the image, with a weight
 * that depends on the pixel's normalised radius. Pixels on or outside the ellipse, and every
 * pixel's alpha byte, are left as they were.
 */
#include "RingShade.h"

#include <cmath>

namespace core {

void ShadeRing(QImage& image, bool whiteCore, QRgb ringColour, float opacity) {
    const int w = image.width(), h = image.height();
    if (w < 2 || h < 2)
        return;
    // Maps x = 0 to −1 and x = w − 1 to +1; the w < 2 check above keeps this divisor non-zero.
    const float sx = 2.0f / float(w - 1);
    const float sy = 2.0f / float(h - 1);
    const float ring[3] = {float(qRed(ringColour)), float(qGreen(ringColour)),
                           float(qBlue(ringColour))};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float ny = float(y) * sy - 1.0f;
        for (int x = 0; x < w; ++x) {
            const float nx = float(x) * sx - 1.0f;
            const float d2 = nx * nx + ny * ny;
            if (d2 >= 1.0f)
                continue;
            float base[3] = {float(qRed(row[x])), float(qGreen(row[x])), float(qBlue(row[x]))};
            float alpha;
            // 0.5929 is 0.77 squared. The ring formula also gives 0.16 at r = 0.77 and 0 at r = 1,
            // so the weight has no step at either edge and stays within 0..1.
            if (d2 < 0.5929f) {
                alpha = 0.16f;
            } else {
                const float r = std::sqrt(d2);
                alpha = 1.0f - std::fabs(r - 0.875f) * 8.0f;
                if (whiteCore) {
                    // With a white core the doubled weight passes 1 within 0.0625 of the peak.
                    // There the blend runs towards white instead, reaching pure white at r =
                    // 0.875, where alpha becomes 0.
                    alpha = alpha * 2.0f;
                    if (alpha > 1.0f) {
                        base[0] = base[1] = base[2] = 255.0f;
                        alpha = 2.0f - alpha;
                    }
                }
            }
            alpha = alpha * opacity;
            const float beta = 1.0f - alpha;
            int out[3];
            for (int c = 0; c < 3; ++c) {
                const float v = base[c] * beta + ring[c] * alpha;
                out[c] = int(std::lrintf(v)); // halves to even
            }
            row[x] = (row[x] & 0xFF000000u) | (uint32_t(out[0]) << 16) | (uint32_t(out[1]) << 8) |
                     uint32_t(out[2]);
        }
    }
}

} // namespace core
