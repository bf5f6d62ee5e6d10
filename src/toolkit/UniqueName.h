#pragma once
// Component names made at run time: a stem plus the smallest number from 1 that no object
// owned by `owner` carries yet, names compared without regard to case.

#include <QObject>
#include <QString>

namespace toolkit {

QString uniqueComponentName(const QObject* owner, const QString& stem);

} // namespace toolkit
