#include "TextFit.h"

#include "ComboFitter.h"
#include "LabelFitter.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace toolkit {
namespace {

QString misfit(const QSize& needs, const QSize& has, const QString& text) {
    if (needs.width() <= has.width() && needs.height() <= has.height())
        return {};
    return QStringLiteral("needs %1x%2, has %3x%4: %5")
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height())
        .arg(text);
}

// The ink of a label's text as it is painted, in device pixels, against the room the label
// gives it: the text is drawn unclipped with the label's font and flags in a canvas larger than
// the label, so ink that the label would cut off shows outside its room. (Measuring the text
// with the metrics the label was sized by could never see a cut.)
QString labelMisfit(const QLabel* l) {
    if (l->textFormat() == Qt::RichText)
        return {};
    const QRect room = labelRoom(l, l->rect());
    const qreal dpr = l->devicePixelRatioF();
    int flags =
        int(QStyle::visualAlignment(l->layoutDirection(), l->alignment())) | Qt::TextDontClip;
    if (l->wordWrap())
        flags |= Qt::TextWordWrap;
    // Room around it for whatever ink leaves it: as far as the metrics put the text outside,
    // and two lines more for glyphs that reach beyond their metrics. (A margin of the label's
    // own size made the canvas of a window-wide label tens of millions of pixels at a ratio of
    // 2, and a report took seconds.)
    const QRect bound = l->fontMetrics().boundingRect(room, flags, l->text());
    const int spare = l->fontMetrics().height() * 2 +
                      std::max({0, room.left() - bound.left(), bound.right() - room.right(),
                                room.top() - bound.top(), bound.bottom() - room.bottom()});
    QImage canvas((room.size() + QSize(2 * spare, 2 * spare)) * dpr,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setFont(l->font());
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(spare, spare), room.size()), flags, l->text());
    }
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(line[x]) >= 64) // a quarter covered: a faint fringe is no cut letter
                ink |= QRect(x, y, 1, 1);
    }
    if (ink.isEmpty())
        return {};
    // Every device pixel the room touches: at a ratio of 1.5 an odd margin puts the room's edge
    // halfway through a pixel, and rounding it inwards would take the first column's ink for a cut.
    const QRect inRoom =
        QRectF(spare * dpr, spare * dpr, room.width() * dpr, room.height() * dpr).toAlignedRect();
    if (inRoom.contains(ink))
        return {};
    // What it needs: the room grown to take the ink, in the label's pixels.
    const QRect needs = inRoom.united(ink);
    return misfit(QSize(qCeil(needs.width() / dpr), qCeil(needs.height() / dpr)), room.size(),
                  l->text());
}

QString buttonMisfit(const QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (b->isDefault())
        opt.features |= QStyleOptionButton::DefaultButton;
    if (b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QSize needs = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text());
    return misfit(needs, room.size(), b->text());
}

// Against the width of the box's edit field as the box lays it out (the line edit does not
// frame itself there).
QString comboMisfit(const QComboBox* c) {
    QRect room;
    QFont font = c->font();
    if (const QLineEdit* edit = c->lineEdit()) {
        font = edit->font();
        room = edit->contentsRect();
        if (edit->hasFrame()) {
            const int frame =
                edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            room.adjust(frame, frame, -frame, -frame);
        }
        const QMargins m = edit->textMargins();
        room.adjust(m.left() + kLineEditMargin, m.top(), -m.right() - kLineEditMargin, -m.bottom());
    } else {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        room =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    }
    const QFontMetricsF fm(font);
    QStringList texts{c->currentText()};
    for (int i = 0; i < c->count(); ++i)
        texts << c->itemText(i);
    for (const QString& text : texts) {
        if (text.isEmpty())
            continue;
        // The field's height is the box's affair; a text too wide scrolls out of view.
        const QSize needs(lineEditWidth(fm, text), 0);
        if (QString why = misfit(needs, room.size(), text); !why.isEmpty())
            return why;
    }
    return {};
}

} // namespace

QRect labelRoom(const QLabel* l, const QRect& rect) {
    const int m = l->margin();
    const QMargins frame = l->contentsMargins();
    return rect.marginsRemoved(frame).adjusted(m, m, -m, -m);
}

QSize labelTextSize(const QLabel* l, int width) {
    // Measured flush left: centring in a wide rectangle would round the edges outwards.
    int flags = 0;
    QRect bounds(0, 0, INT_MAX / 4, INT_MAX / 4);
    if (l->wordWrap()) {
        flags |= Qt::TextWordWrap;
        bounds.setWidth(width);
    }
    return QFontMetrics(l->font()).boundingRect(bounds, flags, l->text()).size();
}

int lineEditWidth(const QFontMetricsF& fm, const QString& text) {
    return int(std::lround(fm.horizontalAdvance(text))) + 1;
}

void spaceCharactersAt(QLabel* label, qreal pitch) {
    QFont font = label->font();
    font.setWordSpacing(0);
    const QString text = label->text();
    const qsizetype gapStart = text.indexOf(QLatin1Char(' '));
    qsizetype next = gapStart;
    while (next >= 0 && next < text.size() && text[next] == QLatin1Char(' '))
        ++next;
    if (gapStart <= 0 || next >= text.size())
        return; // no character after a gap
    // From the first character's start to the next one's, as the font sets them now, and how
    // much a pixel of word spacing adds to that (the layout may add it once per gap or once per
    // space).
    const QString first = text.left(next);
    const qreal now = QFontMetricsF(font).horizontalAdvance(first);
    QFont widened = font;
    widened.setWordSpacing(1);
    const qreal perPixel = QFontMetricsF(widened).horizontalAdvance(first) - now;
    if (perPixel <= 0)
        return;
    font.setWordSpacing((pitch - now) / perPixel);
    label->setFont(font);
}

void fitComboToItems(QComboBox* box) {
    new ComboFitter(box);
}

void fitLabelToText(QLabel* label, LabelSizing sizing) {
    new LabelFitter(label, sizing);
}

std::optional<QString> textMisfit(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
        return labelMisfit(l);
    if (auto* b = qobject_cast<const QPushButton*>(w); b && !b->text().isEmpty())
        return buttonMisfit(b);
    if (auto* c = qobject_cast<const QComboBox*>(w); c && c->count() > 0)
        return comboMisfit(c);
    return std::nullopt;
}

} // namespace toolkit
