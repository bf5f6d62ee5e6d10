// Contrast ratios against published reference figures, and verdict colours on the button faces
// of light and dark desktop themes.
#include "ReadableColours.h"
#include "RtfReader.h"
#include "SupporterTexts.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <dlfcn.h>

#include <cmath>

namespace {

int powCalls = 0;

// sRGB's own definition of a channel's linear light, from the maths library.
double srgbLinear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

// Every call of this program that reaches the maths library's pow() comes here first: counted,
// then passed on.
extern "C" double pow(double x, double y) noexcept {
    ++powCalls;
    using Pow = double (*)(double, double);
    static const auto library = reinterpret_cast<Pow>(dlsym(RTLD_NEXT, "pow"));
    return library(x, y);
}

class tst_ReadableColours : public QObject {
    Q_OBJECT

private slots:
    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio"); // WCAG 2's own figures and its usual examples
        QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
        QTest::newRow("order does not matter") << QColor(255, 255, 255) << QColor(0, 0, 0) << 21.0;
        QTest::newRow("equal colours") << QColor(90, 30, 200) << QColor(90, 30, 200) << 1.0;
        QTest::newRow("#767676 on white, lightest AA grey")
            << QColor(0x76, 0x76, 0x76) << QColor(255, 255, 255) << 4.54;
        QTest::newRow("#777777 on white, just below AA")
            << QColor(0x77, 0x77, 0x77) << QColor(255, 255, 255) << 4.48;
        QTest::newRow("pure red on white") << QColor(255, 0, 0) << QColor(255, 255, 255) << 4.0;
        QTest::newRow("pure blue on black") << QColor(0, 0, 255) << QColor(0, 0, 0) << 2.44;
    }

    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(core::contrastRatio(a, b) - ratio) < 0.005,
                 qPrintable(QString::number(core::contrastRatio(a, b), 'f', 4)));
    }

    // A grey's luminance is the linear light of its channel value; a pure primary's, that times
    // the primary's weight (0.2126, 0.7152, 0.0722).
    void linearLightOfEveryChannel() {
        for (int v = 0; v < 256; ++v) {
            const double linear = srgbLinear(v);
            const double tolerance = 1e-14;
            QVERIFY2(std::abs(core::relativeLuminance(QColor(v, v, v)) - linear) < tolerance,
                     qPrintable(QString::number(v)));
            QVERIFY(std::abs(core::relativeLuminance(QColor(v, 0, 0)) - 0.2126 * linear) <
                    tolerance);
            QVERIFY(std::abs(core::relativeLuminance(QColor(0, v, 0)) - 0.7152 * linear) <
                    tolerance);
            QVERIFY(std::abs(core::relativeLuminance(QColor(0, 0, v)) - 0.0722 * linear) <
                    tolerance);
        }
    }

    // The help window's colours are checked at start-up; pow() would bring about a quarter of a
    // megabyte of the maths library into memory for it, so the check makes no call of it.
    void noPowForTheHelpColours() {
        volatile double base = 0.5, exponent = 2.4;
        powCalls = 0;
        const double probe = std::pow(base, exponent);
        QCOMPARE(powCalls, 1); // the count sees a call that is made
        QVERIFY(probe > 0.18 && probe < 0.19);
        powCalls = 0;
        QTextDocument doc;
        core::readRtf(core::helpRtf("KORVA", "PCI-RX74-30(A)", true, true, true), doc);
        core::makeReadable(doc, QColor(221, 221, 221));
        for (int v = 0; v < 256; v += 15)
            core::contrastRatio(QColor(v, 255 - v, v / 2), QColor(255 - v, v, 0));
        QCOMPARE(powCalls, 0);
    }

    // The verdict colours (green, red, amber) on the button faces of light and dark desktop
    // themes: readable, and still the same hue.
    void verdictHuesReadable_data() {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Fusion light button face") << QColor(0xef, 0xef, 0xef) << false;
        QTest::newRow("white") << QColor(255, 255, 255) << false;
        QTest::newRow("qt6ct darker button face") << QColor(0x42, 0x42, 0x45) << true;
        QTest::newRow("dark grey #353535") << QColor(0x35, 0x35, 0x35) << true;
        QTest::newRow("black") << QColor(0, 0, 0) << true;
    }

    void verdictHuesReadable() {
        QFETCH(QColor, background);
        QFETCH(bool, dark);
        for (const QColor& hue : {QColor(0, 128, 0), QColor(200, 0, 0), QColor(160, 96, 0)}) {
            const QColor c = core::readableOn(hue, background);
            QVERIFY2(core::contrastRatio(c, background) >= 4.5,
                     qPrintable(c.name() + " on " + background.name()));
            // Light text on a dark face, dark text on a light one.
            QCOMPARE(core::relativeLuminance(c) > core::relativeLuminance(background), dark);
            QVERIFY2(std::abs(c.hue() - hue.hue()) <= 3, qPrintable(c.name())); // the same hue
        }
        // In-tolerance green on a light face as it was: 4.47 : 1, just too faint.
        if (background == QColor(0xef, 0xef, 0xef))
            QVERIFY(core::contrastRatio(QColor(0, 128, 0), background) < 4.5);
    }

    // The help text's coloured words on its light grey box: as written they are too faint
    // (yellow on grey is about 1.1 : 1); shown, each run reads at 4.5 : 1 or better and keeps
    // its hue.
    void helpTextReadableOnItsBox() {
        const QColor box(221, 221, 221);
        QTextDocument doc;
        core::readRtf(core::helpRtf("KORVA", "PCI-RX74-30(A)", true, true, true), doc);
        auto runs = [&doc] {
            QList<std::pair<QString, QColor>> out;
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush))
                        out.append({it.fragment().text(),
                                    it.fragment().charFormat().foreground().color()});
            return out;
        };
        const auto before = runs();
        double faintest = 21;
        for (const auto& [text, colour] : before)
            faintest = std::min(faintest, core::contrastRatio(colour, box));
        QVERIFY2(faintest < 2, qPrintable(QString::number(faintest))); // the yellow words
        const QString plain = doc.toPlainText();
        core::makeReadable(doc, box);
        QCOMPARE(doc.toPlainText(), plain); // the words themselves stay
        const auto after = runs();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            const QColor was = before[i].second, now = after[i].second;
            QVERIFY2(core::contrastRatio(now, box) >= 4.5,
                     qPrintable(after[i].first + ": " + now.name()));
            // Same hue: the order of the channels is kept.
            QCOMPARE(now.red() >= now.blue(), was.red() >= was.blue());
            QCOMPARE(now.green() >= now.blue(), was.green() >= was.blue());
            QCOMPARE(now.red() >= now.green(), was.red() >= was.green());
            if (core::contrastRatio(was, box) >= 4.5)
                QCOMPARE(now, was); // readable colours are left alone
        }
    }
};

QTEST_MAIN(tst_ReadableColours)
#include "tst_ReadableColours.moc"
