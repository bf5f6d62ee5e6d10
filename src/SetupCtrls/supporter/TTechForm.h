#pragma once
// "Technical Support": how to reach the maker.

#include "TSupportWindow.h"

class QPlainTextEdit;
class QPushButton;

class TTechForm : public TSupportWindow {
    Q_OBJECT
public:
    explicit TTechForm(QWidget* owner) : TSupportWindow(owner) {}

    QPlainTextEdit* TechMemo = nullptr;
    QPushButton* CloseButton = nullptr;
};
