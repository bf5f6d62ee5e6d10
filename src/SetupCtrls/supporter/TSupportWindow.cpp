#include "TSupportWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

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
