/*
 * Keeps anchored children in place as their parent widget is resized. setAnchors creates one
 * keeper per parent on demand, as a direct child of that parent, which watches the parent's resize
 * events. relayout places each child from the geometry and parent size recorded when setAnchors
 * was called, never from the last layout, so repeated resizes do not drift. An entry whose child
 * was deleted or moved to another parent is skipped in relayout and dropped at the next
 * setAnchors.
 */
#include "AnchorKeeper.h"

#include <QEvent>
#include <QWidget>

namespace toolkit {

AnchorKeeper::AnchorKeeper(QWidget* parent) : QObject(parent) {
    setObjectName(QStringLiteral("AnchorKeeper"));
    parent->installEventFilter(this);
}

void AnchorKeeper::setAnchors(QWidget* child, Anchors anchors) {
    QWidget* parent = child->parentWidget();
    if (!parent)
        return;
    auto* keeper = parent->findChild<AnchorKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new AnchorKeeper(parent);
    // Purge dead or reparented entries here, so the hash does not grow with children that come and
    // go.
    for (auto it = keeper->entries_.begin(); it != keeper->entries_.end();) {
        if (!it->child || it->child->parentWidget() != parent)
            it = keeper->entries_.erase(it);
        else
            ++it;
    }
    // Calling again for the same child replaces its entry and takes the present geometry as the
    // new base.
    keeper->entries_[child] = Entry{child, anchors, child->geometry(), parent->size()};
}

Anchors AnchorKeeper::anchors(const QWidget* child) {
    const QWidget* parent = child->parentWidget();
    if (!parent)
        return kDefaultAnchors;
    auto* keeper = parent->findChild<AnchorKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keeper || !keeper->entries_.contains(child))
        return kDefaultAnchors;
    return keeper->entries_.value(child).anchors;
}

bool AnchorKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parent())
        relayout();
    return false;
}

namespace {

// One axis: start position and length, the parent's start and present length.
void place(bool nearEdge, bool farEdge, int pos, int len, int parentStart, int parentNow,
           int& outPos, int& outLen) {
    outLen = len;
    if (nearEdge && farEdge) {
        outPos = pos;
        // Both edges anchored: the child stretches by the parent's growth, e.g. width 100 with the
        // parent going 400 to 500 gives 200, never below 0.
        outLen = std::max(0, len + parentNow - parentStart);
    } else if (nearEdge) {
        outPos = pos;
    } else if (farEdge) {
        // Far edge only: start 300 with the parent going 400 to 500 moves it to 400.
        outPos = pos + parentNow - parentStart;
    } else if (parentStart > 0) {
        // Keep the centre at the same fraction of the parent.
        const double centre = (pos + len / 2.0) * parentNow / parentStart;
        // E.g. start 150, length 100, parent 400 to 800: the centre 200 becomes 400, so the start
        // is 350.
        outPos = int(centre - len / 2.0);
    } else {
        outPos = pos;
    }
}

} // namespace

void AnchorKeeper::relayout() {
    auto* parentWidget = static_cast<QWidget*>(parent());
    const QSize now = parentWidget->size();
    for (const Entry& e : std::as_const(entries_)) {
        if (!e.child || e.child->parentWidget() != parentWidget)
            continue;
        int x, w, y, h;
        place(e.anchors & akLeft, e.anchors & akRight, e.start.x(), e.start.width(),
              e.parentStart.width(), now.width(), x, w);
        place(e.anchors & akTop, e.anchors & akBottom, e.start.y(), e.start.height(),
              e.parentStart.height(), now.height(), y, h);
        e.child->setGeometry(x, y, w, h);
    }
}

} // namespace toolkit
