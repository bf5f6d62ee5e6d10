// Anchored children keep their distances to the parent's edges when it is resized.
#include "AnchorKeeper.h"

#include <QTest>
#include <QWidget>

using namespace toolkit;

class tst_AnchorKeeper : public QObject {
    Q_OBJECT

private slots:
    void followsTheParent_data() {
        QTest::addColumn<int>("anchors");
        // Worked from the child at (10, 20, 30, 40) in 100 x 100, which is 60 from the right edge
        // and 40 from the bottom. Growing to 200 x 150 keeps these gaps: all four anchors give
        // width 200 - 10 - 60 = 130 and height 150 - 20 - 40 = 90, and right and bottom give x =
        // 200 - 60 - 30 = 110 and y = 150 - 40 - 40 = 70.
        QTest::addColumn<QRect>(
            "after"); // child (10, 20, 30, 40) in 100 x 100, parent to 200 x 150
        QTest::newRow("left, top: stays") << int(akLeft | akTop) << QRect(10, 20, 30, 40);
        QTest::newRow("all four: grows")
            << int(akLeft | akTop | akRight | akBottom) << QRect(10, 20, 130, 90);
        QTest::newRow("right, bottom: moves") << int(akRight | akBottom) << QRect(110, 70, 30, 40);
        // The child's centre sits at 25 of 100, a quarter of the width. A quarter of 200 is 50, so
        // x = 50 - 15 = 35.
        QTest::newRow("bottom only: keeps its relative horizontal place")
            << int(akBottom) << QRect(35, 70, 30, 40);
        QTest::newRow("left, right, bottom: widens, moves down")
            << int(akLeft | akRight | akBottom) << QRect(10, 70, 130, 40);
    }

    void followsTheParent() {
        QFETCH(int, anchors);
        QFETCH(QRect, after);
        QWidget parent;
        parent.resize(100, 100);
        auto* child = new QWidget(&parent);
        child->setGeometry(10, 20, 30, 40);
        AnchorKeeper::setAnchors(child, anchors);
        QCOMPARE(AnchorKeeper::anchors(child), anchors);
        // The parent is shown before it is resized, and pending events are processed before the
        // child's geometry is read.
        parent.show();
        parent.resize(200, 150);
        QApplication::processEvents();
        QCOMPARE(child->geometry(), after);
    }

    void unanchoredChildrenAreDefault() {
        QWidget parent;
        QWidget child(&parent);
        // A child that never had anchors set reports left and top.
        QCOMPARE(AnchorKeeper::anchors(&child), akLeft | akTop);
    }
};

QTEST_MAIN(tst_AnchorKeeper)
#include "tst_AnchorKeeper.moc"
