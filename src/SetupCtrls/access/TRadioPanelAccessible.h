#pragma once
// An option panel as assistive technology sees it: a grouping named after the popup that shows
// it.

#include <QAccessibleWidget>

class TRadioPanel;

class TRadioPanelAccessible : public QAccessibleWidget {
public:
    explicit TRadioPanelAccessible(TRadioPanel* panel);

    QString text(QAccessible::Text t) const override;
};
