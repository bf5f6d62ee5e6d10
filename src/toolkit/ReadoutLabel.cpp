/*
 * Behaves exactly as QLabel; only its class tells it apart.
 */
#include "ReadoutLabel.h"

namespace toolkit {

ReadoutLabel::ReadoutLabel(QWidget* parent) : QLabel(parent) {
}

} // namespace toolkit
