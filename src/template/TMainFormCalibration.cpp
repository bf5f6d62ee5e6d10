// The trim-pot calibration wizard of the card page.
#include "TMainForm.h"

#include "AboveAll.h"
#include "CalibrationCheck.h"
#include "Conversion.h"
#include "EllipseShape.h"
#include "TCardChooser.h"
#include "TSimulatedBench.h"
#include "ValueAnnouncer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <chrono>
#include <utility>

struct TMainForm::PassSettings {
    int potMarkLeft;
    uint16_t rangeWord;
    int settleMs;
    bool byteStart;
    bool byteStatus;
    bool bipolar;
    const char* title;
    const char* body;
    const char* body2;
};

namespace {

constexpr const auto& kTitles = core::kStepTitles;

} // namespace

void TMainForm::CalibButtonClick(QObject*) {
    if (ending_)
        return; // the program is ending
    if (CardBase == 0) {
        // Without an identified card the registers would be ports 0..5 of other hardware.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Calibration"),
                        QStringLiteral("No PCI-RX74-30(A) card was identified, so there is no "
                                       "card to calibrate.\n\nInstall the card and its driver, "
                                       "then start this program again."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("NoCardMessage"));
        toolkit::standAboveAll(&box);
        box.exec();
        return;
    }
    if (!keepUnsavedRecord() || !chooseCalibrationCard() || ending_)
        return;
    ++wizardDepth_;
    calibrationStarted();
    InstPanel->show();
    OutputPanel->show();
    // The bench opens beside the wizard the first time, without taking the keyboard from it;
    // later it is only told which card is calibrated.
    if (SimulatedBench1 && !std::exchange(benchShownByItself_, true))
        showSimulatedBench(false);
    else if (SimulatedBench && CalibCard.index >= 0)
        SimulatedBench->setCard(CalibCard.index);
    // The wizard's buttons are where the keyboard goes on in the card page.
    Next->setFocus();
    CurrentStep = 1;
    bool completionShown = false;
    int shownStep = 0;
    do {
        // Once the completion text is up nothing changes until the user acts: wait for an
        // event instead of spinning.
        QCoreApplication::processEvents(completionShown && CurrentStep == 5
                                            ? QEventLoop::WaitForMoreEvents
                                            : QEventLoop::AllEvents);
        completionShown = false;
        if (CurrentStep != shownStep)
            calibrationStepEntered(shownStep = CurrentStep);
        switch (CurrentStep) {
        case 1:
            CalibStep1();
            break;
        case 2:
            CalibStep2();
            break;
        case 3:
            CalibStep3();
            break;
        case 4:
            CalibStep4();
            break;
        case 5:
            CalibStep5();
            completionShown = true;
            break;
        default:
            break;
        }
    } while (CurrentStep <= 5 && !ending_);
    InstPanel->hide();
    OutputPanel->hide();
    PotMark->hide();
    // Hiding the wizard's column hands the focus on to the verdict panel, which hides with
    // the reading panel: no hidden button keeps it.
    if (QWidget* kept = focusWidget(); kept && !kept->isVisible())
        kept->clearFocus();
    --wizardDepth_;
    calibrationEnded();
    if (wizardDepth_ == 0 && closeRequested_) {
        closeRequested_ = false;
        close();
    }
}

bool TMainForm::chooseCalibrationCard() {
    core::CalibrationCard card = lastIdentifiedCard();
    const core::CardChoice choice = core::cardChoice(IdentifiedCards, card);
    if (choice.cards.size() > 1) {
        TCardChooser chooser(
            choice.cards,
            choice.preselected >= 0 ? choice.preselected : int(choice.cards.size()) - 1, this);
        if (chooser.exec() != QDialog::Accepted || chooser.chosen() < 0)
            return false;
        card = choice.cards[chooser.chosen()];
    }
    CalibCard = card;
    return true;
}

void TMainForm::NextClick(QObject*) {
    ++CurrentStep;
}

void TMainForm::PrevClick(QObject*) {
    if (CurrentStep > 1)
        --CurrentStep;
}

void TMainForm::QuitClick(QObject*) {
    CurrentStep = 6;
}

void TMainForm::CalibStep1() {
    measurementPass(1);
}
void TMainForm::CalibStep2() {
    measurementPass(2);
}
void TMainForm::CalibStep3() {
    measurementPass(3);
}
void TMainForm::CalibStep4() {
    measurementPass(4);
}

void TMainForm::CalibStep5() {
    CTitle->setText(QString());
    CBody->setText(QStringLiteral("Calibration is complete"));
    CBody2->setText(QString());
    PotMark->hide();
}

void TMainForm::settle(int milliseconds) {
    // Waits until more than the settling time has passed, processing no events. It sleeps for
    // most of the wait and only spins through the last 400 us, where a sleep could overshoot
    // (here 0.13 ms at the median, 0.3 ms in one of a hundred): the pass keeps the card's timing
    // without keeping a core busy.
    using namespace std::chrono;
    constexpr nanoseconds spin = 400us;
    const nanoseconds start = driver_.Ticks();
    const nanoseconds limit = milliseconds * 1ms;
    for (auto elapsed = driver_.Ticks() - start; elapsed <= limit;
         elapsed = driver_.Ticks() - start)
        driver_.Sleep(limit - elapsed > spin ? limit - elapsed - spin : 0ns);
}

void TMainForm::measurementPass(int step) {
    static const PassSettings kSteps[4] = {
        {31, 0, 50, true, true, true, kTitles[0], "Connect pin 37 to pin 18",
         "Adjust pot marked \"RP1\" until the value displayed equals 0.000 Volts"},
        {57, 4, 50, false, false, false, kTitles[1], "Connect pin 37 to pin 18",
         "Adjust pot marked \"RP2\" until the value displayed flicker between 0.000 and 0.003 "
         "Volts"},
        {83, 0, 100, true, true, true, kTitles[2],
         "Connect a Calibrators positive lead to pin 37 and negative lead to pin 18. Apply a "
         "9.900V",
         "Adjust pot marked \"RP3\" until the value is as close to 9.900V as possible. Confirm "
         "that an input of -9.900V displays the proper value."},
        {83, 4, 50, true, false, false, kTitles[3],
         "Connect a Calibrators positive lead to pin 37 and negative lead to pin 18. Apply a "
         "9.950V",
         "Confirm that the value is within 10mv of 9.950V. If you plan on using Unipolar mode "
         "you can fine tune the card with pot \"RP3\""},
    };
    const PassSettings& s = kSteps[step - 1];
    const uint32_t base = CalibCard.base;
    // Pressing the button again during the samples starts a new run with a new record.
    const int run = recordRun_;

    CTitle->setText(QString::fromLatin1(s.title));
    CBody->setText(QString::fromLatin1(s.body));
    CBody2->setText(QString::fromLatin1(s.body2));
    PotMark->show();
    PotMark->move(s.potMarkLeft, PotMark->y());

    uint16_t sum = 0;
    int samples[5] = {};
    int goodSamples = 0;
    driver_.OutPortB(base + 4, 0x48);
    driver_.OutPort(base + 2, s.rangeWord);
    driver_.OutPort(base + 2, s.rangeWord);
    driver_.InPort(base + 2); // read back once; the card wants it, the value is not used
    settle(s.settleMs);

    auto readStatus = [&] {
        return s.byteStatus ? driver_.InPortB(base + 4) : driver_.InPort(base + 4);
    };
    for (int sample = 0; sample < 5; ++sample) {
        if (s.byteStart)
            driver_.OutPortB(base, 0);
        else
            driver_.OutPort(base, 0);
        uint16_t counter = 0xFFFF;
        uint16_t status = readStatus();
        while (!(status & 0x80) && counter != 0) {
            --counter;
            status = readStatus();
        }
        if (counter != 0) {
            const uint16_t word = driver_.InPort(base);
            const int value = s.bipolar ? core::decodeBipolar(word) : core::decodeUnipolar(word);
            samples[goodSamples++] = value;
            sum = uint16_t(sum + uint16_t(value));
        } else {
            ReadCount->setText(QStringLiteral("****"));
            ReadVolt->setText(QStringLiteral("******"));
            CTitle->setText(QStringLiteral("A/D FAILURE"));
        }
        QCoreApplication::processEvents();
    }
    const int average = core::averageOfFive(sum, s.bipolar);
    const double voltsPerCount =
        s.bipolar ? core::kBipolarVoltsPerCount : core::kUnipolarVoltsPerCount;
    ReadCount->setText(QString::number(average));
    ReadVolt->setText(core::formatVolts(average * voltsPerCount, QLocale().decimalPoint()));
    countAnnouncer_->changed();
    voltAnnouncer_->changed();
    if (run == recordRun_)
        calibrationPassShown(step, std::span<const int>(samples, size_t(goodSamples)), average);
}
