#pragma once
// The pointer events that every setup control reports alike: its OnMouse... event, then its
// signal, at the pointer's place in the control.

#include <QMouseEvent>

namespace setup_mouse {

template <typename Control> void down(Control* control, const QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (control->OnMouseDown)
        control->OnMouseDown(control, event->button(), event->modifiers(), at.x(), at.y());
    emit control->mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

template <typename Control> void move(Control* control, const QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (control->OnMouseMove)
        control->OnMouseMove(control, event->buttons(), event->modifiers(), at.x(), at.y());
    emit control->mouseMove(event->buttons(), event->modifiers(), at.x(), at.y());
}

template <typename Control> void up(Control* control, const QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (control->OnMouseUp)
        control->OnMouseUp(control, event->button(), event->modifiers(), at.x(), at.y());
    emit control->mouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

} // namespace setup_mouse
