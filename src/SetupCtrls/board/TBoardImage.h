#pragma once
// The panel that shows the card photograph, holds the highlight spots as children and keeps
// itself centred in its window.

#include "ComponentRef.h"
#include "JumperGlyph.h"
#include "LeftClick.h"
#include "SetupEvents.h"
#include "TBoardHighlight.h"

#include <QEvent>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QPainter;

class TBoardImage : public QWidget {
    Q_OBJECT
    // Published with the defaults a form relies on; references by the component's name.
    Q_PROPERTY(QString First READ firstName WRITE setFirst)
    Q_PROPERTY(QString Menu READ menuName WRITE setMenu)
    Q_PROPERTY(bool CenterOnForm READ centerOnForm WRITE setCenterOnForm)
    Q_PROPERTY(bool Scale READ Scale WRITE setScale)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE setCenter)
    Q_PROPERTY(QPixmap Picture READ picturePixmap WRITE setPicturePixmap)
    Q_PROPERTY(bool Stretch READ Stretch WRITE setStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
public:
    // Sent by the help window's Start button: start the guided tour on First.
    static constexpr QEvent::Type WM_STARTTOUR = QEvent::Type(1186);

    explicit TBoardImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void setPicture(const QImage& picture);
    void setPicture(const QPixmap& picture) { setPicture(picture.toImage()); }
    QPixmap picturePixmap() const { return QPixmap::fromImage(picture_); }
    void setPicturePixmap(const QPixmap& picture) { setPicture(picture.toImage()); }
    bool Stretch() const { return stretch_; }
    void setStretch(bool value);
    bool Center() const { return center_; }
    void setCenter(bool value);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool value);
    bool Scale() const { return scale_; }
    void setScale(bool value);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool value);
    double AspectRatio() const { return aspectRatio_; }

    toolkit::ComponentRef<QMenuBar> Menu{this};
    toolkit::ComponentRef<TBoardHighlight> First{this};
    bool CenterOnForm = true;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    QString firstName() const { return First.name(); }
    void setFirst(const QString& name) { First.setName(name); }
    QString menuName() const { return Menu.name(); }
    void setMenu(const QString& name) { Menu.setName(name); }
    bool centerOnForm() const { return CenterOnForm; }
    void setCenterOnForm(bool value) { CenterOnForm = value; }

    int LayoutLeft() const { return layoutLeft_; }
    int LayoutTop() const { return layoutTop_; }

    core::Box PictureRect() const;
    void ApplyPicture();
    // Auto-size query: the picture's size for the proposed bounds.
    bool CanAutoSize(int& newWidth, int& newHeight) const;
    // No palettes on this window system: the query answers none.
    quintptr GetPalette() const { return 0; }

    // What the panel draws inside `area` (its own coordinates): the spots shade this.
    QImage renderArea(const QRect& area) const;
    // The same at a device pixel ratio: `area` in device pixels of the panel as painted.
    QImage renderDeviceArea(const QRect& area, qreal dpr) const;
    // What a panel with `picture` drawn at `rect` on `background` shows inside `area`, in
    // device pixels at `dpr`: the drawing of a picture the panel may no longer have.
    static QImage renderPictureArea(const QImage& picture, const core::Box& rect,
                                    const QColor& background, const QRect& area, qreal dpr);

    // The click (left button pressed and released over the panel): OnClick, then clicked().
    void Click();

    // The design-mode outline of a panel of `size`: dashed, 1 pixel, inside the bounds.
    static QImage designOutline(const QSize& size);

    bool isOpaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    int repaintRequests() const { return repaintRequests_; }

signals:
    // Emitted with the events of the same names, so a form can connect them.
    void clicked();
    void doubleClicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool paletteCheck() const { return false; }
    // Draws `picture` at `rect` (the panel's pixels) in device pixels at `dpr`, the panel's
    // device pixel `deviceOrigin` at the painter's origin.
    static void drawPicture(QPainter& p, const QImage& picture, const core::Box& rect, qreal dpr,
                            const QPoint& deviceOrigin);
    QSize outerSizeOfParent() const;

    QImage picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
    bool drawing_ = false;
    double aspectRatio_ = 1.0;
    bool scale_ = true;
    bool autoSize_ = true;
    bool layoutRecorded_ = false;
    int layoutLeft_ = 0;
    int layoutTop_ = 0;
    int repaintRequests_ = 0;
    toolkit::LeftClick click_;
};
