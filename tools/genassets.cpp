// Renders the two pictures of the card page: the component side of the card (595 x 364,
// progressive JPEG) and the trim-pot close-up (78 x 60). The output is committed; run this only
// to change the pictures:  genassets <assets dir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

bool writeJpeg(const QImage& source, const char* path, bool progressive) {
    const QImage img = source.convertToFormat(QImage::Format_RGB888);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(img.width());
    cinfo.image_height = JDIMENSION(img.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto* row = const_cast<JSAMPROW>(img.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
    return true;
}

// Board-image coordinates (600 x 367) to photograph coordinates (595 x 364).
QRectF photo(double x, double y, double w, double h) {
    const double sx = 595.0 / 600.0, sy = 364.0 / 367.0;
    return QRectF(x * sx, y * sy, w * sx, h * sy);
}

void silk(QPainter& p, const QPointF& at, const QString& text, int px = 8) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(235, 240, 225));
    p.drawText(at, text);
}

void chip(QPainter& p, const QRectF& r, const QString& label, int pinsPerSide) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 190, 185));
    const double step = r.width() / (pinsPerSide + 1);
    for (int i = 1; i <= pinsPerSide; ++i) {
        p.drawRect(QRectF(r.left() + i * step - 1.2, r.top() - 3, 2.4, 3));
        p.drawRect(QRectF(r.left() + i * step - 1.2, r.bottom(), 2.4, 3));
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(48, 48, 52));
    g.setColorAt(1, QColor(22, 22, 25));
    p.setBrush(g);
    p.drawRoundedRect(r, 1.5, 1.5);
    QFont f("DejaVu Sans");
    f.setPixelSize(7);
    p.setFont(f);
    p.setPen(QColor(170, 170, 170));
    p.drawText(r, Qt::AlignCenter, label);
}

void trimPot(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(20, 40, 90), 1));
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(40, 90, 200));
    g.setColorAt(1, QColor(25, 60, 160));
    p.setBrush(g);
    p.drawRect(r);
    const QPointF c(r.center().x(), r.top() + r.width() / 2 + 2);
    p.setBrush(QColor(235, 235, 225));
    p.drawEllipse(c, r.width() * 0.28, r.width() * 0.28);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.drawLine(c + QPointF(-r.width() * 0.2, 0), c + QPointF(r.width() * 0.2, 0));
}

// An electrolytic capacitor bent over onto the board: a dark sleeve shaded as a cylinder, its
// pale minus stripe along the length, the can's end and two leads. Drawn from the side, so that
// nothing on the board shows as a coloured ring, which is what a spot looks like.
void electrolytic(QPainter& p, const QRectF& body) {
    p.setPen(QPen(QColor(170, 170, 165), 1.4));
    const double leadY1 = body.center().y() - body.height() * 0.22;
    const double leadY2 = body.center().y() + body.height() * 0.22;
    p.drawLine(QPointF(body.left() - 7, leadY1), QPointF(body.left(), leadY1));
    p.drawLine(QPointF(body.left() - 7, leadY2), QPointF(body.left(), leadY2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 170, 80));
    p.drawRect(QRectF(body.left() - 10, leadY1 - 2, 4, 4)); // solder pads
    p.drawRect(QRectF(body.left() - 10, leadY2 - 2, 4, 4));

    QLinearGradient sleeve(body.topLeft(), body.bottomLeft());
    sleeve.setColorAt(0, QColor(18, 18, 22));
    sleeve.setColorAt(0.3, QColor(78, 78, 86));
    sleeve.setColorAt(0.55, QColor(34, 34, 40));
    sleeve.setColorAt(1, QColor(12, 12, 14));
    p.setBrush(sleeve);
    p.drawRoundedRect(body, 2.5, 2.5);
    const QRectF stripe(body.left() + 2, body.top() + body.height() * 0.12, body.width() - 6,
                        body.height() * 0.22);
    p.setBrush(QColor(150, 150, 145));
    p.drawRect(stripe);
    p.setPen(QPen(QColor(30, 30, 34), 1));
    for (double x = stripe.left() + 4; x + 3 < stripe.right(); x += 8)
        p.drawLine(QPointF(x, stripe.center().y()), QPointF(x + 3, stripe.center().y()));
    // The can's end, seen edge on.
    QLinearGradient can(body.topRight(), body.bottomRight());
    can.setColorAt(0, QColor(120, 122, 126));
    can.setColorAt(0.35, QColor(205, 207, 210));
    can.setColorAt(1, QColor(95, 97, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(can);
    p.drawRoundedRect(QRectF(body.right() - 3.5, body.top() + 0.5, 3.5, body.height() - 1), 1.5,
                      1.5);
}

// A hex standoff of the D-sub on the bracket, with its threaded hole.
void standoff(QPainter& p, const QPointF& c) {
    QPolygonF hex;
    for (int i = 0; i < 6; ++i) {
        const double a = (60.0 * i + 30.0) * 3.14159265358979 / 180.0;
        hex << c + QPointF(5.5 * std::cos(a), 5.5 * std::sin(a));
    }
    QLinearGradient steel(c - QPointF(5, 5), c + QPointF(5, 5));
    steel.setColorAt(0, QColor(200, 202, 206));
    steel.setColorAt(1, QColor(120, 122, 126));
    p.setPen(Qt::NoPen);
    p.setBrush(steel);
    p.drawPolygon(hex);
    p.setBrush(QColor(60, 62, 66));
    p.drawEllipse(c, 1.8, 1.8);
}

void header(QPainter& p, const QRectF& r, bool sideways, bool shunt) {
    // A two-pin header: black plastic base with two gold pins; a red shunt when fitted.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 25, 25));
    p.drawRect(r);
    p.setBrush(QColor(215, 180, 70));
    const double s = std::min(r.width(), r.height()) * 0.35;
    QPointF a, b;
    if (sideways) {
        a = QPointF(r.center().x(), r.top() + r.height() * 0.28);
        b = QPointF(r.center().x(), r.bottom() - r.height() * 0.28);
    } else {
        a = QPointF(r.left() + r.width() * 0.28, r.center().y());
        b = QPointF(r.right() - r.width() * 0.28, r.center().y());
    }
    p.drawRect(QRectF(a.x() - s / 2, a.y() - s / 2, s, s));
    p.drawRect(QRectF(b.x() - s / 2, b.y() - s / 2, s, s));
    if (shunt) {
        p.setBrush(QColor(150, 20, 20));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

QImage board() {
    QImage img(595, 364, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient pcb(0, 0, 595, 364);
    pcb.setColorAt(0, QColor(22, 98, 52));
    pcb.setColorAt(1, QColor(14, 78, 40));
    p.fillRect(img.rect(), pcb);

    // Traces first, so that parts sit on top of them.
    QRandomGenerator generator(7430); // fixed seed: the same picture every run
    auto* rng = &generator;
    p.setPen(QPen(QColor(38, 128, 70), 1.3));
    for (int i = 0; i < 70; ++i) {
        const double x = 60 + rng->bounded(500), y = 20 + rng->bounded(300);
        const double len = 20 + rng->bounded(90);
        QPainterPath path(QPointF(x, y));
        path.lineTo(x + len, y);
        path.lineTo(x + len + 12, y + (i % 2 ? 12 : -12));
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 170, 80));
    for (int i = 0; i < 90; ++i) // vias
        p.drawEllipse(QPointF(60 + rng->bounded(520), 15 + rng->bounded(310)), 1.6, 1.6);

    // Mounting bracket with the 37-pin D-sub along the left edge.
    QLinearGradient metal(0, 0, 26, 0);
    metal.setColorAt(0, QColor(150, 152, 156));
    metal.setColorAt(0.5, QColor(215, 217, 220));
    metal.setColorAt(1, QColor(140, 142, 146));
    p.fillRect(QRectF(0, 0, 26, 364), metal);
    QPainterPath dsub;
    dsub.moveTo(30, 70);
    dsub.lineTo(50, 78);
    dsub.lineTo(50, 286);
    dsub.lineTo(30, 294);
    dsub.closeSubpath();
    p.setBrush(QColor(175, 178, 182));
    p.setPen(QPen(QColor(90, 90, 95), 1));
    p.drawPath(dsub);
    standoff(p, QPointF(13, 60));
    standoff(p, QPointF(13, 304));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 180, 80));
    for (int i = 0; i < 19; ++i)
        p.drawEllipse(QPointF(36, 85 + i * 10.5), 1.8, 1.8);
    for (int i = 0; i < 18; ++i)
        p.drawEllipse(QPointF(44, 90 + i * 10.5), 1.8, 1.8);
    silk(p, QPointF(55, 84), "P1");

    // PCI edge fingers along the bottom.
    p.fillRect(QRectF(120, 334, 450, 30), QColor(16, 84, 44));
    for (double x = 126; x < 562; x += 5.2) {
        if (x > 300 && x < 312)
            continue; // the key notch
        QLinearGradient gold(0, 336, 0, 364);
        gold.setColorAt(0, QColor(235, 200, 90));
        gold.setColorAt(1, QColor(190, 150, 50));
        p.fillRect(QRectF(x, 338, 3.6, 26), gold);
    }
    p.fillRect(QRectF(300, 344, 12, 20), QColor(255, 255, 255));

    // Three trim pots exactly under the calibration spot.
    const QRectF cal = photo(137, 0, 79, 75);
    for (int i = 0; i < 3; ++i) {
        const double w = 16, x = cal.left() + 8 + i * 24;
        trimPot(p, QRectF(x, cal.top() + 10, w, 34));
        silk(p, QPointF(x - 1, cal.top() + 58), QString("RP%1").arg(i + 1));
    }

    // Eight current-input jumpers under the channel spot; CH7 at the left, CH0 at the right.
    const QRectF ch = photo(70, 182, 77, 33);
    for (int i = 0; i < 8; ++i)
        header(p, QRectF(ch.left() + 3 + i * 9, ch.top() + 4, 7, ch.height() - 8), true, false);
    silk(p, QPointF(ch.left() - 6, ch.bottom() + 10), "CH7");
    silk(p, QPointF(ch.right() - 14, ch.bottom() + 10), "CH0");
    silk(p, QPointF(ch.left() + 14, ch.top() - 3), "J2  4-20mA");

    // Diode clamp jumper under the clamp spot.
    const QRectF cl = photo(312, 26, 36, 30);
    header(p, QRectF(cl.left() + 6, cl.top() + 9, cl.width() - 12, 12), false, false);
    silk(p, QPointF(cl.left() + 2, cl.bottom() + 8), "CLAMP");

    struct Chip {
        QRectF r;
        const char* label;
        int pins;
    };
    const Chip chips[] = {
        {QRectF(250, 110, 90, 36), "ADC 12-bit", 14}, {QRectF(370, 150, 120, 42), "PCI 9052", 20},
        {QRectF(240, 200, 60, 26), "FIFO", 10},       {QRectF(400, 70, 50, 24), "MUX", 8},
        {QRectF(470, 70, 50, 24), "MUX", 8},          {QRectF(330, 250, 44, 22), "OPA", 4},
        {QRectF(120, 250, 64, 26), "REF", 6}};
    for (const Chip& c : chips)
        chip(p, c.r, c.label, c.pins);
    const QRectF capacitor(523, 111, 34, 18);
    // Small parts where the board is free: not on the spots, a chip (pins included) or the
    // capacitor (pads included).
    std::vector<QRectF> taken = {ch, cal, capacitor.adjusted(-12, -2, 2, 2)};
    for (const Chip& c : chips)
        taken.push_back(c.r.adjusted(-2, -5, 2, 5));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 36; ++i) { // resistors and capacitors
        const double x = 70 + rng->bounded(480), y = 100 + rng->bounded(220);
        const QRectF part(x, y, i % 2 ? 10 : 5, i % 2 ? 5 : 8);
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const QRectF& t) { return t.intersects(part); }))
            continue;
        taken.push_back(part.adjusted(-1, -1, 1, 1));
        p.setBrush(i % 3 ? QColor(40, 40, 40) : QColor(200, 150, 60));
        p.drawRect(part);
    }
    electrolytic(p, capacitor);

    silk(p, QPointF(420, 240), "PCI-RX74-30A", 13);
    silk(p, QPointF(420, 256), "REV C", 9);
    p.end();
    return img;
}

QImage pots() {
    QImage img(78, 60, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(12, 64, 32));
    // Centres under the three places of the red marker: 11.5, 37.5, 63.5.
    for (int i = 0; i < 3; ++i) {
        const double cx = 11.5 + 26 * i;
        trimPot(p, QRectF(cx - 8, 6, 16, 32));
        QFont f("DejaVu Sans");
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(235, 240, 225));
        p.drawText(QRectF(cx - 13, 42, 26, 14), Qt::AlignCenter, QString("RP%1").arg(i + 1));
    }
    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // text needs fonts, fonts need an application
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? argv[1] : ".";
    const QByteArray boardPath = (dir + "/board.jpg").toLocal8Bit();
    const QByteArray potsPath = (dir + "/trimpots.jpg").toLocal8Bit();
    // The desktop icon: the trim pots and the jumper row of the card, in a rounded tile.
    const QImage photo = board();
    QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(4, 4, 120, 120), 18, 18);
        p.setClipPath(tile);
        p.drawImage(QRectF(4, 4, 120, 120), photo, QRectF(60, 0, 200, 200));
        p.setClipping(false);
        p.setPen(QPen(QColor(10, 50, 25), 3));
        p.drawPath(tile);
    }
    if (!writeJpeg(photo, boardPath.constData(), true) ||
        !writeJpeg(pots(), potsPath.constData(), false) || !icon.save(dir + "/settings-icon.png")) {
        std::fprintf(stderr, "genassets: cannot write into %s\n", qPrintable(dir));
        return 1;
    }
    return 0;
}
