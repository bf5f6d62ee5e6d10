#include "TBoardImage.h"

#include "BoardGeometry.h"
#include "TBoardHighlight.h"

#include <QMainWindow>
#include <QPainter>

TBoardImage::TBoardImage(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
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
    if (picture_.width() > 0 && picture_.height() > 0) {
        newWidth = picture_.width();
        newHeight = picture_.height();
    }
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
    if (CenterOnForm && parentWidget()) {
        const QSize outer = outerSizeOfParent();
        const QPoint centred(core::centredOffset(outer.width(), width()),
                             core::centredOffset(outer.height(), height()));
        // Moved once this paint is done: a move inside the paint would leave the newly
        // uncovered part of the panel unpainted.
        if (centred != pos())
            QMetaObject::invokeMethod(
                this, [this, centred] { move(centred); }, Qt::QueuedConnection);
    }
    const bool saved = drawing_;
    drawing_ = true;
    if (!picture_.isNull()) {
        QPainter p(this);
        // At a fractional ratio the panel can start between two device pixels of its window;
        // the photograph starts at the one its position rounds to, as the spots take it.
        const QPointF origin = p.deviceTransform().map(QPointF(0, 0));
        p.translate((qRound(origin.x()) - origin.x()) / devicePixelRatioF(),
                    (qRound(origin.y()) - origin.y()) / devicePixelRatioF());
        drawPicture(p, picture_, PictureRect(), devicePixelRatioF(), QPoint());
    }
    drawing_ = saved;
}
