/*
 * Builds the supporter's fixed texts from the card and company names and the card's options, and
 * the factor by which the help window grows with the screen. helpRtf writes RTF for the small
 * reader; words that reader does not know, such as \viewkind4 or \pard, are ignored by it. The
 * \r\n pairs in the RTF are source line breaks, not text.
 */
#include "SupporterTexts.h"

#include "Rounding.h"

#include <algorithm>

namespace core {

QString headerText(const QString& cardName, bool bSeries, bool cardFound) {
    // For example, card "ABC" with bSeries gives "ABC Series Settings Program" when found and "No
    // ABC Series Card Found" when not; without bSeries the second is "No ABC Found".
    if (cardFound)
        return cardName + (bSeries ? QStringLiteral(" Series") : QString()) +
               QStringLiteral(" Settings Program");
    return QStringLiteral("No ") + cardName +
           (bSeries ? QStringLiteral(" Series Card") : QString()) + QStringLiteral(" Found");
}

QByteArray helpRtf(const QString& companyName, const QString& cardName, bool bSeries,
                   bool multiPort, bool listsCards) {
    // The names are plain text; the RTF reader takes the bytes as code page 1252.
    const QByteArray company = companyName.toLatin1();
    const QByteArray card = cardName.toLatin1();
    QByteArray t;
    // Colour table entries 0..3 are the grey body text and the yellow, blue and red that
    // \cf1..\cf3 give the three circle headings. The title is bold at \fs32 (16 points), and the
    // body drops to \fs24.
    t += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 "
         "Verdana;}}{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64"
         "\\blue255;\\red255\\green64\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n{\\b ";
    t += company + " " + card;
    if (bSeries)
        t += " Series";
    t += " Settings Program}\\par\\par\\fs24\r\n";
    t += "This program will help you configure the option jumpers and settings associated with "
         "this product. You should have the product in-hand when first using this "
         "program.\\par\\par\r\n";
    t += "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and "
         "switches.\\par\\par\r\n";
    t += "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on "
         "standard and optional features of the product family.\\par\\par\r\n";
    t += "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require "
         "actually controlling the hardware device. Run this settings program again once the "
         "card is installed. ";
    t += "Repeat the {\\cf1 setup circles} (using the same settings) to configure this program, "
         "then perform the {\\cf3 calibration circles}.\\par\\par\r\n";
    t += "Mouse over the highlight circles to see configuration or information popups for {\\cf1 "
         "setup}, {\\cf2 features}, and {\\cf3 calibration}. Click a highlight circle to make its "
         "popup remain on-screen. ";
    t += "You can have all or as many of these popups onscreen at the same time as you "
         "desire.\\par\\par\r\n";
    if (multiPort) {
        // Of the two spaces after \emdash, one is the delimiter consumed with the control word and
        // the other stays as text.
        t += "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the "
             "configuration options for each port are handled identically; ";
        t += "this program only shows the setup once, but you need to perform this setup for "
             "each group of options on your device.\\par\\par\r\n";
    }
    if (listsCards) {
        t += "To see a list of " + card + " cards installed, click \"Display " + card +
             " Cards Installed\" under the File menu.\\par\\par\r\n";
    }
    t += "}";
    return t;
}

QString techSupportText(const QString& companyName, const QString& callHow) {
    // The paragraphs are split by a blank CR LF line, and the company name appears in both.
    return QStringLiteral("There are several ways to get technical support. First and fastest is "
                          "to skim the relevant sections of the manual. However, some questions "
                          "require personal assistance, and ") +
           companyName + QStringLiteral(" stands ready to provide that help. You can call us ") +
           callHow + QStringLiteral(" for any of your product questions.\r\n\r\n") +
           QStringLiteral("In order to provide the best and fastest support possible, we ask "
                          "that you be at your computer when you call, and have the ") +
           companyName + QStringLiteral(" product manual and Software Master CD at hand.");
}

double helpScaleFactor(const QSize& screen) {
    // Uses the smaller of the two ratios to 800×450. For example, 1920×1080 gives min(2.4, 2.4) =
    // 2.4, 1280×1024 gives min(2.276, 1.6) = 1.6, and 640×480 gives 0.8, raised to 1.
    const double factor = std::min(screen.height() / 450.0, screen.width() / 800.0);
    return factor >= 1.0 ? factor : 1.0;
}

QSize scaledClientSize(const QSize& client, double factor) {
    // Each side is scaled and rounded with toolkit::roundHalfEven; for example, 400×300 at 1.6
    // gives 640×480.
    return QSize(int(toolkit::roundHalfEven(client.width() * factor)),
                 int(toolkit::roundHalfEven(client.height() * factor)));
}

} // namespace core
