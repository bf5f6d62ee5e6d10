// The kind menus of the main menu, their entries, Previous/Next and the tour.
#include "TBoardHighlight.h"

#include "TBoardHighlightKind.h"
#include "TBoardImage.h"
#include "TPopupForm.h"
#include "UniqueName.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVariant>

using highlight_kind::Kind;
using highlight_kind::kindOf;

namespace {

const char* const kEntryHighlight = "entryHighlight";

} // namespace

QAction* TBoardHighlight::createEntry(QWidget* owner) {
    auto* entry = new QAction(title_, owner);
    entry->setObjectName(toolkit::uniqueComponentName(owner, identTitle_));
    entry->setCheckable(true);
    // The entry's click handler is this highlight's MenuItemClick; Previous and Next of other
    // highlights run it with themselves as sender.
    entry->setProperty(kEntryHighlight, QVariant::fromValue(QPointer<TBoardHighlight>(this)));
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
            // The target entry's handler runs with this highlight as sender, not a menu item,
            // whichever board its highlight is on. An entry no highlight made has none.
            const auto owner = target->property(kEntryHighlight).value<QPointer<TBoardHighlight>>();
            if (owner)
                owner->MenuItemClick(this);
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
