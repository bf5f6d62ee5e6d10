// The card page at start-up: window settings, menu, the kernel-driver check.
#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TMainForm.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"
#include "TTwoJumper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

DriverPorts answering61(uint16_t value, int* reads61) {
    DriverPorts d;
    d.InPortB = [value, reads61](uint32_t port) -> uint16_t {
        if (port == 0x61) {
            ++*reads61;
            return value;
        }
        return 0xFF;
    };
    d.OutPortB = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.InPort = [](uint32_t) -> uint16_t { return 0xFFFF; };
    d.OutPort = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.QueryCardInfo = [](int32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*) { return 0u; };
    return d;
}

} // namespace

class tst_MainForm : public QObject {
    Q_OBJECT

private slots:
    void driverWarning_data() {
        QTest::addColumn<uint16_t>("answer");
        QTest::addColumn<bool>("warned");
        QTest::newRow("driver missing") << uint16_t(0xAA55) << true;
        QTest::newRow("a byte") << uint16_t(0x20) << false;
        QTest::newRow("all ones") << uint16_t(0xFF) << false;
        QTest::newRow("near miss") << uint16_t(0xAA54) << false;
    }

    void driverWarning() {
        QFETCH(uint16_t, answer);
        QFETCH(bool, warned);
        int reads = 0;
        int boxes = 0;
        bool formVisibleDuringBox = true;
        QWidget* form = nullptr;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++boxes;
            QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(box->text(), QStringLiteral("KORVANT.SYS not detected. Please copy "
                                                 "KORVANT.SYS into [NT]/system32/drivers and "
                                                 "re-run this setup program."));
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
            formVisibleDuringBox = form && form->isVisible();
            box->button(QMessageBox::Cancel)->click(); // Cancel is as good as OK
        });
        poll.start();
        TMainForm page(answering61(answer, &reads));
        form = &page;
        poll.stop();
        QCOMPARE(reads, 1);
        QCOMPARE(boxes, warned ? 1 : 0);
        if (warned)
            QVERIFY(!formVisibleDuringBox);
        QVERIFY(page.pictureError().isEmpty());
    }

    void pageAsLaidOut() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        QCOMPARE(page.windowTitle(), QStringLiteral("Setup"));
        QCOMPARE(page.size(), QSize(831, 646));
        QCOMPARE(page.frameGeometry().center(), QPoint(511, 383)); // centred on 1024 x 768
        QCOMPARE(page.centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));
        QStringList menus;
        for (QAction* a : page.MainMenu1->actions())
            menus << a->text();
        QCOMPARE(menus, (QStringList{"&File", "&Help"}));
        QStringList file;
        for (QAction* a : page.File1->actions())
            file << a->text();
        QCOMPARE(file, (QStringList{"Save Calibration Record...", "&Exit"}));
        QStringList help;
        for (QAction* a : page.Help1->actions())
            help << a->text();
        QCOMPARE(help, (QStringList{"H&ow to use this program", "&Technical Support"}));

        // Creation order is z-order: later panels lie above earlier ones.
        QStringList order;
        for (QObject* o : page.centralWidget()->children())
            if (o->isWidgetType())
                order << o->objectName();
        QCOMPARE(order.mid(0, 6), (QStringList{"BoardImage1", "ChannelPanel", "ClampPanel",
                                               "CalibPanel", "OutputPanel", "InstPanel"}));
        QCOMPARE(page.BoardImage1->geometry(), QRect(150, 178, 600, 367));
        QCOMPARE(page.BoardImage1->Picture().size(), QSize(595, 364));
        QCOMPARE(page.ChannelPanel->geometry(), QRect(392, 480, 169, 177));
        for (QWidget* hidden :
             {static_cast<QWidget*>(page.ChannelPanel), static_cast<QWidget*>(page.ClampPanel),
              static_cast<QWidget*>(page.CalibPanel), static_cast<QWidget*>(page.OutputPanel),
              static_cast<QWidget*>(page.InstPanel)})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        for (int k = 1; k <= 8; ++k) {
            QCOMPARE(page.ChannelJumpers[k], page.CH[k - 1]);
            QCOMPARE(page.ChannelJumpers[k]->Tag, k);
            QCOMPARE(page.ChannelJumpers[k]->geometry(), QRect(144 - 16 * k, 120, 18, 34));
            QVERIFY(!page.ChannelJumpers[k]->Closed());
        }
        QVERIFY(!page.ClampJumper->Closed());
        QCOMPARE(page.ChannelBox->currentIndex(), -1);
        QCOMPARE(page.ChannelBox->currentText(), QString());
        QCOMPARE(page.ChannelBox->count(), 9);
        QCOMPARE(page.ClampBox->currentIndex(), -1);
        QCOMPARE(page.ClampBox->itemText(1), QStringLiteral("Clamp Installed"));
        QCOMPARE(page.CardBase, uint16_t(0));
    }

    void oneRequestTraced() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.MainMenu1->actions().size() == 4); // the spots have painted
        TBoardHighlight* spot = page.ChannelHighlight;
        const QPoint at = spot->mapToGlobal(QPoint(38, 16));
        QCursor::setPos(at);
        QEnterEvent enter(QPointF(38, 16), QPointF(38, 16), QPointF(at));
        QApplication::sendEvent(spot, &enter);
        TPopupForm* popup = spot->popupForm();
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(page.ChannelPanel->parentWidget(), popup);
        QVERIFY(page.ChannelPanel->isVisible());

        QCursor::setPos(popup->frameGeometry().topLeft() + QPoint(30, 30));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(spot, &leave);
        QVERIFY(spot->isPinned());
        QAction* entry = page.MainMenu1->actions()[1]->menu()->actions()[0];
        QCOMPARE(entry->text(), QStringLiteral("&Current Inputs"));
        QVERIFY(entry->isChecked());

        QTest::mouseClick(page.CH[3], Qt::LeftButton, {}, QPoint(9, 17));
        QVERIFY(page.CH[3]->Closed());
        QCOMPARE(page.ChannelBox->currentText(), QStringLiteral("CH3"));

        popup->findChild<QPushButton*>("NextButton")->click();
        QVERIFY(popup->isHidden());
        QVERIFY(!entry->isChecked());
        QVERIFY(!spot->isLit());
        TPopupForm* clamp = page.ClampHighlight->popupForm();
        QVERIFY(clamp && clamp->isVisible());
        QVERIFY(page.ClampHighlight->isPinned());
        QVERIFY(page.MainMenu1->actions()[1]->menu()->actions()[1]->isChecked());

        QCursor::setPos(QPoint(1000, 760));
        page.MainMenu1->actions()[2]->menu()->actions()[0]->trigger(); // &Calibration
        TPopupForm* calib = page.CalibrationHighlight->popupForm();
        QVERIFY(calib && calib->isVisible());
        QCOMPARE(page.CalibButton->window(), calib);
        QCOMPARE(page.CalibButton->text(), QStringLiteral("Begin Calibration"));
    }

    void exitClosesTheWindow() {
        int reads = 0;
        TMainForm page(answering61(0, &reads));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.Exit2->trigger();
        QVERIFY(!page.isVisible());
    }
};

QTEST_MAIN(tst_MainForm)
#include "tst_MainForm.moc"
