#include "EllipseShape.h"

#include <QPainter>

namespace toolkit {

void EllipseShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(penColor, penWidth));
    p.setBrush(Qt::NoBrush);
    const qreal inset = penWidth / 2.0; // the outline stays inside the control
    p.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

} // namespace toolkit
