#pragma once
// The calibration record on file: a one-page PDF certificate and a CSV of the same name.

#include "CalibrationRecord.h"

#include <QString>

namespace core {

// "x.pdf" gives "x.csv"; a name without the .pdf suffix gets ".csv" added.
QString csvPathFor(const QString& pdfPath);

// Writes the certificate to `pdfPath` and the CSV beside it; on failure says why in `error`.
bool writeCalibrationRecord(const CalibrationRecord& record, const QString& pdfPath,
                            QString* error);

} // namespace core
