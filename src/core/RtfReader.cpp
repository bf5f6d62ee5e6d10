/*
 * Turns RTF bytes into a QTextDocument in one forward scan. run dispatches braces, control words
 * and plain bytes, and group braces push and pop a State of formatting and destination. Text in
 * the Text destination is gathered in pending_ and inserted as one run whenever a group opens or
 * closes, the format is about to change or a paragraph ends. The font and colour tables fill
 * lookups that format() reads for later runs, so they must come before the text that uses them.
 */
#include "RtfReader.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>

namespace core {
namespace {

// Code page 1252 where it differs from Latin-1 (0x80..0x9F).
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes 0x80..0x9F are looked up in the table above; every other byte maps to the code point of
// the same value.
QChar fromCp1252(unsigned char c) {
    if (c >= 0x80 && c < 0xA0)
        return QChar(kCp1252High[c - 0x80]);
    return QChar(c);
}

enum class Dest { Text, FontTable, ColourTable, Skip };

// Holds the formatting and destination of the current group. A copy is pushed at each '{' and
// restored at the matching '}', so changes inside a group end with it. halfPoints 24 is the
// 12-point default, and colour and font are indexes into the tables read so far.
struct State {
    bool bold = false;
    int halfPoints = 24;
    int colour = 0;
    int font = 0;
    int ucSkip = 1;
    Dest dest = Dest::Text;
};

constexpr int kMaxDepth = 256; // deeper groups are flattened rather than stacked

class Reader {
public:
    // Keeps only a reference to the input, so the bytes must outlive the reader; readRtf uses the
    // reader within one expression.
    Reader(const QByteArray& in, QTextDocument& doc) : in_(in), cursor_(&doc) {}

    void run() {
        // The document is emptied and the cursor set anew at its start, so each read replaces any
        // earlier content.
        cursor_.document()->clear();
        cursor_ = QTextCursor(cursor_.document());
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                // Text gathered so far belongs to the outer group's format, so it is inserted
                // before the inner group can change the state.
                flush();
                if (stack_.size() < kMaxDepth)
                    stack_.append(st_);
                else
                    ++flattened_;
            } else if (c == '}') {
                flush();
                if (flattened_ > 0) {
                    --flattened_;
                } else if (!stack_.isEmpty()) {
                    // Runs before the outer state is restored, while dest still says FontTable for
                    // a font group that closes without a semicolon.
                    endDestination();
                    st_ = stack_.takeLast();
                }
                // An unbalanced closing brace is ignored.
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are not text.
            } else {
                text(QChar(fromCp1252(static_cast<unsigned char>(c))));
            }
        }
        flush();
    }

private:
    void text(QChar ch) {
        if (skipPending_ > 0) {
            --skipPending_;
            return;
        }
        switch (st_.dest) {
        case Dest::Text:
            pending_ += ch;
            break;
        case Dest::FontTable:
            if (ch == QLatin1Char(';')) {
                fonts_[st_.font] = fontName_.trimmed();
                fontName_.clear();
            } else {
                fontName_ += ch;
            }
            break;
        case Dest::ColourTable:
            if (ch == QLatin1Char(';')) {
                // Each semicolon closes one colour entry from the red, green and blue seen since
                // the last one, then resets them, so a bare ';' adds black.
                colours_.append(QColor(red_, green_, blue_));
                red_ = green_ = blue_ = 0;
            }
            break;
        case Dest::Skip:
            break;
        }
    }

    void endDestination() {
        // A font entry may end with its group rather than a semicolon.
        if (st_.dest == Dest::FontTable && !fontName_.trimmed().isEmpty()) {
            fonts_[st_.font] = fontName_.trimmed();
            fontName_.clear();
        }
    }

    // Builds a run's format from the current state. A font or colour index not (yet) in the tables
    // leaves that property unset; for example, \cf5 with four colours read keeps the default
    // colour.
    QTextCharFormat format() const {
        QTextCharFormat f;
        f.setFontWeight(st_.bold ? QFont::Bold : QFont::Normal);
        f.setFontPointSize(st_.halfPoints / 2.0);
        if (fonts_.contains(st_.font))
            f.setFontFamilies({fonts_.value(st_.font)});
        if (st_.colour >= 0 && st_.colour < colours_.size())
            f.setForeground(colours_[st_.colour]);
        return f;
    }

    // Called before every state change so that each run keeps the format it was written in; an
    // empty buffer inserts nothing.
    void flush() {
        if (pending_.isEmpty())
            return;
        cursor_.insertText(pending_, format());
        pending_.clear();
    }

    void setAndFlush(auto&& change) {
        flush();
        change();
    }

    void controlWord() {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        // A backslash followed by a non-letter is a one-character control symbol, such as \{ or
        // \'xx.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        QByteArray word;
        // Names stop at 32 letters; any further letters are read on the next turn of run as plain
        // text.
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
               word.size() < 32)
            word += in_[pos_++];
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Digits past the tenth are consumed but ignored, and the value is clamped to ±1000000
            // below, so the int cast cannot overflow. For example, \fs followed by eleven nines
            // keeps 9999999999, which is clamped to 1000000.
            if (digits++ < 10)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
            hasParam = true;
        }
        if (negative)
            param = -param;
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_; // the delimiter belongs to the control word
        apply(word, hasParam, int(std::clamp<long long>(param, -1000000, 1000000)));
    }

    void controlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QLatin1Char(c));
            break;
        case '~':
            text(QChar(0x00A0));
            break;
        case '_':
            text(QChar(0x2011));
            break;
        case '*':
            // Skip lasts for the rest of the enclosing group; its '}' restores the outer
            // destination.
            st_.dest = Dest::Skip; // an optional destination this reader does not know
            break;
        case '\'': {
            int value = 0, n = 0;
            // Takes at most two hex digits; with fewer, the digits read are consumed and no
            // character is emitted.
            while (n < 2 && pos_ < in_.size() &&
                   std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                const char h = in_[pos_++];
                value = value * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                          ? h - '0'
                                          : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
                ++n;
            }
            if (n == 2)
                text(fromCp1252(static_cast<unsigned char>(value)));
            break;
        }
        case '\r':
        case '\n':
            // A backslash before a line break in the source counts as a paragraph, unlike a bare
            // line break.
            paragraph();
            break;
        default:
            break;
        }
    }

    void paragraph() {
        if (skipPending_ > 0) {
            --skipPending_;
            return;
        }
        if (st_.dest != Dest::Text)
            return;
        flush();
        cursor_.insertBlock();
    }

    void apply(const QByteArray& w, bool hasParam, int p) {
        if (w == "par" || w == "line") {
            paragraph();
        } else if (w == "b") {
            // \b and \b1 switch bold on; \b0 switches it off.
            setAndFlush([&] { st_.bold = !hasParam || p != 0; });
        } else if (w == "cf") {
            setAndFlush([&] { st_.colour = hasParam ? p : 0; });
        } else if (w == "fs") {
            // A zero, negative or missing size falls back to 24 half-points; larger ones are
            // capped at 3276, which is 1638 points.
            setAndFlush([&] { st_.halfPoints = hasParam && p > 0 ? std::min(p, 3276) : 24; });
        } else if (w == "f") {
            // In the font table \f only picks the entry being named; no text is pending there, so
            // no flush is needed.
            if (st_.dest == Dest::FontTable)
                st_.font = p;
            else
                setAndFlush([&] { st_.font = p; });
        } else if (w == "plain") {
            setAndFlush([&] {
                st_.bold = false;
                st_.halfPoints = 24;
                st_.colour = 0;
            });
        } else if (w == "fonttbl") {
            st_.dest = Dest::FontTable;
        } else if (w == "colortbl") {
            st_.dest = Dest::ColourTable;
        } else if (w == "red" && st_.dest == Dest::ColourTable) {
            red_ = std::clamp(p, 0, 255);
        } else if (w == "green" && st_.dest == Dest::ColourTable) {
            green_ = std::clamp(p, 0, 255);
        } else if (w == "blue" && st_.dest == Dest::ColourTable) {
            blue_ = std::clamp(p, 0, 255);
        } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" ||
                   w == "footer" || w == "object" || w == "field" || w == "generator") {
            st_.dest = Dest::Skip;
        } else if (w == "emdash") {
            text(QChar(0x2014));
        } else if (w == "endash") {
            text(QChar(0x2013));
        } else if (w == "bullet") {
            text(QChar(0x2022));
        } else if (w == "lquote") {
            text(QChar(0x2018));
        } else if (w == "rquote") {
            text(QChar(0x2019));
        } else if (w == "ldblquote") {
            text(QChar(0x201C));
        } else if (w == "rdblquote") {
            text(QChar(0x201D));
        } else if (w == "tab") {
            text(QLatin1Char('\t'));
        } else if (w == "uc") {
            st_.ucSkip = std::clamp(p, 0, 16);
        } else if (w == "u") {
            const int code = p < 0 ? p + 65536 : p;
            if (code > 0 && code < 65536)
                text(QChar(char16_t(code)));
            // Set even when nothing was inserted, so the fallback is dropped in either case.
            skipPending_ = st_.ucSkip; // the fallback characters that follow
        }
        // Everything else (pard, viewkind, deflang, ...) has no effect on this view.
    }

    const QByteArray& in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    State st_;
    QList<State> stack_;
    // Counts groups opened beyond kMaxDepth; their closing braces only count this down and pop no
    // state.
    int flattened_ = 0;
    QString pending_;
    QMap<int, QString> fonts_;
    QString fontName_;
    QList<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    int skipPending_ = 0;
};

} // namespace

// A new reader is built for each call, so no tables or state carry over between documents.
void readRtf(const QByteArray& rtf, QTextDocument& document) {
    Reader(rtf, document).run();
}

} // namespace core
