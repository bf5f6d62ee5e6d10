// Where a secondary window opens, against places worked out by hand.
#include "WindowPlace.h"

#include <QTest>

class tst_WindowPlace : public QObject {
    Q_OBJECT

private slots:
    void clearPlace_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QList<QRect>>("avoid");
        QTest::addColumn<QPoint>("place");
        const QRect screen(0, 0, 1024, 768);
        const QSize cards(307, 151);
        // 1024 - 307 = 717, 768 - 151 = 617.
        QTest::newRow("nothing to avoid: bottom-right")
            << screen << cards << QList<QRect>{} << QPoint(717, 617);
        QTest::newRow("a pixel of the bottom-right corner taken: bottom-left")
            << screen << cards << QList<QRect>{QRect(1023, 767, 1, 1)} << QPoint(0, 617);
        QTest::newRow("a rectangle ending just left of the corner place: bottom-right")
            << screen << cards << QList<QRect>{QRect(0, 600, 717, 168)} << QPoint(717, 617);
        QTest::newRow("the bottom taken: top-right")
            << screen << cards << QList<QRect>{QRect(0, 700, 1024, 68)} << QPoint(717, 0);
        QTest::newRow("the bottom and the top-right taken: top-left")
            << screen << cards << QList<QRect>{QRect(0, 700, 1024, 68), QRect(1000, 0, 24, 10)}
            << QPoint(0, 0);
        // Middles: (768 - 151) / 2 = 308 down, (1024 - 307) / 2 = 358 across.
        QTest::newRow("every corner taken: the middle of the right edge")
            << screen << cards << QList<QRect>{QRect(0, 0, 1024, 100), QRect(0, 700, 1024, 68)}
            << QPoint(717, 308);
        QTest::newRow("the sides taken: the middle of the bottom edge")
            << screen << cards << QList<QRect>{QRect(0, 0, 358, 768), QRect(665, 0, 359, 768)}
            << QPoint(358, 617);
        // All covered: the bottom-right covers 10 x 10, every other place more.
        QTest::newRow("nowhere clear: the least covered")
            << screen << cards
            << QList<QRect>{QRect(0, 0, 1024, 768 - 160), QRect(1014, 758, 10, 10),
                            QRect(0, 608, 400, 160), QRect(500, 608, 100, 160)}
            << QPoint(717, 617);
        QTest::newRow("an area that does not start at 0 (a panel on the left and top)")
            << QRect(48, 24, 976, 744) << cards << QList<QRect>{QRect(900, 700, 10, 10)}
            << QPoint(48, 617);
        QTest::newRow("a window larger than the area keeps its corner in it")
            << QRect(0, 0, 200, 100) << cards << QList<QRect>{} << QPoint(0, 0);
    }

    void clearPlace() {
        QFETCH(QRect, area);
        QFETCH(QSize, frame);
        QFETCH(QList<QRect>, avoid);
        QFETCH(QPoint, place);
        QCOMPARE(core::clearPlace(area, frame, avoid), place);
    }

    // What the window would rather not cover counts only between places that cover as much
    // of what it must not.
    void ratherClearOf_data() {
        QTest::addColumn<QList<QRect>>("avoid");
        QTest::addColumn<QList<QRect>>("rather");
        QTest::addColumn<QPoint>("place");
        // A 300 x 200 frame on 1024 x 768: corners at x 0 or 724, y 0 or 568.
        QTest::newRow("the bottom-right rather not: bottom-left")
            << QList<QRect>{} << QList<QRect>{QRect(900, 650, 124, 118)} << QPoint(0, 568);
        QTest::newRow("the left must not, the bottom-right rather not: top-right")
            << QList<QRect>{QRect(0, 0, 300, 768)} << QList<QRect>{QRect(900, 650, 124, 118)}
            << QPoint(724, 0);
        // Every place covers some of what it must not: the least of that, whatever it covers
        // of the rest. Bottom-right covers 10 x 10 of it, every other place more.
        QTest::newRow("nowhere clear of the must: the least of it, the rather ignored")
            << QList<QRect>{QRect(0, 0, 1024, 560), QRect(1014, 758, 10, 10),
                            QRect(0, 560, 700, 208)}
            << QList<QRect>{QRect(724, 568, 300, 200)} << QPoint(724, 568);
        QTest::newRow("clear of both nowhere, two places equal on the must: the less rather")
            << QList<QRect>{QRect(0, 0, 1024, 560), QRect(310, 560, 400, 208)}
            << QList<QRect>{QRect(724, 568, 300, 200), QRect(0, 700, 10, 10)} << QPoint(0, 568);
    }

    void ratherClearOf() {
        QFETCH(QList<QRect>, avoid);
        QFETCH(QList<QRect>, rather);
        QFETCH(QPoint, place);
        QCOMPARE(core::clearPlace(QRect(0, 0, 1024, 768), QSize(300, 200), avoid, rather), place);
    }
};

QTEST_MAIN(tst_WindowPlace)
#include "tst_WindowPlace.moc"
