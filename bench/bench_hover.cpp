// How long a hover on a spot takes to put its popup on screen: from the pointer's enter
// notification to the popup painted, the first time (building the popup) and again later.
#include "TBoardHighlight.h"
#include "TMainForm.h"
#include "TPopupForm.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double hoverMs(TBoardHighlight* spot) {
    const QPoint at = spot->mapToGlobal(spot->rect().center());
    QCursor::setPos(at);
    QElapsedTimer t;
    t.start();
    QEnterEvent enter(QPointF(spot->rect().center()), QPointF(spot->rect().center()), QPointF(at));
    QApplication::sendEvent(spot, &enter);
    TPopupForm* popup = spot->popupForm();
    popup->repaint(); // the first frame of the popup, drawn now
    QApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    QCursor::setPos(QPoint(1, 1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(spot, &leave);
    QApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMainForm page;
    page.showMaximized();
    if (!QTest::qWaitForWindowExposed(&page))
        return 1;
    QTest::qWait(200);
    std::printf("%-24s %12s %14s\n", "spot", "first (ms)", "later, median (ms)");
    for (TBoardHighlight* spot :
         {page.ChannelHighlight, page.ClampHighlight, page.CalibrationHighlight}) {
        const double first = hoverMs(spot);
        std::vector<double> later;
        for (int i = 0; i < 50; ++i)
            later.push_back(hoverMs(spot));
        std::sort(later.begin(), later.end());
        std::printf("%-24s %12.2f %14.2f\n", qPrintable(spot->plainTitle()), first, later[25]);
    }
    return 0;
}
