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

core::JumperLook look(bool closed, bool border = true) {
    core::JumperLook l;
    l.closed = closed;
    l.singleBorder = border;
    l.background = QColor(kBack);
    return l;
}

QRgb at(const QImage& img, int x, int y) {
    return img.pixel(x, y) | 0xFF000000u;
}

} // namespace

Q_DECLARE_METATYPE(core::Box)

class tst_JumperGlyph : public QObject {
    Q_OBJECT

private slots:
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
        const core::JumperGeometry g = core::jumperGeometry(w, h);
        QCOMPARE(g.d, d);
        QCOMPARE(g.r, r);
        QVERIFY(g.pin1 == pin1);
        QVERIFY(g.pin2 == pin2);
        QVERIFY((g.base == Box{1, 1, w - 1, h - 1}));
    }

    void openGlyphPixels() {
        const QImage img = core::drawJumperUpright(34, 18, look(false));
        QCOMPARE(img.size(), QSize(34, 18));
        // Background frame around the base (right and bottom edges excluded from the base).
        QCOMPARE(at(img, 0, 9), kBack);
        QCOMPARE(at(img, 33, 9), kBack);
        QCOMPARE(at(img, 17, 0), kBack);
        QCOMPARE(at(img, 17, 17), kBack);
        // 1-pixel black outline inside (1, 1, 33, 17), grey inside that.
        QCOMPARE(at(img, 1, 9), kBlack);
        QCOMPARE(at(img, 32, 9), kBlack);
        QCOMPARE(at(img, 17, 1), kBlack);
        QCOMPARE(at(img, 17, 16), kBlack);
        QCOMPARE(at(img, 2, 9), kGrey);
        QCOMPARE(at(img, 17, 2), kGrey);
        // The 9 x 9 corners round off: the box corner is background.
        QCOMPARE(at(img, 1, 1), kBack);
        QCOMPARE(at(img, 32, 16), kBack);
        // Pins (8, 6, 14, 12) and (20, 6, 26, 12), no outline.
        for (const QPoint p : {QPoint(11, 9), QPoint(8, 9), QPoint(13, 9), QPoint(11, 6),
                               QPoint(11, 11), QPoint(23, 9), QPoint(20, 8), QPoint(25, 9)})
            QVERIFY2(at(img, p.x(), p.y()) == kYellow,
                     qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint p : {QPoint(7, 9), QPoint(14, 9), QPoint(11, 5), QPoint(11, 12),
                               QPoint(8, 6), QPoint(19, 9), QPoint(26, 9), QPoint(17, 9)})
            QVERIFY2(at(img, p.x(), p.y()) == kGrey,
                     qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    }

    void closedGlyphPixels() {
        const QImage img = core::drawJumperUpright(34, 18, look(true));
        for (const QPoint p : {QPoint(0, 0), QPoint(33, 0), QPoint(0, 17), QPoint(33, 17),
                               QPoint(17, 0), QPoint(0, 9)})
            QCOMPARE(at(img, p.x(), p.y()), kBlack);
        QCOMPARE(at(img, 1, 1), kMaroon);
        QCOMPARE(at(img, 32, 16), kMaroon);
        QCOMPARE(at(img, 17, 9), kMaroon);
        QCOMPARE(at(img, 11, 9), kYellow);
        QCOMPARE(at(img, 23, 9), kYellow);
    }

    void borderNoneDrawsNoBlack() {
        for (bool closed : {false, true}) {
            const QImage img = core::drawJumperUpright(34, 18, look(closed, false));
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    QVERIFY(at(img, x, y) != kBlack);
            QCOMPARE(at(img, closed ? 0 : 1, 9), closed ? kMaroon : kGrey);
        }
    }

    void turns_data() {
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
        QImage drawing(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                drawing.setPixel(x, y, qRgb(x * 40, y * 80, 7));
        const QImage turned = core::turnJumper(drawing, core::TOrientationType(orientation));
        QCOMPARE(turned.size(), size);
        QCOMPARE(turned.pixel(topLeftGoesTo), drawing.pixel(0, 0));
        QCOMPARE(turned.pixel(topRightGoesTo), drawing.pixel(4, 0));
        // Every pixel is used exactly once: the multiset of values is unchanged.
        QList<QRgb> a, b;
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

    void channelJumperTurnedLeft() {
        // CH0..CH7: 18 x 34 on screen, drawn 34 x 18 and turned otLeft.
        const QImage img =
            core::turnJumper(core::drawJumperUpright(34, 18, look(false)), core::otLeft);
        QCOMPARE(img.size(), QSize(18, 34));
        QCOMPARE(at(img, 0, 16), kBack);  // outside base (1, 1, 17, 33)
        QCOMPARE(at(img, 1, 16), kBlack); // its outline
        QCOMPARE(at(img, 16, 16), kBlack);
        QCOMPARE(at(img, 9, 1), kBlack);
        QCOMPARE(at(img, 9, 32), kBlack);
        QCOMPARE(at(img, 9, 33), kBack);
        QCOMPARE(at(img, 9, 23), kYellow); // pin (6, 20, 12, 26)
        QCOMPARE(at(img, 9, 11), kYellow); // pin (6, 8, 12, 14)
        QCOMPARE(at(img, 9, 17), kGrey);
        QCOMPARE(at(img, 9, 19), kGrey);
        QCOMPARE(at(img, 9, 20), kYellow);
        QCOMPARE(at(img, 9, 13), kYellow);
        QCOMPARE(at(img, 9, 14), kGrey);
    }
};

QTEST_APPLESS_MAIN(tst_JumperGlyph)
#include "tst_JumperGlyph.moc"
