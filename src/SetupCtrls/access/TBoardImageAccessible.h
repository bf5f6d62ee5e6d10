#pragma once
// The card photograph as assistive technology sees it: a graphic named after the card, whose
// children are its spots.

#include <QAccessibleWidget>

class TBoardImage;

class TBoardImageAccessible : public QAccessibleWidget {
public:
    explicit TBoardImageAccessible(TBoardImage* image);

    QString text(QAccessible::Text t) const override;
};
