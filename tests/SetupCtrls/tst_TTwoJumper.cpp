// The jumper control: painting, clicks, compare-first setters, the size swap.
#include "TRadioPanel.h"
#include "TTwoJumper.h"

#include <QApplication>
#include <QTest>

class tst_TTwoJumper : public QObject {
    Q_OBJECT

    static void paintNow(QWidget* top) {
        // Shows the whole window, waits until it is reported exposed, then runs pending events so
        // the first paint has happened before any pixel or paint count is read.
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QApplication::processEvents();
    }

private slots:
    // These defaults are what the other tests compare against: 34 by 18 in the up orientation,
    // open, single border, and the base, jumper and pin colours.
    void constructionDefaults() {
        TTwoJumper j;
        QCOMPARE(j.size(), QSize(34, 18));
        QCOMPARE(j.Orientation(), core::otUp);
        QVERIFY(!j.Closed());
        QCOMPARE(j.BaseColor(), QColor(128, 128, 128));
        QCOMPARE(j.JumperColor(), QColor(128, 0, 0));
        QCOMPARE(j.PinColor(), QColor(255, 255, 0));
        QCOMPARE(j.BorderStyle(), TTwoJumper::bsSingle);
    }

    // The rows vary where the background comes from, a TRadioPanel's colour or the palette's
    // Button colour, and whether the jumper is closed.
    void paintsTheGlyphOnItsBackground_data() {
        QTest::addColumn<bool>("inRadioPanel");
        QTest::addColumn<bool>("closed");
        QTest::newRow("radio panel parent, open") << true << false;
        QTest::newRow("radio panel parent, closed") << true << true;
        QTest::newRow("other parent, open") << false << false;
    }

    void paintsTheGlyphOnItsBackground() {
        QFETCH(bool, inRadioPanel);
        QFETCH(bool, closed);
        QWidget top;
        top.resize(100, 100);
        auto* panel = new TRadioPanel(&top);
        panel->setColor(QColor(10, 200, 30));
        panel->show();
        auto* plain = new QWidget(&top);
        plain->setGeometry(0, 50, 100, 50);
        // The cast gives both branches of the conditional the type QWidget*.
        auto* j = new TTwoJumper(inRadioPanel ? static_cast<QWidget*>(panel) : plain);
        j->setClosed(closed);
        paintNow(&top);
        const QImage img = j->turnedSurface();
        QCOMPARE(img.size(), QSize(34, 18));
        const QColor back =
            inRadioPanel ? QColor(10, 200, 30) : QApplication::palette().color(QPalette::Button);
        // Row 9 is the middle of the 18-pixel height: column 0 is black when closed and the
        // parent's background when open, column 17 the jumper or base colour, column 11 the pin
        // colour in both states.
        QCOMPARE(img.pixelColor(0, 9), closed ? QColor(0, 0, 0) : back);
        QCOMPARE(img.pixelColor(17, 9), closed ? QColor(128, 0, 0) : QColor(128, 128, 128));
        QCOMPARE(img.pixelColor(11, 9), QColor(255, 255, 0));
        // What reached the screen is the glyph.
        const QImage screen = j->grab().toImage();
        QCOMPARE(screen.pixelColor(17, 9), img.pixelColor(17, 9));
    }

    // Closed() read inside the handler is already true, so the state flips before OnClick runs.
    void clickTogglesThenFiresOnce() {
        QWidget top;
        auto* j = new TTwoJumper(&top);
        int clicks = 0;
        bool closedInHandler = false;
        j->OnClick = [&](QObject* sender) {
            QCOMPARE(sender, j);
            ++clicks;
            closedInHandler = j->Closed();
        };
        paintNow(&top);
        const int painted = j->paintCount();
        QTest::mouseClick(j, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 1);
        QVERIFY(closedInHandler);
        QVERIFY(j->Closed());
        // QTRY_VERIFY keeps running events until the repaint lands, since the click only has to
        // schedule one.
        QTRY_VERIFY(j->paintCount() > painted);
        QTest::mouseClick(j, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 1); // only the left button clicks
        // Had the right click toggled, this left click would close the jumper again; the open
        // state shows it did not.
        QTest::mouseClick(j, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 2);
        QVERIFY(!j->Closed());
    }

    // Setting a property to the value it already holds must not repaint; a changed value does, and
    // no setter fires OnClick.
    void settersCompareFirst() {
        QWidget top;
        auto* j = new TTwoJumper(&top);
        int clicks = 0;
        j->OnClick = [&](QObject*) { ++clicks; };
        paintNow(&top);
        int painted = j->paintCount();
        j->setClosed(false);
        j->setBaseColor(QColor(128, 128, 128));
        j->setOrientation(core::otUp);
        j->setBorderStyle(TTwoJumper::bsSingle);
        QApplication::processEvents();
        QCOMPARE(j->paintCount(), painted);
        j->setClosed(true);
        QTRY_VERIFY(j->paintCount() > painted);
        QCOMPARE(clicks, 0); // a set is not a click
        painted = j->paintCount();
        j->setPinColor(QColor(1, 2, 3));
        QTRY_VERIFY(j->paintCount() > painted);
    }

    void sizeSwap_data() {
        QTest::addColumn<bool>("paintedBefore");
        QTest::addColumn<QList<int>>("turns");
        QTest::addColumn<QSize>("size");
        // Each row sets the listed orientation numbers in turn, painting after each, and expects
        // the final size; two orientations of one family leave the size alone.
        QTest::newRow("up, down, up: same family") << true << QList<int>{1, 0} << QSize(34, 18);
        QTest::newRow("up to right after a paint") << true << QList<int>{3} << QSize(18, 34);
        // With no paint before the change the size stays 34 by 18, although the loop paints
        // afterwards.
        QTest::newRow("up to right before the first paint")
            << false << QList<int>{3} << QSize(34, 18);
        QTest::newRow("left to right: same family") << true << QList<int>{2, 3} << QSize(18, 34);
    }

    void sizeSwap() {
        QFETCH(bool, paintedBefore);
        QFETCH(QList<int>, turns);
        QFETCH(QSize, size);
        QWidget top;
        top.resize(60, 60);
        auto* j = new TTwoJumper(&top);
        if (paintedBefore)
            paintNow(&top);
        for (int t : turns) {
            j->setOrientation(core::TOrientationType(t));
            paintNow(&top);
        }
        // QTRY_COMPARE retries while events run, so a resize arriving after the last paint still
        // counts.
        QTRY_COMPARE(j->size(), size);
    }

    void bsNoneDrawsNoBlackOutline() {
        QWidget top;
        auto* j = new TTwoJumper(&top);
        j->setBorderStyle(TTwoJumper::bsNone);
        paintNow(&top);
        // With no border, column 1 of the middle row shows the base colour.
        QCOMPARE(j->turnedSurface().pixelColor(1, 9), QColor(128, 128, 128));
    }
};

QTEST_MAIN(tst_TTwoJumper)
#include "tst_TTwoJumper.moc"
