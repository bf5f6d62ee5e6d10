/*
 * Names the photograph panel for assistive technology from the form's accessible name, with a
 * fixed fallback when none is set.
 */
#include "TBoardImageAccessible.h"

#include "TBoardImage.h"

TBoardImageAccessible::TBoardImageAccessible(TBoardImage* image)
    : QAccessibleWidget(image, QAccessible::Graphic) {
}

QString TBoardImageAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        // The form names the card it shows.
        const QString given = widget()->accessibleName();
        return given.isEmpty() ? QStringLiteral("Card photograph") : given;
    }
    return QAccessibleWidget::text(t);
}
