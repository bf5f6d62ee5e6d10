/*
 * Writes a calibration record as a one-page PDF certificate plus a CSV, using QSaveFile so that
 * both names appear or neither does. CertificatePainter lays the page out from top to bottom: a
 * header, two columns of details, an optional overdue warning, the decision rule, the table of
 * points, the overall line, and four trend charts. Each block returns the height it used, and that
 * height advances a running y. writeCalibrationRecord writes the CSV in full, then paints the PDF,
 * then commits the PDF before the CSV. It removes the PDF if the CSV cannot take its name.
 */
#include "CalibrationCertificate.h"

#include "Conversion.h"
#include "StripChart.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Green for in tolerance and amber for cannot judge; out of tolerance, no reading and any other
// value fall through to red.
QColor verdictColour(Verdict v) {
    switch (v) {
    case Verdict::InTolerance:
        return QColor(0, 128, 0);
    case Verdict::CannotJudge:
        return QColor(160, 96, 0);
    default:
        break;
    }
    return QColor(200, 0, 0);
}

// QString::number ignores the locale, so the certificate always uses '.' as its decimal point.
QString dot(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// A value that is empty or only whitespace prints as "not given"; any other value prints trimmed.
QString given(const QString& s) {
    return s.trimmed().isEmpty() ? QStringLiteral("not given") : s.trimmed();
}

class CertificatePainter {
public:
    // Holds references to the painter and the record, so both must outlive paint().
    CertificatePainter(QPainter& p, const CalibrationRecord& r, const QDateTime& issued)
        : p_(p), r_(r), issued_(issued) {}

    void paint(const QRectF& page) {
        qreal y = page.top();
        p_.setFont(font(16, true));
        // The record id below is drawn over the same band, right-aligned. Only the title's height
        // moves y on.
        const qreal titleHeight =
            text(QRectF(page.left(), y, page.width(), 0), QStringLiteral("Calibration Record"));
        p_.setFont(font(9));
        text(QRectF(page.left(), y, page.width(), 0),
             QStringLiteral("Record %1\nPage 1 of 1").arg(r_.id()), Qt::AlignRight);
        // Half a 10-point line separates the header from the details.
        y += titleHeight + lineHeight(10) * 0.5;
        p_.setFont(font(9));
        const CardIdentity& card = r_.card();
        const RecordDetails& d = r_.details();
        const QString source =
            card.simulated ? QStringLiteral("the simulated card") : QStringLiteral("the card");
        const QStringList left{QStringLiteral("Card: ") + card.model,
                               QStringLiteral("Base address: ") + r_.baseText(),
                               QStringLiteral("Address: ") + (card.address.isEmpty()
                                                                  ? QStringLiteral("not known")
                                                                  : card.address),
                               QStringLiteral("Card asset or serial: ") + given(d.asset),
                               QStringLiteral("Readings from: ") + source,
                               QStringLiteral("Run started: ") + isoTime(r_.startedAt()),
                               QStringLiteral("Issued: ") + isoTime(issued_)};
        const QStringList right{QStringLiteral("Technician: ") + given(d.technician),
                                QStringLiteral("Reference calibrator: ") + given(d.calibratorModel),
                                QStringLiteral("Calibrator serial: ") + given(d.calibratorSerial),
                                QStringLiteral("Calibrator due: ") +
                                    (d.calibratorDue.isValid()
                                         ? d.calibratorDue.toString(Qt::ISODate)
                                         : QStringLiteral("not given")),
                                QStringLiteral("Ambient temperature: ") + given(d.ambient),
                                QStringLiteral("Host: ") + r_.host(),
                                QStringLiteral("Program: Settings ") + r_.version()};
        // Each column gets half the page width. y then moves below the taller of the two, so
        // neither column overlaps the next block.
        const qreal half = page.width() / 2;
        const qreal hl = text(QRectF(page.left(), y, half, 0), left.join(QLatin1Char('\n')));
        const qreal hr =
            text(QRectF(page.left() + half, y, half, 0), right.join(QLatin1Char('\n')));
        y += std::max(hl, hr) + lineHeight(9) * 0.5;
        // The warning is bold red. The pen and font are reset afterwards so that the rest of the
        // page is black 9-point text.
        if (r_.calibratorOverdue()) {
            p_.setFont(font(9, true));
            p_.setPen(QColor(200, 0, 0));
            y += text(QRectF(page.left(), y, page.width(), 0),
                      QStringLiteral("Warning: the reference calibrator was past its calibration "
                                     "due date (%1) when this run started.")
                          .arg(d.calibratorDue.toString(Qt::ISODate)));
            p_.setPen(Qt::black);
            p_.setFont(font(9));
        }
        y += text(QRectF(page.left(), y, page.width(), 0),
                  QStringLiteral("Decision rule: ") + QString::fromLatin1(kDecisionRule) +
                      QStringLiteral("; step 2 also needs ") + QString::fromLatin1(kFlickerRule) +
                      QStringLiteral(". Each point is the mean of the single conversions of one "
                                     "second (n), with the standard deviation of those "
                                     "conversions and of their mean. Each verdict assumes that "
                                     "the input the step asks for was applied."));
        y += lineHeight(9) * 0.5;
        // table() draws every row and returns the y just below its last row.
        y = table(page, y);
        y += lineHeight(9) * 0.3;
        p_.setFont(font(10, true));
        const QString overall = r_.overallLine();
        // Green only when the overall line is exactly this text. Any other wording from
        // overallLine(), including a rewording of this one, turns red.
        p_.setPen(overall == QStringLiteral("All points in tolerance") ? QColor(0, 128, 0)
                                                                       : QColor(200, 0, 0));
        y += text(QRectF(page.left(), y, page.width(), 0), overall);
        p_.setPen(Qt::black);
        y += lineHeight(9) * 0.6;
        // The charts get whatever height is left between y and the bottom of the page.
        trends(page, y);
    }

private:
    QFont font(int points, bool bold = false) const {
        // The sans-serif style hint lets the font matcher fall back to another sans font where
        // Liberation Sans is not installed.
        QFont f(QStringLiteral("Liberation Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(points);
        f.setBold(bold);
        return f;
    }
    // Gives the fractional sizes that font() cannot, such as the 7.5-point table body.
    QFont fontF(qreal points) const {
        QFont f = font(8);
        f.setPointSizeF(points);
        return f;
    }
    qreal lineHeight(int points) const {
        // Measured against the painter's device, so heights are in its pixels (300 per inch for
        // the PDF), the same units the page rectangle uses.
        return QFontMetricsF(font(points), p_.device()).lineSpacing();
    }

    // Draws wrapped text from the top of `r` (its height is ignored) and returns the height used.
    qreal text(const QRectF& r, const QString& s, int flags = Qt::AlignLeft) {
        // The height of 1e6 keeps wrapped text from ever being clipped. `used` reports the
        // bounding box actually filled.
        const QRectF room(r.left(), r.top(), r.width(), 1e6);
        QRectF used;
        p_.drawText(room, flags | Qt::AlignTop | Qt::TextWordWrap, s, &used);
        return used.height();
    }

    QString pointCell(int step, CapturePoint point) const {
        // Volts are the mean in counts times the volts per count of that point's own tolerance,
        // because bipolar and unipolar steps differ.
        const Capture& c = r_.capture(step, point);
        if (!c.taken)
            return QStringLiteral("not taken");
        const double vpc = pointTolerance(step, point).voltsPerCount;
        return dot(c.meanCounts * vpc, 5) + QStringLiteral(" V\n") + dot(c.meanCounts, 3) +
               QStringLiteral(" counts");
    }

    // Empty for a point not taken. With fewer than two conversions the spreads are NaN and print
    // as "-". Millivolts are counts × volts per count × 1000.
    QString spreadCell(int step, CapturePoint point) const {
        const Capture& c = r_.capture(step, point);
        if (!c.taken)
            return QString();
        const double vpc = pointTolerance(step, point).voltsPerCount;
        const auto both = [&](double counts) {
            return std::isnan(counts) ? QStringLiteral("-")
                                      : dot(counts, 3) + QStringLiteral(" counts, ") +
                                            dot(counts * vpc * 1000, 2) + QStringLiteral(" mV");
        };
        return QStringLiteral("n = %1\nsingle: ").arg(c.n) + both(c.sdCounts) +
               QStringLiteral("\nmean: ") + both(c.sdMeanCounts);
    }

    qreal table(const QRectF& page, qreal y) {
        // The seven shares add up to 1.00, so the eight column edges in `left` run from the page's
        // left edge to its right edge.
        static const qreal share[] = {0.13, 0.18, 0.07, 0.20, 0.11, 0.19, 0.12};
        static const char* const heads[] = {"Step",   "Target, tolerance, resolution",
                                            "Point",  "Taken at",
                                            "Mean",   "SD of single conversions and of the mean",
                                            "Verdict"};
        const qreal pad = lineHeight(8) * 0.2;
        QList<qreal> left{page.left()};
        for (qreal s : share)
            left << left.last() + s * page.width();
        // Each cell wraps inside its column less the padding on both sides. The row's height is
        // the tallest cell plus twice the padding. Only the last column is drawn in the `last`
        // colour. The lambda captures y by reference, so every row moves the table's y down.
        const auto row = [&](const QStringList& cells, bool bold, const QColor& last) {
            p_.setFont(bold ? font(8, true) : fontF(7.5));
            qreal h = 0;
            for (int c = 0; c < cells.size(); ++c) {
                p_.setPen(c == cells.size() - 1 ? last : QColor(Qt::black));
                h = std::max(
                    h, text(QRectF(left[c] + pad, y + pad, left[c + 1] - left[c] - 2 * pad, 0),
                            cells[c]));
            }
            h += 2 * pad;
            // A zero-width pen draws hairline grid lines: one at every column edge, plus the top
            // and bottom of the row.
            p_.setPen(QPen(Qt::gray, 0));
            for (qreal x : left)
                p_.drawLine(QPointF(x, y), QPointF(x, y + h));
            p_.drawLine(QPointF(left.first(), y), QPointF(left.last(), y));
            p_.drawLine(QPointF(left.first(), y + h), QPointF(left.last(), y + h));
            y += h;
        };
        QStringList head;
        for (const char* h : heads)
            head << QString::fromLatin1(h);
        row(head, true, Qt::black);
        // Every step has an as-found row and an as-left row, and step 3 also has a negative check,
        // so there are nine data rows under the header.
        for (int step = 1; step <= 4; ++step) {
            QList<CapturePoint> points{CapturePoint::AsFound, CapturePoint::AsLeft};
            if (step == 3)
                points << CapturePoint::NegativeCheck;
            for (CapturePoint point : points) {
                const StepTolerance& t = pointTolerance(step, point);
                const Capture& c = r_.capture(step, point);
                // Step 3's as-left reading is flagged stale once RP3 has been turned for step 4.
                // Its verdict cell then carries the note and is drawn red.
                const bool stale =
                    step == 3 && point == CapturePoint::AsLeft && r_.entry(3).asLeftStale;
                QStringList cells{
                    QStringLiteral("%1 %2\n%3")
                        .arg(step)
                        .arg(QString::fromLatin1(kStepTitles[step - 1]), t.rangeText()),
                    targetText(t, QStringLiteral(".")) + QStringLiteral("\n") +
                        toleranceText(t, QStringLiteral(".")) +
                        QStringLiteral(" (%1 to %2 counts)").arg(t.lowCounts).arg(t.highCounts) +
                        QStringLiteral("\n\u00b1") + dot(t.resolutionVolts(), 5) +
                        QStringLiteral(" V (\u00bd count)"),
                    pointName(point),
                    c.taken ? isoTime(c.at) : QStringLiteral("not taken"),
                    pointCell(step, point),
                    spreadCell(step, point),
                    (c.taken ? verdictText(c.verdict) : QStringLiteral("not taken")) +
                        (stale ? QStringLiteral("\nto be taken again: RP3 was turned for "
                                                "step 4 after it")
                               : QString())};
                // The verdict colour is used only for a point that was taken and is not stale. A
                // missing or stale point is red whatever its stored verdict.
                row(cells, false, c.taken && !stale ? verdictColour(c.verdict) : QColor(200, 0, 0));
            }
        }
        p_.setPen(Qt::black);
        return y;
    }

    void trends(const QRectF& page, qreal y) {
        p_.setFont(font(10, true));
        y += text(QRectF(page.left(), y, page.width(), 0),
                  QStringLiteral("Trend of each step's readings, the last 10 s before it was left "
                                 "(the accepted band shaded)"));
        y += lineHeight(8) * 0.5;
        const qreal gap = lineHeight(8) * 2;
        const qreal axis =
            QFontMetricsF(font(7), p_.device()).horizontalAdvance(QStringLiteral("-10.000 V")) +
            lineHeight(7) * 0.5;
        const qreal w = (page.width() - gap) / 2;
        // The chart height is 0.45 of its width, unless the page has too little room left. In that
        // case it is half the remaining height, less 3.2 lines per row for the caption and the
        // axis labels.
        const qreal h = std::min(w * 0.45, (page.bottom() - y) / 2 - 3.2 * lineHeight(8));
        for (int step = 1; step <= 4; ++step) {
            // (step - 1) % 2 picks the column and (step - 1) / 2 picks the row: step 1 top left, 2
            // top right, 3 bottom left, 4 bottom right.
            const qreal x = page.left() + ((step - 1) % 2) * (w + gap);
            const qreal top = y + ((step - 1) / 2) * (h + 3.2 * lineHeight(8));
            // step stays within 1..4, where stepTolerance() returns an entry of its table.
            const StepTolerance& t = *stepTolerance(step);
            const StepEntry& e = r_.entry(step);
            p_.setFont(font(8));
            p_.setPen(Qt::black);
            text(QRectF(x, top, w, 0), QStringLiteral("Step %1: band %2 to %3 V")
                                           .arg(step)
                                           .arg(formatVolts(t.lowVolts(), QStringLiteral(".")),
                                                formatVolts(t.highVolts(), QStringLiteral("."))));
            const QRectF area(x + axis, top + lineHeight(8) * 1.2, w - axis, h);
            // The chart's right edge is the last trend sample's time, the moment the step was
            // left. An empty trend uses 0.
            const qint64 now = e.trend.isEmpty() ? 0 : e.trend.last().ms;
            paintStripChart(p_, area, e.trend, now, CalibrationRecord::kTrendMs, t.lowVolts(),
                            t.highVolts());
            // The labels come from the same stripChartRange call arguments the chart was painted
            // with, so they match its scale.
            axes(area, stripChartRange(e.trend, now, CalibrationRecord::kTrendMs, t.lowVolts(),
                                       t.highVolts()));
            // An unmeasured step still gets its frame and axes, with "not measured" in grey across
            // the middle.
            if (!e.measured) {
                p_.setPen(Qt::gray);
                p_.setFont(font(8));
                p_.drawText(area, Qt::AlignCenter, QStringLiteral("not measured"));
            }
        }
    }

    // Volts at the top and bottom edges, seconds before the step was left along the bottom.
    void axes(const QRectF& area, const StripChartRange& range) {
        p_.setFont(font(7));
        p_.setPen(Qt::black);
        const qreal lh = lineHeight(7);
        // The label box is 1e4 wide and ends a quarter line left of the area. Right-aligned text
        // therefore sits against the chart whatever its width.
        const QRectF label(area.left() - 1e4 - lh * 0.25, 0, 1e4, lh);
        p_.drawText(label.translated(0, area.top()), Qt::AlignRight | Qt::AlignTop,
                    dot(range.high, 3) + QStringLiteral(" V"));
        p_.drawText(label.translated(0, area.bottom() - lh), Qt::AlignRight | Qt::AlignBottom,
                    dot(range.low, 3) + QStringLiteral(" V"));
        for (int s = 0; s <= 10; s += 2) {
            // Ticks run every 2 s from 0 at the right edge to -10 s at the left. For example, s =
            // 4 lands at right - 0.4 × width.
            const qreal x = area.right() - s / 10.0 * area.width();
            p_.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + lh * 0.3));
            const QString t = s == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(s);
            const int align =
                s == 0 ? Qt::AlignRight : (s == 10 ? Qt::AlignLeft : Qt::AlignHCenter);
            const qreal wide = 1e4;
            // The end labels are aligned inward so they stay within the chart's width: "0 s" ends
            // at its tick and "-10 s" starts at its tick. The others are centred on their ticks.
            const qreal at = s == 0 ? x - wide : (s == 10 ? x : x - wide / 2);
            p_.drawText(QRectF(at, area.bottom() + lh * 0.3, wide, lh), align | Qt::AlignTop, t);
        }
    }

    QPainter& p_;
    const CalibrationRecord& r_;
    QDateTime issued_;
};

// The file's name and the device's own error text, as the message handed back through `error`.
QString failure(const QFileDevice& f) {
    return f.fileName() + QStringLiteral(": ") + f.errorString();
}

// Paints on A4 portrait at 300 dpi with 15 mm margins, into a QSaveFile the caller has already
// opened.
bool paintCertificate(const CalibrationRecord& record, const QDateTime& issued, QSaveFile& f,
                      QString* error) {
    QPdfWriter pdf(&f);
    pdf.setTitle(QStringLiteral("Calibration Record ") + record.id() + QStringLiteral(", ") +
                 record.card().model);
    pdf.setCreator(QStringLiteral("Settings ") + record.version());
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QPainter p(&pdf);
    // An inactive painter means the PDF writer could not start on the file.
    if (!p.isActive()) {
        *error = f.fileName() + QStringLiteral(": the PDF could not be started");
        return false;
    }
    // The painter's origin is the corner of the area inside the margins.
    const QSize area = pdf.pageLayout().paintRectPixels(pdf.resolution()).size();
    CertificatePainter(p, record, issued).paint(QRectF(QPointF(), area));
    // Ending the painter writes the rest of the PDF; a write refused on the way (a full disk)
    // leaves its mark on the file.
    const bool ended = p.end();
    const bool flushed = f.flush();
    // A failed end, a failed flush or any error left on the file fails the certificate. The caller
    // then never commits it.
    if (!ended || !flushed || f.error() != QFileDevice::NoError) {
        *error = failure(f);
        return false;
    }
    return true;
}

} // namespace

// Comparisons ignore case: "run" gives "run.pdf", "run.CSV" gives "run.pdf", and "run.PDF" stays
// as it is.
QString pdfPathFor(const QString& chosenPath) {
    if (chosenPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return chosenPath;
    if (chosenPath.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return chosenPath.chopped(4) + QStringLiteral(".pdf");
    return chosenPath + QStringLiteral(".pdf");
}

// The mirror of pdfPathFor: "run.pdf" gives "run.csv", and "run" gives "run.csv".
QString csvPathFor(const QString& pdfPath) {
    if (pdfPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return pdfPath.chopped(4) + QStringLiteral(".csv");
    return pdfPath + QStringLiteral(".csv");
}

bool writeCalibrationRecord(const CalibrationRecord& record, const QString& chosenPath,
                            const QDateTime& issued, QString* error) {
    QString ignored;
    // A null `error` is pointed at a local string, so the failure paths below can always write
    // through it.
    if (!error)
        error = &ignored;
    const QString pdfPath = pdfPathFor(chosenPath);
    // Both are written in full to temporary files before either takes its name, so that a
    // failure leaves neither half of the record.
    QSaveFile pdf(pdfPath);
    QSaveFile csv(csvPathFor(pdfPath));
    // The PDF is opened first but written only after the CSV, so that a PDF that cannot even be
    // opened stops the run before anything is written.
    if (!pdf.open(QIODevice::WriteOnly)) {
        *error = failure(pdf);
        return false;
    }
    // Every byte reaches the file system before either file takes its name: QSaveFile would
    // commit what its buffer could not write.
    const QByteArray rows = record.csv(issued).toUtf8();
    // A short write counts as a failure, as does any error the flush leaves on the file.
    if (!csv.open(QIODevice::WriteOnly) || csv.write(rows) != rows.size() || !csv.flush() ||
        csv.error() != QFileDevice::NoError) {
        *error = failure(csv);
        return false;
    }
    // paintCertificate() fills in `error` itself.
    if (!paintCertificate(record, issued, pdf, error))
        return false;
    // If this commit fails, the uncommitted CSV is discarded when its QSaveFile goes out of scope,
    // so neither file remains.
    if (!pdf.commit()) {
        *error = failure(pdf);
        return false;
    }
    if (!csv.commit()) {
        *error = failure(csv);
        // The PDF already has its name, so it is removed by hand to keep to both-or-neither.
        QFile::remove(pdfPath);
        return false;
    }
    return true;
}

} // namespace core
