// Kind menus, their entries and check marks, Previous/Next and the guided tour.
#include "BoardFixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

// Collects the action texts in their menu order, mnemonic ampersands kept, so a whole menu can be
// compared with one string list.
QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << a->text();
    return out;
}

// Looks for the entry titled `title` inside the menu-bar menu whose caption is `kind`. Only
// actions that carry a submenu are searched, and the first match wins. It returns null when the
// menu or the entry is missing, so callers can wait with QTRY for an entry to appear, or
// dereference it directly when it is sure to exist.
QAction* entry(QMenuBar* bar, const QString& kind, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->text() == kind && a->menu())
            for (QAction* e : a->menu()->actions())
                if (e->text() == title)
                    return e;
    return nullptr;
}

} // namespace

class tst_HighlightMenus : public QObject {
    Q_OBJECT

    // The card page's three spots, in its child order.
    struct Page : BoardFixture {
        // Kept so the tests can drive each spot directly; calib is assigned in either branch of
        // the constructor, so all three are always set.
        TBoardHighlight* channel;
        TBoardHighlight* clamp;
        TBoardHighlight* calib;
        // The order of the spot calls is the order of the board's children. calibrationFirst makes
        // the calibration spot the first child. First names the channel spot in both orders.
        explicit Page(bool calibrationFirst = false) {
            auto* cp = panel("ChannelPanel", QRect(392, 480, 169, 177));
            auto* kp = panel("ClampPanel", QRect(256, 104, 169, 97));
            auto* lp = panel("CalibPanel", QRect(542, 46, 193, 171));
            if (calibrationFirst)
                calib = spot("&Calibration", QRect(137, 0, 79, 75), lp, htCalibration);
            channel = spot("&Current Inputs", QRect(70, 182, 77, 33), cp);
            clamp = spot("&Diode Clamp", QRect(312, 26, 36, 30), kp);
            if (!calibrationFirst)
                calib = spot("&Calibration", QRect(137, 0, 79, 75), lp, htCalibration);
            board->First = channel;
            window.centralWidget()->setObjectName("client");
        }
    };

private slots:
    // Runs the same menu check twice, so menu order can be seen not to depend on the order in
    // which the spots were made.
    void menuBarOfTheCardPage_data() {
        QTest::addColumn<bool>("calibrationFirst");
        QTest::newRow("card page order") << false;
        QTest::newRow("calibration spot painted first") << true;
    }

    void menuBarOfTheCardPage() {
        QFETCH(bool, calibrationFirst);
        Page page(calibrationFirst);
        page.show();
        QMenuBar* bar = page.window.menuBar();
        // QTRY because the kind menus appear only after show. Settings comes before Calibration in
        // both rows, so the kind menus keep a fixed order rather than following child order.
        QTRY_COMPARE(captions(bar->actions()),
                     (QStringList{"&File", "&Settings", "&Calibration", "&Help"}));
        QCOMPARE(captions(bar->actions()[1]->menu()->actions()),
                 (QStringList{"&Current Inputs", "&Diode Clamp"}));
        QCOMPARE(captions(bar->actions()[2]->menu()->actions()), QStringList{"&Calibration"});
        // Object names are checked only in the page order. Each name is the identifier form of the
        // caption plus a counter: the Calibration entry is "Calibration2" because its menu already
        // took "Calibration1".
        if (!calibrationFirst) {
            QCOMPARE(bar->actions()[1]->objectName(), QStringLiteral("Settings1"));
            QCOMPARE(entry(bar, "&Settings", "&Current Inputs")->objectName(),
                     QStringLiteral("CurrentInputs1"));
            QCOMPARE(entry(bar, "&Settings", "&Diode Clamp")->objectName(),
                     QStringLiteral("DiodeClamp1"));
            QCOMPARE(bar->actions()[2]->objectName(), QStringLiteral("Calibration1"));
            QCOMPARE(entry(bar, "&Calibration", "&Calibration")->objectName(),
                     QStringLiteral("Calibration2"));
        }
    }

    // The fixture is given only a File menu. The kind menus are appended after it with no Help
    // menu, and Settings precedes Options even though the Options spots were made first.
    void optionsAppendedWithoutHelp() {
        BoardFixture f({"&File"});
        f.spot("&Info", QRect(10, 10, 30, 30), nullptr, htOptions);
        // Expected to link with the first &Info spot: same title, same kind, so the Options menu
        // lists it once.
        f.spot("&Info", QRect(50, 10, 30, 30), nullptr, htOptions);  // linked: one entry
        f.spot("&Info", QRect(90, 10, 30, 30), nullptr, htSettings); // other kind: its own
        f.show();
        QMenuBar* bar = f.window.menuBar();
        QTRY_COMPARE(captions(bar->actions()), (QStringList{"&File", "&Settings", "&Options"}));
        QCOMPARE(captions(bar->actions()[2]->menu()->actions()), QStringList{"&Info"});
        QCOMPARE(captions(bar->actions()[1]->menu()->actions()), QStringList{"&Info"});
    }

    // The check mark follows pinning, not lighting. Hovering lights the spot but leaves the entry
    // unchecked, a click pins it and checks it, and DoneClick clears the mark again.
    void checkMarksFollowPinning() {
        Page page;
        page.show();
        QAction* e = entry(page.window.menuBar(), "&Settings", "&Diode Clamp");
        QVERIFY(e);
        page.enter(page.clamp, page.centre(page.clamp));
        QVERIFY(!e->isChecked()); // hovering alone does not check it
        QTest::mouseClick(page.clamp, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(e->isChecked());
        page.clamp->DoneClick();
        QVERIFY(!e->isChecked());
    }

    // Triggering the entry toggles the spot. From a transient popup it pins and checks. While
    // checked it hides the popup and unlights the spot. From unchecked it opens the popup pinned
    // again.
    void entryOpensPinsAndCloses() {
        Page page;
        page.show();
        QAction* e = entry(page.window.menuBar(), "&Settings", "&Current Inputs");
        page.enter(page.channel, page.centre(page.channel)); // open transiently first
        QVERIFY(!page.channel->isPinned());
        // Parks the pointer off the board, so no enter or leave from where the pointer sits can
        // change the popup between the triggers.
        QCursor::setPos(BoardFixture::farAway());
        e->trigger();
        QVERIFY(page.channel->isPinned());
        QVERIFY(e->isChecked());
        QVERIFY(page.channel->popupForm()->isVisible());
        e->trigger();
        QVERIFY(!e->isChecked());
        QVERIFY(page.channel->popupForm()->isHidden());
        QVERIFY(!page.channel->isLit());
        e->trigger(); // unchecked: opens again, pinned
        QVERIFY(page.channel->popupForm()->isVisible());
        QVERIFY(e->isChecked());
    }

    // Three entries in one kind menu, so that Previous and Next reach different targets.
    void previousAndNextWrap_data() {
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("from"); // 0 channel, 1 clamp, 2 third
        QTest::addColumn<int>("to");
        QTest::newRow("next: channel to clamp") << true << 0 << 1;
        QTest::newRow("next: clamp to third") << true << 1 << 2;
        // Next from the last entry goes back to the first; the row below checks that Previous from
        // the first reaches the last.
        QTest::newRow("next wraps: third to channel") << true << 2 << 0;
        QTest::newRow("previous: third to clamp") << false << 2 << 1;
        QTest::newRow("previous: clamp to channel") << false << 1 << 0;
        QTest::newRow("previous wraps: channel to third") << false << 0 << 2;
    }

    void previousAndNextWrap() {
        QFETCH(bool, next);
        QFETCH(int, from);
        QFETCH(int, to);
        Page page;
        // Made after the Page's spots, so it is the third entry of the Settings menu; it gets its
        // own panel.
        TBoardHighlight* third = page.spot("&Third", QRect(400, 200, 30, 30),
                                           page.panel("ThirdPanel", QRect(10, 10, 169, 97)));
        page.show();
        QCursor::setPos(BoardFixture::farAway());
        TBoardHighlight* spots[3] = {page.channel, page.clamp, third};
        // Waits until the menu holds the new entry before driving Next or Previous through it.
        QTRY_VERIFY(entry(page.window.menuBar(), "&Settings", "&Third"));
        // A null sender opens the popup as choosing the menu entry would. The button click must
        // then hide that popup and open the target's.
        spots[from]->MenuItemClick(nullptr);
        TPopupForm* p = spots[from]->popupForm();
        p->findChild<QPushButton*>(next ? "NextButton" : "PreviousButton")->click();
        QVERIFY(p->isHidden());
        // Exactly one spot, the target, may show its popup and have a checked entry. This tells a
        // wrap apart from a plain step and catches a popup left open on the way.
        for (int i = 0; i < 3; ++i) {
            const bool open = i == to;
            QCOMPARE(spots[i]->popupForm() && spots[i]->popupForm()->isVisible(), open);
            QCOMPARE(entry(page.window.menuBar(), "&Settings", spots[i]->Title())->isChecked(),
                     open);
        }
        QVERIFY(spots[to]->isPinned());
    }

    void nextReachesAnotherBoardSharingTheMenu_data() {
        QTest::addColumn<bool>("next");
        QTest::newRow("next") << true;
        QTest::newRow("previous") << false;
    }

    // Two boards share one menu bar. board2's Menu is set to the window's bar, so its spot B lands
    // in the same Settings menu right after A. Next and Previous from A must both reach B,
    // crossing boards. Auto size and CenterOnForm are off so board2 stays where it is placed.
    void nextReachesAnotherBoardSharingTheMenu() {
        QFETCH(bool, next);
        BoardFixture f;
        auto* a = f.spot("&A", QRect(10, 10, 30, 30), f.panel("PA", QRect(10, 10, 169, 97)));
        auto* board2 = new TBoardImage(f.window.centralWidget());
        board2->setAutoSize(false);
        board2->CenterOnForm = false;
        board2->setGeometry(0, 0, 100, 100);
        board2->Menu = f.window.menuBar();
        auto* b = new TBoardHighlight(board2);
        b->setGeometry(10, 10, 30, 30);
        b->setTitle("&B");
        b->setRadioPanel(f.panel("PB", QRect(300, 10, 169, 97)));
        f.show();
        QCursor::setPos(BoardFixture::farAway());
        QMenuBar* bar = f.window.menuBar();
        QTRY_VERIFY(entry(bar, "&Settings", "&B"));
        QCOMPARE(captions(bar->actions()[1]->menu()->actions()), (QStringList{"&A", "&B"}));
        a->MenuItemClick(nullptr);
        a->popupForm()->findChild<QPushButton*>(next ? "NextButton" : "PreviousButton")->click();
        QVERIFY(a->popupForm()->isHidden());
        QVERIFY(b->popupForm() && b->popupForm()->isVisible());
        QVERIFY(b->isPinned());
        QVERIFY(entry(bar, "&Settings", "&B")->isChecked());
        QVERIFY(!entry(bar, "&Settings", "&A")->isChecked());
    }

    // The Calibration menu has a single entry, so Next leads back to the same spot. Its popup
    // stays open and pinned instead of closing.
    void singleEntryReopensPinned() {
        Page page;
        page.show();
        QCursor::setPos(BoardFixture::farAway());
        page.calib->MenuItemClick(nullptr);
        page.calib->popupForm()->findChild<QPushButton*>("NextButton")->click();
        QVERIFY(page.calib->popupForm()->isVisible());
        QVERIFY(page.calib->isPinned());
    }

    // sendEvent delivers the tour event at once. The test expects the tour to open the spot named
    // by board->First, pinned and checked, with the popup captioned by the title without its
    // ampersand.
    void tourOpensTheFirstSpotPinned() {
        Page page;
        page.show();
        QCursor::setPos(BoardFixture::farAway());
        QEvent tour(TBoardImage::WM_STARTTOUR);
        QApplication::sendEvent(page.board, &tour);
        QVERIFY(page.channel->popupForm()->isVisible());
        QVERIFY(page.channel->isPinned());
        QVERIFY(entry(page.window.menuBar(), "&Settings", "&Current Inputs")->isChecked());
        QCOMPARE(page.channel->popupForm()->windowTitle(), QStringLiteral("Current Inputs"));
    }
};

QTEST_MAIN(tst_HighlightMenus)
#include "tst_HighlightMenus.moc"
