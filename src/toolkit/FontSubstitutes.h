#pragma once
// The card page names fonts of another desktop. Each is mapped to an installed font of nearly
// the same metrics, so that texts laid out for it fit: "MS Sans Serif" and "Tahoma" to
// Liberation Sans (fonts-liberation2, Arial's metrics), "Verdana" to DejaVu Sans
// (fonts-dejavu-core, Verdana's metrics). A machine that has the named family uses it.

#include <QString>
#include <utility>
#include <vector>

namespace toolkit {

// The pairs (family asked for, family used instead).
const std::vector<std::pair<QString, QString>>& fontSubstitutes();

// Makes the substitutes known to the font matching; call once the application object exists.
void installFontSubstitutes();

} // namespace toolkit
