// The ring of a highlight spot, against values worked out by hand from its formulas.
#include "RingShade.h"

#include <QTest>

namespace {

QImage filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

} // namespace

class tst_RingShade : public QObject {
    Q_OBJECT

private slots:
    void outsideTheEllipseIsUntouched() {
        const QRgb photo = qRgb(100, 150, 200);
        QImage img = filled(77, 33, photo);
        core::ShadeRing(img, true, kYellow, 1.0f);
        for (const QPoint p :
             {QPoint(0, 0), QPoint(76, 0), QPoint(0, 32), QPoint(76, 32), QPoint(0, 16),
              QPoint(76, 16), QPoint(38, 0), QPoint(38, 32), QPoint(5, 3)})
            QCOMPARE(img.pixel(p), photo);
        QVERIFY(img.pixel(38, 16) != photo);
        QVERIFY(img.pixel(1, 16) != photo); // a 77 x 33 spot is an ellipse reaching the sides
    }

    void idleCentreTintsEightPercent() {
        // htSettings idle: 0.16 x 0.5 = 8 % yellow over (100, 150, 200).
        QImage img = filled(77, 33, qRgb(100, 150, 200));
        core::ShadeRing(img, false, kYellow, 0.5f);
        QCOMPARE(QColor(img.pixel(38, 16)), QColor(112, 158, 184)); // 112.4, 158.4, 184.0
    }

    void whiteCoreAtTheRingsMiddle() {
        // 17 x 17: steps of 0.125, so pixel (15, 8) lies at exactly r = 0.875.
        QImage img = filled(17, 17, qRgb(10, 20, 30));
        core::ShadeRing(img, true, kRed, 1.0f);
        QCOMPARE(QColor(img.pixel(15, 8)), QColor(255, 255, 255));
        QImage idle = filled(17, 17, qRgb(10, 20, 30));
        core::ShadeRing(idle, false, kRed, 1.0f);
        QCOMPARE(QColor(idle.pixel(15, 8)), QColor(255, 0, 0)); // full ring colour
    }

    // 2001 x 3: row 1 has ny = 0 and nx in steps of 0.001.
    void aroundRadius077_data() {
        QTest::addColumn<bool>("whiteCore");
        QTest::addColumn<float>("opacity");
        QTest::addColumn<int>("insideRed");  // r = 0.769: 0.16 x opacity
        QTest::addColumn<int>("outsideRed"); // r = 0.771: ring value (doubled with the core)
        QTest::newRow("bright: 16 % inside, about 32 % outside") << true << 1.0f << 41 << 86;
        QTest::newRow("idle: continuous") << false << 0.5f << 20 << 21;
        QTest::newRow("hot: continuous") << false << 0.75f << 31 << 32;
    }

    void aroundRadius077() {
        QFETCH(bool, whiteCore);
        QFETCH(float, opacity);
        QFETCH(int, insideRed);
        QFETCH(int, outsideRed);
        QImage img = filled(2001, 3, qRgb(0, 0, 0));
        core::ShadeRing(img, whiteCore, kRed, opacity);
        QCOMPARE(qRed(img.pixel(1769, 1)), insideRed);
        QCOMPARE(qRed(img.pixel(1771, 1)), outsideRed);
        QCOMPARE(qGreen(img.pixel(1771, 1)), 0);
    }

    // Red ring, no white core, opacity 1, over a grey base; a ring pixel whose red lands on
    // a half.
    void roundingOfTheBlend_data() {
        QTest::addColumn<int>("size"); // square
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("base");
        QTest::addColumn<QColor>("expected");
        // nx = 0.9375, ny = 0: r = 0.9375, alpha = 0.5; red 132.5 goes to the even 132.
        QTest::newRow("an exact half goes to even")
            << 33 << QPoint(31, 16) << 10 << QColor(132, 5, 5);
        // Single precision gives red 210.49998 (210); in double it would be 210.50012 (211).
        QTest::newRow("single precision throughout")
            << 15 << QPoint(12, 11) << 115 << QColor(210, 37, 37);
    }

    void roundingOfTheBlend() {
        QFETCH(int, size);
        QFETCH(QPoint, pixel);
        QFETCH(int, base);
        QFETCH(QColor, expected);
        QImage img = filled(size, size, qRgb(base, base, base));
        core::ShadeRing(img, false, kRed, 1.0f);
        QCOMPARE(QColor(img.pixel(pixel)), expected);
    }

    void fourthByteIsNotBlended() {
        QImage img(9, 9, QImage::Format_ARGB32);
        img.fill(qRgba(0, 0, 0, 77));
        core::ShadeRing(img, false, kRed, 1.0f);
        QCOMPARE(qAlpha(img.pixel(4, 4)), 77);
        QCOMPARE(qRed(img.pixel(4, 4)), 41); // 0.16 x 255 = 40.8
    }
};

QTEST_APPLESS_MAIN(tst_RingShade)
#include "tst_RingShade.moc"
