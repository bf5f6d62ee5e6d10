#pragma once
// A jumper as assistive technology sees it: a check box named after the jumper, checked while
// the shunt cap is fitted, toggled as a click does.

#include <QAccessibleWidget>

class TTwoJumper;

class TTwoJumperAccessible : public QAccessibleWidget {
public:
    explicit TTwoJumperAccessible(TTwoJumper* jumper);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    TTwoJumper* jumper() const;
};
