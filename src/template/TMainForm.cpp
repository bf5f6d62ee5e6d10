#include "TMainForm.h"

#include "CardDescription.h"
#include "EditableOnShow.h"
#include "EllipseShape.h"
#include "IdleHook.h"
#include "JpegDecoder.h"
#include "ReadoutAccessible.h"
#include "ReadoutLabel.h"
#include "SetupAccessibility.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "THelpForm.h"
#include "TRadioPanel.h"
#include "TSetupSupporter.h"
#include "TTechForm.h"
#include "TTwoJumper.h"
#include "TextFit.h"
#include "ValueAnnouncer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>

#include <algorithm>

namespace {

QFont windowFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
              bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, h);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QFrame* raisedPanel(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(1);
    p->setAutoFillBackground(true);
    p->setBackgroundRole(QPalette::Button);
    p->setGeometry(x, y, w, h);
    p->hide();
    return p;
}

// An editable drop-down box whose change handler runs on user changes only: a chosen item, or
// edited text.
QComboBox* dropDown(QWidget* parent, const char* name, const QStringList& items, int x, int y,
                    int w, int h, std::function<void()> onChange) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setGeometry(x, y, w, h);
    QObject::connect(box, &QComboBox::activated, box, [onChange](int) { onChange(); });
    new toolkit::EditableOnShow(box, std::move(onChange));
    toolkit::fitComboToItems(box); // every item whole in the font in use
    return box;
}

void selectQuietly(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

} // namespace

TMainForm::TMainForm(DriverPorts driver, QWidget* parent)
    : QMainWindow(parent), driver_(std::move(driver)) {
    setup_access::installFactory(); // before any control is asked for its interface
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Setup"));
    setProperty("Tag", 0); // a form of the program, as the popups are
    setFont(windowFont());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, Qt::white);
    client->setPalette(pal);
    setCentralWidget(client);

    buildMenu();
    buildLayout();
    buildRecordControls();
    loadPictures();

    resize(831, 646);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), QSize(831, 646));
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
    FormCreate(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    fitRestoredFrame();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitRestoredFrame();
}

void TMainForm::fitRestoredFrame() {
    if (restoredFitted_ || !isVisible() || (windowState() & ~Qt::WindowActive) != Qt::WindowNoState)
        return;
    // The window's own reading: the widget's cached frame may still be the maximised one.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (m.isNull() || m.left() == 0)
        return; // no frame yet, or still the borderless one of the maximised window
    restoredFitted_ = true;
    QRect r(QPoint(), QSize(831, 646));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        r.moveCenter(screen->geometry().center());
    resize(r.size().shrunkBy(m));
    move(r.topLeft());
}

void TMainForm::buildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1Menu"));
    File1->menuAction()->setObjectName(QStringLiteral("File1"));
    Exit2 = File1->addAction(QStringLiteral("&Exit"));
    Exit2->setObjectName(QStringLiteral("Exit2"));
    connect(Exit2, &QAction::triggered, this, [this] { Exit2Click(Exit2); });
    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1Menu"));
    Help1->menuAction()->setObjectName(QStringLiteral("Help1"));
    Howtousethisprogram1 = Help1->addAction(QStringLiteral("H&ow to use this program"));
    Howtousethisprogram1->setObjectName(QStringLiteral("Howtousethisprogram1"));
    connect(Howtousethisprogram1, &QAction::triggered, this,
            [this] { Howtousethisprogram1Click(Howtousethisprogram1); });
    TechnicalSupport1 = Help1->addAction(QStringLiteral("&Technical Support"));
    TechnicalSupport1->setObjectName(QStringLiteral("TechnicalSupport1"));
    connect(TechnicalSupport1, &QAction::triggered, this,
            [this] { TechnicalSupport1Click(TechnicalSupport1); });
}

void TMainForm::buildLayout() {
    QWidget* client = centralWidget();

    BoardImage1 = new TBoardImage(client);
    BoardImage1->setObjectName(QStringLiteral("BoardImage1"));
    BoardImage1->setAutoSize(false);
    BoardImage1->setGeometry(150, 178, 600, 367);
    BoardImage1->setStretch(true);
    BoardImage1->Menu = MainMenu1;

    auto highlight = [this](const char* name, int x, int y, int w, int h) {
        auto* spot = new TBoardHighlight(BoardImage1);
        spot->setObjectName(QLatin1String(name));
        spot->setGeometry(x, y, w, h);
        return spot;
    };
    ChannelHighlight = highlight("ChannelHighlight", 70, 182, 77, 33);
    ClampHighlight = highlight("ClampHighlight", 312, 26, 36, 30);
    CalibrationHighlight = highlight("CalibrationHighlight", 137, 0, 79, 75);
    BoardImage1->First = ChannelHighlight;

    // Current inputs
    ChannelPanel = new TRadioPanel(client);
    ChannelPanel->setObjectName(QStringLiteral("ChannelPanel"));
    ChannelPanel->setGeometry(392, 480, 169, 177);
    ChannelPanel->Lines = {
        QStringLiteral("Install the jumpers for the channels that have a 4-20mA current input.")};
    for (int k = 0; k < 8; ++k) {
        auto* j = new TTwoJumper(ChannelPanel);
        j->setObjectName(QStringLiteral("CH%1").arg(k));
        j->setGeometry(128 - 16 * k, 120, 18, 34);
        j->setOrientation(core::otLeft);
        j->Tag = k + 1;
        j->OnClick = [this](QObject* s) { ChannelClick(s); };
        CH[k] = j;
    }
    Label5 = label(ChannelPanel, "Label5", QStringLiteral("C H 0"), 133, 80, 10, 39, true);
    Label5->setWordWrap(true);
    Label6 = label(ChannelPanel, "Label6", QStringLiteral("C H 7"), 20, 80, 10, 39, true);
    Label6->setWordWrap(true);
    Label7 = label(ChannelPanel, "Label7", QStringLiteral("6  5  4"), 38, 106, 38, 13, true);
    Label8 = label(ChannelPanel, "Label8", QStringLiteral("3  2  1"), 86, 106, 38, 13, true);
    ChannelBox = dropDown(ChannelPanel, "ChannelBox",
                          {"None", "CH0", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7"}, 16, 32,
                          129, 21, [this] { ChannelBoxChange(ChannelBox); });

    // Diode clamp
    ClampPanel = new TRadioPanel(client);
    ClampPanel->setObjectName(QStringLiteral("ClampPanel"));
    ClampPanel->setGeometry(256, 104, 169, 97);
    ClampPanel->Lines = {
        QStringLiteral(
            "Install a jumper as shown to provide clamping diodes on the digital outputs."),
        QStringLiteral("This is needed when controlling inductive loads (Relay coils).")};
    ClampJumper = new TTwoJumper(ClampPanel);
    ClampJumper->setObjectName(QStringLiteral("ClampJumper"));
    ClampJumper->setGeometry(32, 56, 34, 18);
    ClampJumper->OnClick = [this](QObject* s) { ClampJumperClick(s); };
    ClampJumper->setAccessibleName(QStringLiteral("Diode Clamp jumper"));
    Label1 = label(ClampPanel, "Label1", QStringLiteral("Diode Clamp"), 96, 58, 60, 13);
    ClampBox = dropDown(ClampPanel, "ClampBox", {"Clamp not Installed", "Clamp Installed"}, 24, 16,
                        121, 21, [this] { ClampBoxChange(ClampBox); });
    QWidget::setTabOrder(ClampBox, ClampJumper);
    // Keyboard order is reading order: the channel box, then the jumpers from left (CH7) to
    // right. Set once there are controls after them: Qt 6.4 leaves the last move undone when
    // the chain would wrap round to the window.
    QWidget::setTabOrder(ChannelBox, CH[7]);
    for (int k = 7; k > 0; --k)
        QWidget::setTabOrder(CH[k], CH[k - 1]);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus moving from a control outside the clamp panel to one inside it. Focus coming
        // back from another window (the window was reactivated, or a box's drop-down list
        // closed) is no move into the panel.
        if (now && old && old->window() == now->window() && ClampPanel->isAncestorOf(now) &&
            !ClampPanel->isAncestorOf(old))
            ClampPanelEnter(ClampPanel);
    });

    // Calibration
    CalibPanel = new TRadioPanel(client);
    CalibPanel->setObjectName(QStringLiteral("CalibPanel"));
    CalibPanel->setGeometry(542, 46, 193, 171);
    CalibPanel->Lines = {QStringLiteral(
        "Warning!: If the onscreen card is not setup in the same fashion as the card in your "
        "machine, calibration will not work.")};
    Label4 = label(CalibPanel, "Label4", QStringLiteral("Calibration"), 56, 16, 76, 16);
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPixelSize(13);
    big.setBold(true);
    Label4->setFont(big);
    Label3 = label(CalibPanel, "Label3",
                   QStringLiteral("Before Calibration begins the card on screen must be set up "
                                  "to reflect the card installed in your machine."),
                   8, 40, 175, 64);
    big.setBold(false);
    Label3->setFont(big);
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setWordWrap(true);
    CalibButton = new QPushButton(QStringLiteral("Begin Calibration"), CalibPanel);
    CalibButton->setObjectName(QStringLiteral("CalibButton"));
    CalibButton->setGeometry(48, 128, 99, 25);
    connect(CalibButton, &QPushButton::clicked, this, [this] { CalibButtonClick(CalibButton); });

    ChannelHighlight->setRadioPanel(ChannelPanel);
    ChannelHighlight->setTitle(QStringLiteral("&Current Inputs"));
    ClampHighlight->setRadioPanel(ClampPanel);
    ClampHighlight->setTitle(QStringLiteral("&Diode Clamp"));
    CalibrationHighlight->setHighlightType(htCalibration);
    CalibrationHighlight->setRadioPanel(CalibPanel);
    CalibrationHighlight->setTitle(QStringLiteral("&Calibration"));

    // Calibration wizard
    OutputPanel = raisedPanel(client, "OutputPanel", 304, 24, 177, 81);
    Label9 = label(OutputPanel, "Label9", QStringLiteral("COUNTS"), 16, 16, 52, 13, true);
    Label11 = label(OutputPanel, "Label11", QStringLiteral("VOLTS"), 104, 16, 41, 13, true);
    auto readout = [this](const char* name, int x, int y, int w, int h) {
        auto* l = new toolkit::ReadoutLabel(OutputPanel);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, h);
        return l;
    };
    ReadCount = readout("ReadCount", 16, 40, 57, 25);
    ReadVolt = readout("ReadVolt", 96, 40, 60, 25);
    toolkit::ReadoutAccessible::mark(ReadCount, QStringLiteral("Reading in counts"),
                                     toolkit::ReadoutAccessible::Kind::Number);
    toolkit::ReadoutAccessible::mark(ReadVolt, QStringLiteral("Reading in volts"),
                                     toolkit::ReadoutAccessible::Kind::Number);
    countAnnouncer_ = new toolkit::ValueAnnouncer(ReadCount, this);
    voltAnnouncer_ = new toolkit::ValueAnnouncer(ReadVolt, this);

    InstPanel = raisedPanel(client, "InstPanel", 72, 0, 161, 369);
    CTitle = label(InstPanel, "CTitle", QString(), 8, 8, 145, 25);
    CBody = label(InstPanel, "CBody", QString(), 8, 40, 145, 65);
    CBody2 = label(InstPanel, "CBody2", QString(), 8, 112, 145, 65);
    for (QLabel* l : {CTitle, CBody, CBody2}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
    }
    Image1 = label(InstPanel, "Image1", QString(), 32, 240, 73, 65);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PotMark = new toolkit::EllipseShape(InstPanel);
    PotMark->setObjectName(QStringLiteral("PotMark"));
    PotMark->setGeometry(83, 240, 25, 65);
    PotMark->hide();
    auto button = [this](const char* name, const QString& caption, int x) {
        auto* b = new QPushButton(caption, InstPanel);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 336, 40, 25);
        return b;
    };
    Next = button("Next", QStringLiteral("Next"), 60);
    Prev = button("Prev", QStringLiteral("Prev"), 8);
    Quit = button("Quit", QStringLiteral("Quit"), 112);
    // Keyboard order is reading order, left to right.
    QWidget::setTabOrder(Prev, Next);
    QWidget::setTabOrder(Next, Quit);
    connect(Next, &QPushButton::clicked, this, [this] { NextClick(Next); });
    connect(Prev, &QPushButton::clicked, this, [this] { PrevClick(Prev); });
    connect(Quit, &QPushButton::clicked, this, [this] { QuitClick(Quit); });

    // The layout was made for another font: the labels take the size of their text in the font
    // in use, as auto-sizing labels do; those laid out "never smaller" grow where they must.
    for (QLabel* l : {Label1, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label11})
        toolkit::fitLabelToText(l, toolkit::LabelSizing::AutoSize);
    for (QLabel* l : {ReadCount, ReadVolt, CTitle, CBody, CBody2})
        toolkit::fitLabelToText(l, toolkit::LabelSizing::NeverSmaller);

    SetSup = new TSetupSupporter(this);
    SetSup->setObjectName(QStringLiteral("SetSup"));
    SetSup->CompanyName = QStringLiteral("KORVA");
    SetSup->CardNameA = QStringLiteral("PCI-RX74-30(A)");
    SetSup->CardNameB = QStringLiteral("PCI-RX/7430(M)");
    SetSup->CallHow =
        QStringLiteral("between 8 am and 5 pm Central Time (UTC-6) at (312) 555-0147");
    SetSup->MultiPort = true;
    SetSup->Channels = 16;
    SetSup->ChangeButtons = true;
    SetSup->OnGetCardString = [this](QObject* s, int i) { return SetSupGetCardString(s, i); };
    BoardImage1->setAccessibleName(SetSup->CardName());
}

void TMainForm::loadPictures() {
    auto load = [this](const QString& path) {
        QFile f(path);
        QString error;
        QImage image;
        if (f.open(QIODevice::ReadOnly))
            image = toolkit::decodeJpeg(f.readAll(), &error);
        else
            error = f.errorString();
        if (image.isNull() && pictureError_.isEmpty())
            pictureError_ = path + QStringLiteral(": ") + error;
        return image;
    };
    BoardImage1->setPicture(load(QStringLiteral(":/pictures/board.jpg")));
    const QImage pots = load(QStringLiteral(":/pictures/trimpots.jpg"));
    if (!pots.isNull())
        Image1->setPixmap(QPixmap::fromImage(pots));
}

void TMainForm::FormCreate(QObject*) {
    for (int k = 1; k <= 8; ++k)
        ChannelJumpers[k] = CH[k - 1];
    toolkit::applicationIdle().set(this, [this] { SetSup->ApplicationIdle(); });
    if (driver_.InPortB && driver_.InPortB(0x61) == 0xAA55) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Warning"),
                        QStringLiteral("KORVANT.SYS not detected. Please copy KORVANT.SYS into "
                                       "[NT]/system32/drivers and re-run this setup program."),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setObjectName(QStringLiteral("DriverWarning"));
        box.exec(); // the answer does not matter: the page is usable for jumper setup
    }
    if (!pictureError_.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Setup"),
                        QStringLiteral("The card picture could not be shown.\n") + pictureError_,
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("PictureWarning"));
        box.exec();
    }
}

void TMainForm::Exit2Click(QObject*) {
    close();
}

void TMainForm::Howtousethisprogram1Click(QObject*) {
    if (SetSup->HelpForm)
        SetSup->HelpForm->showOnce();
}

void TMainForm::TechnicalSupport1Click(QObject*) {
    if (TTechForm* tech = SetSup->TechForm) {
        tech->show();
        tech->raise();
        tech->activateWindow();
    }
}

void TMainForm::endOnSignal() {
    ending_ = true;
    if (wizardRunning()) {
        closeRequested_ = true;
        QuitClick(Quit); // the wizard's loop ends after its present pass and closes the window
        return;
    }
    close();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (wizardRunning()) {
        // The wizard's loop runs inside its button's handler; the window closes when it ends.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    if (!ending_ && !keepUnsavedRecord()) { // a termination signal does not ask
        event->ignore();
        return;
    }
    event->accept();
    // Closing the card page ends the program, whatever other windows are still open.
    QCoreApplication::quit();
}

// Channel and clamp options -------------------------------------------------------------------

void TMainForm::ChannelClick(QObject* sender) {
    auto* jumper = static_cast<TTwoJumper*>(sender);
    for (int k = 1; k <= 8; ++k)
        ChannelJumpers[k]->setClosed(false);
    if (jumper->Tag >= 1 && jumper->Tag <= 8)
        ChannelJumpers[jumper->Tag]->setClosed(true);
    selectQuietly(ChannelBox, jumper->Tag);
}

void TMainForm::ChannelBoxChange(QObject*) {
    for (int k = 1; k <= 8; ++k)
        ChannelJumpers[k]->setClosed(ChannelBox->currentIndex() == k);
}

void TMainForm::ClampJumperClick(QObject*) {
    selectQuietly(ClampBox, ClampJumper->Closed() ? 1 : 0);
}

void TMainForm::ClampBoxChange(QObject*) {
    ClampJumper->setClosed(ClampBox->currentIndex() == 1);
}

void TMainForm::ClampPanelEnter(QObject*) {
    selectQuietly(ClampBox, 0);
}

// Card identification -------------------------------------------------------------------------

QString TMainForm::SetSupGetCardString(QObject*, int cardIndex) {
    uint32_t deviceId = 0, base = 0;
    if (!driver_.QueryCardInfo ||
        driver_.QueryCardInfo(cardIndex, &deviceId, &base, nullptr, nullptr) == 0)
        return {};
    CardBase = uint16_t(base & 0xFFFF);
    CardDeviceId = deviceId;
    core::CalibrationCard card;
    card.index = cardIndex;
    card.deviceId = deviceId;
    card.base = CardBase;
    if (driver_.CardAddress)
        card.address = QString::fromStdString(driver_.CardAddress(cardIndex));
    card.simulated = driver_.IsSimulated && driver_.IsSimulated();
    // One entry per index, in index order, however often a card is asked about.
    auto at =
        std::find_if(IdentifiedCards.begin(), IdentifiedCards.end(),
                     [cardIndex](const core::CalibrationCard& c) { return c.index >= cardIndex; });
    if (at != IdentifiedCards.end() && at->index == cardIndex)
        *at = card;
    else
        IdentifiedCards.insert(at, card);
    lastIdentifiedIndex_ = cardIndex;
    QString text = core::cardDescription(deviceId, base);
    // A screenshot of the list is never taken for a real card's.
    if (card.simulated && !text.isEmpty())
        text += QStringLiteral(" (simulated)");
    return text;
}

core::CalibrationCard TMainForm::lastIdentifiedCard() const {
    for (const core::CalibrationCard& card : IdentifiedCards) {
        if (card.index == lastIdentifiedIndex_ && card.base == CardBase &&
            card.deviceId == CardDeviceId)
            return card;
    }
    core::CalibrationCard card;
    card.deviceId = CardDeviceId;
    card.base = CardBase;
    card.simulated = driver_.IsSimulated && driver_.IsSimulated();
    return card;
}
