#include "TBoardHighlight.h"

#include "AnchorKeeper.h"
#include "RingShade.h"
#include "TBoardImage.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"
#include "UniqueName.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

struct Kind {
    QRgb colour;
    float idle, hot, bright;
    const char* menuCaption;
    const char* menuStem;
    QStringList insertBefore;
};

const Kind& kindOf(THighlightType t) {
    static const Kind kinds[3] = {
        {qRgb(0, 0, 255), 0.25f, 0.5f, 1.0f, "&Options", "Options", {"&Help"}},
        {qRgb(255, 255, 0),
         0.5f,
         0.75f,
         1.0f,
         "&Settings",
         "Settings",
         {"&Calibration", "&Options", "&Help"}},
        {qRgb(255, 0, 0), 0.5f, 0.75f, 1.0f, "&Calibration", "Calibration", {"&Options", "&Help"}},
    };
    return kinds[t <= htCalibration ? t : htSettings];
}

bool isIdentifierStart(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isIdentifierChar(QChar c) {
    return isIdentifierStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

TBoardHighlight::TBoardHighlight(QWidget* parent) : QWidget(parent) {
    resize(65, 65);
    setAttribute(Qt::WA_OpaquePaintEvent); // the chosen look covers the whole spot
    setHighlightType(htSettings);
}

TBoardHighlight::~TBoardHighlight() = default;

QString TBoardHighlight::kindMenuCaption(THighlightType type) {
    return QString::fromLatin1(kindOf(type).menuCaption);
}

void TBoardHighlight::setHighlightType(THighlightType value) {
    if (value == type_)
        return;
    type_ = value;
    const Kind& k = kindOf(value);
    ringColor_ = k.colour;
    idleOpacity_ = k.idle;
    hotOpacity_ = k.hot;
    brightOpacity_ = k.bright;
    update();
}

QString TBoardHighlight::identifierOf(const QString& title) {
    auto isIdentifier = [](const QString& s) {
        if (s.isEmpty() || !isIdentifierStart(s[0]))
            return false;
        for (QChar c : s)
            if (!isIdentifierChar(c))
                return false;
        return true;
    };
    if (title.isEmpty() || isIdentifier(title))
        return title;
    QString s = title;
    while (!s.isEmpty() && !isIdentifierStart(s[0]))
        s.remove(0, 1);
    for (int i = 1; i < s.size();) {
        if (isIdentifierChar(s[i]))
            ++i;
        else
            s.remove(i, 1);
    }
    return s;
}

void TBoardHighlight::setTitle(const QString& value) {
    if (value == title_)
        return;
    title_ = value;
    plainTitle_ = QString(value).remove(QLatin1Char('&'));
    identTitle_ = identifierOf(value);
}

bool TBoardHighlight::parentIsBoardImage() const {
    return isExactClass(parentWidget(), "TBoardImage");
}

bool TBoardHighlight::isLinkedTo(const TBoardHighlight* other) const {
    return other->parentWidget() == parentWidget() && other->title_ == title_ &&
           other->type_ == type_;
}

QList<TBoardHighlight*> TBoardHighlight::linkedGroup() const {
    QList<TBoardHighlight*> group;
    if (!parentWidget())
        return group;
    const QObjectList children = parentWidget()->children(); // the count taken at the start
    for (QObject* child : children) {
        if (!isExactClass(child, "TBoardHighlight"))
            continue;
        auto* h = static_cast<TBoardHighlight*>(child);
        if (isLinkedTo(h))
            group.append(h);
    }
    return group;
}

void TBoardHighlight::setRadioPanel(TRadioPanel* value) {
    if (value == radioPanel_)
        return;
    if (value && parentWidget()) {
        for (QObject* child : parentWidget()->children()) {
            if (child == this || !isExactClass(child, "TBoardHighlight"))
                continue;
            auto* other = static_cast<TBoardHighlight*>(child);
            // A panel is shown by one group of linked highlights only; refused silently.
            if (other->radioPanel_ == value && !isLinkedTo(other))
                return;
        }
    }
    radioPanel_ = value;
}

void TBoardHighlight::BuildLooks() {
    const QSize s = size();
    QImage under;
    if (auto* board = qobject_cast<TBoardImage*>(parentWidget()))
        under = board->renderArea(geometry());
    else {
        under = QImage(s, QImage::Format_RGB32);
        under.fill(parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                  : QColor(Qt::white));
    }
    idleLook_ = under.copy();
    core::ShadeRing(idleLook_, false, ringColor_, idleOpacity_);
    brightLook_ = under.copy();
    core::ShadeRing(brightLook_, true, ringColor_, brightOpacity_);
    hotLook_ = under.copy();
    core::ShadeRing(hotLook_, false, ringColor_, hotOpacity_);
}

const QImage& TBoardHighlight::currentLook() const {
    if (active_ && lit_)
        return brightLook_;
    if (active_ || lit_)
        return hotLook_;
    return idleLook_;
}

void TBoardHighlight::paintEvent(QPaintEvent*) {
    if (!initialized_) {
        BuildLooks();
        if (parentIsBoardImage()) {
            menu_ = static_cast<TBoardImage*>(parentWidget())->Menu.data();
            BuildMenus();
        } else {
            menu_ = nullptr;
        }
        initialized_ = true;
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), currentLook());
}

void TBoardHighlight::enterEvent(QEnterEvent*) {
    PointerEnter(false);
}

void TBoardHighlight::leaveEvent(QEvent*) {
    PointerLeave(false);
}

void TBoardHighlight::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
}

void TBoardHighlight::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect()))
        Click();
}

void TBoardHighlight::PointerEnter(bool linked) {
    if (lit_)
        return;
    lit_ = true;
    update();
    if (CreatePopup)
        ShowPopup();
    if (linked || !parentIsBoardImage())
        return;
    for (TBoardHighlight* h : linkedGroup())
        h->PointerEnter(true);
}

void TBoardHighlight::PointerLeave(bool linked) {
    if (!lit_)
        return;
    if (popup_ && !pinned_) {
        if (popup_->frameGeometry().contains(QCursor::pos())) {
            popup_->FAutoClose = true;
            PinPopup();
        } else {
            popup_->close();
        }
    }
    if (linked || !parentIsBoardImage())
        return;
    for (TBoardHighlight* h : linkedGroup())
        h->PointerLeave(true);
}

void TBoardHighlight::Click() {
    PinPopup();
}

void TBoardHighlight::PinPopup() {
    if (popup_) {
        pinned_ = true;
        SetMenuChecked(true);
    }
    if (parentIsBoardImage()) {
        for (TBoardHighlight* h : linkedGroup())
            h->PinAndFocusPopup();
    }
}

void TBoardHighlight::PinAndFocusPopup() {
    if (!popup_)
        return;
    pinned_ = true;
    SetMenuChecked(true);
    popup_->activateWindow();
    if (QWidget* focus = popup_->focusWidget())
        focus->setFocus();
    else
        popup_->setFocus();
}

void TBoardHighlight::SetPopupActive(bool value, bool propagate) {
    active_ = value;
    raise();
    update();
    if (!propagate || !parentIsBoardImage())
        return;
    QWidget* parent = parentWidget();
    int n = int(parent->children().size());
    int i = 0;
    while (i < n) {
        QObject* child = parent->children().at(i);
        if (child != this && isExactClass(child, "TBoardHighlight") &&
            isLinkedTo(static_cast<TBoardHighlight*>(child))) {
            static_cast<TBoardHighlight*>(child)->SetPopupActive(value, false);
            --n; // it moved to the end of the list
        } else {
            ++i;
        }
    }
}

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
        if (w->windowTitle() == plainTitle_ && w->property("Tag").toInt() == int(type_))
            return; // the group's popup exists already
    }
    popup_ = new TPopupForm(this);
    popup_->setObjectName(identTitle_ + QStringLiteral("Popup"));
    pinned_ = false;

    // The frame is the window manager's and unknown until the window has been shown once, so
    // the sizes below are the window's own (client) sizes.
    int memo = 58;
    int pl = 0, pt = 0;
    int cw = 194, ch = 141;
    TRadioPanel* panel = radioPanel_;
    if (panel) {
        memo = panel->MemoHeight;
        popup_->OnActivate = panel->OnActivate;
        popup_->OnDeactivate = panel->OnDeactivate;
        pl = panel->x();
        pt = panel->y();
        cw = panel->width();
        ch = panel->height() + memo + 51;
    }
    popup_->setWindowTitle(plainTitle_);
    cw = std::max(194, cw);
    ch = std::max(122, ch);
    popup_->resize(cw, ch);
    popup_->setMinimumSize(cw, ch);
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
    int left = (board ? board->x() : 0) - a;
    int top = (board ? board->y() : 0) - b;

    popup_->OnClose = [this](QObject*) { PopupClosed(); };

    using namespace toolkit;
    auto* status = new QStatusBar(popup_);
    status->setObjectName(QStringLiteral("PopupStatus"));
    status->setGeometry(0, ch - 19, cw, 19);
    status->setSizeGripEnabled(true);
    AnchorKeeper::setAnchors(status, akLeft | akRight | akBottom);
    popup_->PopupStatus = status;

    auto button = [&](const char* name, const QString& caption, int x, Anchors anchors) {
        auto* b = new QPushButton(caption, popup_);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, ch - 44, 58, 25);
        b->setAutoDefault(false);
        AnchorKeeper::setAnchors(b, anchors);
        return b;
    };
    QPushButton* prev = button("PreviousButton", tr("Previous"), 6, akLeft | akBottom);
    QPushButton* next = button("NextButton", tr("Next"), (cw - 58) / 2, akBottom);
    QPushButton* done = button("DoneButton", tr("Done"), cw - 64, akRight | akBottom);
    connect(prev, &QPushButton::clicked, this, [this] { PreviousButtonClick(); });
    connect(next, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    connect(done, &QPushButton::clicked, this, [this] { DoneClick(); });

    auto* memoBox = new QPlainTextEdit(popup_);
    memoBox->setObjectName(QStringLiteral("StatusMemo"));
    memoBox->setReadOnly(true);
    memoBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoBox->setGeometry(6, (ch - 44) - 6 - memo, cw - 12, memo);
    if (panel)
        memoBox->setPlainText(panel->Lines.join(QLatin1Char('\n')));
    AnchorKeeper::setAnchors(memoBox, akLeft | akTop | akRight | akBottom);
    // Keyboard order after the panel: status, Previous, Next, Done, text.
    if (panel)
        QWidget::setTabOrder(panel, prev);
    QWidget::setTabOrder(prev, next);
    QWidget::setTabOrder(next, done);
    QWidget::setTabOrder(done, memoBox);
    popup_->watchPointer(popup_);

    popup_->move(left, top);
    popup_->KeepOnScreen();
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

// Menus ----------------------------------------------------------------------------------------

QAction* TBoardHighlight::createEntry(QWidget* owner) {
    auto* entry = new QAction(title_, owner);
    entry->setObjectName(toolkit::uniqueComponentName(owner, identTitle_));
    entry->setCheckable(true);
    connect(entry, &QAction::triggered, this, [this, entry](bool checkedNow) {
        // A checkable action has already toggled itself; the handler decides from the mark as
        // it stood before the click and sets it through SetMenuChecked.
        entry->setChecked(!checkedNow);
        MenuItemClick(entry);
    });
    return entry;
}

void TBoardHighlight::BuildMenus() {
    if (!menu_)
        return;
    QWidget* owner = menu_->window();
    const Kind& kind = kindOf(type_);
    const QString caption = QString::fromLatin1(kind.menuCaption);
    const QList<QAction*> top = menu_->actions();
    for (QAction* item : top) {
        if (item->text() != caption || !item->menu())
            continue;
        for (QAction* sub : item->menu()->actions())
            if (sub->text() == title_)
                return;
        if (!title_.isEmpty())
            item->menu()->addAction(createEntry(owner));
        return;
    }
    auto* kindMenu = new QMenu(caption, menu_);
    kindMenu->setObjectName(QString::fromLatin1(kind.menuStem) + QStringLiteral("Menu"));
    kindMenu->menuAction()->setObjectName(
        toolkit::uniqueComponentName(owner, QString::fromLatin1(kind.menuStem)));
    QAction* before = nullptr;
    for (QAction* item : top) {
        if (kind.insertBefore.contains(item->text())) {
            before = item;
            break;
        }
    }
    menu_->insertMenu(before, kindMenu);
    if (!title_.isEmpty())
        kindMenu->addAction(createEntry(owner));
}

QAction* TBoardHighlight::findEntry() const {
    if (!menu_)
        return nullptr;
    const QString caption = kindMenuCaption(type_);
    for (QAction* item : menu_->actions()) {
        if (item->text() != caption || !item->menu())
            continue;
        for (QAction* sub : item->menu()->actions())
            if (sub->text() == title_)
                return sub;
    }
    return nullptr;
}

void TBoardHighlight::SetMenuChecked(bool value) {
    if (QAction* entry = findEntry())
        entry->setChecked(value);
}

void TBoardHighlight::MenuItemClick(QObject* sender) {
    auto* item = qobject_cast<QAction*>(sender);
    if (item && item->isChecked()) {
        if (popup_) {
            popup_->close();
            return;
        }
        if (parentIsBoardImage()) {
            for (TBoardHighlight* h : linkedGroup())
                if (h->popup_)
                    h->MenuItemClick(sender);
        }
        return;
    }
    PointerEnter(false);
    PinPopup();
    PointerLeave(false);
}

void TBoardHighlight::navigate(int step) {
    if (!menu_)
        return;
    const QString caption = kindMenuCaption(type_);
    for (QAction* item : menu_->actions()) {
        if (item->text() != caption || !item->menu())
            continue;
        const QList<QAction*> entries = item->menu()->actions();
        const int c = int(entries.size());
        for (int j = 0; j < c; ++j) {
            if (entries[j]->text() != title_)
                continue;
            if (popup_)
                popup_->close();
            QAction* target = entries[(j + step + c) % c];
            // The target's highlight gets this highlight as sender, not a menu item.
            for (TBoardHighlight* h : parentWidget()->findChildren<TBoardHighlight*>(
                     QString(), Qt::FindDirectChildrenOnly)) {
                if (h->findEntry() == target) {
                    h->MenuItemClick(this);
                    break;
                }
            }
            return;
        }
    }
}

void TBoardHighlight::PreviousButtonClick() {
    navigate(-1);
}

void TBoardHighlight::NextButtonClick() {
    navigate(+1);
}
