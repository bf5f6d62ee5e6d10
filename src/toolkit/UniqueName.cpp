/*
 * Builds names of the stem plus 1, 2, 3 and so on, returning the first that no object under owner
 * carries in any case.
 */
#include "UniqueName.h"

namespace toolkit {

QString uniqueComponentName(const QObject* owner, const QString& stem) {
    // A null owner has no children, so stem plus 1 comes back.
    const QList<QObject*> taken = owner ? owner->findChildren<QObject*>() : QList<QObject*>{};
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        bool free = true;
        for (const QObject* o : taken) {
            if (o->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                free = false;
                break;
            }
        }
        if (free)
            return name;
    }
}

} // namespace toolkit
