/*
 * Builds the calibration panel once, with fixed geometry sized for the widest texts it can show,
 * then keeps it next to the reading panel by filtering that panel's show, hide, move and resize
 * events. showStep switches between the measurement layout of steps 1 to 4, whose height is kept
 * in stepHeight_, and the step 5 summary. showReading then updates the verdict, hint, noise,
 * buttons and trend for each reading, and showCaptures lists what the step has taken. Texts change
 * only when they differ, so a stream of equal readings does not repaint.
 */
#include "TCalibrationPanel.h"

#include "CalibrationCheck.h"
#include "Conversion.h"
#include "ReadableColours.h"
#include "ReadoutLabel.h"
#include "TTrendChart.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// kMargin pads the panel's edges and separates the verdict column from the chart; kGap is kept
// from the reading panel, from the window's foot and from the keepClearOf area.
constexpr int kMargin = 8;
constexpr int kGap = 8;          // between the reading panel and this one
constexpr int kChartWidth = 130; // 13 px a second
// The widest noise there can be: two good samples at the ends of the 12-bit scale.
const double kMaxNoise = 4095 / std::sqrt(2.0);

// These are base verdict hues; each goes through readableOn against the panel's button colour
// before use.
const QColor kGreen(0, 128, 0);
const QColor kRed(200, 0, 0);
const QColor kAmber(160, 96, 0);

// Builds the two-line noise text; a NaN noise, as showStep passes on entering a step, gives the
// placeholder. The millivolt figure is counts × voltsPerCount × 1000: for example, 1.5 counts at
// 0.005 V a count gives 7.50 mV.
QString noiseText(double noise, int n, double voltsPerCount) {
    if (std::isnan(noise))
        return QStringLiteral("Noise: No reading\nSD of single conversions");
    QLocale locale; // grouped thousands would only widen the figure
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return QStringLiteral("Noise: ") + locale.toString(noise, 'f', 2) +
           QStringLiteral(" counts, ") + locale.toString(noise * voltsPerCount * 1000, 'f', 2) +
           QStringLiteral(" mV\nSD of single conversions, n = %1").arg(n);
}

// Step 2's hints. Out of tolerance there always means too high: the unipolar reading cannot
// go below 0, and 0 alone cannot be judged.
const QString kBottomHint =
    QStringLiteral("Turn RP2 until the value flickers between 0.000 and 0.003.");
const QString kTooHighHint =
    QStringLiteral("Reading too high: turn RP2 until the value flickers between 0.000 and 0.003.");

// Only step 2 shows a hint: a reading that cannot be judged gets the bottom hint, one out of
// tolerance gets the too-high hint, and any other verdict gets none.
QString stepTwoHint(core::Verdict v) {
    if (v == core::Verdict::CannotJudge)
        return kBottomHint;
    return v == core::Verdict::OutOfTolerance ? kTooHighHint : QString();
}

QString targetLine(const core::StepTolerance& t) {
    return QStringLiteral("Target: ") + core::targetText(t, QLocale().decimalPoint());
}

QString toleranceLine(const core::StepTolerance& t) {
    return QStringLiteral("Tolerance: ") + core::toleranceText(t, QLocale().decimalPoint());
}

// One line per captured point: the point's name with its first letter raised, then either "not
// taken" or the captured mean in volts, using that step and point's own scale, with its verdict.
// Step 3's as-left capture is flagged when the record marks it stale.
QString captureLine(const core::CalibrationRecord& r, int step, core::CapturePoint point) {
    const core::Capture& c = r.capture(step, point);
    QString name = core::pointName(point);
    name[0] = name[0].toUpper();
    if (!c.taken)
        return name + QStringLiteral(": not taken");
    const double volts = c.meanCounts * core::pointTolerance(step, point).voltsPerCount;
    QString s = name + QStringLiteral(": ") + core::formatVolts(volts, QLocale().decimalPoint()) +
                QStringLiteral(" V, ") + core::verdictText(c.verdict);
    if (step == 3 && point == core::CapturePoint::AsLeft && r.entry(3).asLeftStale)
        s += QStringLiteral(" (to be taken again)");
    return s;
}

} // namespace

// Children get fixed geometry computed from the font, not a layout; stepHeight_ records the final
// height for showStep to restore after the summary.
TCalibrationPanel::TCalibrationPanel(QWidget* companion, QWidget* parent)
    : QFrame(parent), companion_(companion) {
    setObjectName(QStringLiteral("CalibrationPanel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto label = [this](const char* name, bool wrap = false) {
        // Readout labels: the form names the readings and verdicts among them for screen
        // readers; the others read as the labels they are.
        auto* l = new toolkit::ReadoutLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(wrap);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    // Capture buttons start disabled; showReading enables them only while the reading is steady.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        return b;
    };
    CardLabel = label("CardLabel", true);
    VerdictLabel = label("VerdictLabel", true);
    QFont bold = font();
    bold.setBold(true);
    VerdictLabel->setFont(bold);
    // On the button-face background a label would take the button text colour; the verdict
    // colours its own text.
    VerdictLabel->setForegroundRole(QPalette::WindowText);
    NoiseLabel = label("NoiseLabel");
    TargetLabel = label("TargetLabel");
    ToleranceLabel = label("ToleranceLabel");
    HintLabel = label("HintLabel", true);
    TakeAsFound = button("TakeAsFound", "Take As Found");
    TakeAsLeft = button("TakeAsLeft", "Take As Left");
    TakeNegativeCheck = button("TakeNegativeCheck", "Take -9.900 V Check");
    CapturesLabel = label("CapturesLabel", true);
    AssumptionNote = label("AssumptionNote", true);
    AssumptionNote->setText(QStringLiteral(
        "The verdict assumes the step's input is applied. A point can be taken once the "
        "readings of the last second are steady (within 2 counts) and none failed."));
    SummaryLabel = label("SummaryLabel", true);
    SummaryLabel->hide();
    RecordDetails = new QPushButton(QStringLiteral("Record Details..."), this);
    RecordDetails->setObjectName(QStringLiteral("RecordDetails"));
    TrendChart = new TTrendChart(this);
    TrendChart->setObjectName(QStringLiteral("TrendChart"));
    connect(TakeAsFound, &QPushButton::clicked, this,
            [this] { emit captureRequested(core::CapturePoint::AsFound); });
    connect(TakeAsLeft, &QPushButton::clicked, this,
            [this] { emit captureRequested(core::CapturePoint::AsLeft); });
    connect(TakeNegativeCheck, &QPushButton::clicked, this,
            [this] { emit captureRequested(core::CapturePoint::NegativeCheck); });
    connect(RecordDetails, &QPushButton::clicked, this, [this] { emit detailsRequested(); });

    // Room for the widest text each label can show, so that nothing is cut and a new text never
    // moves anything.
    const QFontMetrics fm(font());
    const QFontMetrics fmBold(bold);
    // The advance can be a pixel short of the inked width that a label needs to show it whole.
    const auto wide = [](const QFontMetrics& m, const QString& s) {
        int w = 0;
        for (const QString& line : s.split(QLatin1Char('\n')))
            w = std::max({w, m.horizontalAdvance(line), m.boundingRect(line).width()});
        return w;
    };
    // The left column must hold the bold out-of-tolerance and no-reading verdicts and every step's
    // target and tolerance line. The tolerance pointer is dereferenced directly, so steps 1 to 4
    // must each have one.
    int column = std::max(wide(fmBold, core::verdictText(core::Verdict::OutOfTolerance)),
                          wide(fmBold, core::verdictText(core::Verdict::NoReading)));
    for (int step = 1; step <= 4; ++step) {
        const core::StepTolerance& t = *core::stepTolerance(step);
        column = std::max({column, wide(fm, targetLine(t)), wide(fm, toleranceLine(t))});
    }
    // The noise runs under both: the widest there can be sets the least width.
    const int width = std::max(3 * kMargin + column + kChartWidth,
                               2 * kMargin + wide(fm, noiseText(-kMaxNoise, 9999, 10.0 / 2048)));
    // A 200-pixel column gives 3 × 8 + 200 + 130 = 354. The noise line wins only if it is wider
    // than 338; it is measured with the widest noise (about 2895.6 counts, the sample deviation of
    // 0 and 4095), a minus sign and a four-digit n.
    const int inner = width - 2 * kMargin;
    const int row = std::max(fm.height(), fmBold.height()) + 2;
    // This is the height of s wrapped to width w, measured in a box tall enough that nothing is
    // clipped.
    const auto wrappedHeight = [&](const QFontMetrics& m, const QString& s, int w) {
        return m.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, s).height();
    };
    int y = kMargin;
    // The widest card text there is: model, base and PCI address on two lines.
    CardLabel->setGeometry(kMargin, y, inner, 2 * fm.height() + 2);
    y += CardLabel->height() + 4;
    // The chart starts level with the verdict and ends at the bottom of the tolerance line, at the
    // panel's right.
    const int chartTop = y;
    // The longest verdict wraps within the column.
    const int verdictHeight = std::max(
        row, wrappedHeight(fmBold, core::verdictText(core::Verdict::CannotJudge), column) + 2);
    VerdictLabel->setGeometry(kMargin, y, column, verdictHeight);
    y += verdictHeight;
    for (QLabel* l : {TargetLabel, ToleranceLabel}) {
        l->setGeometry(kMargin, y, column, row);
        y += row;
    }
    TrendChart->setGeometry(width - kMargin - kChartWidth, chartTop, kChartWidth, y - chartTop);
    y += 2;
    NoiseLabel->setGeometry(kMargin, y, inner, 2 * fm.height() + 2);
    y += NoiseLabel->height() + 2;
    // The hint area is sized for the taller of step 2's two hints wrapped to the inner width;
    // other steps leave it empty but keep the space.
    const int hintHeight =
        std::max(wrappedHeight(fm, kBottomHint, inner), wrappedHeight(fm, kTooHighHint, inner));
    HintLabel->setGeometry(kMargin, y, inner, hintHeight + 2);
    y += HintLabel->height() + 2;
    // The capture buttons side by side, each as wide as its caption needs; one that would
    // reach past the panel starts a new row.
    int x = kMargin;
    // Example: on a 354-pixel panel, buttons 100, 100 and 140 wide land at x 8, 114 and 220. The
    // last would end at 360, past 346, so it starts a second row 29 pixels lower. A button at the
    // left margin never wraps.
    for (QPushButton* b : {TakeAsFound, TakeAsLeft, TakeNegativeCheck}) {
        const int bw = QFontMetrics(b->font()).horizontalAdvance(b->text()) + 16;
        if (x > kMargin && x + bw > width - kMargin) {
            x = kMargin;
            y += 25 + 4;
        }
        b->setGeometry(x, y, bw, 25);
        x += bw + 6;
    }
    y += 25 + 4;
    CapturesLabel->setGeometry(kMargin, y, inner, 3 * row);
    y += CapturesLabel->height() + 2;
    const int noteHeight = wrappedHeight(fm, AssumptionNote->text(), inner);
    AssumptionNote->setGeometry(kMargin, y, inner, noteHeight);
    y += noteHeight + 4;
    const int detailsWidth =
        QFontMetrics(RecordDetails->font()).horizontalAdvance(RecordDetails->text()) + 24;
    RecordDetails->setGeometry(width - kMargin - detailsWidth, y, detailsWidth, 25);
    y += 25 + kMargin;
    stepHeight_ = y;
    resize(width, y);

    // The panel is matched to the companion now, since the event filter only reacts to later
    // changes.
    setVisible(companion_->isVisible());
    placeBesideCompanion();
    companion_->installEventFilter(this);
}

// Re-places the panel on moves and resizes of the companion or of Below, and follows the
// companion's showing and hiding. It returns false, so every event still reaches the watched
// widget.
bool TCalibrationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Below && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeBesideCompanion();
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
    // With no Below sibling, the panel stands kGap to the right of the companion, with their tops
    // aligned.
    if (Below) { // under it, in line with the reading; on a window too small, at its foot
        // bottom() is the last pixel row, hence the + 1. The clamp keeps the panel kGap above the
        // parent's foot and never above its top: a parent 600 high, a panel 300 high and Below
        // ending at 400 give 409, clamped to 292.
        int y = Below->geometry().bottom() + 1 + kGap;
        if (parentWidget())
            y = std::max(0, std::min(y, parentWidget()->height() - height() - kGap));
        int x = companion_->x();
        // The panel shifts left just far enough to end kGap before the avoided area, but not past
        // the parent's left edge; an empty clearOf_ intersects nothing.
        if (QRect(x, y, width(), height()).intersects(clearOf_))
            x = std::max(0, std::min(x, clearOf_.left() - kGap - width()));
        move(x, y);
    } else
        move(companion_->geometry().right() + 1 + kGap, companion_->y());
}

// Only a height change matters, because the foot clamp in placeBesideCompanion depends on the
// panel's height.
void TCalibrationPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (Below && event->size().height() != event->oldSize().height())
        placeBesideCompanion();
}

void TCalibrationPanel::keepClearOf(const QRect& area) {
    clearOf_ = area;
    placeBesideCompanion();
}

// Watches the sibling too, so its moves and resizes re-place the panel. Below is a QPointer, so a
// deleted sibling reads as null and the panel returns to the companion's right.
void TCalibrationPanel::standBelow(QWidget* widget) {
    Below = widget;
    widget->installEventFilter(this);
    placeBesideCompanion();
}

void TCalibrationPanel::setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) // an equal text would still repaint
        label->setText(text);
}

void TCalibrationPanel::showCard(const QString& text) {
    CardLabel->setText(text);
}

// CardLabel and RecordDetails are not in the list, so they show in both modes; the negative-check
// button shows only in step 3's measurement layout.
void TCalibrationPanel::setMode(bool summary) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             VerdictLabel, NoiseLabel, TargetLabel, ToleranceLabel, HintLabel, TakeAsFound,
             TakeAsLeft, CapturesLabel, AssumptionNote, TrendChart})
        w->setVisible(!summary);
    TakeNegativeCheck->setVisible(!summary && step_ == 3);
    SummaryLabel->setVisible(summary);
}

void TCalibrationPanel::showStep(int step, const core::CalibrationRecord& record) {
    TrendChart->flush(); // the last pass of the step left is drawn
    // Step 5 lays out the summary under the card label and sizes the panel to fit it, leaving
    // stepHeight_ untouched for a later measurement step.
    if (step == 5) {
        step_ = step;
        setMode(true);
        QStringList lines = record.summaryLines();
        const QString overall = record.overallLine();
        // The overall line is green only when it is exactly this text; any other overall line is
        // shown in red.
        const bool allIn = overall == QStringLiteral("All points in tolerance");
        QString html = QStringLiteral("<b>Summary</b><br>");
        for (const QString& l : lines)
            html += l.toHtmlEscaped() + QStringLiteral("<br>");
        html += QStringLiteral("<b><span style=\"color:%1\">%2</span></b>")
                    .arg(core::readableOn(allIn ? kGreen : kRed, palette().color(QPalette::Button))
                             .name(),
                         overall.toHtmlEscaped());
        SummaryLabel->setTextFormat(Qt::RichText);
        SummaryLabel->setText(html);
        const int top = CardLabel->geometry().bottom() + 4;
        const int inner = width() - 2 * kMargin;
        const int h = SummaryLabel->heightForWidth(inner);
        SummaryLabel->setGeometry(kMargin, top, inner, h);
        const int y = top + h + 4;
        RecordDetails->move(RecordDetails->x(), y);
        resize(width(), y + RecordDetails->height() + kMargin);
        return;
    }
    const core::StepTolerance* t = core::stepTolerance(step);
    if (!t)
        return;
    step_ = step;
    setMode(false);
    // Back to the measurement layout: stepHeight_ - kMargin - 25 is the place the constructor gave
    // the details button.
    RecordDetails->move(RecordDetails->x(), stepHeight_ - kMargin - RecordDetails->height());
    resize(width(), stepHeight_);
    VerdictLabel->clear();
    HintLabel->clear();
    // A NaN noise shows the no-reading text until the first reading arrives; the buttons stay
    // disabled until a steady one.
    NoiseLabel->setText(noiseText(std::nan(""), 0, t->voltsPerCount));
    TargetLabel->setText(targetLine(*t));
    ToleranceLabel->setText(toleranceLine(*t));
    TakeAsFound->setEnabled(false);
    TakeAsLeft->setEnabled(false);
    TakeNegativeCheck->setEnabled(false);
    TrendChart->setTrend({}, 0, t->lowVolts(), t->highVolts(), true);
    showCaptures(record);
}

void TCalibrationPanel::showReading(const core::Reading& reading, const core::StepEntry& entry,
                                    qint64 nowMs, bool steady) {
    // Readings are ignored whenever the current step has no tolerance.
    const core::StepTolerance* t = core::stepTolerance(step_);
    if (!t)
        return;
    // Green for in tolerance, amber for cannot-judge, and red for every other verdict, including
    // out of tolerance and no reading.
    QColor colour = kRed;
    if (reading.verdict == core::Verdict::InTolerance)
        colour = kGreen;
    else if (reading.verdict == core::Verdict::CannotJudge)
        colour = kAmber;
    QPalette pal = VerdictLabel->palette();
    // The verdict's hue, dark enough on a light panel and light enough on a dark one.
    colour = core::readableOn(colour, palette().color(QPalette::Button));
    // The palette is set only on a change, like the texts below, so each reading does not repaint
    // the label.
    if (pal.color(QPalette::WindowText) != colour) {
        pal.setColor(QPalette::WindowText, colour);
        VerdictLabel->setPalette(pal);
    }
    setTextIfChanged(VerdictLabel, core::verdictText(reading.verdict));
    setTextIfChanged(HintLabel, step_ == 2 ? stepTwoHint(reading.verdict) : QString());
    setTextIfChanged(NoiseLabel, noiseText(reading.noise, reading.n, t->voltsPerCount));
    for (QPushButton* b : {TakeAsFound, TakeAsLeft, TakeNegativeCheck})
        if (b->isEnabled() != steady)
            b->setEnabled(steady);
    TrendChart->setTrend(entry.trend, nowMs, t->lowVolts(), t->highVolts());
}

void TCalibrationPanel::showCaptures(const core::CalibrationRecord& record) {
    if (step_ < 1 || step_ > 4)
        return;
    QStringList lines{captureLine(record, step_, core::CapturePoint::AsFound),
                      captureLine(record, step_, core::CapturePoint::AsLeft)};
    // Only step 3 has a negative-check point.
    if (step_ == 3)
        lines << captureLine(record, 3, core::CapturePoint::NegativeCheck);
    setTextIfChanged(CapturesLabel, lines.join(QLatin1Char('\n')));
}
