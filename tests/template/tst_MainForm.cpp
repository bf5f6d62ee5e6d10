// The card page at start-up: window settings, menu, the kernel-driver check.
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TMainForm.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"
#include "TTwoJumper.h"
#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fake driver that answers value on port 0x61 and counts those reads through reads61. Every other
// byte port reads 0xFF and every word port 0xFFFF. Writes echo their value, and no card is ever
// found.
DriverPorts answering61(uint16_t value, int* reads61) {
    DriverPorts d;
    d.InPortB = [value, reads61](uint32_t port) -> uint16_t {
        if (port == 0x61) {
            ++*reads61;
            return value;
        }
        return 0xFF;
    };
    d.OutPortB = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.InPort = [](uint32_t) -> uint16_t { return 0xFFFF; };
    d.OutPort = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.QueryCardInfo = [](int32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*) { return 0u; };
    return d;
}

// What a component shows: a label's or button's text, a box's items, a panel's lines, a
// highlight's title.
QString textOf(QWidget* w) {
    // The label and button cases come first, so their plain text wins. A combo box gives its items
    // joined by '|', for example "Clamp not Installed|Clamp Installed". A radio panel gives its
    // Lines. Any other widget gives an empty string, which is what the frame, jumper and image
    // rows expect.
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        return items.join('|');
    }
    if (auto* p = qobject_cast<TRadioPanel*>(w))
        return p->Lines.join('|');
    if (auto* h = qobject_cast<TBoardHighlight*>(w))
        return h->Title();
    return QString();
}

QString fontOf(QWidget* w) {
    const QFont f = w->font();
    // Gives family, pixel size and an optional " bold", for example "MS Sans Serif 11 bold". A
    // font sized in points has pixelSize() -1, so a row also fails if the size was not set in
    // pixels.
    return QString("%1 %2%3").arg(f.family()).arg(f.pixelSize()).arg(f.bold() ? " bold" : "");
}

// The settings of the component's kind that the page gives.
QString settingsOf(QWidget* w) {
    // A missing panel or menu reads as "none" instead of crashing on a null object.
    auto name = [](QObject* o) { return o ? o->objectName() : QString("none"); };
    if (auto* h = qobject_cast<TBoardHighlight*>(w))
        return QString("panel %1, kind %2").arg(name(h->RadioPanel())).arg(h->HighlightType());
    if (auto* j = qobject_cast<TTwoJumper*>(w))
        return QString("tag %1, orientation %2").arg(j->Tag).arg(int(j->Orientation()));
    if (auto* b = qobject_cast<TBoardImage*>(w))
        return QString("first %1, menu %2, stretch %3, auto size %4, centred %5")
            .arg(name(b->First), name(b->Menu))
            .arg(b->Stretch())
            .arg(b->AutoSize())
            .arg(b->CenterOnForm);
    // QLabel derives from QFrame, so this case has to precede the QFrame one. Otherwise every
    // label would report "raised" or "flat".
    if (auto* l = qobject_cast<QLabel*>(w))
        return QString("wrap %1, centred %2")
            .arg(l->wordWrap())
            .arg(bool(l->alignment() & Qt::AlignHCenter));
    // Radio panels are left out, so they report an empty string, as their rows expect. Only plain
    // frames such as OutputPanel and InstPanel report their shadow.
    if (auto* f = qobject_cast<QFrame*>(w); f && !qobject_cast<TRadioPanel*>(w))
        return f->frameShadow() == QFrame::Raised ? "raised" : "flat";
    return QString();
}

// Windowed controls have a place in the keyboard order among their siblings; drawn ones
// (labels, jumpers, spots, the shape) have none.
bool isWindowed(const QObject* o) {
    // The frame test compares the exact class name rather than using inherits(), because labels
    // are also QFrames and must count as drawn.
    return o->inherits("TBoardImage") || o->inherits("TRadioPanel") || o->inherits("QComboBox") ||
           o->inherits("QPushButton") ||
           (QLatin1String(o->metaObject()->className()) == QLatin1String("QFrame"));
}

// The place of `w` in the keyboard order among its windowed siblings.
int tabPlace(QWidget* w) {
    // Walks the window's focus chain once, starting after the top-level widget. Each widget is
    // replaced by its ancestor that is a sibling of w, and windowed siblings are kept in the order
    // they first appear. The result is w's index among them, or -1 when w is not windowed.
    QWidget* parent = w->parentWidget();
    QList<QWidget*> order;
    QWidget* top = w->window();
    for (QWidget* n = top->nextInFocusChain(); n && n != top; n = n->nextInFocusChain()) {
        QWidget* sibling = n;
        // The climb ends at null for a widget outside the parent's subtree, and that widget is
        // skipped.
        while (sibling && sibling->parentWidget() != parent)
            sibling = sibling->parentWidget();
        // A panel's children each lead back to the same panel, so only the panel's first
        // appearance fixes its place.
        if (sibling && isWindowed(sibling) && !order.contains(sibling))
            order << sibling;
    }
    return int(order.indexOf(w));
}

} // namespace

class tst_MainForm : public QObject {
    Q_OBJECT

private slots:
    // Only the exact answer 0xAA55 warns. 0xAA54, one bit away, does not, and neither does an
    // ordinary byte or all ones.
    void driverWarning_data() {
        QTest::addColumn<uint16_t>("answer");
        QTest::addColumn<bool>("warned");
        QTest::newRow("driver missing") << uint16_t(0xAA55) << true;
        QTest::newRow("a byte") << uint16_t(0x20) << false;
        QTest::newRow("all ones") << uint16_t(0xFF) << false;
        QTest::newRow("near miss") << uint16_t(0xAA54) << false;
    }

    void driverWarning() {
        QFETCH(uint16_t, answer);
        QFETCH(bool, warned);
        int reads = 0;
        int boxes = 0;
        bool formVisibleDuringBox = true;
        QWidget* form = nullptr;
        QTimer poll;
        poll.setInterval(5);
        // The timer can fire only while an event loop runs inside the constructor, such as the
        // message box's own. This lets the lambda inspect and dismiss the box before the
        // constructor returns.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++boxes;
            QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(box->text(), QStringLiteral("KORVANT.SYS not detected. Please copy "
                                                 "KORVANT.SYS into [NT]/system32/drivers and "
                                                 "re-run this setup program."));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
            formVisibleDuringBox = form && form->isVisible();
            // Cancel is pressed on purpose; the page must still finish building, as the empty
            // pictureError below shows.
            box->button(QMessageBox::Cancel)->click(); // Cancel is as good as OK
        });
        poll.start();
        TMainForm page(answering61(answer, &reads));
        form = &page;
        poll.stop();
        // The port is read exactly once per construction, whatever it answers.
        QCOMPARE(reads, 1);
        QCOMPARE(boxes, warned ? 1 : 0);
        if (warned)
            QVERIFY(!formVisibleDuringBox);
        QVERIFY(page.pictureError().isEmpty());
    }

    void pageAsLaidOut() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        QCOMPARE(page.windowTitle(), QStringLiteral("Setup"));
        QCOMPARE(page.size(), QSize(831, 646));
        // QRect's centre uses right = left + width - 1, so a rect spanning the whole 1024 x 768
        // screen centres at (511, 383), not (512, 384).
        QCOMPARE(page.frameGeometry().center(), QPoint(511, 383)); // centred on 1024 x 768
        QCOMPARE(page.centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));
        QStringList menus;
        for (QAction* a : page.MainMenu1->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Help"}));
        QStringList file;
        for (QAction* a : page.File1->actions())
            file << a->text();
        QCOMPARE(file, (QStringList{"Save Calibration Record...", "&Exit"}));
        QStringList help;
        for (QAction* a : page.Help1->actions())
            help << a->text();
        QCOMPARE(help, (QStringList{"H&ow to use this program", "&Technical Support"}));

        // Creation order is z-order: later panels lie above earlier ones.
        QStringList order;
        // children() lists objects in creation order. Non-widget children are dropped so only the
        // panels' stacking is compared.
        for (QObject* o : page.centralWidget()->children())
            if (o->isWidgetType())
                order << o->objectName();
        QCOMPARE(order.mid(0, 6), (QStringList{"BoardImage1", "ChannelPanel", "ClampPanel",
                                               "CalibPanel", "OutputPanel", "InstPanel"}));
        QCOMPARE(page.BoardImage1->geometry(), QRect(150, 178, 600, 367));
        QCOMPARE(page.BoardImage1->Picture().size(), QSize(595, 364));
        QCOMPARE(page.ChannelPanel->geometry(), QRect(392, 480, 169, 177));
        // Each option panel starts hidden; the popup test below shows one appearing in its popup.
        for (QWidget* hidden :
             {static_cast<QWidget*>(page.ChannelPanel), static_cast<QWidget*>(page.ClampPanel),
              static_cast<QWidget*>(page.CalibPanel), static_cast<QWidget*>(page.OutputPanel),
              static_cast<QWidget*>(page.InstPanel)})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        // ChannelJumpers is indexed from 1 to 8, and entry k is CH[k-1] with Tag k. x = 144 - 16k
        // gives 128 for k = 1 (CH0) and 16 for k = 8 (CH7).
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(page.ChannelJumpers[k], page.CH[k - 1]);
            QCOMPARE(page.ChannelJumpers[k]->Tag, k);
            QCOMPARE(page.ChannelJumpers[k]->geometry(), QRect(144 - 16 * k, 120, 18, 34));
            QVERIFY(!page.ChannelJumpers[k]->Closed());
        }
        QVERIFY(!page.ClampJumper->Closed());
        // The boxes hold their items but start with nothing selected: index -1 and empty text.
        QCOMPARE(page.ChannelBox->currentIndex(), -1);
        QCOMPARE(page.ChannelBox->currentText(), QString());
        QCOMPARE(page.ChannelBox->count(), 9);
        QCOMPARE(page.ClampBox->currentIndex(), -1);
        QCOMPARE(page.ClampBox->itemText(1), QStringLiteral("Clamp Installed"));
        QCOMPARE(page.CardBase, uint16_t(0));
    }

    // Every component of the card page: class, parent, place, size (labels sized by their text
    // show it whole), text, font, keyboard order and the settings the page gives it.
    void components_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        // "fixed": exactly as laid out; "at least": never smaller than laid out; "text": the size
        // of its text in the font in use, which may be a little smaller or larger than laid out.
        QTest::addColumn<QString>("sizing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("tab"); // -1: no place in the keyboard order
        QTest::addColumn<QString>("settings");
        // The font strings are in fontOf's format, so win matches an 11-pixel regular font.
        const QString win = "MS Sans Serif 11", bold = "MS Sans Serif 11 bold";
        // Each row's data tag is the component's object name, which components() later looks up
        // with findChild.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("BoardImage1") << "TBoardImage"
                           << "ClientArea" << QRect(150, 178, 600, 367) << "fixed"
                           << "" << win << 0
                           << "first ChannelHighlight, menu MainMenu1, stretch 1, auto size 0, "
                              "centred 1";
        row("ChannelHighlight") << "TBoardHighlight"
                                << "BoardImage1" << QRect(70, 182, 77, 33) << "fixed"
                                << "&Current Inputs" << win << -1 << "panel ChannelPanel, kind 1";
        row("ClampHighlight") << "TBoardHighlight"
                              << "BoardImage1" << QRect(312, 26, 36, 30) << "fixed"
                              << "&Diode Clamp" << win << -1 << "panel ClampPanel, kind 1";
        row("CalibrationHighlight") << "TBoardHighlight"
                                    << "BoardImage1" << QRect(137, 0, 79, 75) << "fixed"
                                    << "&Calibration" << win << -1 << "panel CalibPanel, kind 2";
        row("ChannelPanel")
            << "TRadioPanel"
            << "ClientArea" << QRect(392, 480, 169, 177) << "fixed"
            << "Install the jumpers for the channels that have a 4-20mA current input." << win << 1
            << "";
        // CH0 to CH7 run right to left, from x 128 down to 16. Tag k + 1 ties CHk to
        // ChannelJumpers[k + 1].
        for (int k = 0; k < 8; ++k)
            row(qPrintable(QString("CH%1").arg(k)))
                << "TTwoJumper"
                << "ChannelPanel" << QRect(128 - 16 * k, 120, 18, 34) << "fixed"
                << "" << win << -1 << QString("tag %1, orientation 2").arg(k + 1);
        // These labels use "text" sizing: their size follows the measured text, within a quarter
        // of the laid-out size.
        row("Label5") << "QLabel"
                      << "ChannelPanel" << QRect(133, 80, 10, 39) << "text"
                      << "C H 0" << bold << -1 << "wrap 1, centred 0";
        row("Label6") << "QLabel"
                      << "ChannelPanel" << QRect(20, 80, 10, 39) << "text"
                      << "C H 7" << bold << -1 << "wrap 1, centred 0";
        row("Label7") << "QLabel"
                      << "ChannelPanel" << QRect(38, 106, 38, 13) << "text"
                      << "6  5  4" << bold << -1 << "wrap 0, centred 0";
        row("Label8") << "QLabel"
                      << "ChannelPanel" << QRect(86, 106, 38, 13) << "text"
                      << "3  2  1" << bold << -1 << "wrap 0, centred 0";
        row("ChannelBox") << "QComboBox"
                          << "ChannelPanel" << QRect(16, 32, 129, 21) << "at least"
                          << "None|CH0|CH1|CH2|CH3|CH4|CH5|CH6|CH7" << win << 0 << "";
        row("ClampPanel") << "TRadioPanel"
                          << "ClientArea" << QRect(256, 104, 169, 97) << "fixed"
                          << "Install a jumper as shown to provide clamping diodes on the digital "
                             "outputs.|This is needed when controlling inductive loads (Relay "
                             "coils)."
                          << win << 2 << "";
        row("ClampJumper") << "TTwoJumper"
                           << "ClampPanel" << QRect(32, 56, 34, 18) << "fixed"
                           << "" << win << -1 << "tag 0, orientation 0";
        row("Label1") << "QLabel"
                      << "ClampPanel" << QRect(96, 58, 60, 13) << "text"
                      << "Diode Clamp" << win << -1 << "wrap 0, centred 0";
        row("ClampBox") << "QComboBox"
                        << "ClampPanel" << QRect(24, 16, 121, 21) << "at least"
                        << "Clamp not Installed|Clamp Installed" << win << 0 << "";
        row("CalibPanel") << "TRadioPanel"
                          << "ClientArea" << QRect(542, 46, 193, 171) << "fixed"
                          << "Warning!: If the onscreen card is not setup in the same fashion as "
                             "the card in your machine, calibration will not work."
                          << win << 3 << "";
        row("Label4") << "QLabel"
                      << "CalibPanel" << QRect(56, 16, 76, 16) << "text"
                      << "Calibration"
                      << "MS Sans Serif 13 bold" << -1 << "wrap 0, centred 0";
        row("Label3") << "QLabel"
                      << "CalibPanel" << QRect(8, 40, 175, 64) << "text"
                      << "Before Calibration begins the card on screen must be set up to reflect "
                         "the card installed in your machine."
                      << "MS Sans Serif 13" << -1 << "wrap 1, centred 1";
        row("CalibButton") << "QPushButton"
                           << "CalibPanel" << QRect(48, 128, 99, 25) << "fixed"
                           << "Begin Calibration" << win << 0 << "";
        row("OutputPanel") << "QFrame"
                           << "ClientArea" << QRect(304, 24, 177, 81) << "fixed"
                           << "" << win << 4 << "raised";
        row("Label9") << "QLabel"
                      << "OutputPanel" << QRect(16, 16, 52, 13) << "text"
                      << "COUNTS" << bold << -1 << "wrap 0, centred 0";
        row("Label11") << "QLabel"
                       << "OutputPanel" << QRect(104, 16, 41, 13) << "text"
                       << "VOLTS" << bold << -1 << "wrap 0, centred 0";
        // The readouts may grow to fit a reading but never shrink below the laid-out size.
        row("ReadCount") << "toolkit::ReadoutLabel" // a text label screen readers read as a reading
                         << "OutputPanel" << QRect(16, 40, 57, 25) << "at least"
                         << "" << win << -1 << "wrap 0, centred 0";
        row("ReadVolt") << "toolkit::ReadoutLabel" // a text label screen readers read as a reading
                        << "OutputPanel" << QRect(96, 40, 60, 25) << "at least"
                        << "" << win << -1 << "wrap 0, centred 0";
        row("InstPanel") << "QFrame"
                         << "ClientArea" << QRect(72, 0, 161, 369) << "fixed"
                         << "" << win << 5 << "raised";
        row("CTitle") << "QLabel"
                      << "InstPanel" << QRect(8, 8, 145, 25) << "at least"
                      << "" << win << -1 << "wrap 1, centred 1";
        row("CBody") << "QLabel"
                     << "InstPanel" << QRect(8, 40, 145, 65) << "at least"
                     << "" << win << -1 << "wrap 1, centred 1";
        row("CBody2") << "QLabel"
                      << "InstPanel" << QRect(8, 112, 145, 65) << "at least"
                      << "" << win << -1 << "wrap 1, centred 1";
        row("Image1") << "QLabel"
                      << "InstPanel" << QRect(32, 240, 73, 65) << "fixed"
                      << "" << win << -1 << "wrap 0, centred 0";
        row("PotMark") << "toolkit::EllipseShape"
                       << "InstPanel" << QRect(83, 240, 25, 65) << "fixed"
                       << "" << win << -1 << "";
        // Keyboard order is reading order: "Save Record..." above them (0), then left to right.
        row("Next") << "QPushButton"
                    << "InstPanel" << QRect(60, 336, 40, 25) << "fixed"
                    << "Next" << win << 2 << "";
        // By x position Prev (8) comes before Next (60) and Quit (112), which gives places 1, 2
        // and 3 whatever the order of these rows.
        row("Prev") << "QPushButton"
                    << "InstPanel" << QRect(8, 336, 40, 25) << "fixed"
                    << "Prev" << win << 1 << "";
        row("Quit") << "QPushButton"
                    << "InstPanel" << QRect(112, 336, 40, 25) << "fixed"
                    << "Quit" << win << 3 << "";
    }

    void components() {
        QFETCH(QString, className);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, sizing);
        QFETCH(QString, text);
        QFETCH(QString, font);
        QFETCH(int, tab);
        QFETCH(QString, settings);
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        // The current data tag is the row name, that is, the component's object name.
        auto* w = page.findChild<QWidget*>(QTest::currentDataTag());
        QVERIFY(w);
        QCOMPARE(QString(w->metaObject()->className()), className);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(w->pos(), geometry.topLeft());
        const QString size = QString("%1 x %2").arg(w->width()).arg(w->height());
        if (sizing == "at least") {
            QVERIFY2(w->width() >= geometry.width() && w->height() >= geometry.height(),
                     qPrintable(size));
        } else if (sizing == "text") {
            // Whole, and near the laid-out size: the fonts differ only a little in width.
            QCOMPARE(toolkit::textMisfit(w).value_or("no text"), QString());
            // Allows up to a quarter of the laid-out size either way. For example, Label1's width
            // of 60 may end up anywhere from 45 to 75.
            QVERIFY2(qAbs(w->width() - geometry.width()) * 4 <= geometry.width() &&
                         qAbs(w->height() - geometry.height()) * 4 <= geometry.height(),
                     qPrintable(size));
        } else {
            QCOMPARE(w->size(), geometry.size());
        }
        QCOMPARE(textOf(w), text);
        QCOMPARE(fontOf(w), font);
        // Drawn components have -1 and are not looked for in the keyboard order.
        if (tab >= 0)
            QCOMPARE(tabPlace(w), tab);
        QCOMPARE(settingsOf(w), settings);
    }

    // Traces one request: hovering the spot opens its popup, leaving into the popup pins it, a
    // jumper click updates the box, Next hands over to the next spot, and the menu opens the
    // calibration popup.
    void oneRequestTraced() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Before the page is shown, the bar holds only &File and &Help. The entries at indexes 1
        // and 2 used below exist only once this count reaches 4.
        QTRY_VERIFY(page.MainMenu1->actions().size() == 4); // the spots have painted
        TBoardHighlight* spot = page.ChannelHighlight;
        // (38, 16) lies near the middle of the spot's 77 x 33 area. The same point is given to the
        // enter event so that the cursor and the event agree.
        const QPoint at = spot->mapToGlobal(QPoint(38, 16));
        QCursor::setPos(at);
        QEnterEvent enter(QPointF(38, 16), QPointF(38, 16), QPointF(at));
        QApplication::sendEvent(spot, &enter);
        TPopupForm* popup = spot->popupForm();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(page.ChannelPanel->parentWidget(), popup);
        QVERIFY(page.ChannelPanel->isVisible());

        // The cursor is inside the popup before the Leave arrives, so the spot treats the leave as
        // a move into its popup and pins it rather than closing it.
        QCursor::setPos(popup->frameGeometry().topLeft() + QPoint(30, 30));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(spot, &leave);
        QVERIFY(spot->isPinned());
        QAction* entry = page.MainMenu1->actions()[1]->menu()->actions()[0];
        QCOMPARE(entry->text(), QStringLiteral("&Current Inputs"));
        QVERIFY(entry->isChecked());

        // (9, 17) is near the middle of the 18 x 34 jumper.
        QTest::mouseClick(page.CH[3], Qt::LeftButton, {}, QPoint(9, 17));
        QVERIFY(page.CH[3]->Closed());
        QCOMPARE(page.ChannelBox->currentText(), QStringLiteral("CH3"));

        // Next closes this popup, unchecks its entry and unlights the spot. It then opens the
        // clamp popup, which is pinned, with the second menu entry checked.
        popup->findChild<QPushButton*>("NextButton")->click();
        QVERIFY(popup->isHidden());
        QVERIFY(!entry->isChecked());
        QVERIFY(!spot->isLit());
        TPopupForm* clamp = page.ClampHighlight->popupForm();
        QVERIFY(clamp && clamp->isVisible());
        QVERIFY(page.ClampHighlight->isPinned());
        QVERIFY(page.MainMenu1->actions()[1]->menu()->actions()[1]->isChecked());

        // The cursor is parked far from every spot so that no hover interferes with the popup
        // opened from the menu.
        QCursor::setPos(QPoint(1000, 760));
        page.MainMenu1->actions()[2]->menu()->actions()[0]->trigger(); // &Calibration
        TPopupForm* calib = page.CalibrationHighlight->popupForm();
        QVERIFY(calib && calib->isVisible());
        QCOMPARE(page.CalibButton->window(), calib);
        QCOMPARE(page.CalibButton->text(), QStringLiteral("Begin Calibration"));
    }

    // In its popup each option panel keeps the card page's font (a window does not inherit its
    // owner's), and every label, button and box shows its text whole; so do the wizard's texts
    // at every step.
    void textsWholeInTheirFont() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.MainMenu1->actions().size() == 4);
        // The number of texts measured in `in`, or -1 when one of them is cut.
        auto whole = [](QWidget* in) {
            // textMisfit gives nullopt for a widget with no text to measure, an empty string when
            // its text fits, and otherwise a description. Hidden widgets are skipped, so only what
            // is on screen counts.
            int measured = 0;
            for (const QWidget* w : in->findChildren<QWidget*>()) {
                const std::optional<QString> misfit = toolkit::textMisfit(w);
                if (!misfit || !w->isVisible())
                    continue;
                if (!misfit->isEmpty()) {
                    qWarning("%s: %s", qPrintable(w->objectName()), qPrintable(*misfit));
                    return -1;
                }
                ++measured;
            }
            return measured;
        };
        // Each popup is checked while it is visible, and it must contain more than three visible
        // texts that all fit.
        for (TBoardHighlight* spot :
             {page.ChannelHighlight, page.ClampHighlight, page.CalibrationHighlight}) {
            spot->ShowPopup();
            TPopupForm* popup = spot->popupForm();
            QVERIFY(popup && popup->isVisible());
            QCOMPARE(popup->font(), page.font());
            QVERIFY2(whole(popup) > 3, qPrintable(popup->windowTitle()));
        }
        for (QWidget* control : std::initializer_list<QWidget*>{page.ChannelBox, page.ClampBox,
                                                                page.Label1, page.CalibButton}) {
            // QFontInfo compares the families actually resolved, since the requested family may
            // fall back to another installed font.
            QCOMPARE(QFontInfo(control->font()).family(), QFontInfo(page.font()).family());
            QCOMPARE(control->font().pixelSize(), 11);
        }
        QCOMPARE(page.Label4->font().pixelSize(), 13);
        QVERIFY(page.Label4->font().bold());
        page.InstPanel->show();
        page.OutputPanel->show();
        // These rectangles are the laid-out places of CTitle, CBody and CBody2 from the components
        // rows.
        const QRect laidOut[] = {{8, 8, 145, 25}, {8, 40, 145, 65}, {8, 112, 145, 65}};
        // The five wizard steps run in order on the same page, and the panels' texts are
        // re-measured after each one.
        void (TMainForm::*const steps[])() = {&TMainForm::CalibStep1, &TMainForm::CalibStep2,
                                              &TMainForm::CalibStep3, &TMainForm::CalibStep4,
                                              &TMainForm::CalibStep5};
        for (int step = 1; step <= 5; ++step) {
            (page.*steps[step - 1])();
            QApplication::processEvents();
            QVERIFY2(whole(page.InstPanel) >= 4, qPrintable(QString::number(step)));
            QVERIFY2(whole(page.OutputPanel) >= 4, qPrintable(QString::number(step)));
            const QLabel* texts[] = {page.CTitle, page.CBody, page.CBody2};
            for (int i = 0; i < 3; ++i) { // never smaller than laid out, in place
                QCOMPARE(texts[i]->pos(), laidOut[i].topLeft());
                QCOMPARE(texts[i]->width(), laidOut[i].width());
                QVERIFY(texts[i]->height() >= laidOut[i].height());
            }
        }
    }

    // A drop-down box builds its list (a hidden window with an item view) when it is first
    // dropped, or when its font changes: the page's font in pixels is set before the boxes
    // exist, so start-up builds neither list. Dropped in its popup, each box lists its items.
    void dropDownListsWaitForTheirPopup() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.MainMenu1->actions().size() == 4); // the spots have painted
        for (QComboBox* box : {page.ChannelBox, page.ClampBox}) {
            // Before any box is dropped, no item view exists under it, which shows the list has
            // not been built yet.
            QVERIFY2(!box->findChild<QAbstractItemView*>(), qPrintable(box->objectName()));
            QCOMPARE(box->font().pixelSize(), 11);
        }
        const struct {
            TBoardHighlight* spot;
            QComboBox* box;
            int items;
        } popups[] = {{page.ChannelHighlight, page.ChannelBox, 9},
                      {page.ClampHighlight, page.ClampBox, 2}};
        for (const auto& p : popups) {
            p.spot->ShowPopup();
            QVERIFY(p.box->isVisible());
            // Dropping the box builds its list. The list's row count must match the box's 9 or 2
            // items.
            p.box->showPopup();
            QAbstractItemView* list = p.box->view();
            QTRY_VERIFY(list->isVisible());
            QCOMPARE(list->model()->rowCount(), p.items);
            // Checks that the list uses the box's font, with the resolved pixel size again 11.
            QCOMPARE(list->font(), p.box->font()); // the items in the box's own font
            QCOMPARE(QFontInfo(list->font()).pixelSize(), 11);
            p.box->hidePopup();
        }
    }

    void exitClosesTheWindow() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Triggering the Exit action has to hide the window by the time trigger() returns.
        page.Exit2->trigger();
        QVERIFY(!page.isVisible());
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot in
// turn.
QTEST_MAIN(tst_MainForm)
#include "tst_MainForm.moc"
