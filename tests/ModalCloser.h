/*
 * Polls every 5 ms for the active modal widget; when it is a message box, it records the text and
 * clicks the button for answer_, or rejects the box if it has none. The timer keeps firing inside
 * the box's own event loop.
 */
#pragma once
// Answers every modal box that opens while it lives, recording their texts.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class ModalCloser : public QObject {
public:
    explicit ModalCloser(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            if (QAbstractButton* b = box->button(answer_))
                b->click();
            else
                box->reject();
        });
        timer_.start();
    }

    QStringList texts;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};
