#pragma once
// A small RTF reader: enough of the format for formatted help texts (fonts, colours, bold,
// sizes, paragraphs, escapes). Unknown control words and destinations are skipped; malformed
// input ends cleanly.

#include <QByteArray>

class QTextDocument;

namespace core {

void readRtf(const QByteArray& rtf, QTextDocument& document);

} // namespace core
