// The calibration record around the wizard: the verdict panel, the found and left readings
// across the wizard's moves, the record's button and File entry, and saving it.
#include "CalibrationCertificate.h"
#include "ReadableColours.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TCalibrationPanel.h"
#include "TMainForm.h"
#include "TRecordDetailsForm.h"
#include "TTrendChart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <deque>
#include <functional>

namespace {

constexpr uint32_t kBase = 0x300;

// A card that answers `word(step)` to every conversion, or the queued words first; every
// conversion finishes at once unless the converter is stuck.
struct Bench {
    std::deque<uint16_t> queued;
    std::function<uint16_t()> word = [] { return uint16_t(0); };
    bool stuck = false;
    int passes = 0;
    std::function<void(int pass)> onPassStart;

    DriverPorts ports() {
        DriverPorts d;
        d.OutPortB = [this](uint32_t p, uint32_t v) {
            if (p == kBase + 4 && v == 0x48 && onPassStart)
                onPassStart(++passes);
            return uint16_t(v);
        };
        d.OutPort = [](uint32_t, uint32_t v) { return uint16_t(v); };
        auto in = [this](uint32_t p) -> uint16_t {
            if (p == kBase + 4)
                return stuck ? 0 : 0x80;
            if (p != kBase)
                return 0x20;
            if (!queued.empty()) {
                const uint16_t w = queued.front();
                queued.pop_front();
                return w;
            }
            return word();
        };
        d.InPortB = in;
        d.InPort = in;
        d.QueryCardInfo = [](int32_t, uint32_t* id, uint32_t* base, uint32_t*, uint8_t*) {
            *id = 0xACA9;
            *base = kBase;
            return 1u;
        };
        return d;
    }
};

QRect onPage(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint()), w->size());
}

} // namespace

class tst_CalibrationRecord : public QObject {
    Q_OBJECT

    Bench bench_;
    std::unique_ptr<TMainForm> page_;

    // Runs the wizard; `atPass` acts at the start of each pass (1, 2, ...).
    // A check that fails inside it returns before the test's move, so a wizard still running
    // after a while is quit: the test fails instead of waiting for ever.
    void runWizard(std::function<void(int pass)> atPass) {
        bench_.passes = 0;
        bench_.onPassStart = std::move(atPass);
        bool stalled = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, page_.get(), [this, &stalled] {
            stalled = true;
            page_->QuitClick(page_->Quit);
        });
        watchdog.start(20000);
        page_->CalibButtonClick(page_->CalibButton);
        QVERIFY2(!stalled, "the wizard was left running");
    }

    // Answers the next file dialog with `file`, or cancels it when `file` is empty; `seen`
    // gets the dialog's name, title and kind.
    void answerFileDialog(const QString& file, QString* seen) {
        auto* poll = new QTimer(page_.get());
        connect(poll, &QTimer::timeout, poll, [poll, seen, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            *seen = dialog->objectName() + "|" + dialog->windowTitle() + "|" +
                    (dialog->testOption(QFileDialog::DontUseNativeDialog) ? "Qt" : "native") + "|" +
                    QFileInfo(dialog->selectedFiles().value(0)).fileName();
            if (file.isEmpty()) {
                dialog->reject();
            } else {
                // Typed into the name box, as a user would.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name) { // the caller sees it in `seen` and nothing saved
                    *seen += "|no name box";
                    dialog->reject();
                    return;
                }
                name->setText(file);
                static_cast<QDialog*>(dialog)->accept(); // as the Save button does
            }
        });
        poll->start(10);
    }

    // Answers the next question box with `button`; `seen` gets its name and text.
    void answerQuestion(QMessageBox::StandardButton button, QString* seen) {
        auto* poll = new QTimer(page_.get());
        connect(poll, &QTimer::timeout, poll, [poll, seen, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->stop();
            poll->deleteLater();
            *seen = box->objectName() + "|" + box->text();
            box->button(button)->click();
        });
        poll->start(10);
    }

private slots:
    void init() {
        QStandardPaths::setTestModeEnabled(true); // the details form's memory stays apart
        QLocale::setDefault(QLocale::c());
        bench_ = Bench{};
        page_ = std::make_unique<TMainForm>(bench_.ports());
        page_->SetSupGetCardString(page_.get(), 0); // identifies the card at 0x300
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    }

    void cleanup() { page_.reset(); }

    void nothingUntilTheWizardStarts() {
        QVERIFY(!page_->CalibrationPanel);
        QVERIFY(!page_->SaveCalibrationRecord1->isEnabled());
        QVERIFY(page_->SaveRecord->isHidden());
    }

    // In line with the reading, below the photograph or, where the window cannot hold it there,
    // at the window's foot: there the Calibration popup, which holds the button that starts the
    // wizard, does not cover it, and the calibration spot stays in view.
    void panelStandsBelowThePhotograph() {
        page_->CalibrationHighlight->ShowPopup();
        QWidget* popup = page_->CalibButton->window();
        QVERIFY(popup != page_.get() && popup->isVisible());
        QRect panel, output, board, spot, inst, onScreen;
        QRect client;
        bool visibleWithOutput = false;
        runWizard([&](int pass) {
            if (pass == 2) {
                visibleWithOutput =
                    page_->CalibrationPanel->isVisible() && page_->OutputPanel->isVisible();
                panel = onPage(page_->CalibrationPanel);
                output = onPage(page_->OutputPanel);
                board = onPage(page_->BoardImage1);
                spot = onPage(page_->CalibrationHighlight);
                inst = onPage(page_->InstPanel);
                client = onPage(page_->CalibrationPanel->parentWidget());
                onScreen = QRect(page_->CalibrationPanel->mapToGlobal(QPoint()),
                                 page_->CalibrationPanel->size());
                page_->QuitClick(page_->Quit);
            }
        });
        QVERIFY(visibleWithOutput);
        QCOMPARE(panel.left(), output.left());
        // The restored 831 x 646 window cannot hold the panel below the photograph.
        QVERIFY2(panel.top() == board.bottom() + 1 + 8 || panel.bottom() == client.bottom() - 8,
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(panel.top())
                                .arg(panel.bottom())
                                .arg(client.bottom())));
        QVERIFY2(!panel.intersects(spot), "the calibration spot stays in view");
        QVERIFY(!panel.intersects(inst));
        QVERIFY2(!onScreen.intersects(popup->frameGeometry()), "the popup leaves it in view");
        QVERIFY(panel.right() < page_->width());
        QVERIFY(client.contains(panel));
        for (QWidget* w : page_->CalibrationPanel->findChildren<QWidget*>())
            QVERIFY2(!w->objectName().isEmpty(), "every control is named");
        for (QLabel* l : page_->CalibrationPanel->findChildren<QLabel*>()) {
            QVERIFY2(!l->objectName().isEmpty(), "every control is named");
            for (const QString& line : l->text().split('\n'))
                QVERIFY2(l->fontMetrics().horizontalAdvance(line) <= l->width() || l->wordWrap(),
                         qPrintable(l->objectName()));
        }
        QVERIFY(page_->CalibrationPanel->isHidden()); // gone with the reading panel
        QVERIFY(page_->OutputPanel->isHidden());
    }

    // On a window too small to hold it below the photograph (a screen of few pixels at a large
    // scale factor) the panel stands at the window's foot, whole.
    void panelWholeOnASmallWindow() {
        page_->resize(831, 480);
        QTRY_COMPARE(page_->height(), 480);
        QRect panel, client;
        runWizard([&](int pass) {
            if (pass == 2) {
                panel = page_->CalibrationPanel->geometry();
                client = page_->centralWidget()->rect();
                page_->QuitClick(page_->Quit);
            }
        });
        QVERIFY2(client.contains(panel), qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                                        .arg(panel.x())
                                                        .arg(panel.y())
                                                        .arg(panel.width())
                                                        .arg(panel.height())
                                                        .arg(client.width())
                                                        .arg(client.height())));
        QCOMPARE(panel.left(), page_->OutputPanel->x());
    }

    void verdict_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("words"); // the five samples of the pass
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("noise");
        QTest::addColumn<QString>("tolerance");
        const QColor green(0, 128, 0), red(200, 0, 0), amber(160, 96, 0);
        // Noise in volts: counts x 10/2048 V bipolar, x 10/4096 V unipolar.
        QTest::newRow("1: 5 counts, out of the box")
            << 1 << QList<int>{5, 5, 5, 5, 5} << "Out of tolerance" << red
            << "Noise: 0.00 counts, 0.00 mV\nSD of single conversions, n = 5"
            << "Tolerance: -0.005 to 0.005 V";
        QTest::newRow("1: -1 count, the band's edge")
            << 1 << QList<int>{0xFFF, 0xFFF, 0xFFF, 0xFFF, 0xFFF} << "In tolerance" << green
            << "Noise: 0.00 counts, 0.00 mV\nSD of single conversions, n = 5"
            << "Tolerance: -0.005 to 0.005 V";
        // Sum 9: the display's truncated average is 1, in the band; the exact mean 1.8 is not.
        // SD: squares 4 x 0.04 + 0.64 = 0.8 over 4, 0.45 counts, 2.18 mV.
        QTest::newRow("1: exact mean 1.8, shown as 1")
            << 1 << QList<int>{2, 2, 2, 1, 2} << "Out of tolerance" << red
            << "Noise: 0.45 counts, 2.18 mV\nSD of single conversions, n = 5"
            << "Tolerance: -0.005 to 0.005 V";
        // Only one pass read, and it showed 0: the offset may be anywhere below the range.
        QTest::newRow("2: at 0, the bottom")
            << 2 << QList<int>{0, 0, 0, 0, 0}
            << "Cannot judge: the reading is at the bottom of the range" << amber
            << "Noise: 0.00 counts, 0.00 mV\nSD of single conversions, n = 5"
            << "Tolerance: 0.000 to 0.002 V";
        QTest::newRow("3: 2029, just out")
            << 3 << QList<int>{2029, 2029, 2029, 2029, 2029} << "Out of tolerance" << red
            << "Noise: 0.00 counts, 0.00 mV\nSD of single conversions, n = 5"
            << "Tolerance: 9.897 to 9.902 V";
        QTest::newRow("4: 4079, just in")
            << 4 << QList<int>{4079, 4079, 4079, 4079, 4079} << "In tolerance" << green
            << "Noise: 0.00 counts, 0.00 mV\nSD of single conversions, n = 5"
            << "Tolerance: 9.941 to 9.958 V";
        // Sum 20399 is 4079.8 counts, 9.9604 V: truncated to 4079 it would pass.
        QTest::newRow("4: exact mean 4079.8 (9.9604 V), shown as 4079")
            << 4 << QList<int>{4080, 4080, 4080, 4080, 4079} << "Out of tolerance" << red
            << "Noise: 0.45 counts, 1.09 mV\nSD of single conversions, n = 5"
            << "Tolerance: 9.941 to 9.958 V";
    }

    void verdict() {
        QFETCH(int, step);
        QFETCH(QList<int>, words);
        QFETCH(QString, verdict);
        QFETCH(QColor, colour);
        QFETCH(QString, noise);
        QFETCH(QString, tolerance);
        TCalibrationPanel* panel = nullptr;
        QString seen;
        QColor shown, behind;
        runWizard([&](int pass) {
            panel = page_->CalibrationPanel;
            if (page_->CurrentStep < step) {
                page_->NextClick(page_->Next);
                return;
            }
            if (pass == step) // the step's first pass: its five samples
                for (int w : words)
                    bench_.queued.push_back(uint16_t(w));
            else {
                seen = panel->VerdictLabel->text() + "|" + panel->NoiseLabel->text() + "|" +
                       panel->ToleranceLabel->text();
                shown = panel->VerdictLabel->palette().color(panel->VerdictLabel->foregroundRole());
                behind = panel->palette().color(panel->backgroundRole());
                page_->QuitClick(page_->Quit);
            }
        });
        QCOMPARE(seen, verdict + "|" + noise + "|" + tolerance);
        // The row's hue, deep or light enough to read on the panel in any colour scheme.
        QVERIFY2(std::abs(shown.hue() - colour.hue()) <= 3, qPrintable(shown.name()));
        QVERIFY2(core::contrastRatio(shown, behind) >= 4.5,
                 qPrintable(shown.name() + " on " + behind.name()));
    }

    void noiseFigureShownWhole_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("noise");
        QTest::addColumn<QString>("shown");
        // Step 1 is bipolar: 10/2048 V a count.
        QTest::newRow("en_US, small") << "en_US" << 0.5477 << "Noise: 0.55 counts, 2.67 mV";
        QTest::newRow("en_US, thousands")
            << "en_US" << 2242.93 << "Noise: 2242.93 counts, 10951.81 mV";
        QTest::newRow("de_DE, thousands")
            << "de_DE" << 2242.93 << "Noise: 2242,93 counts, 10951,81 mV";
        // Two good samples at the ends of the scale: the widest noise there is.
        QTest::newRow("en_US, the widest")
            << "en_US" << 4095 / std::sqrt(2.0) << "Noise: 2895.60 counts, 14138.68 mV";
    }

    void noiseFigureShownWhole() {
        QFETCH(QString, locale);
        QFETCH(double, noise);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        QWidget companion(page_.get());
        TCalibrationPanel panel(&companion, page_.get());
        panel.showStep(1, page_->calibrationRecord());
        core::Reading r;
        r.n = 2;
        r.noise = noise;
        r.verdict = core::Verdict::OutOfTolerance;
        panel.showReading(r, page_->calibrationRecord().entry(1), 0, false);
        QCOMPARE(panel.NoiseLabel->text(), shown + "\nSD of single conversions, n = 2");
        const QFontMetrics fm(panel.NoiseLabel->font());
        for (const QString& line : panel.NoiseLabel->text().split('\n'))
            QVERIFY2(std::max(fm.horizontalAdvance(line), fm.boundingRect(line).width()) <=
                         panel.NoiseLabel->contentsRect().width(),
                     qPrintable(line));
        QVERIFY(2 * fm.height() <= panel.NoiseLabel->contentsRect().height());
        QVERIFY(panel.NoiseLabel->geometry().top() > panel.TrendChart->geometry().bottom());
    }

    void failedSamplesGiveNoVerdict() {
        bench_.stuck = true;
        QString seen;
        bool capturable = true;
        runWizard([&](int pass) {
            if (pass == 2) {
                seen = page_->CalibrationPanel->VerdictLabel->text();
                capturable = page_->CalibrationPanel->TakeAsFound->isEnabled();
                page_->QuitClick(page_->Quit);
            }
        });
        QCOMPARE(seen, QStringLiteral("No reading"));
        QVERIFY(!capturable);
        // Nothing recorded as a number: no capture, and the trend has no point at 0 V.
        const core::StepEntry& e = page_->calibrationRecord().entry(1);
        QVERIFY(!e.asFound.taken && !e.asLeft.taken);
        QVERIFY(!e.trend.isEmpty());
        for (const core::TrendPoint& t : e.trend)
            QVERIFY(std::isnan(t.volts));
    }

    // Runs step `step` with `word(pass)` as every sample of a pass for `passes` passes of the
    // step (more on a slow machine, until As Found is enabled, when `untilEnabled`); returns
    // whether it was enabled at a pass. The steady second counts on the wall clock, so passes
    // rather than seconds keep this independent of the machine's load.
    bool capturableWithin(int step, std::function<uint16_t(int pass)> word, int passes,
                          bool untilEnabled, std::function<void(int pass)> more = {}) {
        int first = 0;
        bool enabled = false;
        runWizard([&](int pass) {
            if (page_->CurrentStep < step) {
                page_->NextClick(page_->Next);
                return;
            }
            if (!first)
                first = pass;
            bench_.word = [w = word(pass)] { return w; };
            if (more)
                more(pass);
            enabled = enabled || page_->CalibrationPanel->TakeAsFound->isEnabled();
            const int read = pass - first;
            if ((untilEnabled && enabled) || read >= (untilEnabled ? 400 : passes))
                page_->QuitClick(page_->Quit);
        });
        return enabled;
    }

    void capturesNeedASteadySecond_data() {
        QTest::addColumn<QList<int>>("cycle"); // the word of each pass in turn, -1 a stuck pass
        QTest::addColumn<bool>("capturable");
        QTest::newRow("steady at 5") << QList<int>{5} << true;
        QTest::newRow("1 count either way") << QList<int>{4, 5, 6} << true;
        // Passes of 0 and 5: their mean 2.5, every one 2.5 counts off.
        QTest::newRow("0 and 5 in turn") << QList<int>{0, 5} << false;
        QTest::newRow("a failed pass in every few") << QList<int>{5, 5, 5, 5, -1} << false;
    }

    void capturesNeedASteadySecond() {
        QFETCH(QList<int>, cycle);
        QFETCH(bool, capturable);
        // 40 passes are two seconds at 50 ms a pass, twice the steady second.
        const bool seen = capturableWithin(
            1, [&](int pass) { return uint16_t(std::max(0, int(cycle[pass % cycle.size()]))); }, 40,
            capturable, [&](int pass) { bench_.stuck = cycle[pass % cycle.size()] < 0; });
        QCOMPARE(seen, capturable);
    }

    void stepTwoAtTheBottomIsNeverInTolerance_data() {
        QTest::addColumn<QList<int>>("cycle"); // the count every sample of a pass reads
        QTest::addColumn<QString>("verdict");  // after two seconds
        QTest::addColumn<bool>("everIn");
        QTest::addColumn<QString>("hint");
        const QString flicker = "turn RP2 until the value flickers between 0.000 and 0.003.";
        // RP2 at -0.5 V, or the bench out of the box: the reading stays at 0.
        QTest::newRow("0 only") << QList<int>{0}
                                << "Cannot judge: the reading is at the bottom of the range"
                                << false
                                << "Turn RP2 until the value flickers between 0.000 and "
                                   "0.003.";
        QTest::newRow("0 and 1") << QList<int>{0, 1, 0} << "In tolerance" << true << QString();
        QTest::newRow("0, 1 and 2")
            << QList<int>{0, 1, 2} << "Out of tolerance" << false << "Reading too high: " + flicker;
        QTest::newRow("1 only") << QList<int>{1} << "Out of tolerance" << false
                                << "Reading too high: " + flicker;
    }

    void stepTwoAtTheBottomIsNeverInTolerance() {
        QFETCH(QList<int>, cycle);
        QFETCH(QString, verdict);
        QFETCH(bool, everIn);
        QFETCH(QString, hint);
        QStringList seen;
        QString shownHint;
        capturableWithin(
            2, [&](int pass) { return uint16_t(cycle[pass % cycle.size()]); }, 40, false,
            [&](int) {
                seen << page_->CalibrationPanel->VerdictLabel->text();
                shownHint = page_->CalibrationPanel->HintLabel->text();
            });
        QVERIFY(seen.size() > 5);
        QCOMPARE(seen.last(), verdict);
        QCOMPARE(seen.contains("In tolerance"), everIn);
        QCOMPARE(shownHint, hint);
    }

    // Takes a capture of the present step once its button is enabled; `then` decides at each
    // pass, returning true when the run is to end.
    void takeWhenSteady(std::function<bool(int pass)> then) {
        runWizard([&](int pass) {
            if (then(pass))
                page_->QuitClick(page_->Quit);
        });
    }

    void capturesHoldTheSecond() {
        // Step 1 found at 5 counts, left at 0 after turning RP1.
        bench_.word = [] { return uint16_t(5); };
        QDateTime before = QDateTime::currentDateTime();
        int stage = 0;
        bool refusedUnsteady = false;
        takeWhenSteady([&](int) {
            TCalibrationPanel* panel = page_->CalibrationPanel;
            if (stage == 0 && panel->TakeAsFound->isEnabled()) {
                panel->TakeAsFound->click();
                bench_.word = [] { return uint16_t(0); }; // RP1 turned
                stage = 1;
            } else if (stage == 1) {
                // Just turned: the second holds 5 and 0, not steady; a click does nothing.
                page_->TakeCaptureClick(core::CapturePoint::AsLeft);
                refusedUnsteady = !page_->calibrationRecord().entry(1).asLeft.taken &&
                                  !panel->TakeAsLeft->isEnabled();
                stage = 2;
            } else if (stage == 2 && panel->TakeAsLeft->isEnabled()) {
                panel->TakeAsLeft->click();
                return true;
            }
            return false;
        });
        QVERIFY(refusedUnsteady);
        const core::CalibrationRecord& r = page_->calibrationRecord();
        const core::Capture& found = r.entry(1).asFound;
        QVERIFY(found.taken);
        QCOMPARE(found.meanCounts, 5.0);
        QCOMPARE(found.sdCounts, 0.0);
        QCOMPARE(found.verdict, core::Verdict::OutOfTolerance);
        QVERIFY2(found.n >= 25 && found.n % 5 == 0, "five conversions a pass for a second");
        QVERIFY(found.at >= before && found.at <= QDateTime::currentDateTime());
        const core::Capture& left = r.entry(1).asLeft;
        QVERIFY(left.taken);
        QCOMPARE(left.meanCounts, 0.0);
        QCOMPARE(left.verdict, core::Verdict::InTolerance);
        QVERIFY(left.at >= found.at);
        QVERIFY(!r.entry(2).asFound.taken);
        QVERIFY(page_->recordUnsaved());
        QVERIFY(page_->CalibrationPanel->CapturesLabel->text().contains(
            "As found: 0.024 V, Out of tolerance"));
        // The record's own file name carries its id.
        QVERIFY(r.id().startsWith("CR-"));
    }

    void negativeCheckAndSummary() {
        // Step 3: 2027.5 counts in turns of 2027 and 2028, then -9.900 V applied.
        int stage = 0;
        QString summary;
        bool checkOnlyInStep3 = false;
        takeWhenSteady([&](int pass) {
            TCalibrationPanel* panel = page_->CalibrationPanel;
            if (page_->CurrentStep < 3) {
                checkOnlyInStep3 = panel->TakeNegativeCheck->isHidden();
                page_->NextClick(page_->Next);
                return false;
            }
            if (stage == 0) {
                bench_.word = [pass] { return uint16_t(pass % 2 ? 2027 : 2028); };
                if (panel->TakeAsLeft->isEnabled()) {
                    panel->TakeAsLeft->click();
                    stage = 1;
                }
            } else if (stage == 1) {
                bench_.word = [] { return uint16_t(-2028 & 0xFFF); }; // -9.900 V applied
                if (!panel->TakeNegativeCheck->isEnabled())           // not steady while it changes
                    stage = 2;
            } else if (stage == 2 && panel->TakeNegativeCheck->isVisible() &&
                       panel->TakeNegativeCheck->isEnabled()) {
                panel->TakeNegativeCheck->click();
                stage = 3;
                page_->NextClick(page_->Next);
                page_->NextClick(page_->Next); // past step 4 to the summary
                auto* poll = new QTimer(page_.get());
                connect(poll, &QTimer::timeout, poll, [&, poll] {
                    if (!page_->CalibrationPanel->SummaryLabel->isVisible())
                        return; // the rest of step 3's pass first
                    poll->deleteLater();
                    poll->stop();
                    summary = page_->CalibrationPanel->SummaryLabel->text();
                    page_->QuitClick(page_->Quit);
                });
                poll->start(20);
            }
            return false;
        });
        QVERIFY(checkOnlyInStep3);
        const core::CalibrationRecord& r = page_->calibrationRecord();
        QCOMPARE(r.entry(3).asLeft.verdict, core::Verdict::InTolerance);
        QCOMPARE(r.entry(3).negativeCheck.meanCounts, -2028.0);
        QCOMPARE(r.entry(3).negativeCheck.verdict, core::Verdict::InTolerance);
        QVERIFY2(summary.contains("Step 3: -9.900 V check -9.902 V, In tolerance"),
                 qPrintable(summary));
        QVERIFY2(summary.contains("Not in tolerance as left: step 1 as left (not taken), step 2 "
                                  "as left (not taken), step 4 as left (not taken)"),
                 qPrintable(summary));
    }

    void restartWhileRunningStartsANewRecord() {
        runWizard([&](int pass) {
            bench_.word = [pass] { return uint16_t(pass); };
            if (pass == 2)
                page_->CalibButtonClick(page_->CalibButton); // pressed again while running
            else if (pass == 4)
                page_->QuitClick(page_->Quit);
        });
        // The trend holds the restart's passes (3 and 4) only, not the first run's (1).
        const QList<core::TrendPoint>& trend = page_->calibrationRecord().entry(1).trend;
        QCOMPARE(trend.size(), 2);
        QCOMPARE(trend.first().volts, 3 * (10.0 / 2048));
        QVERIFY(!page_->wizardRunning());
    }

    void restartMidPassKeepsTheOldPassOut() {
        // The first run is at step 3 when the button is pressed again; the second run quits at
        // step 1. The first run's step-3 pass then ends, and must not land in the new record.
        runWizard([&](int pass) {
            bench_.word = [] { return uint16_t(2027); };
            if (pass <= 2)
                page_->NextClick(page_->Next);
            else if (pass == 3)
                page_->CalibButtonClick(page_->CalibButton);
            else if (pass == 5)
                page_->QuitClick(page_->Quit);
        });
        const core::CalibrationRecord& r = page_->calibrationRecord();
        QVERIFY(r.entry(1).measured);
        QVERIFY2(!r.entry(3).measured, "a pass of the interrupted run");
        QVERIFY(!r.entry(2).measured);
        QVERIFY(!page_->wizardRunning());
    }

    void fileEntryWaitsWhileAStepIsRead() {
        // Its dialog would run between two samples of a pass and hold the pass up.
        QList<bool> enabledAtPass;
        bool enabledAtCompletion = false;
        runWizard([&](int pass) {
            enabledAtPass << page_->SaveCalibrationRecord1->isEnabled();
            if (pass % 2 == 0) // two passes a step, so every step after the first is measured
                page_->NextClick(page_->Next);
            if (pass < 8)
                return;
            QTimer::singleShot(100, page_.get(), [&] { // at the completion step
                enabledAtCompletion = page_->SaveCalibrationRecord1->isEnabled();
                page_->NextClick(page_->Next);
            });
        });
        QCOMPARE(enabledAtPass, QList<bool>(8, false));
        QVERIFY(enabledAtCompletion);
        QVERIFY(page_->SaveCalibrationRecord1->isEnabled()); // after the wizard
    }

    void saveRecordAtTheCompletionStep() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("card7.pdf");
        QList<bool> buttonShown; // at each measurement pass
        bool shownAtCompletion = false;
        bool nothingAfterCancel = false;
        QString cancelled, saved;
        bench_.word = [] { return uint16_t(0); };
        runWizard([&](int pass) {
            buttonShown << page_->SaveRecord->isVisible();
            page_->NextClick(page_->Next); // one pass a step
            if (pass < 4)
                return;
            QTimer::singleShot(100, page_.get(), [&] { // at the completion step
                shownAtCompletion = page_->SaveRecord->isVisible() &&
                                    page_->SaveRecord->isEnabled() &&
                                    page_->CBody->text() == "Calibration is complete";
                answerFileDialog(QString(), &cancelled);
                page_->SaveRecord->click();
                nothingAfterCancel = QDir(dir.path()).isEmpty();
                answerFileDialog(pdf, &saved);
                page_->SaveRecord->click();
                page_->NextClick(page_->Next);
            });
        });
        QCOMPARE(buttonShown, (QList<bool>{false, false, false, false}));
        QVERIFY(shownAtCompletion);
        QVERIFY2(nothingAfterCancel, "cancelled: nothing written");
        QVERIFY(page_->SaveRecord->isHidden() || !page_->InstPanel->isVisible());
        QVERIFY2(cancelled == "SaveRecordDialog|Save Calibration Record|Qt|calibration-" +
                                  page_->calibrationRecord().id() + ".pdf",
                 qPrintable(cancelled));
        QVERIFY2(saved.startsWith("SaveRecordDialog|"), qPrintable(saved));
        QFile f(pdf);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(QDir(dir.path()).entryList().join(",")));
        QVERIFY(f.read(5) == "%PDF-");
        QFile csv(core::csvPathFor(pdf));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(csv.readAll()).split("\r\n");
        // A header, two points of each of four steps and step 3's check, the last line break.
        QCOMPARE(rows.size(), 1 + 9 + 1);
        QVERIFY(rows[1].startsWith(page_->calibrationRecord().id() + ",1,"));
    }

    void fileEntrySavesAfterTheWizard() {
        QTemporaryDir dir;
        runWizard([&](int pass) {
            if (pass == 1)
                page_->QuitClick(page_->Quit);
        });
        QVERIFY(page_->SaveCalibrationRecord1->isEnabled());
        QString seen;
        answerFileDialog(dir.filePath("after"), &seen); // no suffix: .pdf is added
        page_->SaveCalibrationRecord1->trigger();
        QVERIFY(QFile::exists(dir.filePath("after.pdf")));
        QVERIFY(QFile::exists(dir.filePath("after.csv")));
    }

    void replacingAskedForBothFiles() {
        QTemporaryDir dir;
        runWizard([&](int) { page_->QuitClick(page_->Quit); });
        const auto contents = [&](const QString& name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        {
            QFile old(dir.filePath("x.csv"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("kept");
        }
        QString seen, asked;
        // Only the CSV exists: the question names it, and No keeps it.
        answerFileDialog(dir.filePath("x.pdf"), &seen);
        answerQuestion(QMessageBox::No, &asked);
        page_->SaveCalibrationRecord1->trigger();
        QCOMPARE(asked, QStringLiteral("ReplaceRecordQuestion|x.csv already exists.\n"
                                       "Do you want to replace it?"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.csv"});
        QCOMPARE(contents("x.csv"), QStringLiteral("kept"));
        // Yes replaces it.
        asked.clear();
        answerFileDialog(dir.filePath("x.pdf"), &seen);
        answerQuestion(QMessageBox::Yes, &asked);
        page_->SaveCalibrationRecord1->trigger();
        QVERIFY(asked.startsWith("ReplaceRecordQuestion|x.csv already exists."));
        QVERIFY(contents("x.csv").startsWith("record id,step,"));
        QVERIFY(contents("x.pdf").startsWith("%PDF-"));
        // The CSV's name typed: the record keeps its two names, and one question covers both.
        asked.clear();
        answerFileDialog(dir.filePath("x.csv"), &seen);
        answerQuestion(QMessageBox::No, &asked);
        page_->SaveCalibrationRecord1->trigger();
        QCOMPARE(asked, QStringLiteral("ReplaceRecordQuestion|x.pdf and x.csv already exist.\n"
                                       "Do you want to replace them?"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"x.csv", "x.pdf"}));
    }

    void saveFailureIsReported() {
        runWizard([&](int) { page_->QuitClick(page_->Quit); });
        QString error;
        QVERIFY(!page_->saveCalibrationRecord("/nonexistent-folder/x.pdf", &error));
        QVERIFY(error.contains("/nonexistent-folder/x.pdf"));
    }

    // Runs step 1 until As Found can be taken and takes it.
    void takeOneCapture() {
        bench_.word = [] { return uint16_t(0); };
        takeWhenSteady([&](int) {
            if (!page_->CalibrationPanel->TakeAsFound->isEnabled())
                return false;
            page_->CalibrationPanel->TakeAsFound->click();
            return true;
        });
        QVERIFY(page_->recordUnsaved());
    }

    void unsavedRecordAsked_data() {
        QTest::addColumn<QString>("action"); // what would drop the record
        QTest::addColumn<int>("answer");     // the button pressed, 0 when nothing is asked
        QTest::addColumn<bool>("goesOn");    // the new run starts, or the window closes
        QTest::newRow("restart, Discard") << "restart" << int(QMessageBox::Discard) << true;
        QTest::newRow("restart, Cancel") << "restart" << int(QMessageBox::Cancel) << false;
        QTest::newRow("close, Discard") << "close" << int(QMessageBox::Discard) << true;
        QTest::newRow("close, Cancel") << "close" << int(QMessageBox::Cancel) << false;
        QTest::newRow("close, Save") << "close" << int(QMessageBox::Save) << true;
        QTest::newRow("termination signal: not asked") << "signal" << 0 << true;
        QTest::newRow("saved already: not asked") << "saved, close" << 0 << true;
    }

    void unsavedRecordAsked() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QTemporaryDir dir;
        takeOneCapture();
        const QString id = page_->calibrationRecord().id();
        if (action.startsWith("saved")) {
            QString error;
            QVERIFY2(page_->saveCalibrationRecord(dir.filePath("kept.pdf"), &error),
                     qPrintable(error));
        }
        QString asked, saved;
        if (answer)
            answerQuestion(QMessageBox::StandardButton(answer), &asked);
        if (answer == QMessageBox::Save)
            answerFileDialog(dir.filePath("on-close.pdf"), &saved);
        bool started = false;
        if (action == "restart") {
            runWizard([&](int) {
                started = true;
                page_->QuitClick(page_->Quit);
            });
            QCOMPARE(started, goesOn);
            QCOMPARE(page_->calibrationRecord().id() != id, goesOn);
        } else {
            if (action == "signal")
                page_->endOnSignal();
            else
                page_->close();
            QCOMPARE(page_->isHidden(), goesOn);
        }
        if (answer) {
            QVERIFY2(asked == "UnsavedRecordQuestion|The calibration record " + id +
                                  " has not been saved.\nDo you want to save it?",
                     qPrintable(asked));
        } else {
            QVERIFY2(asked.isEmpty(), qPrintable(asked));
        }
        if (answer == QMessageBox::Save) {
            QVERIFY(QFile::exists(dir.filePath("on-close.pdf")));
            QVERIFY(QFile::exists(dir.filePath("on-close.csv")));
        }
    }

    void noQuestionWithoutCaptures() {
        runWizard([&](int) { page_->QuitClick(page_->Quit); }); // read, nothing taken
        QVERIFY(!page_->recordUnsaved());
        page_->close();
        QVERIFY(page_->isHidden());
    }

    void recordDetails() {
        { QSettings(QStringLiteral("KORVA"), QStringLiteral("Settings")).clear(); }
        const QDate runDay = QDate::currentDate();
        core::RecordDetails given;
        given.technician = "A. Tech";
        given.calibratorModel = "Reference 9";
        given.calibratorSerial = "SN 42";
        given.calibratorDue = runDay.addDays(-1); // yesterday: overdue
        given.ambient = "23 \u00b0C";
        given.asset = "ASSET-7";
        {
            TRecordDetailsForm form(core::RecordDetails{}, runDay);
            QCOMPARE(form.details().calibratorDue, QDate()); // not given until ticked
            QVERIFY(form.OverdueLabel->text().isEmpty());
            form.TechnicianEdit->setText(given.technician);
            form.CalibratorModelEdit->setText(given.calibratorModel);
            form.CalibratorSerialEdit->setText(given.calibratorSerial);
            form.DueGiven->setChecked(true);
            form.CalibratorDueEdit->setDate(given.calibratorDue);
            form.AmbientEdit->setText(given.ambient);
            form.AssetEdit->setText(given.asset);
            QCOMPARE(form.OverdueLabel->text(),
                     QStringLiteral("The calibrator is past its calibration due date."));
            QCOMPARE(form.details().calibratorDue, given.calibratorDue);
            TRecordDetailsForm::store(form.details());
        }
        const core::RecordDetails kept = TRecordDetailsForm::stored();
        QCOMPARE(kept.technician, given.technician);
        QCOMPARE(kept.calibratorModel, given.calibratorModel);
        QCOMPARE(kept.calibratorSerial, given.calibratorSerial);
        QCOMPARE(kept.calibratorDue, given.calibratorDue);
        QCOMPARE(kept.ambient, given.ambient);
        QCOMPARE(kept.asset, QString()); // the next card has its own
        // A new run starts with what was kept, and the record knows it is overdue.
        runWizard([&](int) { page_->QuitClick(page_->Quit); });
        QCOMPARE(page_->calibrationRecord().details().technician, given.technician);
        QVERIFY(page_->calibrationRecord().calibratorOverdue());
        QSettings(QStringLiteral("KORVA"), QStringLiteral("Settings")).clear();
    }

    void theSimulatedLibrarySaysSo() {
        // The tests run against the simulated build, which has the extra entry.
        const DriverPorts linked = linkedDriver();
        QVERIFY(linked.IsSimulated);
        QVERIFY(linked.IsSimulated());
    }
};

QTEST_MAIN(tst_CalibrationRecord)
#include "tst_CalibrationRecord.moc"
