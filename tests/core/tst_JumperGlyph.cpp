// The jumper glyph's geometry and pixels, on the worked numbers of the card page.
#include "JumperGlyph.h"

#include <QTest>

using core::Box;

namespace {

const QRgb kBack = qRgb(212, 208, 200);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kMaroon = qRgb(128, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// Builds the look passed to drawJumperUpright. Only the open/closed state and the single border
// vary between tests, and the background is fixed to kBack so that pixels outside the base can be
// checked against it.
core::JumperLook look(bool closed, bool border = true) {
    core::JumperLook l;
    l.closed = closed;
    l.singleBorder = border;
    l.background = QColor(kBack);
    return l;
}

// Forces the alpha byte to 0xFF so that a pixel read back compares equal to the opaque qRgb
// constants, whatever alpha the image stores.
QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}

} // namespace

// Registers Box as a metatype so it can be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(core::Box)

class tst_JumperGlyph : public QObject {
    Q_OBJECT

private slots:
    // Row names carry the reasoning behind each expected value. In "35 x 18", pin2 moves one pixel
    // right to (21, 27) while pin1 stays at (8, 14), which puts the pin centres at 11 and 24. The
    // tiny row expects r 0 and two empty boxes collapsed at (2, 2).
    void geometry_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("r");
        QTest::addColumn<Box>("pin1");
        QTest::addColumn<Box>("pin2");
        QTest::newRow("34 x 18 (card page)")
            << 34 << 18 << 10 << 3 << Box{8, 6, 14, 12} << Box{20, 6, 26, 12};
        QTest::newRow("35 x 18: pins at 11 and 24")
            << 35 << 18 << 10 << 3 << Box{8, 6, 14, 12} << Box{21, 6, 27, 12};
        QTest::newRow("50 x 20: r is the smaller of 4 and 5")
            << 50 << 20 << 14 << 4 << Box{11, 6, 19, 14} << Box{31, 6, 39, 14};
        QTest::newRow("h 22: nearest(5.5) is 6, d div 3 wins")
            << 34 << 22 << 10 << 3 << Box{8, 8, 14, 14} << Box{20, 8, 26, 14};
        QTest::newRow("h 10: nearest(2.5) is 2")
            << 34 << 10 << 10 << 2 << Box{9, 3, 13, 7} << Box{21, 3, 25, 7};
        QTest::newRow("tiny: r 0, no pins")
            << 4 << 4 << 1 << 0 << Box{2, 2, 2, 2} << Box{2, 2, 2, 2};
    }

    void geometry() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, d);
        QFETCH(int, r);
        QFETCH(Box, pin1);
        QFETCH(Box, pin2);
        // jumperGeometry is checked at unit scale. d, r and both pin boxes come from the table,
        // and the base is always inset one pixel from every edge.
        const core::JumperGeometry g = core::jumperGeometry(w, h);
        QCOMPARE(g.d, d);
        QCOMPARE(g.r, r);
        QVERIFY(g.pin1 == pin1);
        QVERIFY(g.pin2 == pin2);
        // The extra parentheses keep the commas inside the braced Box from being read as extra
        // macro arguments.
        QVERIFY((g.base == Box{1, 1, w - 1, h - 1}));
    }

    // Drawn finer, the figures keep their places: the outline, inset and pins grow with the scale.
    void figuresAtAScale_data() {
        // The glyph is always 34 x 18 here; only the scale changes. Example at 1.5: size 51 x 27,
        // pin1 (12, 9, 21, 18) is 8 and 14 times 1.5, and pin2 (30, 9, 39, 18) mirrors it across
        // the width, since 51 - 21 = 30 and 51 - 12 = 39. The base (2, 2, 49, 25) is mirrored the
        // same way.
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pen");
        QTest::addColumn<int>("corner");
        QTest::addColumn<Box>("base");
        QTest::addColumn<Box>("pin1");
        QTest::addColumn<Box>("pin2");
        QTest::newRow("1: the boxes of the geometry")
            << 1.0 << QSize(34, 18) << 1 << 9 << Box{1, 1, 33, 17} << Box{8, 6, 14, 12}
            << Box{20, 6, 26, 12};
        QTest::newRow("2: every length doubled")
            << 2.0 << QSize(68, 36) << 2 << 18 << Box{2, 2, 66, 34} << Box{16, 12, 28, 24}
            << Box{40, 12, 52, 24};
        QTest::newRow("1.5: round pins, mirrored")
            << 1.5 << QSize(51, 27) << 2 << 14 << Box{2, 2, 49, 25} << Box{12, 9, 21, 18}
            << Box{30, 9, 39, 18};
    }

    void figuresAtAScale() {
        QFETCH(double, scale);
        QFETCH(QSize, size);
        QFETCH(int, pen);
        QFETCH(int, corner);
        QFETCH(Box, base);
        QFETCH(Box, pin1);
        QFETCH(Box, pin2);
        const core::JumperFigures f = core::jumperFigures(34, 18, scale);
        QCOMPARE(QSize(f.width, f.height), size);
        QCOMPARE(f.pen, pen);
        QCOMPARE(f.corner, corner);
        QVERIFY(f.base == base);
        QVERIFY(f.pin1 == pin1);
        QVERIFY(f.pin2 == pin2);
        // The drawn image must have exactly the size that jumperFigures reports for the same
        // scale.
        QCOMPARE(core::drawJumperUpright(34, 18, look(false), scale).size(), size);
    }

    // Key pixels of the 34 x 18 glyph of the card page, upright and as CH0..CH7 show it.
    void glyphPixels_data() {
        // Each row checks one pixel of one glyph, either open or closed, in one orientation. The
        // boxes behave as half-open: right and bottom edges lie outside, as the "excluded" rows
        // show.
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRgb>("colour");
        const auto up = [](const char* name, bool closed, QPoint p, QRgb c) {
            QTest::newRow(name) << closed << int(core::otUp) << p << c;
        };
        // Open: background frame, base (1, 1, 33, 17) with a 1-px outline inside, 9 x 9 corners.
        up("open: left of the base", false, {0, 9}, kBack);
        up("open: right edge excluded", false, {33, 9}, kBack);
        up("open: above the base", false, {17, 0}, kBack);
        up("open: bottom edge excluded", false, {17, 17}, kBack);
        up("open: outline left", false, {1, 9}, kBlack);
        up("open: outline right", false, {32, 9}, kBlack);
        up("open: outline top", false, {17, 1}, kBlack);
        up("open: outline bottom", false, {17, 16}, kBlack);
        up("open: fill inside the outline", false, {2, 9}, kGrey);
        up("open: fill below the top", false, {17, 2}, kGrey);
        // The 9 x 9 corner rounding leaves the base's corner pixel in the background colour, even
        // though it lies inside the base box.
        up("open: rounded corner top-left", false, {1, 1}, kBack);
        up("open: rounded corner bottom-right", false, {32, 16}, kBack);
        // Pins (8, 6, 14, 12) and (20, 6, 26, 12), no outline.
        up("pin 1 centre", false, {11, 9}, kYellow);
        up("pin 1 left end", false, {8, 9}, kYellow);
        up("pin 1 right end", false, {13, 9}, kYellow);
        up("pin 1 top", false, {11, 6}, kYellow);
        up("pin 1 bottom", false, {11, 11}, kYellow);
        up("pin 2 centre", false, {23, 9}, kYellow);
        up("pin 2 left", false, {20, 8}, kYellow);
        up("pin 2 right", false, {25, 9}, kYellow);
        up("left of pin 1", false, {7, 9}, kGrey);
        up("right of pin 1 (14 excluded)", false, {14, 9}, kGrey);
        up("above pin 1", false, {11, 5}, kGrey);
        up("below pin 1 (12 excluded)", false, {11, 12}, kGrey);
        // The pin is drawn round, so its bounding box corner stays in the fill colour.
        up("pin 1 box corner is round", false, {8, 6}, kGrey);
        up("between the pins", false, {17, 9}, kGrey);
        // Closed: the cap fills the whole glyph with a black outline; pins on top.
        up("closed: corner", true, {0, 0}, kBlack);
        up("closed: far corner", true, {33, 17}, kBlack);
        up("closed: left edge", true, {0, 9}, kBlack);
        up("closed: inside the corner", true, {1, 1}, kMaroon);
        up("closed: inside the far corner", true, {32, 16}, kMaroon);
        up("closed: middle", true, {17, 9}, kMaroon);
        up("closed: pin 1", true, {11, 9}, kYellow);
        up("closed: pin 2", true, {23, 9}, kYellow);
        // otLeft: 18 x 34, base (1, 1, 17, 33), pins (6, 20, 12, 26) and (6, 8, 12, 14).
        const auto left = [](const char* name, QPoint p, QRgb c) {
            QTest::newRow(name) << false << int(core::otLeft) << p << c;
        };
        left("left: outside the base", {0, 16}, kBack);
        left("left: outline left", {1, 16}, kBlack);
        left("left: outline right", {16, 16}, kBlack);
        left("left: outline top", {9, 1}, kBlack);
        left("left: outline bottom", {9, 32}, kBlack);
        left("left: bottom edge excluded", {9, 33}, kBack);
        left("left: pin (6, 20, 12, 26)", {9, 23}, kYellow);
        left("left: its top row", {9, 20}, kYellow);
        left("left: pin (6, 8, 12, 14)", {9, 11}, kYellow);
        left("left: its last row", {9, 13}, kYellow);
        left("left: row 14 excluded", {9, 14}, kGrey);
        left("left: between the pins", {9, 17}, kGrey);
        left("left: row 19", {9, 19}, kGrey);
    }

    void glyphPixels() {
        QFETCH(bool, closed);
        QFETCH(int, orientation);
        QFETCH(QPoint, at);
        QFETCH(QRgb, colour);
        // The glyph is drawn with the default scale and then turned. The pixel read goes through
        // at(), so alpha does not affect the comparison.
        const QImage img = core::turnJumper(core::drawJumperUpright(34, 18, look(closed)),
                                            core::TOrientationType(orientation));
        // Among the orientations used in the rows, only otLeft swaps width and height.
        QCOMPARE(img.size(), orientation == core::otLeft ? QSize(18, 34) : QSize(34, 18));
        QCOMPARE(QColor(::at(img, at.x(), at.y())), QColor(colour));
    }

    // Turning the single border off must remove every pure-black pixel, for both the open and the
    // closed look.
    void borderNoneDrawsNoBlack() {
        for (bool closed : {false, true}) {
            const QImage img = core::drawJumperUpright(34, 18, look(closed, false));
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    QVERIFY(at(img, x, y) != kBlack);
            // The spot where the outline would have been shows the fill instead. For the closed
            // cap that is (0, 9) in maroon; for the open base it is (1, 9) in grey.
            QCOMPARE(at(img, closed ? 0 : 1, 9), closed ? kMaroon : kGrey);
        }
    }

    void turns_data() {
        // Only the images of the two top corners are checked per orientation. The permutation
        // check in turns covers the rest.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeftGoesTo");
        QTest::addColumn<QPoint>("topRightGoesTo");
        // The drawing is 5 x 3; its pixel (x, y) carries a unique value.
        QTest::newRow("otUp: copy")
            << int(core::otUp) << QSize(5, 3) << QPoint(0, 0) << QPoint(4, 0);
        QTest::newRow("otDown: half turn")
            << int(core::otDown) << QSize(5, 3) << QPoint(4, 2) << QPoint(0, 2);
        QTest::newRow("otLeft: quarter counter-clockwise")
            << int(core::otLeft) << QSize(3, 5) << QPoint(0, 4) << QPoint(0, 0);
        QTest::newRow("otRight: quarter clockwise")
            << int(core::otRight) << QSize(3, 5) << QPoint(2, 0) << QPoint(2, 4);
    }

    void turns() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeftGoesTo);
        QFETCH(QPoint, topRightGoesTo);
        // Each pixel gets qRgb(x * 40, y * 80, 7). Red and green differ for every (x, y) in 5 x 3,
        // so each value identifies its source position.
        QImage drawing(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                drawing.setPixel(x, y, qRgb(x * 40, y * 80, 7));
        // Example for otLeft: the top-left (0, 0) goes to (0, 4), and the top-right (4, 0) goes to
        // (0, 0).
        const QImage turned = core::turnJumper(drawing, core::TOrientationType(orientation));
        QCOMPARE(turned.size(), size);
        QCOMPARE(turned.pixel(topLeftGoesTo), drawing.pixel(0, 0));
        QCOMPARE(turned.pixel(topRightGoesTo), drawing.pixel(4, 0));
        // Every pixel is used exactly once: the multiset of values is unchanged.
        QList<QRgb> a, b;
        // Sorting both lists and comparing them proves the turn is a permutation: no pixel is
        // dropped or duplicated, and none is invented.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                a << drawing.pixel(x, y);
        for (int y = 0; y < turned.height(); ++y)
            for (int x = 0; x < turned.width(); ++x)
                b << turned.pixel(x, y);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QCOMPARE(a, b);
    }
};

// Runs the test slots without creating an application object. The .moc include after it supplies
// the meta-object code for the Q_OBJECT class defined in this file.
QTEST_APPLESS_MAIN(tst_JumperGlyph)
#include "tst_JumperGlyph.moc"
