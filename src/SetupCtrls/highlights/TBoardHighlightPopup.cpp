// Building and showing the popup window around the highlight's option panel.
#include "TBoardHighlight.h"

#include "AnchorKeeper.h"
#include "TBoardImage.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

void TBoardHighlight::ShowPopup() {
    if (popup_) {
        if (popup_->isHidden())
            pinned_ = false;
        popup_->show();
        popup_->raise();
        popup_->activateWindow();
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only the program's forms carry a tag; a menu's drop-down, a box's list or a tool tip
        // has none and is no popup of ours.
        const QVariant tag = w->property("Tag");
        if (tag.isValid() && w->windowTitle() == plainTitle_ && tag.toInt() == int(type_))
            return; // the group's popup exists already
    }
    popup_ = new TPopupForm(this);
    popup_->setFont(font()); // a window does not inherit its owner's font; the panel keeps it
    popup_->setObjectName(identTitle_ + QStringLiteral("Popup"));
    pinned_ = false;

    int memo = 58;
    int pl = 0, pt = 0;
    TRadioPanel* panel = RadioPanel();
    if (panel) {
        memo = panel->MemoHeight;
        popup_->OnActivate = panel->OnActivate;
        popup_->OnDeactivate = panel->OnDeactivate;
        pl = panel->x();
        pt = panel->y();
    }
    popup_->setWindowTitle(plainTitle_);
    popup_->setProperty("Tag", int(type_));

    if (panel) {
        panel->setParent(popup_);
        panel->move(0, 0);
        panel->setVisible(true);
        toolkit::AnchorKeeper::setAnchors(panel, panel->FinalAnchors());
        panel->InPopup = true;
    }

    int a = 0, b = 0;
    QWidget* board = parentWidget();
    if (parentIsBoardImage()) {
        auto* image = static_cast<TBoardImage*>(board);
        a = image->LayoutLeft() - pl;
        b = image->LayoutTop() - pt;
    }
    if (!panel) {
        a = 0;
        b = board ? -(board->height() + 38) : -38;
    }
    const QPoint place((board ? board->x() : 0) - a, (board ? board->y() : 0) - b);

    popup_->OnClose = [this](QObject*) { PopupClosed(); };

    // Sizes, places and anchors of the controls are the popup's (TPopupForm::LayOut).
    auto* status = new QStatusBar(popup_);
    status->setObjectName(QStringLiteral("PopupStatus"));
    status->setSizeGripEnabled(true);
    popup_->PopupStatus = status;

    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, popup_);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* prev = button("PreviousButton", tr("Previous"));
    QPushButton* next = button("NextButton", tr("Next"));
    QPushButton* done = button("DoneButton", tr("Done"));
    connect(prev, &QPushButton::clicked, this, [this] { PreviousButtonClick(); });
    connect(next, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    connect(done, &QPushButton::clicked, this, [this] { DoneClick(); });

    auto* memoBox = new QPlainTextEdit(popup_);
    memoBox->setObjectName(QStringLiteral("StatusMemo"));
    memoBox->setReadOnly(true);
    memoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    if (panel)
        memoBox->setPlainText(panel->Lines.join(QLatin1Char('\n')));
    // Keyboard order is reading order: the panel's controls, the text below them, then
    // Previous, Next and Done.
    if (panel) {
        QWidget* last = panel;
        for (QWidget* w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain())
            if (panel->isAncestorOf(w))
                last = w;
        QWidget::setTabOrder(last, memoBox);
    }
    QWidget::setTabOrder(memoBox, prev);
    QWidget::setTabOrder(prev, next);
    QWidget::setTabOrder(next, done);
    popup_->watchPointer(popup_);

    popup_->LayOut(panel ? std::optional<QSize>(panel->size()) : std::nullopt, memo, place);
    popup_->show();
    popup_->activateWindow();
    if (panel)
        panel->setFocus();
    else
        done->setFocus();
}

void TBoardHighlight::PopupClosed() {
    SetMenuChecked(false);
    if (popup_)
        popup_->FAutoClose = false;
    lit_ = false;
    update();
    if (parentIsBoardImage()) {
        for (TBoardHighlight* h : linkedGroup()) {
            h->lit_ = false;
            h->update();
        }
    }
}

void TBoardHighlight::DoneClick() {
    if (popup_)
        popup_->close();
}
