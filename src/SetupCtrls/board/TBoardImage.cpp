#include "TBoardImage.h"

#include "BoardGeometry.h"
#include "DesignMode.h"
#include "GdiCanvas.h"
#include "Rounding.h"
#include "TBoardHighlight.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

TBoardImage::TBoardImage(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setMouseTracking(true); // OnMouseMove also while no button is held
}

void TBoardImage::setPicture(const QImage& picture) {
    picture_ = picture;
    scaled_ = QImage();
    ApplyPicture();
}

void TBoardImage::setStretch(bool value) {
    if (stretch_ == value)
        return;
    stretch_ = value;
    ApplyPicture();
}

void TBoardImage::setCenter(bool value) {
    if (center_ == value)
        return;
    center_ = value;
    ApplyPicture();
}

void TBoardImage::setTransparent(bool value) {
    if (transparent_ == value)
        return;
    transparent_ = value;
    ApplyPicture();
}

void TBoardImage::setScale(bool value) {
    if (scale_ == value)
        return;
    scale_ = value;
    ApplyPicture();
}

void TBoardImage::setAutoSize(bool value) {
    if (autoSize_ == value)
        return;
    autoSize_ = value;
    ApplyPicture();
}

core::Box TBoardImage::PictureRect() const {
    return core::pictureRect(stretch_, center_, width(), height(), picture_.width(),
                             picture_.height());
}

void TBoardImage::ApplyPicture() {
    const int pw = picture_.width(), ph = picture_.height();
    if (pw > 0 && ph > 0)
        aspectRatio_ = double(ph) / double(pw);
    if (autoSize_ && pw > 0 && ph > 0) {
        int w = width(), h = height();
        if (CanAutoSize(w, h))
            resize(w, h);
    }
    if (!picture_.isNull()) {
        // Opaque: the photograph covers the panel, so no background erase (no flicker).
        const bool covers = stretch_ || (pw >= width() && ph >= height());
        setAttribute(Qt::WA_OpaquePaintEvent, !transparent_ && covers);
        if (paletteCheck() && drawing_)
            repaint();
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    if (!drawing_) {
        ++repaintRequests_;
        update();
    }
}

bool TBoardImage::CanAutoSize(int& newWidth, int& newHeight) const {
    const int pw = picture_.width(), ph = picture_.height();
    // An empty picture in the designer leaves the size alone, so the panel can still be drawn.
    if (toolkit::inDesignMode(this) && (pw <= 0 || ph <= 0))
        return true;
    newWidth = pw;
    newHeight = ph;
    return true;
}

QSize TBoardImage::outerSizeOfParent() const {
    QWidget* parent = parentWidget();
    if (!parent)
        return size();
    // A window's client area stands for the window: its outer size includes frame and menu.
    QWidget* window = parent->window();
    auto* main = qobject_cast<QMainWindow*>(window);
    if (parent == window || (main && main->centralWidget() == parent))
        return window->frameGeometry().size();
    return parent->size();
}

bool TBoardImage::event(QEvent* event) {
    if (event->type() == WM_STARTTOUR) {
        if (TBoardHighlight* first = First) {
            first->PointerEnter(false);
            first->Click();
            first->PointerLeave(false);
        }
        return true;
    }
    return QWidget::event(event);
}

const QImage& TBoardImage::scaledPicture(qreal dpr) const {
    const core::Box r = PictureRect();
    const QSize size(r.r - r.l, r.b - r.t);
    if (picture_.isNull() || size.isEmpty()) {
        scaled_ = QImage();
        return scaled_;
    }
    // Scaled once to the device pixels it covers, so a scale factor above 1 gets the
    // photograph's own detail rather than an enlargement of the 1:1 drawing.
    const QSize device(qRound(size.width() * dpr), qRound(size.height() * dpr));
    if (scaled_.size() != device || scaled_.devicePixelRatio() != dpr) {
        scaled_ = device == picture_.size()
                      ? picture_
                      : picture_.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(dpr);
    }
    return scaled_;
}

QImage TBoardImage::renderArea(const QRect& area) const {
    return renderDeviceArea(area, 1.0);
}

QImage TBoardImage::renderDeviceArea(const QRect& area, qreal dpr) const {
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Button));
    QImage device = scaledPicture(dpr);
    if (!device.isNull()) {
        // Device pixels onto device pixels: an exact copy at any ratio.
        device.setDevicePixelRatio(1.0);
        const core::Box r = PictureRect();
        QPainter p(&out);
        p.drawImage(QPoint(qRound(r.l * dpr), qRound(r.t * dpr)) - area.topLeft(), device);
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

void TBoardImage::paintEvent(QPaintEvent*) {
    if (!layoutRecorded_) {
        layoutLeft_ = x();
        layoutTop_ = y();
        layoutRecorded_ = true;
    }
    const bool design = toolkit::inDesignMode(this);
    if (CenterOnForm && !design && parentWidget()) {
        const QSize outer = outerSizeOfParent();
        const QPoint centred(core::centredOffset(outer.width(), width()),
                             core::centredOffset(outer.height(), height()));
        // Moved once this paint is done: a move inside the paint would leave the newly
        // uncovered part of the panel unpainted.
        if (centred != pos())
            QMetaObject::invokeMethod(
                this, [this, centred] { move(centred); }, Qt::QueuedConnection);
    }
    QPainter p(this);
    if (design) {
        if (scale_) {
            const int h = int(toolkit::roundHalfEven(width() * aspectRatio_));
            if (h != height())
                resize(width(), h); // asks for another paint at the new height
        }
        p.drawImage(QPointF(0, 0), designOutline(size()));
    }
    const bool saved = drawing_;
    drawing_ = true;
    const QImage& picture = scaledPicture(devicePixelRatioF());
    if (!picture.isNull()) {
        const core::Box r = PictureRect();
        p.drawImage(QPointF(r.l, r.t), picture);
    }
    drawing_ = saved;
}

QImage TBoardImage::designOutline(const QSize& size) {
    // A dashed 1-pixel rectangle in the pen's default black, inside the panel's bounds; what lies
    // between the dashes stays transparent, so the panel's background shows there.
    QImage outline(size, QImage::Format_ARGB32);
    outline.fill(Qt::transparent);
    toolkit::GdiCanvas(outline).dashedRectangle(0, 0, size.width(), size.height(), Qt::black);
    return outline;
}

void TBoardImage::Click() {
    if (OnClick)
        OnClick(this);
    emit clicked();
}

void TBoardImage::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
    const QPoint at = event->position().toPoint();
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
    emit mouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TBoardImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnMouseMove)
        OnMouseMove(this, event->buttons(), event->modifiers(), at.x(), at.y());
    emit mouseMove(event->buttons(), event->modifiers(), at.x(), at.y());
}

void TBoardImage::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect()))
        Click(); // the click comes first, then the button's release
    const QPoint at = event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), at.x(), at.y());
    emit mouseUp(event->button(), event->modifiers(), at.x(), at.y());
}

void TBoardImage::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: the double-click event, then the press as usual.
    if (event->button() == Qt::LeftButton) {
        if (OnDblClick)
            OnDblClick(this);
        emit doubleClicked();
    }
    mousePressEvent(event);
}
