#include "DesignMode.h"

#include <QObject>

namespace toolkit {

namespace {

// A plain child object marks the control. Not a dynamic property: Qt Designer would show and
// store that in the form. Not a table of our own: the plugin and a program that loads it each
// carry their own copy of this code, and the mark must read the same from both.
constexpr char kMark[] = "setupDesignMode";

} // namespace

void setDesignMode(QObject* control) {
    if (control && !inDesignMode(control))
        (new QObject(control))->setObjectName(QLatin1String(kMark));
}

bool inDesignMode(const QObject* control) {
    return control &&
           control->findChild<QObject*>(QLatin1String(kMark), Qt::FindDirectChildrenOnly);
}

} // namespace toolkit
