// The hardware driver library and kordrv-info against fake sysfs trees of regular files.
#include "KORDRV.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

// The user the checks without permission run as when the tests run as root.
constexpr uid_t kNobody = 65534;

enum class Tree {
    GoodCard,
    UnassignedBar,
    DisabledBar,
    BarAbove16Bits,
    DecodingOff,
    DecodingOffSwitchFails,
    DecodingOffSwitchedOn,
    NoPermission,
    Lockdown,
    TwoCards,
    TwoCardsFirstRefused,
    TwoCardsSecondNoPermission,
    NoCard
};

} // namespace

Q_DECLARE_METATYPE(Tree)

class tst_KordrvHw : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;
    int enableReader_ = -1; // read end of a fake `enable` that is a pipe, -1 when none

    static void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QByteArray hex16(uint64_t v) {
        return "0x" + QByteArray::number(qulonglong(v), 16).rightJustified(16, '0');
    }

    // A PCI function with a memory BAR 0 and an I/O BAR 2 of 16 ports at `ioBase` with the
    // resource flags `ioFlags`. `command` is the command register byte in its config space
    // (-1: no config file).
    QString addDevice(const QString& name, const char* vendor, const char* device, uint64_t ioBase,
                      bool ioFileReachable = true, uint64_t ioFlags = 0x40101, int command = -1) {
        const QString dev = root_->filePath("bus/pci/devices/" + name);
        QDir().mkpath(dev);
        write(dev + "/vendor", QByteArray(vendor) + "\n");
        write(dev + "/device", QByteArray(device) + "\n");
        const QByteArray none = "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
        write(dev + "/resource", "0x00000000fe000000 0x00000000fe0000ff 0x0000000000040200\n" +
                                     none + hex16(ioBase) + " " + hex16(ioBase + 15) + " " +
                                     hex16(ioFlags) + "\n" + none + none + none);
        write(dev + "/resource0", QByteArray(256, '\0'));
        if (ioFileReachable)
            write(dev + "/resource2", QByteArray(16, '\0'));
        else
            QDir().mkpath(dev + "/resource2"); // cannot be opened for writing
        if (command >= 0)
            write(dev + "/config", QByteArray(4, '\0') + char(command) + QByteArray(59, '\0'));
        return dev + "/resource2";
    }

    // Runs `check` as a user without access to files of other users: as root in a child that
    // drops to nobody, otherwise in this process (the files it must not open are mode 0).
    static int unprivileged(const std::function<int()>& check) {
        if (::geteuid() != 0)
            return check();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(255);
            ::_exit(check());
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // kordrv-info on the fake tree; as root, the row without permission runs it as nobody.
    QProcess* runInfo(const QStringList& args, bool asNobody) {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORDRV_SYSFS_ROOT", root_->path());
        p->setProcessEnvironment(env);
        QString program = QStringLiteral(KORDRV_INFO);
        QStringList all = args;
        if (asNobody && ::geteuid() == 0) {
            // A copy in the tree, which nobody may run, with the tree readable to all.
            program = root_->filePath("kordrv-info");
            QFile::copy(QStringLiteral(KORDRV_INFO), program);
            all = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", program} +
                  args;
            program = QStringLiteral("setpriv");
        }
        p->start(program, all);
        p->waitForFinished(20000);
        return p;
    }

    // Everything the wizard could write, to the ports of every window a tree could suggest.
    static void writeEverywhere() {
        for (uint32_t port :
             {0x0u, 0x2u, 0x4u, 0xD000u, 0xD004u, 0xE800u, 0xE802u, 0xE804u, 0x10000u, 0x10004u}) {
            OutPortB(port, 0x48);
            OutPort(port, 0xBEEF);
        }
    }

    // What was written into the `enable` pipe since the last call; empty when there is none.
    QByteArray readEnablePipe() const {
        QByteArray got;
        char buf[16];
        ssize_t n = 0;
        while (enableReader_ >= 0 && (n = ::read(enableReader_, buf, sizeof buf)) > 0)
            got.append(buf, n);
        return got;
    }

    // The resource file of the listed card at `base`.
    static QString firstCardResource(uint32_t base) {
        return base == 0xD000 ? "bus/pci/devices/0000:03:00.0/resource2"
                              : "bus/pci/devices/0000:05:00.0/resource2";
    }

    // Captures what the library prints on standard error while `run` runs.
    static QByteArray stderrOf(const std::function<void()>& run) {
        QTemporaryDir dir;
        const QByteArray path = dir.filePath("err").toLocal8Bit();
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
        run();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        return read(QString::fromLocal8Bit(path));
    }

private slots:
    void init() {
        root_ = std::make_unique<QTemporaryDir>();
        qputenv("KORDRV_SYSFS_ROOT", root_->path().toLocal8Bit());
        QFile::setPermissions(root_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup);
    }

    void cleanup() {
        if (enableReader_ >= 0)
            ::close(enableReader_);
        enableReader_ = -1;
    }

    void findsTheFamilyInBusOrder() {
        addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800);
        addDevice("0000:03:00.0", "0x10b5", "0xaca8", 0xD000);
        addDevice("0000:04:00.0", "0x8086", "0x1234", 0xC000); // not one of ours
        QCOMPARE(GetNumCards(), 2);
        uint32_t id = 0, base = 0;
        QVERIFY(QueryCardInfo(0, &id, &base, nullptr, nullptr));
        QCOMPARE(id, 0xACA8u);
        QCOMPARE(base, 0xD000u);
        QVERIFY(QueryCardInfo(1, &id, &base, nullptr, nullptr));
        QCOMPARE(id, 0xACA9u);
        QCOMPARE(base, 0xE800u);
        QCOMPARE(QueryCardInfo(2, &id, &base, nullptr, nullptr), 0u);
        QCOMPARE(QueryCardInfo(-1, &id, &base, nullptr, nullptr), 0u);
    }

    // Where each card sits, by the card index of QueryCardInfo; a short buffer takes what fits.
    void cardAddresses() {
        addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800);
        addDevice("0000:03:00.0", "0x10b5", "0xaca8", 0xD000);
        char address[32] = {};
        QCOMPARE(KordrvCardAddress(0, address, sizeof address), 12u);
        QCOMPARE(QByteArray(address), QByteArray("0000:03:00.0"));
        QCOMPARE(KordrvCardAddress(1, address, sizeof address), 12u);
        QCOMPARE(QByteArray(address), QByteArray("0000:05:00.0"));
        char shortBuffer[5] = {'x', 'x', 'x', 'x', 'x'};
        QCOMPARE(KordrvCardAddress(1, shortBuffer, sizeof shortBuffer), 12u);
        QCOMPARE(QByteArray(shortBuffer), QByteArray("0000"));
        QCOMPARE(KordrvCardAddress(0, nullptr, 0), 12u);
        QCOMPARE(KordrvCardAddress(2, address, sizeof address), 0u);
        QCOMPARE(KordrvCardAddress(-1, address, sizeof address), 0u);
    }

    void portIoGoesThroughTheResourceFile() {
        const QString io = addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800);
        OutPortB(0xE804, 0x48);
        OutPort(0xE802, 0x1234);
        const QByteArray bytes = read(io);
        QCOMPARE(bytes.size(), 16);
        QCOMPARE(uchar(bytes[4]), uchar(0x48));
        QCOMPARE(uchar(bytes[2]), uchar(0x34));
        QCOMPARE(uchar(bytes[3]), uchar(0x12));
        QByteArray withResult = bytes;
        withResult[0] = char(0xFF);
        withResult[1] = char(0x07);
        write(io, withResult);
        QCOMPARE(InPort(0xE800), uint16_t(0x07FF));
        QCOMPARE(InPortB(0xE801), uint16_t(0x07));
        QCOMPARE(InPortB(0xE804), uint16_t(0x48));
    }

    void writesOutsideEveryWindowAreRefused() {
        const QString io = addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800);
        OutPortB(0x0061, 0x00);  // the start-up check's port: never written
        OutPortB(0xE810, 0x01);  // one past the window
        OutPort(0xE80F, 0xBEEF); // a word that would run past the window
        OutPortB(0x0000, 0x01);
        QCOMPARE(read(io), QByteArray(16, '\0'));
        QCOMPARE(InPort(0xE80F), uint16_t(0xFFFF)); // reads outside answer all ones
    }

    // Only the owner may open `io`; the checks run as another user (see unprivileged()).
    static void withoutPermission(const QString& io) {
        QFile::setPermissions(io, ::geteuid() == 0
                                      ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      : QFileDevice::Permissions());
    }

    void buildTree(Tree tree) {
        const QString a = "0000:05:00.0";
        switch (tree) {
        case Tree::GoodCard:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            break;
        case Tree::UnassignedBar:
            addDevice(a, "0x10b5", "0xaca9", 0x0, true, 0x20040101);
            break;
        case Tree::DisabledBar:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x10040101);
            break;
        case Tree::BarAbove16Bits:
            addDevice(a, "0x10b5", "0xaca9", 0x10000);
            break;
        case Tree::DecodingOff:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x00);
            break;
        case Tree::DecodingOffSwitchFails:
            // A plain file: the write goes in, but the command register stays as it was.
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x00);
            write(root_->filePath("bus/pci/devices/" + a + "/enable"), "0\n");
            break;
        case Tree::DecodingOffSwitchedOn: {
            // A pipe, so the test sees what is written and when.
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x00);
            const QByteArray enable =
                root_->filePath("bus/pci/devices/" + a + "/enable").toLocal8Bit();
            QCOMPARE(::mkfifo(enable.constData(), 0600), 0);
            enableReader_ = ::open(enable.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(enableReader_ >= 0);
            break;
        }
        case Tree::NoPermission:
            withoutPermission(addDevice(a, "0x10b5", "0xaca9", 0xE800));
            break;
        case Tree::TwoCardsSecondNoPermission:
            QFile::setPermissions(addDevice("0000:03:00.0", "0x10b5", "0xaca8", 0xD000),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther);
            withoutPermission(addDevice(a, "0x10b5", "0xaca9", 0xE800));
            break;
        case Tree::Lockdown: {
            // Writes fail as they do under lockdown; opening and reading still work.
            const QString io = addDevice(a, "0x10b5", "0xaca9", 0xE800);
            QFile::remove(io);
            QVERIFY(QFile::link("/dev/full", io));
            QDir().mkpath(root_->filePath("kernel/security"));
            write(root_->filePath("kernel/security/lockdown"),
                  "none [integrity] confidentiality\n");
            break;
        }
        case Tree::TwoCards:
            addDevice("0000:03:00.0", "0x10b5", "0xaca8", 0xD000);
            addDevice(a, "0x10b5", "0xaca9", 0xE800);
            break;
        case Tree::TwoCardsFirstRefused:
            addDevice("0000:03:00.0", "0x10b5", "0xaca8", 0x0, true, 0x20040101);
            addDevice(a, "0x10b5", "0xaca9", 0xE800);
            break;
        case Tree::NoCard:
            addDevice("0000:04:00.0", "0x8086", "0x1234", 0xC000);
            break;
        }
    }

    void fakeTrees_data() {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<int>("cards");
        QTest::addColumn<uint>("firstBase");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<int>("infoExit");
        QTest::addColumn<QString>("infoText");
        QTest::addColumn<QString>("useReport"); // on stderr when the cards are first used

        QTest::addColumn<QStringList>("untouched"); // resource files no write may reach
        const QString dev5 = "bus/pci/devices/0000:05:00.0/";
        const QString dev3 = "bus/pci/devices/0000:03:00.0/";
        const QStringList memory5{dev5 + "resource0"};
        const QStringList refused5{dev5 + "resource0", dev5 + "resource2"};
        QTest::newRow("good card") << Tree::GoodCard << 1 << 0xE800u << false << 0
                                   << "I/O decoding: on\n  resource file: " << QString() << memory5;
        QTest::newRow("unassigned BAR")
            << Tree::UnassignedBar << 0 << 0u << false << 1
            << "status: refused: the kernel could not assign the I/O BAR" << QString() << refused5;
        QTest::newRow("disabled BAR")
            << Tree::DisabledBar << 0 << 0u << false << 1
            << "status: refused: the kernel disabled the I/O BAR" << QString() << refused5;
        QTest::newRow("BAR above 0xFFFF")
            << Tree::BarAbove16Bits << 0 << 0u << false << 1
            << "I/O BAR 2: base 0x10000, size 16, above 0xFFFF" << QString() << refused5;
        const QString off = "status: I/O decoding off: I/O decoding is off (command register bit 0 "
                            "clear), so every read answers 0xFF: ";
        QTest::newRow("I/O decoding off")
            << Tree::DecodingOff << 1 << 0xE800u << true << 1
            << off + "install the udev rule, which switches it on" << QString() << memory5;
        // This user may write `enable`: no warning at start-up, switched on at the first use.
        QTest::newRow("I/O decoding off, switching it on fails")
            << Tree::DecodingOffSwitchFails << 1 << 0xE800u << false << 0
            << off + "the program switches it on through "
            << "/enable failed" << memory5;
        QTest::newRow("I/O decoding off, switched on at first use")
            << Tree::DecodingOffSwitchedOn << 1 << 0xE800u << false << 0
            << off + "the program switches it on through " << QString() << memory5;
        QTest::newRow("no permission")
            << Tree::NoPermission << 1 << 0xE800u << true << 1
            << "status: no permission: this user may not open" << QString() << memory5;
        QTest::newRow("lockdown") << Tree::Lockdown << 1 << 0xE800u << true << 1
                                  << "kernel lockdown: integrity"
                                  << "kernel lockdown (integrity) forbids port I/O" << memory5;
        QTest::newRow("two cards")
            << Tree::TwoCards << 2 << 0xD000u << false << 0 << "program: card 1, base E800"
            << QString() << memory5 + QStringList{dev3 + "resource0"};
        QTest::newRow("two cards, the first refused")
            << Tree::TwoCardsFirstRefused << 1 << 0xE800u << false << 0
            << "0000:03:00.0  vendor 0x10B5  device 0xACA8  PCI-RX74-30\n  I/O BAR 2: base "
               "0x0000, size 16, unassigned"
            << QString() << QStringList{dev3 + "resource0", dev3 + "resource2"};
        QTest::newRow("two cards, the second without permission")
            << Tree::TwoCardsSecondNoPermission << 2 << 0xD000u << true << 0
            << "status: no permission: this user may not open" << QString()
            << memory5 + QStringList{dev3 + "resource0"};
        QTest::newRow("no card") << Tree::NoCard << 0 << 0u << false << 1
                                 << "No PCI function with device id 0xACA8 or 0xACA9" << QString()
                                 << QStringList();
    }

    // What the program is given, what the start-up check answers, what kordrv-info says and
    // that no write strays.
    void fakeTrees() {
        QFETCH(Tree, tree);
        QFETCH(int, cards);
        QFETCH(uint, firstBase);
        QFETCH(bool, warns);
        QFETCH(int, infoExit);
        QFETCH(QString, infoText);
        QFETCH(QString, useReport);
        QFETCH(QStringList, untouched);
        buildTree(tree);
        const bool nobody = tree == Tree::NoPermission || tree == Tree::TwoCardsSecondNoPermission;

        int count = -1;
        bool warned = false;
        const QByteArray startErr = stderrOf([&] {
            const auto check = [] {
                return GetNumCards() * 2 + (InPortB(0x61) == KORDRV_NO_DRIVER ? 1 : 0);
            };
            const int r = nobody ? unprivileged(check) : check();
            count = r / 2;
            warned = r % 2;
        });
        QCOMPARE(count, cards);
        QCOMPARE(warned, warns);
        if (!warns && !nobody)
            QCOMPARE(InPortB(0x61), uint16_t(0x00)); // a byte: the driver is there
        // The diagnosis goes to standard error exactly when the program warns or lists nothing.
        QCOMPARE(startErr.contains("What kordrv-info reports:"), warns || cards == 0);
        // Its first line says which: one of the listed cards is out of reach, or none is listed.
        if (warns || cards == 0) {
            const QByteArray header = warns ? "libKORDRV: a card cannot be reached. What"
                                            : "libKORDRV: no card found. What";
            QVERIFY2(startErr.startsWith(header), startErr.constData());
        }
        if (warns || cards == 0)
            QVERIFY2(startErr.contains(infoText.toUtf8()), startErr.constData());
        uint32_t id = 0, base = 0;
        QCOMPARE(QueryCardInfo(0, &id, &base, nullptr, nullptr) != 0, cards > 0);
        if (cards > 0)
            QCOMPARE(base, firstBase);
        // The start-up check and the listing only read: nothing reaches `enable`.
        const QString enable = root_->filePath("bus/pci/devices/0000:05:00.0/enable");
        if (QFileInfo(enable).isFile())
            QCOMPARE(read(enable), "0\n");
        QCOMPARE(readEnablePipe(), QByteArray());

        QProcess* text = runInfo({}, nobody);
        const QByteArray out = text->readAllStandardOutput();
        QCOMPARE(text->exitCode(), infoExit);
        QVERIFY2(out.contains(infoText.toUtf8()), out.constData());
        QProcess* json = runInfo({"--json"}, nobody);
        QCOMPARE(json->exitCode(), infoExit);
        QJsonParseError error{};
        const QJsonObject doc =
            QJsonDocument::fromJson(json->readAllStandardOutput(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc["usable"].toInt() > 0, infoExit == 0);
        const QJsonArray functions = doc["functions"].toArray();
        QCOMPARE(int(std::count_if(functions.begin(), functions.end(),
                                   [](const QJsonValue& f) { return !f["card_index"].isNull(); })),
                 cards);

        // The kernel sets the command register's bit on the write into `enable`; the fake tree
        // cannot, so it is set here, before the first use makes that write.
        if (tree == Tree::DecodingOffSwitchedOn)
            write(root_->filePath("bus/pci/devices/0000:05:00.0/config"),
                  QByteArray(4, '\0') + char(0x07) + QByteArray(59, '\0'));
        QHash<QString, QByteArray> before;
        for (const QString& f : untouched)
            before[f] = read(root_->filePath(f));
        const QByteArray useErr = stderrOf([&] {
            if (cards > 0 && !warns) { // the first card's registers read back
                const QString io = root_->filePath(firstCardResource(firstBase));
                QByteArray regs = read(io);
                regs[4] = char(0x5A);
                write(io, regs);
                QCOMPARE(InPortB(firstBase + 4), uint16_t(0x5A));
            }
            writeEverywhere();
        });
        for (const QString& f : untouched)
            QVERIFY2(read(root_->filePath(f)) == before[f], qPrintable(f));
        if (useReport.isEmpty()) {
            QVERIFY2(!useErr.contains("writing to"), useErr.constData());
            QVERIFY2(!useErr.contains("switching it on"), useErr.constData());
        } else {
            QVERIFY2(useErr.contains(useReport.toUtf8()), useErr.constData());
        }
        if (tree == Tree::DecodingOffSwitchFails)
            QCOMPARE(read(enable), "1\n");
        if (tree == Tree::DecodingOffSwitchedOn)
            QCOMPARE(readEnablePipe(), QByteArray("1"));
    }
};

QTEST_GUILESS_MAIN(tst_KordrvHw)
#include "tst_KordrvHw.moc"
