#pragma once
// Arithmetic of the board image panel.

#include "JumperGlyph.h"

namespace core {

// Where the picture is drawn inside a panel of the given size.
Box pictureRect(bool stretch, bool center, int panelW, int panelH, int picW, int picH);

// Offset that centres `own` in `parent` ("div" truncating toward zero).
inline int centredOffset(int parent, int own) {
    return (parent - own) / 2;
}

// Height that keeps the picture's aspect ratio, halves to the even neighbour.
int scaledHeight(int width, double aspectRatio);

} // namespace core
