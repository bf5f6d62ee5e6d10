#pragma once
// A highlight spot as assistive technology sees it: a button named after its title, described
// by its option panel's text, that opens and pins its popup as its menu entry does.

#include <QAccessibleWidget>

class TBoardHighlight;

class TBoardHighlightAccessible : public QAccessibleWidget {
public:
    explicit TBoardHighlightAccessible(TBoardHighlight* spot);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    TBoardHighlight* spot() const;
};
