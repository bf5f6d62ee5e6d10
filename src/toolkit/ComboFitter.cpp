/*
 * Widens a combo box so its edit field can show the widest item. It sizes from the width the box
 * had when the fitter was made, refits on show, font, style or child changes, and only ever adds
 * width to the right.
 */
#include "ComboFitter.h"

#include "TextFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace toolkit {

ComboFitter::ComboFitter(QComboBox* box) : QObject(box), box_(box), laidOut_(box->width()) {
    box->installEventFilter(this);
    fit();
}

bool ComboFitter::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    // ChildAdded: the box made editable gets its line edit.
    if (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange ||
        type == QEvent::ChildAdded)
        fit();
    return false;
}

void ComboFitter::fit() {
    QStyleOptionComboBox opt;
    opt.initFrom(box_);
    // Measure the field at the laid-out width, not the present one, so a box already widened does
    // not grow further on each refit.
    opt.rect.setWidth(laidOut_);
    opt.editable = box_->isEditable();
    opt.frame = box_->hasFrame();
    const int room =
        box_->style()
            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box_)
            .width() -
        2 * kLineEditMargin;
    const QFontMetricsF fm(box_->lineEdit() ? box_->lineEdit()->font() : box_->font());
    int needs = 0;
    for (int i = 0; i < box_->count(); ++i)
        needs = std::max(needs, lineEditWidth(fm, box_->itemText(i)));
    // E.g. laid out at 120, field room 90, widest item 110: the box becomes 140.
    const int width = laidOut_ + std::max(0, needs - room);
    if (width != box_->width())
        box_->resize(width, box_->height());
}

} // namespace toolkit
