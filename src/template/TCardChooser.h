#pragma once
// Asks which card a calibration run is to be taken on, when more than one card can be.

#include "CalibrationCard.h"

#include <QDialog>
#include <QList>

class QLabel;
class QListWidget;
class QPushButton;

class TCardChooser : public QDialog {
    Q_OBJECT
public:
    // `selected` is the row selected at first, so that Enter takes it.
    TCardChooser(const QList<core::CalibrationCard>& cards, int selected, QWidget* parent);

    // The row chosen, -1 for none.
    int chosen() const;

    QLabel* Prompt = nullptr;
    QListWidget* CardList = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
