// Linked into every test program: before main() builds the application, it sets the platform a
// test is written for (offscreen, with the program's screen) and the simulated card's default
// bench, so that a test program started by hand gives the result it gives under CTest.
//   QT_QPA_PLATFORM unset or plain "offscreen": offscreen with SETTINGS_TEST_SCREEN;
//   "offscreen:configfile=..." (CTest's screen variants) or another platform: kept as asked.
// The bench file never exists, whatever bench the developer's shell names; tests that need
// another bench set KORDRV_SIM_STATE themselves.
#include <QByteArray>
#include <QtGlobal>

namespace {

[[maybe_unused]] const bool platformSet = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SETTINGS_TEST_SCREEN);
    qputenv("KORDRV_SIM_STATE", SETTINGS_TEST_BENCH);
    return true;
}();

} // namespace
