#include "TrimPotDial.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

namespace toolkit {

TrimPotDial::TrimPotDial(QWidget* parent) : QDial(parent) {
    setWrapping(false);
    setNotchesVisible(false);
    setFocusPolicy(Qt::StrongFocus);
}

void TrimPotDial::setStepsPerTurn(int steps) {
    if (steps < 1 || steps == stepsPerTurn_)
        return;
    stepsPerTurn_ = steps;
    update();
}

double TrimPotDial::slotAngle() const {
    const int within = ((value() - minimum()) % stepsPerTurn_ + stepsPerTurn_) % stepsPerTurn_;
    return 360.0 * within / stepsPerTurn_;
}

QSize TrimPotDial::sizeHint() const {
    return {48, 48};
}

QSize TrimPotDial::minimumSizeHint() const {
    return {40, 40};
}

double TrimPotDial::angleAt(const QPointF& at) const {
    const QPointF d = at - QRectF(rect()).center();
    // atan2 with y down counts clockwise from three o'clock; twelve o'clock is -90 degrees.
    double a = std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi + 90.0;
    if (a < 0)
        a += 360.0;
    return a;
}

void TrimPotDial::turnBy(double steps) {
    stepCarry_ += steps;
    const int whole = int(std::trunc(stepCarry_));
    if (whole == 0)
        return;
    stepCarry_ -= whole;
    setValue(value() + whole); // against an end stop the screw slips: nothing is stored up
}

void TrimPotDial::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    lastAngle_ = angleAt(event->position());
    stepCarry_ = 0;
    event->accept();
}

void TrimPotDial::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    const double now = angleAt(event->position());
    double delta = now - lastAngle_;
    // The shorter way round: a pointer cannot go half a turn between two moves it reports.
    if (delta > 180.0)
        delta -= 360.0;
    else if (delta <= -180.0)
        delta += 360.0;
    lastAngle_ = now;
    turnBy(delta * stepsPerTurn_ / 360.0);
    event->accept();
}

void TrimPotDial::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    event->accept();
}

void TrimPotDial::wheelEvent(QWheelEvent* event) {
    // A notch is 120 eighths of a degree; a touchpad sends parts of one.
    wheelCarry_ += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const int notches = wheelCarry_ / 120;
    wheelCarry_ -= notches * 120;
    if (notches != 0)
        setValue(value() + notches * singleStep());
    event->accept();
}

void TrimPotDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 4.0;
    const QRectF body(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const bool enabled = isEnabled();
    // The body: a blue square with rounded corners, as the pots on the card.
    p.setPen(QPen(enabled ? QColor(0x12, 0x2e, 0x66) : QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(enabled ? QColor(0x2a, 0x5c, 0xb0) : QColor(0xa0, 0xa0, 0xa0));
    p.drawRoundedRect(body, side * 0.12, side * 0.12);
    // The screw: a light disc with a dark slot across it.
    const qreal r = side * 0.34;
    const QPointF c = body.center();
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(enabled ? QColor(0xee, 0xee, 0xe6) : QColor(0xd8, 0xd8, 0xd8));
    p.drawEllipse(c, r, r);
    p.save();
    p.translate(c);
    p.rotate(slotAngle());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    const qreal w = std::max<qreal>(2.0, side * 0.08);
    p.drawRect(QRectF(-w / 2, -r * 0.92, w, r * 1.84));
    // A dot at one end of the slot, so that a half turn shows.
    p.setBrush(QColor(0xd0, 0x30, 0x20));
    p.drawEllipse(QPointF(0, -r * 0.62), w * 0.9, w * 0.9);
    p.restore();
    if (hasFocus()) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

} // namespace toolkit
