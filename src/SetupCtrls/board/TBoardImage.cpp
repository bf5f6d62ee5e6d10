#include "TBoardImage.h"

#include "BoardGeometry.h"
#include "DesignMode.h"
#include "GdiCanvas.h"
#include "Rounding.h"
#include "SetupMouse.h"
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

void TBoardImage::drawPicture(QPainter& p, const QImage& picture, const core::Box& rect, qreal dpr,
                              const QPoint& deviceOrigin) {
    const QSize size(rect.r - rect.l, rect.b - rect.t);
    if (picture.isNull() || size.isEmpty())
        return;
    // In device pixels, from the photograph itself: a scale factor above 1 gets its own detail
    // rather than an enlargement of the 1:1 drawing, and no scaled copy is kept beside it.
    const QRect device(QPoint(qRound(rect.l * dpr), qRound(rect.t * dpr)) - deviceOrigin,
                       QSize(qRound(size.width() * dpr), qRound(size.height() * dpr)));
    p.save();
    p.scale(1 / p.device()->devicePixelRatioF(), 1 / p.device()->devicePixelRatioF());
    p.setRenderHint(QPainter::SmoothPixmapTransform, device.size() != picture.size());
    p.drawImage(device, picture);
    p.restore();
}

QImage TBoardImage::renderArea(const QRect& area) const {
    return renderDeviceArea(area, 1.0);
}

QImage TBoardImage::renderDeviceArea(const QRect& area, qreal dpr) const {
    return renderPictureArea(picture_, PictureRect(), palette().color(QPalette::Button), area, dpr);
}

QImage TBoardImage::renderPictureArea(const QImage& picture, const core::Box& rect,
                                      const QColor& background, const QRect& area, qreal dpr) {
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(background);
    {
        QPainter p(&out);
        drawPicture(p, picture, rect, dpr, area.topLeft());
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
    if (!picture_.isNull()) {
        p.save();
        // At a fractional ratio the panel can start between two device pixels of its window;
        // the photograph starts at the one its position rounds to, as the spots take it.
        const QPointF origin = p.deviceTransform().map(QPointF(0, 0));
        p.translate((qRound(origin.x()) - origin.x()) / devicePixelRatioF(),
                    (qRound(origin.y()) - origin.y()) / devicePixelRatioF());
        drawPicture(p, picture_, PictureRect(), devicePixelRatioF(), QPoint());
        p.restore();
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
    setup_mouse::down(this, event);
}

void TBoardImage::mouseMoveEvent(QMouseEvent* event) {
    setup_mouse::move(this, event);
}

void TBoardImage::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect()))
        Click(); // the click comes first, then the button's release
    setup_mouse::up(this, event);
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
