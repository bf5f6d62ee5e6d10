// Popup windows: size, layout of their controls, placement and the screen-edge corrections.
#include "BoardFixture.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

class tst_TPopupForm : public QObject {
    Q_OBJECT

private slots:
    void layoutAroundThePanel() {
        BoardFixture f;
        auto* panel = f.panel("ClampPanel", QRect(256, 104, 169, 97), {"line one", "line two"});
        auto* s = f.spot("&Diode Clamp", QRect(312, 26, 36, 30), panel);
        f.show();
        f.enter(s, f.centre(s));
        TPopupForm* p = s->popupForm();
        // 169 wide widens to the 194 minimum; 97 + 58 + 51 high.
        QCOMPARE(p->size(), QSize(194, 206));
        QCOMPARE(p->minimumSize(), QSize(194, 206));
        QCOMPARE(p->property("Tag").toInt(), int(htSettings));
        QCOMPARE(panel->geometry(), QRect(0, 0, 169, 97)); // keeps its own size
        auto* memo = p->findChild<QPlainTextEdit*>("StatusMemo");
        QCOMPARE(memo->geometry(), QRect(6, 98, 182, 58)); // 1 px below the panel
        QCOMPARE(memo->toPlainText(), QStringLiteral("line one\nline two"));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(p->findChild<QPushButton*>("PreviousButton")->geometry(), QRect(6, 162, 58, 25));
        QCOMPARE(p->findChild<QPushButton*>("NextButton")->geometry(), QRect(68, 162, 58, 25));
        QCOMPARE(p->findChild<QPushButton*>("DoneButton")->geometry(), QRect(130, 162, 58, 25));
        QCOMPARE(p->PopupStatus->geometry(), QRect(0, 187, 194, 19));
        QCOMPARE(p->findChild<QPushButton*>("DoneButton")->text(), QStringLiteral("Done"));

        // Placed where the panel was laid out, shifted as the board moved from its layout.
        const int dx = f.board->x() - f.board->LayoutLeft();
        const int dy = f.board->y() - f.board->LayoutTop();
        QCOMPARE(p->pos(), QPoint(256 + dx, 104 + dy));

        // It grows with the user, never below its first size; the text box and buttons follow.
        p->resize(300, 260);
        QApplication::processEvents();
        QCOMPARE(memo->geometry(), QRect(6, 98, 288, 112));
        QCOMPARE(p->findChild<QPushButton*>("DoneButton")->x(), 236);
        QCOMPARE(p->findChild<QPushButton*>("NextButton")->x(), 150 - 29); // still centred
        p->resize(100, 100);
        QCOMPARE(p->size(), QSize(194, 206));
    }

    void keptOnScreen_data() {
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QPoint>("expected");
        // The fixture's board moves from its layout place (150, 178) to (200, 166), so a popup
        // stands at its panel's place shifted by (50, -12) unless a screen edge is in the way.
        QTest::newRow("inside: no correction") << QRect(300, 200, 169, 97) << QPoint(350, 188);
        QTest::newRow("bottom edge: ends at 768")
            << QRect(392, 560, 169, 177) << QPoint(442, 768 - 286);
        QTest::newRow("right edge: ends at 1024")
            << QRect(950, 100, 169, 97) << QPoint(1024 - 194, 88);
    }

    void keptOnScreen() {
        QFETCH(QRect, panel);
        QFETCH(QPoint, expected);
        BoardFixture f;
        auto* s = f.spot("&X", QRect(10, 10, 30, 30), f.panel("P", panel));
        f.show();
        QCOMPARE(f.board->pos() - QPoint(f.board->LayoutLeft(), f.board->LayoutTop()),
                 QPoint(50, -12));
        f.enter(s, f.centre(s));
        QCOMPARE(s->popupForm()->pos(), expected);
    }

    void negativePlacesMoveToZero() {
        BoardFixture f;
        auto* s = f.spot("&X", QRect(10, 10, 30, 30), f.panel("P", QRect(-300, -400, 169, 97)));
        f.show();
        f.enter(s, f.centre(s));
        QCOMPARE(s->popupForm()->pos(), QPoint(0, 0));
    }

    void closingUnchecksAndReopensWhereLeft() {
        BoardFixture f;
        auto* panel = f.panel("P", QRect(100, 100, 169, 97));
        auto* s = f.spot("&X", QRect(10, 10, 30, 30), panel);
        f.show();
        QAction* entry = nullptr;
        QTRY_VERIFY((entry = f.window.findChild<QAction*>("X1")));
        f.enter(s, f.centre(s));
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(entry->isChecked());
        TPopupForm* p = s->popupForm();
        p->move(123, 45);
        QVERIFY(p->close()); // the close box
        QVERIFY(p->isHidden());
        QVERIFY(!s->isLit());
        QVERIFY(!entry->isChecked());
        f.enter(s, f.centre(s));
        QCOMPARE(s->popupForm(), p); // built once
        QCOMPARE(p->pos(), QPoint(123, 45));
        QCOMPARE(panel->parentWidget(), p);
        QVERIFY(!s->isPinned());
        QVERIFY(!entry->isChecked()); // hovering does not check it
        // Closing unchecks the entry even when nothing had checked it.
        entry->setChecked(true);
        QVERIFY(p->close());
        QVERIFY(!entry->isChecked());
    }

    // Under a window manager's frame (the offscreen platform fakes one of 2 pixels when its
    // configuration asks for frame margins): no leave comes when the pointer goes on from the
    // frame, yet an auto-close popup closes once the pointer is outside its outer rectangle.
    void autoCloseOverTheFrame() {
        BoardFixture f;
        auto* s = f.spot("&X", QRect(10, 10, 30, 30), f.panel("P", QRect(300, 200, 169, 97)));
        f.show();
        f.enter(s, f.centre(s));
        TPopupForm* p = s->popupForm();
        QTest::qWait(50);
        if (p->frameGeometry() == p->geometry())
            QSKIP("no window frame here; tst_TPopupForm_framed runs this under one");
        f.leave(s, f.insidePopup(p)); // into the popup: pinned with auto-close
        QVERIFY(p->FAutoClose);
        QVERIFY(!p->watchingFrame());

        const QPoint onTitleBar(p->geometry().center().x(), p->geometry().top() - 1);
        QVERIFY(p->frameGeometry().contains(onTitleBar));
        f.leave(p, onTitleBar);
        QVERIFY(p->isVisible());
        QVERIFY(p->watchingFrame());
        QCursor::setPos(p->geometry().center()); // back inside: the watch ends
        QTRY_VERIFY(!p->watchingFrame());
        QVERIFY(p->isVisible());

        f.leave(p, onTitleBar);
        QVERIFY(p->watchingFrame());
        QTest::qWait(200); // resting on the title bar keeps it open
        QVERIFY(p->isVisible());
        QCursor::setPos(BoardFixture::farAway()); // away over the photograph: no leave comes
        QTRY_VERIFY(p->isHidden());
        QVERIFY(!p->watchingFrame());
        QVERIFY(!s->isLit());

        // From the spot straight onto the title bar: the popup never had the pointer inside.
        f.enter(s, f.centre(s));
        QVERIFY(p->isVisible());
        f.leave(s, onTitleBar);
        QVERIFY(p->FAutoClose);
        QVERIFY(p->watchingFrame());
        QCursor::setPos(BoardFixture::farAway());
        QTRY_VERIFY(p->isHidden());
        QVERIFY(!s->isLit());

        // A pinned popup without auto-close is not watched at all.
        f.enter(s, f.centre(s));
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!p->FAutoClose);
        f.leave(p, onTitleBar);
        QVERIFY(!p->watchingFrame());
    }
};

QTEST_MAIN(tst_TPopupForm)
#include "tst_TPopupForm.moc"
