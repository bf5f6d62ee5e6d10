// The calibration wizard on the hardware build of the driver library, over a fake sysfs tree
// whose card cannot be read: what the technician sees must be a failure, never a verdict.
#include "TCalibrationPanel.h"
#include "TMainForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <sys/stat.h>

class tst_CalibrationWizardHw : public QObject {
    Q_OBJECT

    void* library_ = nullptr;

    template <typename Fn> Fn entry(const char* name) {
        return reinterpret_cast<Fn>(::dlsym(library_, name));
    }

    static void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(data), qint64(data.size()));
    }

private slots:
    void initTestCase() {
        // Its own copy beside the simulated build linked into the program.
        library_ = ::dlopen(KORDRV_HW_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library_, ::dlerror());
    }

    void cleanupTestCase() {
        if (library_)
            ::dlclose(library_);
    }

    // A PCI-RX74-30A at 0xE800 whose resource file opens but fails every read and write, as a
    // card that stopped answering does.
    void unreadableCardIsAFailure() {
        // As root the library takes a tree only where no other user could have changed it.
        QTemporaryDir root(QCoreApplication::applicationDirPath() + "/sysfs-XXXXXX");
        QVERIFY(root.isValid());
        QFile::setPermissions(root.path(), QFile::permissions(root.path()) |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString dev = root.filePath("bus/pci/devices/0000:05:00.0");
        QVERIFY(QDir().mkpath(dev));
        write(dev + "/vendor", "0x10b5\n");
        write(dev + "/device", "0xaca9\n");
        const QByteArray none = "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
        write(dev + "/resource", none + none +
                                     "0x000000000000e800 0x000000000000e80f 0x0000000000040101\n" +
                                     none + none + none);
        write(dev + "/config", QByteArray(4, '\0') + char(0x07) + QByteArray(59, '\0'));
        QCOMPARE(::mkfifo(QFile::encodeName(dev + "/resource2").constData(), 0600), 0);
        qputenv("KORDRV_SIM_STATE", "");
        qputenv("KORDRV_SYSFS_ROOT", QFile::encodeName(root.path()));

        using In = uint16_t (*)(uint32_t);
        using Out = uint16_t (*)(uint32_t, uint32_t);
        using Query = uint32_t (*)(int32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*);
        const auto outPortB = entry<Out>("OutPortB");
        int passes = 0;
        QStringList titles; // at each conversion start of the first pass
        QString verdict;
        TMainForm* page = nullptr;
        DriverPorts d;
        d.InPortB = entry<In>("InPortB");
        d.InPort = entry<In>("InPort");
        const auto outPort = entry<Out>("OutPort");
        d.OutPort = [&](uint32_t port, uint32_t value) {
            if (port == 0xE800 && passes == 1)
                titles << page->CTitle->text();
            return outPort(port, value);
        };
        d.QueryCardInfo = entry<Query>("QueryCardInfo");
        // At the start of the second pass, what the first one showed; then Quit.
        d.OutPortB = [&](uint32_t port, uint32_t value) {
            if (port == 0xE800 && passes == 1)
                titles << page->CTitle->text();
            if (port == 0xE804 && value == 0x48 && ++passes == 2) {
                verdict = page->CalibrationPanel->VerdictLabel->text();
                page->QuitClick(page->Quit);
            }
            return outPortB(port, value);
        };
        QVERIFY(d.InPortB && d.InPort && outPort && d.QueryCardInfo && outPortB);

        TMainForm form(d);
        page = &form;
        // The card as the installed-cards list identifies it, through the library's answer.
        QCOMPARE(form.SetSupGetCardString(nullptr, 0).left(12), QStringLiteral("PCI-RX74-30A"));
        QCOMPARE(form.CardBase, uint16_t(0xE800));
        QCOMPARE(form.CardDeviceId, 0xACA9u);
        bool stalled = false;
        QTimer watchdog; // a wizard left running fails the test instead of hanging it
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, &form, [&] {
            stalled = true;
            form.QuitClick(form.Quit);
        });
        watchdog.start(60000);
        form.CalibButtonClick(form.CalibButton);
        QVERIFY(!stalled);
        QCOMPARE(passes, 2);
        // Each sample's conversion is started after the previous one timed out.
        QCOMPARE(titles.size(), 5);
        QCOMPARE(titles.mid(1), QStringList(4, QStringLiteral("A/D FAILURE")));
        QCOMPARE(verdict, QStringLiteral("No reading"));
        qunsetenv("KORDRV_SYSFS_ROOT");
    }
};

QTEST_MAIN(tst_CalibrationWizardHw)
#include "tst_CalibrationWizardHw.moc"
