// The RTF reader on the help text and on malformed input.
#include "RtfReader.h"
#include "SupporterTexts.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// One formatted stretch of the read document, holding only the three properties the checks
// compare.
struct Run {
    QString text;
    bool bold;
    double points;
    QColor colour;
};

// Walks every block and every fragment within it in document order; a fragment is a longest
// stretch of one character format inside a block, so each differently formatted phrase comes out
// as a Run of its own.
QList<Run> runs(const QTextDocument& doc) {
    QList<Run> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            out << Run{f.text(), c.fontWeight() == QFont::Bold, c.fontPointSize(),
                       c.foreground().color()};
        }
    return out;
}

// Returns the first run whose text matches exactly, or null, so callers verify the pointer before
// using it; it points into rs and is valid only while that list lives.
const Run* find(const QList<Run>& rs, const QString& text) {
    for (const Run& r : rs)
        if (r.text == text)
            return &r;
    return nullptr;
}

} // namespace

class tst_RtfReader : public QObject {
    Q_OBJECT

private slots:
    void helpTextFormatting() {
        QTextDocument doc;
        // The colours expected below are those written in the help text itself, read without any
        // readability adjustment.
        core::readRtf(core::helpRtf("KORVA", "PCI-RX74-30(A)", true, true, true), doc);
        const QList<Run> rs = runs(doc);
        const QColor grey(64, 64, 64), yellow(255, 255, 64), blue(64, 64, 255), red(255, 64, 64);
        const Run* title = find(rs, "KORVA PCI-RX74-30(A) Series Settings Program");
        QVERIFY(title);
        QVERIFY(title->bold);
        QCOMPARE(title->points, 16.0);
        QCOMPARE(title->colour, grey);
        struct Expect {
            const char* text;
            bool bold;
            double points;
            QColor colour;
        };
        // Each phrase must be a whole fragment, so its formatting has to begin and end exactly at
        // these words; a run that also held neighbouring text would not be found.
        for (const Expect& e :
             {Expect{"Yellow circles", true, 12, yellow}, Expect{"Blue circles", true, 12, blue},
              Expect{"Red circles", true, 12, red}, Expect{"setup circles", false, 12, yellow},
              Expect{"calibration circles", false, 12, red}, Expect{"setup", false, 12, yellow},
              Expect{"features", false, 12, blue}, Expect{"calibration", false, 12, red},
              Expect{"Note:", true, 16, grey}}) {
            const Run* r = find(rs, e.text);
            QVERIFY2(r, e.text);
            QCOMPARE(r->bold, e.bold);
            QCOMPARE(r->points, e.points);
            QCOMPARE(r->colour, e.colour);
        }
        const Run* body = find(rs, " provide information on configuring jumpers and switches.");
        QVERIFY(body);
        QVERIFY(!body->bold);
        QCOMPARE(body->colour, grey);
        QCOMPARE(body->points, 12.0);
        const QString plain = doc.toPlainText();
        // The em dash, U+2014, comes from an escape in the help text, not from plain ASCII.
        QVERIFY(
            plain.contains(QString("each option group ") + QChar(0x2014) + " the configuration"));
        // The title is its own paragraph, and the doubled paragraph mark after it leaves one empty
        // line.
        QVERIFY(plain.startsWith("KORVA PCI-RX74-30(A) Series Settings Program\n\nThis program"));
        // Pieces 7 and 8 are one paragraph; \par\par leaves an empty line between paragraphs.
        QVERIFY(plain.contains("card is installed. Repeat the setup circles"));
        QVERIFY(plain.contains("Cards Installed\" under the File menu.\n\n"));
        // The first fragment's font family comes from the font table in the RTF header.
        QCOMPARE(doc.begin().begin().fragment().charFormat().fontFamilies().toStringList().value(0),
                 QStringLiteral("Verdana"));
    }

    void escapesAndUnicode_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("plain");
        // Hex escapes are read as Windows-1252: e9 is é, and 93 and 94 are the curly double
        // quotes.
        QTest::newRow("hex escape, code page 1252")
            << QByteArray("{\\rtf1 caf\\'e9 \\'93q\\'94}") << QString::fromUtf8("café “q”");
        QTest::newRow("\\u with one fallback")
            << QByteArray("{\\rtf1\\uc1 a\\u8364?b}") << QString::fromUtf8("a€b");
        QTest::newRow("\\u negative, two fallbacks")
            << QByteArray("{\\rtf1\\uc2 \\u-3913\\'3f\\'3fz}") << QString(QChar(0xF0B7)) + "z";
        QTest::newRow("escaped braces and backslash")
            << QByteArray("{\\rtf1 \\{x\\}\\\\}") << QString("{x}\\");
        // Groups starting with \* and the \info group are dropped whole; unknown control words,
        // with or without a parameter, add no text.
        QTest::newRow("unknown words and destinations skipped")
            << QByteArray("{\\rtf1{\\*\\generator Foo;}{\\info{\\title T}}\\foo12 A\\bar B}")
            << QString("AB");
        // Raw CR and LF bytes in the source are ignored, so only \par makes a line break.
        QTest::newRow("line breaks in the source are not text")
            << QByteArray("{\\rtf1 a\r\nb\\par c}") << QString("ab\nc");
    }

    void escapesAndUnicode() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, plain);
        QTextDocument doc;
        core::readRtf(rtf, doc);
        QCOMPARE(doc.toPlainText(), plain);
    }

    // Each row: the input, and the text read up to where it breaks (for the random soup, none
    // that can be named: there only the length is bounded).
    void malformedInputEndsCleanly_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("unbalanced open") << QByteArray("{\\rtf1 {\\b bold {{{") << "bold";
        QTest::newRow("unbalanced close") << QByteArray("}}}{\\rtf1 x}}}}") << "x";
        QTest::newRow("truncated control word") << QByteArray("{\\rtf1 abc\\") << "abc";
        QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 abc\\'4") << "abc";
        // An absurdly large parameter must not turn into garbage text; only the leading x is
        // required.
        QTest::newRow("huge parameter")
            << QByteArray("{\\rtf1\\fs99999999999999999 x\\uc999999 \\u99999999y}") << "x";
        // A hundred thousand nested groups, to check that depth alone does not crash the reader.
        QTest::newRow("deep nesting")
            << QByteArray(100000, '{') + "x" + QByteArray(100000, '}') << "x";
        const QByteArray help = core::helpRtf("K", "C", true, true, true);
        QTest::newRow("help text cut in half")
            << help.left(help.size() / 2) << "K C Series Settings";
        // A fixed seed makes the random soup the same on every run.
        QByteArray noise(20000, 0);
        QRandomGenerator rng(7);
        const char alphabet[] = "{}\\'abcfsu0123456789-*; \r\n";
        for (char& c : noise)
            c = alphabet[rng.bounded(int(sizeof alphabet - 1))];
        QTest::newRow("random control soup") << noise << QString();
    }

    void malformedInputEndsCleanly() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QTextDocument doc;
        core::readRtf(rtf, doc); // returns, without crashing or hanging
        const QString plain = doc.toPlainText();
        // A prefix check only; on failure the first 80 characters read are printed.
        QVERIFY2(plain.startsWith(text), qPrintable(plain.left(80)));
        // For rows that name no text, the soup among them, only the length is bounded; empty input
        // must give an empty document; rows that name text get only the prefix check.
        if (text.isEmpty() && !rtf.isEmpty()) // never more text than there were bytes
            QVERIFY(plain.size() < rtf.size());
        else if (rtf.isEmpty())
            QCOMPARE(plain, QString());
    }
};

// Unlike the platform test, this one creates an application object before the slots run.
QTEST_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
