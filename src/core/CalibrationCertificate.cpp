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

QColor verdictColour(Verdict v) {
    return v == Verdict::InTolerance ? QColor(0, 128, 0) : QColor(200, 0, 0);
}

QString readingText(const Reading& r) {
    QString s = formatVolts(r.volts, QStringLiteral(".")) + QStringLiteral(" V, ") +
                QString::number(r.counts) +
                (qAbs(r.counts) == 1 ? QStringLiteral(" count") : QStringLiteral(" counts"));
    if (!std::isnan(r.noise))
        s += QStringLiteral("\nnoise ") + QString::number(r.noise, 'f', 2) +
             QStringLiteral(" counts");
    return s + QLatin1Char('\n') + verdictText(r.verdict);
}

class CertificatePainter {
public:
    CertificatePainter(QPainter& p, const CalibrationRecord& r) : p_(p), r_(r) {}

    void paint(const QRectF& page) {
        qreal y = page.top();
        p_.setFont(font(16, true));
        y += text(QRectF(page.left(), y, page.width(), 0), QStringLiteral("Calibration Record"));
        y += lineHeight(10) * 0.5;
        p_.setFont(font(10));
        const QString source =
            r_.simulated() ? QStringLiteral("the simulated card") : QStringLiteral("the card");
        for (const QString& line :
             {QStringLiteral("Card: ") + r_.card(),
              QStringLiteral("Base address: ") + r_.baseText(),
              QStringLiteral("Date: ") +
                  r_.startedAt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("Readings from: ") + source})
            y += text(QRectF(page.left(), y, page.width(), 0), line);
        y += lineHeight(10);
        y = table(page, y);
        y += lineHeight(9) * 0.5;
        p_.setFont(font(9));
        y +=
            text(QRectF(page.left(), y, page.width(), 0),
                 QStringLiteral("Each verdict assumes that the input the step asks for was applied "
                                "while it was read."));
        y += lineHeight(10);
        trends(page, y);
    }

private:
    QFont font(int points, bool bold = false) const {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(points);
        f.setBold(bold);
        return f;
    }
    qreal lineHeight(int points) const {
        return QFontMetricsF(font(points), p_.device()).lineSpacing();
    }

    // Draws wrapped text from the top of `r` (its height is ignored) and returns the height used.
    qreal text(const QRectF& r, const QString& s, int flags = Qt::AlignLeft) {
        const QRectF room(r.left(), r.top(), r.width(), 1e6);
        QRectF used;
        p_.drawText(room, flags | Qt::AlignTop | Qt::TextWordWrap, s, &used);
        return used.height();
    }

    qreal table(const QRectF& page, qreal y) {
        static const qreal share[] = {0.05, 0.17, 0.10, 0.16, 0.18, 0.18, 0.16};
        static const char* const heads[] = {"Step",     "Adjustment", "Target", "Tolerance",
                                            "As found", "As left",    "Verdict"};
        const qreal pad = lineHeight(9) * 0.25;
        QList<qreal> left{page.left()};
        for (qreal s : share)
            left << left.last() + s * page.width();
        const auto row = [&](const QStringList& cells, bool bold, const QColor& last) {
            p_.setFont(font(9, bold));
            qreal h = 0;
            for (int c = 0; c < cells.size(); ++c) {
                p_.setPen(c == cells.size() - 1 ? last : QColor(Qt::black));
                h = std::max(
                    h, text(QRectF(left[c] + pad, y + pad, left[c + 1] - left[c] - 2 * pad, 0),
                            cells[c]));
            }
            h += 2 * pad;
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
        for (int step = 1; step <= 4; ++step) {
            const StepTolerance& t = *stepTolerance(step);
            const StepEntry& e = r_.entry(step);
            QStringList cells{QString::number(step), QString::fromLatin1(kStepTitles[step - 1]),
                              targetText(t, QStringLiteral(".")),
                              toleranceText(t, QStringLiteral("."))};
            if (e.measured)
                cells << readingText(e.asFound) << readingText(e.asLeft)
                      << verdictText(e.asLeft.verdict);
            else
                cells << QStringLiteral("not measured") << QString() << QString();
            row(cells, false, e.measured ? verdictColour(e.asLeft.verdict) : QColor(Qt::black));
        }
        p_.setPen(Qt::black);
        return y;
    }

    void trends(const QRectF& page, qreal y) {
        p_.setFont(font(10, true));
        y += text(QRectF(page.left(), y, page.width(), 0),
                  QStringLiteral("Trend of each step's readings, the last 10 s before it was left "
                                 "(volts; the accepted band shaded)"));
        y += lineHeight(9) * 0.5;
        const qreal gap = lineHeight(9);
        const qreal w = (page.width() - gap) / 2;
        const qreal h = std::min(w * 0.55, (page.bottom() - y - 2 * gap) / 2 - 2 * lineHeight(9));
        for (int step = 1; step <= 4; ++step) {
            const qreal x = page.left() + ((step - 1) % 2) * (w + gap);
            const qreal top = y + ((step - 1) / 2) * (h + 2 * lineHeight(9) + gap);
            const StepTolerance& t = *stepTolerance(step);
            const StepEntry& e = r_.entry(step);
            p_.setFont(font(9));
            p_.setPen(Qt::black);
            text(QRectF(x, top, w, 0), QStringLiteral("Step %1: %2 to %3 V")
                                           .arg(step)
                                           .arg(formatVolts(t.lowVolts(), QStringLiteral(".")),
                                                formatVolts(t.highVolts(), QStringLiteral("."))));
            const QRectF area(x, top + lineHeight(9) * 1.3, w, h);
            const qint64 now = e.trend.isEmpty() ? 0 : e.trend.last().ms;
            paintStripChart(p_, area, e.trend, now, CalibrationRecord::kTrendMs, t.lowVolts(),
                            t.highVolts());
            if (!e.measured) {
                p_.setPen(Qt::gray);
                p_.drawText(area, Qt::AlignCenter, QStringLiteral("not measured"));
            }
        }
    }

    QPainter& p_;
    const CalibrationRecord& r_;
};

QString failure(const QFileDevice& f) {
    return f.fileName() + QStringLiteral(": ") + f.errorString();
}

bool paintCertificate(const CalibrationRecord& record, QSaveFile& f, QString* error) {
    QPdfWriter pdf(&f);
    pdf.setTitle(QStringLiteral("Calibration Record ") + record.card());
    pdf.setCreator(QStringLiteral("Settings"));
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    QPainter p(&pdf);
    if (!p.isActive()) {
        *error = f.fileName() + QStringLiteral(": the PDF could not be started");
        return false;
    }
    // The painter's origin is the corner of the area inside the margins.
    const QSize area = pdf.pageLayout().paintRectPixels(pdf.resolution()).size();
    CertificatePainter(p, record).paint(QRectF(QPointF(), area));
    return true;
}

} // namespace

QString pdfPathFor(const QString& chosenPath) {
    if (chosenPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return chosenPath;
    if (chosenPath.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return chosenPath.chopped(4) + QStringLiteral(".pdf");
    return chosenPath + QStringLiteral(".pdf");
}

QString csvPathFor(const QString& pdfPath) {
    if (pdfPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return pdfPath.chopped(4) + QStringLiteral(".csv");
    return pdfPath + QStringLiteral(".csv");
}

bool writeCalibrationRecord(const CalibrationRecord& record, const QString& chosenPath,
                            QString* error) {
    QString ignored;
    if (!error)
        error = &ignored;
    const QString pdfPath = pdfPathFor(chosenPath);
    // Both are written in full to temporary files before either takes its name, so that a
    // failure leaves neither half of the record.
    QSaveFile pdf(pdfPath);
    QSaveFile csv(csvPathFor(pdfPath));
    if (!pdf.open(QIODevice::WriteOnly)) {
        *error = failure(pdf);
        return false;
    }
    if (!csv.open(QIODevice::WriteOnly) || csv.write(record.csv().toUtf8()) < 0) {
        *error = failure(csv);
        return false;
    }
    if (!paintCertificate(record, pdf, error))
        return false;
    if (!pdf.commit()) {
        *error = failure(pdf);
        return false;
    }
    if (!csv.commit()) {
        *error = failure(csv);
        QFile::remove(pdfPath);
        return false;
    }
    return true;
}

} // namespace core
