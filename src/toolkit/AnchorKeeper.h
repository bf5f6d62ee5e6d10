#pragma once
// Anchors: a child keeps the distance of each anchored edge to its parent's matching edge when
// the parent is resized. With neither horizontal edge anchored it keeps its relative horizontal
// place (so a centred button stays centred); likewise vertically.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace toolkit {

enum Anchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using Anchors = int;
constexpr Anchors kDefaultAnchors = akLeft | akTop;

class AnchorKeeper : public QObject {
    Q_OBJECT
public:
    // Records the child's present distances to its parent's edges.
    static void setAnchors(QWidget* child, Anchors anchors);
    static Anchors anchors(const QWidget* child);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AnchorKeeper(QWidget* parent);
    struct Entry {
        QPointer<QWidget> child;
        Anchors anchors = kDefaultAnchors;
        QRect start;
        QSize parentStart;
    };
    void relayout();
    QHash<const QWidget*, Entry> entries_;
};

} // namespace toolkit
