/*
 * A support window with the installed-cards text box and Close button, both null until assigned.
 */
#pragma once
// The installed-cards list.

#include "TSupportWindow.h"

class QPlainTextEdit;
class QPushButton;

class TPCIForm : public TSupportWindow {
    Q_OBJECT
public:
    explicit TPCIForm(QWidget* owner) : TSupportWindow(owner) {}

    QPlainTextEdit* PCIMemo = nullptr;
    QPushButton* CloseButton = nullptr;
};
