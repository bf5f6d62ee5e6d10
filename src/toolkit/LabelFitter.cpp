/*
 * Resizes a QLabel to the size its text needs, driven from an event filter on the label and on its
 * parent widget. The size the label had before the first fit is kept in laidOut_. It serves as the
 * fixed width for wrapped text unless the sizing is AutoSize, and as a lower bound under
 * NeverSmaller.
 */
#include "LabelFitter.h"

#include <QEvent>
#include <QLabel>

namespace toolkit {

LabelFitter::LabelFitter(QLabel* label, LabelSizing sizing)
    : QObject(label), label_(label), sizing_(sizing), laidOut_(label->size()) {
    label->installEventFilter(this);
    if (QWidget* parent = label->parentWidget())
        parent->installEventFilter(this);
    fit();
}

bool LabelFitter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A label whose text changed on screen asks its parent to lay out again.
    if ((watched == label_ &&
         (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::ParentChange)) ||
        (watched == label_->parentWidget() && type == QEvent::LayoutRequest))
        fit();
    if (watched == label_ && type == QEvent::ParentChange && label_->parentWidget())
        label_->parentWidget()->installEventFilter(this);
    return false;
}

void LabelFitter::fit() {
    // The label's size less its room for the text.
    const QSize border = label_->size() - labelRoom(label_, label_->rect()).size();
    QSize size;
    if (label_->wordWrap()) {
        const int width = sizing_ == LabelSizing::AutoSize ? label_->width() : laidOut_.width();
        size =
            QSize(width, labelTextSize(label_, width - border.width()).height() + border.height());
    } else {
        size = labelTextSize(label_, 0) + border;
    }
    if (sizing_ == LabelSizing::NeverSmaller)
        size = size.expandedTo(laidOut_);
    if (size != label_->size())
        label_->resize(size);
}

} // namespace toolkit
