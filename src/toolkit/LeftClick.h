#pragma once
// A click as the user means it: the left button pressed on a control and released over it.

#include <QMouseEvent>
#include <QRect>

namespace toolkit {

class LeftClick {
public:
    void press(QMouseEvent* event) {
        pressed_ = event->button() == Qt::LeftButton;
        event->accept();
    }

    // True when this release completes a click inside `area`.
    bool release(QMouseEvent* event, const QRect& area) {
        const bool click = pressed_ && event->button() == Qt::LeftButton &&
                           area.contains(event->position().toPoint());
        pressed_ = false;
        event->accept();
        return click;
    }

private:
    bool pressed_ = false;
};

} // namespace toolkit
