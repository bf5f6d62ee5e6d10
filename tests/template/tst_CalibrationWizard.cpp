// The calibration wizard against a scripted driver that records every port operation.
#include "../ModalCloser.h"
#include "EllipseShape.h"
#include "StateReport.h"
#include "TCalibrationPanel.h"
#include "TCardChooser.h"
#include "TMainForm.h"
#include "TSetupSupporter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>

namespace {

// Base port of the scripted card. The tests look for a start of conversion and the sample at +0,
// the range at +2 (written, then read back) and the status and pass marker at +4.
constexpr uint32_t kBase = 0x300;

// A card that finishes each conversion after `pollsToFinish` status reads (0: never) and
// answers the words queued in `results`, then `defaultResult`.
struct ScriptedCard {
    // Every write and read as text, such as "OutPortB 304 48" or "InPort 302", with port and value
    // in hex. Status polls are thinned out by read(), so a long wait does not flood the list.
    QStringList ops;
    // Each read of +0 takes the front word. When the front is negative, start() flags the
    // conversion as never finishing, and finishSample() or a handler in onConversionStart removes
    // it.
    std::deque<int> results; // a word, or -1 for a sample that never finishes
    uint16_t defaultResult = 0;
    int pollsToFinish = 1; // status reads until bit 7 shows
    int statusReads = 0;   // of the present conversion
    // How many status reads each conversion got. An entry is added only when the next conversion
    // starts or at finishSample(), so the last conversion of a pass shows up only after
    // finishSample().
    QList<int> statusReadsPerSample;
    bool converting = false;
    bool neverFinishes = false;
    // Called with the pass number, counted from 1, each time 0x48 is written to +4. It runs inside
    // the wizard's own loop, so clicks made here act as the user's would between passes.
    std::function<void(int pass)> onPassStart; // at each 0x48 write
    // Runs at the end of start(), after the per-conversion state is reset, so a handler can
    // override neverFinishes or snapshot the display before the sample is taken.
    std::function<void()> onConversionStart;
    int passes = 0;
    // The settling wait, from the read-back of +2 to the first conversion of the pass, on a
    // fake clock: each read of it takes `tickCost`, a sleep takes exactly its duration. Per
    // pass: the clock readings, and the sleeps with the reading before each, relative to the
    // read-back.
    using ns = std::chrono::nanoseconds;
    // Fake time in nanoseconds. Only Ticks and Sleep move it.
    ns clock{1'000'000'000};
    ns tickCost = std::chrono::microseconds(250);
    // Clock value at the most recent read of +2, where each settling wait is measured from.
    ns readBackAt{};
    // True from a read of +2 until the next conversion starts; only then are readings and sleeps
    // logged into waits.
    bool settling = false;
    struct Wait {
        QList<ns> ticks;
        QList<std::pair<ns, ns>> sleeps;
    };
    // One entry per read-back of +2, so two passes give two entries.
    QList<Wait> waits;

    // The lambdas capture this, so the card must stay alive for as long as the form built on these
    // hooks can call them.
    DriverPorts ports() {
        DriverPorts d;
        d.OutPortB = [this](uint32_t p, uint32_t v) {
            ops << QString("OutPortB %1 %2").arg(p, 0, 16).arg(v, 0, 16);
            // Only a 0x48 written to +4 counts as a pass start; the count in passes grows even
            // without a handler being set.
            if (p == kBase + 4 && v == 0x48 && onPassStart)
                onPassStart(++passes);
            // Any byte or word write to the base port starts a conversion; the value written is
            // ignored.
            if (p == kBase)
                start();
            return uint16_t(v);
        };
        d.OutPort = [this](uint32_t p, uint32_t v) {
            ops << QString("OutPort %1 %2").arg(p, 0, 16).arg(v, 0, 16);
            if (p == kBase)
                start();
            return uint16_t(v);
        };
        d.InPortB = [this](uint32_t p) -> uint16_t {
            // Port 0x61 always answers 0x20 and is not logged, so ops holds only the card's own
            // ports.
            if (p == 0x61)
                return 0x20;
            return read(p, "InPortB");
        };
        d.InPort = [this](uint32_t p) -> uint16_t { return read(p, "InPort"); };
        // Reports no card, so the tests set CardBase and CalibCard themselves.
        d.QueryCardInfo = [](int32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*) { return 0u; };
        return d;
    }

    // Same ports, plus a clock that advances only when it is read (by tickCost) or slept on (by
    // exactly the duration). Two readings in a row are therefore 250 us apart.
    DriverPorts portsOnAFakeClock() {
        DriverPorts d = ports();
        d.Ticks = [this] {
            // The reading returns the time before its own cost is added: the first reading gives 1
            // s, the next 1 s + 250 us.
            const ns now = clock;
            clock += tickCost;
            if (settling)
                waits.last().ticks << now - readBackAt;
            return now;
        };
        d.Sleep = [this](ns duration) {
            // Each sleep is paired with the last reading taken before it. value() gives 0 ns when
            // there has been no reading yet in this wait, because index -1 is out of range.
            if (settling)
                waits.last().sleeps
                    << std::pair(waits.last().ticks.value(waits.last().ticks.size() - 1), duration);
            clock += duration;
        };
        return d;
    }

    // Closes the count of a conversion still open, starts a new one and ends the settling window.
    // The settling time is therefore measured up to the first conversion only.
    void start() {
        settling = false;
        if (converting)
            statusReadsPerSample << statusReads;
        converting = true;
        statusReads = 0;
        // Only decides whether this conversion can finish. The negative entry stays queued;
        // start() does not pop it.
        neverFinishes = !results.empty() && results.front() < 0;
        if (onConversionStart)
            onConversionStart();
    }

    // The status port +4 answers 0x80 (bit 7) once this conversion has been polled pollsToFinish
    // times. For example, with 1 the very first poll shows done, and with 3 the first two polls
    // read 0x00.
    uint16_t read(uint32_t p, const char* fn) {
        if (p == kBase + 4) {
            ++statusReads;
            // Logs the first poll and every 10000th. A conversion polled 65536 times leaves 7
            // entries: the first, then 10000 through 60000.
            if (statusReads == 1 || statusReads % 10000 == 0)
                ops << QString("%1 %2").arg(fn).arg(p, 0, 16); // polls are summarised
            // pollsToFinish 0 never finishes, whatever the queue holds.
            const bool done = !neverFinishes && pollsToFinish > 0 && statusReads >= pollsToFinish;
            return done ? 0x80 : 0x00;
        }
        ops << QString("%1 %2").arg(fn).arg(p, 0, 16);
        // Reading back the range opens a new settling record timed from this moment.
        if (p == kBase + 2) {
            readBackAt = clock;
            settling = true;
            waits.append(Wait{});
        }
        // With an empty queue every sample reads defaultResult. A queued value is cut to 16 bits,
        // so 0xFFFF arrives as written.
        if (p == kBase) {
            if (results.empty())
                return defaultResult;
            const int r = results.front();
            results.pop_front();
            return uint16_t(r);
        }
        // Any other port reads 0.
        return 0;
    }

    // Call this after a pass to get the count of its last conversion. It also drops a leading -1,
    // which start() leaves queued.
    void finishSample() {
        if (converting) {
            statusReadsPerSample << statusReads;
            converting = false;
        }
        if (!results.empty() && results.front() < 0)
            results.pop_front();
    }
};

// Cards at their own bases that convert at once; it keeps the port of every operation. The
// wizard's first pass ends the run with Quit.
struct CardRack {
    // One installed device as the listing reports it: ID, base port and the address string
    // returned by CardAddress.
    struct Card {
        uint32_t deviceId;
        uint32_t base;
        const char* address;
    };
    QList<Card> cards;
    QList<uint32_t> ports; // of every read and write but the start-up check's
    // Called on every write of 0x48, to any port, without a pass number.
    std::function<void()> onPassStart;

    // Every read other than port 0x61 answers 0x80, so each status poll shows bit 7 at once and
    // each conversion finishes on its first poll.
    DriverPorts ports_() {
        DriverPorts d;
        d.OutPortB = [this](uint32_t p, uint32_t v) {
            ports << p;
            if (v == 0x48 && onPassStart)
                onPassStart();
            return uint16_t(v);
        };
        d.OutPort = [this](uint32_t p, uint32_t v) {
            ports << p;
            return uint16_t(v);
        };
        d.InPortB = [this](uint32_t p) -> uint16_t {
            if (p == 0x61)
                return 0x20;
            ports << p;
            return 0x80;
        };
        d.InPort = [this](uint32_t p) -> uint16_t {
            ports << p;
            return 0x80;
        };
        // An index inside the list fills in ID and base and returns 1; any index outside it
        // returns 0.
        d.QueryCardInfo = [this](int32_t i, uint32_t* id, uint32_t* base, uint32_t*, uint8_t*) {
            if (i < 0 || i >= cards.size())
                return 0u;
            *id = cards[i].deviceId;
            *base = cards[i].base;
            return 1u;
        };
        d.CardAddress = [this](int32_t i) { return std::string(cards.value(i).address); };
        // Reports real hardware rather than the simulated library.
        d.IsSimulated = [] { return false; };
        return d;
    }
};

} // namespace

// Lets QList<CardRack::Card> be used as a QTest data column in chosenCard_data.
Q_DECLARE_METATYPE(CardRack::Card)

class tst_CalibrationWizard : public QObject {
    Q_OBJECT

    ScriptedCard card_;
    // The form under test. init builds a new one for each test; some tests replace it with one
    // built on other hooks.
    std::unique_ptr<TMainForm> page_;

    // Maps 1 to 4 onto the wizard's step methods; any other value runs nothing.
    void runStep(int step) {
        switch (step) {
        case 1:
            page_->CalibStep1();
            break;
        case 2:
            page_->CalibStep2();
            break;
        case 3:
            page_->CalibStep3();
            break;
        case 4:
            page_->CalibStep4();
            break;
        }
    }

private slots:
    // A fresh card and form for each test. ops is cleared after the form is built, so the traffic
    // of its start-up is left out of every comparison.
    void init() {
        card_ = ScriptedCard{};
        page_ = std::make_unique<TMainForm>(card_.ports());
        page_->CardBase = kBase;
        page_->CalibCard.base = kBase; // a pass outside a run uses the card a run would choose
        card_.ops.clear();
    }

    // Destroying the form here means no form still holds hooks into card_ when the next init
    // reassigns it.
    void cleanup() { page_.reset(); }

    // A pass writes 0x48 to +4, writes the range to +2 twice and reads it back, then takes five
    // samples. Each sample starts at +0, polls +4 once (the card is done at once) and reads +0.
    // That makes 1 + 2 + 1 + 5 x 3 = 19 operations. The rows differ in range value, start width,
    // status width, pot-mark position and title.
    void onePass_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<int>("potMark");
        QTest::addColumn<QString>("title");
        // The range argument is the value expected in hex, "0" or "4", as ops prints it.
        const auto pass = [](const char* range, const char* start, const char* status) {
            QStringList ops{"OutPortB 304 48", QString("OutPort 302 %1").arg(range),
                            QString("OutPort 302 %1").arg(range), "InPort 302"};
            for (int i = 0; i < 5; ++i)
                ops << QString("%1 300 0").arg(start) << QString("%1 304").arg(status)
                    << "InPort 300";
            return ops;
        };
        QTest::newRow("1: bipolar, byte start, byte status")
            << 1 << pass("0", "OutPortB", "InPortB") << 31 << "Adjust Bipolar Offset RP1";
        QTest::newRow("2: unipolar, word start, word status")
            << 2 << pass("4", "OutPort", "InPort") << 57 << "Adjust Unipolar Offset RP2";
        QTest::newRow("3: bipolar, byte start, byte status")
            << 3 << pass("0", "OutPortB", "InPortB") << 83 << "Adjust Unipolar RP3";
        QTest::newRow("4: unipolar, byte start, word status")
            << 4 << pass("4", "OutPortB", "InPort") << 83 << "Adjust Gain RP3";
    }

    void onePass() {
        QFETCH(int, step);
        QFETCH(QStringList, ops);
        QFETCH(int, potMark);
        QFETCH(QString, title);
        runStep(step);
        // An exact comparison, so an extra or reordered port access, or a second status poll,
        // fails the row.
        QCOMPARE(card_.ops, ops);
        QCOMPARE(page_->CTitle->text(), title);
        QVERIFY(!page_->PotMark->isHidden());
        // The x position of the pot marker differs by step: 31, 57, then 83 for both steps 3 and
        // 4.
        QCOMPARE(page_->PotMark->x(), potMark);
    }

    // The steps are run out of order (1, 3, 2, 4), so each text must be set by its own step rather
    // than left over from the one before.
    void stepTexts() {
        page_->CalibStep1();
        QCOMPARE(page_->CBody->text(), QStringLiteral("Connect pin 37 to pin 18"));
        QCOMPARE(page_->CBody2->text(), QStringLiteral("Adjust pot marked \"RP1\" until the value "
                                                       "displayed equals 0.000 Volts"));
        page_->CalibStep3();
        QCOMPARE(page_->CBody->text(),
                 QStringLiteral("Connect a Calibrators positive lead to pin 37 and negative "
                                "lead to pin 18. Apply a 9.900V"));
        QCOMPARE(page_->CBody2->text(),
                 QStringLiteral("Adjust pot marked \"RP3\" until the value is as close to 9.900V "
                                "as possible. Confirm that an input of -9.900V displays the "
                                "proper value."));
        page_->CalibStep2();
        QCOMPARE(page_->CBody->text(), QStringLiteral("Connect pin 37 to pin 18"));
        QCOMPARE(page_->CBody2->text(),
                 QStringLiteral("Adjust pot marked \"RP2\" until the value displayed flicker "
                                "between 0.000 and 0.003 Volts"));
        page_->CalibStep4();
        QCOMPARE(page_->CBody->text(),
                 QStringLiteral("Connect a Calibrators positive lead to pin 37 and negative "
                                "lead to pin 18. Apply a 9.950V"));
        QCOMPARE(page_->CBody2->text(),
                 QStringLiteral("Confirm that the value is within 10mv of 9.950V. If you plan "
                                "on using Unipolar mode you can fine tune the card with pot "
                                "\"RP3\""));
        // The count is set by hand first to show that step 5 leaves the last reading on screen.
        page_->ReadCount->setText("12");
        page_->CalibStep5();
        QCOMPARE(page_->CTitle->text(), QString());
        QCOMPARE(page_->CBody->text(), QStringLiteral("Calibration is complete"));
        QCOMPARE(page_->CBody2->text(), QString());
        // Step 5 hides the pot marker and clears the title and second body line.
        QVERIFY(page_->PotMark->isHidden());
        QCOMPARE(page_->ReadCount->text(), QStringLiteral("12")); // keeps the last reading
    }

    // Each row queues five words. The count is their 16-bit sum divided by 5 and truncated toward
    // zero. Volts are counts x 10 / 2048 in bipolar steps (1, 3) and counts x 10 / 4096 in
    // unipolar steps (2, 4), shown to three places.
    void display_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("volts");
        // Bit 11 set in a bipolar word extends the sign: 0x800 becomes 0xF800, -2048, and -2048 x
        // 10 / 2048 gives -10.000.
        QTest::newRow("0x0800 is -2048")
            << 1 << QList<int>{0x800, 0x800, 0x800, 0x800, 0x800} << "-2048"
            << "-10.000";
        QTest::newRow("0x07FF is 2047")
            << 3 << QList<int>{0x7FF, 0x7FF, 0x7FF, 0x7FF, 0x7FF} << "2047"
            << "9.995";
        // In unipolar steps only the low 12 bits count: 0xF123 gives 0x123 = 291, and 291 x 10 /
        // 4096 = 0.7104, shown as 0.710.
        QTest::newRow("unipolar 0xF123 is 291")
            << 2 << QList<int>{0xF123, 0xF123, 0xF123, 0xF123, 0xF123} << "291"
            << "0.710";
        QTest::newRow("unipolar 4095")
            << 4 << QList<int>{0xFFF, 0xFFF, 0xFFF, 0xFFF, 0xFFF} << "4095"
            << "9.998";
        // 2 + 2 + 1 + 1 + 1 = 7, 7 / 5 = 1, and 1 x 10 / 2048 = 0.0049, shown as 0.005.
        QTest::newRow("sum 7 averages 1") << 1 << QList<int>{2, 2, 1, 1, 1} << "1"
                                          << "0.005";
        // 0xFFE and 0xFFF extend to -2 and -1; the sum is -7, and -7 / 5 truncates to -1, not -2.
        QTest::newRow("sum -7 averages -1 (toward zero)")
            << 1 << QList<int>{0xFFE, 0xFFE, 0xFFF, 0xFFF, 0xFFF} << "-1"
            << "-0.005";
        QTest::newRow("64 counts: 0.3125 rounds away from zero")
            << 1 << QList<int>{64, 64, 64, 64, 64} << "64"
            << "0.313";
        QTest::newRow("-64 counts") << 1 << QList<int>{0xFC0, 0xFC0, 0xFC0, 0xFC0, 0xFC0} << "-64"
                                    << "-0.313";
        // The -1 sample fails and adds 0: 4 x 10 = 40, 40 / 5 = 8, and 8 x 10 / 2048 = 0.039.
        QTest::newRow("a failed sample counts 0") << 1 << QList<int>{10, 10, -1, 10, 10} << "8"
                                                  << "0.039";
        // 5 x 4095 stays below 32768, so a unipolar sum reads the same signed or unsigned;
        // words with every bit set show that the top four bits are masked before summing.
        QTest::newRow("unipolar: words with every bit set sum to 5 x 4095")
            << 2 << QList<int>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF} << "4095"
            << "9.998";
        // 0xF001 read as signed 16 bits is -4095. Five of them sum to -20475, which divides back
        // to -4095, and -4095 x 10 / 2048 gives -19.995.
        QTest::newRow("bipolar: bit 11 clear keeps bits 12 to 15 as read")
            << 1 << QList<int>{0xF001, 0xF001, 0xF001, 0xF001, 0xF001} << "-4095"
            << "-19.995";
        // 5 x 28672 wraps to 12288 in 16 bits.
        QTest::newRow("bipolar: the sum wraps in 16 bits")
            << 3 << QList<int>{0x7000, 0x7000, 0x7000, 0x7000, 0x7000} << "2457"
            << "11.997";
    }

    // Runs a single pass of the given step over the queued words and reads the two display labels.
    void display() {
        QFETCH(int, step);
        QFETCH(QList<int>, words);
        QFETCH(QString, counts);
        QFETCH(QString, volts);
        // The C locale fixes the decimal point as "." for the expected texts, whatever an earlier
        // test left as default.
        QLocale::setDefault(QLocale::c());
        card_.results.assign(words.begin(), words.end());
        // Removes a -1 as its conversion starts, so the word after it goes to the next sample
        // whether or not the wizard reads +0 after a failed sample.
        card_.onConversionStart = [this] {
            card_.neverFinishes = !card_.results.empty() && card_.results.front() < 0;
            if (card_.neverFinishes)
                card_.results.pop_front();
        };
        runStep(step);
        QCOMPARE(page_->ReadCount->text(), counts);
        QCOMPARE(page_->ReadVolt->text(), volts);
    }

    // Each step lets the card settle for its time after the range is set (read back from +2),
    // then converts: the first conversion starts past the settling time, at the first reading of
    // the clock past it. On the fake clock each reading takes 250 us and a sleep exactly its
    // length, so the start falls within two readings of the settling time: (limit, limit +
    // 500 us].
    void settlingTimeOfEachStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("settle");
        QTest::newRow("1: 50 ms") << 1 << 50;
        QTest::newRow("2: 50 ms") << 2 << 50;
        QTest::newRow("3: 100 ms") << 3 << 100;
        QTest::newRow("4: 50 ms") << 4 << 50;
    }

    // Each step runs twice, so the wait is checked on a second pass as well as the first.
    void settlingTimeOfEachStep() {
        QFETCH(int, step);
        QFETCH(int, settle);
        using namespace std::chrono;
        // Replaces init's form with one on the fake clock. The card must be set up again, because
        // the new form starts from its own defaults.
        page_ = std::make_unique<TMainForm>(card_.portsOnAFakeClock());
        page_->CardBase = kBase;
        page_->CalibCard.base = kBase;   // a pass outside a run uses the card a run would choose
        QList<nanoseconds> startedAfter; // the first conversion of each pass, after the read-back
        // waits grows by one at each read-back, so this records only the first conversion after
        // each read-back: one entry per pass.
        card_.onConversionStart = [&] {
            if (card_.waits.size() > startedAfter.size())
                startedAfter << card_.clock - card_.readBackAt;
        };
        runStep(step);
        runStep(step);
        const nanoseconds limit = milliseconds(settle);
        QCOMPARE(startedAfter.size(), 2);
        // With a 50 ms limit, a reading at 49.9 ms is not past it, and the next reading, 250 us
        // later, is. A start between the two readings still lands by limit + 500 us.
        for (const nanoseconds after : startedAfter) {
            QVERIFY2(after > limit, qPrintable(QString::number(after.count())));
            QVERIFY2(after <= limit + 500us, qPrintable(QString::number(after.count())));
        }
    }

    // 64 counts give 0.3125. Under the German default it must read with a comma.
    void voltsUseTheLocaleSeparator() {
        QLocale::setDefault(QLocale(QLocale::German));
        card_.defaultResult = 64;
        page_->CalibStep1();
        // The default is reset before comparing, so a failing QCOMPARE does not leave later tests
        // on the German locale.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(page_->ReadVolt->text(), QStringLiteral("0,313"));
    }

    // The card never sets bit 7, so all five samples of the pass fail. Snapshots taken as each
    // conversion starts show what the display held just before each sample.
    void failureMarksLastTheirPass() {
        QLocale::setDefault(QLocale::c());
        card_.pollsToFinish = 0; // the converter never finishes
        QStringList seen;
        card_.onConversionStart = [&] {
            seen << page_->ReadCount->text() + "|" + page_->ReadVolt->text() + "|" +
                        page_->CTitle->text();
        };
        page_->ReadCount->setText("5");
        page_->CalibStep1();
        // Before the first sample the old count stays, the volts are empty and the step title is
        // shown.
        QCOMPARE(seen.value(0), QStringLiteral("5||Adjust Bipolar Offset RP1"));
        // From the second sample on, the first failure has replaced the counts, volts and title
        // with the failure marks.
        QCOMPARE(seen.value(1), QStringLiteral("****|******|A/D FAILURE"));
        QCOMPARE(seen.value(4), QStringLiteral("****|******|A/D FAILURE"));
        // Records the count of the fifth conversion, which no later start() would add.
        card_.finishSample();
        // Each sample is given up after 65536 polls without bit 7.
        QCOMPARE(card_.statusReadsPerSample, (QList<int>{65536, 65536, 65536, 65536, 65536}));
        // After the pass: the average of no good sample; the title stays until the next pass.
        QCOMPARE(page_->ReadCount->text(), QStringLiteral("0"));
        QCOMPARE(page_->ReadVolt->text(), QStringLiteral("0.000"));
        QCOMPARE(page_->CTitle->text(), QStringLiteral("A/D FAILURE"));
        card_.pollsToFinish = 1;
        page_->CalibStep1();
        QCOMPARE(page_->CTitle->text(), QStringLiteral("Adjust Bipolar Offset RP1"));
    }

    // Bit 7 first seen on the 65536th poll still counts as a failure, while on the 65535th the
    // sample is taken. With five good samples of 100 the count reads 100.
    void bitSevenOnTheLastReadIsAFailure() {
        card_.pollsToFinish = 65536;
        card_.defaultResult = 100;
        page_->CalibStep1();
        QCOMPARE(page_->ReadCount->text(), QStringLiteral("0"));
        QCOMPARE(page_->CTitle->text(), QStringLiteral("A/D FAILURE"));
        card_.pollsToFinish = 65535;
        page_->CalibStep1();
        QCOMPARE(page_->ReadCount->text(), QStringLiteral("100"));
    }

    // Each click is made at the start of a pass and takes effect from the next pass. Prev at step
    // 1 stays there, so the steps recorded are 1, 1, 2, 3, 2. The three Nexts in pass 5 go from 2
    // to 5, where no pass writes 0x48. Only the timer's Next then ends the wizard.
    void navigation() {
        // Driven from inside the wizard's loop, as button clicks would be.
        QList<int> steps; // the step of each pass, as it starts
        card_.onPassStart = [&](int pass) {
            steps << page_->CurrentStep;
            switch (pass) {
            case 1:
                page_->PrevClick(page_->Prev); // at 1: stays
                break;
            case 2:
                page_->NextClick(page_->Next);
                break;
            case 3:
                page_->NextClick(page_->Next);
                break;
            case 4:
                page_->PrevClick(page_->Prev);
                break;
            case 5:
                page_->NextClick(page_->Next);
                page_->NextClick(page_->Next);
                page_->NextClick(page_->Next);                // to 5 after this pass
                // With the form as the context object, the timer is dropped if the form is
                // destroyed first.
                QTimer::singleShot(300, page_.get(), [this] { // well after this pass
                    QCOMPARE(page_->CurrentStep, 5);
                    QCOMPARE(page_->CBody->text(), QStringLiteral("Calibration is complete"));
                    page_->NextClick(page_->Next); // Next at 5 ends the wizard
                });
                break;
            }
        };
        page_->show();
        page_->CalibButtonClick(page_->CalibButton);
        QCOMPARE(steps, (QList<int>{1, 1, 2, 3, 2}));
        // Step 6 is where the wizard stands once it has ended.
        QCOMPARE(page_->CurrentStep, 6);
        QVERIFY(page_->InstPanel->isHidden());
        QVERIFY(page_->OutputPanel->isHidden());
        QVERIFY(page_->PotMark->isHidden());
        QVERIFY(!page_->wizardRunning());
    }

    // Both panels stay visible during every pass. Quit in the second pass ends the run after that
    // pass, so exactly two passes take place.
    void quitEnds() {
        card_.onPassStart = [&](int pass) {
            QVERIFY(page_->InstPanel->isVisible());
            QVERIFY(page_->OutputPanel->isVisible());
            if (pass == 2)
                page_->QuitClick(page_->Quit);
        };
        page_->show();
        page_->CalibButtonClick(page_->CalibButton);
        QCOMPARE(card_.passes, 2);
        QVERIFY(page_->InstPanel->isHidden());
    }

    // Pressing the calibration button again during pass 2 sends the next pass back to step 1
    // rather than nesting a second run. A single Quit in pass 4 is then enough to leave, with no
    // wizard still running.
    void restartWhileRunning() {
        QList<int> startedAt;
        card_.onPassStart = [&](int pass) {
            startedAt << page_->CurrentStep;
            if (pass == 1)
                page_->NextClick(page_->Next);
            else if (pass == 2)
                page_->CalibButtonClick(page_->CalibButton); // pressed again: back to step 1
            else if (pass == 4)
                page_->QuitClick(page_->Quit); // one Quit ends it
        };
        page_->show();
        page_->CalibButtonClick(page_->CalibButton);
        QCOMPARE(startedAt, (QList<int>{1, 2, 1, 1}));
        QVERIFY(!page_->wizardRunning());
        QVERIFY(page_->InstPanel->isHidden());
    }

    // A close request during a pass does not close the window at once; it stays visible through
    // the next pass and closes only after Quit ends the wizard.
    void closeWaitsForTheWizard() {
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        card_.onPassStart = [&](int pass) {
            if (pass == 1)
                page_->close(); // the close box while the wizard runs
            if (pass == 2) {
                QVERIFY(page_->isVisible()); // still open
                page_->QuitClick(page_->Quit);
            }
        };
        page_->CalibButtonClick(page_->CalibButton);
        QVERIFY(!page_->isVisible()); // closed once the wizard ended
    }

    void terminationSignalEndsTheWizardAndTheWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    // The signal is raised during pass 2, and the handler connected through StateReport calls
    // endOnSignal. The wizard must then end within a second and long before pass 40, where Quit
    // only keeps a broken run from going on forever.
    void terminationSignalEndsTheWizardAndTheWindow() {
        QFETCH(int, signal);
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        toolkit::StateReport unixSignals(page_.get(), [this] { page_->endOnSignal(); });
        QElapsedTimer sinceSignal;
        card_.onPassStart = [&](int pass) {
            if (pass == 2) {
                sinceSignal.start();
                ::raise(signal);
            }
            if (pass == 40)
                page_->QuitClick(page_->Quit); // still running seconds later: end the test
        };
        page_->CalibButtonClick(page_->CalibButton);
        // Measured from the raise to the return of CalibButtonClick.
        QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
        QVERIFY(card_.passes < 40);
        QCOMPARE(page_->CurrentStep, 6); // ended as Quit would
        QVERIFY(page_->InstPanel->isHidden());
        QVERIFY(!page_->wizardRunning());
        QVERIFY(!page_->isVisible()); // and the window closed, which ends the program
        const int passes = card_.passes;
        // Once ending on a signal, pressing the button again must not start a pass.
        page_->CalibButtonClick(page_->CalibButton); // ending: no wizard starts again
        QCOMPARE(card_.passes, passes);
    }

    // The cards as the installed-cards list finds them; the wizard's registers are those of the
    // card chosen ("enter": the one preselected), or of the one card when nothing is asked.
    void chosenCard_data() {
        QTest::addColumn<QList<CardRack::Card>>("cards");
        QTest::addColumn<QString>("answer"); // "enter", "row N", "cancel"; empty: not asked
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<uint32_t>("base"); // 0: no run
        // a and b are listed by their IDs, as the expected texts show; foreign's ID matches
        // neither, and it never appears in the chooser.
        const CardRack::Card a{0xACA9, 0xE800, "0000:03:00.0"};
        const CardRack::Card b{0xACA8, 0x0300, "0000:04:02.0"};
        const CardRack::Card foreign{0x1234, 0x0500, "0000:05:00.0"};
        const QStringList both{"PCI-RX74-30A, Base Address: E800, PCI 0000:03:00.0",
                               "PCI-RX74-30, Base Address: 0300, PCI 0000:04:02.0"};
        // A single card is taken without a chooser, and the run uses its base.
        QTest::newRow("one card: nothing asked")
            << QList{a} << QString() << QStringList() << -1 << 0xE800u;
        // The foreign device does not count, so a is the only card and nothing is asked.
        QTest::newRow("one card beside a foreign device: nothing asked")
            << QList{foreign, a} << QString() << QStringList() << -1 << 0xE800u;
        // The chooser lists the cards in the order found and preselects the last one identified
        // (row 1). Choosing row 1 of b, a picks a, at E800.
        QTest::newRow("two cards, the second chosen")
            << QList{b, a} << "row 1" << QStringList{both[1], both[0]} << 1 << 0xE800u;
        QTest::newRow("two cards, the first chosen")
            << QList{a, b} << "row 0" << both << 1 << 0xE800u;
        // Return accepts the preselected row 1, which is b, so the run uses 0x0300.
        QTest::newRow("two cards, Enter keeps the card identified last")
            << QList{a, b} << "enter" << both << 1 << 0x0300u;
        // Cancel starts no run: base 0.
        QTest::newRow("two cards, cancelled") << QList{a, b} << "cancel" << both << 1 << 0u;
    }

    // The form is built on the rack, and each card is queried by index just as the list on screen
    // would query it. That identifies the cards, and the one queried last is the one preselected.
    void chosenCard() {
        QFETCH(QList<CardRack::Card>, cards);
        QFETCH(QString, answer);
        QFETCH(QStringList, offered);
        QFETCH(int, preselected);
        QFETCH(uint32_t, base);
        CardRack rack;
        rack.cards = cards;
        page_ = std::make_unique<TMainForm>(rack.ports_());
        for (int i = 0; i < cards.size(); ++i) // as the installed-cards list asks
            page_->SetSupGetCardString(page_->SetSup, i);
        // Quit at the first pass, so the run ends after touching only the registers of one pass.
        rack.onPassStart = [&] { page_->QuitClick(page_->Quit); };

        QStringList shown;
        int shownSelected = -2;
        int asked = 0;
        // The chooser blocks CalibButtonClick, so a 5 ms timer answers it from inside the
        // chooser's own event loop. Once the chooser has closed, later ticks find no chooser and
        // do nothing.
        QTimer answering;
        answering.setInterval(5);
        connect(&answering, &QTimer::timeout, this, [&] {
            auto* chooser = qobject_cast<TCardChooser*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible())
                return;
            ++asked;
            shown.clear();
            for (int row = 0; row < chooser->CardList->count(); ++row)
                shown << chooser->CardList->item(row)->text();
            shownSelected = chooser->CardList->currentRow();
            if (answer == "enter") {
                // Return goes to the widget that holds focus, or to the chooser itself when none
                // does, as a keyboard user's press would.
                QTest::keyClick(chooser->focusWidget() ? chooser->focusWidget() : chooser,
                                Qt::Key_Return);
            } else if (answer.startsWith("row ")) {
                chooser->CardList->setCurrentRow(answer.mid(4).toInt());
                chooser->OkButton->click();
            } else {
                chooser->CancelButton->click();
            }
        });
        answering.start();
        page_->show();
        page_->CalibButtonClick(page_->CalibButton);
        answering.stop();

        QCOMPARE(asked, answer.isEmpty() ? 0 : 1);
        QCOMPARE(shown, offered);
        if (!answer.isEmpty())
            QCOMPARE(shownSelected, preselected);
        // After a cancel, not one port read or write took place and no wizard is left running.
        if (base == 0) {
            QVERIFY(rack.ports.isEmpty()); // cancelled: no port touched
            QVERIFY(!page_->wizardRunning());
            return;
        }
        // The form keeps the base as 16 bits, so the expected value is cut to match.
        QCOMPARE(page_->CalibCard.base, uint16_t(base));
        QVERIFY(!rack.ports.isEmpty());
        for (uint32_t port : rack.ports) // +0, +2 and +4 of the chosen card only
            QVERIFY2(port == base || port == base + 2 || port == base + 4,
                     qPrintable(QString::number(port, 16)));
    }

    // On the simulated library: the card identified at start-up is taken off the bench
    // ("kordrv-sim cards"); a new run on it reads nothing, shows "A/D FAILURE" and never a
    // verdict. The same run on the card still there gives one, so the panel is read right.
    void aCardTakenOffTheBenchGivesNoVerdict_data() {
        // The bench file as it stands when the run begins; at start-up it always holds a card at
        // E800.
        QTest::addColumn<QByteArray>("benchAtTheRun");
        QTest::addColumn<bool>("verdictExpected");
        QTest::newRow("the card still there") << QByteArray("card 0xACA9 0xE800\n") << true;
        QTest::newRow("no card on the bench") << QByteArray("# no card\n") << false;
        QTest::newRow("another card only") << QByteArray("card 0xACA9 0x0300\n") << false;
    }

    void aCardTakenOffTheBenchGivesNoVerdict() {
        QFETCH(QByteArray, benchAtTheRun);
        QFETCH(bool, verdictExpected);
        // The simulated library reads its bench from the file named by KORDRV_SIM_STATE. The scope
        // guard restores the old value on every way out of the test.
        QTemporaryDir dir;
        const QString bench = dir.filePath("bench");
        const QByteArray saved = qgetenv("KORDRV_SIM_STATE");
        qputenv("KORDRV_SIM_STATE", bench.toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("KORDRV_SIM_STATE", saved); });
        // Writes the full bench with 0 V in, every pot at 0 and no noise. Writing to .new and
        // renaming it over the file means the library never reads a half-written bench.
        const auto write = [&](const QByteArray& text) {
            QFile f(bench + ".new"); // replaced in one step, as kordrv-sim does
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(text + "input 0\npot RP1 0\npot RP2 0\npot RP3 0\nnoise 0\n") > 0);
            QVERIFY(f.flush());
            f.close();
            QVERIFY(std::rename(qPrintable(bench + ".new"), qPrintable(bench)) == 0);
        };
        // With this bench, start-up identifies one card at E800.
        write("card 0xACA9 0xE800\n"); // 0 V in, no offset: step 1 reads 0, in tolerance
        page_ = std::make_unique<TMainForm>(linkedDriver());
        // section("\r\n", 1) keeps the text after the first line break: the base and the simulated
        // mark.
        QCOMPARE(page_->SetSupGetCardString(page_->SetSup, 0).section("\r\n", 1),
                 QStringLiteral("Base Address: E800 (simulated)"));
        // Changes the bench after identification but before the run, so the run goes to the card
        // found at start-up.
        write(benchAtTheRun);

        QStringList verdicts;
        bool failureShown = false;
        QElapsedTimer running;
        QTimer watch;
        watch.setInterval(5);
        // Every 5 ms while the wizard runs, notes whether the failure title appeared and logs each
        // change of verdict. It quits on "In tolerance" when a verdict is expected, and otherwise
        // after 3 s.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!page_->wizardRunning())
                return;
            if (page_->CTitle->text() == QStringLiteral("A/D FAILURE"))
                failureShown = true;
            // The panel may not exist; it then counts as no verdict.
            const QString verdict =
                page_->CalibrationPanel ? page_->CalibrationPanel->VerdictLabel->text() : QString();
            if (!verdict.isEmpty() && (verdicts.isEmpty() || verdicts.last() != verdict))
                verdicts << verdict;
            // Two passes at least: a failed pass takes 5 x 65,536 status reads.
            if (running.elapsed() > 3000 ||
                (verdictExpected && verdicts.contains(QStringLiteral("In tolerance"))))
                page_->QuitClick(page_->Quit);
        });
        watch.start();
        page_->show();
        running.start();
        page_->CalibButtonClick(page_->CalibButton);
        watch.stop();
        if (verdictExpected) {
            QVERIFY2(verdicts.contains(QStringLiteral("In tolerance")),
                     qPrintable(verdicts.join('|')));
            QVERIFY(!failureShown);
        } else {
            // A missing card must show the failure, and every verdict seen must be "No reading".
            QVERIFY(failureShown);
            QVERIFY2(!verdicts.isEmpty(), "no pass was shown");
            for (const QString& v : verdicts) // "No reading", never a verdict
                QVERIFY2(v == QStringLiteral("No reading"), qPrintable(verdicts.join('|')));
        }
    }

    // A dialog of the wizard waits for the user in a loop of its own: the signal still ends the
    // program within a second, and the record is not written.
    void terminationSignalWhileADialogWaits_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("answer");  // typed into the file dialog, or nothing
        QTest::addColumn<QString>("waiting"); // the dialog the signal comes to
        QTest::newRow("SIGTERM, Save Record...") << int(SIGTERM) << ""
                                                 << "SaveRecordDialog";
        QTest::newRow("SIGINT, Save Record...") << int(SIGINT) << ""
                                                << "SaveRecordDialog";
        QTest::newRow("SIGTERM, replace question") << int(SIGTERM) << "old.pdf"
                                                   << "ReplaceRecordQuestion";
        QTest::newRow("SIGTERM, error box") << int(SIGTERM) << "missing-folder/x.pdf"
                                            << "SaveRecordError";
    }

    // old.pdf holds "kept", so a replaced or new record file would show in the final checks.
    void terminationSignalWhileADialogWaits() {
        QFETCH(int, signal);
        QFETCH(QString, answer);
        QFETCH(QString, waiting);
        QTemporaryDir dir;
        {
            QFile old(dir.filePath("old.pdf"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write("kept"), qint64(4));
        }
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        toolkit::StateReport unixSignals(page_.get(), [this] { page_->endOnSignal(); });
        QElapsedTimer sinceSignal;
        QString signalledIn;
        bool stalled = false;
        bool clicked = false;
        QTimer poll;
        // First, once no dialog is open and Save Record can be pressed, it is clicked from a zero
        // timer, so the dialog's loop runs from the event loop and this slot returns. The slot
        // then types the answer into the file dialog when there is one, and raises the signal
        // once, when the named dialog comes up. The started sinceSignal stops all later ticks.
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal && !clicked && page_->SaveRecord->isVisible() &&
                page_->SaveRecord->isEnabled()) {
                clicked = true; // at the completion step; the dialog's loop must not hold
                                // this timer up
                QTimer::singleShot(0, page_->SaveRecord, &QPushButton::click);
                return;
            }
            // Nothing to do until a dialog is open, and nothing more after the signal.
            if (!modal || sinceSignal.isValid())
                return;
            if (auto* files = qobject_cast<QFileDialog*>(modal); files && !answer.isEmpty()) {
                // The file name box of Qt's own file dialog is found by its object name; the full
                // path goes into the temporary folder.
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(dir.filePath(answer));
                static_cast<QDialog*>(files)->accept(); // as the Save button does
                return;
            }
            // A dialog other than the awaited one is left alone, and the next tick looks again.
            if (modal->objectName() != waiting)
                return;
            signalledIn = modal->objectName();
            sinceSignal.start();
            ::raise(signal);
        });
        QTimer watchdog; // without an end the test fails instead of waiting for ever
        watchdog.setSingleShot(true);
        // Rejects each open dialog in turn, innermost first, then quits the wizard, so the test
        // ends with stalled set.
        connect(&watchdog, &QTimer::timeout, this, [&] {
            stalled = true;
            while (QWidget* modal = QApplication::activeModalWidget())
                static_cast<QDialog*>(modal)->reject();
            page_->QuitClick(page_->Quit);
        });
        // At pass 1, four Nexts take the wizard from step 1 to the completion step, where Save
        // Record is offered. The poll and watchdog start only then.
        card_.onPassStart = [&](int pass) {
            if (pass != 1)
                return;
            for (int i = 0; i < 4; ++i) // on to the completion step
                page_->NextClick(page_->Next);
            poll.start(10);
            watchdog.start(10000);
        };
        page_->CalibButtonClick(page_->CalibButton);
        QVERIFY2(!stalled, "the program still waited for the user");
        QCOMPARE(signalledIn, waiting);
        // The window must close within a second of the raise, even though a dialog's own loop was
        // waiting.
        QVERIFY2(sinceSignal.elapsed() < 1000, qPrintable(QString::number(sinceSignal.elapsed())));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(page_->CurrentStep, 6);
        QVERIFY(!page_->wizardRunning());
        QVERIFY(!page_->isVisible()); // the window closed, which ends the program
        // Nothing was written: the folder still holds only old.pdf, with its old content.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"old.pdf"});
        QFile old(dir.filePath("old.pdf"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("kept"));
    }

    // CardBase 0 stands for no identified card. Exactly one message box must appear, and the
    // wizard must neither start nor touch a port.
    void refusedWithoutAnIdentifiedCard() {
        page_->CardBase = 0;
        ModalCloser closer;
        page_->CalibButtonClick(page_->CalibButton);
        QCOMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts[0].startsWith("No PCI-RX74-30(A) card was identified"));
        QVERIFY(card_.ops.isEmpty()); // no port touched
        QVERIFY(page_->InstPanel->isHidden());
        QVERIFY(!page_->wizardRunning());
    }
};

// Creates the application and runs each private slot in order, with init before it and cleanup
// after it.
QTEST_MAIN(tst_CalibrationWizard)
#include "tst_CalibrationWizard.moc"
