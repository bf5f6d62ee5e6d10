#pragma once
// Common ground of the supporter's windows: an ordinary sizeable stay-on-top window whose close
// only hides it, with default (Enter) and cancel (Escape) buttons.

#include <QDialog>
#include <QPointer>

class QPushButton;

class TSupportWindow : public QDialog {
    Q_OBJECT
public:
    explicit TSupportWindow(QWidget* owner);

    QPointer<QPushButton> DefaultButton;
    QPointer<QPushButton> CancelButton;
    // A multi-line box with the focus keeps Enter and Escape for itself.
    QPointer<QWidget> KeepsKeys;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
