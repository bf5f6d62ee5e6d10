// The board image panel: picture settings, repaint requests, centring, the tour message.
#include "TBoardImage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

class tst_TBoardImage : public QObject {
    Q_OBJECT

    static QImage picture(int w, int h) {
        // Format_RGB32 has no alpha channel, so every pixel is opaque and isOpaque then depends
        // only on how much of the panel the picture covers.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(20, 120, 60));
        return img;
    }

private slots:
    void constructionDefaults() {
        TBoardImage b;
        // A fresh panel is 105 by 105 with AutoSize and Scale on, and Stretch and Center off; an
        // aspect ratio of 1.0 stands in until a picture is given.
        QCOMPARE(b.size(), QSize(105, 105));
        QVERIFY(b.AutoSize());
        QVERIFY(b.Scale());
        QVERIFY(!b.Stretch());
        QVERIFY(!b.Center());
        QVERIFY(b.CenterOnForm);
        QCOMPARE(b.AspectRatio(), 1.0);
        QVERIFY(!b.First);
        QVERIFY(!b.Menu);
    }

    void cardPageSettings() {
        TBoardImage b;
        b.setAutoSize(false);
        b.resize(600, 367);
        // With AutoSize off and Stretch on, the 595 by 364 picture is drawn over the whole 600 by
        // 367 panel, not at its own size.
        b.setStretch(true);
        b.setPicture(picture(595, 364));
        const core::Box r = b.PictureRect();
        QVERIFY((r == core::Box{0, 0, 600, 367}));
        QVERIFY(b.isOpaque());
        // The aspect ratio is height over width of the picture, here 364 / 595, not of the
        // stretched panel.
        QCOMPARE(b.AspectRatio(), 364.0 / 595.0);
        QCOMPARE(b.size(), QSize(600, 367));
    }

    void autoSizeFollowsThePicture() {
        TBoardImage b;
        b.setPicture(picture(40, 30));
        QCOMPARE(b.size(), QSize(40, 30));
        QVERIFY(b.isOpaque()); // covers the whole panel
        b.setAutoSize(false);
        b.resize(100, 100);
        b.setPicture(picture(40, 30));
        QVERIFY(!b.isOpaque()); // leaves background showing
        b.setCenter(true);
        // Centring in a 100 by 100 panel puts a 40 by 30 picture at left (100 - 40) / 2 = 30 and
        // top (100 - 30) / 2 = 35; the box ends at 30 + 40 = 70 and 35 + 30 = 65.
        QVERIFY((b.PictureRect() == core::Box{30, 35, 70, 65}));
    }

    void aspectRatioKeptForAnEmptyPicture() {
        TBoardImage b;
        b.setPicture(picture(100, 50));
        QCOMPARE(b.AspectRatio(), 0.5);
        b.setPicture(QImage());
        // An empty picture leaves the last ratio (50 / 100) in place rather than resetting it.
        QCOMPARE(b.AspectRatio(), 0.5);
        QVERIFY(!b.isOpaque());
        b.setPicture(picture(30, 90));
        // A new picture replaces the ratio again: 90 / 30 = 3.0.
        QCOMPARE(b.AspectRatio(), 3.0);
    }

    void settersCompareFirst() {
        TBoardImage b;
        const int before = b.repaintRequests();
        b.setStretch(false);
        b.setCenter(false);
        b.setScale(true);
        b.setTransparent(false);
        // Each setter given the value it already holds must not ask for a repaint.
        QCOMPARE(b.repaintRequests(), before);
        b.setStretch(true);
        QCOMPARE(b.repaintRequests(), before + 1);
    }

    void recentresOnPaint_data() {
        QTest::addColumn<int>("parentWidth");
        QTest::addColumn<int>("left");
        // Centring a 600-wide panel in 1000 gives (1000 - 600) / 2 = 200; a 599-wide parent,
        // narrower than the panel, must give 0.
        QTest::newRow("parent 1000") << 1000 << 200;
        QTest::newRow("parent 599") << 599 << 0;
    }

    void recentresOnPaint() {
        QFETCH(int, parentWidth);
        QFETCH(int, left);
        QWidget parent;
        parent.resize(parentWidth, 500);
        auto* b = new TBoardImage(&parent);
        b->setAutoSize(false);
        b->setGeometry(150, 178, 600, 367);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTRY_COMPARE(b->x(), left);
        // Vertically the panel is centred too: (500 - 367) / 2 = 66.
        QCOMPARE(b->y(), (500 - 367) / 2);
        QCOMPARE(b->LayoutLeft(), 150); // recorded before any centring
        QCOMPARE(b->LayoutTop(), 178);
        parent.resize(parentWidth + 100, 500);
        // After the parent grows by 100 the panel is centred anew, e.g. (1100 - 600) / 2 = 250,
        // while the layout place stays as first recorded.
        QTRY_COMPARE(b->x(), (parentWidth + 100 - 600) / 2);
        QCOMPARE(b->LayoutLeft(), 150);
    }

    void tourWithoutFirstDoesNothing() {
        TBoardImage b;
        auto* spot = new TBoardHighlight(&b); // on the board, but not its First
        QEvent tour(TBoardImage::WM_STARTTOUR);
        // The tour message counts as handled even though no First highlight is set to start it.
        QVERIFY(QCoreApplication::sendEvent(&b, &tour)); // handled
        QVERIFY(!spot->isLit());
        QVERIFY(!spot->popupForm());
        b.First = spot;
        QVERIFY(QCoreApplication::sendEvent(&b, &tour));
        QVERIFY(spot->isLit() && spot->isPinned()); // with First set the tour does start
        QCOMPARE(b.GetPalette(), quintptr(0));      // no palettes on this window system
    }
};

QTEST_MAIN(tst_TBoardImage)
#include "tst_TBoardImage.moc"
