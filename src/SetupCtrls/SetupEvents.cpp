/*
 * Compares a QObject's exact meta-object class name, refusing a null object.
 */
#include "SetupEvents.h"

#include <QLatin1String>
#include <QMetaObject>
#include <QObject>

bool isExactClass(const QObject* o, const char* name) {
    return o && QLatin1String(o->metaObject()->className()) == QLatin1String(name);
}
