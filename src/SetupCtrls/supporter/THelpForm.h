#pragma once
// "How to use this program": the formatted introduction and the Start button of the tour.

#include "TSupportWindow.h"

class QLabel;
class QPushButton;
class QTextEdit;

class THelpForm : public TSupportWindow {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* owner);

    QTextEdit* HelpRich = nullptr;
    QLabel* HelpLabel = nullptr;
    QPushButton* CloseButton = nullptr; // declared, never built
    QPushButton* StartButton = nullptr;

    void StartButtonClick(QObject* sender);
    // The first showing centres the window over the main window; later ones keep its place.
    void showOnce();

private:
    bool shownBefore_ = false;
};
