// The calibration card's one-line text and which cards "Begin Calibration" offers.
#include "CalibrationCard.h"

#include <QTest>

namespace {

// Builds a card from its driver index, device id, base port, address text and simulated flag; none
// of the expected texts shows the index.
core::CalibrationCard card(int index, uint32_t deviceId, uint16_t base, const char* address,
                           bool simulated = false) {
    core::CalibrationCard c;
    c.index = index;
    c.deviceId = deviceId;
    c.base = base;
    c.address = QString::fromLatin1(address);
    c.simulated = simulated;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(core::CalibrationCard)

class tst_CalibrationCard : public QObject {
    Q_OBJECT

private slots:
    // The two device ids in these rows name the two models, any other id shows as "device 0x" and
    // four hex digits; the base prints as four uppercase hex digits, 0x300 as 0300.
    void text_data() {
        QTest::addColumn<core::CalibrationCard>("card");
        QTest::addColumn<QString>("text");
        QTest::newRow("30A on PCI") << card(0, 0xACA9, 0xE800, "0000:03:00.0")
                                    << "PCI-RX74-30A, Base Address: E800, PCI 0000:03:00.0";
        QTest::newRow("30 at a low base") << card(1, 0xACA8, 0x300, "0000:05:01.2")
                                          << "PCI-RX74-30, Base Address: 0300, PCI 0000:05:01.2";
        // A simulated card's address reads as a bench card number and the text ends in
        // "(simulated)"; with an empty address only that suffix remains.
        QTest::newRow("simulated") << card(1, 0xACA9, 0xE800, "2", true)
                                   << "PCI-RX74-30A, Base Address: E800, Bench Card 2 (simulated)";
        QTest::newRow("simulated, place unknown")
            << card(0, 0xACA8, 0x300, "", true) << "PCI-RX74-30, Base Address: 0300 (simulated)";
        // A real card with an empty address ends after the base address.
        QTest::newRow("place unknown")
            << card(-1, 0xACA9, 0x1E00, "") << "PCI-RX74-30A, Base Address: 1E00";
        QTest::newRow("foreign device") << card(0, 0x12, 0x40, "0000:00:1f.0")
                                        << "device 0x0012, Base Address: 0040, PCI 0000:00:1f.0";
    }

    void text() {
        QFETCH(core::CalibrationCard, card);
        QFETCH(QString, text);
        QCOMPARE(card.text(), text);
    }

    // Only cards of the two known models are offered, in their given order; the preselected entry
    // follows the last identified card, and is -1 when there is none or it is not offered.
    void choice_data() {
        QTest::addColumn<QList<core::CalibrationCard>>("identified");
        QTest::addColumn<core::CalibrationCard>("last");
        QTest::addColumn<QList<int>>("offered"); // driver indexes
        QTest::addColumn<int>("preselected");
        const auto a = card(0, 0xACA9, 0xE800, "0000:03:00.0");
        const auto b = card(1, 0xACA8, 0x300, "0000:04:00.0");
        const auto foreign = card(2, 0x1234, 0x500, "0000:05:00.0");
        QTest::newRow("none") << QList<core::CalibrationCard>{} << core::CalibrationCard{}
                              << QList<int>{} << -1;
        QTest::newRow("one") << QList{a} << a << QList<int>{0} << 0;
        QTest::newRow("two, the last identified") << QList{a, b} << b << QList<int>{0, 1} << 1;
        // b's driver index and its place in the offered list are both 1, so these rows do not tell
        // which of the two preselected holds.
        QTest::newRow("foreign device left out")
            << QList{a, foreign, b} << b << QList<int>{0, 1} << 1;
        QTest::newRow("foreign device last")
            << QList{a, b, foreign} << foreign << QList<int>{0, 1} << -1;
    }

    void choice() {
        QFETCH(QList<core::CalibrationCard>, identified);
        QFETCH(core::CalibrationCard, last);
        QFETCH(QList<int>, offered);
        QFETCH(int, preselected);
        const core::CardChoice choice = core::cardChoice(identified, last);
        QList<int> indexes;
        for (const auto& c : choice.cards)
            indexes << c.index;
        QCOMPARE(indexes, offered);
        QCOMPARE(choice.preselected, preselected);
    }
};

QTEST_APPLESS_MAIN(tst_CalibrationCard)
#include "tst_CalibrationCard.moc"
