#include "TSetupSupporter.h"

#include "AboveAll.h"
#include "AnchorKeeper.h"
#include "DesignMode.h"
#include "IdleHook.h"
#include "LLKORDRV.h"
#include "ReadableColours.h"
#include "RtfReader.h"
#include "SupporterTexts.h"
#include "THelpForm.h"
#include "TPCIForm.h"
#include "TTechForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>

#include <stdexcept>

using namespace toolkit;

namespace {

// The application's standard report of a failure, above every window of the program.
void reportError(QWidget* owner, const std::exception& e) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString::fromLocal8Bit(e.what()), QMessageBox::Ok, owner);
    standAboveAll(&box);
    box.exec();
}

} // namespace

TSetupSupporter::TSetupSupporter(QWidget* parent) : QWidget(parent) {
    setVisible(false); // nothing to show at run time
    resize(28, 28);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        try {
            TimerTick();
        } catch (const std::exception& e) {
            reportError(form(), e);
        }
    });
}

TSetupSupporter::~TSetupSupporter() {
    HelpPending = false;
    timer_.stop();
}

void TSetupSupporter::ApplicationIdle() {
    applicationIdle().clear(); // runs once; later idle moments build nothing
    try {
        BuildWindows();
    } catch (const std::exception& e) {
        reportError(form(), e);
    }
}

QMainWindow* TSetupSupporter::form() const {
    return qobject_cast<QMainWindow*>(window());
}

bool TSetupSupporter::describesCards() const {
    return OnGetCardString ||
           isSignalConnected(QMetaMethod::fromSignal(&TSetupSupporter::cardStringRequested));
}

QString TSetupSupporter::cardString(int cardIndex) {
    QString s = OnGetCardString ? OnGetCardString(this, cardIndex) : QString();
    emit cardStringRequested(cardIndex, s);
    return s;
}

void TSetupSupporter::paintEvent(QPaintEvent*) {
    if (!toolkit::inDesignMode(this))
        return;
    // The placeholder of a component without a look: a framed box with the component's name.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWrapAnywhere, objectName());
}

void TSetupSupporter::BuildWindows() {
    if (toolkit::inDesignMode(this))
        return; // in the designer nothing is built and no timer runs
    QMainWindow* owner = form();
    if (!owner)
        return; // not on a main window: nothing to build on
    ++buildCount_;
    QWidget* client = owner->centralWidget() ? owner->centralWidget() : owner;

    auto* header = new QLabel(client);
    header->setObjectName(QStringLiteral("HeaderLabel"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(18);
    font.setBold(true);
    header->setFont(font);
    QPalette pal = header->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(pal);
    header->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    header->setGeometry(0, 0, client->width(), header->fontMetrics().height());
    AnchorKeeper::setAnchors(header, akLeft | akTop | akRight);
    header->lower(); // drawn on the page itself: beneath every panel, those built earlier too
    header->show();
    HeaderLabel = header;

    buildHelpForm();
    buildTechForm();
    bool cardFound = true;
    if (describesCards())
        cardFound = buildCardList();
    header->setText(core::headerText(CardName(), bSeries, cardFound));

    HelpPending = true;
    UpdateTimer();
}

void TSetupSupporter::buildHelpForm() {
    auto* help = new THelpForm(form());
    help->setObjectName(QStringLiteral("HelpForm"));
    help->setWindowTitle(QStringLiteral("Instructions for Settings utility"));

    help->HelpLabel = new QLabel(QStringLiteral("How to use this program"), help);
    help->HelpLabel->setObjectName(QStringLiteral("HelpLabel"));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(12);
    verdana.setBold(true);
    help->HelpLabel->setFont(verdana);
    help->HelpLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    help->HelpRich = new QTextEdit(help);
    help->HelpRich->setObjectName(QStringLiteral("HelpRich"));
    help->HelpRich->setGeometry(0, 24, 305, 73);
    help->HelpRich->setReadOnly(true);
    help->HelpRich->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = help->HelpRich->palette();
    pal.setColor(QPalette::Base, QColor(221, 221, 221));
    // The box keeps its light grey in a dark colour scheme too, so its text stays dark.
    pal.setColor(QPalette::Text, Qt::black);
    help->HelpRich->setPalette(pal);
    {
        QTextDocument* doc = help->HelpRich->document();
        core::readRtf(core::helpRtf(CompanyName, CardName(), bSeries, MultiPort, describesCards()),
                      *doc);
        // The circles' colours name the rings; on the grey box they are shown deep enough to
        // read (yellow as olive).
        core::makeReadable(*doc, pal.color(QPalette::Base));
        help->HelpRich->moveCursor(QTextCursor::Start); // show the text from its title
    }

    help->StartButton = new QPushButton(QStringLiteral("Start"), help);
    help->StartButton->setObjectName(QStringLiteral("StartButton"));
    help->StartButton->setGeometry(0, 105, 173, 25);
    help->StartButton->setDefault(true);
    help->DefaultButton = help->StartButton;
    help->CancelButton = help->StartButton;
    help->KeepsKeys = help->HelpRich;
    connect(help->StartButton, &QPushButton::clicked, help,
            [help] { help->StartButtonClick(help->StartButton); });
    QWidget::setTabOrder(help->StartButton, help->HelpRich);

    // Fitted around the controls (305 x 130), then 8 pixels more below the button.
    const int labelHeight = help->HelpLabel->sizeHint().height();
    help->HelpLabel->setGeometry(0, 0, 305, labelHeight);
    help->resize(305, 138);
    AnchorKeeper::setAnchors(help->HelpLabel, akLeft | akTop | akRight);
    AnchorKeeper::setAnchors(help->HelpRich, akLeft | akTop | akRight | akBottom);
    help->StartButton->move((help->width() - help->StartButton->width()) / 2, 105);
    AnchorKeeper::setAnchors(help->StartButton, akBottom);

    double factor = 1.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        factor = core::helpScaleFactor(screen->size());
    help->resize(core::scaledClientSize(help->size(), factor));
    help->StartButton->setFocus();
    HelpForm = help;
}

void TSetupSupporter::buildTechForm() {
    auto* tech = new TTechForm(form());
    tech->setObjectName(QStringLiteral("TechForm"));
    tech->setWindowTitle(QStringLiteral("Technical Support"));
    // Fitted around its controls (305 x 122), the button centred: 116.
    buildMemoWindow(tech, "TechMemo", tech->TechMemo, tech->CloseButton, 116);
    tech->TechMemo->setPlainText(
        core::techSupportText(CompanyName, CallHow).replace(QStringLiteral("\r\n"), "\n"));
    tech->CloseButton->setFocus();
    TechForm = tech;
}

void TSetupSupporter::buildMemoWindow(TSupportWindow* window, const char* memoName,
                                      QPlainTextEdit*& memo, QPushButton*& close, int closeLeft) {
    memo = new QPlainTextEdit(window);
    memo->setObjectName(QLatin1String(memoName));
    memo->setGeometry(0, 0, 305, 89);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    close = new QPushButton(QStringLiteral("Close"), window);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setGeometry(closeLeft, 97, 73, 25);
    window->CancelButton = close;
    window->KeepsKeys = memo;
    window->KeepClearOf = [this, window] { return keepClearOf(window); };
    QPushButton* button = close;
    connect(button, &QPushButton::clicked, this, [this, button] { CloseButtonClick(button); });
    QWidget::setTabOrder(close, memo);
    window->resize(305, 122);
    AnchorKeeper::setAnchors(memo, akLeft | akTop | akRight | akBottom);
    AnchorKeeper::setAnchors(close, akBottom);
}

QList<QRect> TSetupSupporter::keepClearOf(const QWidget* window) const {
    // The cards window opens at start-up and stays: it keeps clear of the owner's working area
    // too. The support window is asked for, over whatever the user has open.
    QList<QRect> clear = KeepClear && window == PCIForm ? KeepClear() : QList<QRect>();
    const QMainWindow* owner = form();
    if (QWidget* bar = owner->menuWidget(); bar && bar->isVisible())
        clear << QRect(bar->mapToGlobal(QPoint()), bar->size());
    if (HelpForm && !HelpForm->isVisible()) {
        // Where the help window will open, centred on its owner, with a frame like its own.
        QRect help(QPoint(), HelpForm->frameGeometry().size().grownBy(QMargins(4, 30, 4, 8)));
        help.moveCenter(owner->frameGeometry().center());
        clear << help;
    }
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top != owner && top->isVisible() && top->property("Tag").isValid())
            clear << top->frameGeometry();
    return clear;
}

bool TSetupSupporter::buildCardList() {
    const QString name = CardName();
    // menuBar() would make an empty one on a form that has none.
    if (auto* bar = qobject_cast<QMenuBar*>(form()->menuWidget())) {
        for (QAction* item : bar->actions()) {
            if (item->text() != QStringLiteral("&File") || !item->menu())
                continue;
            QMenu* file = item->menu();
            auto* entry = new QAction(
                QStringLiteral("Display ") + name + QStringLiteral(" Cards Installed"), file);
            entry->setObjectName(QStringLiteral("DisplayPCI"));
            connect(entry, &QAction::triggered, this, [this, entry] { ShowCardList(entry); });
            file->insertAction(file->actions().value(0), entry);
            break;
        }
    }

    auto* list = new TPCIForm(form());
    list->setObjectName(QStringLiteral("PCIForm"));
    list->setWindowTitle(name + QStringLiteral(" Cards installed"));
    // Fitted around its controls; the button stays at 115, one pixel left of the centre.
    buildMemoWindow(list, "PCIMemo", list->PCIMemo, list->CloseButton, 115);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(10);
    tahoma.setBold(true);
    list->PCIMemo->setFont(tahoma);
    PCIForm = list;
    list->show();
    list->CloseButton->setFocus();

    LLKORDRV::LoadDriverLibrary();
    bool cardFound = false;
    // An unbound count (a library without the entry) lists no cards.
    const LLKORDRV::GetNumCardsFn getNumCards = LLKORDRV::GetNumCards();
    const int n = getNumCards ? getNumCards() : 0;
    if (n > 0) {
        list->PCIMemo->clear();
        for (int i = 0; i < n; ++i) {
            const QString s = cardString(i);
            if (!s.isEmpty()) {
                list->PCIMemo->appendPlainText(QString(s).replace(QStringLiteral("\r\n"), "\n"));
                cardFound = true;
            }
        }
    }
    if (!cardFound)
        list->PCIMemo->setPlainText(QStringLiteral("No Card Found"));
    return cardFound;
}

void TSetupSupporter::UpdateTimer() {
    timer_.stop();
    if (HelpPending) {
        timer_.start();
        if (!timer_.isActive())
            throw std::runtime_error("Not enough timers available");
    }
}

void TSetupSupporter::TimerTick() {
    if (HelpForm)
        HelpForm->showOnce();
    HelpPending = false;
    UpdateTimer();
}

void TSetupSupporter::CloseButtonClick(QObject* sender) {
    if (auto* control = qobject_cast<QWidget*>(sender); control && control->parentWidget())
        control->parentWidget()->hide();
}

void TSetupSupporter::ShowCardList(QObject*) {
    if (PCIForm) {
        PCIForm->show();
        PCIForm->raise();
        PCIForm->activateWindow();
    }
}
