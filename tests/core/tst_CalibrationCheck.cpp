// Verdicts, noise, the calibration record and its files, the strip chart's scale.
#include "CalibrationCertificate.h"
#include "CalibrationCheck.h"
#include "CalibrationRecord.h"
#include "StripChart.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numeric>

using core::Verdict;
Q_DECLARE_METATYPE(core::Verdict)

namespace {

core::Reading reading(int step, int counts, double noise = 0.5) {
    const core::StepTolerance& t = *core::stepTolerance(step);
    return {counts, counts * t.voltsPerCount, noise, core::judge(t, counts, true)};
}

} // namespace

class tst_CalibrationCheck : public QObject {
    Q_OBJECT

private slots:
    void verdict_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("counts");
        QTest::addColumn<Verdict>("verdict");
        const Verdict in = Verdict::InTolerance, out = Verdict::OutOfTolerance;
        // Step 1: 0.000 V, one count either side.
        QTest::newRow("1: -2 counts") << 1 << -2 << out;
        QTest::newRow("1: -1 count") << 1 << -1 << in;
        QTest::newRow("1: 0") << 1 << 0 << in;
        QTest::newRow("1: +1 count") << 1 << 1 << in;
        QTest::newRow("1: +2 counts") << 1 << 2 << out;
        QTest::newRow("1: 5 counts, the bench out of the box") << 1 << 5 << out;
        // Step 2: 0.000 to 0.003 V, count 0 or 1.
        QTest::newRow("2: -1 (never read, still judged)") << 2 << -1 << out;
        QTest::newRow("2: 0") << 2 << 0 << in;
        QTest::newRow("2: 1") << 2 << 1 << in;
        QTest::newRow("2: 2") << 2 << 2 << out;
        // Step 3: within a count of 9.900 V.
        QTest::newRow("3: 2026") << 3 << 2026 << out;
        QTest::newRow("3: 2027") << 3 << 2027 << in;
        QTest::newRow("3: 2028") << 3 << 2028 << in;
        QTest::newRow("3: 2029") << 3 << 2029 << out;
        QTest::newRow("3: -2027, the wrong polarity") << 3 << -2027 << out;
        // Step 4: within 10 mV of 9.950 V; 4071 is 9.9390 V, 4080 is 9.9609 V.
        QTest::newRow("4: 4071") << 4 << 4071 << out;
        QTest::newRow("4: 4072") << 4 << 4072 << in;
        QTest::newRow("4: 4075 (9.949 V)") << 4 << 4075 << in;
        QTest::newRow("4: 4079") << 4 << 4079 << in;
        QTest::newRow("4: 4080") << 4 << 4080 << out;
    }

    void verdict() {
        QFETCH(int, step);
        QFETCH(int, counts);
        QFETCH(Verdict, verdict);
        const core::StepTolerance* t = core::stepTolerance(step);
        QVERIFY(t);
        QCOMPARE(core::judge(*t, counts, true), verdict);
        QCOMPARE(core::judge(*t, counts, false), Verdict::NoReading);
    }

    void bandInVolts_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Bipolar counts are 10/2048 V, unipolar 10/4096 V.
        QTest::newRow("1: counts -1 to 1") << 1 << -0.0048828125 << 0.0048828125;
        QTest::newRow("2: counts 0 to 1") << 2 << 0.0 << 0.00244140625;
        QTest::newRow("3: counts 2027 to 2028") << 3 << 9.8974609375 << 9.90234375;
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

    void onlyMeasurementStepsHaveATolerance() {
        QVERIFY(!core::stepTolerance(0));
        QVERIFY(!core::stepTolerance(5));
        QCOMPARE(core::verdictText(Verdict::InTolerance), QStringLiteral("In tolerance"));
        QCOMPARE(core::verdictText(Verdict::OutOfTolerance), QStringLiteral("Out of tolerance"));
    }

    void noise_data() {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<double>("noise");
        QTest::newRow("steady") << QList<int>{5, 5, 5, 5, 5} << 0.0;
        QTest::newRow("sum 7") << QList<int>{2, 2, 1, 1, 1} << std::sqrt(0.3);
        QTest::newRow("one count apart, negative")
            << QList<int>{-1, 0, -1, 0, -1} << std::sqrt(0.3);
        QTest::newRow("a spike") << QList<int>{0, 0, 0, 0, 10} << std::sqrt(20.0);
        QTest::newRow("full scale")
            << QList<int>{4095, 0, 4095, 0, 4095} << std::sqrt(4095.0 * 4095 * 1.2 / 4);
        QTest::newRow("two good samples") << QList<int>{3, 5} << std::sqrt(2.0);
    }

    void noise() {
        QFETCH(QList<int>, samples);
        QFETCH(double, noise);
        QVERIFY(qAbs(core::noiseCounts(samples) - noise) < 1e-9);
    }

    void noNoiseFromFewerThanTwoSamples() {
        QVERIFY(std::isnan(core::noiseCounts(QList<int>{})));
        QVERIFY(std::isnan(core::noiseCounts(QList<int>{7})));
    }

    void foundAndLeft() {
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), "PCI-RX74-30A", 0xE800, true);
        QVERIFY(!r.anyMeasured());
        r.add(1, reading(1, 5), 0);
        r.add(1, reading(1, 2), 50);
        QCOMPARE(r.entry(1).asFound.counts, 5);
        QCOMPARE(r.entry(1).asLeft.counts, 2);
        r.add(2, reading(2, 0), 100);
        r.add(1, reading(1, 0), 150); // back at step 1: found stays the first reading
        QCOMPARE(r.entry(1).asFound.counts, 5);
        QCOMPARE(r.entry(1).asLeft.counts, 0);
        QCOMPARE(r.entry(1).asLeft.verdict, Verdict::InTolerance);
        QVERIFY(r.entry(2).measured);
        QVERIFY(!r.entry(3).measured);
        r.add(5, reading(1, 1), 200); // not a measurement step
        r.add(0, reading(1, 1), 200);
        QCOMPARE(r.entry(1).asLeft.counts, 0);
        r.start(QDateTime(QDate(2024, 3, 5), QTime(10, 0)), "PCI-RX74-30A", 0xE800, true);
        QVERIFY(!r.anyMeasured()); // a new run forgets the last one
        QVERIFY(r.entry(1).trend.isEmpty());
    }

    void trendKeepsTenSeconds() {
        core::CalibrationRecord r;
        r.start(QDateTime::currentDateTime(), "card", 0x300, false);
        for (qint64 ms = 0; ms <= 12000; ms += 50)
            r.add(3, reading(3, 2027), ms);
        const auto& trend = r.entry(3).trend;
        QCOMPARE(trend.first().ms, 2000);
        QCOMPARE(trend.last().ms, 12000);
        QCOMPARE(trend.size(), 201);
    }

    void csv() {
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)),
                "PCI-RX74-30A Analog Input Card (With FIFOs)", 0xE800, true);
        r.add(1, reading(1, 5, 0.4472), 0);
        r.add(2, reading(2, 1, 0.0), 25);
        r.add(1, reading(1, 0, 0.0), 50);
        core::Reading failed = reading(4, 0);
        failed.verdict = Verdict::NoReading;
        failed.noise = std::nan("");
        r.add(4, failed, 100);
        const QStringList lines = r.csv().split("\r\n");
        QCOMPARE(lines.size(), 5); // header, three steps, the final line break
        QVERIFY(lines[0].startsWith("step,adjustment,target low (V),target high (V),"
                                    "tolerance low (V),tolerance high (V),as found (counts),"
                                    "as found (V),"));
        QCOMPARE(lines[1], QStringLiteral("1,Adjust Bipolar Offset RP1,0.000,0.000,-0.005,0.005,"
                                          "5,0.024,0.45,Out of tolerance,"
                                          "0,0.000,0.00,In tolerance,"
                                          "2024-03-05T09:30:15,"
                                          "PCI-RX74-30A Analog Input Card (With FIFOs),E800,yes"));
        // A range as target: its two ends, each a number.
        QCOMPARE(lines[2], QStringLiteral("2,Adjust Unipolar Offset RP2,0.000,0.003,0.000,0.002,"
                                          "1,0.002,0.00,In tolerance,1,0.002,0.00,In tolerance,"
                                          "2024-03-05T09:30:15,"
                                          "PCI-RX74-30A Analog Input Card (With FIFOs),E800,yes"));
        QCOMPARE(lines[3],
                 QStringLiteral("4,Adjust Gain RP3,9.950,9.950,9.941,9.958,0,0.000,,No reading,"
                                "0,0.000,,No reading,2024-03-05T09:30:15,"
                                "PCI-RX74-30A Analog Input Card (With FIFOs),E800,yes"));
        QCOMPARE(lines[4], QString());
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(lines[i].count(','), lines[0].count(','));
    }

    void csvQuotesCommas() {
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), "card, \"B\"", 0x300, false);
        r.add(2, reading(2, 1), 0);
        QVERIFY(r.csv().contains(",\"card, \"\"B\"\"\",0300,no\r\n"));
    }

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

    void theCsvsNameGivesBothFiles() {
        QTemporaryDir dir;
        core::CalibrationRecord r;
        r.start(QDateTime::currentDateTime(), "card", 0x300, false);
        r.add(1, reading(1, 0), 0);
        QString error;
        QVERIFY2(core::writeCalibrationRecord(r, dir.filePath("record.csv"), &error),
                 qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 (QStringList{"record.csv", "record.pdf"}));
        QFile csv(dir.filePath("record.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()), r.csv());
    }

    void bothFilesOrNeither() {
        // The CSV's name is taken by a folder: no certificate is left without its CSV.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("record.csv"));
        core::CalibrationRecord r;
        r.start(QDateTime::currentDateTime(), "card", 0x300, false);
        r.add(1, reading(1, 0), 0);
        QString error;
        QVERIFY(!core::writeCalibrationRecord(r, dir.filePath("record.pdf"), &error));
        QVERIFY2(error.startsWith(dir.filePath("record.csv") + ": "), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void certificate() {
        QTemporaryDir dir;
        core::CalibrationRecord r;
        r.start(QDateTime(QDate(2024, 3, 5), QTime(9, 30)), "PCI-RX74-30A", 0xE800, true);
        const int counts[] = {5, 0, 2027, 4075}; // only step 1 out of tolerance
        for (int step = 1; step <= 4; ++step)
            r.add(step, reading(step, counts[step - 1]), step * 1000);
        const QString pdf = dir.filePath("record.pdf");
        QString error;
        QVERIFY2(core::writeCalibrationRecord(r, pdf, &error), qPrintable(error));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                     bytes.count("/Type /Page "),
                 1); // one page
        // Its text: the card, the base and the four steps.
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.waitForFinished(20000) && text.exitCode() == 0,
                 "pdftotext (poppler-utils, installed by scripts/setup) reads the PDF");
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(page.contains("Card: PCI-RX74-30A"), qPrintable(page));
        QVERIFY(page.contains("Base address: E800"));
        QVERIFY(page.contains("Readings from: the simulated card"));
        for (const char* title : core::kStepTitles)
            QVERIFY2(page.contains(QString::fromLatin1(title).section(' ', 0, 1)), title);
        // Step 1 as found, as left and its verdict; the others likewise in tolerance.
        QCOMPARE(page.count("Out of tolerance"), 3);
        QCOMPARE(page.count("In tolerance"), 9);
        QFile csv(dir.filePath("record.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()), r.csv());
    }

    void unwritableFolderIsReported() {
        core::CalibrationRecord r;
        r.start(QDateTime::currentDateTime(), "card", 0x300, false);
        r.add(1, reading(1, 0), 0);
        QString error;
        QVERIFY(!core::writeCalibrationRecord(r, "/nonexistent-folder/record.pdf", &error));
        QVERIFY(error.startsWith("/nonexistent-folder/record.pdf: "));
    }

    void chartRange_data() {
        QTest::addColumn<QList<double>>("volts");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Band 9.897..9.902: without readings it takes the middle third.
        const double b = 2028 * (10.0 / 2048) - 2027 * (10.0 / 2048);
        QTest::newRow("empty") << QList<double>{} << 2027 * (10.0 / 2048) - b
                               << 2028 * (10.0 / 2048) + b;
        QTest::newRow("a reading near: the band's margin")
            << QList<double>{9.91} << 2027 * (10.0 / 2048) - b << 9.91 + b;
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
        trend.append({-20000, 50.0}); // older than the span: left out
        const auto r =
            core::stripChartRange(trend, 5000, 10000, 2027 * (10.0 / 2048), 2028 * (10.0 / 2048));
        QVERIFY(qAbs(r.low - low) < 1e-9);
        QVERIFY(qAbs(r.high - high) < 1e-9);
    }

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

    void chartShadesTheBand() {
        QImage image(100, 60, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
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
