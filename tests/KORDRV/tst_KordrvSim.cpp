// The simulated driver library: its bench file and the converter's register protocol.
#include "BenchState.h"
#include "KORDRV.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

class tst_KordrvSim : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

    void writeBench(const QByteArray& text) {
        // Replace the file in one step, as kordrv-sim does, so the library sees a new file.
        const QString tmp = path_ + ".new";
        QFile f(tmp);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        QVERIFY(std::rename(qPrintable(tmp), qPrintable(path_)) == 0);
    }

    // One conversion as the calibration wizard makes it; returns the 12-bit result.
    static uint16_t convert(uint32_t base, uint16_t range) {
        OutPortB(base + 4, 0x48);
        OutPort(base + 2, range);
        OutPort(base + 2, range);
        InPort(base + 2);
        OutPortB(base, 0);
        int polls = 0;
        while (!(InPortB(base + 4) & 0x80) && ++polls < 100000) {
        }
        return InPort(base) & 0x0FFF;
    }

private slots:
    void init() {
        path_ = dir_.filePath("bench");
        QFile::remove(path_);
        qputenv("KORDRV_SIM_STATE", path_.toLocal8Bit());
    }

    void defaultBenchWithoutFile() {
        QCOMPARE(GetNumCards(), 1);
        uint32_t id = 0, base = 0;
        QVERIFY(QueryCardInfo(0, &id, &base, nullptr, nullptr) != 0);
        QCOMPARE(id, 0xACA9u);
        QCOMPARE(base, 0xE800u);
        QCOMPARE(QueryCardInfo(1, &id, &base, nullptr, nullptr), 0u);
        QCOMPARE(InPortB(0x61), uint16_t(0x20)); // the speaker port's byte: the driver is there
    }

    void conversion_data() {
        QTest::addColumn<uint16_t>("range");
        QTest::addColumn<double>("volts");
        QTest::addColumn<uint16_t>("code");
        QTest::newRow("bipolar 0 V") << uint16_t(0) << 0.0 << uint16_t(0x000);
        QTest::newRow("bipolar +5 V") << uint16_t(0) << 5.0 << uint16_t(0x400);
        QTest::newRow("bipolar -5 V (two's complement)") << uint16_t(0) << -5.0 << uint16_t(0xC00);
        QTest::newRow("bipolar -10 V") << uint16_t(0) << -10.0 << uint16_t(0x800);
        QTest::newRow("bipolar clips at +2047") << uint16_t(0) << 12.0 << uint16_t(0x7FF);
        QTest::newRow("unipolar +5 V") << uint16_t(4) << 5.0 << uint16_t(2048);
        QTest::newRow("unipolar 9.9 V") << uint16_t(4) << 9.9 << uint16_t(4055);
        QTest::newRow("unipolar clips at 0") << uint16_t(4) << -1.0 << uint16_t(0);
    }

    void conversion() {
        QFETCH(uint16_t, range);
        QFETCH(double, volts);
        QFETCH(uint16_t, code);
        writeBench("card 0xACA9 0xE800\ninput " + QByteArray::number(volts, 'g', 10) +
                   "\npot RP1 0\npot RP2 0\npot RP3 0\nnoise 0\n");
        QCOMPARE(convert(0xE800, range), code);
        QCOMPARE(InPort(0xE802), range); // the range word reads back
    }

    void potsTrimOffsetAndGain() {
        writeBench("card 0xACA8 0x0300\ninput 0\npot RP1 0.1\npot RP2 0\npot RP3 0\nnoise 0\n");
        QCOMPARE(convert(0x300, 0), uint16_t(20)); // 0.1 V / 4.88 mV = 20.5 -> 20
        writeBench("card 0xACA8 0x0300\ninput 5\npot RP1 0\npot RP2 0\npot RP3 0.01\nnoise 0\n");
        QCOMPARE(convert(0x300, 0), uint16_t(1034)); // 1024 counts, 1 % more gain
    }

    void noiseIsAboutOneCount() {
        writeBench("card 0xACA9 0xE800\ninput 2.5\npot RP1 0\npot RP2 0\npot RP3 0\nnoise 0.5\n");
        int lo = 4096, hi = -1;
        for (int i = 0; i < 200; ++i) {
            const int c = convert(0xE800, 0);
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        QVERIFY(lo >= 510 && hi <= 514);
        QVERIFY(hi > lo); // it does flicker
    }

    void stuckConverterNeverFinishes() {
        writeBench("card 0xACA9 0xE800\nconverter stuck\n");
        OutPortB(0xE800, 0);
        for (int i = 0; i < 70000; ++i)
            QVERIFY(!(InPortB(0xE804) & 0x80));
        QVERIFY(!(InPort(0xE804) & 0x80));
    }

    void benchFileChangedWhileRunning() {
        writeBench("card 0xACA9 0xE800\ninput 1\npot RP1 0\npot RP3 0\nnoise 0\n");
        QCOMPARE(convert(0xE800, 0), uint16_t(205));
        writeBench("card 0xACA9 0xE800\ninput -1\npot RP1 0\npot RP3 0\nnoise 0\n");
        QCOMPARE(convert(0xE800, 0), uint16_t(0x1000 - 205));
        writeBench("card 0xACA8 0x0300\ncard 0xACA9 0xE800\n");
        QCOMPARE(GetNumCards(), 2);
        writeBench("# no card installed\n");
        QCOMPARE(GetNumCards(), 0);
    }

    void missingKernelDriver() {
        writeBench("card 0xACA9 0xE800\ndriver missing\n");
        QCOMPARE(InPortB(0x61), uint16_t(KORDRV_NO_DRIVER));
        QCOMPARE(InPort(0xE800), uint16_t(KORDRV_NO_DRIVER));
        QCOMPARE(GetNumCards(), 0);
        uint32_t id = 0, base = 0;
        QCOMPARE(QueryCardInfo(0, &id, &base, nullptr, nullptr), 0u);
    }

    void portsOutsideTheCard() {
        QCOMPARE(InPortB(0x300), uint16_t(0xFF));
        QCOMPARE(InPort(0x300), uint16_t(0xFFFF));
        OutPortB(0x300, 0x12); // nothing there; nothing happens
        QCOMPARE(InPortB(0x300), uint16_t(0xFF));
    }

    void badOrTornFileKeepsTheLastGoodBench_data() {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("garbage") << QByteArray("card banana\n\x01\x02\n");
        QTest::newRow("truncated by an editor's save") << QByteArray();
        QTest::newRow("more than 16 cards") << QByteArray("card 0xACA9 0xE800\n").repeated(17);
        // Cut off before the final newline, yet what is there parses.
        QTest::newRow("partly written: the first card only") << QByteArray("card 0xACA8 0x0300");
        QTest::newRow("partly written: a base cut short")
            << QByteArray("card 0xACA8 0x0300\ncard 0xACA9 0xE8");
    }

    void badOrTornFileKeepsTheLastGoodBench() {
        QFETCH(QByteArray, bad);
        // A file of its own: nothing good has been read from it yet, so the default applies.
        path_ = dir_.filePath(QString("bench-%1").arg(QTest::currentDataTag()));
        qputenv("KORDRV_SIM_STATE", path_.toLocal8Bit());
        writeBench("card banana\n");
        QCOMPARE(GetNumCards(), 1);
        writeBench("card 0xACA8 0x0300\ncard 0xACA9 0xE800\n");
        QCOMPARE(GetNumCards(), 2);
        // Rewritten in place, as an editor does: the library may see any state of the file.
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(GetNumCards(), 2);
        f.write(bad);
        f.flush();
        QCOMPARE(GetNumCards(), 2);
        uint32_t id = 0, base = 0;
        QVERIFY(QueryCardInfo(1, &id, &base, nullptr, nullptr));
        QCOMPARE(base, 0xE800u);
        f.close();
        writeBench("# no card installed\n");
        QCOMPARE(GetNumCards(), 0);
    }

    // Nothing good read from the file yet: a hand-written bench without a final newline counts.
    void firstReadWithoutFinalNewline() {
        path_ = dir_.filePath("bench-hand-written");
        qputenv("KORDRV_SIM_STATE", path_.toLocal8Bit());
        writeBench("card 0xACA8 0x0300\ncard 0xACA9 0xE800");
        QCOMPARE(GetNumCards(), 2);
        writeBench("card 0xACA8 0x0300\n");
        QCOMPARE(GetNumCards(), 1);
    }

    void kordrvSimRefusesWhatTheLibraryWould_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("input") << QStringList{"input", "1.5"} << 0;
        QTest::newRow("noise 0") << QStringList{"noise", "0"} << 0;
        QTest::newRow("input nan") << QStringList{"input", "nan"} << 2;
        QTest::newRow("input inf") << QStringList{"input", "-inf"} << 2;
        QTest::newRow("pot =nan") << QStringList{"pot", "RP1", "=nan"} << 2;
        QTest::newRow("pot turned past the largest number")
            << QStringList{"pot", "RP1", "+1.7e308"} << 2;
        QTest::newRow("noise inf") << QStringList{"noise", "inf"} << 2;
        QStringList cards{"cards"};
        for (int i = 0; i < 17; ++i)
            cards << QString("0xACA9:0x%1").arg(0x300 + 16 * i, 0, 16);
        QTest::newRow("17 cards") << cards << 2;
        QTest::newRow("16 cards") << cards.mid(0, 17) << 0;
    }

    void kordrvSimRefusesWhatTheLibraryWould() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString bench = dir.filePath("bench");
        const QByteArray start = "pot RP1 1.7e308\n";
        {
            QFile f(bench);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(start);
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORDRV_SIM_STATE", bench);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORDRV_SIM_TOOL), args);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), exitCode);
        QFile f(bench);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        kordrv::BenchState parsed;
        QVERIFY(kordrv::parseBench(text.toStdString(), parsed, nullptr));
        if (exitCode != 0)
            QCOMPARE(text, start); // left as it was
        else
            QVERIFY(text != start);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"bench"}); // no leftovers
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty: no card") << QByteArray("") << true << QString();
        QTest::newRow("comments and blanks")
            << QByteArray("# x\n\n  card 0xACA8 768 # y\r\n") << true << QString();
        QTest::newRow("bad card") << QByteArray("card 0xACA8\n") << false << "line 1: expected";
        QTest::newRow("base above 16 bits")
            << QByteArray("\ncard 0xACA8 0x10000\n") << false << "line 2: expected";
        QTest::newRow("unknown word")
            << QByteArray("voltage 3\n") << false << "line 1: unknown setting 'voltage'";
        QTest::newRow("bad number") << QByteArray("input 3V\n") << false << "line 1: expected";
        QTest::newRow("not finite") << QByteArray("input nan\n") << false << "line 1: expected";
        QTest::newRow("bad pot") << QByteArray("pot RP4 1\n") << false << "line 1: expected";
        QTest::newRow("negative noise") << QByteArray("noise -1\n") << false << "line 1: expected";
        QTest::newRow("bad switch")
            << QByteArray("converter maybe\n") << false << "line 1: expected";
    }

    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        kordrv::BenchState bench;
        bench.inputVolts = 7;
        std::string message;
        QCOMPARE(kordrv::parseBench(text.toStdString(), bench, &message), ok);
        if (ok) {
            QCOMPARE(bench.inputVolts, 0.0); // a parsed file replaces the bench
        } else {
            QVERIFY2(QString::fromStdString(message).startsWith(error), message.c_str());
            QCOMPARE(bench.inputVolts, 7.0); // left as it was
        }
    }

    void formatParsesBack() {
        kordrv::BenchState b;
        b.cards = {{0xACA8, 0x300}, {0xACA9, 0xE800}};
        b.inputVolts = -9.9;
        b.pots[2] = 0.0125;
        b.converterStuck = true;
        b.driverMissing = true;
        kordrv::BenchState back;
        QVERIFY(kordrv::parseBench(kordrv::formatBench(b), back, nullptr));
        QCOMPARE(back.cards.size(), size_t(2));
        QCOMPARE(back.cards[1].base, 0xE800u);
        QCOMPARE(back.inputVolts, -9.9);
        QCOMPARE(back.pots[2], 0.0125);
        QVERIFY(back.converterStuck && back.driverMissing);
    }
};

QTEST_GUILESS_MAIN(tst_KordrvSim)
#include "tst_KordrvSim.moc"
