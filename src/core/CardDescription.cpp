/*
 * Gives the installed-cards list a two-line text: the model line for one of the two known device
 * ids, then its base address. Any other id gives an empty string.
 */
#include "CardDescription.h"

namespace core {

QString cardDescription(uint32_t deviceId, uint32_t base) {
    QString text;
    if (deviceId == kDeviceRX7430)
        text = QStringLiteral("PCI-RX74-30   Analog Input Card\r\nBase Address: ");
    else if (deviceId == kDeviceRX7430A)
        text = QStringLiteral("PCI-RX74-30A  Analog Input Card (With FIFOs)\r\nBase Address: ");
    else
        return {};
    // Base 0x300 gives "0300"; the padding never cuts digits, so a base above 0xFFFF keeps them
    // all.
    return text + QString::number(base, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace core
