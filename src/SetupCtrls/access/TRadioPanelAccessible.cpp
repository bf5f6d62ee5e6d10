/*
 * Gives an option panel its accessible name and description from the form's settings, falling back
 * to its popup's title and its own lines.
 */
#include "TRadioPanelAccessible.h"

#include "TRadioPanel.h"

TRadioPanelAccessible::TRadioPanelAccessible(TRadioPanel* panel)
    : QAccessibleWidget(panel, QAccessible::Grouping) {
}

QString TRadioPanelAccessible::text(QAccessible::Text t) const {
    const auto* panel = static_cast<const TRadioPanel*>(widget());
    if (t == QAccessible::Name) {
        const QString given = panel->accessibleName();
        if (!given.isEmpty())
            return given;
        // Outside a popup an unnamed panel gets an empty name rather than its window's title.
        return panel->InPopup ? panel->window()->windowTitle() : QString();
    }
    if (t == QAccessible::Description && panel->accessibleDescription().isEmpty())
        return panel->Lines.join(QLatin1Char(' '));
    return QAccessibleWidget::text(t);
}
