#pragma once
// A two-pin jumper of the card as seen from above; clicking it fits or removes the shunt cap.

#include "JumperGlyph.h"
#include "LeftClick.h"
#include "SetupEvents.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

class TTwoJumper : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Closed READ Closed WRITE setClosed)
    Q_PROPERTY(QColor BaseColor READ BaseColor WRITE setBaseColor)
    Q_PROPERTY(QColor PinColor READ PinColor WRITE setPinColor)
    Q_PROPERTY(QColor JumperColor READ JumperColor WRITE setJumperColor)
    Q_PROPERTY(core::TOrientationType Orientation READ Orientation WRITE setOrientation)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    enum TBorderStyle { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)

    explicit TTwoJumper(QWidget* parent = nullptr);

    bool Closed() const { return closed_; }
    void setClosed(bool value);
    core::TOrientationType Orientation() const { return orientation_; }
    void setOrientation(core::TOrientationType value);
    QColor BaseColor() const { return baseColor_; }
    void setBaseColor(const QColor& value);
    QColor JumperColor() const { return jumperColor_; }
    void setJumperColor(const QColor& value);
    QColor PinColor() const { return pinColor_; }
    void setPinColor(const QColor& value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void setBorderStyle(TBorderStyle value);

    int Tag = 0;
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    int tag() const { return Tag; }
    void setTag(int value) { Tag = value; }

    // The click: toggle, radio rule of a TRadioPanel parent, then OnClick.
    void Click();

    // The glyph exactly as the last paint put it on screen.
    const QImage& turnedSurface() const { return turned_; }
    int paintCount() const { return paintCount_; }

signals:
    // Emitted with the events of the same names, so a form can connect them.
    void clicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The keyboard: Tab reaches the jumper, Space clicks it.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Tells assistive technology that the shunt cap was fitted or removed.
    void announceClosed();

    QColor backgroundColour() const;

    core::TOrientationType orientation_ = core::otUp;
    bool closed_ = false;
    QImage turned_;
    QImage drawing_;
    bool sizeSwapPending_ = false;
    bool paintedOnce_ = false;
    QColor baseColor_{128, 128, 128};
    QColor jumperColor_{128, 0, 0};
    QColor pinColor_{255, 255, 0};
    TBorderStyle borderStyle_ = bsSingle;
    toolkit::LeftClick click_;
    bool spaceDown_ = false;
    QPointer<QWidget> stackedUnder_; // the sibling it was below before the focus raised it
    int paintCount_ = 0;
};
