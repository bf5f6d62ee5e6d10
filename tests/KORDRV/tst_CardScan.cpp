// The sysfs scan and its diagnosis as pure functions over a fake root.
#include "CardDiagnosis.h"
#include "CardScan.h"
#include "KORDRV.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// All test functions share the one temporary folder in root_ as their fake sysfs root, so files
// one data row writes are still there in the next row unless a test removes or overwrites them.
class tst_CardScan : public QObject {
    Q_OBJECT

    QTemporaryDir root_;

    // Writes `data` to a path relative to the fake root. If the open fails, QVERIFY records the
    // failure and returns from this helper only, so the calling test goes on.
    void write(const QString& rel, const QByteArray& data) {
        const QString path = root_.filePath(rel);
        // Creates the missing parent folders first, for example kernel/security for the lockdown
        // file.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // Truncate makes a shorter content from a later row replace the earlier file completely.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

private slots:
    void lockdown_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        // The expected mode is the word lockdownMode finds between brackets, or empty.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("lockedDown");
        QTest::newRow("no file") << QByteArray() << "" << false;
        QTest::newRow("none") << QByteArray("[none] integrity confidentiality\n") << "none"
                              << false;
        // Both integrity and confidentiality count as locked down; only none does not.
        QTest::newRow("integrity")
            << QByteArray("none [integrity] confidentiality\n") << "integrity" << true;
        QTest::newRow("confidentiality")
            << QByteArray("none integrity [confidentiality]\n") << "confidentiality" << true;
        // Without a bracketed word the mode is empty and the scan is not locked down, as with no
        // file at all.
        QTest::newRow("no brackets") << QByteArray("none integrity\n") << "" << false;
    }

    void lockdown() {
        QFETCH(QByteArray, file);
        QFETCH(QString, mode);
        QFETCH(bool, lockedDown);
        // Removed first because root_ is shared: a file left by an earlier row would otherwise
        // break the "no file" case.
        QFile::remove(root_.filePath("kernel/security/lockdown"));
        if (!file.isEmpty())
            write("kernel/security/lockdown", file);
        // The free function and the scan read the same root, so both answers come from one file.
        const std::string root = root_.path().toStdString();
        QCOMPARE(QString::fromStdString(kordrv::lockdownMode(root)), mode);
        QCOMPARE(kordrv::scanCards(root).lockedDown(), lockedDown);
    }

    // The open errors a real sysfs gives, which a test running as root cannot produce.
    void openErrors_data() {
        // `error` is the errno the injected opener returns, 0 meaning the open succeeded; `access`
        // holds the expected Access as an int.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("reason");
        QTest::newRow("opens") << 0 << int(kordrv::Access::Granted) << QString();
        // EACCES and EPERM both give NoPermission but different advice; any other errno gives
        // OpenFailed with the system message for it.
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
        // One function with a single assigned I/O range of 16 ports, 0xd000 to 0xd00f, so the scan
        // opens exactly one resource file.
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
        // Exactly one probe, and it was of the function's own resource file.
        QCOMPARE(probed, std::vector<std::string>{f.resourceFile});
        QCOMPARE(int(f.access), access);
        // A function whose open failed keeps its card index 0, so it is still listed.
        QCOMPARE(f.cardIndex, 0);
        // The start-up check gives KORDRV_NO_DRIVER exactly when the probe failed.
        QCOMPARE(scan.startupCheck() == KORDRV_NO_DRIVER, error != 0);
        const QString why = QString::fromStdString(kordrv::accessReason(f, scan));
        // An empty expected reason needs an empty answer; otherwise a substring match is enough,
        // and the answer is printed on failure.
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
        // The opener would report success; that it is never called shows a refused function is not
        // probed.
        int probes = 0;
        const kordrv::CardScan scan =
            kordrv::scanCards(root_.path().toStdString(), [&](const std::string&) {
                ++probes;
                return 0;
            });
        QCOMPARE(probes, 0);
        // The refused function stays in `functions` for the diagnosis but is not listed as a card.
        QCOMPARE(scan.listedCount(), 0);
        QCOMPARE(scan.functions.size(), size_t(1));
        QCOMPARE(scan.functions[0].ioBar, ioBar);
        QCOMPARE(int(scan.functions[0].bar), int(kordrv::BarState::Unassigned));
        QCOMPARE(scan.startupCheck(), uint16_t(0)); // only refused cards: a byte, no warning
    }

    void jsonEscapesPaths() {
        // A default scan with only `root` set has no functions, which the JSON shows as an empty
        // array.
        kordrv::CardScan scan;
        scan.root = "/tmp/a\"b\\c\n";
        const std::string json = kordrv::diagnosisJson(scan);
        QVERIFY2(json.find("\"sysfs\": \"/tmp/a\\\"b\\\\c\\u000a\"") != std::string::npos,
                 json.c_str());
        QVERIFY(json.find("\"functions\": []") != std::string::npos);
    }

    // Well-formed UTF-8 passes as it is; every byte outside it becomes the text \xNN, so the
    // JSON stays valid whatever bytes a folder name holds.
    void jsonKeepsUtf8AndEscapesOtherBytes_data() {
        QTest::addColumn<QByteArray>("root");
        // The column holds C++ literals: "\\\\xE9" is the text \\xE9, which the JSON decodes to
        // the four characters \xE9.
        QTest::addColumn<QByteArray>("written"); // between the quotes, as kordrv-info writes it
        QTest::newRow("two-byte character") << QByteArray("/t\xC3\xBC") << QByteArray("/t\xC3\xBC");
        QTest::newRow("four-byte character")
            << QByteArray("/\xF0\x9F\x98\x80") << QByteArray("/\xF0\x9F\x98\x80");
        QTest::newRow("Latin-1 byte") << QByteArray("/caf\xE9") << QByteArray("/caf\\\\xE9");
        // Each byte of an invalid sequence is escaped on its own; here both bytes of the overlong
        // form are.
        QTest::newRow("overlong slash") << QByteArray("/\xC0\xAF") << QByteArray("/\\\\xC0\\\\xAF");
        QTest::newRow("surrogate half")
            << QByteArray("/\xED\xA0\x80") << QByteArray("/\\\\xED\\\\xA0\\\\x80");
        QTest::newRow("cut short at the end")
            << QByteArray("/\xE2\x82") << QByteArray("/\\\\xE2\\\\x82");
        QTest::newRow("above U+10FFFF")
            << QByteArray("/\xF4\x90\x80\x80") << QByteArray("/\\\\xF4\\\\x90\\\\x80\\\\x80");
    }

    void jsonKeepsUtf8AndEscapesOtherBytes() {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, written);
        kordrv::CardScan scan;
        scan.root = root.toStdString();
        const std::string json = kordrv::diagnosisJson(scan);
        // The closing quote is part of the search, so the whole value must match and not only its
        // start.
        QVERIFY2(json.find("\"sysfs\": \"" + written.toStdString() + "\"") != std::string::npos,
                 json.c_str());
    }

    // Which trees a process running as root takes: only those no other user could change.
    void untrustedRoots_data() {
        QTest::addColumn<QString>("setup");  // what is done to <dir>/tree before the check
        // The expected reason is appended to <dir>; when the check follows a link, the reason
        // names the folder of user 65534 rather than the tree.
        QTest::addColumn<QString>("reason"); // in the answer, after <dir>; empty: taken
        QTest::newRow("root's, 0755") << ""
                                      << "";
        QTest::newRow("writable by all") << "chmod 0777"
                                         << "/tree may be written by other users";
        QTest::newRow("writable by a group not root's") << "chmod 0775, group 65534"
                                                        << "/tree may be written by other users";
        QTest::newRow("another user's") << "owner 65534"
                                        << "/tree belongs to user 65534";
        QTest::newRow("through another user's folder") << "via a link in a folder of user 65534"
                                                       << "/users belongs to user 65534";
        QTest::newRow("root's link to another user's folder")
            << "root's link to a folder of user 65534"
            << "/users belongs to user 65534";
    }

    void untrustedRoots() {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        // Only root can give folders to another owner, so the test is skipped otherwise.
        if (::geteuid() != 0)
            QSKIP("the owners of the folders can only be set by root");
        // The expected reasons name nothing above base, so every folder above it must be taken;
        // the folder is therefore made beside the test binary and not in the default temporary
        // location.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/roots-XXXXXX");
        QVERIFY(dir.isValid());
        // Mode 0705: no one but the owner may write base.
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QByteArray base = QFile::encodeName(dir.path());
        QByteArray tree = base + "/tree";
        QCOMPARE(::mkdir(tree.constData(), 0755), 0);
        // mkdir's mode is reduced by the umask; chmod sets exactly 0755.
        QCOMPARE(::chmod(tree.constData(), 0755), 0);
        const QByteArray users = base + "/users";
        if (setup == "chmod 0777")
            QCOMPARE(::chmod(tree.constData(), 0777), 0);
        if (setup == "chmod 0775, group 65534") {
            // Owned by root but writable by group 65534, which is not root's group.
            QCOMPARE(::chown(tree.constData(), 0, 65534), 0);
            QCOMPARE(::chmod(tree.constData(), 0775), 0);
        }
        if (setup == "owner 65534")
            QCOMPARE(::chown(tree.constData(), 65534, 65534), 0);
        if (setup.startsWith("via a link") || setup.startsWith("root's link")) {
            QCOMPARE(::mkdir(users.constData(), 0755), 0);
            QCOMPARE(::chown(users.constData(), 65534, 65534), 0);
            if (setup.startsWith("via a link")) { // <users>/link -> <tree>
                QCOMPARE(::symlink(tree.constData(), (users + "/link").constData()), 0);
                // The path now goes through a link inside a folder that user 65534 owns.
                tree = users + "/link";
            } else { // <base>/link -> <users>
                QCOMPARE(::symlink(users.constData(), (base + "/link").constData()), 0);
                // The link belongs to root, yet its target is still another user's folder.
                tree = base + "/link";
            }
        }
        // The answer is empty when the tree is taken, otherwise the offending folder followed by
        // the reason.
        const QString why = QString::fromStdString(kordrv::untrustedRootReason(tree.toStdString()));
        if (reason.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QCOMPARE(why, QString::fromLocal8Bit(base) + reason);
    }
};

// Runs with a QCoreApplication, which applicationDirPath needs, and without a GUI.
QTEST_GUILESS_MAIN(tst_CardScan)
#include "tst_CardScan.moc"
