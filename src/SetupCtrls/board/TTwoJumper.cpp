#include "TTwoJumper.h"

#include "SetupMouse.h"
#include "TRadioPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TTwoJumper::TTwoJumper(QWidget* parent) : QWidget(parent) {
    resize(34, 18);
    setAttribute(Qt::WA_OpaquePaintEvent); // the glyph covers every pixel
    setMouseTracking(true);                // OnMouseMove also while no button is held
    // Tab only: a click must not move the focus, which would raise the clamp panel's enter
    // handler before the click's own.
    setFocusPolicy(Qt::TabFocus);
}

void TTwoJumper::setClosed(bool value) {
    if (closed_ == value)
        return;
    closed_ = value;
    update();
    announceClosed();
}

void TTwoJumper::announceClosed() {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TTwoJumper::setOrientation(core::TOrientationType value) {
    if (orientation_ == value)
        return;
    if (core::sideways(orientation_) != core::sideways(value))
        sizeSwapPending_ = true;
    orientation_ = value;
    update();
}

#define COMPARE_FIRST_SETTER(Name, field)                                                          \
    void TTwoJumper::set##Name(const QColor& value) {                                              \
        if (field == value)                                                                        \
            return;                                                                                \
        field = value;                                                                             \
        update();                                                                                  \
    }
COMPARE_FIRST_SETTER(BaseColor, baseColor_)
COMPARE_FIRST_SETTER(JumperColor, jumperColor_)
COMPARE_FIRST_SETTER(PinColor, pinColor_)
#undef COMPARE_FIRST_SETTER

void TTwoJumper::setBorderStyle(TBorderStyle value) {
    if (borderStyle_ == value)
        return;
    borderStyle_ = value;
    update();
}

QColor TTwoJumper::backgroundColour() const {
    if (isExactClass(parentWidget(), "TRadioPanel"))
        return static_cast<const TRadioPanel*>(parentWidget())->Color();
    return QApplication::palette().color(QPalette::Button);
}

void TTwoJumper::paintEvent(QPaintEvent*) {
    ++paintCount_;
    const bool side = core::sideways(orientation_);
    const int w = side ? height() : width();
    const int h = side ? width() : height();
    core::JumperLook look;
    look.closed = closed_;
    look.baseColor = baseColor_;
    look.jumperColor = jumperColor_;
    look.pinColor = pinColor_;
    look.singleBorder = borderStyle_ == bsSingle;
    look.background = backgroundColour();
    // Drawn at the screen's resolution: the same figure, finer, at a scale factor above 1.
    const qreal dpr = devicePixelRatioF();
    drawing_ = core::drawJumperUpright(w, h, look, dpr);
    turned_ = core::turnJumper(drawing_, orientation_);
    turned_.setDevicePixelRatio(dpr);
    if (sizeSwapPending_) {
        sizeSwapPending_ = false;
        // A control read with its size and orientation together keeps its size at first paint.
        if (paintedOnce_)
            resize(height(), width()); // asks for another paint at the new size
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), turned_, QRectF(0, 0, width() * dpr, height() * dpr));
    if (hasFocus()) {
        // Over the glyph's edge, in the selection colour, whatever the style does about focus
        // frames: the glyph itself stays as drawn.
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    paintedOnce_ = true;
}

void TTwoJumper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            spaceDown_ = true;
        return; // held down, it clicks once
    }
    QWidget::keyPressEvent(event);
}

void TTwoJumper::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (spaceDown_) {
            spaceDown_ = false;
            Click(); // as a click does, on release
        }
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TTwoJumper::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Neighbouring jumpers overlap by a pixel or two: the focused one comes to the front so
    // that its whole frame shows, and goes back to its place in the stack afterwards.
    if (QWidget* parent = parentWidget()) {
        const QObjectList& siblings = parent->children();
        const qsizetype at = siblings.indexOf(this);
        stackedUnder_ = nullptr;
        for (qsizetype i = at + 1; i < siblings.size() && !stackedUnder_; ++i)
            if (siblings[i]->isWidgetType())
                stackedUnder_ = static_cast<QWidget*>(siblings[i]);
        if (stackedUnder_)
            raise();
    }
    update();
}

void TTwoJumper::focusOutEvent(QFocusEvent* event) {
    spaceDown_ = false;
    QWidget::focusOutEvent(event);
    if (stackedUnder_ && stackedUnder_->parentWidget() == parentWidget())
        stackUnder(stackedUnder_);
    stackedUnder_ = nullptr;
    update();
}

void TTwoJumper::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
    setup_mouse::down(this, event);
}

void TTwoJumper::mouseMoveEvent(QMouseEvent* event) {
    setup_mouse::move(this, event);
}

void TTwoJumper::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect()))
        Click(); // the click comes first, then the button's release
    setup_mouse::up(this, event);
}

void TTwoJumper::Click() {
    closed_ = !closed_;
    update();
    announceClosed();
    if (isExactClass(parentWidget(), "TRadioPanel")) {
        auto* panel = static_cast<TRadioPanel*>(parentWidget());
        if (panel->RadioEnabled)
            panel->SelectJumper(this);
    }
    if (OnClick)
        OnClick(this);
    emit clicked();
}
