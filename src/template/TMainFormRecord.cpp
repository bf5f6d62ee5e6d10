// The calibration record of the card page: the verdict panel beside the wizard's reading, and
// saving the record when the user asks for it.
#include "TMainForm.h"

#include "CalibrationCertificate.h"
#include "CardDescription.h"
#include "ReadoutAccessible.h"
#include "TCalibrationPanel.h"
#include "TSetupSupporter.h"
#include "ValueAnnouncer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

void TMainForm::buildRecordControls() {
    SaveCalibrationRecord1 = new QAction(QStringLiteral("Save Calibration Record..."), File1);
    SaveCalibrationRecord1->setObjectName(QStringLiteral("SaveCalibrationRecord1"));
    SaveCalibrationRecord1->setEnabled(false); // until a step has been measured
    File1->insertAction(Exit2, SaveCalibrationRecord1);
    connect(SaveCalibrationRecord1, &QAction::triggered, this,
            [this] { SaveRecordClick(SaveCalibrationRecord1); });

    // In the free band between the instructions and the trim-pot picture.
    SaveRecord = new QPushButton(QStringLiteral("Save Record..."), InstPanel);
    SaveRecord->setObjectName(QStringLiteral("SaveRecord"));
    const int width = std::min(
        InstPanel->width() - 16,
        std::max(99, QFontMetrics(SaveRecord->font()).horizontalAdvance(SaveRecord->text()) + 24));
    SaveRecord->setGeometry((InstPanel->width() - width) / 2, 196, width, 25);
    SaveRecord->hide();
    QWidget::setTabOrder(SaveRecord, Prev); // above the wizard's buttons
    QWidget::setTabOrder(Prev, Next);
    QWidget::setTabOrder(Next, Quit);
    connect(SaveRecord, &QPushButton::clicked, this, [this] { SaveRecordClick(SaveRecord); });
}

void TMainForm::calibrationStarted() {
    if (!CalibrationPanel) { // nothing of it exists until the wizard is first used
        CalibrationPanel = new TCalibrationPanel(OutputPanel, centralWidget());
        using toolkit::ReadoutAccessible;
        ReadoutAccessible::mark(CalibrationPanel->VerdictLabel, QStringLiteral("Verdict"),
                                ReadoutAccessible::Kind::Text);
        ReadoutAccessible::mark(CalibrationPanel->NoiseLabel, QStringLiteral("Noise"),
                                ReadoutAccessible::Kind::Text);
        ReadoutAccessible::mark(CalibrationPanel->TargetLabel, QStringLiteral("Target"),
                                ReadoutAccessible::Kind::Text);
        ReadoutAccessible::mark(CalibrationPanel->ToleranceLabel, QStringLiteral("Tolerance"),
                                ReadoutAccessible::Kind::Text);
        verdictAnnouncer_ = new toolkit::ValueAnnouncer(CalibrationPanel->VerdictLabel, this);
    }
    QString card =
        core::cardDescription(CardDeviceId, CardBase).section(QStringLiteral("\r\n"), 0, 0);
    if (card.isEmpty())
        card = SetSup->CardName();
    ++recordRun_;
    record_.start(QDateTime::currentDateTime(), card.simplified(), CardBase,
                  driver_.IsSimulated && driver_.IsSimulated());
    recordClock_.start();
    SaveCalibrationRecord1->setEnabled(false);
}

void TMainForm::calibrationStepEntered(int step) {
    CalibrationPanel->showStep(step);
    SaveRecord->setVisible(step == 5);
    SaveRecord->setEnabled(record_.anyMeasured());
    // While a step is read its dialog would run between two samples and hold the pass up.
    SaveCalibrationRecord1->setEnabled(step == 5 && record_.anyMeasured());
}

void TMainForm::calibrationEnded() {
    if (wizardDepth_ == 0) // a run restarted inside another ends with it
        SaveCalibrationRecord1->setEnabled(record_.anyMeasured());
}

void TMainForm::calibrationPassShown(int step, std::span<const int> goodSamples, int average) {
    const core::StepTolerance* t = core::stepTolerance(step);
    if (!t || !CalibrationPanel) // a pass outside the wizard, as tests make
        return;
    core::Reading r;
    r.counts = average;
    r.volts = average * t->voltsPerCount;
    r.noise = core::noiseCounts(goodSamples);
    r.verdict = core::judge(*t, average, goodSamples.size() == 5);
    const qint64 now = recordClock_.elapsed();
    record_.add(step, r, now);
    CalibrationPanel->showReading(r, record_.entry(step), now);
    verdictAnnouncer_->changed();
}

void TMainForm::SaveRecordClick(QObject*) {
    if (!record_.anyMeasured())
        return;
    // Qt's own dialog: the same on every desktop, and its controls can be found by name.
    QFileDialog dialog(this, QStringLiteral("Save Calibration Record"), QDir::homePath(),
                       QStringLiteral("PDF certificate (*.pdf)"));
    dialog.setObjectName(QStringLiteral("SaveRecordDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QStringLiteral("calibration-%1-%2.pdf")
                          .arg(record_.baseText(),
                               record_.startedAt().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    // The dialog would ask only about the name typed; the record is two files.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString pdfPath = core::pdfPathFor(dialog.selectedFiles().constFirst());
    QStringList existing;
    for (const QString& path : {pdfPath, core::csvPathFor(pdfPath)})
        if (QFileInfo::exists(path))
            existing << QFileInfo(path).fileName();
    if (!existing.isEmpty()) {
        QMessageBox ask(QMessageBox::Warning, QStringLiteral("Save Calibration Record"),
                        existing.size() == 1
                            ? existing[0] + QStringLiteral(" already exists.\nDo you want to "
                                                           "replace it?")
                            : existing.join(QStringLiteral(" and ")) +
                                  QStringLiteral(" already exist.\nDo you want to replace them?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        ask.setObjectName(QStringLiteral("ReplaceRecordQuestion"));
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes)
            return;
    }
    QString error;
    if (!saveCalibrationRecord(pdfPath, &error)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Save Calibration Record"),
                        QStringLiteral("The calibration record could not be saved.\n") + error,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("SaveRecordError"));
        box.exec();
    }
}

bool TMainForm::saveCalibrationRecord(const QString& pdfPath, QString* error) {
    return core::writeCalibrationRecord(record_, pdfPath, error);
}
