// The simulated bench of the card page: its File menu entry and its window, with the simulated
// card only.
#include "TMainForm.h"

#include "TBoardImage.h"
#include "TCalibrationPanel.h"
#include "TSimulatedBench.h"

#include <QApplication>
#include <QMenu>
#include <QRandomGenerator>

void TMainForm::buildBenchControls() {
    if (!driver_.IsSimulated || !driver_.IsSimulated())
        return; // a real card has no bench to set
    SimulatedBench1 = new QAction(QStringLiteral("Simulated Bench..."), File1);
    SimulatedBench1->setObjectName(QStringLiteral("SimulatedBench1"));
    File1->insertAction(Exit2, SimulatedBench1);
    connect(SimulatedBench1, &QAction::triggered, this,
            [this] { SimulatedBench1Click(SimulatedBench1); });
}

void TMainForm::SimulatedBench1Click(QObject*) {
    showSimulatedBench(true);
}

void TMainForm::showSimulatedBench(bool activate) {
    if (!SimulatedBench) {
        SimulatedBench = new TSimulatedBench(this, QRandomGenerator::system()->generate());
        // Clear of the wizard's instructions, reading and verdict, of the photograph and of the
        // Calibration popup whose buttons the user goes on with; and, where there is room, of
        // the program's other windows.
        SimulatedBench->MustKeepClearOf = [this] {
            QList<QRect> area = wizardArea();
            area << QRect(BoardImage1->mapToGlobal(QPoint()), BoardImage1->size());
            if (const QWidget* popup = CalibPanel->window(); popup != this && popup->isVisible())
                area << popup->frameGeometry();
            return area;
        };
        SimulatedBench->RatherKeepClearOf = [this] {
            QList<QRect> windows;
            for (const QWidget* w : QApplication::topLevelWidgets()) {
                if (w != this && w != SimulatedBench && w->isVisible() && !w->isMinimized())
                    windows << w->frameGeometry();
            }
            return windows;
        };
    }
    const int card = CalibCard.index >= 0 ? CalibCard.index : lastIdentifiedCard().index;
    SimulatedBench->setCard(std::max(card, 0));
    SimulatedBench->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    SimulatedBench->show();
    SimulatedBench->raise();
    if (activate)
        SimulatedBench->activateWindow();
}
