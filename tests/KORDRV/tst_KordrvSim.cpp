// The simulated driver library: its bench file and the converter's register protocol.
#include "BenchState.h"
#include "KORDRV.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <unistd.h>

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

    // A port of no bench card reads as a failed read of the hardware build: 0xAA55, whose
    // status bit 7 is clear, so the wizard's poll never sees a conversion finish.
    void portsOutsideEveryCard_data() {
        QTest::addColumn<QByteArray>("bench");
        QTest::addColumn<uint32_t>("base");
        QTest::newRow("no card at 0x300") << QByteArray("card 0xACA9 0xE800\n") << 0x300u;
        QTest::newRow("past the card's window") << QByteArray("card 0xACA9 0xE800\n") << 0xE810u;
        QTest::newRow("the card taken off the bench") << QByteArray("# no card\n") << 0xE800u;
    }

    void portsOutsideEveryCard() {
        QFETCH(QByteArray, bench);
        QFETCH(uint32_t, base);
        writeBench(bench);
        for (uint32_t offset : {0u, 2u, 4u}) {
            QCOMPARE(InPortB(base + offset), uint16_t(0xAA55));
            QCOMPARE(InPort(base + offset), uint16_t(0xAA55));
        }
        OutPortB(base, 0); // nothing there: a conversion started at nothing never finishes
        QVERIFY(!(InPortB(base + 4) & 0x80));
        QVERIFY(!(InPort(base + 4) & 0x80));
        QCOMPARE(InPortB(0x61), uint16_t(0x20)); // the start-up check still finds the driver
    }

    // Each card has its own pots, input, noise and converter; what the bench sets for all
    // applies to a card without a setting of its own, as in a bench of one set for all.
    void eachCardItsOwn() {
        writeBench("card 0xACA9 0xE800\ncard 0xACA8 0x0300\ncard 0xACA9 0x0400\n"
                   "input 1\npot RP1 0\npot RP2 0\npot RP3 0\nnoise 0\n"
                   "card 2 pot RP1 0.1\ncard 2 input 5\ncard 3 converter stuck\n");
        QCOMPARE(GetNumCards(), 3);
        // 1 V / 4.8828125 mV = 204.8 counts, 2048 + 20.48 for card 2's 5.1 V
        QCOMPARE(convert(0xE800, 0), uint16_t(205));
        QCOMPARE(convert(0x300, 0), uint16_t(1044));
        OutPortB(0x400, 0);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(!(InPortB(0x404) & 0x80));
        QCOMPARE(convert(0xE800, 4), uint16_t(410)); // 1 V / 2.44140625 mV = 409.6
    }

    // The simulated card's place is its position on the bench, counted from 1.
    void cardAddressIsTheBenchPosition() {
        writeBench("card 0xACA9 0xE800\ncard 0xACA8 0x0300\n");
        char address[8] = {};
        QCOMPARE(KordrvCardAddress(0, address, sizeof address), 1u);
        QCOMPARE(QByteArray(address), QByteArray("1"));
        QCOMPARE(KordrvCardAddress(1, address, sizeof address), 1u);
        QCOMPARE(QByteArray(address), QByteArray("2"));
        QCOMPARE(KordrvCardAddress(2, address, sizeof address), 0u);
        writeBench("card 0xACA9 0xE800\ndriver missing\n");
        QCOMPARE(KordrvCardAddress(0, address, sizeof address), 0u); // as QueryCardInfo
    }

    void cardOfItsOwnRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("a card not on the bench")
            << QByteArray("card 0xACA9 0xE800\ncard 2 input 1\n")
            << "line 2: there is no card 2 on the bench (1 listed)";
        QTest::newRow("card 0") << QByteArray("card 0xACA9 0xE800\ncard 0 input 1\n")
                                << "line 2: expected 'card <1..16>";
        QTest::newRow("a setting no card has")
            << QByteArray("card 0xACA9 0xE800\ncard 1 driver missing\n")
            << "line 2: unknown setting 'driver' for card 1";
        QTest::newRow("bad value") << QByteArray("card 0xACA9 0xE800\ncard 1 pot RP4 1\n")
                                   << "line 2: expected 'pot RP1|RP2|RP3 <value>'";
        QTest::newRow("a card line with a word too many")
            << QByteArray("card 0xACA9 0xE800 3\n") << "line 1: expected 'card <device id>";
    }

    void cardOfItsOwnRefused() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        kordrv::BenchState bench;
        std::string message;
        QVERIFY(!kordrv::parseBench(text.toStdString(), bench, &message));
        QVERIFY2(QString::fromStdString(message).startsWith(error), message.c_str());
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

    // kordrv-sim as a technician uses it on a bench of two cards: without --card a setting is
    // every card's, with --card N card N's alone; the library converts accordingly.
    void kordrvSimAddressesOneCard() {
        QTemporaryDir dir;
        const QString bench = dir.filePath("bench");
        const auto run = [&](const QStringList& args, QByteArray* out = nullptr) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("KORDRV_SIM_STATE", bench);
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(KORDRV_SIM_TOOL), args);
            p.waitForFinished(20000);
            if (out)
                *out = p.readAllStandardOutput();
            return p.exitCode();
        };
        QCOMPARE(run({"cards", "0xACA9:0xE800", "0xACA8:0x300"}), 0);
        for (const char* pot : {"RP1", "RP2", "RP3"})
            QCOMPARE(run({"pot", pot, "=0"}), 0);
        QCOMPARE(run({"noise", "0"}), 0);
        QCOMPARE(run({"input", "1"}), 0);
        QCOMPARE(run({"--card", "2", "pot", "RP1", "+0.1"}), 0);
        QCOMPARE(run({"--card", "2", "pot", "RP1", "-0.025"}), 0); // turned again: 0.075
        QCOMPARE(run({"--card", "2", "input", "5"}), 0);
        QCOMPARE(run({"--card", "3", "input", "5"}), 2); // there is no card 3
        qputenv("KORDRV_SIM_STATE", bench.toLocal8Bit());
        QCOMPARE(convert(0xE800, 0), uint16_t(205)); // 1 V: 204.8 counts
        QCOMPARE(convert(0x300, 0), uint16_t(1039)); // 5.075 V: 1039.36 counts
        QByteArray listing;
        QCOMPARE(run({}, &listing), 0);
        QVERIFY2(listing.contains("# card 1: PCI-RX74-30A 0xACA9 at 0xE800: input 1 V, RP1 0 V, "
                                  "RP2 0 V, RP3 0, noise 0 counts, converter ok\n"),
                 listing.constData());
        QVERIFY2(listing.contains("# card 2: PCI-RX74-30 0xACA8 at 0x0300: input 5 V, RP1 "
                                  "0.075 V, RP2 0 V, RP3 0, noise 0 counts, converter ok (own "
                                  "settings)\n"),
                 listing.constData());
        // A setting for every card again: card 2's own input gives way, its own RP1 stays.
        QCOMPARE(run({"input", "2"}), 0);
        QCOMPARE(convert(0x300, 0), uint16_t(425));  // 2.075 V: 424.96 counts
        QCOMPARE(convert(0xE800, 0), uint16_t(410)); // 2 V: 409.6 counts
    }

    // --help is an answer, not a mistake; a bad argument says what is wrong in one line, then
    // the usage, and leaves the bench as it was.
    void kordrvSimCommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine"); // of standard error; empty: nothing there
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QString();
        QTest::newRow("input nan") << QStringList{"input", "nan"} << 2
                                   << "kordrv-sim: input: 'nan' is not a finite number";
        QTest::newRow("pot RP4 1") << QStringList{"pot", "RP4", "1"} << 2
                                   << "kordrv-sim: pot: no pot 'RP4': RP1, RP2 or RP3";
        QTest::newRow("a word too many") << QStringList{"noise", "1", "2"} << 2
                                         << "kordrv-sim: noise takes one value, in counts";
        QTest::newRow("unknown command")
            << QStringList{"volts", "1"} << 2 << "kordrv-sim: unknown command 'volts'";
        QTest::newRow("--card 0") << QStringList{"--card", "0", "input", "1"} << 2
                                  << "kordrv-sim: --card: '0' is not a card number (1 to 16)";
        QTest::newRow("--card with cards")
            << QStringList{"--card", "1", "cards"} << 2
            << "kordrv-sim: --card goes with input, pot, noise and converter only";
        QTest::newRow("bad card") << QStringList{"cards", "0xACA9"} << 2
                                  << "kordrv-sim: cards: '0xACA9' is not ID:BASE in hexadecimal, "
                                     "each at most 0xFFFF";
    }

    void kordrvSimCommandLine() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        QTemporaryDir dir;
        const QString bench = dir.filePath("bench");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORDRV_SIM_STATE", bench);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORDRV_SIM_TOOL), args);
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList err = QString::fromUtf8(p.readAllStandardError()).split('\n');
        if (exitCode == 0) {
            QVERIFY2(out.startsWith("usage: kordrv-sim"), qPrintable(out));
            QCOMPARE(err, QStringList{""}); // nothing on standard error
        } else {
            QCOMPARE(out, QString());
            QCOMPARE(err.value(0), firstLine);
            QVERIFY2(err.value(1).startsWith("usage: kordrv-sim"), qPrintable(err.join('\n')));
        }
        QVERIFY(!QFile::exists(bench)); // nothing written
    }

    // Without HOME the bench lives in the home folder that the password database gives, for
    // the library and for kordrv-sim alike; never in a folder that every user can write.
    void homeFromThePasswordDatabase() {
        QString home; // read from /etc/passwd here, independently of the code under test
        QFile passwd("/etc/passwd");
        QVERIFY(passwd.open(QIODevice::ReadOnly));
        for (const QByteArray& line : passwd.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(':');
            if (f.size() >= 7 && f[2].toUInt() == ::getuid())
                home = QString::fromLocal8Bit(f[5]);
        }
        if (home.isEmpty())
            QSKIP("this user has no entry in /etc/passwd");
        const QString expected = home + "/.local/state/kordrv-sim/bench";

        const QByteArray saved[3] = {qgetenv("HOME"), qgetenv("KORDRV_SIM_STATE"),
                                     qgetenv("XDG_STATE_HOME")};
        qunsetenv("HOME");
        qunsetenv("KORDRV_SIM_STATE");
        qunsetenv("XDG_STATE_HOME");
        const std::string path = kordrv::benchPath();
        qputenv("HOME", "");
        const std::string pathEmptyHome = kordrv::benchPath();
        qputenv("HOME", saved[0]);
        qputenv("KORDRV_SIM_STATE", saved[1]);
        if (!saved[2].isNull())
            qputenv("XDG_STATE_HOME", saved[2]);
        QCOMPARE(QString::fromStdString(path), expected);
        QCOMPARE(QString::fromStdString(pathEmptyHome), expected);

        QProcess p; // "show" only reads
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "KORDRV_SIM_STATE", "XDG_STATE_HOME"})
            env.remove(name);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORDRV_SIM_TOOL), {"show"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).section('\n', 0, 0), "# " + expected);
    }

    // The file kordrv-sim writes before renaming it over the bench is one it creates: a link
    // planted under the name it used to take (the bench's name, ".tmp" and its process id) is
    // not followed, and the file the link names is left alone.
    void kordrvSimFollowsNoPlantedLink() {
        QTemporaryDir dir;
        const QString bench = dir.filePath("bench");
        const QString victim = dir.filePath("victim");
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious\n");
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORDRV_SIM_STATE", bench);
        env.insert("VICTIM", victim);
        env.insert("TOOL", QStringLiteral(KORDRV_SIM_TOOL));
        p.setProcessEnvironment(env);
        // exec keeps the shell's process id, so the link has the name the tool would pick.
        p.start("bash", {"-c", "ln -s \"$VICTIM\" \"$KORDRV_SIM_STATE.tmp$$\" && exec \"$TOOL\" "
                               "input 1.5"});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        QCOMPARE(v.readAll(), QByteArray("precious\n"));
        const QFileInfo written(bench);
        QVERIFY(written.isFile() && !written.isSymLink());
        QFile b(bench);
        QVERIFY(b.open(QIODevice::ReadOnly));
        QVERIFY(b.readAll().contains("\ninput 1.5\n"));
        // Beside the bench, only what was there: no file of the tool's own is left behind.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::System);
        names.removeAll("victim");
        QCOMPARE(names.size(), 2); // the bench and the planted link
        QVERIFY(names.contains("bench"));
    }

    void formatParsesBack() {
        kordrv::BenchState b;
        b.cards = {{0xACA8, 0x300, {}}, {0xACA9, 0xE800, {}}};
        b.inputVolts = -9.9;
        b.pots[2] = 0.0125;
        b.converterStuck = true;
        b.driverMissing = true;
        b.cards[1].own.pots[0] = -0.01;
        b.cards[1].own.converterStuck = false;
        kordrv::BenchState back;
        QVERIFY(kordrv::parseBench(kordrv::formatBench(b), back, nullptr));
        QCOMPARE(back.cards.size(), size_t(2));
        QCOMPARE(back.cards[1].base, 0xE800u);
        QCOMPARE(back.inputVolts, -9.9);
        QCOMPARE(back.pots[2], 0.0125);
        QVERIFY(back.converterStuck && back.driverMissing);
        QVERIFY(!back.cards[0].own.any());
        QCOMPARE(back.cards[1].own.pots[0], std::optional<double>(-0.01));
        QCOMPARE(back.cards[1].own.converterStuck, std::optional<bool>(false));
        QCOMPARE(back.analogOf(1).pots[0], -0.01);
        QCOMPARE(back.analogOf(1).pots[2], 0.0125);
        QVERIFY(!back.analogOf(1).converterStuck && back.analogOf(0).converterStuck);
    }
};

QTEST_GUILESS_MAIN(tst_KordrvSim)
#include "tst_KordrvSim.moc"
