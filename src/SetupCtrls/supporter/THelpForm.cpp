/*
 * Runs the help window: Start hides it and sends the tour-start event to the first board image
 * among the main window's client children, while showOnce centres the window over its owner on the
 * first showing only.
 */
#include "THelpForm.h"

#include "TBoardImage.h"

#include <QCoreApplication>
#include <QMainWindow>

THelpForm::THelpForm(QWidget* owner) : TSupportWindow(owner) {
}

void THelpForm::StartButtonClick(QObject*) {
    hide();
    QWidget* main = parentWidget();
    if (!main)
        return;
    // The board image lies in the main window's client area.
    QWidget* client = main;
    if (auto* mw = qobject_cast<QMainWindow*>(main); mw && mw->centralWidget())
        client = mw->centralWidget();
    // Only direct children are searched; with no board image there, the click just hides the
    // window.
    for (QObject* child : client->children()) {
        if (auto* board = qobject_cast<TBoardImage*>(child)) {
            QEvent tour(TBoardImage::WM_STARTTOUR);
            QCoreApplication::sendEvent(board, &tour);
            return;
        }
    }
}

void THelpForm::showOnce() {
    if (!shownBefore_) {
        shownBefore_ = true;
        if (QWidget* main = parentWidget()) {
            const QRect outer = main->frameGeometry();
            QRect frame = frameGeometry();
            frame.moveCenter(outer.center());
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
}
