/*
 * Lists families named by the card page with installed near-metric replacements, and registers
 * them with Qt's font matching.
 */
#include "FontSubstitutes.h"

#include <QFont>

namespace toolkit {

const std::vector<std::pair<QString, QString>>& fontSubstitutes() {
    static const std::vector<std::pair<QString, QString>> pairs{
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
    };
    return pairs;
}

void installFontSubstitutes() {
    // Each pair adds its substitute to the family's substitution list.
    for (const auto& [family, substitute] : fontSubstitutes())
        QFont::insertSubstitution(family, substitute);
}

} // namespace toolkit
