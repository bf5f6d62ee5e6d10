// The Qt platform asked for: X11 in a Wayland session that has an X server, else Qt's choice.
#include "PlatformChoice.h"

#include <QTest>

class tst_PlatformChoice : public QObject {
    Q_OBJECT

private slots:
    // Each row fills the four fields of the session environment in column order, plus the platform
    // expected back; an empty expected platform means no platform is asked for.
    void preferredPlatform_data() {
        QTest::addColumn<QString>("qpa");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("platform");
        // A Wayland session is recognised from either the session type or a Wayland display name
        // alone, as the next two rows show; a non-empty X display is what makes xcb the answer.
        QTest::newRow("wayland session with XWayland") << ""
                                                       << "wayland"
                                                       << "wayland-0"
                                                       << ":0"
                                                       << "xcb";
        QTest::newRow("session type alone") << ""
                                            << "wayland"
                                            << ""
                                            << ":1"
                                            << "xcb";
        QTest::newRow("wayland display alone") << ""
                                               << ""
                                               << "wayland-0"
                                               << ":0"
                                               << "xcb";
        // Without an X display name there is nothing to run xcb on, so the Wayland signals alone
        // ask for nothing.
        QTest::newRow("no X server to go to") << ""
                                              << "wayland"
                                              << "wayland-0"
                                              << ""
                                              << "";
        // A platform the user has already set wins outright, even when it names Wayland itself or
        // xcb would otherwise be chosen.
        QTest::newRow("the user's choice stands") << "wayland"
                                                  << "wayland"
                                                  << "wayland-0"
                                                  << ":0"
                                                  << "";
        QTest::newRow("the user chose offscreen") << "offscreen"
                                                  << ""
                                                  << ""
                                                  << ":0"
                                                  << "";
        // X11 and tty sessions get no request even with a display set; only Wayland signals lead
        // to xcb.
        QTest::newRow("X11 session") << ""
                                     << "x11"
                                     << ""
                                     << ":0"
                                     << "";
        QTest::newRow("tty session with a display") << ""
                                                    << "tty"
                                                    << ""
                                                    << ":5"
                                                    << "";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "";
    }

    void preferredPlatform() {
        QFETCH(QString, qpa);
        QFETCH(QString, session);
        QFETCH(QString, wayland);
        QFETCH(QString, display);
        QFETCH(QString, platform);
        // The braces are positional, so the column order above must match the order in which
        // SessionEnvironment takes its four strings.
        const core::SessionEnvironment env{qpa.toStdString(), session.toStdString(),
                                           wayland.toStdString(), display.toStdString()};
        // Converting back to QString lets QCOMPARE print both platforms when a row fails.
        QCOMPARE(QString::fromStdString(core::preferredPlatform(env)), platform);
    }
};

// Creates no application object, so no Qt platform is loaded while the choice is tested.
QTEST_APPLESS_MAIN(tst_PlatformChoice)
#include "tst_PlatformChoice.moc"
