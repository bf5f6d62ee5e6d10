#pragma once
// A multi-turn trim pot drawn from above: a square body and a slotted screw that turns as the
// value changes, a full turn every `stepsPerTurn` steps. Dragged round with the pointer it turns
// as far as the pointer goes round it; the wheel turns it a small step a notch; the arrow keys
// turn it a small step, Page Up and Page Down a large one, Home and End to the end stops.

#include <QDial>

namespace toolkit {

class TrimPotDial : public QDial {
    Q_OBJECT
public:
    explicit TrimPotDial(QWidget* parent = nullptr);

    void setStepsPerTurn(int steps);
    int stepsPerTurn() const { return stepsPerTurn_; }
    // The screw slot's angle in degrees, clockwise from twelve o'clock, 0 up to 360.
    double slotAngle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Degrees, clockwise from twelve o'clock, of `at` seen from the centre.
    double angleAt(const QPointF& at) const;
    void turnBy(double steps);

    int stepsPerTurn_ = 100;
    bool dragging_ = false;
    double lastAngle_ = 0;
    double stepCarry_ = 0; // part of a step turned but not yet taken
    int wheelCarry_ = 0;   // eighths of a degree of wheel turned but not yet a notch
};

} // namespace toolkit
