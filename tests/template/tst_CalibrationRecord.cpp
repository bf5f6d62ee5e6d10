// The calibration record around the wizard: the verdict panel, the found and left readings
// across the wizard's moves, the record's button and File entry, and saving it.
#include "CalibrationCertificate.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TCalibrationPanel.h"
#include "TMainForm.h"
#include "TTrendChart.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

    // Below the photograph, in line with the reading: there the Calibration popup, which holds
    // the button that starts the wizard, does not cover it.
    void panelStandsBelowThePhotograph() {
        page_->CalibrationHighlight->ShowPopup();
        QWidget* popup = page_->CalibButton->window();
        QVERIFY(popup != page_.get() && popup->isVisible());
        QRect panel, output, board, inst, onScreen;
        bool visibleWithOutput = false;
        runWizard([&](int pass) {
            if (pass == 2) {
                visibleWithOutput =
                    page_->CalibrationPanel->isVisible() && page_->OutputPanel->isVisible();
                panel = onPage(page_->CalibrationPanel);
                output = onPage(page_->OutputPanel);
                board = onPage(page_->BoardImage1);
                inst = onPage(page_->InstPanel);
                onScreen = QRect(page_->CalibrationPanel->mapToGlobal(QPoint()),
                                 page_->CalibrationPanel->size());
                page_->QuitClick(page_->Quit);
            }
        });
        QVERIFY(visibleWithOutput);
        QCOMPARE(panel.left(), output.left());
        QCOMPARE(panel.top(), board.bottom() + 1 + 8);
        QVERIFY2(!panel.intersects(board), "the photograph stays in view");
        QVERIFY(!panel.intersects(inst));
        QVERIFY2(!onScreen.intersects(popup->frameGeometry()), "the popup leaves it in view");
        QVERIFY(panel.right() < page_->width()); // on the restored 831 x 646 window
        QVERIFY(panel.bottom() < page_->height());
        for (QLabel* l : page_->CalibrationPanel->findChildren<QLabel*>()) {
            QVERIFY2(!l->objectName().isEmpty(), "every control is named");
            QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width() || l->wordWrap(),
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
        const QColor green(0, 128, 0), red(200, 0, 0);
        QTest::newRow("1: 5 counts, out of the box")
            << 1 << QList<int>{5, 5, 5, 5, 5} << "Out of tolerance" << red << "Noise: 0.00 counts"
            << "Tolerance: -0.005 to 0.005 V";
        QTest::newRow("1: -1 count, the band's edge")
            << 1 << QList<int>{0xFFF, 0xFFF, 0xFFF, 0xFFF, 0xFFF} << "In tolerance" << green
            << "Noise: 0.00 counts"
            << "Tolerance: -0.005 to 0.005 V";
        QTest::newRow("2: flickering 0 and 1, averaging 0")
            << 2 << QList<int>{0, 1, 0, 1, 0} << "In tolerance" << green << "Noise: 0.55 counts"
            << "Tolerance: 0.000 to 0.002 V";
        QTest::newRow("3: 2029, just out") << 3 << QList<int>{2029, 2029, 2029, 2029, 2029}
                                           << "Out of tolerance" << red << "Noise: 0.00 counts"
                                           << "Tolerance: 9.897 to 9.902 V";
        QTest::newRow("4: 4079, just in") << 4 << QList<int>{4079, 4079, 4079, 4079, 4079}
                                          << "In tolerance" << green << "Noise: 0.00 counts"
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
        QColor shown;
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
                page_->QuitClick(page_->Quit);
            }
        });
        QCOMPARE(seen, verdict + "|" + noise + "|" + tolerance);
        QCOMPARE(shown, colour);
    }

    void noiseFigureShownWhole_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("noise");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en_US, small") << "en_US" << 0.5477 << "Noise: 0.55 counts";
        QTest::newRow("en_US, thousands") << "en_US" << 2242.93 << "Noise: 2242.93 counts";
        QTest::newRow("de_DE, thousands") << "de_DE" << 2242.93 << "Noise: 2242,93 counts";
        // Two good samples at the ends of the scale: the widest noise there is.
        QTest::newRow("en_US, the widest")
            << "en_US" << 4095 / std::sqrt(2.0) << "Noise: 2895.60 counts";
    }

    void noiseFigureShownWhole() {
        QFETCH(QString, locale);
        QFETCH(double, noise);
        QFETCH(QString, shown);
        QLocale::setDefault(QLocale(locale));
        QWidget companion(page_.get());
        TCalibrationPanel panel(&companion, page_.get());
        panel.showStep(1);
        core::Reading r;
        r.noise = noise;
        r.verdict = core::Verdict::OutOfTolerance;
        panel.showReading(r, page_->calibrationRecord().entry(1), 0);
        QCOMPARE(panel.NoiseLabel->text(), shown);
        const QFontMetrics fm(panel.NoiseLabel->font());
        QVERIFY2(std::max(fm.horizontalAdvance(shown), fm.boundingRect(shown).width()) <=
                     panel.NoiseLabel->contentsRect().width(),
                 "not cut");
        QVERIFY(panel.NoiseLabel->geometry().right() < panel.TrendChart->geometry().left());
    }

    void failedSamplesGiveNoVerdict() {
        bench_.stuck = true;
        QString seen;
        runWizard([&](int pass) {
            if (pass == 2) {
                seen = page_->CalibrationPanel->VerdictLabel->text();
                page_->QuitClick(page_->Quit);
            }
        });
        QCOMPARE(seen, QStringLiteral("No reading"));
        QCOMPARE(page_->calibrationRecord().entry(1).asLeft.verdict, core::Verdict::NoReading);
    }

    void foundAndLeftAcrossTheWizard() {
        // Step 1 reads 5, then 2; Next; step 2 reads 1; Prev; step 1 reads 0; Quit.
        const int steps[] = {0, 1, 1, 2, 1};
        const uint16_t words[] = {0, 5, 2, 1, 0};
        bool disabledBeforeFirstPass = false;
        QList<int> stepAtPass;
        runWizard([&](int pass) {
            if (pass == 1)
                disabledBeforeFirstPass = !page_->SaveCalibrationRecord1->isEnabled();
            if (pass <= 4)
                stepAtPass << page_->CurrentStep;
            bench_.word = [w = words[std::min(pass, 4)]] { return w; };
            if (pass == 2)
                page_->NextClick(page_->Next);
            else if (pass == 3)
                page_->PrevClick(page_->Prev);
            else if (pass == 4)
                page_->QuitClick(page_->Quit);
        });
        QVERIFY(disabledBeforeFirstPass);
        QCOMPARE(stepAtPass, (QList<int>{steps[1], steps[2], steps[3], steps[4]}));
        const core::CalibrationRecord& r = page_->calibrationRecord();
        QCOMPARE(r.entry(1).asFound.counts, 5);
        QCOMPARE(r.entry(1).asFound.verdict, core::Verdict::OutOfTolerance);
        QCOMPARE(r.entry(1).asLeft.counts, 0);
        QCOMPARE(r.entry(1).asLeft.verdict, core::Verdict::InTolerance);
        QCOMPARE(r.entry(2).asFound.counts, 1);
        QCOMPARE(r.entry(2).asLeft.counts, 1);
        QVERIFY(!r.entry(3).measured);
        QCOMPARE(r.base(), uint16_t(kBase));
        QCOMPARE(r.card(), QStringLiteral("PCI-RX74-30A Analog Input Card (With FIFOs)"));
        QVERIFY(!r.simulated()); // the scripted driver does not say it is simulated
        // The record outlives the wizard: the File entry can save it.
        QVERIFY(page_->SaveCalibrationRecord1->isEnabled());

        // A restart is a new run: nothing found yet, nothing to save until a step is measured.
        bool clearedOnRestart = false;
        runWizard([&](int) {
            clearedOnRestart = !page_->calibrationRecord().anyMeasured() &&
                               !page_->SaveCalibrationRecord1->isEnabled();
            page_->QuitClick(page_->Quit);
        });
        QVERIFY(clearedOnRestart);
        QCOMPARE(page_->calibrationRecord().entry(1).asFound.counts, 0);
        QVERIFY(!page_->calibrationRecord().entry(2).measured);
    }

    void restartWhileRunningStartsANewRecord() {
        runWizard([&](int pass) {
            bench_.word = [pass] { return uint16_t(pass); };
            if (pass == 2)
                page_->CalibButtonClick(page_->CalibButton); // pressed again while running
            else if (pass == 4)
                page_->QuitClick(page_->Quit);
        });
        // Found at the restart's first pass (3), not the first run's (1).
        QCOMPARE(page_->calibrationRecord().entry(1).asFound.counts, 3);
        QCOMPARE(page_->calibrationRecord().entry(1).asLeft.counts, 4);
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
        QVERIFY2(
            cancelled.startsWith("SaveRecordDialog|Save Calibration Record|Qt|calibration-0300-"),
            qPrintable(cancelled));
        QVERIFY2(saved.startsWith("SaveRecordDialog|"), qPrintable(saved));
        QFile f(pdf);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(QDir(dir.path()).entryList().join(",")));
        QVERIFY(f.read(5) == "%PDF-");
        QFile csv(core::csvPathFor(pdf));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()), page_->calibrationRecord().csv());
        QCOMPARE(page_->calibrationRecord().csv().count("\r\n"), 5); // a header and four steps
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
        QCOMPARE(contents("x.csv"), page_->calibrationRecord().csv());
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

    void theSimulatedLibrarySaysSo() {
        // The tests run against the simulated build, which has the extra entry.
        const DriverPorts linked = linkedDriver();
        QVERIFY(linked.IsSimulated);
        QVERIFY(linked.IsSimulated());
    }
};

QTEST_MAIN(tst_CalibrationRecord)
#include "tst_CalibrationRecord.moc"
