// The bench window against the bench file, both ways: what the window sets reaches the file
// and the simulated card's readings (converted through the simulated library, figures worked
// out by hand); what kordrv-sim sets reaches the window. The pots' travel and steps, the
// calibrator's presets, a torn or bad file, a file that cannot be written.
#include "BenchFile.h"
#include "KORDRV.h"
#include "ReadableColours.h"
#include "TMainForm.h"
#include "TSimulatedBench.h"
#include "TrimPotDial.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

constexpr uint32_t kBase = 0xE800;

// A bench of one PCI-RX74-30A at E800 without noise: RP1 +25 mV, RP2 -12 mV, RP3 +0.4 %.
const char* const kOneCard = "card 0xACA9 0xE800\n"
                             "input 0\n"
                             "pot RP1 0.025\n"
                             "pot RP2 -0.012\n"
                             "pot RP3 0.004\n"
                             "noise 0\n"
                             "converter ok\n"
                             "driver present\n";

bool writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() &&
           f.flush();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bench as the library parses the file; a default bench when it does not parse.
kordrv::BenchState parsed(const QString& path) {
    kordrv::BenchState b;
    kordrv::parseBench(readFile(path).toStdString(), b, nullptr);
    return b;
}

// One conversion of the simulated card at `base`, as the wizard programs it: the counts,
// signed in the bipolar range; INT_MIN when the converter never finished.
int convert(bool unipolar, uint32_t base = kBase) {
    OutPort(base + 2, unipolar ? 4 : 0);
    OutPortB(base, 0);
    for (int i = 0; i < 100000; ++i) {
        if (InPortB(base + 4) & 0x80) {
            const uint16_t w = InPort(base) & 0x0FFF;
            return unipolar ? w : int16_t(w & 0x800 ? w | 0xF000 : w);
        }
    }
    return INT_MIN;
}

int runSim(const QString& bench, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORDRV_SIM_STATE", bench);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORDRV_SIM_TOOL), args);
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitCode();
}

void drag(QWidget* w, const QList<QPoint>& path) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, path.first());
    for (const QPoint& at : path.mid(1)) {
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, path.last());
}

} // namespace

class tst_SimulatedBench : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString bench_;
    std::unique_ptr<TSimulatedBench> window_;

    void open(const QByteArray& text = kOneCard) {
        if (!text.isEmpty())
            QVERIFY(writeFile(bench_, text));
        window_ = std::make_unique<TSimulatedBench>(nullptr, 7);
        window_->follow();
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        bench_ = dir_->filePath("state/bench");
        QVERIFY(QDir().mkpath(dir_->filePath("state")));
        qputenv("KORDRV_SIM_STATE", bench_.toLocal8Bit());
    }

    void cleanup() {
        window_.reset();
        dir_.reset();
    }

    // Turned down by 125 steps of 0.2 mV, RP1 trims its 25 mV away: the bipolar reading of the
    // short, 0.025 V x 1.004 / 4.8828 mV = 5.14, goes from 5 counts to 0.
    void aTurnReachesTheFileAndTheReadings() {
        open();
        QCOMPARE(convert(false), 5);
        const int start = window_->Pot[0]->value();
        for (int k = 0; k < 5; ++k)
            QTest::keyClick(window_->Pot[0], Qt::Key_PageDown);
        QCOMPARE(window_->Pot[0]->value(), start - 125);
        QTRY_COMPARE(parsed(bench_).pots[0], 0.0);
        QCOMPARE(convert(false), 0);
        // The other pots and the rest of the bench as they were.
        const kordrv::BenchState b = parsed(bench_);
        QCOMPARE(b.pots[1], -0.012);
        QCOMPARE(b.pots[2], 0.004);
        QCOMPARE(b.cards.size(), size_t(1));
        // RP2 up by 120 steps of 0.1 mV: -12 mV trimmed; the unipolar short reads 0.
        for (int k = 0; k < 120; ++k)
            QTest::keyClick(window_->Pot[1], Qt::Key_Up);
        QTRY_COMPARE(parsed(bench_).pots[1], 0.0);
        QCOMPARE(convert(true), 0);
    }

    void potStepsAndTravel_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("steps"); // from the middle of the travel, 500
        QTest::newRow("Right: a small step up") << int(Qt::Key_Right) << 1;
        QTest::newRow("Up: a small step up") << int(Qt::Key_Up) << 1;
        QTest::newRow("Left: a small step down") << int(Qt::Key_Left) << -1;
        QTest::newRow("Down: a small step down") << int(Qt::Key_Down) << -1;
        QTest::newRow("Page Up: a quarter turn up") << int(Qt::Key_PageUp) << 25;
        QTest::newRow("Page Down: a quarter turn down") << int(Qt::Key_PageDown) << -25;
        QTest::newRow("Home: the end stop down") << int(Qt::Key_Home) << -500;
        QTest::newRow("End: the end stop up") << int(Qt::Key_End) << 500;
    }

    void potStepsAndTravel() {
        QFETCH(int, key);
        QFETCH(int, steps);
        open();
        toolkit::TrimPotDial* rp3 = window_->Pot[2];
        rp3->setValue(500);
        QTRY_VERIFY(!readFile(bench_).contains("pot RP3 0.004\n"));
        const double before = parsed(bench_).pots[2];
        QTest::keyClick(rp3, Qt::Key(key));
        QCOMPARE(rp3->value(), 500 + steps);
        // RP3 is 0.002 % of gain a step.
        QTRY_VERIFY(std::abs(parsed(bench_).pots[2] - (before + steps * 0.00002)) < 1e-9);
        QCOMPARE(
            window_->PotTurns[2]->text().section('\n', 0, 0),
            QStringLiteral("turn %1 of 10").arg(QLocale().toString((500 + steps) / 100.0, 'f', 2)));
    }

    void wheelAndDrag() {
        open();
        toolkit::TrimPotDial* rp1 = window_->Pot[0];
        rp1->resize(56, 56);
        rp1->setValue(500);
        // A notch a small step, parts of notches added up.
        QWheelEvent notch(QPointF(28, 28), rp1->mapToGlobal(QPointF(28, 28)), {}, QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rp1, &notch);
        QCOMPARE(rp1->value(), 501);
        for (int k = 0; k < 2; ++k) {
            QWheelEvent half(QPointF(28, 28), rp1->mapToGlobal(QPointF(28, 28)), {}, QPoint(0, -60),
                             Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(rp1, &half);
        }
        QCOMPARE(rp1->value(), 500);
        // Dragged a quarter round clockwise, from twelve to three o'clock: a quarter turn.
        drag(rp1, {QPoint(28, 4), QPoint(45, 11), QPoint(52, 28)});
        QCOMPARE(rp1->value(), 525);
        // Twice round anticlockwise: two turns down.
        QList<QPoint> round;
        for (int k = 0; k <= 16; ++k) { // every 45 degrees, from three o'clock
            const double a = -k * M_PI / 4;
            round << QPoint(28 + int(std::lround(24 * std::cos(a))),
                            28 + int(std::lround(24 * std::sin(a))));
        }
        drag(rp1, round);
        QCOMPARE(rp1->value(), 325);
        QTRY_VERIFY(std::abs(parsed(bench_).pots[0] - (325 - window_->nils()[0]) * 0.0002) < 1e-9);
        // Against the end stop it slips: turned on past it, and back, it moves at once.
        rp1->setValue(990);
        drag(rp1, {QPoint(28, 4), QPoint(52, 28), QPoint(28, 52)}); // half a turn: 50 steps
        QCOMPARE(rp1->value(), 1000);
        QVERIFY(window_->PotTurns[0]->text().contains("(end stop)"));
        drag(rp1, {QPoint(28, 52), QPoint(52, 28)}); // a quarter back
        QCOMPARE(rp1->value(), 975);
    }

    void calibrator_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("volts");
        QTest::addColumn<bool>("unipolar");
        QTest::addColumn<int>("counts");
        // Pots trimmed to nil: 9.9 V / 4.8828 mV = 2027.52, -9.9 V -2027.52; 9.95 V in the
        // unipolar range / 2.4414 mV = 4075.52.
        QTest::newRow("9.900 V") << "BenchPreset9900" << 9.9 << false << 2028;
        QTest::newRow("-9.900 V") << "BenchPresetMinus9900" << -9.9 << false << -2028;
        QTest::newRow("9.950 V") << "BenchPreset9950" << 9.95 << true << 4076;
    }

    void calibrator() {
        QFETCH(QString, button);
        QFETCH(double, volts);
        QFETCH(bool, unipolar);
        QFETCH(int, counts);
        open(QByteArray(kOneCard)
                 .replace("pot RP1 0.025", "pot RP1 0")
                 .replace("pot RP2 -0.012", "pot RP2 0")
                 .replace("pot RP3 0.004", "pot RP3 0"));
        QVERIFY(window_->Short->isChecked());
        auto* preset = window_->findChild<QPushButton*>(button);
        QVERIFY(preset);
        QCOMPARE(preset->text().remove(QChar(0x2212)).remove('-').trimmed(),
                 QLocale().toString(std::abs(volts), 'f', 3) + QStringLiteral(" V"));
        QTest::mouseClick(preset, Qt::LeftButton);
        QVERIFY(window_->Source->isChecked());
        QCOMPARE(window_->Volts->value(), volts);
        QCOMPARE(parsed(bench_).inputVolts, volts);
        QCOMPARE(convert(unipolar), counts);
        // The short takes the source off: 0 V.
        QTest::mouseClick(window_->Short, Qt::LeftButton);
        QCOMPARE(parsed(bench_).inputVolts, 0.0);
        QCOMPARE(convert(unipolar), 0);
    }

    void sourceRangeAndConverter() {
        open();
        QCOMPARE(window_->Volts->minimum(), -10.5);
        QCOMPARE(window_->Volts->maximum(), 10.5);
        QCOMPARE(window_->Volts->decimals(), 3);
        // Typed and confirmed with Enter: the source applies it.
        window_->Volts->selectAll();
        QTest::keyClicks(window_->Volts, QLocale().toString(-1.234, 'f', 3));
        QTest::keyClick(window_->Volts, Qt::Key_Return);
        QVERIFY(window_->Source->isChecked());
        QCOMPARE(parsed(bench_).inputVolts, -1.234);
        // The converter stuck: the simulated card never finishes a conversion.
        QTest::mouseClick(window_->Stuck, Qt::LeftButton);
        QCOMPARE(parsed(bench_).converterStuck, true);
        QCOMPARE(convert(false), INT_MIN);
        QTest::mouseClick(window_->Stuck, Qt::LeftButton);
        QCOMPARE(convert(false), int(std::lround((-1.234 + 0.025) * 1.004 / (20.0 / 4096))));
        window_->Noise->setValue(2.5);
        QCOMPARE(parsed(bench_).noiseCounts, 2.5);
    }

    // What kordrv-sim sets shows in the window: 10 mV less of RP1 is 50 steps of 0.2 mV.
    void kordrvSimReachesTheWindow() {
        open();
        const int rp1 = window_->Pot[0]->value();
        const int rp3 = window_->Pot[2]->value();
        QCOMPARE(runSim(bench_, {"pot", "RP1", "-0.01"}), 0);
        QCOMPARE(runSim(bench_, {"input", "9.9"}), 0);
        QCOMPARE(runSim(bench_, {"noise", "1.5"}), 0);
        QCOMPARE(runSim(bench_, {"converter", "stuck"}), 0);
        window_->show();
        QTRY_COMPARE(window_->Pot[0]->value(), rp1 - 50); // followed while shown
        QCOMPARE(window_->Pot[2]->value(), rp3);
        QVERIFY(window_->Source->isChecked());
        QCOMPARE(window_->Volts->value(), 9.9);
        QCOMPARE(window_->Noise->value(), 1.5);
        QVERIFY(window_->Stuck->isChecked());
        // The window wrote nothing back meanwhile: kordrv-sim's file as it left it.
        const QByteArray after = readFile(bench_);
        QTest::qWait(600);
        QCOMPARE(readFile(bench_), after);
    }

    // Each bench card has its own pots: the window sets the card it is given, as kordrv-sim
    // --card does, and shows what --card set.
    void cardsOfTheirOwn() {
        open(QByteArray(kOneCard).replace("card 0xACA9 0xE800\n",
                                          "card 0xACA9 0xE800\ncard 0xACA8 0x0300\n"));
        QCOMPARE(runSim(bench_, {"--card", "2", "pot", "RP2", "=0.005"}), 0);
        window_->follow();
        window_->setCard(1);
        QCOMPARE(window_->CardLabel->text(), QStringLiteral("Card 2 of 2: PCI-RX74-30 at 0x0300"));
        const int rp2 = window_->Pot[1]->value();
        QTest::keyClick(window_->Pot[1], Qt::Key_PageUp); // 25 steps of 0.1 mV
        QTRY_VERIFY(parsed(bench_).cards[1].own.pots[1].has_value() &&
                    std::abs(*parsed(bench_).cards[1].own.pots[1] - 0.0075) < 1e-9);
        QCOMPARE(window_->Pot[1]->value(), rp2 + 25);
        // Card 1 kept the bench's -12 mV, and reads it: -0.012 V x 1.004 in the unipolar
        // range is below 0, so 0 counts; card 2 reads 0.0075 x 1.004 / 2.4414 mV = 3.08.
        QVERIFY(!parsed(bench_).cards[0].own.pots[1]);
        QCOMPARE(convert(true, 0x300), 3);
        QCOMPARE(convert(true, kBase), 0);
    }

    // A pot set by another beyond the dial's ten turns: the dial at its end stop, and said;
    // a turn brings it back within, 999 steps from the other stop.
    void potBeyondItsTravel() {
        open(QByteArray(kOneCard).replace("pot RP1 0.025", "pot RP1 0.5"));
        QCOMPARE(window_->Pot[0]->value(), 1000);
        QVERIFY(window_->Status->text().contains("sets RP1 beyond the pot's travel"));
        QVERIFY(window_->PotTurns[0]->text().contains("(end stop)"));
        QTest::keyClick(window_->Pot[0], Qt::Key_Left);
        QTRY_VERIFY(std::abs(parsed(bench_).pots[0] - (999 - window_->nils()[0]) * 0.0002) < 1e-9);
        QVERIFY(parsed(bench_).pots[0] < 0.2);
        QVERIFY(window_->Status->text().isEmpty());
    }

    void newCardFromTheBox() {
        open();
        QTest::mouseClick(window_->NewCard, Qt::LeftButton);
        kordrv::BenchState first = parsed(bench_);
        const double spread[3] = {0.040, 0.020, 0.006};
        for (int pot = 0; pot < 3; ++pot) {
            const double e = first.pots[pot];
            QVERIFY2(std::abs(e) >= spread[pot] / 4 - 1e-12 && std::abs(e) <= spread[pot] + 1e-12,
                     qPrintable(QString::number(e)));
        }
        QVERIFY(window_->Status->text().contains("new card from the box"));
        QTest::mouseClick(window_->NewCard, Qt::LeftButton);
        const kordrv::BenchState second = parsed(bench_);
        QVERIFY(second.pots[0] != first.pots[0] || second.pots[1] != first.pots[1] ||
                second.pots[2] != first.pots[2]);
    }

    // A file being written, or one that does not parse, changes nothing and says so; once it
    // is whole again, the window follows it.
    void tornOrBadFile() {
        open();
        const int rp1 = window_->Pot[0]->value();
        QVERIFY(writeFile(bench_,
                          QByteArray(kOneCard).replace("pot RP1 0.025\n", "pot RP1 0.0").left(38)));
        for (int k = 0; k < 4; ++k)
            window_->follow();
        QCOMPARE(window_->Pot[0]->value(), rp1);
        QVERIFY(window_->Status->text().contains("ends in the middle of a line"));
        QVERIFY(writeFile(bench_, "card 0xACA9 0xE800\npot RP9 0.01\n"));
        window_->follow();
        QCOMPARE(window_->Pot[0]->value(), rp1);
        QVERIFY(window_->Status->text().contains("could not be read (line 2: "));
        QCOMPARE(window_->CardLabel->text(), QStringLiteral("Card 1 of 1: PCI-RX74-30A at 0xE800"));
        // Whole again, 5 mV less of RP1: 25 steps down, and the complaint gone.
        QVERIFY(writeFile(bench_, QByteArray(kOneCard).replace("pot RP1 0.025", "pot RP1 0.02")));
        window_->follow();
        QCOMPARE(window_->Pot[0]->value(), rp1 - 25);
        QVERIFY(window_->Status->text().isEmpty());
    }

    // What is wrong is said in red that reads on the window, light or dark (WCAG's 4.5 : 1).
    void problemsReadableOnEitherPalette_data() {
        QTest::addColumn<QColor>("window");
        QTest::newRow("light") << QColor(0xef, 0xef, 0xef);
        QTest::newRow("dark") << QColor(0x2a, 0x2a, 0x2a);
    }

    void problemsReadableOnEitherPalette() {
        QFETCH(QColor, window);
        open();
        QPalette p = window_->palette();
        p.setColor(QPalette::Window, window);
        window_->setPalette(p);
        QVERIFY(writeFile(bench_, "pot RP9 0\n"));
        window_->follow();
        QVERIFY(!window_->Status->isHidden());
        const QPalette shown = window_->Status->palette();
        QCOMPARE(window_->Status->foregroundRole(), QPalette::BrightText);
        QVERIFY2(core::contrastRatio(shown.color(QPalette::BrightText),
                                     shown.color(QPalette::Window)) >= 4.5,
                 qPrintable(shown.color(QPalette::BrightText).name()));
        QVERIFY(shown.color(QPalette::BrightText).red() >
                shown.color(QPalette::BrightText).green());
    }

    void aFileThatCannotBeWritten() {
        // The bench's folder is a plain file: nothing can be written under it.
        QVERIFY(writeFile(dir_->filePath("plain"), "x\n"));
        bench_ = dir_->filePath("plain/bench");
        qputenv("KORDRV_SIM_STATE", bench_.toLocal8Bit());
        open({});
        const int rp1 = window_->Pot[0]->value();
        QTest::keyClick(window_->Pot[0], Qt::Key_PageUp);
        QTRY_VERIFY(window_->Status->text().contains("could not be written"));
        QVERIFY(window_->Status->text().contains("The card did not change."));
        QCOMPARE(window_->Pot[0]->value(), rp1); // back where the bench has it
        QTest::mouseClick(window_->Stuck, Qt::LeftButton);
        QVERIFY(!window_->Stuck->isChecked());
    }

    void fileMenuAndFirstCalibration_data() {
        QTest::addColumn<bool>("simulated");
        QTest::newRow("simulated card") << true;
        QTest::newRow("real card") << false;
    }

    // With the simulated library the File menu has "Simulated Bench..." just before "&Exit",
    // and the bench opens beside the wizard at the first calibration only; with the hardware
    // library neither.
    void fileMenuAndFirstCalibration() {
        QFETCH(bool, simulated);
        QVERIFY(writeFile(bench_, kOneCard));
        DriverPorts ports = linkedDriver();
        ports.IsSimulated = [simulated] { return simulated; };
        TMainForm page(ports);
        page.CardBase = kBase;
        page.CardDeviceId = 0xACA9;
        const QList<QAction*> entries = page.File1->actions();
        const int exit = entries.indexOf(page.Exit2);
        QVERIFY(exit > 0);
        QCOMPARE(entries[exit - 1]->text() == QStringLiteral("Simulated Bench..."), simulated);
        QCOMPARE(page.SimulatedBench1 != nullptr, simulated);
        page.show();
        for (int run = 0; run < 2; ++run) {
            QTimer::singleShot(300, &page, [&page] { page.QuitClick(page.Quit); });
            page.CalibButtonClick(page.CalibButton);
            QCOMPARE(page.SimulatedBench != nullptr, simulated);
            if (!simulated)
                continue;
            if (run == 0) {
                QVERIFY(page.SimulatedBench->isVisible());
                QVERIFY(page.SimulatedBench->windowFlags() & Qt::WindowStaysOnTopHint);
                QCOMPARE(page.SimulatedBench->windowType(), Qt::Tool);
                page.SimulatedBench->close(); // the user closes it
            } else {
                QVERIFY(!page.SimulatedBench->isVisible()); // not again by itself
            }
        }
        if (simulated) {
            page.SimulatedBench1->trigger();
            QVERIFY(page.SimulatedBench->isVisible());
        }
    }
};

QTEST_MAIN(tst_SimulatedBench)
#include "tst_SimulatedBench.moc"
