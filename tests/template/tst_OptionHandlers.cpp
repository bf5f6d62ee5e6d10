// The card page keeps the channel and clamp jumpers and their boxes in step.
#include "../QuietDriver.h"
#include "TBoardHighlight.h"
#include "THelpForm.h"
#include "TMainForm.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"
#include "TSetupSupporter.h"
#include "TTwoJumper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// Builds an eight-character string in which character k-1 is '1' when ChannelJumpers[k] is closed
// and '0' when it is open. The test rows read these characters as CH0..CH7, so a lone closed
// ChannelJumpers[4] gives "00010000", the expected string for CH3.
QString channelStates(const TMainForm& page) {
    QString s;
    for (int k = 1; k <= 8; ++k)
        s += page.ChannelJumpers[k]->Closed() ? '1' : '0';
    return s;
}

} // namespace

// Every test function gets a fresh TMainForm from init, and cleanup destroys it, so jumper and box
// states never carry over from one row to the next.
class tst_OptionHandlers : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> page_;

private slots:
    void init() {
        page_ = std::make_unique<TMainForm>(quietDriver());
        page_->ChannelPanel->show();
        page_->ClampPanel->show();
        page_->show();
        // The clicks, focus changes and activation checks below need a mapped window; the test
        // stops here if the page is never exposed.
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    }

    void cleanup() { page_.reset(); }

    void channelClicks_data() {
        QTest::addColumn<QList<int>>("clicks"); // channel numbers clicked in order
        QTest::addColumn<QString>("states");    // CH0..CH7
        QTest::addColumn<QString>("boxText");
        // Item 0 of the box is "None", so channel n sits at index n+1; CH3 alone is index 4.
        QTest::newRow("CH3") << QList<int>{3} << "00010000"
                             << "CH3";
        // The CH2 jumper opens when CH5 is clicked: only the last channel clicked stays closed.
        QTest::newRow("CH2 then CH5") << QList<int>{2, 5} << "00000100"
                                      << "CH5";
        // A second click on an already closed channel jumper leaves it closed rather than toggling
        // it.
        QTest::newRow("a closed jumper stays closed") << QList<int>{4, 4} << "00001000"
                                                      << "CH4";
        // Covers both ends of the range; CH7 opens again when CH0 is clicked.
        QTest::newRow("CH0 and CH7 ends") << QList<int>{7, 0} << "10000000"
                                          << "CH0";
    }

    void channelClicks() {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, states);
        QFETCH(QString, boxText);
        int changes = 0;
        // Every currentIndexChanged the box emits during the clicks adds one to changes; the last
        // check expects none.
        connect(page_->ChannelBox, &QComboBox::currentIndexChanged, this, [&] { ++changes; });
        for (int ch : clicks)
            QTest::mouseClick(page_->CH[ch], Qt::LeftButton, {}, QPoint(9, 17));
        QCOMPARE(channelStates(*page_), states);
        QCOMPARE(page_->ChannelBox->currentText(), boxText);
        // Example: the clicks {2, 5} end on CH5, which is item 6.
        QCOMPARE(page_->ChannelBox->currentIndex(), clicks.last() + 1);
        QCOMPARE(changes, 0); // selected from code, quietly: no change handler runs
    }

    void channelBox_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("states");
        // Index 7 is CH6, by the same n+1 layout.
        QTest::newRow("CH6") << 7 << "00000010";
        // Choosing "None" also opens CH2, the jumper the test closed first.
        QTest::newRow("None opens all") << 0 << "00000000";
    }

    void channelBox() {
        QFETCH(int, index);
        QFETCH(QString, states);
        page_->CH[2]->Click();                     // CH2 closed first
        page_->ChannelBox->setCurrentIndex(index); // from code: no handler runs
        // Setting the index from code left CH2 closed; only the activated signal, which a user's
        // choice emits, moves the jumpers.
        QCOMPARE(channelStates(*page_), QString("00100000"));
        emit page_->ChannelBox->activated(index); // the user chooses the item
        QCOMPARE(channelStates(*page_), states);
    }

    void typedTextSelectsNoItem() {
        page_->CH[5]->Click();
        page_->ChannelBox->lineEdit()->setFocus();
        page_->ChannelBox->lineEdit()->selectAll();
        // "CH9" matches no item, so the index becomes -1, and CH5, closed at the start, opens
        // again.
        QTest::keyClicks(page_->ChannelBox->lineEdit(), "CH9");
        QCOMPARE(page_->ChannelBox->currentIndex(), -1);
        QCOMPARE(page_->ChannelBox->currentText(), QStringLiteral("CH9"));
        QCOMPARE(channelStates(*page_), QString("00000000"));
        page_->ChannelBox->lineEdit()->selectAll();
        QTest::keyClicks(page_->ChannelBox->lineEdit(), "ch1"); // an item's text selects it
        // Lower-case "ch1" still lands on the item "CH1", index 2, and closes only that jumper.
        QCOMPARE(page_->ChannelBox->currentIndex(), 2);
        QCOMPARE(channelStates(*page_), QString("01000000"));
    }

    // Unlike a channel jumper, the clamp jumper toggles on each click, and the box text follows
    // every change.
    void clampJumperTwice() {
        QTest::mouseClick(page_->ClampJumper, Qt::LeftButton, {}, QPoint(17, 9));
        QVERIFY(page_->ClampJumper->Closed());
        QCOMPARE(page_->ClampBox->currentText(), QStringLiteral("Clamp Installed"));
        QTest::mouseClick(page_->ClampJumper, Qt::LeftButton, {}, QPoint(17, 9));
        QVERIFY(!page_->ClampJumper->Closed());
        QCOMPARE(page_->ClampBox->currentText(), QStringLiteral("Clamp not Installed"));
    }

    void focusEnteringTheClampPanel() {
        // Focus-in events reach widgets only in the active window, so the page is activated before
        // focus is moved.
        page_->activateWindow();
        page_->ClampJumper->Click();
        QVERIFY(page_->ClampJumper->Closed());
        // Focus is placed outside the clamp panel first, so that focusing ClampBox afterwards
        // counts as entering the panel from outside.
        page_->ChannelBox->setFocus();
        // The editable box can pass its focus to its line edit, so either widget counts.
        QTRY_VERIFY(page_->ChannelBox->hasFocus() || page_->ChannelBox->lineEdit()->hasFocus());
        page_->ClampBox->setFocus();
        // Entering from outside resets the box to item 0, "Clamp not Installed", even though the
        // jumper is closed.
        QTRY_COMPARE(page_->ClampBox->currentIndex(), 0);
        QVERIFY(page_->ClampJumper->Closed()); // the jumper is not changed
        // Choosing an item afterwards sets the jumper to match.
        page_->ClampBox->setCurrentIndex(1);
        emit page_->ClampBox->activated(1);
        QVERIFY(page_->ClampJumper->Closed());
        page_->ClampBox->setCurrentIndex(0);
        // Activating item 0 opens the jumper; item 1 closed it just before.
        emit page_->ClampBox->activated(0);
        QVERIFY(!page_->ClampJumper->Closed());
    }

    void focusComingBackIsNoEnter_data() {
        QTest::addColumn<bool>("fromTheList"); // else from another window
        QTest::newRow("the box's list closed with Escape") << true;
        QTest::newRow("the window activated again") << false;
    }

    void focusComingBackIsNoEnter() {
        QFETCH(bool, fromTheList);
        QComboBox* box = page_->ClampBox;
        page_->activateWindow();
        QTRY_VERIFY(page_->isActiveWindow());
        closeJumperWithTheBoxFocused(fromTheList);
        // A failed QVERIFY or QCOMPARE inside a helper returns only from that helper, so the
        // failure has to be checked here to stop this test.
        if (QTest::currentTestFailed())
            return;
        if (!fromTheList) {
            // A second top-level window takes activation away from the page; activating the page
            // again hands focus back to the box.
            QWidget other;
            other.resize(100, 100);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            page_->activateWindow();
            QTRY_VERIFY(page_->isActiveWindow());
        }
        // Focus returning from another window, or from the box's own list, must leave "Clamp
        // Installed" in place.
        QTRY_VERIFY(hasFocusIn(box));
        QCOMPARE(box->currentText(), QStringLiteral("Clamp Installed"));
        QVERIFY(page_->ClampJumper->Closed());
    }
    // The clamp panel enters a brand-new window when its popup first opens: the focus given to
    // it there comes from outside the panel, so the box reads "Clamp not Installed" again.
    void clampPopupOpening_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("pointer on the spot") << "hover";
        QTest::newRow("menu entry") << "menu";
        QTest::newRow("Next from Current Inputs") << "next";
    }

    void clampPopupOpening() {
        QFETCH(QString, how);
        page_->ClampJumper->Click();
        QCOMPARE(page_->ClampBox->currentText(), QStringLiteral("Clamp Installed"));
        openClampPopup(how);
        TPopupForm* popup = page_->ClampHighlight->popupForm();
        QVERIFY(popup && popup->isVisible());
        // The clamp panel now belongs to the popup: the popup form is its top-level window.
        QCOMPARE(page_->ClampPanel->window(), popup);
        QTRY_VERIFY(popup->isActiveWindow());
        // The text changes only after focus arrives in the newly activated popup, so the check
        // waits for it.
        QTRY_COMPARE(page_->ClampBox->currentText(), QStringLiteral("Clamp not Installed"));
        QVERIFY(page_->ClampJumper->Closed()); // the jumper is not changed
    }

    // Once the popup has the focus, focus coming back to it is no entry into the panel.
    void clampPopupQuietCases_data() {
        QTest::addColumn<bool>("fromTheList"); // else the popup activated again
        QTest::newRow("the box's list closed with Escape") << true;
        QTest::newRow("the popup shown and activated again") << false;
    }

    void clampPopupQuietCases() {
        QFETCH(bool, fromTheList);
        openClampPopup(QStringLiteral("menu"));
        TPopupForm* popup = page_->ClampHighlight->popupForm();
        QVERIFY(popup);
        QTRY_VERIFY(popup->isActiveWindow());
        QComboBox* box = page_->ClampBox;
        // Opening the popup counts as an entry, so the box reads "Clamp not Installed" before the
        // jumper is closed.
        QTRY_COMPARE(box->currentText(), QStringLiteral("Clamp not Installed"));
        closeJumperWithTheBoxFocused(fromTheList);
        if (QTest::currentTestFailed())
            return;
        if (!fromTheList) {
            page_->activateWindow();
            QTRY_VERIFY(page_->isActiveWindow());
            page_->ClampHighlight->ShowPopup();
            // The wait is on the form fetched earlier, so it passes only once that same form is
            // active again.
            QTRY_VERIFY(popup->isActiveWindow());
        }
        QTRY_VERIFY(hasFocusIn(box));
        QCOMPARE(box->currentText(), QStringLiteral("Clamp Installed"));
        QVERIFY(page_->ClampJumper->Closed());
    }

private:
    static bool hasFocusIn(const QComboBox* box) {
        const QWidget* f = QApplication::focusWidget();
        // Focus may sit on a child of the box, such as its line edit; with no focused widget, f is
        // null and the result is false.
        return f && (f == box || box->isAncestorOf(f));
    }

    // The clamp box given the focus and the jumper clicked closed ("Clamp Installed"); with
    // `fromTheList`, the box's list then dropped and closed with Escape, so that the focus
    // comes back to the box from its own list.
    void closeJumperWithTheBoxFocused(bool fromTheList) {
        QComboBox* box = page_->ClampBox;
        box->setFocus();
        QTRY_VERIFY(hasFocusIn(box));
        // Clicked at (17, 9) in the jumper's coordinates, the same spot clampJumperTwice uses.
        QTest::mouseClick(page_->ClampJumper, Qt::LeftButton, {}, QPoint(17, 9));
        QCOMPARE(box->currentText(), QStringLiteral("Clamp Installed"));
        if (!fromTheList)
            return;
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The list must hold the focus so that Escape reaches it and focus goes back to the box
        // afterwards.
        QTRY_VERIFY(list->isVisible() && list->hasFocus());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
    }

    void openClampPopup(const QString& how) {
        QTRY_VERIFY(page_->MainMenu1->actions().size() == 4); // the spots have painted
        // The start-up windows first, so that they take the focus before the popup, not after.
        QTRY_VERIFY(page_->SetSup->HelpForm && page_->SetSup->HelpForm->isVisible());
        if (how == QLatin1String("hover")) {
            TBoardHighlight* spot = page_->ClampHighlight;
            const QPoint at = spot->mapToGlobal(QPoint(18, 15));
            QCursor::setPos(at);
            // Moving the cursor alone may deliver no enter event, so one is sent to the spot at
            // the same local point.
            QEnterEvent enter(QPointF(18, 15), QPointF(18, 15), QPointF(at));
            QApplication::sendEvent(spot, &enter);
        } else if (how == QLatin1String("menu")) {
            // Takes the second entry of the second top-level menu; checking its text first makes a
            // reordered menu fail here instead of opening some other popup.
            QAction* entry = page_->MainMenu1->actions()[1]->menu()->actions()[1];
            QCOMPARE(entry->text(), QStringLiteral("&Diode Clamp"));
            entry->trigger();
        } else {
            // For "next", the channel popup is opened first, and its NextButton moves on to the
            // clamp popup.
            page_->ChannelHighlight->ShowPopup();
            TPopupForm* channel = page_->ChannelHighlight->popupForm();
            QVERIFY(channel);
            QTRY_VERIFY(channel->isActiveWindow());
            channel->findChild<QPushButton*>(QStringLiteral("NextButton"))->click();
        }
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_OptionHandlers)
#include "tst_OptionHandlers.moc"
