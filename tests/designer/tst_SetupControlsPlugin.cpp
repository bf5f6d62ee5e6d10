// The "Setup Controls" designer plugin: each control made through it, in design mode, against
// the same control made by the program.
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "THelpForm.h"
#include "TPCIForm.h"
#include "TRadioPanel.h"
#include "TSetupSupporter.h"
#include "TTechForm.h"
#include "TTwoJumper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPluginLoader>
#include <QTest>
#include <QTimer>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

namespace {

// The loader is static, so the plugin loads at the first call and stays loaded for every later
// test. instance() creates the plugin's root object. qobject_cast gives null when the plugin could
// not be loaded or its root is not a widget collection, and collectionOffersTheControls reports
// that case with the plugin path.
QDesignerCustomWidgetCollectionInterface* collection() {
    static QPluginLoader loader(QStringLiteral(SETUP_CONTROLS_PLUGIN));
    return qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
}

// The control of class T as the designer makes it. The plugin carries its own copy of the
// controls' code, so its meta-objects are not this program's: the class is checked by name.
template <typename T> T* designed(QWidget* parent) {
    // The name comes from this program's own class and is matched against the names the plugin
    // publishes for its controls.
    const QLatin1String name(T::staticMetaObject.className());
    for (QDesignerCustomWidgetInterface* w : collection()->customWidgets()) {
        if (w->name() != name)
            continue;
        QWidget* made = w->createWidget(parent);
        // A null widget, or a widget of another class, stops the whole run with qFatal, because
        // every later call on the result would otherwise go through a wrongly cast pointer.
        if (!made || QLatin1String(made->metaObject()->className()) != name)
            qFatal("the plugin made no %s", T::staticMetaObject.className());
        // static_cast is used because qobject_cast would compare against this program's
        // meta-object and fail for the plugin's copy. The name check above is what makes the cast
        // hold.
        return static_cast<T*>(made);
    }
    // qFatal does not return, so no value follows the loop.
    qFatal("the plugin offers no %s", T::staticMetaObject.className());
}

// Answers the next modal dialog with `button`, keeping its text; `seen` stays empty when none
// came.
struct DialogAnswer {
    // The text of the last message box answered.
    QString text;
    // The last box's button texts, with their '&' mnemonic markers removed and sorted so that the
    // platform's button order does not matter.
    QStringList buttons;
    // How many boxes have been answered since construction; it stays 0 when no dialog came.
    int count = 0;

    // Call this before the step that opens the dialog. The zero timer fires only once the modal
    // box's own event loop runs, so the answer is given from inside that step's call.
    void arm(QMessageBox::StandardButton button) {
        QTimer::singleShot(0, qApp, [this, button] { answer(button); });
    }

private:
    void answer(QMessageBox::StandardButton button) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no message box is modal yet (or some other kind of modal window is), this tries again
        // in 10 ms and keeps trying until one appears.
        if (!box) {
            QTimer::singleShot(10, qApp, [this, button] { answer(button); });
            return;
        }
        ++count;
        text = box->text();
        buttons.clear();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text().remove('&');
        buttons.sort();
        // Clicking the button closes the box and lets the call that opened it return.
        box->button(button)->click();
    }
};

// A solid image in one colour. highlightLooksOnEveryPaint works out its expected pixel colours
// from these red, green and blue values.
QImage photo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(20, 100, 50));
    return img;
}

} // namespace

// Each slot builds its own widgets on the stack, so every test starts from fresh controls.
class tst_SetupControlsPlugin : public QObject {
    Q_OBJECT

private slots:
    // Every control the plugin offers must sit in the "Setup Controls" group, name its header
    // after its class, and make a widget of that very class.
    void collectionOffersTheControls() {
        QVERIFY2(collection(), SETUP_CONTROLS_PLUGIN);
        QStringList names, containers;
        for (QDesignerCustomWidgetInterface* w : collection()->customWidgets()) {
            QCOMPARE(w->group(), QStringLiteral("Setup Controls"));
            QCOMPARE(w->includeFile(), w->name() + QStringLiteral(".h"));
            names << w->name();
            if (w->isContainer())
                containers << w->name();
            QWidget parent;
            // made is declared after parent, so it is deleted first and leaves parent no child to
            // delete a second time at the end of each pass.
            QScopedPointer<QWidget> made(w->createWidget(&parent));
            QCOMPARE(QString(made->metaObject()->className()), w->name());
        }
        // The names are compared as lists, so the order in which the plugin offers the controls is
        // checked too.
        QCOMPARE(names, (QStringList{"TBoardImage", "TRadioPanel", "TTwoJumper", "TBoardHighlight",
                                     "TSetupSupporter"}));
        // Only these two accept child widgets in the designer.
        QCOMPARE(containers, (QStringList{"TBoardImage", "TRadioPanel"}));
    }

    // The published properties with the defaults a form relies on, as the designer reads them.
    void publishedDefaults_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        // Each row is named "Class.Property". Enum values are given as their key names, and flag
        // values as keys joined by '|'.
        auto row = [](const char* c, const char* p, const QVariant& v) {
            QTest::addRow("%s.%s", c, p) << QString(c) << QString(p) << v;
        };
        row("TBoardImage", "First", QString());
        row("TBoardImage", "Menu", QString());
        row("TBoardImage", "CenterOnForm", true);
        row("TBoardImage", "Scale", true);
        row("TBoardImage", "AutoSize", true);
        row("TBoardImage", "Center", false);
        row("TBoardImage", "Stretch", false);
        row("TBoardImage", "Transparent", false);
        row("TRadioPanel", "RadioEnabled", false);
        row("TRadioPanel", "Lines", QStringList());
        row("TRadioPanel", "MemoHeight", 58);
        row("TRadioPanel", "FinalAnchors", "akLeft|akTop");
        row("TRadioPanel", "BevelOuter", "bvNone");
        row("TTwoJumper", "Closed", false);
        row("TTwoJumper", "BaseColor", QColor(128, 128, 128));
        row("TTwoJumper", "PinColor", QColor(255, 255, 0));
        row("TTwoJumper", "JumperColor", QColor(128, 0, 0));
        row("TTwoJumper", "Orientation", "otUp");
        row("TTwoJumper", "BorderStyle", "bsSingle");
        row("TBoardHighlight", "CreatePopup", true);
        row("TBoardHighlight", "HighlightType", "htSettings");
        row("TBoardHighlight", "RadioPanel", QString());
        row("TBoardHighlight", "Title", QString());
        row("TSetupSupporter", "CompanyName", QString());
        row("TSetupSupporter", "UseCardNameB", false);
        row("TSetupSupporter", "MultiPort", false);
        row("TSetupSupporter", "Channels", 8u);
        row("TSetupSupporter", "ChangeButtons", true);
        row("TSetupSupporter", "bSeries", true);
    }

    void publishedDefaults() {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QWidget parent;
        QWidget* made = nullptr;
        // With no break, the last control of that name is the one kept. It is made with parent as
        // its parent, so it is deleted along with parent.
        for (QDesignerCustomWidgetInterface* w : collection()->customWidgets())
            if (w->name() == className)
                made = w->createWidget(&parent);
        QVERIFY(made);
        const QMetaObject* mo = made->metaObject();
        const int index = mo->indexOfProperty(qPrintable(property));
        QVERIFY2(index >= 0, qPrintable(property));
        const QMetaProperty p = mo->property(index);
        // Only writable, designable properties show in the designer's property editor, so a
        // default that a form relies on must be both.
        QVERIFY(p.isWritable() && p.isDesignable());
        const QVariant read = p.read(made);
        if (p.isEnumType()) {
            const QMetaEnum e = p.enumerator();
            // A flag property becomes all of its set keys joined by '|' (as in "akLeft|akTop"),
            // and a plain enum becomes its single key. Both are then compared as text.
            const QString keys = e.isFlag() ? QString(e.valueToKeys(read.toInt()))
                                            : QString(e.valueToKey(read.toInt()));
            QCOMPARE(keys, value.toString());
        } else {
            // All other values are compared as variants.
            QCOMPARE(read, value);
        }
    }

    // Height = Width x AspectRatio at each paint, halves to the even neighbour.
    void boardKeepsItsAspect_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // 600 x 364 / 595 is 367.06, which gives 367. The other two rows land exactly on a half:
        // 10 / 4 = 2.5 goes down to 2 and 14 / 4 = 3.5 goes up to 4, each to the even neighbour.
        QTest::newRow("card photograph") << QSize(595, 364) << 600 << 367; // 367.06
        QTest::newRow("half to even") << QSize(4, 1) << 10 << 2;           // 2.5
        QTest::newRow("half to even, up") << QSize(4, 1) << 14 << 4;       // 3.5
    }

    void boardKeepsItsAspect() {
        QFETCH(QSize, picture);
        QFETCH(int, width);
        QFETCH(int, height);
        QWidget form;
        form.resize(800, 600);
        TBoardImage* board = designed<TBoardImage>(&form);
        // With auto-size off, the height checked below comes from the width and the picture's
        // aspect rather than from the picture's own size.
        board->setAutoSize(false);
        board->setPicture(photo(picture.width(), picture.height()));
        // The height of 50 is given only to be replaced at the next paint; the width stays as
        // given.
        board->setGeometry(150, 178, width, 50);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QTRY_COMPARE keeps processing events for a while, because the height is corrected only
        // when the board is painted.
        QTRY_COMPARE(board->height(), height);
        QCOMPARE(board->width(), width);
        // Not centred in the designer: the form keeps the place it was given.
        QCOMPARE(board->pos(), QPoint(150, 178));

        TBoardImage runTime(&form); // the same at run time: centred, its height as set
        runTime.setAutoSize(false);
        runTime.setPicture(photo(picture.width(), picture.height()));
        runTime.setGeometry(150, 178, width, 50);
        runTime.show();
        // The run-time board is centred across the form, which for the photograph row is (800 -
        // 600) / 2 = 100. It also keeps the height of 50 it was given.
        QTRY_COMPARE(runTime.x(), (form.width() - width) / 2);
        QCOMPARE(runTime.height(), 50);
    }

    // The dashed outline, 18 pixels on and 6 off from each edge's top or left end, inside the
    // panel; at run time no outline.
    void boardOutline() {
        QWidget form;
        form.resize(300, 200);
        TBoardImage* board = designed<TBoardImage>(&form);
        // Scale is off so that the boards keep the 50 x 30 size set just below.
        board->setScale(false);
        board->setGeometry(10, 10, 50, 30);
        TBoardImage runTime(&form);
        runTime.setScale(false);
        runTime.setGeometry(100, 10, 50, 30);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = board->grab().toImage();
        const QRgb black = qRgb(0, 0, 0);
        // The background the outline is drawn over, read from the board's own palette.
        const QRgb face = board->palette().color(QPalette::Button).rgb();
        auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)).rgb(); };
        // With 50 pixels across, the top and bottom edges are on from 0 to 17, off from 18 to 23,
        // on from 24 to 41, off from 42 to 47, and on again at 48 and 49. The x values here and in
        // the next loop test each end of those runs.
        for (int x : {0, 17, 24, 41, 48, 49}) {
            QCOMPARE(at(x, 0), black);
            QCOMPARE(at(x, 29), black);
        }
        for (int x : {18, 23, 42, 47}) {
            QCOMPARE(at(x, 0), face);
            QCOMPARE(at(x, 29), face);
        }
        // With 30 pixels down, the left and right edges are on from 0 to 17, off from 18 to 23 and
        // on from 24 to 29.
        for (int y : {0, 17, 24, 29}) {
            QCOMPARE(at(0, y), black);
            QCOMPARE(at(49, y), black);
        }
        for (int y : {18, 23}) {
            QCOMPARE(at(0, y), face);
            QCOMPARE(at(49, y), face);
        }
        QCOMPARE(at(1, 1), face); // inside: nothing drawn
        QCOMPARE(at(25, 15), face);
        // The run-time board, grabbed at its own corners, shows only the background.
        const QImage plain = runTime.grab().toImage();
        QCOMPARE(QColor(plain.pixel(0, 0)).rgb(), face);
        QCOMPARE(QColor(plain.pixel(49, 29)).rgb(), face);
    }

    // The auto-size query: in the designer an empty picture leaves the proposals alone.
    void boardAutoSizeQuery() {
        QWidget form;
        TBoardImage* board = designed<TBoardImage>(&form);
        // CanAutoSize takes the proposed width and height by reference and may overwrite them.
        // Each call below starts again from 70 x 40.
        int w = 70, h = 40;
        QVERIFY(board->CanAutoSize(w, h));
        QCOMPARE(QSize(w, h), QSize(70, 40));
        TBoardImage runTime;
        w = 70, h = 40;
        // At run time the empty picture's size, 0 x 0, replaces the proposal.
        QVERIFY(runTime.CanAutoSize(w, h));
        QCOMPARE(QSize(w, h), QSize(0, 0)); // the empty picture's size
        board->setAutoSize(false);
        // Once a picture is set, the designed board also proposes the picture's 30 x 20.
        board->setPicture(photo(30, 20));
        w = 70, h = 40;
        QVERIFY(board->CanAutoSize(w, h));
        QCOMPARE(QSize(w, h), QSize(30, 20));
    }

    // Drawn in the designer until its first paint, then hidden, once.
    void panelHiddenAtItsFirstPaint() {
        QWidget form;
        form.resize(300, 200);
        TRadioPanel* panel = designed<TRadioPanel>(&form);
        // Made through the plugin, the panel starts out visible, unlike the run-time panel made at
        // the end of this test.
        QVERIFY(!panel->isHidden());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The hide happens during the first paint, so the form must be shown and exposed first,
        // and the check waits for it.
        QTRY_VERIFY(panel->isHidden());
        panel->show(); // shown again, it stays: the panel hides only once
        // repaint paints at once, so a second hide would show up right here.
        panel->repaint();
        QCoreApplication::processEvents();
        QVERIFY(!panel->isHidden());

        TRadioPanel runTime(&form);
        // A run-time panel is hidden as soon as it is made, with no paint needed.
        QVERIFY(runTime.isHidden());
    }

    // In the designer the looks follow the kind at every paint and no menu entry is made.
    void highlightLooksOnEveryPaint() {
        QMainWindow window;
        // The Help menu is already present so the test can see where a spot's own menu is placed.
        window.menuBar()->addMenu(QStringLiteral("&Help"));
        window.setCentralWidget(new QWidget);
        window.resize(500, 400);
        TBoardImage* board = designed<TBoardImage>(window.centralWidget());
        board->setAutoSize(false);
        board->setScale(false);
        // Stretch fills the whole board with the one-colour photograph, so each spot lies over
        // that same colour.
        board->setStretch(true);
        board->setPicture(photo(200, 100));
        board->setGeometry(0, 0, 200, 100);
        // Menu is the menu bar that a highlight on this board adds its kind's menu to. The final
        // check shows that only the run-time spot did so.
        board->Menu = window.menuBar();
        TBoardHighlight* spot = designed<TBoardHighlight>(board);
        spot->setGeometry(10, 10, 41, 41);
        auto* runTime = new TBoardHighlight(board);
        runTime->setGeometry(100, 10, 41, 41);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Centre pixel: 8 % of the yellow ring colour over the photograph (0.16 x 0.5).
        const QRgb photoYellow = qRgb(qRound(20 * 0.92 + 255 * 0.08),
                                      qRound(100 * 0.92 + 255 * 0.08), qRound(50 * 0.92));
        const QRgb photoRed =
            qRgb(qRound(20 * 0.92 + 255 * 0.08), qRound(100 * 0.92), qRound(50 * 0.92));
        // Both spots start as the default settings kind, so both show the yellow blend at the
        // centre of their 41 x 41 area.
        QTRY_COMPARE(spot->idleLook().pixel(20, 20), photoYellow);
        QTRY_COMPARE(runTime->idleLook().pixel(20, 20), photoYellow);
        spot->setHighlightType(htCalibration);
        runTime->setHighlightType(htCalibration);
        // The designed spot rebuilds its look at the next paint and so turns red.
        QTRY_COMPARE(spot->idleLook().pixel(20, 20), photoRed);
        QCoreApplication::processEvents();
        // processEvents lets any pending paint run first, so the unchanged yellow shows that the
        // run-time look was not rebuilt after the kind changed.
        QCOMPARE(runTime->idleLook().pixel(20, 20), photoYellow); // built once at run time
        QStringList menus;
        for (QAction* a : window.menuBar()->actions())
            menus << a->text();
        // Only the run-time spot added its kind's menu ("&Settings", before "&Help").
        QCOMPARE(menus, (QStringList{"&Settings", "&Help"}));
    }

    // A panel held by an unlinked highlight: refused, and in the designer said so.
    void highlightRefusesATakenPanel() {
        QWidget form;
        form.resize(400, 300);
        TBoardImage* board = designed<TBoardImage>(&form);
        TRadioPanel* panel = designed<TRadioPanel>(&form);
        panel->setObjectName(QStringLiteral("ChannelPanel"));
        TBoardHighlight* a = designed<TBoardHighlight>(board);
        a->setObjectName(QStringLiteral("ChannelHighlight"));
        a->setTitle(QStringLiteral("&Current Inputs"));
        TBoardHighlight* b = designed<TBoardHighlight>(board);
        b->setObjectName(QStringLiteral("ClampHighlight"));
        b->setTitle(QStringLiteral("&Diode Clamp"));
        // Nothing is armed yet, so this step must not open a dialog, or the test would wait at it.
        a->setRadioPanel(panel);
        DialogAnswer dialog;
        dialog.arm(QMessageBox::Ok);
        // The name form of setRadioPanel finds "ChannelPanel", which a already holds, and the
        // refusal box opens within this call.
        b->setRadioPanel(QStringLiteral("ChannelPanel"));
        QCOMPARE(dialog.count, 1);
        QCOMPARE(dialog.text,
                 QStringLiteral("ChannelPanel has already been assigned to ChannelHighlight."));
        QCOMPARE(dialog.buttons, QStringList{"OK"});
        // After the refusal, b holds no panel and a keeps its own.
        QCOMPARE(b->RadioPanel(), nullptr);
        QCOMPARE(a->RadioPanel(), panel);
    }

    // Linked highlights: the designer asks whether the other one follows.
    void highlightSynchronizesLinked_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void highlightSynchronizesLinked() {
        QFETCH(bool, yes);
        QWidget form;
        form.resize(400, 300);
        TBoardImage* board = designed<TBoardImage>(&form);
        board->setAutoSize(false);
        board->setGeometry(0, 0, 300, 200);
        TRadioPanel* panel = designed<TRadioPanel>(&form);
        panel->setObjectName(QStringLiteral("ClampPanel"));
        TBoardHighlight* a = designed<TBoardHighlight>(board);
        a->setObjectName(QStringLiteral("ClampHighlight"));
        TBoardHighlight* b = designed<TBoardHighlight>(board);
        b->setObjectName(QStringLiteral("ClampHighlight2"));
        // Unlike in the loading test below, the form is shown first, because the question comes
        // only once the form is on screen.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        DialogAnswer dialog;
        dialog.arm(yes ? QMessageBox::Yes : QMessageBox::No);
        // The question opens within this call, and the armed answer gives it this row's Yes or No.
        a->setRadioPanel(QStringLiteral("ClampPanel"));
        QCOMPARE(dialog.count, 1);
        QCOMPARE(dialog.text, QStringLiteral("ClampHighlight's RadioPanel property changed. "
                                             "Synchronize linked component ClampHighlight2?"));
        QCOMPARE(dialog.buttons, (QStringList{"No", "Yes"}));
        QCOMPARE(a->RadioPanel(), panel);
        // Only a Yes gives the linked highlight the same panel; a No leaves it without one.
        QCOMPARE(b->RadioPanel(), yes ? panel : nullptr);
    }

    // While the form is built (nothing shown yet, a panel named before it exists) nothing is
    // asked; at run time nothing is ever asked.
    void highlightAsksNothingWhileLoading() {
        QWidget form;
        TBoardImage* board = designed<TBoardImage>(&form);
        TBoardHighlight* a = designed<TBoardHighlight>(board);
        a->setObjectName(QStringLiteral("A"));
        TBoardHighlight* b = designed<TBoardHighlight>(board);
        b->setObjectName(QStringLiteral("B"));
        // The name is kept while no panel of that name exists. Reading RadioPanel() later finds
        // the panel made after it.
        a->setRadioPanel(QStringLiteral("LaterPanel")); // not built yet
        TRadioPanel* panel = designed<TRadioPanel>(&form);
        panel->setObjectName(QStringLiteral("LaterPanel"));
        DialogAnswer dialog;
        dialog.arm(QMessageBox::Yes);
        QCOMPARE(a->RadioPanel(), panel);
        QCOMPARE(a->radioPanelName(), QStringLiteral("LaterPanel"));
        // processEvents lets the armed timer fire. No box is open, so the timer only re-arms
        // itself and count stays 0.
        QCoreApplication::processEvents();
        QCOMPARE(dialog.count, 0);
        // b is left without a panel.
        QCOMPARE(b->RadioPanel(), nullptr);
        QApplication::closeAllWindows(); // the armed answer finds nothing
    }

    // In the designer the supporter builds nothing and starts no timer; it shows as a
    // placeholder there and not at all at run time.
    void supporterBuildsNothing() {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        window.menuBar()->addMenu(QStringLiteral("&File"));
        TSetupSupporter* sup = designed<TSetupSupporter>(window.centralWidget());
        // Even with a card name and a card-string callback set, the checks below show that the
        // designed supporter builds nothing.
        sup->CardNameA = QStringLiteral("PCI-RX74-30(A)");
        sup->OnGetCardString = [](QObject*, int) { return QStringLiteral("card"); };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(sup->isVisible());
        // The window's children are recorded before BuildWindows, so any widget or timer it added
        // would show up as a difference.
        const QObjectList before = window.children();
        sup->BuildWindows();
        QCOMPARE(window.children(), before);
        QVERIFY(!sup->HeaderLabel && !sup->HelpForm && !sup->TechForm && !sup->PCIForm);
        QVERIFY(!sup->HelpPending);
        QVERIFY(!sup->timer().isActive());
        // The File menu added at the start is still empty, so no menu entry was made.
        QCOMPARE(window.menuBar()->actions().first()->menu()->actions().size(), 0);

        TSetupSupporter runTime(window.centralWidget());
        // The run-time supporter is hidden as soon as it is made.
        QVERIFY(runTime.isHidden());
    }

    // The events also as signals, emitted at the same moment, for controls that had none.
    void eventsAsSignals() {
        QWidget form;
        form.resize(300, 200);
        // These controls are made directly, not through the plugin, so their callback fields and
        // signals are this program's own.
        TBoardImage board(&form);
        board.setAutoSize(false);
        board.setGeometry(0, 0, 100, 100);
        auto* jumper = new TTwoJumper(&form);
        jumper->move(150, 10);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList log;
        // Each On callback gets the sender first, and OnClick checks that the sender is the board
        // itself.
        board.OnClick = [&](QObject* s) { log << (s == &board ? "OnClick" : "?"); };
        board.OnDblClick = [&](QObject*) { log << "OnDblClick"; };
        board.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            log << QString("OnMouseDown %1,%2").arg(x).arg(y);
        };
        board.OnMouseUp = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            log << QString("OnMouseUp %1,%2").arg(x).arg(y);
        };
        connect(&board, &TBoardImage::clicked, [&] { log << "clicked"; });
        connect(&board, &TBoardImage::doubleClicked, [&] { log << "doubleClicked"; });
        connect(&board, &TBoardImage::mouseDown,
                [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                    log << QString("mouseDown %1,%2").arg(x).arg(y);
                });
        connect(&board, &TBoardImage::mouseUp,
                [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                    log << QString("mouseUp %1,%2").arg(x).arg(y);
                });
        // A click sends a press and a release. The press gives the mouse-down pair, and the click
        // pair comes before the mouse-up pair, with each callback just before its signal.
        QTest::mouseClick(&board, Qt::LeftButton, {}, QPoint(30, 40));
        QCOMPARE(log, (QStringList{"OnMouseDown 30,40", "mouseDown 30,40", "OnClick", "clicked",
                                   "OnMouseUp 30,40", "mouseUp 30,40"}));
        log.clear();
        // A double click also brings press and release events, so only the presence of the
        // double-click pair and its order are checked.
        QTest::mouseDClick(&board, Qt::LeftButton, {}, QPoint(5, 6));
        QVERIFY2(log.contains("OnDblClick") && log.contains("doubleClicked"),
                 qPrintable(log.join(", ")));
        // The signal must follow its callback directly.
        QCOMPARE(log.indexOf("doubleClicked"), log.indexOf("OnDblClick") + 1);

        QStringList jumperLog;
        jumper->OnMouseDown = [&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x,
                                  int y) {
            // Qt::LeftButton is 1, so "OnMouseDown 1 5,5" records a left press.
            jumperLog << QString("OnMouseDown %1 %2,%3").arg(b).arg(x).arg(y);
        };
        jumper->OnMouseMove = [&](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
            jumperLog << QString("OnMouseMove %1,%2").arg(x).arg(y);
        };
        connect(jumper, &TTwoJumper::mouseMove,
                [&](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                    jumperLog << QString("mouseMove %1,%2").arg(x).arg(y);
                });
        connect(jumper, &TTwoJumper::clicked,
                [&] { jumperLog << QString("clicked %1").arg(jumper->Closed()); });
        // QTRY_VERIFY waits for the move to be delivered. After that, the signal must be the last
        // entry, following its callback.
        QTest::mouseMove(jumper, QPoint(3, 4));
        QTRY_VERIFY(jumperLog.contains("OnMouseMove 3,4"));
        QCOMPARE(jumperLog.last(), QStringLiteral("mouseMove 3,4"));
        jumperLog.clear();
        QTest::mouseClick(jumper, Qt::LeftButton, {}, QPoint(5, 5));
        // No mouse-up callback is set on the jumper, so only the press and the click are logged.
        // Closed() reads 1 inside the click signal, so the jumper is already closed when the
        // signal is emitted.
        QCOMPARE(jumperLog, (QStringList{"OnMouseDown 1 5,5", "clicked 1"}));
    }

    // The radio rule's change and a spot's click: the event, then the signal.
    void radioChangeAndSpotClickAsSignals() {
        TRadioPanel panel;
        panel.setRadioEnabled(true);
        auto* a = new TTwoJumper(&panel);
        auto* b = new TTwoJumper(&panel);
        // a starts closed, so the first click on b is a change, reported with b as the sender.
        a->setClosed(true);
        QStringList log;
        panel.OnRadioChange = [&](QObject* s) { log << (s == b ? "OnRadioChange b" : "?"); };
        connect(&panel, &TRadioPanel::radioChanged,
                [&](QObject* s) { log << (s == b ? "radioChanged b" : "?"); });
        b->Click();
        QCOMPARE(log, (QStringList{"OnRadioChange b", "radioChanged b"}));
        log.clear();
        b->Click(); // the closed one: toggled open, closed again by the rule, a change
        QCOMPARE(log, (QStringList{"OnRadioChange b", "radioChanged b"}));
        log.clear();
        a->setClosed(false);
        b->setClosed(false);
        b->Click(); // all open: closing one is no change, neither fires
        QCOMPARE(log, QStringList());

        TBoardHighlight spot;
        spot.OnClick = [&](QObject*) { log << "OnClick"; };
        connect(&spot, &TBoardHighlight::clicked, [&] { log << "clicked"; });
        // Calling Click() fires OnClick first and then the clicked signal.
        spot.Click();
        QCOMPARE(log, (QStringList{"OnClick", "clicked"}));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets, message boxes and plugin controls here
// need.
QTEST_MAIN(tst_SetupControlsPlugin)
#include "tst_SetupControlsPlugin.moc"
