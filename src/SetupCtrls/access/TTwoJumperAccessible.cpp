#include "TTwoJumperAccessible.h"

#include "TTwoJumper.h"

TTwoJumperAccessible::TTwoJumperAccessible(TTwoJumper* jumper)
    : QAccessibleWidget(jumper, QAccessible::CheckBox) {
}

TTwoJumper* TTwoJumperAccessible::jumper() const {
    return static_cast<TTwoJumper*>(widget());
}

QString TTwoJumperAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        // A jumper of the card is known by its name on the board ("CH3"); a form may give a
        // better one.
        const QString given = widget()->accessibleName();
        return given.isEmpty() ? widget()->objectName() + QStringLiteral(" jumper") : given;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TTwoJumperAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = jumper()->Closed();
    return s;
}

QStringList TTwoJumperAccessible::actionNames() const {
    return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
}

void TTwoJumperAccessible::doAction(const QString& actionName) {
    if (actionName == toggleAction() || actionName == pressAction()) {
        if (widget()->isEnabled())
            jumper()->Click(); // the radio rule and the page's handler run as for a click
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList TTwoJumperAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == toggleAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
