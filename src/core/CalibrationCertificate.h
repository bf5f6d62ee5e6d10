#pragma once
// The calibration record on file: a one-page PDF certificate and a CSV of the same name.

#include "CalibrationRecord.h"

#include <QString>

namespace core {

// The certificate's name for the name the user chose: it always ends in ".pdf", and a chosen
// "x.csv" gives "x.pdf", so that the CSV is never written where the PDF was meant to be.
QString pdfPathFor(const QString& chosenPath);
// "x.pdf" gives "x.csv"; a name without the .pdf suffix gets ".csv" added.
QString csvPathFor(const QString& pdfPath);

// Writes the certificate to pdfPathFor(`chosenPath`) and the CSV beside it, both or neither; on
// failure says why in `error`.
// `issued` is the time the record carries as its issue.
bool writeCalibrationRecord(const CalibrationRecord& record, const QString& chosenPath,
                            const QDateTime& issued, QString* error);

} // namespace core
