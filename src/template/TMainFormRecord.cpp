// The calibration record of the card page: the verdict panel beside the wizard's reading, and
// saving the record when the user asks for it.
#include "TMainForm.h"

#include "AboveAll.h"
#include "CalibrationCertificate.h"
#include "CardDescription.h"
#include "ReadoutAccessible.h"
#include "TBoardImage.h"
#include "TCalibrationPanel.h"
#include "TRecordDetailsForm.h"
#include "TSetupSupporter.h"
#include "ValueAnnouncer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cmath>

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
        // Below the photograph: to the reading's right the Calibration popup would cover it.
        CalibrationPanel->standBelow(BoardImage1);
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
        connect(CalibrationPanel, &TCalibrationPanel::captureRequested, this,
                [this](core::CapturePoint point) { TakeCaptureClick(point); });
        connect(CalibrationPanel, &TCalibrationPanel::detailsRequested, this,
                [this] { RecordDetailsClick(CalibrationPanel->RecordDetails); });
    }
    // The Calibration popup, whose button started the run, stands where it opened.
    if (QWidget* popup = CalibPanel->window(); popup != this && popup->isVisible())
        CalibrationPanel->keepClearOf(
            QRect(centralWidget()->mapFromGlobal(popup->frameGeometry().topLeft()),
                  popup->frameGeometry().size()));
    QString card = core::cardDescription(CalibCard.deviceId, CalibCard.base)
                       .section(QStringLiteral("\r\n"), 0, 0);
    if (card.isEmpty())
        card = SetSup->CardName();
    ++recordRun_;
    core::CardIdentity identity;
    identity.model = card.simplified();
    identity.base = CalibCard.base;
    if (!CalibCard.address.isEmpty())
        identity.address =
            (CalibCard.simulated ? QStringLiteral("Bench Card ") : QStringLiteral("PCI ")) +
            CalibCard.address;
    identity.simulated = driver_.IsSimulated && driver_.IsSimulated();
    const QDateTime now = QDateTime::currentDateTime();
    record_.start(now, identity, core::makeRecordId(now, QRandomGenerator::system()->generate()));
    record_.setOrigin(QSysInfo::machineHostName(), QStringLiteral(SETTINGS_VERSION));
    record_.setDetails(TRecordDetailsForm::stored());
    savedRevision_ = record_.revision();
    recordClock_.start();
    // The card stands on the panel for the whole run.
    CalibrationPanel->showCard(CalibCard.text());
    SaveCalibrationRecord1->setEnabled(false);
}

void TMainForm::calibrationStepEntered(int step) {
    recent_.restart(recordClock_.elapsed());
    CalibrationPanel->showStep(step, record_);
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
    const qint64 now = recordClock_.elapsed();
    const int failed = 5 - int(goodSamples.size());
    recent_.add(now, goodSamples, failed, average);
    // The verdict judges the exact mean of the good samples; the display's truncated average
    // would widen every band.
    const core::SampleStats stats = core::sampleStats(goodSamples);
    core::Reading r;
    r.n = stats.n;
    r.meanCounts = failed == 0 ? stats.mean : std::nan("");
    r.volts = r.meanCounts * t->voltsPerCount;
    r.noise = stats.sd;
    r.verdict = step == 2 ? recent_.flicker() : core::judge(*t, stats.mean, failed == 0);
    record_.addPass(step, r.volts, now);
    CalibrationPanel->showReading(r, record_.entry(step), now, recent_.steady(now));
    verdictAnnouncer_->changed();
}

void TMainForm::TakeCaptureClick(core::CapturePoint point) {
    const int step = CurrentStep;
    if (!CalibrationPanel || step < 1 || step > 4 || !recent_.steady(recordClock_.elapsed()))
        return;
    const core::SampleStats stats = recent_.stats();
    core::Capture c;
    c.taken = true;
    c.at = QDateTime::currentDateTime();
    c.n = stats.n;
    c.meanCounts = stats.mean;
    c.sdCounts = stats.sd;
    c.sdMeanCounts = stats.sdMean;
    c.verdict = step == 2 && point != core::CapturePoint::NegativeCheck
                    ? recent_.flicker()
                    : core::judge(core::pointTolerance(step, point), stats.mean, true);
    record_.take(step, point, c);
    CalibrationPanel->showCaptures(record_);
}

void TMainForm::RecordDetailsClick(QObject*) {
    // Opened from the panel while a step is read, the form holds the pass up as the File
    // entry's dialog would; the readings go on when it closes.
    TRecordDetailsForm form(record_.details(), record_.startedAt().date(), this);
    toolkit::standAboveAll(&form);
    if (form.exec() != QDialog::Accepted)
        return;
    record_.setDetails(form.details());
    TRecordDetailsForm::store(form.details());
}

bool TMainForm::recordUnsaved() const {
    return record_.anyTaken() && record_.revision() != savedRevision_;
}

bool TMainForm::keepUnsavedRecord() {
    if (!recordUnsaved())
        return true;
    QMessageBox ask(QMessageBox::Warning, QStringLiteral("Calibration Record"),
                    QStringLiteral("The calibration record %1 has not been saved.\nDo you want "
                                   "to save it?")
                        .arg(record_.id()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    ask.setObjectName(QStringLiteral("UnsavedRecordQuestion"));
    toolkit::standAboveAll(&ask);
    ask.setDefaultButton(QMessageBox::Save);
    switch (ask.exec()) {
    case QMessageBox::Save:
        SaveRecordClick(nullptr);
        return !recordUnsaved(); // a cancelled or failed save keeps the record
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TMainForm::SaveRecordClick(QObject*) {
    if (!record_.anyMeasured() || ending_)
        return;
    // Qt's own dialog: the same on every desktop, and its controls can be found by name.
    QFileDialog dialog(this, QStringLiteral("Save Calibration Record"), QDir::homePath(),
                       QStringLiteral("PDF certificate (*.pdf)"));
    dialog.setObjectName(QStringLiteral("SaveRecordDialog"));
    toolkit::standAboveAll(&dialog);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QStringLiteral("calibration-%1.pdf").arg(record_.id()));
    // The dialog would ask only about the name typed; the record is two files.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || ending_)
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
        toolkit::standAboveAll(&ask);
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes || ending_)
            return;
    }
    QString error;
    if (!saveCalibrationRecord(pdfPath, &error)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Save Calibration Record"),
                        QStringLiteral("The calibration record could not be saved.\n") + error,
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("SaveRecordError"));
        toolkit::standAboveAll(&box);
        box.exec();
    }
}

bool TMainForm::saveCalibrationRecord(const QString& pdfPath, QString* error) {
    if (!core::writeCalibrationRecord(record_, pdfPath, QDateTime::currentDateTime(), error))
        return false;
    savedRevision_ = record_.revision();
    return true;
}
