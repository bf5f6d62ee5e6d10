#pragma once
// Keeps a label sized to its text: at once, when it is shown, when its font changes and when
// its text changes while it is on screen. Owned by the label.

#include "TextFit.h"

#include <QObject>
#include <QSize>

class QLabel;

namespace toolkit {

class LabelFitter : public QObject {
    Q_OBJECT
public:
    LabelFitter(QLabel* label, LabelSizing sizing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QLabel* label_;
    LabelSizing sizing_;
    QSize laidOut_;
};

} // namespace toolkit
