// Verdicts, noise, the calibration record and its files, the strip chart's scale.
#include "CalibrationCertificate.h"
#include "CalibrationCheck.h"
#include "CalibrationRecord.h"
#include "StripChart.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numeric>

using core::Verdict;
// Registered so Verdict can be a QTest data column.
Q_DECLARE_METATYPE(core::Verdict)

namespace {

// The last field makes records started from this identity count as simulated: the CSV's
// "simulated" column reads yes.
const core::CardIdentity kCard{"PCI-RX74-30A Analog Input Card (With FIFOs)", 0xE800,
                               "bench card 1", true};

// A capture of `mean` counts in `step`, judged on its band.
core::Capture capture(int step, double mean, const QDateTime& at = QDateTime(),
                      core::CapturePoint point = core::CapturePoint::AsLeft) {
    // The spread figures are fixed, not derived from the mean: n 100, SD 0.5 counts, SD of the
    // mean 0.05; the certificate's "n = 100" comes from here.
    core::Capture c;
    c.taken = true;
    // An invalid time falls back to 09:31 at UTC+1, which the certificate shows as
    // 2024-03-05T09:31:00+01:00.
    c.at = at.isValid() ? at : QDateTime(QDate(2024, 3, 5), QTime(9, 31), QTimeZone(3600));
    c.n = 100;
    c.meanCounts = mean;
    c.sdCounts = 0.5;
    c.sdMeanCounts = 0.05;
    // Judging on the tolerance of the same point matters for the negative check: -2027.5 passes
    // only on that band.
    c.verdict = core::judge(core::pointTolerance(step, point), mean, true);
    return c;
}

// The issue time given to both writers; it appears as "Issued: 2024-03-05T09:40:00+01:00".
const QDateTime kIssued(QDate(2024, 3, 5), QTime(9, 40), QTimeZone(3600));

// Step 1 found out and left in, steps 3 and 4 left in with the check, step 2 not taken.
core::CalibrationRecord sampleRecord() {
    core::CalibrationRecord r;
    r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone(3600)),
            {"PCI-RX74-30A", 0xE800, "bench card 1", true}, "CR-20240305-083015Z-7F3A");
    r.setOrigin("bench-host", "1.0");
    core::RecordDetails d;
    d.technician = "A. Tech";
    d.calibratorDue = QDate(2024, 1, 31);
    r.setDetails(d);
    // Forty passes per step, 50 ms apart, at 0, 0, 9.9 and 9.95 V; each step starts at step x 3000
    // ms, so step 1 runs 3000 to 4950 and step 4 12000 to 13950.
    for (int step = 1; step <= 4; ++step)
        for (qint64 ms = 0; ms < 2000; ms += 50)
            r.addPass(step, (const double[]){0.0, 0.0, 9.9, 9.95}[step - 1], step * 3000 + ms);
    // 4.9 counts lies outside step 1's band of -1 to 1, so this as-found is Out of tolerance, the
    // certificate's only one.
    r.take(1, core::CapturePoint::AsFound, capture(1, 4.9, {}, core::CapturePoint::AsFound));
    r.take(1, core::CapturePoint::AsLeft, capture(1, 0));
    r.take(3, core::CapturePoint::AsLeft, capture(3, 2027.5));
    r.take(3, core::CapturePoint::NegativeCheck,
           capture(3, -2027.5, {}, core::CapturePoint::NegativeCheck));
    r.take(4, core::CapturePoint::AsLeft, capture(4, 4075));
    // Taking step 3 as left after step 4's clears the mark step 4's take set, so the overall line
    // names only step 2.
    r.take(3, core::CapturePoint::AsLeft, capture(3, 2027.5)); // again after step 4's
    return r;
}

} // namespace

class tst_CalibrationCheck : public QObject {
    Q_OBJECT

private slots:
    void verdict_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("counts"); // the exact mean
        QTest::addColumn<Verdict>("verdict");
        // judge compares the exact mean with the band in counts: -1 to 1 for step 1, 0 to 1 for
        // step 2, 2027 to 2028 for step 3, 4072 to 4079 for step 4.
        const Verdict in = Verdict::InTolerance, out = Verdict::OutOfTolerance;
        // The exact mean on both sides of each band's edges: a truncated mean of 1.8 would be
        // 1 and pass.
        QTest::newRow("1: -1.2, just below") << 1 << -1.2 << out;
        QTest::newRow("1: 1.2, just above") << 1 << 1.2 << out;
        QTest::newRow("1: 1.8") << 1 << 1.8 << out;
        QTest::newRow("1: -0.6") << 1 << -0.6 << in;
        QTest::newRow("2: 1.2, just above") << 2 << 1.2 << out;
        QTest::newRow("2: 0.4") << 2 << 0.4 << in;
        QTest::newRow("3: 2026.8, just below") << 3 << 2026.8 << out;
        QTest::newRow("3: 2028.2, just above") << 3 << 2028.2 << out;
        QTest::newRow("3: 2027.5 (9.900 V)") << 3 << 2027.5 << in;
        // 9.9604 V is 4079.8 counts of 10/4096 V: more than 10 mV above 9.950 V.
        QTest::newRow("4: 4079.8 (9.9604 V)") << 4 << 4079.8 << out;
        QTest::newRow("4: 4071.8, just below") << 4 << 4071.8 << out;
        // Step 1: 0.000 V, one count either side.
        QTest::newRow("1: -2 counts") << 1 << -2.0 << out;
        QTest::newRow("1: -1 count") << 1 << -1.0 << in;
        QTest::newRow("1: 0") << 1 << 0.0 << in;
        QTest::newRow("1: +1 count") << 1 << 1.0 << in;
        QTest::newRow("1: +2 counts") << 1 << 2.0 << out;
        QTest::newRow("1: 5 counts, the bench out of the box") << 1 << 5.0 << out;
        // Step 2: 0.000 to 0.003 V, count 0 or 1.
        QTest::newRow("2: -1 (never read, still judged)") << 2 << -1.0 << out;
        QTest::newRow("2: 0") << 2 << 0.0 << in;
        QTest::newRow("2: 1") << 2 << 1.0 << in;
        QTest::newRow("2: 2") << 2 << 2.0 << out;
        // Step 3: within a count of 9.900 V.
        QTest::newRow("3: 2026") << 3 << 2026.0 << out;
        QTest::newRow("3: 2027") << 3 << 2027.0 << in;
        QTest::newRow("3: 2028") << 3 << 2028.0 << in;
        QTest::newRow("3: 2029") << 3 << 2029.0 << out;
        QTest::newRow("3: -2027, the wrong polarity") << 3 << -2027.0 << out;
        // Step 4: within 10 mV of 9.950 V; 4071 is 9.9390 V, 4080 is 9.9609 V.
        QTest::newRow("4: 4071") << 4 << 4071.0 << out;
        QTest::newRow("4: 4072") << 4 << 4072.0 << in;
        QTest::newRow("4: 4075 (9.949 V)") << 4 << 4075.0 << in;
        QTest::newRow("4: 4079") << 4 << 4079.0 << in;
        QTest::newRow("4: 4080") << 4 << 4080.0 << out;
    }

    void verdict() {
        QFETCH(int, step);
        QFETCH(double, counts);
        QFETCH(Verdict, verdict);
        // stepTolerance returns a pointer, null for a step without a band, so it is checked before
        // use.
        const core::StepTolerance* t = core::stepTolerance(step);
        QVERIFY(t);
        QCOMPARE(core::judge(*t, counts, true), verdict);
        // Without a reading the verdict is NoReading whatever the counts.
        QCOMPARE(core::judge(*t, counts, false), Verdict::NoReading);
    }

    void bandInVolts_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Bipolar counts are 10/2048 V, unipolar 10/4096 V.
        QTest::newRow("1: counts -1 to 1") << 1 << -0.0048828125 << 0.0048828125;
        // One count of 10/4096 V, 0.00244140625 V, is the top of step 2's band.
        QTest::newRow("2: counts 0 to 1") << 2 << 0.0 << 0.00244140625;
        // 2027 x 10/2048 = 9.8974609375 and 2028 x 10/2048 = 9.90234375.
        QTest::newRow("3: counts 2027 to 2028") << 3 << 9.8974609375 << 9.90234375;
        // 4072 x 10/4096 = 9.94140625 and 4079 x 10/4096 = 9.95849609375.
        QTest::newRow("4: counts 4072 to 4079") << 4 << 9.94140625 << 9.95849609375;
    }

    void bandInVolts() {
        QFETCH(int, step);
        QFETCH(double, low);
        QFETCH(double, high);
        const core::StepTolerance& t = *core::stepTolerance(step);
        QCOMPARE(t.lowVolts(), low);
        QCOMPARE(t.highVolts(), high);
    }

    void stepTexts_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("tolerance");
        // Values print to three decimals, 9.8974609375 as 9.897 and 0.0048828125 as 0.005; step
        // 2's target is a range whose top, 0.003, lies above its band's 0.002.
        QTest::newRow("1") << 1 << "0.000 V"
                           << "-0.005 to 0.005 V";
        QTest::newRow("2") << 2 << "0.000 to 0.003 V"
                           << "0.000 to 0.002 V";
        QTest::newRow("3") << 3 << "9.900 V"
                           << "9.897 to 9.902 V";
        QTest::newRow("4") << 4 << "9.950 V"
                           << "9.941 to 9.958 V";
    }

    void stepTexts() {
        QFETCH(int, step);
        QFETCH(QString, target);
        QFETCH(QString, tolerance);
        const core::StepTolerance& t = *core::stepTolerance(step);
        QCOMPARE(core::targetText(t, "."), target);
        QCOMPARE(core::toleranceText(t, "."), tolerance);
    }

    // Steps 0 and 5 have no band; the texts of the two main verdicts are fixed here.
    void onlyMeasurementStepsHaveATolerance() {
        QVERIFY(!core::stepTolerance(0));
        QVERIFY(!core::stepTolerance(5));
        QCOMPARE(core::verdictText(Verdict::InTolerance), QStringLiteral("In tolerance"));
        QCOMPARE(core::verdictText(Verdict::OutOfTolerance), QStringLiteral("Out of tolerance"));
    }

    // noiseCounts is the sample standard deviation with n - 1: 2,2,1,1,1 has mean 1.4, squared
    // deviations 2 x 0.36 + 3 x 0.16 = 1.2, and 1.2 / 4 = 0.3.
    void noise_data() {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<double>("noise");
        QTest::newRow("steady") << QList<int>{5, 5, 5, 5, 5} << 0.0;
        QTest::newRow("sum 7") << QList<int>{2, 2, 1, 1, 1} << std::sqrt(0.3);
        QTest::newRow("one count apart, negative")
            << QList<int>{-1, 0, -1, 0, -1} << std::sqrt(0.3);
        // Mean 2, squared deviations 4 x 4 + 64 = 80, and 80 / 4 = 20.
        QTest::newRow("a spike") << QList<int>{0, 0, 0, 0, 10} << std::sqrt(20.0);
        // Mean 2457; deviations are 0.4 and 0.6 of 4095, so 3 x 0.16 + 2 x 0.36 = 1.2 times 4095
        // squared, over 4.
        QTest::newRow("full scale")
            << QList<int>{4095, 0, 4095, 0, 4095} << std::sqrt(4095.0 * 4095 * 1.2 / 4);
        // Mean 4, squared deviations 1 + 1 = 2, divided by n - 1 = 1.
        QTest::newRow("two good samples") << QList<int>{3, 5} << std::sqrt(2.0);
    }

    void noise() {
        QFETCH(QList<int>, samples);
        QFETCH(double, noise);
        QVERIFY(qAbs(core::noiseCounts(samples) - noise) < 1e-9);
    }

    // With one or no sample, n - 1 leaves no spread to compute, and the result is NaN.
    void noNoiseFromFewerThanTwoSamples() {
        QVERIFY(std::isnan(core::noiseCounts(QList<int>{})));
        QVERIFY(std::isnan(core::noiseCounts(QList<int>{7})));
    }

    void negativeCheck_data() {
        QTest::addColumn<double>("counts");
        QTest::addColumn<Verdict>("verdict");
        // -9.900 V is -2027.52 counts of 10/2048 V: counts -2028 and -2027 either side.
        QTest::newRow("-2028.2, just below") << -2028.2 << Verdict::OutOfTolerance;
        // The negative band runs from -2028 to -2027 counts, both ends in; a positive mean fails
        // it.
        QTest::newRow("-2028") << -2028.0 << Verdict::InTolerance;
        QTest::newRow("-2027") << -2027.0 << Verdict::InTolerance;
        QTest::newRow("-2026.8, just above") << -2026.8 << Verdict::OutOfTolerance;
        QTest::newRow("2027.5, the other polarity") << 2027.5 << Verdict::OutOfTolerance;
    }

    void negativeCheck() {
        QFETCH(double, counts);
        QFETCH(Verdict, verdict);
        QCOMPARE(core::judge(core::negativeCheckTolerance(), counts, true), verdict);
        // -2028 and -2027 counts print as -9.902 and -9.897 V, lower end first.
        QCOMPARE(core::toleranceText(core::negativeCheckTolerance(), "."),
                 QStringLiteral("-9.902 to -9.897 V"));
    }

    // judgeFlicker decides step 2: in tolerance only when the passes showed both 0 and 1, none
    // higher, and the exact mean lies within 0 to 1; 0 alone cannot be judged and an empty list is
    // no reading.
    void flicker_data() {
        QTest::addColumn<QList<int>>("shown"); // the counts the passes of a second showed
        QTest::addColumn<double>("mean");      // the exact mean of their conversions
        QTest::addColumn<Verdict>("verdict");
        const double none = std::nan("");
        QTest::newRow("0 only: at the bottom")
            << QList<int>{0, 0, 0, 0} << 0.0 << Verdict::CannotJudge;
        QTest::newRow("0 and 1") << QList<int>{0, 1, 0, 0, 1} << 0.6 << Verdict::InTolerance;
        QTest::newRow("0 and 1, mean on the band's top edge")
            << QList<int>{0, 1, 1} << 1.0 << Verdict::InTolerance;
        // Passes of 1,2,1,2,1 show 1: a second of them can mean more than one count.
        QTest::newRow("0 and 1, mean 1.2 above the band")
            << QList<int>{0, 1, 1} << 1.2 << Verdict::OutOfTolerance;
        // A 2 among the shown counts fails the step even though the mean of 1.0 is inside the
        // band.
        QTest::newRow("0, 1 and 2") << QList<int>{0, 1, 2, 1} << 1.0 << Verdict::OutOfTolerance;
        // 1 alone fails though its mean is on the band's edge: a 0 must be seen too.
        QTest::newRow("1 only") << QList<int>{1, 1, 1} << 1.0 << Verdict::OutOfTolerance;
        QTest::newRow("1 and 2") << QList<int>{1, 2} << 1.5 << Verdict::OutOfTolerance;
        // The mean is NaN here; the empty list alone gives NoReading.
        QTest::newRow("nothing read") << QList<int>{} << none << Verdict::NoReading;
    }

    void flicker() {
        QFETCH(QList<int>, shown);
        QFETCH(double, mean);
        QFETCH(Verdict, verdict);
        QCOMPARE(core::judgeFlicker(shown, mean), verdict);
    }

    void cannotJudgeSaysWhy() {
        QCOMPARE(core::verdictText(Verdict::CannotJudge),
                 QStringLiteral("Cannot judge: the reading is at the bottom of the range"));
    }

    // sampleStats gives n, the mean, the n - 1 standard deviation and that SD over the square root
    // of n.
    void stats_data() {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sd");
        QTest::addColumn<double>("sdMean");
        // By hand: 2,2,2,1,2 has mean 9/5, squares 4 x 0.04 + 0.64 = 0.8, variance 0.2.
        QTest::newRow("sum 9") << QList<int>{2, 2, 2, 1, 2} << 1.8 << std::sqrt(0.2)
                               << std::sqrt(0.2 / 5);
        QTest::newRow("steady") << QList<int>{-3, -3, -3, -3} << -3.0 << 0.0 << 0.0;
        // 0 and 1 alternating over ten: mean 0.5, squares 10 x 0.25, variance 2.5 / 9.
        QTest::newRow("flicker") << QList<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1} << 0.5
                                 << std::sqrt(2.5 / 9) << std::sqrt(2.5 / 9 / 10);
    }

    void stats() {
        QFETCH(QList<int>, samples);
        QFETCH(double, mean);
        QFETCH(double, sd);
        QFETCH(double, sdMean);
        const core::SampleStats s = core::sampleStats(samples);
        // n is the full sample count.
        QCOMPARE(s.n, int(samples.size()));
        QVERIFY(qAbs(s.mean - mean) < 1e-12);
        QVERIFY(qAbs(s.sd - sd) < 1e-12);
        QVERIFY(qAbs(s.sdMean - sdMean) < 1e-12);
    }

    // addPass feeds the trend and marks a step measured but captures nothing; only take() records
    // a point, and a take changes the revision number.
    void capturesNotGuesses() {
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), kCard, "CR-1");
        QVERIFY(!r.anyMeasured());
        // addPass takes the step, the volts and the pass time in ms.
        r.addPass(1, 0.024, 0);
        r.addPass(1, 0.0, 50);
        QVERIFY(r.entry(1).measured);
        QVERIFY2(!r.entry(1).asFound.taken && !r.entry(1).asLeft.taken,
                 "passes alone capture nothing");
        QVERIFY(!r.anyTaken());
        const int before = r.revision();
        r.take(1, core::CapturePoint::AsFound, capture(1, 4.9));
        QVERIFY(r.revision() != before);
        QCOMPARE(r.entry(1).asFound.verdict, Verdict::OutOfTolerance);
        // The negative check exists only on step 3, so this take leaves step 2's check untaken.
        r.take(2, core::CapturePoint::NegativeCheck, capture(2, 0)); // step 3 only
        QVERIFY(!r.entry(2).negativeCheck.taken);
        r.take(5, core::CapturePoint::AsLeft, capture(1, 0)); // not a measurement step
        // start() begins a new run: the previous takes and step 1's trend are gone.
        r.start(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), kCard, "CR-2");
        QVERIFY(!r.anyTaken()); // a new run forgets the last one
        QVERIFY(r.entry(1).trend.isEmpty());
    }

    // Taking step 4 as left after step 3 as left marks step 3's as-left to be taken again; a later
    // step 3 as-left clears it, and neither step 4 as found nor step 3's check changes it.
    void rp3Mark_data() {
        QTest::addColumn<QStringList>("takes"); // step and point: F found, L left, C check
        QTest::addColumn<bool>("stale");
        QTest::newRow("3 left, then 4 left") << QStringList{"3L", "4L"} << true;
        QTest::newRow("4 left, then 3 left") << QStringList{"4L", "3L"} << false;
        QTest::newRow("3 left again after 4 left") << QStringList{"3L", "4L", "3L"} << false;
        QTest::newRow("4 found only") << QStringList{"3L", "4F"} << false;
        QTest::newRow("no 3 left to mark") << QStringList{"4L"} << false;
        QTest::newRow("the check does not take it again") << QStringList{"3L", "4L", "3C"} << true;
    }

    void rp3Mark() {
        QFETCH(QStringList, takes);
        QFETCH(bool, stale);
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), kCard, "CR-1");
        for (const QString& t : takes) {
            // Each entry is a step digit then a point letter, as "3L".
            const int step = t.left(1).toInt();
            const core::CapturePoint p = t[1] == 'F'   ? core::CapturePoint::AsFound
                                         : t[1] == 'L' ? core::CapturePoint::AsLeft
                                                       : core::CapturePoint::NegativeCheck;
            // Steps 3 and 4 use in-tolerance means, 2027.5 and 4075, so only the mark changes the
            // texts; for "3C" the same 2027.5 is judged on the negative band and fails, which the
            // contains checks allow.
            r.take(step, p, capture(step, step == 3 ? 2027.5 : 4075, QDateTime(), p));
        }
        QCOMPARE(r.entry(3).asLeftStale, stale);
        QCOMPARE(r.overallLine().contains("step 3 as left (to be taken again)"), stale);
        // Entry 2 of the summary is step 3's as-found and as-left line, after steps 1 and 2.
        QCOMPARE(r.summaryLines()[2].endsWith(", to be taken again"), stale);
    }

    // Worked texts: 4.9 x 10/2048 = 0.0239 shows as 0.024 V, 2027.5 x 10/2048 = 9.8999 as 9.900 V,
    // 4075 x 10/4096 = 9.9487 as 9.949 V.
    void summary() {
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), kCard, "CR-1");
        // As left: all four in tolerance and the check, except step 2 not taken.
        r.take(1, core::CapturePoint::AsFound, capture(1, 4.9, {}, core::CapturePoint::AsFound));
        r.take(1, core::CapturePoint::AsLeft, capture(1, 0));
        r.take(3, core::CapturePoint::AsLeft, capture(3, 2027.5));
        r.take(3, core::CapturePoint::NegativeCheck,
               capture(3, -2027.5, {}, core::CapturePoint::NegativeCheck));
        r.take(4, core::CapturePoint::AsLeft, capture(4, 4075));
        QCOMPARE(r.summaryLines(),
                 (QStringList{"Step 1: as found 0.024 V, Out of tolerance; as left 0.000 V, "
                              "In tolerance",
                              "Step 2: as found not taken; as left not taken",
                              "Step 3: as found not taken; as left 9.900 V, In tolerance, to be "
                              "taken again",
                              "Step 3: -9.900 V check -9.900 V, In tolerance",
                              "Step 4: as found not taken; as left 9.949 V, In tolerance"}));
        // The overall line lists only as-left problems; step 1's failing as-found does not appear.
        QCOMPARE(r.overallLine(),
                 QStringLiteral("Not in tolerance as left: step 2 as left (not taken), step 3 as "
                                "left (to be taken again)"));
        // A capture forced to CannotJudge counts as not in tolerance and is named with its verdict
        // text.
        core::Capture flat = capture(2, 0);
        flat.verdict = Verdict::CannotJudge;
        r.take(2, core::CapturePoint::AsLeft, flat);
        r.take(3, core::CapturePoint::AsLeft, capture(3, 2027.5));
        QCOMPARE(r.overallLine(),
                 QStringLiteral("Not in tolerance as left: step 2 as left (Cannot judge: the "
                                "reading is at the bottom of the range)"));
        // With every as-left point in tolerance the line reads "All points in tolerance", though
        // step 1's as found failed and three as-found points were never taken.
        r.take(2, core::CapturePoint::AsLeft, capture(2, 0.5));
        QCOMPARE(r.overallLine(), QStringLiteral("All points in tolerance"));
    }

    // Passes every 50 ms from 0 to 12000 ms: the trend keeps the last ten seconds, 2000 to 12000
    // inclusive, 201 points.
    void trendKeepsTenSeconds() {
        core::CalibrationRecord r;
        r.start(QDateTime::currentDateTime(), kCard, "CR-1");
        for (qint64 ms = 0; ms <= 12000; ms += 50)
            r.addPass(3, 9.9, ms);
        const auto& trend = r.entry(3).trend;
        QCOMPARE(trend.first().ms, 2000);
        QCOMPARE(trend.last().ms, 12000);
        QCOMPARE(trend.size(), 201);
    }

    // The id is the run start in UTC with a Z, then the low four hex digits of the number given:
    // 0x12AB7F3A ends in 7F3A.
    void recordId() {
        // 09:30:15 at UTC+1 is 08:30:15 UTC.
        QCOMPARE(core::makeRecordId(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15), QTimeZone(3600)),
                                    0x12AB7F3A),
                 QStringLiteral("CR-20240305-083015Z-7F3A"));
        QCOMPARE(core::isoTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15), QTimeZone(-21600))),
                 QStringLiteral("2024-03-05T09:30:15-06:00"));
        // An invalid time prints as "not taken", the text the CSV uses for points not taken; UTC
        // prints as +00:00, not Z.
        QCOMPARE(core::isoTime(QDateTime()), QStringLiteral("not taken"));
        QCOMPARE(core::isoTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15), QTimeZone::utc())),
                 QStringLiteral("2024-03-05T09:30:15+00:00"));
        // The program's own times are local: they too carry their offset (Chicago in March,
        // before daylight saving, is UTC-6).
        const QByteArray tz = qgetenv("TZ");
        // TZ is changed and tzset() called so the conversion to local time sees Chicago.
        qputenv("TZ", "America/Chicago");
        tzset();
        const QString local = core::isoTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)));
        // TZ is restored before the compare, since a failing QCOMPARE returns from the test and
        // would leave the zone changed for the tests after it.
        if (tz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", tz);
        tzset();
        QCOMPARE(local, QStringLiteral("2024-03-05T09:30:15-06:00"));
    }

    // The record as a spreadsheet reader sees it: Python's csv module reads the file back.
    void csvReadBack() {
        QTemporaryDir dir;
        core::CalibrationRecord r;
        core::CardIdentity card = kCard;
        // A comma and quotes in the model must survive the round trip through the csv module,
        // which needs the field quoted.
        card.model = "PCI-RX74-30A, \"second\"";
        card.base = 0x1E00;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15), QTimeZone(3600)), card,
                "CR-20240305-083015Z-7F3A");
        r.setOrigin("bench-host", "1.0");
        core::RecordDetails d;
        d.technician = "A. Tech";
        d.calibratorDue = QDate(2024, 1, 31); // before the run: overdue
        // The degree sign checks the file is UTF-8, the encoding the reader opens it with.
        d.ambient = "23 \u00b0C";
        r.setDetails(d);
        const QDateTime at(QDate(2024, 3, 5), QTime(9, 31, 2), QTimeZone(3600));
        core::Capture found = capture(1, 4.9, at, core::CapturePoint::AsFound);
        // n differs from the default 100, so the column is seen to come from this capture.
        found.n = 95;
        found.sdCounts = 0.5;
        found.sdMeanCounts = 0.05;
        r.take(1, core::CapturePoint::AsFound, found);
        r.take(3, core::CapturePoint::AsLeft, capture(3, 2027.5));
        r.take(4, core::CapturePoint::AsLeft, capture(4, 4075)); // marks step 3's as left
        const QString path = dir.filePath("r.csv");
        {
            // The braces close the file, flushing it, before the reader opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(r.csv(QDateTime(QDate(2024, 3, 5), QTime(9, 40), QTimeZone(3600))).toUtf8());
        }
        QProcess py;
        // Needs python3 on the path; DictReader maps each row to the header names and json carries
        // them back.
        py.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.DictReader(f))))\n",
                             path});
        // Twenty seconds to finish; the reader's stderr becomes the failure message.
        QVERIFY2(py.waitForFinished(20000) && py.exitCode() == 0,
                 qPrintable(QString::fromUtf8(py.readAllStandardError())));
        const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        QCOMPARE(rows.size(), 9); // as found and as left of four steps, and step 3's check
        // Row 0 is step 1 as found.
        const QJsonObject first = rows[0].toObject();
        const auto col = [&](const char* name) { return first.value(name).toString(); };
        QCOMPARE(col("record id"), QStringLiteral("CR-20240305-083015Z-7F3A"));
        QCOMPARE(col("base"), QStringLiteral("0x1E00"));
        QCOMPARE(col("card"), QStringLiteral("PCI-RX74-30A, \"second\""));
        QCOMPARE(col("address"), QStringLiteral("bench card 1"));
        QCOMPARE(col("point"), QStringLiteral("as found"));
        QCOMPARE(col("range"), QStringLiteral("bipolar"));
        QCOMPARE(col("taken at"), QStringLiteral("2024-03-05T09:31:02+01:00"));
        QCOMPARE(col("run started"), QStringLiteral("2024-03-05T09:30:15+01:00"));
        QCOMPARE(col("issued"), QStringLiteral("2024-03-05T09:40:00+01:00"));
        // 4.9 counts of 10/2048 V is 0.0239258 V; SD 0.5 counts 0.0024414 V.
        QCOMPARE(col("mean (counts)"), QStringLiteral("4.900"));
        // Volts keep five decimals and counts three: 0.0239258 V shows as 0.02393.
        QCOMPARE(col("mean (V)"), QStringLiteral("0.02393"));
        QCOMPARE(col("n (conversions)"), QStringLiteral("95"));
        QCOMPARE(col("SD of single conversions (V)"), QStringLiteral("0.00244"));
        QCOMPARE(col("SD of the mean (counts)"), QStringLiteral("0.050"));
        QCOMPARE(col("resolution (V)"), QStringLiteral("0.00244"));
        // The band's low end, -1 count of 10/2048 V, is -0.00488 V.
        QCOMPARE(col("tolerance low (V)"), QStringLiteral("-0.00488"));
        QCOMPARE(col("verdict"), QStringLiteral("Out of tolerance"));
        QCOMPARE(col("decision rule"),
                 QStringLiteral("simple acceptance: the exact mean within the band, no guard "
                                "band"));
        QCOMPARE(col("technician"), QStringLiteral("A. Tech"));
        QCOMPARE(col("calibrator model"), QStringLiteral("not given"));
        QCOMPARE(col("calibrator due"), QStringLiteral("2024-01-31"));
        // The due date 2024-01-31 lies before the run's start, so the calibrator counts as
        // overdue.
        QCOMPARE(col("calibrator overdue"), QStringLiteral("yes"));
        QCOMPARE(col("ambient temperature"), QStringLiteral("23 \u00b0C"));
        QCOMPARE(col("host"), QStringLiteral("bench-host"));
        QCOMPARE(col("program version"), QStringLiteral("1.0"));
        QCOMPARE(col("simulated"), QStringLiteral("yes"));
        // A point not taken carries no number.
        const QJsonObject notTaken = rows[1].toObject();
        // Row 1 is step 1 as left, never taken.
        QCOMPARE(notTaken.value("point").toString(), QStringLiteral("as left"));
        QCOMPARE(notTaken.value("verdict").toString(), QStringLiteral("not taken"));
        QCOMPARE(notTaken.value("taken at").toString(), QStringLiteral("not taken"));
        for (const char* number : {"n (conversions)", "mean (counts)", "mean (V)",
                                   "SD of single conversions (counts)", "SD of the mean (V)"})
            QCOMPARE(notTaken.value(number).toString(), QString());
        // Rows: 1 found, 1 left, 2 found, 2 left, 3 found, 3 left, 3 check, 4 found, 4 left.
        QCOMPARE(rows[6].toObject().value("point").toString(), QStringLiteral("-9.900 V check"));
        // Row 6 is step 3's check: target -9.900, band low -2028 x 10/2048 = -9.90234375 to five
        // decimals.
        QCOMPARE(rows[6].toObject().value("target low (V)").toString(), QStringLiteral("-9.900"));
        QCOMPARE(rows[6].toObject().value("tolerance low (V)").toString(),
                 QStringLiteral("-9.90234"));
        // Row 3 is step 2 as left: unipolar, with the flicker condition added to its decision
        // rule.
        QCOMPARE(rows[3].toObject().value("range").toString(), QStringLiteral("unipolar"));
        QCOMPARE(rows[3].toObject().value("decision rule").toString(),
                 QStringLiteral("simple acceptance: the exact mean within the band, no guard "
                                "band; and the passes of that second showing both 0 and 1 count "
                                "and none higher"));
        QCOMPARE(rows[4].toObject().value("range").toString(), QStringLiteral("bipolar"));
        // Row 5, step 3 as left, carries the mark step 4's later take set.
        QCOMPARE(rows[5].toObject().value("to be taken again").toString(), QStringLiteral("yes"));
    }

    // pdfPathFor keeps a .pdf suffix in any case, turns .csv in any case into .pdf and appends
    // .pdf to anything else; csvPathFor then swaps the .pdf suffix for a lowercase .csv.
    void recordPaths_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("csv");
        QTest::newRow("pdf") << "/tmp/a/card.pdf"
                             << "/tmp/a/card.pdf"
                             << "/tmp/a/card.csv";
        QTest::newRow("PDF") << "/tmp/a/card.PDF"
                             << "/tmp/a/card.PDF"
                             << "/tmp/a/card.csv";
        QTest::newRow("no suffix") << "/tmp/a/card"
                                   << "/tmp/a/card.pdf"
                                   << "/tmp/a/card.csv";
        QTest::newRow("other suffix") << "/tmp/a/card.txt"
                                      << "/tmp/a/card.txt.pdf"
                                      << "/tmp/a/card.txt.csv";
        QTest::newRow("the CSV's name") << "/tmp/a/card.csv"
                                        << "/tmp/a/card.pdf"
                                        << "/tmp/a/card.csv";
        QTest::newRow("CSV") << "/tmp/a/card.CSV"
                             << "/tmp/a/card.pdf"
                             << "/tmp/a/card.csv";
    }

    void recordPaths() {
        QFETCH(QString, chosen);
        QFETCH(QString, pdf);
        QFETCH(QString, csv);
        QCOMPARE(core::pdfPathFor(chosen), pdf);
        QCOMPARE(core::csvPathFor(pdf), csv);
    }

    // Choosing the CSV's name still writes both files, and the CSV holds the same text as r.csv
    // for the same issue time.
    void theCsvsNameGivesBothFiles() {
        QTemporaryDir dir;
        const core::CalibrationRecord r = sampleRecord();
        QString error;
        QVERIFY2(core::writeCalibrationRecord(r, dir.filePath("record.csv"), kIssued, &error),
                 qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"record.csv", "record.pdf"}));
        QFile csv(dir.filePath("record.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()), r.csv(kIssued));
    }

    void bothFilesOrNeither() {
        // The CSV's name is taken by a folder: no certificate is left without its CSV.
        QTemporaryDir dir;
        // A folder at the CSV's path makes that write fail.
        QVERIFY(QDir(dir.path()).mkdir("record.csv"));
        QString error;
        QVERIFY(!core::writeCalibrationRecord(sampleRecord(), dir.filePath("record.pdf"), kIssued,
                                              &error));
        // The error starts with the path that failed, then ": ".
        QVERIFY2(error.startsWith(dir.filePath("record.csv") + ": "), qPrintable(error));
        // QDir::Hidden adds dot-files to the listing, so no hidden leftover passes either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A file system with `free` bytes left: neither file is written, and the error names the
    // one that did not fit.
    void fullDisk_data() {
        QTest::addColumn<int>("free");
        QTest::addColumn<QString>("failing");
        QTest::newRow("nothing free: the CSV") << 0 << "record.csv";
        QTest::newRow("room for the CSV only: the PDF") << 3 * 4096 << "record.pdf";
    }

    void fullDisk() {
        QFETCH(int, free);
        QFETCH(QString, failing);
        // Skipped unless running as root, since mount needs it.
        if (geteuid() != 0)
            QSKIP("mounting a small tmpfs needs root (CI runs as root)");
        QTemporaryDir dir;
        const QByteArray mountPoint = QFile::encodeName(dir.path());
        QVERIFY2(mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=256k") == 0,
                 strerror(errno));
        // The guard unmounts on every exit; declared after dir, it runs before dir is removed.
        const auto unmount = qScopeGuard([&] { umount(mountPoint.constData()); });
        {
            QFile filler(dir.filePath("filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            // Unbuffered 4 KiB writes fill the tmpfs until one falls short; shrinking the file by
            // `free` bytes then leaves that much room.
            while (filler.write(block) == block.size())
                ;
            filler.close();
            QVERIFY(filler.resize(filler.size() - free));
        }
        QString error;
        QVERIFY(!core::writeCalibrationRecord(sampleRecord(), dir.filePath("record.pdf"), kIssued,
                                              &error));
        // With no room the CSV fails first; with room for the CSV only, the PDF fails and the CSV
        // written before it is gone too, leaving only the filler.
        QVERIFY2(error.startsWith(dir.filePath(failing) + ": "), qPrintable(error));
        QVERIFY2(error.contains("No space left on device"), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
    }

    // The certificate is read back with poppler's pdfinfo and pdftotext, which must be installed.
    void certificate() {
        QTemporaryDir dir;
        const core::CalibrationRecord r = sampleRecord();
        const QString pdf = dir.filePath("record.pdf");
        QString error;
        QVERIFY2(core::writeCalibrationRecord(r, pdf, kIssued, &error), qPrintable(error));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        // "/Type /Page" is counted only with a newline, carriage return or space after it, so
        // "/Type /Pages" adds nothing.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                     bytes.count("/Type /Page "),
                 1); // one page
        QProcess info;
        info.start("pdfinfo", {pdf});
        QVERIFY(info.waitForFinished(20000) && info.exitCode() == 0);
        QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                     .contains(QRegularExpression("Title: +Calibration Record CR-20240305-083015Z-"
                                                  "7F3A, PCI-RX74-30A")),
                 "the record id in the metadata");
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.waitForFinished(20000) && text.exitCode() == 0,
                 "pdftotext (poppler-utils, installed by scripts/setup) reads the PDF");
        // simplified() folds the layout's runs of spaces and line breaks into single spaces, so
        // the phrases below match across columns.
        const QString page = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const char* expected :
             {"Record CR-20240305-083015Z-7F3A",
              "Page 1 of 1",
              "Card: PCI-RX74-30A",
              "Base address: 0xE800",
              "Address: bench card 1",
              "Readings from: the simulated card",
              "Run started: 2024-03-05T09:30:00+01:00",
              "Issued: 2024-03-05T09:40:00+01:00",
              "Technician: A. Tech",
              "Reference calibrator: not given",
              "Host: bench-host",
              "Program: Settings 1.0",
              "Calibrator due: 2024-01-31",
              "Warning: the reference calibrator was past its calibration due date (2024-01-31)",
              "Decision rule: simple acceptance: the exact mean within the band, no guard "
              "band; step 2 also needs the passes of that second showing both 0 and 1 count and "
              "none higher.",
              "2024-03-05T09:31:00+01:00",
              "0.02393 V",
              "4.900 counts",
              "n = 100",
              "Not in tolerance as left: step 2 as left (not taken)",
              "-10 s"})
            QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
        // Step 1 found out of tolerance, left in; steps 3 and 4 left in; the check in.
        QCOMPARE(page.count("Out of tolerance"), 1);
        // In tolerance: step 1 as left, step 3 as left, the check and step 4 as left.
        QCOMPARE(page.count("In tolerance"), 4);
        // Time, mean and verdict of the four points not taken, and the overall line.
        QCOMPARE(page.count("not taken"), 3 * 4 + 1);
        QCOMPARE(page.count("bipolar"), 3 + 2); // steps 1 and 3 (twice), the check
    }

    void unwritableFolderIsReported() {
        QString error;
        QVERIFY(!core::writeCalibrationRecord(sampleRecord(), "/nonexistent-folder/record.pdf",
                                              kIssued, &error));
        // The chosen path leads the error even when its folder does not exist.
        QVERIFY(error.startsWith("/nonexistent-folder/record.pdf: "));
    }

    // The rows fit a range that covers the band and the readings with a margin of the larger of
    // the band's width and a tenth of the covered span.
    void chartRange_data() {
        QTest::addColumn<QList<double>>("volts");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Band 9.897..9.902: without readings it takes the middle third.
        const double b = 2028 * (10.0 / 2048) - 2027 * (10.0 / 2048);
        // With no readings the margin is one band width each side, so the band is the middle
        // third.
        QTest::newRow("empty") << QList<double>{} << 2027 * (10.0 / 2048) - b
                               << 2028 * (10.0 / 2048) + b;
        QTest::newRow("a reading near: the band's margin")
            << QList<double>{9.91} << 2027 * (10.0 / 2048) - b << 9.91 + b;
        // From 9.8975 to 10.5 the span is about 0.6; a tenth of it is wider than the band, so it
        // is the margin.
        QTest::newRow("a reading far above: a tenth of the span")
            << QList<double>{10.5} << 2027 * (10.0 / 2048) - (10.5 - 2027 * (10.0 / 2048)) * 0.1
            << 10.5 + (10.5 - 2027 * (10.0 / 2048)) * 0.1;
        QTest::newRow("readings on both sides")
            << QList<double>{9.0, 9.95} << 9.0 - 0.095 << 9.95 + 0.095;
    }

    void chartRange() {
        QFETCH(QList<double>, volts);
        QFETCH(double, low);
        QFETCH(double, high);
        QList<core::TrendPoint> trend;
        for (double v : volts)
            trend.append({1000, v});
        // With 5000 as the end and 10000 as the span, a point at -20000 lies before the window and
        // does not stretch the range.
        trend.append({-20000, 50.0}); // older than the span: left out
        const auto r =
            core::stripChartRange(trend, 5000, 10000, 2027 * (10.0 / 2048), 2028 * (10.0 / 2048));
        QVERIFY(qAbs(r.low - low) < 1e-9);
        QVERIFY(qAbs(r.high - high) < 1e-9);
    }

    // Readings more than 500 ms apart start a new line; readings before the window are dropped
    // without counting as a gap.
    void chartLines_data() {
        QTest::addColumn<QList<qint64>>("times"); // of the readings, ms; the chart ends at 10000
        QTest::addColumn<QList<int>>("lengths");  // of the lines drawn
        QTest::newRow("none") << QList<qint64>{} << QList<int>{};
        QTest::newRow("one run") << QList<qint64>{9800, 9850, 9900, 10000} << QList<int>{4};
        QTest::newRow("500 ms apart: still one line") << QList<qint64>{9000, 9500} << QList<int>{2};
        QTest::newRow("501 ms apart: the step was left")
            << QList<qint64>{8999, 9500} << QList<int>{1, 1};
        QTest::newRow("re-entered after 4 s")
            << QList<qint64>{2000, 2050, 2100, 6100, 6150} << QList<int>{3, 2};
        QTest::newRow("older than the span: left out, not a gap")
            << QList<qint64>{-5000, 100, 150} << QList<int>{2};
    }

    void chartLines() {
        QFETCH(QList<qint64>, times);
        QFETCH(QList<int>, lengths);
        QList<core::TrendPoint> trend;
        for (qint64 ms : times)
            trend.append({ms, 1.0});
        // The area is 100 px wide from x = 10, so 10000 ms gives 100 ms a pixel, and 1.0 in a 0 to
        // 2 range sits at y = 25 of 50.
        const QRectF area(10, 0, 100, 50);
        const QList<QPolygonF> lines =
            core::stripChartLines(area, trend, 10000, 10000, core::StripChartRange{0.0, 2.0});
        QList<int> seen;
        for (const QPolygonF& line : lines)
            seen << int(line.size());
        QCOMPARE(seen, lengths);
        // Every reading at its time from the left edge (10 ms a pixel), halfway up.
        qsizetype i = trend.size() - qsizetype(std::accumulate(lengths.begin(), lengths.end(), 0));
        for (const QPolygonF& line : lines)
            for (const QPointF& at : line) {
                QCOMPARE(at, QPointF(10 + trend[i].ms / 100.0, 25));
                ++i;
            }
    }

    void failedPassBreaksTheLine() {
        // A pass with a failed sample has no reading: no drop to 0 V, and the line breaks.
        const double nan = std::nan("");
        // The NaN pass neither enters the range nor is drawn: the readings before and after it
        // form separate lines of 1 and 2 points.
        const QList<core::TrendPoint> trend{{9800, 1.0}, {9850, nan}, {9900, 1.0}, {9950, 1.0}};
        const core::StripChartRange range = core::stripChartRange(trend, 10000, 10000, 0.9, 1.1);
        QVERIFY(!std::isnan(range.low) && !std::isnan(range.high));
        QVERIFY(range.low > 0.5); // 0 V is not among the readings
        const QList<QPolygonF> lines =
            core::stripChartLines(QRectF(0, 0, 100, 50), trend, 10000, 10000, range);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].size(), 1);
        QCOMPARE(lines[1].size(), 2);
    }

    void chartShadesTheBand() {
        QImage image(100, 60, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            // An empty trend with a band of -0.005 to 0.005 V: as in chartRange, the band fills
            // the middle third of the 59 px height, so y 30 falls in it and 8 and 52 outside.
            core::paintStripChart(p, QRectF(0, 0, 99, 59), {}, 0, 10000, -0.005, 0.005);
        }
        // The band is the middle third; above and below it the chart is white.
        QCOMPARE(image.pixelColor(50, 30), QColor(198, 239, 198));
        QCOMPARE(image.pixelColor(50, 8), QColor(Qt::white));
        QCOMPARE(image.pixelColor(50, 52), QColor(Qt::white));
    }
};

QTEST_MAIN(tst_CalibrationCheck)
#include "tst_CalibrationCheck.moc"
