#pragma once
// Dialogs that the program opens stand above all of its own windows, the stay-on-top popups and
// support windows included: a message box or file dialog left beneath a pinned popup would be
// hidden, its text cut, while it waits for an answer.

class QWidget;

namespace toolkit {

// Marks `dialog` (not yet shown) to stay on top, as the program's other top windows do; being
// shown after them, it stands above them.
void standAboveAll(QWidget* dialog);

} // namespace toolkit
