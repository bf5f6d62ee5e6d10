#pragma once
// The card a calibration run is taken on: which model, where its registers are, and where it
// sits (its PCI address, or its position on the simulated bench).

#include <QList>
#include <QString>
#include <cstdint>

namespace core {

struct CalibrationCard {
    int index = -1;        // the driver's card index, -1 when not known
    uint32_t deviceId = 0; // PCI device id
    uint16_t base = 0;     // I/O base: the low 16 bits of what the driver reports
    // The PCI address of a real card ("0000:03:00.0"), the position of a simulated card on the
    // bench counted from 1 ("2"); empty when the driver cannot say.
    QString address;
    bool simulated = false;

    // "PCI-RX74-30A" or "PCI-RX74-30"; a device outside the family by its id ("device 0x1234").
    QString model() const;
    // One line: "PCI-RX74-30A, Base Address: E800, PCI 0000:03:00.0", or for a simulated card
    // "PCI-RX74-30A, Base Address: E800, Bench Card 2 (simulated)".
    QString text() const;
    bool operator==(const CalibrationCard&) const = default;
};

// The model name of a device id of the family; empty for any other id.
QString modelName(uint32_t deviceId);

// The cards "Begin Calibration" offers, and the one selected at first.
struct CardChoice {
    QList<CalibrationCard> cards;
    int preselected = -1;
};

// From the cards the identification found, in the driver's order: the family's cards. `last`
// is the card identified last, whose base the wizard uses when nothing is asked; it is
// preselected where it is one of them.
CardChoice cardChoice(const QList<CalibrationCard>& identified, const CalibrationCard& last);

} // namespace core
