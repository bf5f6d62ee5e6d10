// Highlight spots: looks, pointer flows, linking, pinning, the panel rule, title forms.
#include "BoardFixture.h"
#include "TMainForm.h"
#include "TTechForm.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Counts Paint events reaching the filtered widget and lets every event through. Used to show that
// a setter given an equal value causes no repaint.
struct PaintCounter : QObject {
    int count = 0;
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Counts each spot's moves in its parent's stacking order.
struct ZOrderCounter : QObject {
    // Not owned; the hash lives in the test and outlives the filter.
    QHash<QObject*, int>* counts;
    explicit ZOrderCounter(QHash<QObject*, int>* c) : counts(c) {}
    // Returns false so every event still reaches the spot; only ZOrderChange, which raising a
    // widget sends to it, is counted.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange)
            ++(*counts)[o];
        return false;
    }
};

} // namespace

class tst_TBoardHighlight : public QObject {
    Q_OBJECT

private slots:
    // A default spot: 65 x 65, Settings kind, popup creation on, neither lit, active nor pinned.
    // No popup exists until one is needed.
    void construction() {
        TBoardHighlight h;
        QCOMPARE(h.size(), QSize(65, 65));
        QCOMPARE(h.HighlightType(), htSettings);
        QVERIFY(h.CreatePopup);
        QVERIFY(!h.isLit() && !h.isActive() && !h.isPinned());
        QVERIFY(!h.popupForm());
    }

    // The centre of a 79 x 75 spot over the fixture's photograph (20, 100, 50) takes 0.16 x the
    // look's opacity of the kind's colour; the corners keep the photograph.
    void looksBuiltFromThePhotographAtFirstPaint_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("idle");
        QTest::addColumn<QColor>("hot");
        QTest::addColumn<QColor>("bright");
        // Options idle: 0.16 x 0.25 = 4 % of blue (0, 0, 255) over (20, 100, 50) gives 20 - 0.8 ≈
        // 19, 100 - 4 = 96 and 50 + 0.04 x 205 ≈ 58. Hot is 8 %, bright 16 %.
        QTest::newRow("htOptions: blue, 0.25 / 0.5 / 1")
            << int(htOptions) << QColor(19, 96, 58) << QColor(18, 92, 66) << QColor(17, 84, 83);
        // Settings idle: 8 % of yellow (255, 255, 0) gives 20 + 0.08 x 235 ≈ 39, 100 + 0.08 x 155
        // ≈ 112 and 50 - 0.08 x 50 = 46. Hot at 12 % gives (48, 119, 44), bright at 16 % gives
        // (58, 125, 42).
        QTest::newRow("htSettings: yellow, 0.5 / 0.75 / 1")
            << int(htSettings) << QColor(39, 112, 46) << QColor(48, 119, 44) << QColor(58, 125, 42);
        // Red at the Settings opacities: red and blue move as for yellow, but green now falls, 100
        // - 0.08 x 100 = 92 at idle.
        QTest::newRow("htCalibration: red, 0.5 / 0.75 / 1")
            << int(htCalibration) << QColor(39, 92, 46) << QColor(48, 88, 44) << QColor(58, 84, 42);
    }

    void looksBuiltFromThePhotographAtFirstPaint() {
        QFETCH(int, kind);
        QFETCH(QColor, idle);
        QFETCH(QColor, hot);
        QFETCH(QColor, bright);
        BoardFixture f;
        auto* s = f.spot("&Spot", QRect(137, 0, 79, 75), nullptr, THighlightType(kind));
        f.show();
        QTRY_VERIFY(!s->idleLook().isNull());
        // The centre of the 79 x 75 spot by integer halving: 79 / 2 = 39, 75 / 2 = 37.
        const QPoint centre(39, 37);
        QCOMPARE(QColor(s->idleLook().pixel(centre)), idle);
        QCOMPARE(QColor(s->hotLook().pixel(centre)), hot);
        QCOMPARE(QColor(s->brightLook().pixel(centre)), bright);
        for (const QImage* look : {&s->idleLook(), &s->hotLook(), &s->brightLook()}) {
            QCOMPARE(look->size(), QSize(79, 75));
            QCOMPARE(QColor(look->pixel(0, 0)), QColor(20, 100, 50));
            QCOMPARE(QColor(look->pixel(78, 74)), QColor(20, 100, 50));
        }
        // Compared by address: the current look must be one of the three stored images, here idle,
        // since the spot is neither lit nor active.
        QCOMPARE(&s->currentLook(), &s->idleLook());
        // What is on screen is the chosen look.
        QCOMPARE(QColor(s->grab().toImage().pixel(centre)), idle);
    }

    void looksOverAPlainParent() {
        // A parent that is no board image: the looks start from what it draws under the spot.
        struct Halves : QWidget {
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.fillRect(0, 0, 30, height(), QColor(200, 0, 0));
                p.fillRect(30, 0, width() - 30, height(), QColor(0, 0, 200));
            }
        } parent;
        parent.resize(100, 60);
        auto* s = new TBoardHighlight(&parent);
        // The 41 x 41 spot covers parent x 10 to 50. Its centre (20, 20) sits at parent x 30, the
        // first blue column, and its far corner (40, 40) sits at x 50, inside the blue half.
        s->setGeometry(10, 10, 41, 41);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTRY_VERIFY(!s->idleLook().isNull());
        QCOMPARE(QColor(s->idleLook().pixel(0, 0)), QColor(200, 0, 0));   // corners: unshaded
        QCOMPARE(QColor(s->idleLook().pixel(40, 40)), QColor(0, 0, 200)); // beyond x = 30
        // Centre (x = 30 on the parent): 8 % yellow over the blue half.
        QCOMPARE(QColor(s->idleLook().pixel(20, 20)), QColor(20, 20, 184));
    }

    // Hovering without a click opens a transient popup captioned with the plain title. The spot's
    // panel is reparented into the popup and marked InPopup. The spot turns active with the popup,
    // and leaving to a point outside both closes it and unlights the spot.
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

    // Leaving the spot into its own popup pins it with FAutoClose set. From then on the popup, not
    // the spot, decides when to close: moves among its children keep it, and leaving its frame
    // rectangle closes it and clears FAutoClose.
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
        // Both leaves end inside the popup (past Done, then on Done from the panel), so neither
        // may close it.
        f.leave(done, f.insidePopup(popup) + QPoint(30, 10));
        f.leave(panel, done->mapToGlobal(QPoint(3, 3)));
        QVERIFY(popup->isVisible());
        // Leaving its outer rectangle closes it.
        f.leave(popup, popup->frameGeometry().bottomRight() + QPoint(1, 1));
        QVERIFY(popup->isHidden());
        QVERIFY(!s->isLit());
        QVERIFY(!popup->FAutoClose);
    }

    // A click pins the spot, so leaving no longer closes the popup and FAutoClose stays off.
    // DoneClick hides the popup but keeps the pin until the next enter shows it, which clears the
    // pin. The popup reappears where it was moved rather than being placed anew.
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

    // Linking needs both the kind and the exact title to match: a different kind, or a title
    // differing only in case, is not linked.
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
        // When linked, b must have no popup of its own; the group uses a's.
        QVERIFY(!b->popupForm() || !linked);
        if (linked) {
            QTRY_VERIFY(b->isActive()); // the group follows the shared popup's activation
            a->DoneClick();
            QVERIFY(!a->isLit() && !b->isLit());
        }
    }

    // Two empty titles count as equal, so these spots link as well.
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

    // With CreatePopup off, entering lights the spot but makes no popup, and leaving has nothing
    // to close, so it stays lit. For p, hiding the popup directly skips the close path, so p stays
    // lit and pinned. Being lit, p ignores the next enter: the popup is not shown again and the
    // pin is not cleared.
    void aLitSpotIgnoresFurtherEnters() {
        BoardFixture f;
        auto* s = f.spot("&Thing", QRect(10, 10, 30, 30));
        s->CreatePopup = false;
        auto* p = f.spot("&Other", QRect(50, 10, 30, 30), f.panel("P", QRect(0, 0, 169, 97)));
        f.show();
        f.enter(s, f.centre(s));
        QVERIFY(s->isLit());
        QVERIFY(!s->popupForm());
        f.leave(s, f.farAway());
        QVERIFY(s->isLit()); // no popup to close: it stays lit

        // A further enter neither shows the popup again nor clears the pin.
        f.enter(p, f.centre(p));
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(p->isPinned());
        p->popupForm()->hide(); // out of sight without closing: the spot stays lit
        QVERIFY(p->isLit());
        f.enter(p, f.centre(p));
        QVERIFY(p->popupForm()->isHidden());
        QVERIFY(p->isPinned());
    }

    // setRadioPanel refuses a panel held by a spot of another group, leaving the spot's panel null
    // with no error. A spot linked to the holder may take the same panel.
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

    // Equal values make both setters return early: no paint arrives within 20 ms, and the title
    // keeps its identifier form. A new kind is stored and repainted, but the looks stay as first
    // built until BuildLooks. After that the 31 x 31 spot's centre (15, 15) shows the Calibration
    // idle red (39, 92, 46).
    void settersCompareFirst() {
        BoardFixture f;
        auto* s = f.spot("&A", QRect(10, 10, 31, 31));
        f.show();
        QTRY_VERIFY(!s->idleLook().isNull());
        PaintCounter paints(s);
        s->setHighlightType(htSettings); // equal: nothing, no repaint
        s->setTitle(QStringLiteral("&A"));
        QTest::qWait(20);
        QCOMPARE(paints.count, 0);
        QCOMPARE(s->identTitle(), QStringLiteral("A"));

        const QImage before = s->idleLook();
        s->setHighlightType(htCalibration); // new: stored and repainted
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(s->idleLook(), before); // looks are kept from the first paint
        s->BuildLooks();                 // built again, they take the new kind's red
        QCOMPARE(QColor(s->idleLook().pixel(15, 15)), QColor(39, 92, 46));
    }

    // The look follows state. Lit and active gives bright. Once the main window takes activation
    // from the pinned popup, the spot stays lit but inactive and shows the hot look, for Settings
    // (48, 119, 44) as in the looks data.
    void deactivationGivesTheHotLook() {
        BoardFixture f;
        auto* s = f.spot("&A", QRect(10, 10, 31, 31), f.panel("P", QRect(0, 0, 169, 97)));
        f.show();
        f.enter(s, f.centre(s));
        QTRY_VERIFY(s->isActive());
        QCOMPARE(&s->currentLook(), &s->brightLook());
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3)); // pinned: stays open
        f.window.activateWindow();                              // the user goes elsewhere
        QTRY_VERIFY(!s->isActive());
        QVERIFY(s->isLit());
        QCOMPARE(&s->currentLook(), &s->hotLook());
        QTRY_COMPARE(QColor(s->grab().toImage().pixel(15, 15)), QColor(48, 119, 44));
    }

    // SetPopupActive(true, true) raises a and each spot linked to it (same title and kind), each
    // exactly once, and marks them active. x (other title) and y (other kind) are neither raised
    // nor activated. The raises leave x and y first in the board's children, then a, b, c in the
    // order they were raised.
    void setPopupActiveHandlesEachLinkedSpotOnce() {
        BoardFixture f;
        auto* a = f.spot("&A", QRect(10, 10, 20, 20));
        auto* x = f.spot("&X", QRect(40, 10, 20, 20));
        auto* b = f.spot("&A", QRect(70, 10, 20, 20));
        auto* y = f.spot("&A", QRect(100, 10, 20, 20), nullptr, htOptions); // other kind
        auto* c = f.spot("&A", QRect(130, 10, 20, 20));
        QHash<QObject*, int> raised;
        ZOrderCounter counter(&raised);
        for (QWidget* w : {a, x, b, y, c})
            w->installEventFilter(&counter);
        a->SetPopupActive(true, true);
        QCOMPARE(raised.value(a), 1);
        QCOMPARE(raised.value(b), 1);
        QCOMPARE(raised.value(c), 1);
        QCOMPARE(raised.value(x), 0);
        QCOMPARE(raised.value(y), 0);
        QCOMPARE(f.board->children(), (QObjectList{x, y, a, b, c}));
        QVERIFY(a->isActive() && b->isActive() && c->isActive());
        QVERIFY(!x->isActive() && !y->isActive());
    }

    // A popup is made only when no window carries a Tag property and the spot's caption. A menu or
    // a tool tip with the caption but no tag does not stop it. A plain form with Tag 0 does, and
    // so do the card page and the support window, which carry the tag themselves.
    void windowsWithoutATagAreNoPopups_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("created");
        QTest::newRow("a menu's drop-down") << "menu"
                                            << "Info" << true;
        QTest::newRow("a tool tip") << "tooltip"
                                    << "Info" << true;
        QTest::newRow("a form of ours with that caption and tag") << "form"
                                                                  << "Info" << false;
        // The program's own forms carry tag 0 as well.
        QTest::newRow("the card page") << "card page"
                                       << "Setup" << false;
        QTest::newRow("the technical-support window") << "support"
                                                      << "Technical Support" << false;
    }

    void windowsWithoutATagAreNoPopups() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(bool, created);
        BoardFixture f;
        auto* s = f.spot(caption, QRect(10, 10, 30, 30), nullptr, htOptions); // tag 0
        std::unique_ptr<QWidget> other;
        if (window == "menu")
            other = std::make_unique<QMenu>();
        else if (window == "card page")
            other = std::make_unique<TMainForm>(DriverPorts{});
        else if (window == "support")
            other = std::make_unique<TTechForm>(nullptr);
        else
            other =
                std::make_unique<QWidget>(nullptr, window == "tooltip" ? Qt::ToolTip : Qt::Tool);
        if (window == "card page")
            QCOMPARE(other->windowTitle(), caption); // its own
        else
            other->setWindowTitle(caption); // as the supporter captions its windows
        // Only the plain form gets its tag here; TMainForm and TTechForm are expected to have
        // theirs already.
        if (window == "form")
            other->setProperty("Tag", 0);
        f.show();
        f.enter(s, f.centre(s));
        QCOMPARE(s->popupForm() != nullptr, created);
    }

    // Each handler receives the spot as sender and spot-local coordinates. A click inside gives
    // down, then click, then up, and OnClick runs before the pin is set. A release outside the
    // spot gives down and up but no click.
    void mouseEventsAndTheClick() {
        BoardFixture f;
        auto* s = f.spot("&A", QRect(10, 10, 30, 30), f.panel("P", QRect(0, 0, 169, 97)));
        f.show();
        QStringList seen;
        s->OnMouseDown = [&](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                             int y) {
            seen << QString("down %1 %2 %3,%4 %5")
                        .arg(int(b))
                        .arg(int(m == Qt::ShiftModifier))
                        .arg(x)
                        .arg(y)
                        .arg(sender == s);
        };
        s->OnMouseMove = [&](QObject* sender, Qt::MouseButtons b, Qt::KeyboardModifiers, int x,
                             int y) {
            seen << QString("move %1 %2,%3 %4").arg(int(b)).arg(x).arg(y).arg(sender == s);
        };
        s->OnMouseUp = [&](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers, int x,
                           int y) {
            seen << QString("up %1 %2,%3 %4").arg(int(b)).arg(x).arg(y).arg(sender == s);
        };
        s->OnClick = [&](QObject* sender) {
            // Runs before the popup is pinned.
            seen << QString("click pinned %1 %2").arg(s->isPinned()).arg(sender == s);
        };
        f.enter(s, f.centre(s));
        QTest::mouseMove(s, QPoint(7, 8));
        // Reads as no buttons held (0), position 7,8, sender is the spot. QTRY because the move
        // arrives through the event queue.
        QTRY_VERIFY(seen.contains("move 0 7,8 1"));
        seen.clear();
        QTest::mouseClick(s, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
        // In "down 1 1 5,6 1" the fields are the button (1 is Qt::LeftButton), whether Shift was
        // exactly the modifier, the position, and whether the sender is the spot.
        QCOMPARE(seen, (QStringList{"down 1 1 5,6 1", "click pinned 0 1", "up 1 5,6 1"}));
        QVERIFY(s->isPinned());
        seen.clear();
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(5, 6));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(50, 6)); // released outside: no click
        QCOMPARE(seen, (QStringList{"down 1 0 5,6 1", "up 1 50,6 1"}));
    }

    // plainTitle only drops the ampersands. identTitle keeps letters, digits and underscores,
    // drops digits before the first letter or underscore, and is empty when no letter or
    // underscore occurs: "&12 34" gives "". "Calib_2" keeps its trailing digit.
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

    // Each row sets the title on a fresh default spot and checks both derived forms.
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
