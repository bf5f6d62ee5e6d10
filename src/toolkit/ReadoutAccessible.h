#pragma once
// A ReadoutLabel, a live reading or a judgement of it, as assistive technology sees it: named
// after what it shows ("Reading in counts"), its present text as the description ("No reading"
// while it shows none), and while it shows a number that number as its value.

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <optional>

class QLabel;

namespace toolkit {

class ReadoutAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    enum class Kind { Number, Text };

    explicit ReadoutAccessible(QLabel* label);

    // Names a readout and says whether it shows a number.
    static void mark(QLabel* label, const QString& name, Kind kind);
    // The number a numeric readout shows now, if it shows one.
    static std::optional<double> shownNumber(const QLabel* label);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    const QLabel* label() const;
};

} // namespace toolkit
