/*
 * Builds the "Setup Controls" collection for Qt Designer. The constructor wraps each of the five
 * setup controls in a SetupControlInterface, and customWidgets hands that list to Designer.
 */
#include "SetupControls.h"

#include "SetupControlInterface.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TRadioPanel.h"
#include "TSetupSupporter.h"
#include "TTwoJumper.h"

SetupControls::SetupControls(QObject* parent) : QObject(parent) {
    // Each interface gets this collection as its QObject parent, so it is deleted with the
    // collection; widgets_ only holds the pointers.
    auto add = [this](const char* name, const char* header, bool container, const char* tip,
                      SetupControlInterface::Factory factory) {
        widgets_.append(new SetupControlInterface(QLatin1String(name), QLatin1String(header),
                                                  container, QLatin1String(tip), std::move(factory),
                                                  this));
    };
    // The photograph and the option panel are registered as containers, so Designer lets controls
    // be dropped into them; the last three controls are not containers.
    add("TBoardImage", "TBoardImage.h", true,
        "The card photograph; holds the highlight spots as its children",
        [](QWidget* p) { return new TBoardImage(p); });
    add("TRadioPanel", "TRadioPanel.h", true,
        "One option group: jumpers, labels and boxes, shown in a highlight's popup",
        [](QWidget* p) { return new TRadioPanel(p); });
    add("TTwoJumper", "TTwoJumper.h", false, "A two-pin jumper; a click fits or removes its cap",
        [](QWidget* p) { return new TTwoJumper(p); });
    add("TBoardHighlight", "TBoardHighlight.h", false,
        "A glowing ring over an option area of the photograph; opens its option panel",
        [](QWidget* p) { return new TBoardHighlight(p); });
    add("TSetupSupporter", "TSetupSupporter.h", false,
        "Builds the header, help, support and card-list windows at start-up (not shown)",
        [](QWidget* p) { return new TSetupSupporter(p); });
}
