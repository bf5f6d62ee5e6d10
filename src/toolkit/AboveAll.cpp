#include "AboveAll.h"

#include <QWidget>

namespace toolkit {

void standAboveAll(QWidget* dialog) {
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

} // namespace toolkit
