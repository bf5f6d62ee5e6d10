#pragma once
// The simulated bench as a window: the trim pots of the card being calibrated, the calibrator
// wired to its input and its converter, kept in the same bench file that the simulated driver
// library reads and kordrv-sim writes. A change here is written at once, whole; a change made
// by another is shown within a quarter of a second; a file that cannot be read changes nothing
// here and says so.

#include "BenchFile.h"
#include "BenchState.h"

#include <QElapsedTimer>
#include <QList>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
namespace toolkit {
class TrimPotDial;
}

class TSimulatedBench : public QWidget {
    Q_OBJECT
public:
    // `seed` draws where each pot trims nothing, and the cards from the box.
    explicit TSimulatedBench(QWidget* owner, std::mt19937::result_type seed);
    ~TSimulatedBench() override;

    // Card `index` of the bench (counted from 0, as the driver counts), whose pots and input
    // the window shows and sets.
    void setCard(int index);
    int card() const { return card_; }
    // Reads the bench file now, as the window does four times a second while it is shown.
    void follow();
    // Where the pots trim nothing on the card shown, in steps: for tests.
    std::array<int, 3> nils() const;

    // Places to keep clear of when the window first shows: what it must not cover, and what it
    // rather would not.
    std::function<QList<QRect>()> MustKeepClearOf;
    std::function<QList<QRect>()> RatherKeepClearOf;

    QLabel* CardLabel = nullptr;
    toolkit::TrimPotDial* Pot[3] = {};
    QLabel* PotTurns[3] = {};
    QRadioButton* Short = nullptr;
    QRadioButton* Source = nullptr;
    QDoubleSpinBox* Volts = nullptr;
    QPushButton* Presets[3] = {};
    QDoubleSpinBox* Noise = nullptr;
    QCheckBox* Stuck = nullptr;
    QPushButton* NewCard = nullptr;
    QLabel* Status = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Changes the bench file by `apply` (given the bench and the card to set: 0 for the whole
    // bench when it has one card), built on what the file holds now. False when it could not
    // be written; the window then shows the file's bench again.
    bool change(const std::function<void(kordrv::BenchState&, int)>& apply);
    void showBench(const kordrv::BenchState& bench);
    void showPotTurns(int pot);
    void writePots();
    void setStatus(const QString& text, bool problem);
    void placeClear();
    void placeAgainWithTheFrame();
    std::array<int, 3>& nilsOf(int card);

    std::string path_;
    kordrv::BenchState bench_;     // as last read whole, or written
    bool haveGood_ = false;        // something was read whole from the file
    kordrv::BenchFileStamp stamp_; // the file's when last read
    int unfinishedReads_ = 0;      // reads in a row that found the file being written
    int card_ = 0;
    std::map<int, std::array<int, 3>> nils_;
    std::mt19937 random_;
    bool showing_ = false;     // the controls are being set from the bench: no write back
    bool potsPending_ = false; // pot turns not written yet
    std::array<bool, 3> pendingPots_ = {};
    QTimer* follow_ = nullptr;
    QTimer* potWrite_ = nullptr;
    bool placed_ = false;
    bool framePlaced_ = false;
    QElapsedTimer shownAt_; // since the window first showed
    QMargins estimated_;
};
