/*
 * Gives readout labels an accessible interface that takes its name, description and value from a
 * marker property set by mark and from the label's shown text. shownNumber is the single test of
 * whether a number is on show. The description, the value interface and the value getters all go
 * through it, so they agree as the text changes.
 */
#include "ReadoutAccessible.h"

#include <QLabel>
#include <QLocale>
#include <QTextDocumentFragment>

namespace toolkit {

namespace {

// The property name shared by mark and the readers; a label that was never marked lacks the
// property and gets the base description.
const char* const kReadoutKind = "accessibleReadout"; // "number" or "text"

} // namespace

ReadoutAccessible::ReadoutAccessible(QLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {
}

void ReadoutAccessible::mark(QLabel* label, const QString& name, Kind kind) {
    label->setAccessibleName(name);
    label->setProperty(kReadoutKind,
                       kind == Kind::Number ? QStringLiteral("number") : QStringLiteral("text"));
}

std::optional<double> ReadoutAccessible::shownNumber(const QLabel* label) {
    if (label->property(kReadoutKind).toString() != QLatin1String("number"))
        return std::nullopt;
    bool ok = false;
    // Shown with the user's decimal point; "****" after a failed sample is no number.
    const double value = QLocale().toDouble(label->text().trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

const QLabel* ReadoutAccessible::label() const {
    return static_cast<const QLabel*>(widget());
}

QString ReadoutAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name: {
        const QString given = widget()->accessibleName();
        if (!given.isEmpty())
            return given;
        // Not named by the form: read as a plain label reads, by its text.
        return label()->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label()->text())
                   ? label()->text()
                   : QTextDocumentFragment::fromHtml(label()->text()).toPlainText();
    }
    case QAccessible::Description: {
        const QVariant kind = label()->property(kReadoutKind);
        if (!kind.isValid())
            return QAccessibleWidget::text(t);
        const QString shown = label()->text().trimmed();
        const bool number = kind.toString() == QLatin1String("number");
        // A numeric readout whose text does not parse counts as showing nothing, just as an empty
        // text does.
        if (shown.isEmpty() || (number && !shownNumber(label())))
            return QStringLiteral("No reading");
        return shown;
    }
    case QAccessible::Value:
        return text(QAccessible::Description);
    default:
        return QAccessibleWidget::text(t);
    }
}

void* ReadoutAccessible::interface_cast(QAccessible::InterfaceType type) {
    // A value only while there is a number: an absent one would read as 0.
    if (type == QAccessible::ValueInterface)
        return shownNumber(label()) ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    return QAccessibleWidget::interface_cast(type);
}

QVariant ReadoutAccessible::currentValue() const {
    if (const auto v = shownNumber(label()))
        return *v;
    return {};
}

void ReadoutAccessible::setCurrentValue(const QVariant&) {
    // A reading is measured, never set.
}

// Minimum and maximum both equal the present reading, so the range collapses to it; with no number
// shown, all three are empty.
QVariant ReadoutAccessible::maximumValue() const {
    return currentValue();
}

QVariant ReadoutAccessible::minimumValue() const {
    return currentValue();
}

QVariant ReadoutAccessible::minimumStepSize() const {
    return {};
}

} // namespace toolkit
