// The hardware driver library against a fake sysfs tree of regular files.
#include "KORDRV.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

    // A PCI function with a memory BAR 0 and an I/O BAR 2 of 16 ports at `ioBase`.
    QString addDevice(const QString& name, const char* vendor, const char* device, uint32_t ioBase,
                      bool ioFileReachable = true) {
        const QString dev = root_->filePath("bus/pci/devices/" + name);
        QDir().mkpath(dev);
        write(dev + "/vendor", QByteArray(vendor) + "\n");
        write(dev + "/device", QByteArray(device) + "\n");
        const QByteArray io = QByteArray::number(ioBase, 16).rightJustified(16, '0');
        const QByteArray ioEnd = QByteArray::number(ioBase + 15, 16).rightJustified(16, '0');
        const QByteArray none = "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
        write(dev + "/resource", "0x00000000fe000000 0x00000000fe0000ff 0x0000000000040200\n" +
                                     none + "0x" + io + " 0x" + ioEnd + " 0x0000000000040101\n" +
                                     none + none + none);
        if (ioFileReachable)
            write(dev + "/resource2", QByteArray(16, '\0'));
        else
            QDir().mkpath(dev + "/resource2"); // cannot be opened for writing
        return dev + "/resource2";
    }

private slots:
    void init() {
        root_ = std::make_unique<QTemporaryDir>();
        qputenv("KORDRV_SYSFS_ROOT", root_->path().toLocal8Bit());
        qputenv("KORDRV_DEV_PORT", root_->filePath("port").toLocal8Bit());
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
        write(root_->filePath("port"), QByteArray(0x100, '\x5A'));
        OutPortB(0x0061, 0x00);  // the speaker port: never written
        OutPortB(0xE810, 0x01);  // one past the window
        OutPort(0xE80F, 0xBEEF); // a word that would run past the window
        OutPortB(0x0000, 0x01);
        QCOMPARE(read(io), QByteArray(16, '\0'));
        QCOMPARE(read(root_->filePath("port")), QByteArray(0x100, '\x5A'));
        QCOMPARE(InPort(0xE80F), uint16_t(0xFFFF)); // reads outside answer all ones
    }

    void driverCheck_data() {
        QTest::addColumn<bool>("card");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("devPort");
        QTest::addColumn<uint16_t>("answer"); // of the read of port 0x61
        // A reachable card without /dev/port answers a zero byte: the driver is there.
        QTest::newRow("card reachable") << true << true << false << uint16_t(0x00);
        QTest::newRow("card reachable, /dev/port too") << true << true << true << uint16_t(0x30);
        QTest::newRow("card not reachable (no permission, lockdown)")
            << true << false << true << uint16_t(KORDRV_NO_DRIVER);
        QTest::newRow("no card, /dev/port readable") << false << false << true << uint16_t(0x30);
        QTest::newRow("no card, no /dev/port")
            << false << false << false << uint16_t(KORDRV_NO_DRIVER);
    }

    void driverCheck() {
        QFETCH(bool, card);
        QFETCH(bool, reachable);
        QFETCH(bool, devPort);
        QFETCH(uint16_t, answer);
        if (card)
            addDevice("0000:05:00.0", "0x10b5", "0xaca9", 0xE800, reachable);
        if (devPort)
            write(root_->filePath("port"), QByteArray(0x61, '\0') + '\x30' + QByteArray(8, 0));
        QCOMPARE(InPortB(0x61), answer);
        if (card && !reachable)
            QCOMPARE(InPort(0xE800), uint16_t(KORDRV_NO_DRIVER));
    }
};

QTEST_GUILESS_MAIN(tst_KordrvHw)
#include "tst_KordrvHw.moc"
