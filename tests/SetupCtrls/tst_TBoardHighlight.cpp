// Highlight spots: looks, pointer flows, linking, pinning, the panel rule, title forms.
#include "BoardFixture.h"
#include "RingShade.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

class tst_TBoardHighlight : public QObject {
    Q_OBJECT

private slots:
    void construction() {
        TBoardHighlight h;
        QCOMPARE(h.size(), QSize(65, 65));
        QCOMPARE(h.HighlightType(), htSettings);
        QVERIFY(h.CreatePopup);
        QVERIFY(!h.isLit() && !h.isActive() && !h.isPinned());
        QVERIFY(!h.popupForm());
    }

    void looksBuiltFromThePhotographAtFirstPaint() {
        BoardFixture f;
        auto* s = f.spot("&Calibration", QRect(137, 0, 79, 75), nullptr, htCalibration);
        f.show();
        QTRY_VERIFY(!s->idleLook().isNull());
        QImage expected = f.board->renderArea(s->geometry());
        core::ShadeRing(expected, false, qRgb(255, 0, 0), 0.5f);
        QCOMPARE(s->idleLook(), expected);
        QImage bright = f.board->renderArea(s->geometry());
        core::ShadeRing(bright, true, qRgb(255, 0, 0), 1.0f);
        QCOMPARE(s->brightLook(), bright);
        QCOMPARE(&s->currentLook(), &s->idleLook());
    }

    void transientPopupClosesWhenThePointerLeavesElsewhere() {
        BoardFixture f;
        auto* panel = f.panel("ClampPanel", QRect(256, 104, 169, 97), {"one", "two"});
        auto* s = f.spot("&Diode Clamp", QRect(312, 26, 36, 30), panel);
        f.show();
        f.enter(s, f.centre(s));
        QVERIFY(s->isLit());
        QVERIFY(s->popupForm() && s->popupForm()->isVisible());
        QVERIFY(!s->isPinned());
        QCOMPARE(s->popupForm()->windowTitle(), QStringLiteral("Diode Clamp"));
        QCOMPARE(panel->parentWidget(), s->popupForm());
        QVERIFY(panel->InPopup);
        QTRY_VERIFY(s->isActive()); // the popup activated: bright look
        QCOMPARE(&s->currentLook(), &s->brightLook());
        f.leave(s, f.farAway());
        QVERIFY(s->popupForm()->isHidden());
        QVERIFY(!s->isLit());
    }

    void pointerIntoThePopupPinsWithAutoClose() {
        BoardFixture f;
        auto* panel = f.panel("ClampPanel", QRect(256, 104, 169, 97));
        auto* s = f.spot("&Diode Clamp", QRect(312, 26, 36, 30), panel);
        f.show();
        f.enter(s, f.centre(s));
        TPopupForm* popup = s->popupForm();
        f.leave(s, f.insidePopup(popup));
        QVERIFY(popup->isVisible());
        QVERIFY(s->isPinned());
        QVERIFY(popup->FAutoClose);
        QVERIFY(s->isLit());
        // Moving between the popup's own controls keeps it.
        auto* done = popup->findChild<QPushButton*>("DoneButton");
        f.leave(done, f.insidePopup(popup) + QPoint(30, 10));
        f.leave(panel, done->mapToGlobal(QPoint(3, 3)));
        QVERIFY(popup->isVisible());
        // Leaving its outer rectangle closes it.
        f.leave(popup, popup->frameGeometry().bottomRight() + QPoint(1, 1));
        QVERIFY(popup->isHidden());
        QVERIFY(!s->isLit());
        QVERIFY(!popup->FAutoClose);
    }

    void clickPinsAndTheNextShowUnpins() {
        BoardFixture f;
        auto* s =
            f.spot("&Diode Clamp", QRect(312, 26, 36, 30), f.panel("P", QRect(0, 0, 169, 97)));
        f.show();
        f.enter(s, f.centre(s));
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(s->isPinned());
        f.leave(s, f.farAway());
        QVERIFY(s->popupForm()->isVisible()); // pinned: stays
        QVERIFY(!s->popupForm()->FAutoClose);
        s->popupForm()->move(40, 50);
        s->DoneClick();
        QVERIFY(s->popupForm()->isHidden());
        QVERIFY(s->isPinned()); // until the next show
        f.enter(s, f.centre(s));
        QVERIFY(!s->isPinned());
        QCOMPARE(s->popupForm()->pos(), QPoint(40, 50)); // where the user left it
    }

    void linkedSpotsShareOnePopup_data() {
        QTest::addColumn<QString>("title2");
        QTest::addColumn<int>("type2");
        QTest::addColumn<bool>("linked");
        QTest::newRow("same title and kind") << "&Diode Clamp" << int(htSettings) << true;
        QTest::newRow("other kind") << "&Diode Clamp" << int(htOptions) << false;
        QTest::newRow("other title") << "&Diode clamp" << int(htSettings) << false;
    }

    void linkedSpotsShareOnePopup() {
        QFETCH(QString, title2);
        QFETCH(int, type2);
        QFETCH(bool, linked);
        BoardFixture f;
        auto* a =
            f.spot("&Diode Clamp", QRect(312, 26, 36, 30), f.panel("P", QRect(0, 0, 169, 97)));
        auto* b = f.spot(title2, QRect(400, 26, 36, 30), nullptr, THighlightType(type2));
        f.show();
        f.enter(a, f.centre(a));
        QCOMPARE(b->isLit(), linked);
        QVERIFY(!b->popupForm() || !linked);
        if (linked) {
            QTRY_VERIFY(b->isActive()); // the group follows the shared popup's activation
            a->DoneClick();
            QVERIFY(!a->isLit() && !b->isLit());
        }
    }

    void emptyTitlesAreLinked() {
        BoardFixture f;
        auto* a = f.spot(QString(), QRect(10, 10, 30, 30));
        auto* b = f.spot(QString(), QRect(50, 10, 30, 30));
        f.show();
        f.enter(a, f.centre(a));
        QVERIFY(b->isLit());
        // A highlight without a panel gets a 194 x 141 popup below the board, focus on Done.
        TPopupForm* popup = a->popupForm();
        QCOMPARE(popup->frameGeometry().size(), QSize(194, 141));
        QCOMPARE(popup->pos(), QPoint(f.board->x(), f.board->y() + 367 + 38));
        QTRY_COMPARE(QApplication::focusWidget(), popup->findChild<QPushButton*>("DoneButton"));
        QCOMPARE(popup->findChild<QPlainTextEdit*>("StatusMemo")->height(), 58);
    }

    void aLitSpotIgnoresFurtherEnters() {
        BoardFixture f;
        auto* s = f.spot("&Thing", QRect(10, 10, 30, 30));
        s->CreatePopup = false;
        f.show();
        f.enter(s, f.centre(s));
        QVERIFY(s->isLit());
        QVERIFY(!s->popupForm());
        f.leave(s, f.farAway());
        QVERIFY(s->isLit()); // no popup to close: it stays lit
        f.enter(s, f.centre(s));
        QVERIFY(s->isLit());
    }

    void aPanelBelongsToOneGroup() {
        BoardFixture f;
        auto* panel = f.panel("P", QRect(0, 0, 100, 100));
        auto* a = f.spot("&A", QRect(10, 10, 30, 30), panel);
        auto* b = f.spot("&B", QRect(50, 10, 30, 30));
        auto* a2 = f.spot("&A", QRect(90, 10, 30, 30));
        b->setRadioPanel(panel);
        QCOMPARE(b->RadioPanel(), nullptr); // refused, silently
        a2->setRadioPanel(panel);
        QCOMPARE(a2->RadioPanel(), panel); // linked: no conflict
        QCOMPARE(a->RadioPanel(), panel);
    }

    void settersCompareFirst() {
        BoardFixture f;
        auto* s = f.spot("&A", QRect(10, 10, 30, 30));
        f.show();
        QTRY_VERIFY(!s->idleLook().isNull());
        const QImage before = s->idleLook();
        s->setHighlightType(htCalibration); // looks are kept from the first paint
        QApplication::processEvents();
        QCOMPARE(s->idleLook(), before);
    }

    void titleForms_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("ident");
        QTest::newRow("current inputs") << "&Current Inputs"
                                        << "Current Inputs"
                                        << "CurrentInputs";
        QTest::newRow("diode clamp") << "&Diode Clamp"
                                     << "Diode Clamp"
                                     << "DiodeClamp";
        QTest::newRow("already an identifier") << "Calib_2"
                                               << "Calib_2"
                                               << "Calib_2";
        QTest::newRow("leading digits go") << "12 Volt &Range"
                                           << "12 Volt Range"
                                           << "VoltRange";
        QTest::newRow("underscore may lead") << "_a-b"
                                             << "_a-b"
                                             << "_ab";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("no letters") << "&12 34"
                                    << "12 34"
                                    << "";
    }

    void titleForms() {
        QFETCH(QString, title);
        QFETCH(QString, plain);
        QFETCH(QString, ident);
        TBoardHighlight h;
        h.setTitle(title);
        QCOMPARE(h.plainTitle(), plain);
        QCOMPARE(h.identTitle(), ident);
    }
};

QTEST_MAIN(tst_TBoardHighlight)
#include "tst_TBoardHighlight.moc"
