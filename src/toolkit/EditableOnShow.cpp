/*
 * Turns a combo box editable at its first show. Typed text is matched to an item without regard to
 * case, and the change handler runs only for user edits.
 */
#include "EditableOnShow.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace toolkit {

EditableOnShow::EditableOnShow(QComboBox* box, std::function<void()> onChange)
    : QObject(box), box_(box), onChange_(std::move(onChange)) {
    box->installEventFilter(this);
}

bool EditableOnShow::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Show && !box_->isEditable()) {
        // Needed only once; later shows need no work.
        box_->removeEventFilter(this);
        makeEditable();
    }
    return false;
}

void EditableOnShow::makeEditable() {
    // Signals stay blocked, so the switch to editable looks like no change to listeners.
    const QSignalBlocker block(box_);
    const int index = box_->currentIndex();
    box_->setEditable(true);
    box_->setInsertPolicy(QComboBox::NoInsert);
    box_->setCompleter(nullptr);
    box_->setCurrentIndex(index);
    if (index < 0)
        box_->setEditText(QString());
    QComboBox* box = box_;
    auto onChange = onChange_;
    connect(box->lineEdit(), &QLineEdit::textEdited, box, [box, onChange](const QString& text) {
        const int match = box->findText(text, Qt::MatchFixedString);
        {
            const QSignalBlocker block(box);
            const int cursor = box->lineEdit()->cursorPosition();
            // With no match the index becomes -1, which clears the text; the text and cursor are
            // put back afterwards.
            box->setCurrentIndex(match);
            box->setEditText(text);
            box->lineEdit()->setCursorPosition(cursor);
        }
        onChange();
    });
}

} // namespace toolkit
