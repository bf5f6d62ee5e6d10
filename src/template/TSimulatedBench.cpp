/*
 * Edits a simulated bench file from a tool window: three trim-pot dials, the calibrator's input,
 * converter noise and a stuck flag, and a button that draws a new card. Every edit goes through
 * change(), which re-reads the file, applies the edit to the selected card, checks that the
 * formatted text parses, and saves it. follow() polls the file every 250 ms while the window is
 * shown. showBench() writes the state into the widgets with showing_ set, so the widgets' own
 * signals do not write it back. Pot moves are batched by a 30 ms timer and flushed before a card
 * switch, a hide or destruction. Each card keeps its own nils, used to turn a dial position into a
 * pot error and back.
 */
#include "TSimulatedBench.h"

#include "BenchFile.h"
#include "CalibrationCard.h"
#include "ReadableColours.h"
#include "TrimPotDial.h"
#include "TrimPotTravel.h"
#include "WindowPlace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Index i matches kordrv::Pot(i) and the Pot and PotTurns arrays. The names also appear in object
// names and status messages.
constexpr const char* kPotNames[3] = {"RP1", "RP2", "RP3"};
// The calibrator's range, and the inputs the wizard's steps ask for.
constexpr double kSourceLimit = 10.5;
// kPresetVolts and kPresetNames pair by index, and each preset lies within kSourceLimit.
constexpr double kPresetVolts[3] = {9.9, -9.9, 9.95};
constexpr const char* kPresetNames[3] = {"Preset9900", "PresetMinus9900", "Preset9950"};

// Cards are shown counted from one. For example, index 1 of three cards gives "Card 2 of 3", with
// the base as four upper-case hex digits. A model the core cannot name falls back to the device id
// in hex.
QString cardText(const kordrv::BenchState& bench, int index) {
    if (bench.cards.empty())
        return QStringLiteral("No card on the bench");
    if (index < 0 || size_t(index) >= bench.cards.size())
        return QStringLiteral("No card %1 on the bench (%2 listed)")
            .arg(index + 1)
            .arg(bench.cards.size());
    const kordrv::BenchCard& c = bench.cards[size_t(index)];
    QString model = core::modelName(c.deviceId);
    if (model.isEmpty())
        model = QStringLiteral("device 0x%1").arg(c.deviceId, 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("Card %1 of %2: %3 at 0x%4")
        .arg(index + 1)
        .arg(bench.cards.size())
        .arg(model)
        .arg(QStringLiteral("%1").arg(c.base, 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace

// random_ is seeded with `seed` and feeds the nil draws and the cards drawn from the box.
TSimulatedBench::TSimulatedBench(QWidget* owner, std::mt19937::result_type seed)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      path_(kordrv::benchPath()), random_(seed) {
    setObjectName(QStringLiteral("SimulatedBench"));
    setWindowTitle(QStringLiteral("Simulated Bench"));
    // Closing only hides the window, so the dials, nils and status survive until it is shown
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false); // built once, then hidden and shown

    // Compact, so that on a 1024 x 768 screen it fits below the Calibration popup.
    auto* top = new QVBoxLayout(this);
    // As large as what it holds: it grows with a message and gives the room back after.
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->setSpacing(4);
    top->setContentsMargins(8, 6, 8, 6);
    const auto compact = [](QGridLayout* grid) {
        grid->setContentsMargins(8, 4, 8, 6);
        grid->setVerticalSpacing(4);
    };
    CardLabel = new QLabel(this);
    CardLabel->setObjectName(QStringLiteral("BenchCardLabel"));
    top->addWidget(CardLabel);

    auto* pots = new QGroupBox(QStringLiteral("Trim pots"), this);
    pots->setObjectName(QStringLiteral("BenchPots"));
    auto* potGrid = new QGridLayout(pots);
    compact(potGrid);
    for (int i = 0; i < 3; ++i) {
        auto* name = new QLabel(QString::fromLatin1(kPotNames[i]), pots);
        name->setAlignment(Qt::AlignCenter);
        Pot[i] = new toolkit::TrimPotDial(pots);
        Pot[i]->setObjectName(QStringLiteral("Bench") + QString::fromLatin1(kPotNames[i]));
        Pot[i]->setRange(0, core::kPotSteps);
        Pot[i]->setSingleStep(1);
        Pot[i]->setPageStep(core::kPotLargeStep);
        Pot[i]->setStepsPerTurn(core::kPotStepsPerTurn);
        Pot[i]->setAccessibleName(QString::fromLatin1(kPotNames[i]) + QStringLiteral(" trim pot"));
        name->setBuddy(Pot[i]);
        PotTurns[i] = new QLabel(pots);
        PotTurns[i]->setObjectName(QStringLiteral("Bench") + QString::fromLatin1(kPotNames[i]) +
                                   QStringLiteral("Turns"));
        PotTurns[i]->setAlignment(Qt::AlignCenter);
        potGrid->addWidget(name, 0, i);
        potGrid->addWidget(Pot[i], 1, i, Qt::AlignCenter);
        potGrid->addWidget(PotTurns[i], 2, i);
        // The turn label follows every move. A value set by showBench (showing_) writes nothing.
        // Otherwise the pot is marked pending, and the timer starts only if it is idle. The timer
        // is not restarted on later moves, so moves within 30 ms of the first go out in one write.
        connect(Pot[i], &QDial::valueChanged, this, [this, i] {
            showPotTurns(i);
            if (showing_)
                return;
            potsPending_ = true;
            pendingPots_[i] = true;
            if (!potWrite_->isActive())
                potWrite_->start();
        });
    }
    top->addWidget(pots);

    auto* calibrator = new QGroupBox(QStringLiteral("Calibrator"), this);
    calibrator->setObjectName(QStringLiteral("BenchCalibrator"));
    auto* cal = new QGridLayout(calibrator);
    compact(cal);
    Short = new QRadioButton(QStringLiteral("Short (pin 37 to pin 18)"), calibrator);
    Short->setObjectName(QStringLiteral("BenchShort"));
    Source = new QRadioButton(QStringLiteral("Source"), calibrator);
    Source->setObjectName(QStringLiteral("BenchSource"));
    Volts = new QDoubleSpinBox(calibrator);
    Volts->setObjectName(QStringLiteral("BenchVolts"));
    Volts->setRange(-kSourceLimit, kSourceLimit);
    Volts->setDecimals(3);
    Volts->setSingleStep(0.001);
    Volts->setSuffix(QStringLiteral(" V"));
    Volts->setKeyboardTracking(false); // a typed value applies on Enter or leaving the box
    Volts->setAccessibleName(QStringLiteral("Source voltage"));
    cal->addWidget(Short, 0, 0, 1, 3, Qt::AlignLeft); // a click beside a text toggles nothing
    cal->addWidget(Source, 1, 0, Qt::AlignLeft);
    cal->addWidget(Volts, 1, 1, 1, 2);
    for (int k = 0; k < 3; ++k) {
        Presets[k] = new QPushButton(
            QLocale().toString(kPresetVolts[k], 'f', 3) + QStringLiteral(" V"), calibrator);
        Presets[k]->setObjectName(QStringLiteral("Bench") + QString::fromLatin1(kPresetNames[k]));
        Presets[k]->setAutoDefault(false);
        cal->addWidget(Presets[k], 2, k);
        const double v = kPresetVolts[k];
        connect(Presets[k], &QPushButton::clicked, this, [this, v] {
            // The radio and the box are updated only when the write succeeded. showing_ is held
            // meanwhile, so their handlers do not write the same value again. std::exchange
            // restores the previous value rather than false.
            if (change([v](kordrv::BenchState& b, int card) { kordrv::setInput(b, card, v); })) {
                const bool was = std::exchange(showing_, true);
                Source->setChecked(true);
                Volts->setValue(v);
                showing_ = was;
            }
        });
    }
    // Only the button being switched on writes, as 0 V on the input. Its switching off, when
    // Source is chosen, is ignored.
    connect(Short, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !showing_)
            change([](kordrv::BenchState& b, int card) { kordrv::setInput(b, card, 0.0); });
    });
    // Choosing Source applies whatever voltage the box already holds.
    connect(Source, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !showing_) {
            const double v = Volts->value();
            change([v](kordrv::BenchState& b, int card) { kordrv::setInput(b, card, v); });
        }
    });
    // Source is checked silently first, so its toggled handler does not write as well. The voltage
    // is then written once.
    connect(Volts, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (showing_)
            return;
        if (!Source->isChecked()) { // a voltage set is a source wired
            const bool was = std::exchange(showing_, true);
            Source->setChecked(true);
            showing_ = was;
        }
        change([v](kordrv::BenchState& b, int card) { kordrv::setInput(b, card, v); });
    });
    top->addWidget(calibrator);

    auto* converter = new QGroupBox(QStringLiteral("Converter"), this);
    converter->setObjectName(QStringLiteral("BenchConverter"));
    auto* conv = new QGridLayout(converter);
    compact(conv);
    auto* noiseLabel = new QLabel(QStringLiteral("Noise:"), converter);
    Noise = new QDoubleSpinBox(converter);
    Noise->setObjectName(QStringLiteral("BenchNoise"));
    Noise->setRange(0, 50);
    Noise->setDecimals(2);
    Noise->setSingleStep(0.1);
    Noise->setSuffix(QStringLiteral(" counts"));
    Noise->setKeyboardTracking(false);
    Noise->setAccessibleName(QStringLiteral("Converter noise, SD in counts"));
    noiseLabel->setBuddy(Noise);
    Stuck = new QCheckBox(QStringLiteral("Converter stuck"), converter);
    Stuck->setObjectName(QStringLiteral("BenchStuck"));
    conv->addWidget(noiseLabel, 0, 0);
    conv->addWidget(Noise, 0, 1);
    conv->addWidget(Stuck, 0, 2, Qt::AlignRight);
    connect(Noise, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!showing_)
            change([v](kordrv::BenchState& b, int card) { kordrv::setNoise(b, card, v); });
    });
    connect(Stuck, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_)
            change(
                [on](kordrv::BenchState& b, int card) { kordrv::setConverterStuck(b, card, on); });
    });
    top->addWidget(converter);

    NewCard = new QPushButton(QStringLiteral("New Card from the Box"), this);
    NewCard->setObjectName(QStringLiteral("BenchNewCard"));
    NewCard->setAutoDefault(false);
    // change() has already shown the bench with the card's old nils. So the box's nils replace
    // them only after a successful write, and showBench runs again to place the dials from the new
    // nils.
    connect(NewCard, &QPushButton::clicked, this, [this] {
        const core::BoxCard box = core::cardFromTheBox(random_);
        if (change([&box](kordrv::BenchState& b, int card) {
                for (int i = 0; i < 3; ++i)
                    kordrv::setPot(b, card, kordrv::Pot(i), box.errors[i]);
            })) {
            nilsOf(card_) = {box.nils[0], box.nils[1], box.nils[2]};
            showBench(bench_);
            setStatus(QStringLiteral("A new card from the box: its pots are out of trim."), false);
        }
    });
    top->addWidget(NewCard);

    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("BenchStatus"));
    Status->setWordWrap(true);
    Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Status->hide(); // until there is something to say
    top->addWidget(Status);
    top->addStretch(1);

    potWrite_ = new QTimer(this);
    potWrite_->setSingleShot(true);
    potWrite_->setInterval(30); // a drag's moves in one write
    connect(potWrite_, &QTimer::timeout, this, [this] { writePots(); });
    // Repeating, unlike potWrite_. It runs only while the window is shown: started in showEvent,
    // stopped in hideEvent.
    follow_ = new QTimer(this);
    follow_->setInterval(250);
    connect(follow_, &QTimer::timeout, this, [this] { follow(); });

    // Without a file path, follow() does nothing and the whole window is disabled. The widgets
    // show the default bench_.
    if (path_.empty()) {
        setStatus(QStringLiteral("There is no home folder for the bench file: set HOME or "
                                 "KORDRV_SIM_STATE. The default bench applies."),
                  true);
        setEnabled(false);
    }
    // The widgets are filled first from the bench as constructed, then from the file if it can be
    // read.
    showBench(bench_);
    follow();
}

// Flushes a drag still waiting on the timer, so the last turns reach the file.
TSimulatedBench::~TSimulatedBench() {
    if (potsPending_)
        writePots(); // the last turns, not lost with the window
}

// Draws three nils for a card the first time it is asked about, then keeps them in nils_ for the
// window's lifetime, so switching cards and back leaves each card's dials where they were. It
// returns a reference, so showBench and the New Card handler change them in place.
std::array<int, 3>& TSimulatedBench::nilsOf(int card) {
    auto it = nils_.find(card);
    if (it == nils_.end()) {
        std::array<int, 3> drawn{};
        for (int& n : drawn)
            n = core::randomNil(random_);
        it = nils_.emplace(card, drawn).first;
    }
    return it->second;
}

// A read-only look that never draws. A card never shown gives three zeros.
std::array<int, 3> TSimulatedBench::nils() const {
    const auto it = nils_.find(card_);
    return it == nils_.end() ? std::array<int, 3>{} : it->second;
}

// A negative or unchanged index is ignored. Pending turns are written first, because writePots()
// applies them to card_. An index past the bench's cards is accepted, and showBench then disables
// the controls.
void TSimulatedBench::setCard(int index) {
    if (index < 0 || index == card_)
        return;
    if (potsPending_)
        writePots(); // the turns belong to the card shown so far
    card_ = index;
    showBench(bench_);
}

// Empty text hides the line. A problem uses the BrightText role, set here to a readable red.
// follow() checks that role to tell whether the message on show reports a problem.
void TSimulatedBench::setStatus(const QString& text, bool problem) {
    Status->setText(text);
    Status->setVisible(!text.isEmpty());
    Status->setForegroundRole(problem ? QPalette::BrightText : QPalette::WindowText);
    // Red where something is wrong, dark or light enough to read on this palette's window.
    QPalette p = Status->palette();
    p.setColor(QPalette::BrightText,
               core::readableOn(QColor(0xa0, 0x10, 0x10), p.color(QPalette::Window)));
    Status->setPalette(p);
}

void TSimulatedBench::follow() {
    if (path_.empty())
        return;
    const kordrv::BenchFileStamp stamp = kordrv::benchFileStamp(path_);
    // The read is skipped while the file's stamp is unchanged since a whole read, unless the last
    // read stopped mid-line.
    if (haveGood_ && stamp == stamp_ && unfinishedReads_ == 0)
        return;
    kordrv::BenchState next = bench_;
    std::string error;
    const QString file = QString::fromStdString(path_);
    // A missing file counts as a good read, giving whatever readBenchFile leaves in `next`.
    switch (kordrv::readBenchFile(path_, next, error, haveGood_)) {
    case kordrv::BenchRead::Ok:
    case kordrv::BenchRead::Missing:
        stamp_ = stamp;
        unfinishedReads_ = 0;
        haveGood_ = true;
        bench_ = next;
        if (Status->foregroundRole() == QPalette::BrightText)
            setStatus({}, false); // what was wrong with the file is over
        showBench(bench_);
        return;
    // The stamp is not kept, so the next tick reads again. The test is for equality, so the
    // message appears once per stretch of unfinished reads.
    case kordrv::BenchRead::BeingWritten:
        // Read again next time; said once it has lasted a second.
        if (++unfinishedReads_ == 4)
            setStatus(QStringLiteral("The bench file %1 ends in the middle of a line, as while it "
                                     "is being written. Nothing changed here: the settings shown "
                                     "are the last ones read whole.")
                          .arg(file),
                      true);
        return;
    // The stamp is kept, so the same bad file is not read again until it changes, and bench_ keeps
    // the last whole read.
    case kordrv::BenchRead::Bad:
    case kordrv::BenchRead::Unreadable:
        stamp_ = stamp;
        unfinishedReads_ = 0;
        if (!haveGood_) // nothing read whole yet: the default bench, as the library takes it
            showBench(bench_);
        setStatus(QStringLiteral("The bench file %1 could not be read (%2). Nothing changed "
                                 "here: the settings shown are the last ones read whole.")
                      .arg(file, QString::fromStdString(error)),
                  true);
        return;
    }
}

// Returns true only when the file was written.
bool TSimulatedBench::change(const std::function<void(kordrv::BenchState&, int)>& apply) {
    // Built on what the file holds now, so that a change made meanwhile by another stays.
    // A file that cannot be read whole leaves `next` as the bench last read.
    kordrv::BenchState next = bench_;
    std::string error;
    kordrv::readBenchFile(path_, next, error, haveGood_);
    // A card index the bench no longer has: what was just read is adopted and shown, and nothing
    // is written.
    if (card_ < 0 || size_t(card_) >= next.cards.size()) {
        setStatus(QStringLiteral("Not changed: there is no card %1 on the bench.").arg(card_ + 1),
                  true);
        bench_ = next;
        showBench(bench_);
        return false;
    }
    // With one card the bench's own settings, as kordrv-sim without --card sets them.
    apply(next, next.cards.size() > 1 ? card_ + 1 : 0);
    // Round-trips the text through parseBench, so text the reader would reject is never saved.
    const std::string text = kordrv::formatBench(next);
    kordrv::BenchState check;
    bool ok = kordrv::parseBench(text, check, &error);
    if (ok)
        ok = kordrv::saveBenchFile(path_, text, error);
    // bench_ is left as it was, and showing it again returns the widgets to it: a dragged dial
    // snaps back to the last position in effect.
    if (!ok) {
        setStatus(QStringLiteral("The bench file %1 could not be written (%2). The card did not "
                                 "change.")
                      .arg(QString::fromStdString(path_), QString::fromStdString(error)),
                  true);
        showBench(bench_);
        return false;
    }
    bench_ = next;
    haveGood_ = true;
    // The stamp of this window's own write is recorded, so follow() does not read the same file
    // back.
    stamp_ = kordrv::benchFileStamp(path_);
    unfinishedReads_ = 0;
    setStatus({}, false); // what it said is over, whatever it was
    showBench(bench_);    // which says what is wrong with the new bench, if anything
    return true;
}

// Called both by the timer and directly, so the timer is stopped either way. The flags are cleared
// before change() runs.
void TSimulatedBench::writePots() {
    potWrite_->stop();
    if (!potsPending_)
        return;
    potsPending_ = false;
    const std::array<bool, 3> pending = std::exchange(pendingPots_, {});
    // Taken through nilsOf, so a card with no nils yet gets them drawn here.
    const std::array<int, 3> nils = nilsOf(card_);
    double errors[3];
    for (int i = 0; i < 3; ++i)
        errors[i] = core::potError(i, Pot[i]->value(), nils[i]);
    // Only pots moved since the last write are set, so a pot that someone else changed in the file
    // meanwhile keeps their value.
    change([&](kordrv::BenchState& b, int card) {
        for (int i = 0; i < 3; ++i) {
            if (pending[i])
                kordrv::setPot(b, card, kordrv::Pot(i), errors[i]);
        }
    });
}

void TSimulatedBench::showBench(const kordrv::BenchState& bench) {
    const bool was = std::exchange(showing_, true);
    CardLabel->setText(cardText(bench, card_));
    const bool haveCard = card_ >= 0 && size_t(card_) < bench.cards.size();
    // Without a card every control is disabled. The label still says why.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Pot[0], Pot[1], Pot[2], Short, Source, Volts, Presets[0],
                                         Presets[1], Presets[2], Noise, Stuck, NewCard})
        w->setEnabled(haveCard);
    if (haveCard) {
        const kordrv::Analog a = bench.analogOf(size_t(card_));
        std::array<int, 3>& nils = nilsOf(card_);
        QStringList beyond;
        for (int i = 0; i < 3; ++i) {
            // A pot set by another where this nil cannot reach: the nil moves, as little as
            // needed, so that the position shown is one the pot can have.
            nils[i] = core::nilFor(i, a.pots[i], nils[i]);
            // The position can fall outside 0 to kPotSteps. The dial is clamped to its end stop,
            // and the pot is named in the status.
            const int at = core::potPosition(i, a.pots[i], nils[i]);
            if (at < 0 || at > core::kPotSteps)
                beyond << QString::fromLatin1(kPotNames[i]);
            // A pot whose move has not been written yet keeps its dial, so a refresh during a drag
            // does not jump it back.
            if (!potsPending_ || !pendingPots_[i])
                Pot[i]->setValue(std::clamp(at, 0, core::kPotSteps));
            showPotTurns(i);
        }
        // A nonzero input means Source. Zero with Source chosen stays Source at 0 V; zero
        // otherwise means Short.
        if (a.inputVolts != 0.0) {
            Source->setChecked(true);
            Volts->setValue(a.inputVolts);
        } else if (Source->isChecked()) {
            Volts->setValue(0.0);
        } else {
            Short->setChecked(true);
        }
        Noise->setValue(a.noiseCounts);
        Stuck->setChecked(a.converterStuck);
        if (!beyond.isEmpty())
            setStatus(QStringLiteral("The bench file sets %1 beyond the pot's travel; the dial "
                                     "stands at its end stop.")
                          .arg(beyond.join(QStringLiteral(", "))),
                      true);
        // The Volts box clamps to its range, so a file beyond the limit shows the limit. This
        // message replaces the pot message when both apply.
        if (std::abs(a.inputVolts) > kSourceLimit)
            setStatus(QStringLiteral("The bench file applies %1 V, beyond the calibrator's "
                                     "%2 V; the box shows its limit.")
                          .arg(QLocale().toString(a.inputVolts, 'f', 3),
                               QLocale().toString(kSourceLimit, 'f', 3)),
                      true);
    }
    showing_ = was;
}

void TSimulatedBench::showPotTurns(int pot) {
    const int at = Pot[pot]->value();
    QString text = QStringLiteral("turn %1 of %2")
                       .arg(QLocale().toString(double(at) / core::kPotStepsPerTurn, 'f', 2))
                       .arg(core::kPotTurns);
    // Only the exact ends count, since the dial cannot go past them.
    if (at == 0 || at == core::kPotSteps)
        text += QStringLiteral("\n(end stop)");
    PotTurns[pot]->setText(text);
    // Its value is in hundredths of a turn from the end stop; what it trims, the reading says.
    Pot[pot]->setAccessibleDescription(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                                       QStringLiteral(", ten turns in all"));
}

// Reads the file at once rather than after the first 250 ms. Placement happens only on the first
// show, with a second try after 300 ms.
void TSimulatedBench::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow();
    follow_->start();
    if (!placed_) {
        placed_ = true;
        shownAt_.start();
        placeClear();
        // The frame may come without a move or resize to tell of it.
        QTimer::singleShot(300, this, [this] { placeAgainWithTheFrame(); });
    }
}

// Pending turns are written before polling stops, so they are not lost while the window is hidden.
void TSimulatedBench::hideEvent(QHideEvent* event) {
    if (potsPending_)
        writePots();
    follow_->stop();
    QWidget::hideEvent(event);
}

// A move can be the window manager framing the window, so placement is checked again.
void TSimulatedBench::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeAgainWithTheFrame();
}

void TSimulatedBench::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAgainWithTheFrame();
    // Grown by a message at the foot of the screen: up as far as it must to stay on it.
    if (!placed_ || !isVisible())
        return;
    const QScreen* s = screen();
    if (!s)
        return;
    // For example, if the frame ends 40 px below the available area and its top is 100 px inside
    // it, the window moves up 40 px. With the top only 10 px inside, it moves 10 px, keeping the
    // title bar on screen.
    const int below = frameGeometry().bottom() - s->availableGeometry().bottom();
    if (below > 0)
        move(pos() -
             QPoint(0, std::min(below, frameGeometry().top() - s->availableGeometry().top())));
}

// Until the window is framed, its frame margins are estimated from the owner's, and at least 4,
// 24, 4 and 4 px. The estimate is kept in estimated_ for a later comparison.
void TSimulatedBench::placeClear() {
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    QMargins m;
    if (const QWindow* w = windowHandle(); w && !w->frameMargins().isNull()) {
        m = w->frameMargins();
    } else { // not framed yet: the owner's frame, a title bar and borders at least
        if (owner && owner->window()->windowHandle())
            m = owner->window()->windowHandle()->frameMargins();
        m = QMargins(std::max(m.left(), 4), std::max(m.top(), 24), std::max(m.right(), 4),
                     std::max(m.bottom(), 4));
    }
    estimated_ = m;
    const QSize frame = size().grownBy(m);
    const QRect area = screen->availableGeometry();
    const QList<QRect> must = MustKeepClearOf ? MustKeepClearOf() : QList<QRect>{};
    const QList<QRect> rather = RatherKeepClearOf ? RatherKeepClearOf() : QList<QRect>{};
    // clearPlace() chooses the top-left corner of the whole frame, within the available area,
    // avoiding the listed rectangles.
    const QPoint at = core::clearPlace(area, frame, must, rather);
    // The client area inside that frame: the window manager puts the frame around it.
    setGeometry(QRect(at + QPoint(m.left(), m.top()), size()));
}

// Acts at most once, within two seconds of the first show. While the margins are still unknown, it
// waits for the next move or resize. If the real margins differ from the estimate, the window is
// placed again.
void TSimulatedBench::placeAgainWithTheFrame() {
    if (!placed_ || framePlaced_ || !isVisible() || !windowHandle())
        return;
    // Only while the window manager frames it: later the window grows with its status line,
    // and stays where the user saw it open or moved it.
    if (shownAt_.elapsed() > 2000) {
        framePlaced_ = true;
        return;
    }
    if (windowHandle()->frameMargins().isNull())
        return;
    framePlaced_ = true;
    if (windowHandle()->frameMargins() != estimated_)
        placeClear();
}
