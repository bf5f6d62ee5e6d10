#include "TMainForm.h"

#include "AboveAll.h"
#include "CardDescription.h"
#include "EditableOnShow.h"
#include "EllipseShape.h"
#include "FocusEnter.h"
#include "IdleHook.h"
#include "JpegDecoder.h"
#include "ReadoutAccessible.h"
#include "ReadoutLabel.h"
#include "SetupAccessibility.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TCalibrationPanel.h"
#include "THelpForm.h"
#include "TRadioPanel.h"
#include "TSetupSupporter.h"
#include "TTechForm.h"
#include "TTwoJumper.h"
#include "TextFit.h"
#include "ValueAnnouncer.h"
#include "ui_TMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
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

// The form gives point sizes (a form file has none in pixels); the page's fonts are pixel-sized,
// so that a desktop's font resolution does not grow the layout: 8 pt is 11 px, 10 pt 13 px.
void keepPixelSize(QWidget* w, int pixels) {
    QFont f = w->font();
    f.setPixelSize(pixels);
    w->setFont(f);
}

// An editable drop-down box whose change handler runs on user changes only: a chosen item, or
// edited text. Empty at first.
void dropDown(QComboBox* box, std::function<void()> onChange) {
    box->setCurrentIndex(-1);
    QObject::connect(box, &QComboBox::activated, box, [onChange](int) { onChange(); });
    new toolkit::EditableOnShow(box, std::move(onChange));
    toolkit::fitComboToItems(box); // every item whole in the font in use
}

// A raised panel of the wizard: button-face ground, hidden until the wizard shows it.
void wizardPanel(QFrame* panel) {
    panel->setBackgroundRole(QPalette::Button);
    panel->hide();
}

QString& formPictureError() {
    static QString error; // the first failure while the form is built; taken at once after
    return error;
}

void selectQuietly(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

} // namespace

TMainForm::TMainForm(DriverPorts driver, QWidget* parent)
    : QMainWindow(parent), driver_(std::move(driver)) {
    setup_access::installFactory(); // before any control is asked for its interface
    formPictureError().clear();
    Ui::TMainForm form;
    form.setupUi(this); // the layout, from TMainForm.ui
    formBuilt_ = true;
    pictureError_ = formPictureError();
    setProperty("Tag", 0); // a form of the program, as the popups are
    setFont(windowFont());

    buildMenu(form);
    buildLayout(form);
    buildRecordControls();
    buildBenchControls();

    resize(831, 646);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), QSize(831, 646));
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
    FormCreate(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::changeEvent(QEvent* event) {
    // The form gives the window font in points before it makes any control: it takes its size
    // in pixels at once, so that the controls are made in it. Changed after them, it would reach
    // each drop-down box, which would build its hidden list for it.
    if (event->type() == QEvent::FontChange && !formBuilt_ && font() != windowFont())
        setFont(windowFont());
    QMainWindow::changeEvent(event);
}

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

QPixmap TMainForm::formPicture(const QString& file) {
    // The form names each picture by its file in assets/, where Qt Designer finds it; the
    // program takes the same file from its resources, through its own JPEG reader.
    const QString path = QStringLiteral(":/pictures/") + QFileInfo(file).fileName();
    QFile f(path);
    QString error;
    QImage image;
    if (f.open(QIODevice::ReadOnly))
        image = toolkit::decodeJpeg(f.readAll(), &error);
    else
        error = f.errorString();
    if (image.isNull() && formPictureError().isEmpty())
        formPictureError() = path + QStringLiteral(": ") + error;
    return QPixmap::fromImage(image);
}

void TMainForm::buildMenu(const Ui::TMainForm& form) {
    MainMenu1 = form.MainMenu1;
    File1 = form.File1Menu;
    File1->menuAction()->setObjectName(QStringLiteral("File1"));
    Exit2 = form.Exit2;
    connect(Exit2, &QAction::triggered, this, [this] { Exit2Click(Exit2); });
    Help1 = form.Help1Menu;
    Help1->menuAction()->setObjectName(QStringLiteral("Help1"));
    Howtousethisprogram1 = form.Howtousethisprogram1;
    connect(Howtousethisprogram1, &QAction::triggered, this,
            [this] { Howtousethisprogram1Click(Howtousethisprogram1); });
    TechnicalSupport1 = form.TechnicalSupport1;
    connect(TechnicalSupport1, &QAction::triggered, this,
            [this] { TechnicalSupport1Click(TechnicalSupport1); });
}

void TMainForm::buildLayout(const Ui::TMainForm& form) {
    BoardImage1 = form.BoardImage1;
    ChannelHighlight = form.ChannelHighlight;
    ClampHighlight = form.ClampHighlight;
    CalibrationHighlight = form.CalibrationHighlight;

    // Current inputs
    ChannelPanel = form.ChannelPanel;
    TTwoJumper* const channels[8] = {form.CH0, form.CH1, form.CH2, form.CH3,
                                     form.CH4, form.CH5, form.CH6, form.CH7};
    for (int k = 0; k < 8; ++k) {
        CH[k] = channels[k];
        CH[k]->OnClick = [this](QObject* s) { ChannelClick(s); };
    }
    Label5 = form.Label5;
    Label6 = form.Label6;
    Label7 = form.Label7;
    Label8 = form.Label8;
    // The figures name the jumpers beneath them, one jumper (16 pixels) apart in any font.
    for (QLabel* l : {Label7, Label8})
        toolkit::spaceCharactersAt(l, 16);
    ChannelBox = form.ChannelBox;
    dropDown(ChannelBox, [this] { ChannelBoxChange(ChannelBox); });

    // Diode clamp
    ClampPanel = form.ClampPanel;
    ClampJumper = form.ClampJumper;
    ClampJumper->OnClick = [this](QObject* s) { ClampJumperClick(s); };
    ClampJumper->setAccessibleName(QStringLiteral("Diode Clamp jumper"));
    Label1 = form.Label1;
    ClampBox = form.ClampBox;
    dropDown(ClampBox, [this] { ClampBoxChange(ClampBox); });
    QWidget::setTabOrder(ClampBox, ClampJumper);
    // Keyboard order is reading order: the channel box, then the jumpers from left (CH7) to
    // right. Set once there are controls after them: Qt 6.4 leaves the last move undone when
    // the chain would wrap round to the window.
    QWidget::setTabOrder(ChannelBox, CH[7]);
    for (int k = 7; k > 0; --k)
        QWidget::setTabOrder(CH[k], CH[k - 1]);
    new toolkit::FocusEnter(ClampPanel, [this] { ClampPanelEnter(ClampPanel); });

    // Calibration
    CalibPanel = form.CalibPanel;
    Label4 = form.Label4;
    keepPixelSize(Label4, 13);
    Label3 = form.Label3;
    keepPixelSize(Label3, 13);
    CalibButton = form.CalibButton;
    connect(CalibButton, &QPushButton::clicked, this, [this] { CalibButtonClick(CalibButton); });

    // Calibration wizard
    OutputPanel = form.OutputPanel;
    wizardPanel(OutputPanel);
    Label9 = form.Label9;
    Label11 = form.Label11;
    ReadCount = form.ReadCount;
    ReadVolt = form.ReadVolt;
    toolkit::ReadoutAccessible::mark(ReadCount, QStringLiteral("Reading in counts"),
                                     toolkit::ReadoutAccessible::Kind::Number);
    toolkit::ReadoutAccessible::mark(ReadVolt, QStringLiteral("Reading in volts"),
                                     toolkit::ReadoutAccessible::Kind::Number);
    countAnnouncer_ = new toolkit::ValueAnnouncer(ReadCount, this);
    voltAnnouncer_ = new toolkit::ValueAnnouncer(ReadVolt, this);
    InstPanel = form.InstPanel;
    wizardPanel(InstPanel);
    CTitle = form.CTitle;
    CBody = form.CBody;
    CBody2 = form.CBody2;
    Image1 = form.Image1;
    PotMark = form.PotMark;
    PotMark->hide();
    Next = form.Next;
    Prev = form.Prev;
    Quit = form.Quit;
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

    SetSup = form.SetSup;
    SetSup->OnGetCardString = [this](QObject* s, int i) { return SetSupGetCardString(s, i); };
    SetSup->KeepClear = [this] { return wizardArea(); };
    BoardImage1->setAccessibleName(SetSup->CardName());
}

QList<QRect> TMainForm::wizardArea() const {
    const auto onScreen = [](const QWidget* w) {
        return QRect(w->mapToGlobal(QPoint()), w->size());
    };
    QList<QRect> area{onScreen(InstPanel), onScreen(OutputPanel)};
    if (CalibrationPanel)
        area << onScreen(CalibrationPanel);
    else // not made yet: where it will stand, with room for its size
        area << QRect(BoardImage1->mapToGlobal(
                          QPoint(OutputPanel->x() - BoardImage1->x(), BoardImage1->height())),
                      QSize(400, 200));
    return area;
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
        toolkit::standAboveAll(&box);
        box.exec(); // the answer does not matter: the page is usable for jumper setup
    }
    if (!pictureError_.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Setup"),
                        QStringLiteral("The card picture could not be shown.\n") + pictureError_,
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("PictureWarning"));
        toolkit::standAboveAll(&box);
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
    // A dialog waits for the user in a loop of its own: close each as Cancel would, so that what
    // opened it goes on and ends (writing no file).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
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
