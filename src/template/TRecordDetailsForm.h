#pragma once
// "Record Details": who calibrated, with what reference, in what conditions, and which card.
// Everything but the card's asset number is remembered for the next run.

#include "CalibrationRecord.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class TRecordDetailsForm : public QDialog {
    Q_OBJECT
public:
    // `runDate` is the day of the run, against which the due date is checked.
    TRecordDetailsForm(const core::RecordDetails& details, const QDate& runDate,
                       QWidget* parent = nullptr);

    QLineEdit* TechnicianEdit = nullptr;
    QLineEdit* CalibratorModelEdit = nullptr;
    QLineEdit* CalibratorSerialEdit = nullptr;
    QCheckBox* DueGiven = nullptr;
    QDateEdit* CalibratorDueEdit = nullptr;
    QLabel* OverdueLabel = nullptr;
    QLineEdit* AmbientEdit = nullptr;
    QLineEdit* AssetEdit = nullptr;

    core::RecordDetails details() const;

    // What the last run left (the asset number is never kept).
    static core::RecordDetails stored();
    static void store(const core::RecordDetails& details);

private:
    void updateOverdue();
    QDate runDate_;
};
