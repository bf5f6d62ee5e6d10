#pragma once
// Where a secondary window opens: clear of what the user is working with.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace core {

// The top-left corner for a window of outer size `frame` within `area` (the screen's available
// area) where it covers none of `avoid`. Tried in this order: the bottom-right corner, the
// bottom-left, the top-right, the top-left, then the middles of the right, left, bottom and top
// edges. Where each place covers something, the one that covers the least area (the first of
// equals); a window larger than `area` keeps its top-left corner in it.
QPoint clearPlace(const QRect& area, const QSize& frame, const QList<QRect>& avoid);
// The same with a second list that counts only between places that cover equally much of
// `avoid`: what the window would rather not cover.
QPoint clearPlace(const QRect& area, const QSize& frame, const QList<QRect>& avoid,
                  const QList<QRect>& ratherAvoid);

} // namespace core
