// Header line, help text and the help window's screen scaling.
#include "SupporterTexts.h"

#include <QTest>

// Each slot with a _data partner runs once for every row that partner adds, and QFETCH reads that
// row's column by the name and type given to addColumn.
class tst_SupporterTexts : public QObject {
    Q_OBJECT

private slots:
    // The four rows on one card name cover every pair of the series and found flags; the last row
    // checks that a name with a slash goes into the text unchanged.
    void header_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("series");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");
        QTest::newRow("found") << "PCI-RX74-30(A)" << true << true
                               << "PCI-RX74-30(A) Series Settings Program";
        QTest::newRow("not found")
            << "PCI-RX74-30(A)" << true << false << "No PCI-RX74-30(A) Series Card Found";
        QTest::newRow("found, no series")
            << "PCI-RX74-30(A)" << false << true << "PCI-RX74-30(A) Settings Program";
        QTest::newRow("not found, no series")
            << "PCI-RX74-30(A)" << false << false << "No PCI-RX74-30(A) Found";
        QTest::newRow("name B") << "PCI-RX/7430(M)" << true << true
                                << "PCI-RX/7430(M) Series Settings Program";
    }

    void header() {
        QFETCH(QString, card);
        QFETCH(bool, series);
        QFETCH(bool, found);
        QFETCH(QString, text);
        // headerText takes the card name, then series, then found, in the same order as the
        // columns.
        QCOMPARE(core::headerText(card, series, found), text);
    }

    void helpText_data() {
        QTest::addColumn<bool>("series");
        QTest::addColumn<bool>("multiPort");
        QTest::addColumn<bool>("lists");
        // The three low bits of i give each combination of the three flags once: bit 0 is series,
        // bit 1 multi-port and bit 2 card list. So i = 5 is a series help with a card list and no
        // multi-port note. addRow fills the %d fields of each row's name.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("series %d, multi-port %d, card list %d", i & 1, (i >> 1) & 1, i >> 2)
                << bool(i & 1) << bool(i & 2) << bool(i & 4);
    }

    void helpText() {
        QFETCH(bool, series);
        QFETCH(bool, multiPort);
        QFETCH(bool, lists);
        // The pieces as written down for the help window, joined here by hand.
        QByteArray t =
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2"
            "\\fcharset0 Verdana;}}{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;"
            "\\red64\\green64\\blue255;\\red255\\green64\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32"
            "\\cf0\r\n{\\b ";
        // Only the title line depends on series. The company and card name passed to helpRtf below
        // appear here already joined.
        t += series ? "KORVA PCI-RX74-30(A) Series" : "KORVA PCI-RX74-30(A)";
        t += " Settings Program}\\par\\par\\fs24\r\n"
             "This program will help you configure the option jumpers and settings associated "
             "with this product. You should have the product in-hand when first using this "
             "program.\\par\\par\r\n"
             "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and "
             "switches.\\par\\par\r\n"
             "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on "
             "standard and optional features of the product family.\\par\\par\r\n"
             "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that "
             "require actually controlling the hardware device. Run this settings program again "
             "once the card is installed. Repeat the {\\cf1 setup circles} (using the same "
             "settings) to configure this program, then perform the {\\cf3 calibration "
             "circles}.\\par\\par\r\n"
             "Mouse over the highlight circles to see configuration or information popups for "
             "{\\cf1 setup}, {\\cf2 features}, and {\\cf3 calibration}. Click a highlight circle "
             "to make its popup remain on-screen. You can have all or as many of these popups "
             "onscreen at the same time as you desire.\\par\\par\r\n";
        // The multi-port note and the card-list line are each added only when their flag is set,
        // and in this order. Both come before the closing brace that ends the group opened at the
        // start.
        if (multiPort)
            t += "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  "
                 "the configuration options for each port are handled identically; this program "
                 "only shows the setup once, but you need to perform this setup for each group "
                 "of options on your device.\\par\\par\r\n";
        if (lists)
            t += "To see a list of PCI-RX74-30(A) cards installed, click \"Display "
                 "PCI-RX74-30(A) Cards Installed\" under the File menu.\\par\\par\r\n";
        t += "}";
        // The comparison is byte for byte. The "\r\n" line ends, the escaped quotes and the two
        // spaces after the dash must all match what helpRtf writes.
        QCOMPARE(core::helpRtf("KORVA", "PCI-RX74-30(A)", series, multiPort, lists), t);
    }

    void techText() {
        const QString t = core::techSupportText("KORVA", "at noon");
        QVERIFY(t.startsWith("There are several ways to get technical support."));
        // The second argument lands right after "call us at ", so it shows up inside the sentence.
        // The company name appears both here and again in the closing sentence.
        QVERIFY(t.contains("and KORVA stands ready to provide that help. You can call us at "
                           "noon for any of your product questions.\r\n\r\nIn order to provide"));
        QVERIFY(t.endsWith("have the KORVA product manual and Software Master CD at hand."));
    }

    // Each expected factor is the screen width over 800, and anything below 1 is raised to 1, so
    // 640 gives 0.8 and then 1. The client is 305 x 138 times the factor, rounded. For example,
    // 1024 gives 390.4 by 176.64, so 390 x 177, and 1920 gives 732 by 331.2, so 732 x 331.
    void scaling_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSize>("client");
        QTest::newRow("640 x 480: 0.8 raised to 1") << QSize(640, 480) << 1.0 << QSize(305, 138);
        QTest::newRow("800 x 600") << QSize(800, 600) << 1.0 << QSize(305, 138);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << 1.28 << QSize(390, 177);
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << 1.6 << QSize(488, 221);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 2.4 << QSize(732, 331);
        // 305 x 2.5 is exactly 762.5, and the expected 762 shows that a half rounds to the even
        // neighbour, not up. 138 x 2.5 is 345, so no rounding is needed there.
        QTest::newRow("2000 x 1125: 762.5 to even") << QSize(2000, 1125) << 2.5 << QSize(762, 345);
    }

    void scaling() {
        QFETCH(QSize, screen);
        QFETCH(double, factor);
        QFETCH(QSize, client);
        // QCOMPARE on doubles is fuzzy, so a computed factor within rounding error of the literal
        // still matches.
        QCOMPARE(core::helpScaleFactor(screen), factor);
        QCOMPARE(core::scaledClientSize(QSize(305, 138), factor), client);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication, and these text and size
// functions need none.
QTEST_APPLESS_MAIN(tst_SupporterTexts)
#include "tst_SupporterTexts.moc"
