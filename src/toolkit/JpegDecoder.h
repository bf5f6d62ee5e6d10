#pragma once
// Decodes JPEG data (baseline or progressive) with libjpeg. Bad data is reported, never fatal.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace toolkit {

// Returns a Format_RGB32 image, or a null image with the decoder's message in `error`.
QImage decodeJpeg(const QByteArray& data, QString* error = nullptr);

} // namespace toolkit
