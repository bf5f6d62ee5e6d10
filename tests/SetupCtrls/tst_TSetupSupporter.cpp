// The setup supporter on the card page: its one build after the window is shown, the header,
// the card list from the simulated library, the help and support windows and their keys.
#include "../ModalCloser.h"
#include "IdleHook.h"
#include "LLKORDRV.h"
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "THelpForm.h"
#include "TMainForm.h"
#include "TPCIForm.h"
#include "TPopupForm.h"
#include "TSetupSupporter.h"
#include "TTechForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <stdexcept>

namespace {

// Marks rows that leave the simulated library's own GetNumCards in place; any other value is
// answered by the stub below.
constexpr int kSimulated = INT_MIN;
// Read by the stub, so a row can make the library report any card count, negative ones included.
int numCards = 0;
int32_t stubbedGetNumCards() {
    return numCards;
}

} // namespace

class tst_TSetupSupporter : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Writes the bench text to a new numbered file in the temporary directory and points
    // KORDRV_SIM_STATE at it, so the simulated library reads this test's cards.
    void bench(const QByteArray& text) {
        const QString path = dir_.filePath(QString("bench%1").arg(++benches_));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        qputenv("KORDRV_SIM_STATE", path.toLocal8Bit());
    }
    int benches_ = 0;

    static QString header(TMainForm& page) {
        return page.SetSup->HeaderLabel ? page.SetSup->HeaderLabel->text() : QString();
    }

private slots:
    // Runs before each test: one recognised card at base E800 is the default bench.
    void init() { bench("card 0xACA9 0xE800\n"); }

    void buildsOnceAfterTheWindowIsShown() {
        TMainForm page;
        QApplication::processEvents();
        QTest::qWait(20);
        // The idle hook is set, but nothing is built while the window has not been shown.
        QCOMPARE(page.SetSup->buildCount(), 0); // not before the window is shown
        QVERIFY(toolkit::applicationIdle().isSet());
        page.show();
        QTRY_COMPARE(page.SetSup->buildCount(), 1);
        // After the one build the idle hook is removed, so no later idle moment can build again.
        QVERIFY(!toolkit::applicationIdle().isSet()); // unhooked: no later idle moment builds
        QCOMPARE(header(page), QStringLiteral("PCI-RX74-30(A) Series Settings Program"));
        QVERIFY(page.SetSup->PCIForm->isVisible());   // shown at once
        // The help window waits on a single timer tick after the card list appears; HelpPending is
        // set until that tick shows it.
        QVERIFY(!page.SetSup->HelpForm->isVisible()); // about 100 ms later
        QVERIFY(page.SetSup->HelpPending);
        QTRY_VERIFY(page.SetSup->HelpForm->isVisible());
        QVERIFY(!page.SetSup->HelpPending);
        QVERIFY(!page.SetSup->timer().isActive()); // one tick only
        page.SetSup->HelpForm->hide();
        page.hide();
        // Hiding and showing the page again must not rebuild or reopen the help window.
        page.show(); // later idle moments build nothing
        QTest::qWait(250);
        QCOMPARE(page.SetSup->buildCount(), 1);
        QVERIFY(!page.SetSup->HelpForm->isVisible());
        // CardBase comes from the bench card's base address.
        QCOMPARE(page.CardBase, uint16_t(0xE800));
    }

    void cardList_data() {
        QTest::addColumn<QByteArray>("benchText");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("cardBase");
        // An empty bench has no card, so the list reads No Card Found and CardBase stays 0.
        QTest::newRow("no card") << QByteArray("") << "No Card Found" << false << 0;
        // A bench that lists a card but reports the kernel driver missing is treated as having no
        // card at all.
        QTest::newRow("kernel driver missing")
            << QByteArray("card 0xACA9 0xE800\ndriver missing\n") << "No Card Found" << false << 0;
        QTest::newRow("one card") << QByteArray("card 0xACA9 0xE800\n")
                                  << "PCI-RX74-30A  Analog Input Card (With FIFOs)\n"
                                     "Base Address: E800 (simulated)"
                                  << true << 0xE800;
        QTest::newRow("two cards, card 0 first")
            << QByteArray("card 0xACA8 0x0300\ncard 0xACA9 0xE800\n")
            << "PCI-RX74-30   Analog Input Card\nBase Address: 0300 (simulated)\n"
               "PCI-RX74-30A  Analog Input Card (With FIFOs)\nBase Address: E800 (simulated)"
            << true << 0xE800;
        // Only the 0xACA8 card is listed, yet CardBase is expected to be 0x400, the base of the
        // last card on the bench, as in the two-card row where it is E800.
        QTest::newRow("only card 1 of three recognised")
            << QByteArray("card 0x1234 0x0200\ncard 0xACA8 0x0300\ncard 0x4321 0x0400\n")
            << "PCI-RX74-30   Analog Input Card\nBase Address: 0300 (simulated)" << true << 0x400;
    }

    void cardList() {
        QFETCH(QByteArray, benchText);
        QFETCH(QString, list);
        QFETCH(bool, found);
        QFETCH(int, cardBase);
        bench(benchText);
        ModalCloser closer; // the kernel-driver warning of the bench without driver
        TMainForm page;
        // BuildWindows is called directly, so the page never needs to be shown for the build to
        // happen.
        page.SetSup->BuildWindows();
        QCOMPARE(page.SetSup->PCIForm->PCIMemo->toPlainText(), list);
        QCOMPARE(header(page), found ? QStringLiteral("PCI-RX74-30(A) Series Settings Program")
                                     : QStringLiteral("No PCI-RX74-30(A) Series Card Found"));
        QCOMPARE(page.CardBase, uint16_t(cardBase));
    }

    void menuEntryAndListWindow() {
        TMainForm page;
        page.SetSup->BuildWindows();
        // Building puts the list entry first in the File menu, ahead of the entries already there.
        QAction* first = page.File1->actions().value(0);
        QCOMPARE(first->objectName(), QStringLiteral("DisplayPCI"));
        QCOMPARE(first->text(), QStringLiteral("Display PCI-RX74-30(A) Cards Installed"));
        QCOMPARE(page.File1->actions().value(1), page.SaveCalibrationRecord1);
        // The simulated library is linked: its bench has an entry of its own.
        QVERIFY(page.SimulatedBench1);
        QCOMPARE(page.File1->actions().value(2), page.SimulatedBench1);
        QCOMPARE(page.File1->actions().value(3), page.Exit2);
        TPCIForm* list = page.SetSup->PCIForm;
        QCOMPARE(list->windowTitle(), QStringLiteral("PCI-RX74-30(A) Cards installed"));
        QCOMPARE(list->size(), QSize(305, 122));
        QCOMPARE(list->CloseButton->geometry(), QRect(115, 97, 73, 25));
        QCOMPARE(list->PCIMemo->font().family(), QStringLiteral("Tahoma"));
        QVERIFY(list->PCIMemo->font().bold());
        list->CloseButton->click();
        QVERIFY(list->isHidden());
        // Triggering the menu entry shows the list window again after Close hid it.
        first->trigger();
        QVERIFY(list->isVisible());
    }

    // No OnGetCardString handler is set here, so no list window or menu entry is made, and
    // UseCardNameB puts name B in the header and help text.
    void withoutCardStringsNoListAndNoQuery() {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        QMenu* file = window.menuBar()->addMenu("&File");
        file->addAction("&Exit");
        TSetupSupporter sup(&window);
        sup.CardNameA = "PCI-RX74-30(A)";
        sup.CardNameB = "PCI-RX/7430(M)";
        sup.UseCardNameB = true;
        sup.BuildWindows();
        QVERIFY(!sup.PCIForm);
        // Only the Exit entry is left in the File menu, as it was before the build.
        QCOMPARE(file->actions().size(), 1);
        QCOMPARE(sup.HeaderLabel->text(), QStringLiteral("PCI-RX/7430(M) Series Settings Program"));
        QVERIFY(!sup.HelpForm->HelpRich->toPlainText().contains("To see a list of"));
        QVERIFY(sup.HelpForm->HelpRich->toPlainText().contains("PCI-RX/7430(M) Series"));
    }

    void noMenuBarIsMade() {
        QMainWindow window; // a main form without a menu
        window.setCentralWidget(new QWidget);
        TSetupSupporter sup(&window);
        sup.CardNameA = "PCI-RX74-30(A)";
        sup.OnGetCardString = [](QObject*, int) { return QStringLiteral("a card"); };
        sup.BuildWindows();
        // A window without a menu bar does not get one from the build.
        QCOMPARE(window.menuWidget(), nullptr);
        QVERIFY(sup.PCIForm && sup.PCIForm->isVisible()); // the list all the same
        QCOMPARE(sup.PCIForm->PCIMemo->toPlainText(), QStringLiteral("a card"));
    }

    void cardStringCalls_data() {
        QTest::addColumn<QByteArray>("benchText");
        QTest::addColumn<int>("stubbedCount"); // what GetNumCards answers; kSimulated: the library
        QTest::addColumn<QList<int>>("indexes");
        QTest::newRow("no card: never asked") << QByteArray("") << kSimulated << QList<int>{};
        QTest::newRow("three cards: 0, 1, 2 once each")
            << QByteArray("card 0x1234 0x0200\ncard 0xACA8 0x0300\ncard 0x4321 0x0400\n")
            << kSimulated << QList<int>{0, 1, 2};
        QTest::newRow("a count below 0: never asked")
            << QByteArray("card 0xACA9 0xE800\n") << -1 << QList<int>{};
    }

    void cardStringCalls() {
        QFETCH(QByteArray, benchText);
        QFETCH(int, stubbedCount);
        QFETCH(QList<int>, indexes);
        bench(benchText);
        // For stubbed rows the loader is replaced, so GetNumCards resolves to the stub while every
        // other symbol still comes from dlsym.
        if (stubbedCount != kSimulated) {
            numCards = stubbedCount;
            LLKORDRV::resetForTest();
            LLKORDRV::setLoader({[](const char* f, int flags) { return ::dlopen(f, flags); },
                                 [](void* h, const char* name) {
                                     return std::strcmp(name, "GetNumCards") == 0
                                                ? reinterpret_cast<void*>(&stubbedGetNumCards)
                                                : ::dlsym(h, name);
                                 }});
        }
        // Restores the plain loader on leaving the test, even when a failed check returns early,
        // so later tests see the real library again.
        const auto unstub = qScopeGuard([stubbedCount] {
            if (stubbedCount == kSimulated)
                return;
            LLKORDRV::resetForTest();
            LLKORDRV::setLoader({[](const char* f, int flags) { return ::dlopen(f, flags); },
                                 [](void* h, const char* name) { return ::dlsym(h, name); }});
        });
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        window.menuBar()->addMenu("&File");
        TSetupSupporter sup(&window);
        QList<int> asked;
        bool senderIsSupporter = true;
        sup.OnGetCardString = [&](QObject* sender, int index) {
            asked << index;
            if (asked.size() > 16) // a count taken as unsigned would ask on and on
                throw std::runtime_error("asked for more cards than there are");
            // Each call must name the supporter itself as sender.
            senderIsSupporter = senderIsSupporter && sender == &sup;
            return QString();
        };
        sup.BuildWindows();
        QCOMPARE(asked, indexes);
        QVERIFY(senderIsSupporter);
        // A handler that returns only empty strings leaves the list reading No Card Found.
        QCOMPARE(sup.PCIForm->PCIMemo->toPlainText(), QStringLiteral("No Card Found"));
        // Card strings are gathered once at build; showing the list again reuses them.
        sup.ShowCardList(nullptr); // showing the list again asks nothing
        QCOMPARE(asked, indexes);
    }

    void helpWindowLayout() {
        TMainForm page;
        page.SetSup->BuildWindows();
        THelpForm* help = page.SetSup->HelpForm;
        QCOMPARE(help->windowTitle(), QStringLiteral("Instructions for Settings utility"));
        QCOMPARE(help->HelpLabel->text(), QStringLiteral("How to use this program"));
        QCOMPARE(help->HelpLabel->font().family(), QStringLiteral("Verdana"));
        QVERIFY(help->HelpRich->isReadOnly());
        QCOMPARE(help->HelpRich->palette().color(QPalette::Base), QColor(221, 221, 221));
        QVERIFY(help->HelpRich->toPlainText().startsWith("KORVA PCI-RX74-30(A) Series Settings"));
        QVERIFY(help->windowFlags() & Qt::WindowStaysOnTopHint);
        // Scaled to the screen; Start stays 8 pixels above the bottom, centred.
        const QString expected = qEnvironmentVariable("EXPECTED_HELP_SIZE", "390x177");
        const QSize size(expected.section('x', 0, 0).toInt(), expected.section('x', 1, 1).toInt());
        QCOMPARE(help->size(), size);
        help->showOnce(); // the controls follow the window once it is shown
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QCOMPARE(help->size(), size);
        // QRect::bottom is inclusive, so bottom() + 1 is the first row below the button.
        QCOMPARE(help->StartButton->geometry().bottom() + 1, size.height() - 8);
        QVERIFY(qAbs(help->StartButton->geometry().center().x() - size.width() / 2) <= 1);
        // The text area starts under the 24-pixel label and leaves 41 pixels at the bottom for the
        // Start button.
        QCOMPARE(help->HelpRich->geometry(), QRect(0, 24, size.width(), size.height() - 24 - 41));
    }

    void techWindowLayout() {
        TMainForm page;
        page.SetSup->BuildWindows();
        TTechForm* tech = page.SetSup->TechForm;
        QCOMPARE(tech->windowTitle(), QStringLiteral("Technical Support"));
        QCOMPARE(tech->size(), QSize(305, 122)); // never scaled
        QCOMPARE(tech->TechMemo->geometry(), QRect(0, 0, 305, 89));
        QCOMPARE(tech->CloseButton->geometry(), QRect(116, 97, 73, 25));
        const QString text = tech->TechMemo->toPlainText();
        // The support text names KORVA twice and has exactly two line breaks, the paragraphs with
        // an empty line between.
        QCOMPARE(text.count("KORVA"), 2);
        QVERIFY(text.contains("You can call us between 8 am and 5 pm"));
        QCOMPARE(text.count('\n'), 2); // two paragraphs with an empty line between
    }

    void keys_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("tour");
        // Enter and Escape in the help window both start the tour, while in the other windows
        // Escape only closes.
        QTest::newRow("help: Enter starts") << "help" << int(Qt::Key_Return) << true;
        QTest::newRow("help: Escape starts") << "help" << int(Qt::Key_Escape) << true;
        QTest::newRow("support: Escape closes") << "tech" << int(Qt::Key_Escape) << false;
        QTest::newRow("list: Escape closes") << "list" << int(Qt::Key_Escape) << false;
    }

    void keys() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(bool, tour);
        TMainForm page;
        page.show();
        // Waits for the build and the delayed help window, so the build cannot show it later over
        // the window under test.
        QTRY_COMPARE(page.SetSup->buildCount(), 1);
        QTRY_VERIFY(page.SetSup->HelpForm->isVisible());
        QDialog* w = window == "help"   ? static_cast<QDialog*>(page.SetSup->HelpForm.data())
                     : window == "tech" ? static_cast<QDialog*>(page.SetSup->TechForm.data())
                                        : static_cast<QDialog*>(page.SetSup->PCIForm.data());
        w->show();
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        QWidget* button =
            w->findChild<QPushButton*>(window == "help" ? "StartButton" : "CloseButton");
        button->setFocus();
        QTest::keyClick(w, Qt::Key(key));
        QVERIFY(w->isHidden());
        // The tour pins the channel highlight and opens its popup; plain closing leaves it
        // unpinned.
        QCOMPARE(page.ChannelHighlight->isPinned(), tour);
        if (tour)
            QVERIFY(page.ChannelHighlight->popupForm()->isVisible());
    }

    void textBoxKeepsEscape() {
        TMainForm page;
        page.SetSup->BuildWindows();
        TTechForm* tech = page.SetSup->TechForm;
        tech->show();
        // The memo has the focus only once its window is active, as when a user types in it.
        QVERIFY(QTest::qWaitForWindowActive(tech));
        tech->TechMemo->setFocus();
        QVERIFY(tech->TechMemo->hasFocus());
        // Escape typed into the text box must not close its window.
        QTest::keyClick(tech->TechMemo, Qt::Key_Escape);
        QVERIFY(tech->isVisible());
    }

    void helpWindowCentredOnceThenWhereLeft() {
        TMainForm page;
        page.show();
        QTRY_VERIFY(page.SetSup->HelpForm && page.SetSup->HelpForm->isVisible());
        THelpForm* help = page.SetSup->HelpForm;
        // The help window is first centred on the page, within 2 pixels for rounding.
        QVERIFY(
            (help->frameGeometry().center() - page.frameGeometry().center()).manhattanLength() <=
            2);
        help->move(10, 20);
        help->StartButton->click();
        QVERIFY(help->isHidden());
        page.Howtousethisprogram1->trigger();
        QVERIFY(help->isVisible());
        // Reopened from the menu, it returns where the user left it rather than being centred
        // again.
        QCOMPARE(help->pos(), QPoint(10, 20));
        page.TechnicalSupport1->trigger();
        QVERIFY(page.SetSup->TechForm->isVisible());
    }

    // The cards and support windows go where the window manager puts them: not centred over the
    // card page as a dialog would be, where the help window would cover them.
    void listAndSupportWindowsNotCentred() {
        TMainForm page;
        page.show();
        QTRY_VERIFY(page.SetSup->PCIForm && page.SetSup->PCIForm->isVisible());
        page.TechnicalSupport1->trigger();
        for (QWidget* w :
             std::initializer_list<QWidget*>{page.SetSup->PCIForm, page.SetSup->TechForm}) {
            QVERIFY(w->isVisible());
            QVERIFY2(
                (w->frameGeometry().center() - page.frameGeometry().center()).manhattanLength() >
                    50,
                qPrintable(w->objectName()));
        }
    }

    // The header is drawn on the page beneath every panel, the wizard's too.
    void headerBeneathThePanels() {
        TMainForm page;
        page.SetSup->BuildWindows();
        // Siblings earlier in the children list are stacked beneath later ones, so the header's
        // index must be below every panel's.
        const QObjectList children = page.centralWidget()->children();
        const qsizetype header = children.indexOf(page.SetSup->HeaderLabel.data());
        QVERIFY(header >= 0);
        for (QWidget* panel :
             std::initializer_list<QWidget*>{page.BoardImage1, page.OutputPanel, page.InstPanel})
            QVERIFY2(header < children.indexOf(panel), qPrintable(panel->objectName()));
    }
};

QTEST_MAIN(tst_TSetupSupporter)
#include "tst_TSetupSupporter.moc"
