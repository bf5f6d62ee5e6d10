#include "TSupportWindow.h"

#include "WindowPlace.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TSupportWindow::TSupportWindow(QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setSizeGripEnabled(false);
    setProperty("Tag", 0); // a form of the program, as the popups are
}

void TSupportWindow::reject() {
    // Escape acts as the cancel button, whatever that button does.
    if (CancelButton)
        CancelButton->click();
}

void TSupportWindow::closeEvent(QCloseEvent* event) {
    event->accept(); // the title bar's close only hides; the window is built once
}

void TSupportWindow::showEvent(QShowEvent* event) {
    // Not centred over the owner as a dialog would be: a window never placed explicitly goes
    // where the window manager puts it (the help window places itself the first time).
    QWidget::showEvent(event);
    if (KeepClearOf && !placed_) {
        placed_ = true;
        placeClear();
    }
}

void TSupportWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    placeAgainWithTheFrame();
}

void TSupportWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeAgainWithTheFrame();
}

QMargins TSupportWindow::frameMargins() const {
    if (const QWindow* w = windowHandle(); w && !w->frameMargins().isNull())
        return w->frameMargins();
    // Not framed yet: the owner's frame, a title bar and borders at least.
    QMargins m;
    if (const QWidget* owner = parentWidget(); owner && owner->window()->windowHandle())
        m = owner->window()->windowHandle()->frameMargins();
    return QMargins(std::max(m.left(), 4), std::max(m.top(), 30), std::max(m.right(), 4),
                    std::max(m.bottom(), 8));
}

void TSupportWindow::placeClear() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QMargins m = frameMargins();
    estimated_ = m;
    const QSize frame = size().grownBy(m);
    const QPoint at = core::clearPlace(screen->availableGeometry(), frame, KeepClearOf());
    // The client area inside that frame: a frame moved to a place lands where the window
    // manager's gravity puts it.
    setGeometry(QRect(at + QPoint(m.left(), m.top()), size()));
}

void TSupportWindow::placeAgainWithTheFrame() {
    if (!placed_ || framePlaced_ || !isVisible() || !windowHandle() ||
        windowHandle()->frameMargins().isNull())
        return;
    framePlaced_ = true;
    if (windowHandle()->frameMargins() != estimated_)
        placeClear();
}

void TSupportWindow::keyPressEvent(QKeyEvent* event) {
    if (KeepsKeys && KeepsKeys->hasFocus()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && DefaultButton) {
        DefaultButton->click();
        return;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
