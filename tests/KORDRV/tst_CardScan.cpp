// The sysfs scan and its diagnosis as pure functions over a fake root.
#include "CardDiagnosis.h"
#include "CardScan.h"
#include "KORDRV.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class tst_CardScan : public QObject {
    Q_OBJECT

    QTemporaryDir root_;

    void write(const QString& rel, const QByteArray& data) {
        const QString path = root_.filePath(rel);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

private slots:
    void lockdown_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("lockedDown");
        QTest::newRow("no file") << QByteArray() << "" << false;
        QTest::newRow("none") << QByteArray("[none] integrity confidentiality\n") << "none"
                              << false;
        QTest::newRow("integrity")
            << QByteArray("none [integrity] confidentiality\n") << "integrity" << true;
        QTest::newRow("confidentiality")
            << QByteArray("none integrity [confidentiality]\n") << "confidentiality" << true;
        QTest::newRow("no brackets") << QByteArray("none integrity\n") << "" << false;
    }

    void lockdown() {
        QFETCH(QByteArray, file);
        QFETCH(QString, mode);
        QFETCH(bool, lockedDown);
        QFile::remove(root_.filePath("kernel/security/lockdown"));
        if (!file.isEmpty())
            write("kernel/security/lockdown", file);
        const std::string root = root_.path().toStdString();
        QCOMPARE(QString::fromStdString(kordrv::lockdownMode(root)), mode);
        QCOMPARE(kordrv::scanCards(root).lockedDown(), lockedDown);
    }

    // The open errors a real sysfs gives, which a test running as root cannot produce.
    void openErrors_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("reason");
        QTest::newRow("opens") << 0 << int(kordrv::Access::Granted) << QString();
        QTest::newRow("EACCES") << EACCES << int(kordrv::Access::NoPermission)
                                << "install the udev rule 60-kordrv.rules";
        QTest::newRow("EPERM") << EPERM << int(kordrv::Access::NoPermission)
                               << "join the kordrv group";
        QTest::newRow("ENOENT") << ENOENT << int(kordrv::Access::OpenFailed)
                                << "No such file or directory";
    }

    void openErrors() {
        QFETCH(int, error);
        QFETCH(int, access);
        QFETCH(QString, reason);
        write("bus/pci/devices/0000:02:00.0/vendor", "0x10b5\n");
        write("bus/pci/devices/0000:02:00.0/device", "0xaca8\n");
        write("bus/pci/devices/0000:02:00.0/resource",
              "0x000000000000d000 0x000000000000d00f 0x0000000000040101\n");
        std::vector<std::string> probed;
        const kordrv::CardScan scan =
            kordrv::scanCards(root_.path().toStdString(), [&](const std::string& path) {
                probed.push_back(path);
                return error;
            });
        QCOMPARE(scan.functions.size(), size_t(1));
        const kordrv::PciFunction& f = scan.functions[0];
        QCOMPARE(probed, std::vector<std::string>{f.resourceFile});
        QCOMPARE(int(f.access), access);
        QCOMPARE(f.cardIndex, 0);
        QCOMPARE(scan.startupCheck() == KORDRV_NO_DRIVER, error != 0);
        const QString why = QString::fromStdString(kordrv::accessReason(f, scan));
        QVERIFY2(reason.isEmpty() ? why.isEmpty() : why.contains(reason), qPrintable(why));
    }

    // A refused function is never opened, so nothing can go through its resource file. Only the
    // first I/O BAR counts: a later assigned one does not make the card usable, as the udev rule
    // grants that one nothing either.
    void refusedFunctionIsNeverOpened_data() {
        QTest::addColumn<QByteArray>("resource");
        QTest::addColumn<int>("ioBar");
        QTest::newRow("I/O BAR unassigned")
            << QByteArray("0x0000000000000000 0x000000000000000f 0x0000000020040101\n") << 0;
        QTest::newRow("first I/O BAR unassigned, second assigned")
            << QByteArray("0x00000000fe000000 0x00000000fe0000ff 0x0000000000040200\n"
                          "0x0000000000000000 0x000000000000000f 0x0000000020040101\n"
                          "0x000000000000e800 0x000000000000e80f 0x0000000000040101\n")
            << 1;
    }

    void refusedFunctionIsNeverOpened() {
        QFETCH(QByteArray, resource);
        QFETCH(int, ioBar);
        write("bus/pci/devices/0000:02:00.0/vendor", "0x10b5\n");
        write("bus/pci/devices/0000:02:00.0/device", "0xaca8\n");
        write("bus/pci/devices/0000:02:00.0/resource", resource);
        int probes = 0;
        const kordrv::CardScan scan =
            kordrv::scanCards(root_.path().toStdString(), [&](const std::string&) {
                ++probes;
                return 0;
            });
        QCOMPARE(probes, 0);
        QCOMPARE(scan.listedCount(), 0);
        QCOMPARE(scan.functions.size(), size_t(1));
        QCOMPARE(scan.functions[0].ioBar, ioBar);
        QCOMPARE(int(scan.functions[0].bar), int(kordrv::BarState::Unassigned));
        QCOMPARE(scan.startupCheck(), uint16_t(0)); // only refused cards: a byte, no warning
    }

    void jsonEscapesPaths() {
        kordrv::CardScan scan;
        scan.root = "/tmp/a\"b\\c\n";
        const std::string json = kordrv::diagnosisJson(scan);
        QVERIFY2(json.find("\"sysfs\": \"/tmp/a\\\"b\\\\c\\u000a\"") != std::string::npos,
                 json.c_str());
        QVERIFY(json.find("\"functions\": []") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(tst_CardScan)
#include "tst_CardScan.moc"
