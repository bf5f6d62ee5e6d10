// The last second of a step: when its readings are steady enough to capture, what a capture
// holds, and step 2's flicker rule over it.
#include "RecentReadings.h"

#include <QTest>

#include <cmath>

using core::Verdict;
Q_DECLARE_METATYPE(core::Verdict)

class tst_RecentReadings : public QObject {
    Q_OBJECT

private slots:
    void steady_data() {
        // Passes every 50 ms from the step's entry at 0; each pass five samples of one value,
        // or the values listed in turn.
        QTest::addColumn<QList<int>>("values"); // one a pass
        QTest::addColumn<int>("failedAt");      // the pass with a failed sample, -1 for none
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("steady");
        const QList<int> flat(25, 100);
        QTest::newRow("a full second, all alike") << flat << -1 << qint64(1250) << true;
        QTest::newRow("not a full second yet") << QList<int>(19, 100) << -1 << qint64(950) << false;
        // Means 100 and 104 alternating: their mean 102, every one 2 counts off.
        QList<int> two;
        for (int i = 0; i < 25; ++i)
            two << (i % 2 ? 104 : 100);
        QTest::newRow("2 counts either side: steady") << two << -1 << qint64(1250) << true;
        QList<int> jump = flat;
        jump[22] = 106; // the second holds 20 passes: (19 x 100 + 106) / 20 = 100.3, 5.7 off
        QTest::newRow("one reading off by more than 2") << jump << -1 << qint64(1250) << false;
        QList<int> old = flat;
        old[2] = 106; // at 100 ms: older than the last second at 1250 ms
        QTest::newRow("an old jump has left the second") << old << -1 << qint64(1250) << true;
        QTest::newRow("a failed sample in the second") << flat << 20 << qint64(1250) << false;
        QTest::newRow("a failed sample before the second") << flat << 1 << qint64(1250) << true;
    }

    void steady() {
        QFETCH(QList<int>, values);
        QFETCH(int, failedAt);
        QFETCH(qint64, now);
        QFETCH(bool, steady);
        core::RecentReadings r;
        r.restart(0);
        for (int i = 0; i < values.size(); ++i) {
            const QList<int> samples(i == failedAt ? 4 : 5, values[i]);
            r.add(50 * (i + 1), samples, i == failedAt ? 1 : 0, values[i]);
        }
        QCOMPARE(r.steady(now), steady);
    }

    void aPauseStartsTheSecondAgain_data() {
        // Passes every 50 ms until 600 ms, then none until `resume` (a dialog was open), then
        // every 50 ms until `now`.
        QTest::addColumn<qint64>("resume");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("steady");
        QTest::addColumn<int>("n"); // conversions of the passes after now - 1000 ms
        // 350..1300: 20 passes.
        QTest::newRow("no pause") << qint64(650) << qint64(1300) << true << 100;
        // 350..600 and 1100..1300: 11 passes.
        QTest::newRow("500 ms: no pause yet") << qint64(1100) << qint64(1300) << true << 55;
        QTest::newRow("2 s, then one pass") << qint64(2600) << qint64(2600) << false << 5;
        QTest::newRow("2 s, then half a second") << qint64(2600) << qint64(3100) << false << 55;
        // 2650..3600: 20 passes.
        QTest::newRow("2 s, then a second") << qint64(2600) << qint64(3600) << true << 100;
    }

    void aPauseStartsTheSecondAgain() {
        QFETCH(qint64, resume);
        QFETCH(qint64, now);
        QFETCH(bool, steady);
        QFETCH(int, n);
        core::RecentReadings r;
        r.restart(0);
        const QList<int> samples{7, 7, 7, 7, 7};
        for (qint64 ms = 50; ms <= 600; ms += 50)
            r.add(ms, samples, 0, 7);
        for (qint64 ms = resume; ms <= now; ms += 50)
            r.add(ms, samples, 0, 7);
        QCOMPARE(r.steady(now), steady);
        QCOMPARE(r.stats().n, n);
    }

    void captureIsTheWholeSecond() {
        core::RecentReadings r;
        r.restart(0);
        // Twenty passes of 0,0,1,1,1 within the last second (ms 1050..2000) and older ones of 50.
        for (qint64 ms = 50; ms <= 1000; ms += 50)
            r.add(ms, QList<int>{50, 50, 50, 50, 50}, 0, 50);
        for (qint64 ms = 1050; ms <= 2000; ms += 50)
            r.add(ms, QList<int>{0, 0, 1, 1, 1}, 0, 0);
        QCOMPARE(r.passes(), 20);
        const core::SampleStats s = r.stats();
        QCOMPARE(s.n, 100);
        QCOMPARE(s.mean, 0.6);
        // 40 zeros and 60 ones: squares 40 x 0.36 + 60 x 0.16 = 24, over 99.
        QVERIFY(qAbs(s.sd - std::sqrt(24.0 / 99)) < 1e-12);
        QVERIFY(qAbs(s.sdMean - std::sqrt(24.0 / 99) / 10) < 1e-12);
    }

    void flickerOverTheSecond_data() {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("0 only") << QList<int>{0, 0, 0} << false << Verdict::CannotJudge;
        QTest::newRow("0 and 1") << QList<int>{0, 1, 0} << false << Verdict::InTolerance;
        QTest::newRow("0, 1 and 2") << QList<int>{0, 1, 2} << false << Verdict::OutOfTolerance;
        QTest::newRow("1 only") << QList<int>{1, 1, 1} << false << Verdict::OutOfTolerance;
        QTest::newRow("a failed sample") << QList<int>{0, 1, 0} << true << Verdict::NoReading;
    }

    void flickerOverTheSecond() {
        QFETCH(QList<int>, shown);
        QFETCH(bool, failed);
        QFETCH(Verdict, verdict);
        core::RecentReadings r;
        r.restart(0);
        r.add(10, QList<int>{9, 9, 9, 9, 9}, 0, 9); // more than a second before: not counted
        qint64 ms = 1500;
        for (int c : shown) {
            r.add(ms, QList<int>(failed ? 4 : 5, c), failed ? 1 : 0, c);
            ms += 100;
        }
        QCOMPARE(r.flicker(), verdict);
    }

    // Each pass shows its truncated average; the verdict also weighs the exact mean of the
    // second's conversions, which passes showing 1 can put above the band.
    void flickerWeighsTheExactMean_data() {
        QTest::addColumn<QList<int>>("samples"); // three passes of five conversions
        QTest::addColumn<QList<int>>("shown");   // what each pass displayed
        QTest::addColumn<Verdict>("verdict");
        // 3/5 shows 0, 7/5 and 8/5 show 1: mean 18/15 = 1.2 counts.
        QTest::newRow("mean 1.2: above") << QList<int>{0, 0, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 2, 1, 2}
                                         << QList<int>{0, 1, 1} << Verdict::OutOfTolerance;
        // 4/5 shows 0, 5/5 and 6/5 show 1: mean 15/15 = 1, the band's top edge.
        QTest::newRow("mean 1: on the edge")
            << QList<int>{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2} << QList<int>{0, 1, 1}
            << Verdict::InTolerance;
        // 2/5 shows 0, 6/5 and 5/5 show 1: mean 13/15 = 0.87.
        QTest::newRow("mean 0.87: in") << QList<int>{0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1}
                                       << QList<int>{0, 1, 1} << Verdict::InTolerance;
    }

    void flickerWeighsTheExactMean() {
        QFETCH(QList<int>, samples);
        QFETCH(QList<int>, shown);
        QFETCH(Verdict, verdict);
        core::RecentReadings r;
        r.restart(0);
        for (qsizetype i = 0; i < shown.size(); ++i)
            r.add(1500 + 100 * i, samples.mid(5 * i, 5), 0, shown[i]);
        QCOMPARE(r.flicker(), verdict);
    }
};

QTEST_MAIN(tst_RecentReadings)
#include "tst_RecentReadings.moc"
