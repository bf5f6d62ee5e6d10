#pragma once
// Common ground of the supporter's windows: an ordinary sizeable stay-on-top window whose close
// only hides it, with default (Enter) and cancel (Escape) buttons.

#include <QDialog>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>

#include <functional>

class QPushButton;

class TSupportWindow : public QDialog {
    Q_OBJECT
public:
    explicit TSupportWindow(QWidget* owner);

    QPointer<QPushButton> DefaultButton;
    QPointer<QPushButton> CancelButton;
    // A multi-line box with the focus keeps Enter and Escape for itself.
    QPointer<QWidget> KeepsKeys;

    // What the window leaves clear where it first opens (screen rectangles): it takes the first
    // place of its screen's available area that covers none of them. Unset, the window manager
    // places it.
    std::function<QList<QRect>()> KeepClearOf;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QMargins frameMargins() const;
    void placeClear();
    // Placed once the frame is known: before, its size was estimated.
    void placeAgainWithTheFrame();
    bool placed_ = false;
    bool framePlaced_ = false;
    QMargins estimated_;
};
