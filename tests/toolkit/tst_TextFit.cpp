// Texts against their controls: the font substitutes, labels sized to their texts, combo boxes
// as wide as their items, and the measure the state report gives of each text.
#include "FontSubstitutes.h"
#include "TextFit.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Every parent below sets this font, so its labels, buttons and combo boxes inherit it. With the
// substitutes installed, the family resolves as the substitutes test expects.
QFont pageFont() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

// Long enough to wrap over several lines at the 145 px width the wrapped rows use.
const QString kLong = QStringLiteral(
    "Adjust pot marked \"RP3\" until the value is as close to 9.900V as possible. Confirm that "
    "an input of -9.900V displays the proper value.");

// Empty when the text is whole, else why not.
QString misfitOf(const QWidget* w) {
    // A missing measure becomes a non-empty string, so a check that wants a whole text fails when
    // nothing was measured.
    return toolkit::textMisfit(w).value_or(QStringLiteral("not measured"));
}

// The dark pixels of a widget as drawn on the screen: its text's ink.
QRect inkOf(QWidget* w) {
    // The ink is the bounding box of every pixel darker than mid grey, in the widget's own
    // coordinates. It is empty when nothing dark is painted.
    const QImage shot = w->grab().toImage();
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

class tst_TextFit : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test function, so every font set below resolves through the
    // substitutes.
    void initTestCase() { toolkit::installFontSubstitutes(); }

    void substitutes_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("used");
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "Liberation Sans";
        QTest::newRow("Tahoma") << "Tahoma"
                                << "Liberation Sans";
        QTest::newRow("Verdana") << "Verdana"
                                 << "DejaVu Sans";
    }

    // The fonts come from fonts-liberation2 and fonts-dejavu-core (scripts/setup installs them).
    void substitutes() {
        QFETCH(QString, family);
        QFETCH(QString, used);
        // QFontInfo reports the family that was actually matched, not the one asked for.
        QCOMPARE(QFontInfo(QFont(family)).family(), used);
    }

    void labelSizing_data() {
        QTest::addColumn<bool>("neverSmaller");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("laidOut");
        // Each sizing mode gets rows laid out both too small and too large, with text on one line
        // and wrapped.
        QTest::newRow("auto size, one line, too narrow")
            << false << false << "Diode Clamp" << QSize(40, 13);
        QTest::newRow("auto size, one line, too wide")
            << false << false << "Diode Clamp" << QSize(200, 40);
        QTest::newRow("auto size, wrapped, too short") << false << true << kLong << QSize(145, 20);
        QTest::newRow("auto size, wrapped, too tall") << false << true << "C H 0" << QSize(10, 200);
        QTest::newRow("never smaller, wrapped, too short")
            << true << true << kLong << QSize(145, 65);
        QTest::newRow("never smaller, wrapped, room to spare")
            << true << true << "Quit" << QSize(145, 65);
        QTest::newRow("never smaller, one line, too narrow")
            << true << false << "-10.000" << QSize(20, 25);
    }

    void labelSizing() {
        QFETCH(bool, neverSmaller);
        QFETCH(bool, wrap);
        QFETCH(QString, text);
        QFETCH(QSize, laidOut);
        QWidget parent;
        parent.setFont(pageFont());
        auto* label = new QLabel(text, &parent);
        label->setWordWrap(wrap);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(QRect(QPoint(8, 40), laidOut));
        toolkit::fitLabelToText(label, neverSmaller ? toolkit::LabelSizing::NeverSmaller
                                                    : toolkit::LabelSizing::AutoSize);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Fitting may change the label's size but not its place.
        QCOMPARE(label->pos(), QPoint(8, 40)); // same place
        if (wrap)
            QCOMPARE(label->width(), laidOut.width()); // wrapped labels keep their width
        if (neverSmaller) {
            QVERIFY(label->width() >= laidOut.width());
            QVERIFY(label->height() >= laidOut.height());
        }
        // Measured on the screen: the label shows the same ink as a label with room to spare
        // (wrapped at the same width), so nothing is cut ...
        QLabel roomy(text, &parent);
        roomy.setWordWrap(wrap);
        roomy.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        roomy.setGeometry(600, 0, wrap ? label->width() : 1000, 1000);
        roomy.show();
        const QRect ink = inkOf(label), whole = inkOf(&roomy);
        QVERIFY(!whole.isEmpty());
        // Only sizes are compared, because the two labels stand in different places and centred
        // text moves with the width.
        QCOMPARE(ink.size(), whole.size());
        // ... and it is no larger than its text needs: the ink and the font's side bearings and
        // line spacing (a few pixels), or its laid-out size where that is larger.
        const QSize slack(4, 6);
        // If the ink is, say, 50 x 9, auto size allows at most 54 x 15. For "Quit" in
        // never-smaller mode, the ink plus slack is raised to the laid-out 145 x 65.
        const QSize most =
            neverSmaller ? (ink.size() + slack).expandedTo(laidOut) : ink.size() + slack;
        QVERIFY2(label->height() <= most.height(),
                 qPrintable(QString("%1 high, ink %2").arg(label->height()).arg(ink.height())));
        // Width is bounded only for one-line labels, since wrapped ones keep their laid-out width.
        if (!wrap)
            QVERIFY2(label->width() <= most.width(),
                     qPrintable(QString("%1 wide, ink %2").arg(label->width()).arg(ink.width())));
    }

    // What the state report says of a label comes from the ink painted, so a label too small
    // for its text reads as cut, whichever way it is too small.
    void cutLabelsSeen_data() {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("whole");
        // Left aligned at 58 px wide, the text runs past the right edge. At 10 px high, the
        // letters' tails below the baseline fall outside.
        QTest::newRow("one line, roomy") << false << "Diode Clamp" << QSize(120, 30) << true;
        QTest::newRow("one line, its last letter cut")
            << false << "Diode Clamp" << QSize(58, 30) << false;
        QTest::newRow("one line, its descender cut")
            << false << "Diode Clamp" << QSize(120, 10) << false;
        QTest::newRow("wrapped, its last line cut") << true << kLong << QSize(145, 40) << false;
        QTest::newRow("wrapped, whole") << true << kLong << QSize(145, 120) << true;
    }

    void cutLabelsSeen() {
        QFETCH(bool, wrap);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(bool, whole);
        QWidget parent;
        parent.setFont(pageFont());
        auto* label = new QLabel(text, &parent);
        label->setWordWrap(wrap);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(QRect(QPoint(8, 8), size));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The label is not fitted here, so it stays at the size given.
        const QString misfit = misfitOf(label);
        QVERIFY2(misfit.isEmpty() == whole, qPrintable(misfit));
    }

    // The wizard changes its texts while on screen: the labels follow, never below their size.
    void labelFollowsItsText() {
        QWidget parent;
        parent.setFont(pageFont());
        auto* label = new QLabel(&parent);
        label->setWordWrap(true);
        // 145 x 65 is the floor that never-smaller sizing keeps.
        label->setGeometry(8, 112, 145, 65);
        toolkit::fitLabelToText(label, toolkit::LabelSizing::NeverSmaller);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        label->setText(kLong + QLatin1Char(' ') + kLong);
        // QTRY_VERIFY polls until the condition holds or times out, so the refit may come after
        // setText returns.
        QTRY_VERIFY(label->height() > 65);
        QCOMPARE(misfitOf(label), QString());
        label->setText(QStringLiteral("Calibration is complete"));
        // With a short text, the label shrinks back to exactly its laid-out size and no further.
        QTRY_COMPARE(label->size(), QSize(145, 65));
    }

    void misfits_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        // Each kind gets one width too narrow for its text and one wide enough.
        QTest::newRow("label cut") << "label"
                                   << "Diode Clamp" << 30 << false;
        QTest::newRow("label whole") << "label"
                                     << "Diode Clamp" << 120 << true;
        QTest::newRow("button cut") << "button"
                                    << "Begin Calibration" << 50 << false;
        QTest::newRow("button whole") << "button"
                                      << "Begin Calibration" << 140 << true;
        QTest::newRow("combo item cut") << "combo"
                                        << "Clamp not Installed" << 60 << false;
        QTest::newRow("combo item whole") << "combo"
                                          << "Clamp not Installed" << 200 << true;
    }

    void misfits() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, whole);
        QWidget parent;
        parent.setFont(pageFont());
        QWidget* w = nullptr;
        if (kind == QLatin1String("label")) {
            w = new QLabel(text, &parent);
        } else if (kind == QLatin1String("button")) {
            w = new QPushButton(text, &parent);
        } else {
            auto* box = new QComboBox(&parent);
            box->setEditable(true);
            // The long text is the second item while "None" is current, so the misfit must come
            // from an item that is not shown.
            box->addItems({QStringLiteral("None"), text});
            box->setCurrentIndex(0); // an item that is not shown counts as well
            w = box;
        }
        w->setGeometry(0, 0, width, 25);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        const std::optional<QString> misfit = toolkit::textMisfit(w);
        // A label, button or combo box with text always gets a measure here; only its emptiness
        // varies.
        QVERIFY(misfit.has_value());
        QCOMPARE(misfit->isEmpty(), whole);
        if (!whole)
            QVERIFY2(misfit->endsWith(text), qPrintable(*misfit));
    }

    // Neither the parent nor its children are shown. An empty label, a blank button and a plain
    // widget all give no measure, not an empty one.
    void nothingToMeasure() {
        QWidget parent;
        QLabel empty(&parent);
        QPushButton blank(&parent);
        QWidget plain(&parent);
        QVERIFY(!toolkit::textMisfit(&empty));
        QVERIFY(!toolkit::textMisfit(&blank));
        QVERIFY(!toolkit::textMisfit(&plain));
    }

    void comboGrowsToItsItems_data() {
        QTest::addColumn<int>("laidOut");
        QTest::addColumn<bool>("grows");
        // 70 px is narrower than "Clamp not Installed", and 240 px is wide enough for both items.
        QTest::newRow("too narrow") << 70 << true;
        QTest::newRow("wide enough") << 240 << false;
    }

    void comboGrowsToItsItems() {
        QFETCH(int, laidOut);
        QFETCH(bool, grows);
        QWidget parent;
        parent.setFont(pageFont());
        auto* box = new QComboBox(&parent);
        box->addItems({QStringLiteral("Clamp not Installed"), QStringLiteral("Clamp Installed")});
        box->setGeometry(24, 16, laidOut, 21);
        // Fitting comes before the switch to editable and before showing, so the checks below
        // confirm the width still holds after both.
        toolkit::fitComboToItems(box);
        box->setEditable(true); // as the card page does when shown
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(box->pos(), QPoint(24, 16));
        QCOMPARE(box->height(), 21);
        // The box only widens, and only when its items need it. Its place and its 21 px height are
        // kept.
        QCOMPARE(box->width() > laidOut, grows);
        QCOMPARE(misfitOf(box), QString());
    }
};

QTEST_MAIN(tst_TextFit)
#include "tst_TextFit.moc"
