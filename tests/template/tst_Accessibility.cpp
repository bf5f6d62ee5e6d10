// What assistive technology is told about the card page: the interfaces of the custom controls
// and the readouts, and how often a changing readout is announced.
#include "../QuietDriver.h"
#include "ReadoutAccessible.h"
#include "ReadoutLabel.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TMainForm.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"
#include "TTwoJumper.h"
#include "ValueAnnouncer.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QTest>

namespace {

// Returns the interface Qt builds for the object. Several tests dereference the result without a
// null check, so a control with no accessible interface crashes the test rather than failing it.
QAccessibleInterface* access(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

// Value changes and description changes that would reach the platform, per object.
struct Heard {
    // Object and event pairs in arrival order, with repeats kept, so the tests can count how many
    // times a change was announced.
    QList<std::pair<QObject*, QAccessible::Event>> events;
};
// The handler has no state of its own and reaches the running test's list through this pointer.
// While it is null, every event is dropped.
Heard* g_heard = nullptr;

// Records every event type while a list is set; the tests pick out the object and type they care
// about.
void listen(QAccessibleEvent* event) {
    if (g_heard)
        g_heard->events.append({event->object(), event->type()});
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> page_;

private slots:
    void init() {
        // A fresh page for each test, destroyed again in cleanup, so no checked jumper, open popup
        // or reading carries over between tests.
        page_ = std::make_unique<TMainForm>(quietDriver());
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    }

    void cleanup() { page_.reset(); }

    void jumpersAreNamedCheckBoxes() {
        // The jumpers are looked up only after their panel is shown.
        page_->ChannelPanel->show();
        // Eight jumpers, CH0 to CH7, all open on a fresh page.
        for (int k = 0; k < 8; ++k) {
            QAccessibleInterface* a = access(page_->CH[k]);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::CheckBox);
            QCOMPARE(a->text(QAccessible::Name), QStringLiteral("CH%1 jumper").arg(k));
            QVERIFY(a->state().checkable);
            QVERIFY(!a->state().checked);
        }
        QCOMPARE(access(page_->ClampJumper)->text(QAccessible::Name),
                 QStringLiteral("Diode Clamp jumper"));
    }

    void toggleActionIsAClick_data() {
        QTest::addColumn<QList<int>>("toggled");
        QTest::addColumn<int>("closed"); // the one closed channel, -1 for none
        QTest::addColumn<QString>("boxText");
        QTest::newRow("CH3") << QList<int>{3} << 3 << "CH3";
        // Toggling CH1 after CH3 leaves only CH1 closed, so the toggle action picks one channel
        // the way a click does, and the box follows the last one.
        QTest::newRow("CH3 then CH1") << QList<int>{3, 1} << 1 << "CH1";
    }

    void toggleActionIsAClick() {
        QFETCH(QList<int>, toggled);
        QFETCH(int, closed);
        QFETCH(QString, boxText);
        page_->ChannelPanel->show();
        for (int k : toggled) {
            // Goes through the action interface, the path a screen reader takes, rather than a
            // synthetic mouse click.
            QAccessibleActionInterface* act = access(page_->CH[k])->actionInterface();
            QVERIFY(act);
            QVERIFY(act->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            act->doAction(QAccessibleActionInterface::toggleAction());
        }
        // Checks all eight jumpers, so a CH3 left closed in the second row fails here.
        for (int k = 0; k < 8; ++k)
            QCOMPARE(access(page_->CH[k])->state().checked, k == closed);
        QCOMPARE(page_->ChannelBox->currentText(), boxText);
    }

    void spotsAreNamedButtons_data() {
        QTest::addColumn<QString>("spotName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("current inputs")
            << "ChannelHighlight"
            << "Current Inputs"
            << "Install the jumpers for the channels that have a 4-20mA current input.";
        QTest::newRow("diode clamp")
            << "ClampHighlight"
            << "Diode Clamp"
            << "Install a jumper as shown to provide clamping diodes on the digital outputs. "
               "This is needed when controlling inductive loads (Relay coils).";
        QTest::newRow("calibration")
            << "CalibrationHighlight"
            << "Calibration"
            << "Warning!: If the onscreen card is not setup in the same fashion as the card in "
               "your machine, calibration will not work.";
    }

    void spotsAreNamedButtons() {
        QFETCH(QString, spotName);
        QFETCH(QString, name);
        QFETCH(QString, description);
        // The row's object name picks the spot on the page.
        auto* h = page_->findChild<TBoardHighlight*>(spotName);
        QAccessibleInterface* a = access(h);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->text(QAccessible::Description), description);
        QVERIFY(!a->state().expanded);
        // The board image holds the spots and is named after the card.
        QAccessibleInterface* board = a->parent();
        QCOMPARE(board->role(), QAccessible::Graphic);
        QCOMPARE(board->text(QAccessible::Name), QStringLiteral("PCI-RX74-30(A)"));
        // Pressing it opens its popup pinned, as the menu entry does.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(h->popupForm() && h->popupForm()->isVisible());
        QVERIFY(h->isPinned());
        QVERIFY(a->state().expanded);
        // The option panel in it is a grouping named after the popup.
        QAccessibleInterface* panel = access(h->RadioPanel());
        QCOMPARE(panel->role(), QAccessible::Grouping);
        QCOMPARE(panel->text(QAccessible::Name), name);
    }

    void readoutsSayWhatTheyShow_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QVariant>("value"); // invalid: no value at all
        // The separator comes from the running locale, so the volts row reads "0.024" where the
        // point is '.' and "0,024" where it is ','.
        const QChar point = QLocale().decimalPoint().at(0);
        QTest::newRow("counts") << "2047"
                                << "2047" << QVariant(2047.0);
        QTest::newRow("negative counts") << "-12"
                                         << "-12" << QVariant(-12.0);
        const QString volts = QStringLiteral("0") + point + QStringLiteral("024");
        QTest::newRow("volts") << volts << volts << QVariant(0.024);
        // Both "****" and an empty label count as no reading: a description of "No reading" and no
        // value interface at all.
        QTest::newRow("failed sample") << "****"
                                       << "No reading" << QVariant();
        QTest::newRow("nothing yet") << ""
                                     << "No reading" << QVariant();
    }

    void readoutsSayWhatTheyShow() {
        QFETCH(QString, shown);
        QFETCH(QString, description);
        QFETCH(QVariant, value);
        page_->ReadCount->setText(shown);
        QAccessibleInterface* a = access(page_->ReadCount);
        QCOMPARE(a->role(), QAccessible::StaticText);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Reading in counts"));
        QCOMPARE(access(page_->ReadVolt)->text(QAccessible::Name),
                 QStringLiteral("Reading in volts"));
        QCOMPARE(a->text(QAccessible::Description), description);
        QAccessibleValueInterface* v = a->valueInterface();
        // A value interface exists exactly when a number is shown, and then it must hold that
        // number.
        QCOMPARE(v != nullptr, value.isValid());
        if (v)
            QCOMPARE(v->currentValue().toDouble(), value.toDouble());
    }

    void changesAnnouncedAtMostOnceASecond() {
        toolkit::ReadoutLabel label;
        toolkit::ReadoutAccessible::mark(&label, QStringLiteral("Reading in counts"),
                                         toolkit::ReadoutAccessible::Kind::Number);
        // The announcer's clock, in milliseconds, read through the lambda. The test moves it by
        // hand, so real time never decides what is announced.
        qint64 now = 5000;
        // The offscreen platform has no accessibility bridge: the events go to a handler here.
        toolkit::ValueAnnouncer announcer(
            &label, nullptr, [&now] { return now; }, listen);
        Heard heard;
        // Set only after the announcer is built, so anything it sends while being constructed is
        // not counted.
        g_heard = &heard;
        auto valueChanges = [&] {
            int n = 0;
            for (const auto& [object, type] : heard.events)
                n += object == &label && type == QAccessible::ValueChanged;
            return n;
        };
        label.setText(QStringLiteral("100"));
        announcer.changed();
        QCOMPARE(valueChanges(), 1);            // the first at once
        // The clock starts at 5000. The nine passes bring it to 5900 with the label at 101 to 109,
        // and all of them fall inside the second begun by the first announcement.
        for (int pass = 1; pass <= 9; ++pass) { // passes 0.1 s apart, each a new reading
            now += 100;
            label.setText(QString::number(100 + pass));
            announcer.changed();
        }
        QCOMPARE(valueChanges(), 1); // nothing more within the second
        // At 6000 a full second has passed since the first announcement, so the held reading, 109,
        // may now go out.
        now += 100;                  // the second is over: the reading as it then stands
        // The late announcement only arrives once the event loop runs, so QTRY_COMPARE spins the
        // loop until the count reaches 2 or the wait times out.
        QTRY_COMPARE(valueChanges(), 2);
        QCOMPARE(announcer.announcements(), 2);
        // The text is still "109", already announced, so neither this call nor the one two seconds
        // later adds a value change.
        announcer.changed(); // unchanged: nothing
        now += 2000;
        announcer.changed();
        QCOMPARE(valueChanges(), 2);
        label.setText(QStringLiteral("****")); // no number: told as a description change
        announcer.changed();
        int descriptions = 0;
        for (const auto& [object, type] : heard.events)
            descriptions += object == &label && type == QAccessible::DescriptionChanged;
        QCOMPARE(descriptions, 1);
        // Cleared before the list goes out of scope, so the handler never writes through a pointer
        // to a destroyed list.
        g_heard = nullptr;
    }
};

// Builds the test's main function, creating the application object the widgets need.
QTEST_MAIN(tst_Accessibility)
#include "tst_Accessibility.moc"
