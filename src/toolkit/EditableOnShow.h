#pragma once
// Makes a drop-down box editable when it is first shown, just before it is drawn. The boxes
// sit in hidden panels until their popup opens, and the first line edit of a program is costly
// to create (input methods), so start-up does not pay for it.

#include <QObject>
#include <functional>

class QComboBox;

namespace toolkit {

// Typed text selects the item it names exactly (without regard to case), or no item; the
// change handler runs after a user's edit, never after a change made in code.
class EditableOnShow : public QObject {
    Q_OBJECT
public:
    EditableOnShow(QComboBox* box, std::function<void()> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeEditable();

    QComboBox* box_;
    std::function<void()> onChange_;
};

} // namespace toolkit
