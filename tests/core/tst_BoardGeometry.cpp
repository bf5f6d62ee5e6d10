// Where the board image draws its picture and how it centres itself.
#include "BoardGeometry.h"

#include <QTest>

Q_DECLARE_METATYPE(core::Box)

class tst_BoardGeometry : public QObject {
    Q_OBJECT

private slots:
    // Box holds left, top, right and bottom, with right = left + width: 103 wide centred in 100
    // starts at (100 - 103) / 2 = -1, truncated toward zero, and ends at 102.
    void pictureRect_data() {
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("center");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<core::Box>("expected");
        QTest::newRow("card page: stretched photograph")
            << true << false << QSize(600, 367) << QSize(595, 364) << core::Box{0, 0, 600, 367};
        // With stretch set, center is ignored and the picture fills the panel.
        QTest::newRow("stretch wins over center")
            << true << true << QSize(100, 100) << QSize(40, 30) << core::Box{0, 0, 100, 100};
        QTest::newRow("centred, wider than the panel: -3 div 2 is -1")
            << false << true << QSize(100, 100) << QSize(103, 50) << core::Box{-1, 25, 102, 75};
        // Across (100 - 41) / 2 = 29 to 70, down (100 - 31) / 2 = 34 to 65.
        QTest::newRow("centred, smaller")
            << false << true << QSize(100, 100) << QSize(41, 31) << core::Box{29, 34, 70, 65};
        QTest::newRow("top-left at natural size")
            << false << false << QSize(100, 100) << QSize(40, 30) << core::Box{0, 0, 40, 30};
        QTest::newRow("empty picture")
            << false << false << QSize(100, 100) << QSize(0, 0) << core::Box{0, 0, 0, 0};
    }

    void pictureRect() {
        QFETCH(bool, stretch);
        QFETCH(bool, center);
        QFETCH(QSize, panel);
        QFETCH(QSize, picture);
        QFETCH(core::Box, expected);
        const core::Box r = core::pictureRect(stretch, center, panel.width(), panel.height(),
                                              picture.width(), picture.height());
        // The message prints the box actually returned, so a failing row shows its four edges.
        QVERIFY2(r == expected,
                 qPrintable(QString("%1 %2 %3 %4").arg(r.l).arg(r.t).arg(r.r).arg(r.b)));
    }

    // The offset is (parent - own) / 2 in C++ integer division: 657 / 2 gives 328, -1 / 2 gives 0,
    // -3 / 2 gives -1.
    void centring_data() {
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("offset");
        QTest::newRow("parent 1000, panel 600") << 1000 << 600 << 200;
        QTest::newRow("parent 599: -1 div 2 truncates to 0") << 599 << 600 << 0;
        QTest::newRow("parent 597: -3 div 2 is -1") << 597 << 600 << -1;
        QTest::newRow("odd difference") << 1024 << 367 << 328;
    }

    void centring() {
        QFETCH(int, parent);
        QFETCH(int, own);
        QFETCH(int, offset);
        QCOMPARE(core::centredOffset(parent, own), offset);
    }

    // The rows fix the rounding: 600 x 364 / 595 = 367.06 gives 367, and halves go to the even
    // neighbour, 2.5 to 2 and 3.5 to 4.
    void scaledHeight_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<int>("height");
        QTest::newRow("photograph at 600 wide: 367.06") << 600 << 364.0 / 595.0 << 367;
        QTest::newRow("2.5 rounds to even 2") << 10 << 0.25 << 2;
        QTest::newRow("3.5 rounds to even 4") << 14 << 0.25 << 4;
        QTest::newRow("square") << 105 << 1.0 << 105;
    }

    void scaledHeight() {
        QFETCH(int, width);
        QFETCH(double, aspect);
        QFETCH(int, height);
        QCOMPARE(core::scaledHeight(width, aspect), height);
    }
};

// No application object is built; only numbers are computed.
QTEST_APPLESS_MAIN(tst_BoardGeometry)
#include "tst_BoardGeometry.moc"
