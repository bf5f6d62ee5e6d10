#include "TCalibrationPanel.h"

#include "CalibrationCheck.h"
#include "Conversion.h"
#include "ReadableColours.h"
#include "ReadoutLabel.h"
#include "TTrendChart.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 8;          // between the reading panel and this one
constexpr int kChartWidth = 150; // about 15 px a second
// The widest noise there can be: two good samples at the ends of the 12-bit scale.
const double kMaxNoise = 4095 / std::sqrt(2.0);

QString noiseText(double noise) {
    if (std::isnan(noise))
        return QStringLiteral("Noise: -");
    QLocale locale; // grouped thousands would only widen the figure
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return QStringLiteral("Noise: ") + locale.toString(noise, 'f', 2) + QStringLiteral(" counts");
}

QString targetLine(const core::StepTolerance& t) {
    return QStringLiteral("Target: ") + core::targetText(t, QLocale().decimalPoint());
}

QString toleranceLine(const core::StepTolerance& t) {
    return QStringLiteral("Tolerance: ") + core::toleranceText(t, QLocale().decimalPoint());
}

} // namespace

TCalibrationPanel::TCalibrationPanel(QWidget* companion, QWidget* parent)
    : QFrame(parent), companion_(companion) {
    setObjectName(QStringLiteral("CalibrationPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto label = [this](const char* name) {
        auto* l = new toolkit::ReadoutLabel(this); // readings and verdicts, for screen readers
        l->setObjectName(QLatin1String(name));
        return l;
    };
    VerdictLabel = label("VerdictLabel");
    QFont bold = font();
    bold.setBold(true);
    VerdictLabel->setFont(bold);
    // On the button-face background a label would take the button text colour; the verdict
    // colours its own text.
    VerdictLabel->setForegroundRole(QPalette::WindowText);
    NoiseLabel = label("NoiseLabel");
    TargetLabel = label("TargetLabel");
    ToleranceLabel = label("ToleranceLabel");
    AssumptionNote = label("AssumptionNote");
    AssumptionNote->setText(QStringLiteral("The verdict assumes the step's input is applied."));
    AssumptionNote->setWordWrap(true);
    TrendChart = new TTrendChart(this);
    TrendChart->setObjectName(QStringLiteral("TrendChart"));

    // Room for the widest text each label can show, so that nothing is cut and a new text never
    // moves anything.
    const QFontMetrics fm(font());
    const QFontMetrics fmBold(bold);
    // The advance can be a pixel short of the inked width that a label needs to show it whole.
    const auto wide = [](const QFontMetrics& m, const QString& s) {
        return std::max(m.horizontalAdvance(s), m.boundingRect(s).width());
    };
    int column = std::max(wide(fmBold, core::verdictText(core::Verdict::OutOfTolerance)),
                          wide(fmBold, core::verdictText(core::Verdict::NoReading)));
    column = std::max(column, wide(fm, noiseText(-kMaxNoise)));
    for (int step = 1; step <= 4; ++step) {
        const core::StepTolerance& t = *core::stepTolerance(step);
        column = std::max({column, wide(fm, targetLine(t)), wide(fm, toleranceLine(t))});
    }
    const int row = std::max(fm.height(), fmBold.height()) + 2;
    int y = kMargin;
    for (QLabel* l : {VerdictLabel, NoiseLabel, TargetLabel, ToleranceLabel}) {
        l->setGeometry(kMargin, y, column, row);
        y += row;
    }
    TrendChart->setGeometry(2 * kMargin + column, kMargin, kChartWidth, y - kMargin);
    const int width = 3 * kMargin + column + kChartWidth;
    const int noteHeight = fm.boundingRect(QRect(0, 0, width - 2 * kMargin, 1000), Qt::TextWordWrap,
                                           AssumptionNote->text())
                               .height();
    AssumptionNote->setGeometry(kMargin, y + 2, width - 2 * kMargin, noteHeight);
    resize(width, y + 2 + noteHeight + kMargin);

    setVisible(companion_->isVisible());
    placeBesideCompanion();
    companion_->installEventFilter(this);
}

bool TCalibrationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == companion_) {
        switch (event->type()) {
        case QEvent::Show:
            placeBesideCompanion();
            show();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            placeBesideCompanion();
            break;
        default:
            break;
        }
    }
    return false;
}

void TCalibrationPanel::placeBesideCompanion() {
    move(companion_->geometry().right() + 1 + kGap, companion_->y());
}

void TCalibrationPanel::setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) // an equal text would still repaint
        label->setText(text);
}

void TCalibrationPanel::showStep(int step) {
    const core::StepTolerance* t = core::stepTolerance(step);
    TrendChart->flush(); // the last pass of the step left is drawn
    if (!t)
        return;
    step_ = step;
    VerdictLabel->clear();
    NoiseLabel->setText(noiseText(std::nan("")));
    TargetLabel->setText(targetLine(*t));
    ToleranceLabel->setText(toleranceLine(*t));
    TrendChart->setTrend({}, 0, t->lowVolts(), t->highVolts(), true);
}

void TCalibrationPanel::showReading(const core::Reading& reading, const core::StepEntry& entry,
                                    qint64 nowMs) {
    const core::StepTolerance* t = core::stepTolerance(step_);
    if (!t)
        return;
    const bool good = reading.verdict == core::Verdict::InTolerance;
    QPalette pal = VerdictLabel->palette();
    // Dark green or red on a light panel, light ones on a dark panel.
    const QColor colour = core::verdictColour(good, palette().color(QPalette::Button));
    if (pal.color(QPalette::WindowText) != colour) {
        pal.setColor(QPalette::WindowText, colour);
        VerdictLabel->setPalette(pal);
    }
    setTextIfChanged(VerdictLabel, core::verdictText(reading.verdict));
    setTextIfChanged(NoiseLabel, noiseText(reading.noise));
    TrendChart->setTrend(entry.trend, nowMs, t->lowVolts(), t->highVolts());
}
