/*
 * Builds the accessibility interface for the card's custom controls and registers that builder
 * with Qt once. setupFactory matches the class name Qt passes against each known control and wraps
 * the object in the matching interface. A non-widget or any other class gets nullptr, so Qt keeps
 * looking elsewhere.
 */
#include "SetupAccessibility.h"

#include "ReadoutAccessible.h"
#include "ReadoutLabel.h"
#include "SetupEvents.h"
#include "TBoardHighlight.h"
#include "TBoardHighlightAccessible.h"
#include "TBoardImage.h"
#include "TBoardImageAccessible.h"
#include "TRadioPanel.h"
#include "TRadioPanelAccessible.h"
#include "TTwoJumper.h"
#include "TTwoJumperAccessible.h"

#include <QAccessible>

namespace {

QAccessibleInterface* setupFactory(const QString& className, QObject* object) {
    // Non-widgets are refused up front, since every interface here is a QAccessibleWidget that
    // casts the object to a widget class.
    if (!object || !object->isWidgetType())
        return nullptr;
    // Asked once per class from the most derived one up: each control answers for its own class.
    if (className == QLatin1String("TTwoJumper"))
        return new TTwoJumperAccessible(static_cast<TTwoJumper*>(object));
    if (className == QLatin1String("TBoardHighlight"))
        return new TBoardHighlightAccessible(static_cast<TBoardHighlight*>(object));
    if (className == QLatin1String("TBoardImage"))
        return new TBoardImageAccessible(static_cast<TBoardImage*>(object));
    if (className == QLatin1String("TRadioPanel"))
        return new TRadioPanelAccessible(static_cast<TRadioPanel*>(object));
    // ReadoutLabel sits in a namespace, so its class name, namespace included, is read from its
    // meta-object rather than written out.
    if (className == QLatin1String(toolkit::ReadoutLabel::staticMetaObject.className()))
        return new toolkit::ReadoutAccessible(static_cast<toolkit::ReadoutLabel*>(object));
    return nullptr;
}

} // namespace

namespace setup_access {

void installFactory() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(setupFactory);
}

} // namespace setup_access
