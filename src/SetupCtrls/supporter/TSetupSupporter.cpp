#include "TSetupSupporter.h"

#include "AnchorKeeper.h"
#include "IdleHook.h"
#include "LLKORDRV.h"
#include "RtfReader.h"
#include "SupporterTexts.h"
#include "THelpForm.h"
#include "TPCIForm.h"
#include "TTechForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>

#include <stdexcept>

using namespace toolkit;

TSetupSupporter::TSetupSupporter(QMainWindow* owner) : QObject(owner), form_(owner) {
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        try {
            TimerTick();
        } catch (const std::exception& e) {
            QMessageBox::critical(form_, QCoreApplication::applicationName(),
                                  QString::fromLocal8Bit(e.what()));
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
        QMessageBox::critical(form_, QCoreApplication::applicationName(),
                              QString::fromLocal8Bit(e.what()));
    }
}

void TSetupSupporter::BuildWindows() {
    ++buildCount_;
    QWidget* client = form_->centralWidget() ? form_->centralWidget() : form_;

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
    header->show();
    HeaderLabel = header;

    buildHelpForm();
    buildTechForm();
    bool cardFound = true;
    if (OnGetCardString)
        cardFound = buildCardList();
    header->setText(core::headerText(CardName(), bSeries, cardFound));

    HelpPending = true;
    UpdateTimer();
}

void TSetupSupporter::buildHelpForm() {
    auto* help = new THelpForm(form_);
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
    help->HelpRich->setPalette(pal);
    {
        QTextDocument* doc = help->HelpRich->document();
        core::readRtf(
            core::helpRtf(CompanyName, CardName(), bSeries, MultiPort, bool(OnGetCardString)),
            *doc);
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
    auto* tech = new TTechForm(form_);
    tech->setObjectName(QStringLiteral("TechForm"));
    tech->setWindowTitle(QStringLiteral("Technical Support"));
    tech->TechMemo = new QPlainTextEdit(tech);
    tech->TechMemo->setObjectName(QStringLiteral("TechMemo"));
    tech->TechMemo->setGeometry(0, 0, 305, 89);
    tech->TechMemo->setReadOnly(true);
    tech->TechMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tech->TechMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    tech->TechMemo->setPlainText(
        core::techSupportText(CompanyName, CallHow).replace(QStringLiteral("\r\n"), "\n"));
    tech->CloseButton = new QPushButton(QStringLiteral("Close"), tech);
    tech->CloseButton->setObjectName(QStringLiteral("CloseButton"));
    tech->CloseButton->setGeometry(157, 97, 73, 25);
    tech->CancelButton = tech->CloseButton;
    tech->KeepsKeys = tech->TechMemo;
    connect(tech->CloseButton, &QPushButton::clicked, this,
            [this, tech] { CloseButtonClick(tech->CloseButton); });
    QWidget::setTabOrder(tech->CloseButton, tech->TechMemo);
    tech->resize(305, 122);
    AnchorKeeper::setAnchors(tech->TechMemo, akLeft | akTop | akRight | akBottom);
    tech->CloseButton->move((tech->width() - tech->CloseButton->width()) / 2, 97);
    AnchorKeeper::setAnchors(tech->CloseButton, akBottom);
    tech->CloseButton->setFocus();
    TechForm = tech;
}

bool TSetupSupporter::buildCardList() {
    const QString name = CardName();
    if (QMenuBar* bar = form_->menuBar()) {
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

    auto* list = new TPCIForm(form_);
    list->setObjectName(QStringLiteral("PCIForm"));
    list->setWindowTitle(name + QStringLiteral(" Cards installed"));
    list->PCIMemo = new QPlainTextEdit(list);
    list->PCIMemo->setObjectName(QStringLiteral("PCIMemo"));
    list->PCIMemo->setGeometry(0, 0, 305, 89);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(10);
    tahoma.setBold(true);
    list->PCIMemo->setFont(tahoma);
    list->PCIMemo->setReadOnly(true);
    list->PCIMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->PCIMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    list->CloseButton = new QPushButton(QStringLiteral("Close"), list);
    list->CloseButton->setObjectName(QStringLiteral("CloseButton"));
    list->CloseButton->setGeometry(115, 97, 73, 25);
    list->CancelButton = list->CloseButton;
    list->KeepsKeys = list->PCIMemo;
    connect(list->CloseButton, &QPushButton::clicked, this,
            [this, list] { CloseButtonClick(list->CloseButton); });
    QWidget::setTabOrder(list->CloseButton, list->PCIMemo);
    list->resize(305, 122);
    AnchorKeeper::setAnchors(list->PCIMemo, akLeft | akTop | akRight | akBottom);
    AnchorKeeper::setAnchors(list->CloseButton, akBottom);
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
            const QString s = OnGetCardString(this, i);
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
