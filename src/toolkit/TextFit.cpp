#include "TextFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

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

// The room a label gives its text: inside its frame and margin.
QRect labelRoom(const QLabel* l, const QRect& rect) {
    const int m = l->margin();
    const QMargins frame = l->contentsMargins();
    return rect.marginsRemoved(frame).adjusted(m, m, -m, -m);
}

// The size the label's text takes in its font, wrapped at `width` when the label wraps words.
// Measured flush left: centring in a wide rectangle would round the edges outwards.
QSize labelTextSize(const QLabel* l, int width) {
    int flags = 0;
    QRect bounds(0, 0, INT_MAX / 4, INT_MAX / 4);
    if (l->wordWrap()) {
        flags |= Qt::TextWordWrap;
        bounds.setWidth(width);
    }
    return QFontMetrics(l->font()).boundingRect(bounds, flags, l->text()).size();
}

QString labelMisfit(const QLabel* l) {
    if (l->textFormat() == Qt::RichText)
        return {};
    const QRect room = labelRoom(l, l->rect());
    return misfit(labelTextSize(l, room.width()), room.size(), l->text());
}

class LabelFitter : public QObject {
public:
    LabelFitter(QLabel* label, LabelSizing sizing)
        : QObject(label), label_(label), sizing_(sizing), laidOut_(label->size()) {
        label->installEventFilter(this);
        if (QWidget* parent = label->parentWidget())
            parent->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A label whose text changed on screen asks its parent to lay out again.
        if ((watched == label_ && (type == QEvent::Show || type == QEvent::FontChange ||
                                   type == QEvent::ParentChange)) ||
            (watched == label_->parentWidget() && type == QEvent::LayoutRequest))
            fit();
        if (watched == label_ && type == QEvent::ParentChange && label_->parentWidget())
            label_->parentWidget()->installEventFilter(this);
        return false;
    }

private:
    void fit() {
        // The label's size less its room for the text.
        const QSize border = label_->size() - labelRoom(label_, label_->rect()).size();
        QSize size;
        if (label_->wordWrap()) {
            const int width = sizing_ == LabelSizing::AutoSize ? label_->width() : laidOut_.width();
            size = QSize(width,
                         labelTextSize(label_, width - border.width()).height() + border.height());
        } else {
            size = labelTextSize(label_, 0) + border;
        }
        if (sizing_ == LabelSizing::NeverSmaller)
            size = size.expandedTo(laidOut_);
        if (size != label_->size())
            label_->resize(size);
    }

    QLabel* label_;
    LabelSizing sizing_;
    QSize laidOut_;
};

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

// The width a text takes in a line edit, as the edit reckons when it decides to scroll: the
// text and the cursor.
int lineEditWidth(const QFontMetricsF& fm, const QString& text) {
    return int(std::lround(fm.horizontalAdvance(text))) + 1;
}

// A line edit shows its text inside a margin of 2 pixels on each side.
constexpr int kLineEditMargin = 2;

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

class ComboFitter : public QObject {
public:
    explicit ComboFitter(QComboBox* box) : QObject(box), box_(box), laidOut_(box->width()) {
        box->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // ChildAdded: the box made editable gets its line edit.
        if (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange ||
            type == QEvent::ChildAdded)
            fit();
        return false;
    }

private:
    void fit() {
        QStyleOptionComboBox opt;
        opt.initFrom(box_);
        opt.rect.setWidth(laidOut_);
        opt.editable = box_->isEditable();
        opt.frame = box_->hasFrame();
        const int room =
            box_->style()
                ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box_)
                .width() -
            2 * kLineEditMargin;
        const QFontMetricsF fm(box_->lineEdit() ? box_->lineEdit()->font() : box_->font());
        int needs = 0;
        for (int i = 0; i < box_->count(); ++i)
            needs = std::max(needs, lineEditWidth(fm, box_->itemText(i)));
        const int width = laidOut_ + std::max(0, needs - room);
        if (width != box_->width())
            box_->resize(width, box_->height());
    }

    QComboBox* box_;
    int laidOut_;
};

} // namespace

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
