/*
 * Chooses where to put a window in an area by trying eight candidate top-left points, corners
 * before the middles of the sides. It keeps the one whose frame covers least of the rectangles to
 * avoid, then least of those better avoided, and stops at the first candidate that covers neither.
 */
#include "WindowPlace.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace core {

namespace {

qint64 coveredBy(const QRect& window, const QList<QRect>& rects) {
    qint64 covered = 0;
    for (const QRect& r : rects) {
        const QRect both = window.intersected(r);
        // Areas are summed per rectangle, so a spot under two overlapping rectangles counts twice;
        // a rectangle that misses the window gives an empty intersection and adds 0.
        covered += qint64(both.width()) * both.height();
    }
    return covered;
}

} // namespace

QPoint clearPlace(const QRect& area, const QSize& frame, const QList<QRect>& avoid) {
    return clearPlace(area, frame, avoid, {});
}

QPoint clearPlace(const QRect& area, const QSize& frame, const QList<QRect>& avoid,
                  const QList<QRect>& ratherAvoid) {
    const int left = area.left();
    const int top = area.top();
    // A frame larger than the area is pinned to the area's left or top edge. For example, area
    // 1000×800 with frame 300×200 gives right 700, bottom 600 and middles 350, 300.
    const int right = std::max(left, area.left() + area.width() - frame.width());
    const int bottom = std::max(top, area.top() + area.height() - frame.height());
    const int middleX = left + (right - left) / 2;
    const int middleY = top + (bottom - top) / 2;
    const QPoint places[] = {{right, bottom},  {left, bottom},  {right, top},      {left, top},
                             {right, middleY}, {left, middleY}, {middleX, bottom}, {middleX, top}};
    QPoint best = places[0];
    std::pair<qint64, qint64> least{LLONG_MAX, LLONG_MAX};
    for (const QPoint& at : places) {
        const QRect window(at, frame);
        const std::pair<qint64, qint64> covered{coveredBy(window, avoid),
                                                coveredBy(window, ratherAvoid)};
        // Pairs compare the avoid coverage first and ratherAvoid only on a tie. The strict < keeps
        // the earlier candidate among equals, so bottom-right wins a full tie.
        if (covered < least) {
            least = covered;
            best = at;
        }
        if (covered == std::pair<qint64, qint64>{0, 0})
            break;
    }
    return best;
}

} // namespace core
