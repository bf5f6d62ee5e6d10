#include "AboveAll.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace toolkit {
namespace {

// Raises the dialog once the window system shows it: a window manager may stack a window that
// the user clicked just before (the popup whose button opened the dialog) over it afterwards.
class RaiseWhenShown : public QObject {
public:
    explicit RaiseWhenShown(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::Show && dialog_->windowHandle())
            dialog_->windowHandle()->installEventFilter(this);
        else if (dialog_ && watched == dialog_->windowHandle() && event->type() == QEvent::Expose &&
                 dialog_->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            dialog_->raise();
            dialog_->activateWindow();
        }
        return false;
    }

private:
    QPointer<QWidget> dialog_;
};

} // namespace

void standAboveAll(QWidget* dialog) {
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    new RaiseWhenShown(dialog);
}

} // namespace toolkit
