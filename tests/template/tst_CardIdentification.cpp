// The card page describes each card the driver reports and remembers its base address.
#include "TMainForm.h"
#include "TSetupSupporter.h"

#include <QTest>

namespace {

// One entry in the fake driver's card list. When ok is false, the query for that index fails and
// the entry's id and base are never handed out.
struct Card {
    bool ok;
    uint32_t id;
    uint32_t base;
};

// Builds a driver whose byte and word reads return 0 and whose writes echo the value written.
// QueryCardInfo answers by list index: it returns 1 and fills id and base for a valid, ok entry,
// and returns 0 otherwise.
DriverPorts withCards(QList<Card> cards) {
    DriverPorts d;
    d.InPortB = [](uint32_t) -> uint16_t { return 0; };
    d.OutPortB = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.InPort = [](uint32_t) -> uint16_t { return 0; };
    d.OutPort = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.QueryCardInfo = [cards](int32_t i, uint32_t* id, uint32_t* base, uint32_t* size,
                              uint8_t* name) -> uint32_t {
        // qFatal aborts the whole run, so any caller that asks for the size or name of a card
        // fails every test, not just the current row.
        if (size || name)
            qFatal("the two further outputs are passed as null");
        // On failure the outputs are left as they were. This lets a failing query be told apart
        // from one that reports a base.
        if (i < 0 || i >= cards.size() || !cards[i].ok)
            return 0;
        *id = cards[i].id;
        *base = cards[i].base;
        return 1;
    };
    return d;
}

} // namespace

class tst_CardIdentification : public QObject {
    Q_OBJECT

private slots:
    // Each row presets CardBase to 0x777 before the query. cardBase is the value expected
    // afterwards. 0x300 is shown zero-padded as "0300". 0x1234ABCD shows all eight digits, but the
    // uint16_t field keeps only 0xABCD.
    void describe_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint32_t>("id");
        QTest::addColumn<uint32_t>("base");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cardBase");
        QTest::newRow("PCI-RX74-30 at E800")
            << true << 0xACA8u << 0xE800u << "PCI-RX74-30   Analog Input Card\r\nBase Address: E800"
            << 0xE800;
        QTest::newRow("PCI-RX74-30A at 300: four digits")
            << true << 0xACA9u << 0x300u
            << "PCI-RX74-30A  Analog Input Card (With FIFOs)\r\nBase Address: 0300" << 0x300;
        QTest::newRow("above 0xFFFF: every digit shown, low 16 bits kept")
            << true << 0xACA8u << 0x1234ABCDu
            << "PCI-RX74-30   Analog Input Card\r\nBase Address: 1234ABCD" << 0xABCD;
        // The query succeeds, so the base is stored even though the id is not of the family and no
        // text is produced.
        QTest::newRow("unknown id: nothing listed, base kept")
            << true << 0x1111u << 0x200u << QString() << 0x200;
        QTest::newRow("failing query: nothing, base untouched")
            << false << 0xACA8u << 0x200u << QString() << 0x777;
    }

    // The preset 0x777 is not a base any row reports, so a leftover 0x777 proves the page left
    // CardBase alone.
    void describe() {
        QFETCH(bool, ok);
        QFETCH(uint32_t, id);
        QFETCH(uint32_t, base);
        QFETCH(QString, text);
        QFETCH(int, cardBase);
        TMainForm page(withCards({{ok, id, base}}));
        page.CardBase = 0x777;
        QCOMPARE(page.SetSupGetCardString(page.SetSup, 0), text);
        QCOMPARE(page.CardBase, uint16_t(cardBase));
        // Each name is padded to 14 characters: "PCI-RX74-30" is 11 plus 3 spaces, and
        // "PCI-RX74-30A" is 12 plus 2. Either way "Analog" starts at index 14.
        if (!text.isEmpty())
            QCOMPARE(text.indexOf("Analog"), 14); // "Analog" is the 15th character in both
    }

    // On the simulated card the list says so after the base address; the texts stay as they
    // are for a real card and for a library that cannot say.
    void simulatedSaysSo_data() {
        QTest::addColumn<int>("simulated"); // -1: the library cannot say
        QTest::addColumn<QString>("text");
        QTest::newRow("simulated") << 1
                                   << "PCI-RX74-30A  Analog Input Card (With FIFOs)\r\nBase "
                                      "Address: E800 (simulated)";
        QTest::newRow("real") << 0
                              << "PCI-RX74-30A  Analog Input Card (With FIFOs)\r\nBase Address: "
                                 "E800";
        QTest::newRow("cannot say")
            << -1 << "PCI-RX74-30A  Analog Input Card (With FIFOs)\r\nBase Address: E800";
    }

    void simulatedSaysSo() {
        QFETCH(int, simulated);
        QFETCH(QString, text);
        DriverPorts d = withCards({{true, 0xACA9, 0xE800}, {true, 0x1111, 0x200}});
        // With -1, IsSimulated stays unset in the DriverPorts. The text must then match the "real"
        // row.
        if (simulated >= 0)
            d.IsSimulated = [simulated] { return simulated == 1; };
        TMainForm page(d);
        QCOMPARE(page.SetSupGetCardString(page.SetSup, 0), text);
        QCOMPARE(page.SetSupGetCardString(page.SetSup, 1), QString()); // not of the family
    }

    // Index 1 has an unknown id but a successful query, so its base 0x500 is stored. Index 2 fails
    // and leaves it unchanged, so 0x500 is the final value even though only index 0 produced text.
    void theLastSuccessfulQueryDecides() {
        TMainForm page(withCards({{true, 0xACA8, 0x300}, {true, 0x9999, 0x500}, {false, 0, 0}}));
        QVERIFY(!page.SetSupGetCardString(page.SetSup, 0).isEmpty());
        QVERIFY(page.SetSupGetCardString(page.SetSup, 1).isEmpty());
        QVERIFY(page.SetSupGetCardString(page.SetSup, 2).isEmpty());
        QCOMPARE(page.CardBase, uint16_t(0x500));
    }
};

QTEST_MAIN(tst_CardIdentification)
#include "tst_CardIdentification.moc"
