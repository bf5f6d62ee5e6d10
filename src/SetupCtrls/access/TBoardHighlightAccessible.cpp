/*
 * Exposes a highlight spot as a button named by its plain title and described by its option
 * panel's lines. Its state is expandable when the spot creates a popup, and expanded while that
 * popup is visible. Its only action is press, which goes through MenuItemClick.
 */
#include "TBoardHighlightAccessible.h"

#include "TBoardHighlight.h"
#include "TPopupForm.h"

TBoardHighlightAccessible::TBoardHighlightAccessible(TBoardHighlight* spot)
    : QAccessibleWidget(spot, QAccessible::Button) {
}

TBoardHighlight* TBoardHighlightAccessible::spot() const {
    return static_cast<TBoardHighlight*>(widget());
}

QString TBoardHighlightAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name:
        return spot()->plainTitle();
    case QAccessible::Description:
        // The lines are joined with single spaces, so Lines {"A", "B"} read "A B"; a spot without
        // a panel falls back to the widget's own description.
        if (const TRadioPanel* panel = spot()->RadioPanel())
            return panel->Lines.join(QLatin1Char(' '));
        return QAccessibleWidget::text(t);
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State TBoardHighlightAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const TPopupForm* popup = spot()->popupForm();
    s.expandable = spot()->CreatePopup;
    // A spot with no popup yet, or a hidden one, reads as collapsed.
    s.expanded = popup && popup->isVisible();
    return s;
}

QStringList TBoardHighlightAccessible::actionNames() const {
    return {pressAction()};
}

void TBoardHighlightAccessible::doAction(const QString& actionName) {
    if (actionName == pressAction())
        spot()->MenuItemClick(nullptr); // as the menu entry opens it: lit, pinned and focused
}
