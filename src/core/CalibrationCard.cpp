/*
 * Names the two device ids of the card family, formats a card as one line, and filters the
 * identified cards to the family while finding which of them was used last.
 */
#include "CalibrationCard.h"

#include "CardDescription.h"

namespace core {

QString modelName(uint32_t deviceId) {
    if (deviceId == kDeviceRX7430)
        return QStringLiteral("PCI-RX74-30");
    if (deviceId == kDeviceRX7430A)
        return QStringLiteral("PCI-RX74-30A");
    return {};
}

QString CalibrationCard::model() const {
    const QString name = modelName(deviceId);
    if (!name.isEmpty())
        return name;
    // Ids outside the family show in upper-case hex padded to four digits: 0x1a gives "device
    // 0x001A". Longer ids keep all their digits.
    return QStringLiteral("device 0x") +
           QString::number(deviceId, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString CalibrationCard::text() const {
    QString line = model() + QStringLiteral(", Base Address: ") +
                   QString::number(base, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (!address.isEmpty())
        line += (simulated ? QStringLiteral(", Bench Card ") : QStringLiteral(", PCI ")) + address;
    if (simulated)
        line += QStringLiteral(" (simulated)");
    return line;
}

CardChoice cardChoice(const QList<CalibrationCard>& identified, const CalibrationCard& last) {
    CardChoice choice;
    for (const CalibrationCard& card : identified) {
        if (modelName(card.deviceId).isEmpty())
            continue;
        // The index is taken before the append, so it is the card's place in the list. Equality
        // covers every field, index included. If duplicates match, the later one wins.
        if (card == last)
            choice.preselected = int(choice.cards.size());
        choice.cards << card;
    }
    return choice;
}

} // namespace core
