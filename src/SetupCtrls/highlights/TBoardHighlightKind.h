#pragma once
// The ring colour, opacities and menu of each highlight kind, shared by the spot and its menus.

#include "TBoardHighlight.h"

#include <QRgb>
#include <QStringList>

namespace highlight_kind {

struct Kind {
    QRgb colour;
    float idle, hot, bright;
    const char* menuCaption;
    const char* menuStem;
    QStringList insertBefore;
};

const Kind& kindOf(THighlightType t);

} // namespace highlight_kind
