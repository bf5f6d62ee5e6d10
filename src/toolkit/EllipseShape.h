#pragma once
// A shape control showing an unfilled ellipse with a thick outline.

#include <QColor>
#include <QWidget>

namespace toolkit {

class EllipseShape : public QWidget {
    Q_OBJECT
public:
    explicit EllipseShape(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QColor penColor{255, 0, 0};
    int penWidth = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace toolkit
