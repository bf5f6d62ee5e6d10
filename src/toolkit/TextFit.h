#pragma once
// Texts against the room their control gives them, in the control's own font: auto-sizing
// labels as the card page's layout has them, and the check whether a control shows its whole
// text (for the state report).

#include <QRect>
#include <QString>

#include <optional>

class QComboBox;
class QFontMetricsF;
class QLabel;
class QWidget;

namespace toolkit {

enum class LabelSizing {
    // The size of its text: a word-wrapped label keeps its width and takes the height of its
    // lines, any other label the width and height of its text; the left edge stays.
    AutoSize,
    // The laid-out size at least, larger where the text needs it (down, and right when the
    // text does not wrap).
    NeverSmaller,
};

// Keeps `label` sized to its text from now on: at once, when it is shown, when its font
// changes and when its text changes while it is on screen.
void fitLabelToText(QLabel* label, LabelSizing sizing);

// Widens the spaces of a label whose text is characters separated by spaces ("6  5  4") so that
// each character stands `pitch` pixels after the one before it in the font in use: figures that
// name the controls beneath them, whatever the font's own spaces. A label's word spacing, so it
// holds wherever the label is drawn and is sized.
void spaceCharactersAt(QLabel* label, qreal pitch);

// Keeps `box` at least as wide as laid out, and wide enough that its edit field shows each item
// whole in the font in use (the box grows to the right).
void fitComboToItems(QComboBox* box);

// Nothing when `w` shows no text to measure (only labels, push buttons and combo boxes with
// text are measured); an empty string when it shows its whole text; else what it needs against
// what it has, as "needs WxH, has WxH: text". A label is measured by the ink of its text as
// painted (in device pixels) against its room. A combo box is measured with its current text and
// with each of its items.
std::optional<QString> textMisfit(const QWidget* w);

// The room a label gives its text within `rect`: inside its frame and margin.
QRect labelRoom(const QLabel* l, const QRect& rect);

// The size the label's text takes in its font, wrapped at `width` when the label wraps words.
QSize labelTextSize(const QLabel* l, int width);

// The width a text takes in a line edit, as the edit reckons when it decides to scroll: the
// text and the cursor.
int lineEditWidth(const QFontMetricsF& fm, const QString& text);

// A line edit shows its text inside a margin of 2 pixels on each side.
constexpr int kLineEditMargin = 2;

} // namespace toolkit
