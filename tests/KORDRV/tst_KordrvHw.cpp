// The hardware driver library and kordrv-info against fake sysfs trees of regular files, which
// answer as the kernel does (FakeKernel).
#include "FakeKernel.h"
#include "KORDRV.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

#include <cerrno>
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
    DecodingOffSwitchedOn,
    NoPermission,
    Lockdown,
    TwoCards,
    TwoCardsFirstRefused,
    TwoCardsSecondNoPermission,
    NoCard,
    BarAtZero,
    ReadsFail,
    OpenFailsThenOpens,
    ReplacedAfterScan,
    UsersSymlink,
    UsersRoot,
    UnreadableDevices,
    NotUtf8,
    ForeignVendor,
    DecodingOffCounted,
    DecodingOffCountedNoAdmin,
    DecodingOffEnableWritable,
    IoBarInConfigOnly
};

} // namespace

Q_DECLARE_METATYPE(Tree)

class tst_KordrvHw : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> root_;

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

    // The resource file of the listed card at `base`.
    QByteArray firstCardResource(Tree tree, uint32_t base) const {
        const QByteArray dir = root_->filePath("bus/pci/devices/").toLocal8Bit();
        if (tree == Tree::NotUtf8)
            return dir + "0000:05:00.\xE9/resource2";
        return dir + (base == 0xD000 ? "0000:03:00.0/resource2" : "0000:05:00.0/resource2");
    }

    // What changes between the scan and the first use.
    void afterScan(Tree tree) {
        const QString dev = root_->filePath("bus/pci/devices/0000:05:00.0/");
        switch (tree) {
        case Tree::OpenFailsThenOpens: {
            // The first use finds the file unopenable; it is tried again a second later.
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(InPortB(0xE804), uint16_t(KORDRV_NO_DRIVER));
            QVERIFY(QDir(dev + "resource2").removeRecursively());
            write(dev + "resource2", QByteArray(4, '\0') + '\x5A' + QByteArray(11, '\0'));
            const uint16_t again = InPortB(0xE804);
            if (clock.elapsed() < 900) // not tried again within the second
                QCOMPARE(again, uint16_t(KORDRV_NO_DRIVER));
            break;
        }
        case Tree::ReplacedAfterScan:
            write(dev + "vendor", "0x8086\n");
            write(dev + "device", "0x1234\n");
            break;
        default:
            break;
        }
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
        // As root the library accepts a tree only where no other user could have changed it,
        // so it lies in the test's own folder rather than under /tmp.
        root_ = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                                "/sysfs-XXXXXX");
        QVERIFY(root_->isValid());
        qputenv("KORDRV_SYSFS_ROOT", root_->path().toLocal8Bit());
        QFile::setPermissions(root_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup);
    }

    void cleanup() {
        FakeKernel::setRoot({});
        FakeKernel::injectFault(0, 0, 0);
        // A row may have handed the tree to another user, locked its folders or named one in
        // bytes that are not UTF-8.
        if (root_)
            QProcess::execute("rm", {"-rf", root_->path()});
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

    // Command register bit 0 of the first card's function as the tree holds it; -1 without one.
    int decodingOf(Tree tree) const {
        const QByteArray io = firstCardResource(tree, 0xE800);
        const QByteArray config =
            read(QString::fromLocal8Bit(io.left(io.lastIndexOf('/'))) + "/config");
        return config.size() > 4 ? config[4] & 1 : -1;
    }

    // A card whose decoding is off, its resource file open to all, and `enable` holding the
    // kernel's count `count` with the mode `enableMode`.
    void decodingOff(const QString& name, const QByteArray& count, int enableMode) {
        const QString io = addDevice(name, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x00);
        QVERIFY(::chmod(io.toLocal8Bit().constData(), 0666) == 0);
        const QString enable = root_->filePath("bus/pci/devices/" + name + "/enable");
        write(enable, count);
        QVERIFY(::chmod(enable.toLocal8Bit().constData(), mode_t(enableMode)) == 0);
    }

    void buildTree(Tree tree) {
        const QString a = "0000:05:00.0";
        switch (tree) {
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
            // The row's user may not write `enable`.
            decodingOff(a, "0\n", 0644);
            break;
        case Tree::DecodingOffSwitchedOn:
            decodingOff(a, "0\n", 0644);
            break;
        case Tree::DecodingOffCounted:
            // Enabled already, by the udev rule or a program before, and switched off since.
            decodingOff(a, "1\n", 0644);
            break;
        case Tree::DecodingOffCountedNoAdmin:
            decodingOff(a, "1\n", 0644);
            break;
        case Tree::DecodingOffEnableWritable:
            // `enable` writable by its mode; the kernel also wants CAP_SYS_ADMIN.
            decodingOff(a, "0\n", 0666);
            break;
        case Tree::IoBarInConfigOnly: {
            // A host bridge without an I/O window: the kernel lists nothing for BAR 2 and makes
            // no resource2, but config space declares it as I/O.
            const QString io = addDevice(a, "0x10b5", "0xaca9", 0x0, true, 0x0, 0x00);
            QFile::remove(io);
            const QString dev = root_->filePath("bus/pci/devices/" + a);
            QByteArray resource = read(dev + "/resource");
            const QByteArray none = "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
            const qsizetype line = resource.indexOf('\n', resource.indexOf('\n') + 1) + 1;
            resource.replace(line, none.size(), none);
            write(dev + "/resource", resource);
            QByteArray config = read(dev + "/config");
            config[0x10] = char(0x00); // BAR 0: 32-bit memory
            config[0x18] = char(0x01); // BAR 2: I/O space
            write(dev + "/config", config);
            write(dev + "/enable", "0\n");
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
        case Tree::Lockdown:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            QDir().mkpath(root_->filePath("kernel/security"));
            write(root_->filePath("kernel/security/lockdown"),
                  "none [integrity] confidentiality\n");
            break;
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
        case Tree::BarAtZero:
            // Start 0 without IORESOURCE_UNSET: still no assignment (port 0 is the DMA
            // controller's).
            addDevice(a, "0x10b5", "0xaca9", 0x0, true, 0x40101);
            break;
        case Tree::ReadsFail: {
            // Opens, but every read and write fails (a FIFO refuses positioned I/O).
            const QString io = addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            QFile::remove(io);
            QCOMPARE(::mkfifo(io.toLocal8Bit().constData(), 0600), 0);
            break;
        }
        case Tree::OpenFailsThenOpens:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, false, 0x40101, 0x07);
            break;
        case Tree::ReplacedAfterScan:
        case Tree::GoodCard:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            break;
        case Tree::UsersSymlink: {
            // resource2 is another user's link to a file of root's: never followed.
            const QString io = addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            const QString victim = root_->filePath("victim");
            write(victim, QByteArray(16, '\0'));
            QFile::remove(io);
            QVERIFY(QFile::link(victim, io));
            (void)::lchown(io.toLocal8Bit().constData(), kNobody, kNobody);
            break;
        }
        case Tree::UsersRoot:
            // A good card in a tree that another user owns.
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            if (::geteuid() == 0)
                QCOMPARE(::chown(root_->path().toLocal8Bit().constData(), kNobody, kNobody), 0);
            break;
        case Tree::UnreadableDevices:
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            QFile::setPermissions(root_->filePath("bus/pci/devices"),
                                  ::geteuid() == 0
                                      ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner
                                      : QFileDevice::Permissions());
            break;
        case Tree::NotUtf8: {
            // A folder name with a byte that is not UTF-8 (0xE9, "é" in Latin-1).
            addDevice(a, "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
            const QByteArray dir = root_->filePath("bus/pci/devices/").toLocal8Bit();
            QCOMPARE(
                ::rename((dir + "0000:05:00.0").constData(), (dir + "0000:05:00.\xE9").constData()),
                0);
            break;
        }
        case Tree::ForeignVendor:
            addDevice(a, "0x8086", "0xaca9", 0xE800, true, 0x40101, 0x07);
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
        QTest::addColumn<QString>("jsonText");      // in kordrv-info --json's output, as written
        QTest::addColumn<QStringList>("useWords");  // on stderr when the cards are first used
        QTest::addColumn<QStringList>("untouched"); // resource files no write may reach
        // What the first card's register +4 (the converter's status) reads at its first
        // use, -1 when no card is listed: 0x5A as put in the file, or KORDRV_NO_DRIVER,
        // whose bit 7 is clear, so the wizard never takes it for a finished conversion.
        QTest::addColumn<int>("status");

        const int dead = KORDRV_NO_DRIVER;
        const QString dev5 = "bus/pci/devices/0000:05:00.0/";
        const QString dev3 = "bus/pci/devices/0000:03:00.0/";
        const QStringList memory5{dev5 + "resource0"};
        const QStringList refused5{dev5 + "resource0", dev5 + "resource2"};
        const QStringList none;
        QTest::newRow("good card")
            << Tree::GoodCard << 1 << 0xE800u << false << 0
            << "I/O decoding: on\n  resource file: " << QString() << none << memory5 << 0x5A;
        QTest::newRow("unassigned BAR")
            << Tree::UnassignedBar << 0 << 0u << false << 1
            << "status: refused: the kernel could not assign the I/O BAR" << QString() << none
            << refused5 << -1;
        QTest::newRow("BAR at 0 without the unset flag")
            << Tree::BarAtZero << 0 << 0u << false << 1
            << "status: refused: the kernel could not assign the I/O BAR (start "
               "0x0000, flags "
               "0x00040101)"
            << "\"bar_assigned\": false" << none << refused5 << -1;
        QTest::newRow("disabled BAR") << Tree::DisabledBar << 0 << 0u << false << 1
                                      << "status: refused: the kernel disabled the I/O BAR"
                                      << QString() << none << refused5 << -1;
        QTest::newRow("BAR above 0xFFFF") << Tree::BarAbove16Bits << 0 << 0u << false << 1
                                          << "I/O BAR 2: base 0x10000, size 16, above 0xFFFF"
                                          << QString() << none << refused5 << -1;
        const QString off = "status: I/O decoding off: I/O decoding is off (command register bit 0 "
                            "clear), so every read answers 0xFF";
        // Nothing goes through a card that answers 0xFF to everything.
        QTest::newRow("I/O decoding off")
            << Tree::DecodingOff << 1 << 0xE800u << true << 1
            << off + ": install the udev rule, which switches it on, or switch it on "
                     "with: echo 1 "
                     "| sudo tee "
            << QString() << QStringList{"0000:05:00.0: I/O decoding is off", "/enable"} << refused5
            << dead;
        // Root may: no warning at start-up, switched on at the first use, through `enable`
        // while the kernel counts no enable, through the command register once it does (another
        // "1" into `enable` would only be counted).
        QTest::newRow("I/O decoding off, switched on at first use")
            << Tree::DecodingOffSwitchedOn << 1 << 0xE800u << false << 0
            << off + ": the program switches it on through " + "@ROOT@/" + dev5 +
                   "enable when it first uses the card"
            << QString() << none << memory5 << 0x5A;
        QTest::newRow("I/O decoding off, the kernel counting an enable already")
            << Tree::DecodingOffCounted << 1 << 0xE800u << false << 0
            << off + ": the program switches it on through " + "@ROOT@/" + dev5 +
                   "config when it first uses the card"
            << QString() << none << memory5 << 0x5A;
        // A user without CAP_SYS_ADMIN cannot, whatever the modes say: unreachable at start-up,
        // with the one command that helps.
        QTest::newRow("I/O decoding off, counted, this user")
            << Tree::DecodingOffCountedNoAdmin << 1 << 0xE800u << true << 1
            << off + "; the kernel counts 1 enable(s) already, so only the command register "
                     "helps: switch it on with: sudo setpci -s 0000:05:00.0 COMMAND=0x1:0x1"
            << QString() << QStringList{"0000:05:00.0: I/O decoding is off"} << refused5 << dead;
        QTest::newRow("I/O decoding off, enable writable by its mode")
            << Tree::DecodingOffEnableWritable << 1 << 0xE800u << true << 1
            << off + ": install the udev rule, which switches it on, or switch it on with: echo "
                     "1 | sudo tee "
            << QString() << QStringList{"0000:05:00.0: I/O decoding is off"} << refused5 << dead;
        QTest::newRow("no permission")
            << Tree::NoPermission << 1 << 0xE800u << true << 1
            << "status: no permission: this user may not open" << QString()
            << QStringList{"this user may not open", "tried again at a later use"} << memory5
            << dead;
        // Reads would still reach the card, but no conversion can be started.
        QTest::newRow("lockdown") << Tree::Lockdown << 1 << 0xE800u << true << 1
                                  << "kernel lockdown: integrity" << QString()
                                  << QStringList{"kernel lockdown (integrity) forbids port I/O",
                                                 "nothing is read from it"}
                                  << memory5 << dead;
        QTest::newRow("I/O BAR declared in config space only")
            << Tree::IoBarInConfigOnly << 0 << 0u << false << 1
            << "I/O BAR 2: declared in config space, no range listed by the kernel, unassigned\n"
               "  I/O decoding: off\n  program: not listed\n  status: refused: the kernel "
               "could not assign the I/O BAR: config space declares BAR 2 as I/O, but the kernel "
               "lists no range for it"
            << "\"io_bar\": 2, \"io_base\": null, \"io_size\": null" << none << memory5 << -1;
        QTest::newRow("reads and writes fail")
            << Tree::ReadsFail << 1 << 0xE800u << false << 0 << "opens for reading and writing"
            << QString()
            << QStringList{"0000:05:00.0: reading from ", "/resource2 failed: Illegal seek",
                           "0000:05:00.0: writing to "}
            << memory5 << dead;
        QTest::newRow("fails to open, later opens")
            << Tree::OpenFailsThenOpens << 1 << 0xE800u << true << 1
            << "cannot be opened (Is a directory)" << QString()
            << QStringList{"/resource2: Is a directory; tried again at a later use",
                           "/resource2 opens again"}
            << memory5 << 0x5A;
        QTest::newRow("device replaced after the scan")
            << Tree::ReplacedAfterScan << 1 << 0xE800u << false << 0
            << "I/O decoding: on\n  resource file: " << QString()
            << QStringList{"0000:05:00.0: another device is now at 0000:05:00.0 "
                           "(vendor 0x8086, "
                           "device 0x1234, scanned as vendor 0x10B5, device 0xACA9): "
                           "nothing is "
                           "read from or written to it"}
            << refused5 << dead;
        QTest::newRow("another user's symlink")
            << Tree::UsersSymlink << 1 << 0xE800u << true << 1
            << "status: cannot open: cannot open " << QString()
            << QStringList{"resource2: it is a symbolic link, which is never followed"}
            << memory5 + QStringList{"victim"} << dead;
        QTest::newRow("root in another user's folder, run as root")
            << Tree::UsersRoot << 0 << 0u << false << 1
            << " belongs to user 65534\n\n0 of 0 card(s) usable."
            << "\"root_refused\": \"not used" << none << refused5 << -1;
        QTest::newRow("unreadable devices folder")
            << Tree::UnreadableDevices << 0 << 0u << false << 1
            << "/bus/pci/devices: Permission denied.\n"
            << "\"devices_error\": \"Permission denied\"" << none << refused5 << -1;
        QTest::newRow("folder name not UTF-8")
            << Tree::NotUtf8 << 1 << 0xE800u << false << 0 << "program: card 0, base E800"
            << "\"address\": \"0000:05:00.\\\\xE9\"" << none << none << 0x5A;
        QTest::newRow("another maker's device with the family's id")
            << Tree::ForeignVendor << 1 << 0xE800u << false << 0
            << "0000:05:00.0  vendor 0x8086  device 0xACA9  PCI-RX74-30A"
            << "\"vendor\": \"0x8086\"" << none << memory5 << 0x5A;
        QTest::newRow("two cards")
            << Tree::TwoCards << 2 << 0xD000u << false << 0 << "program: card 1, base E800"
            << QString() << none << memory5 + QStringList{dev3 + "resource0"} << 0x5A;
        QTest::newRow("two cards, the first refused")
            << Tree::TwoCardsFirstRefused << 1 << 0xE800u << false << 0
            << "0000:03:00.0  vendor 0x10B5  device 0xACA8  PCI-RX74-30\n  I/O BAR 2: "
               "base "
               "0x0000, size 16, unassigned"
            << QString() << none << QStringList{dev3 + "resource0", dev3 + "resource2"} << 0x5A;
        QTest::newRow("two cards, the second without permission")
            << Tree::TwoCardsSecondNoPermission << 2 << 0xD000u << true << 0
            << "status: no permission: this user may not open" << QString()
            << QStringList{"0000:05:00.0: this user may not open"}
            << memory5 + QStringList{dev3 + "resource0"} << 0x5A;
        QTest::newRow("no card") << Tree::NoCard << 0 << 0u << false << 1
                                 << "No PCI function with device id 0xACA8 or 0xACA9" << QString()
                                 << none << QStringList() << -1;
    }

    // What the program is given, what the start-up check answers, what kordrv-info says, what
    // the wizard reads at the first use, what stderr says then, and that no write strays.
    void fakeTrees() {
        QFETCH(Tree, tree);
        QFETCH(int, cards);
        QFETCH(uint, firstBase);
        QFETCH(bool, warns);
        QFETCH(int, infoExit);
        QFETCH(QString, infoText);
        infoText.replace("@ROOT@", root_->path()); // the tree's folder, made for each row
        QFETCH(QString, jsonText);
        QFETCH(QStringList, useWords);
        QFETCH(QStringList, untouched);
        QFETCH(int, status);
        if (tree == Tree::UsersRoot && ::geteuid() != 0)
            QSKIP("only a process running as root refuses another user's tree");
        buildTree(tree);
        FakeKernel::setRoot(QFileInfo(root_->path()).canonicalFilePath().toStdString());
        const QString enable = root_->filePath("bus/pci/devices/0000:05:00.0/enable");
        const QByteArray enableBefore = read(enable);
        // These rows run as a user who may not open or list what the tree withholds.
        const bool nobody =
            tree == Tree::NoPermission || tree == Tree::DecodingOff ||
            tree == Tree::DecodingOffCountedNoAdmin || tree == Tree::DecodingOffEnableWritable ||
            tree == Tree::TwoCardsSecondNoPermission || tree == Tree::UnreadableDevices;
        const auto asRowUser = [&](const std::function<int()>& check) {
            return nobody ? unprivileged(check) : check();
        };

        int count = -1;
        bool warned = false;
        const QByteArray startErr = stderrOf([&] {
            const int r = asRowUser(
                [] { return GetNumCards() * 2 + (InPortB(0x61) == KORDRV_NO_DRIVER ? 1 : 0); });
            count = r / 2;
            warned = r % 2;
        });
        QCOMPARE(count, cards);
        QCOMPARE(warned, warns);
        if (!warns)
            QCOMPARE(asRowUser([] { return int(InPortB(0x61)); }),
                     0x00); // the driver is there
        // The diagnosis goes to standard error exactly when the program warns or lists
        // nothing.
        QCOMPARE(startErr.contains("What kordrv-info reports:"), warns || cards == 0);
        // Its first line says which: one of the listed cards is out of reach, or none
        // is listed.
        if (warns || cards == 0) {
            const QByteArray header = warns ? "libKORDRV: a card cannot be reached. What"
                                            : "libKORDRV: no card found. What";
            QVERIFY2(startErr.startsWith(header), startErr.constData());
            QVERIFY2(startErr.contains(infoText.toUtf8()), startErr.constData());
        }
        const int listedBase = asRowUser([] {
            uint32_t id = 0, base = 0;
            return QueryCardInfo(0, &id, &base, nullptr, nullptr) ? int(base >> 8) : 0;
        });
        QCOMPARE(uint(listedBase) << 8, firstBase);
        // The start-up check and the listing only read: nothing reaches `enable` or `config`.
        QCOMPARE(read(enable), enableBefore);
        const int decodingBefore = decodingOf(tree);

        QProcess* text = runInfo({}, nobody);
        const QByteArray out = text->readAllStandardOutput();
        QCOMPARE(text->exitCode(), infoExit);
        QVERIFY2(out.contains(infoText.toUtf8()), out.constData());
        QProcess* json = runInfo({"--json"}, nobody);
        QCOMPARE(json->exitCode(), infoExit);
        const QByteArray jsonOut = json->readAllStandardOutput();
        QVERIFY2(jsonOut.contains(jsonText.toUtf8()), jsonOut.constData());
        QJsonParseError error{};
        const QJsonObject doc = QJsonDocument::fromJson(jsonOut, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc["usable"].toInt() > 0, infoExit == 0);
        const QJsonArray functions = doc["functions"].toArray();
        QCOMPARE(int(std::count_if(functions.begin(), functions.end(),
                                   [](const QJsonValue& f) { return !f["card_index"].isNull(); })),
                 cards);

        // The card's status register holds 0x5A (never through a link: those are for the
        // library to refuse).
        const QByteArray io = firstCardResource(tree, firstBase);
        struct stat st {};
        if (status >= 0 && ::lstat(io.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            FakeKernel::setBypass(true); // the card's own doing, not a write through the kernel
            const int fd = ::open(io.constData(), O_WRONLY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "\x5A", 1, 4), ssize_t(1));
            ::close(fd);
            FakeKernel::setBypass(false);
        }
        QHash<QString, QByteArray> before;
        for (const QString& f : untouched)
            before[f] = read(root_->filePath(f));
        const QByteArray useErr = stderrOf([&] {
            afterScan(tree);
            if (status >= 0) {
                // A card that was out of reach is tried again a second later: wait for
                // it.
                QCOMPARE(asRowUser([&] {
                             QElapsedTimer clock;
                             clock.start();
                             int got = InPortB(firstBase + 4);
                             while (got != status && clock.elapsed() < 5000) {
                                 QTest::qWait(50);
                                 got = InPortB(firstBase + 4);
                             }
                             return got == status ? 1 : 0;
                         }),
                         1);
            }
            asRowUser([] {
                writeEverywhere();
                return 0;
            });
        });
        for (const QString& f : untouched)
            QVERIFY2(read(root_->filePath(f)) == before[f], qPrintable(f));
        if (useWords.isEmpty()) {
            QVERIFY2(!useErr.contains("libKORDRV: 0000"), useErr.constData());
        } else {
            for (const QString& w : useWords)
                QVERIFY2(useErr.contains(w.toUtf8()), useErr.constData());
        }
        // The kernel's count: raised by the switch through `enable` only.
        QCOMPARE(read(enable),
                 tree == Tree::DecodingOffSwitchedOn ? QByteArray("1\n") : enableBefore);
        QCOMPARE(decodingOf(tree), status == 0x5A && decodingBefore == 0 ? 1 : decodingBefore);
    }

    // The fake trees answer as Debian 12's kernel answered in the guest test (its "kernel io"
    // lines, on a window of 256 ports; here 16): a byte count, or the errno.
    void fakeKernelAnswersAsMeasured_data() {
        QTest::addColumn<QString>("file"); // "resource2" (I/O), "resource0" (memory), "config"
        QTest::addColumn<bool>("writing");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("lockdown");
        QTest::addColumn<bool>("decoding");
        QTest::addColumn<int>("result");    // bytes moved, or -errno
        QTest::addColumn<int>("firstByte"); // what a read gave first, -1 unchecked
        const QString io = "resource2";
        QTest::newRow("read 1") << io << false << 1 << 0 << false << true << 1 << 0x5A;
        QTest::newRow("read 2") << io << false << 2 << 0 << false << true << 2 << 0x5A;
        QTest::newRow("read 4") << io << false << 4 << 0 << false << true << 4 << 0x5A;
        QTest::newRow("read 3") << io << false << 3 << 0 << false << true << -EINVAL << -1;
        QTest::newRow("read 8") << io << false << 8 << 0 << false << true << -EINVAL << -1;
        QTest::newRow("read 8192, as cat does")
            << io << false << 8192 << 0 << false << true << -EINVAL << -1;
        QTest::newRow("read at the end") << io << false << 1 << 16 << false << true << 0 << -1;
        QTest::newRow("read 2 across the end")
            << io << false << 2 << 15 << false << true << 1 << -1;
        QTest::newRow("write 1") << io << true << 1 << 0 << false << true << 1 << -1;
        QTest::newRow("write 3") << io << true << 3 << 0 << false << true << -EINVAL << -1;
        QTest::newRow("write at the end") << io << true << 1 << 16 << false << true << -EFBIG << -1;
        QTest::newRow("write 2 across the end")
            << io << true << 2 << 15 << false << true << 1 << -1;
        QTest::newRow("decoding off: read 1")
            << io << false << 1 << 0 << false << false << 1 << 0xFF;
        QTest::newRow("decoding off: write 1") << io << true << 1 << 0 << false << false << 1 << -1;
        QTest::newRow("lockdown: read 1") << io << false << 1 << 0 << true << true << 1 << 0x5A;
        QTest::newRow("lockdown: write 1") << io << true << 1 << 0 << true << true << -EPERM << -1;
        QTest::newRow("lockdown: write 3") << io << true << 3 << 0 << true << true << -EPERM << -1;
        QTest::newRow("lockdown: write at the end")
            << io << true << 1 << 16 << true << true << -EFBIG << -1;
        QTest::newRow("lockdown: write 2 across the end")
            << io << true << 2 << 15 << true << true << -EPERM << -1;
        QTest::newRow("config write") << "config" << true << 1 << 4 << false << true << 1 << -1;
        QTest::newRow("lockdown: config write")
            << "config" << true << 1 << 4 << true << true << -EPERM << -1;
        QTest::newRow("memory BAR read")
            << "resource0" << false << 4 << 0 << false << true << -EIO << -1;
    }

    void fakeKernelAnswersAsMeasured() {
        QFETCH(QString, file);
        QFETCH(bool, writing);
        QFETCH(int, count);
        QFETCH(int, offset);
        QFETCH(bool, lockdown);
        QFETCH(bool, decoding);
        QFETCH(int, result);
        QFETCH(int, firstByte);
        const QString dev = root_->filePath("bus/pci/devices/0000:05:00.0/");
        addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800, true, 0x40101, decoding ? 0x07 : 0);
        write(dev + "resource2", QByteArray(16, '\x5A'));
        if (lockdown) {
            QDir().mkpath(root_->filePath("kernel/security"));
            write(root_->filePath("kernel/security/lockdown"),
                  "none [integrity] confidentiality\n");
        }
        FakeKernel::setRoot(QFileInfo(root_->path()).canonicalFilePath().toStdString());
        const int fd = ::open((dev + file).toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QByteArray buf(count, '\0');
        errno = 0;
        const ssize_t n = writing ? ::pwrite(fd, buf.constData(), size_t(count), offset)
                                  : ::pread(fd, buf.data(), size_t(count), offset);
        const int error = errno;
        ::close(fd);
        QCOMPARE(n < 0 ? -error : int(n), result);
        if (firstByte >= 0)
            QCOMPARE(int(uchar(buf[0])), firstByte);
    }

    // A card taken out while in use answers ENODEV: its descriptor is closed instead of being
    // read on for ever, the card is reported gone once, and it is looked for again a second
    // later.
    void hotRemoval() {
        const QString io =
            addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
        QFile f(io);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4) && f.putChar(0x5A) && f.flush());
        QCOMPARE(GetNumCards(), 1);
        QCOMPARE(InPortB(0xE804), uint16_t(0x5A));
        struct stat st {};
        QCOMPARE(::stat(io.toLocal8Bit().constData(), &st), 0);
        FakeKernel::injectFault(st.st_dev, st.st_ino, ENODEV);
        QElapsedTimer clock;
        const QByteArray err = stderrOf([&] {
            clock.start();
            QCOMPARE(InPortB(0xE804), uint16_t(KORDRV_NO_DRIVER));
            QCOMPARE(InPort(0xE800), uint16_t(KORDRV_NO_DRIVER));
            OutPortB(0xE804, 0x48);
        });
        if (clock.elapsed() < 900) // within the second nothing more reached the dead file
            QCOMPARE(FakeKernel::faultCalls(), 1);
        QVERIFY2(err.contains("libKORDRV: 0000:05:00.0: " + io.toLocal8Bit() +
                              ": No such device: the card is gone; it is looked for again"),
                 err.constData());
        QCOMPARE(err.count("the card is gone"), 1);
        // Back in the machine: found again at a later use.
        FakeKernel::injectFault(0, 0, 0);
        QElapsedTimer wait;
        wait.start();
        while (InPortB(0xE804) != 0x5A && wait.elapsed() < 5000)
            QTest::qWait(50);
        QCOMPARE(InPortB(0xE804), uint16_t(0x5A));
    }

    // kordrv-info says so when its report is lost, with a status of its own.
    void infoOutputLost() {
        addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800, true, 0x40101, 0x07);
        for (const QStringList& args : {QStringList{}, QStringList{"--json"}}) {
            QProcess p;
            p.setStandardOutputFile("/dev/full");
            p.start(QStringLiteral(KORDRV_INFO), args);
            QVERIFY(p.waitForFinished(20000));
            QCOMPARE(p.exitCode(), 3);
            QCOMPARE(p.readAllStandardError(), "kordrv-info: writing the report to "
                                               "standard output failed: No space left "
                                               "on device\n");
        }
        // Standard output closed.
        QProcess p;
        p.start("sh", {"-c", "exec \"$0\" >&-", QStringLiteral(KORDRV_INFO)});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 3);
        QCOMPARE(p.readAllStandardError(),
                 "kordrv-info: writing the report to standard output failed: Bad file "
                 "descriptor\n");
    }
};

QTEST_GUILESS_MAIN(tst_KordrvHw)
#include "tst_KordrvHw.moc"
