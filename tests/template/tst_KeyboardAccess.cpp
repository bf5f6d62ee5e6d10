// The card page without a pointer: the popups' keyboard order, Space on a jumper, the focus
// frame, Escape, and the wizard's buttons.
#include "TBoardHighlight.h"
#include "TCalibrationPanel.h"
#include "THelpForm.h"
#include "TMainForm.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"
#include "TSetupSupporter.h"
#include "TTwoJumper.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

DriverPorts cardThatConverts() {
    DriverPorts d;
    d.InPortB = [](uint32_t p) -> uint16_t { return p == 0x61 ? 0x20 : 0x80; };
    d.OutPortB = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.InPort = [](uint32_t) -> uint16_t { return 0x80; };
    d.OutPort = [](uint32_t, uint32_t v) { return uint16_t(v); };
    d.QueryCardInfo = [](int32_t, uint32_t*, uint32_t*, uint32_t*, uint8_t*) { return 0u; };
    return d;
}

QString nameOf(const QWidget* w) {
    if (!w)
        return QStringLiteral("(none)");
    // An editable box's line edit stands for its box.
    if (w->objectName().isEmpty() && w->parentWidget())
        return w->parentWidget()->objectName();
    return w->objectName();
}

QString closedJumpers(const TMainForm& page) {
    QStringList closed;
    for (TTwoJumper* j : page.CH)
        if (j->Closed())
            closed << j->objectName();
    return closed.join(QLatin1Char(' '));
}

} // namespace

class tst_KeyboardAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<TMainForm> page_;

    TBoardHighlight* spot(const QString& name) { return page_->findChild<TBoardHighlight*>(name); }

    // Opens a spot's popup as its menu entry does and waits until it has the keyboard.
    TPopupForm* openPopup(const QString& spotName) {
        TBoardHighlight* h = spot(spotName);
        h->MenuItemClick(nullptr);
        TPopupForm* popup = h->popupForm();
        if (!popup)
            return nullptr;
        popup->activateWindow();
        if (!QTest::qWaitForWindowActive(popup))
            return nullptr;
        QApplication::processEvents();
        if (QApplication::activeWindow() != popup) {
            qDebug() << "active:" << QApplication::activeWindow();
            QApplication::setActiveWindow(popup); // the offscreen platform may not tell
        }
        return popup;
    }

    // A key pressed where the window has its keyboard focus.
    static void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = window->focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, k, m);
    }

private slots:
    void init() {
        page_ = std::make_unique<TMainForm>(cardThatConverts());
        page_->show();
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
        // The card list and the help window open by themselves once the page is idle; they
        // are out of the way before the keyboard is tried elsewhere.
        QTRY_VERIFY(page_->SetSup->HelpForm && page_->SetSup->HelpForm->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != page_.get() && w->isVisible())
                w->hide();
    }

    void cleanup() { page_.reset(); }

    void popupOrderIsReadingOrder_data() {
        QTest::addColumn<QString>("spotName");
        QTest::addColumn<QStringList>("order"); // Tab from Done, round to Done
        const QStringList tail{"StatusMemo", "PreviousButton", "NextButton", "DoneButton"};
        QTest::newRow("Current Inputs")
            << "ChannelHighlight"
            << QStringList{"ChannelBox", "CH7", "CH6", "CH5", "CH4", "CH3", "CH2", "CH1", "CH0"} +
                   tail;
        QTest::newRow("Diode Clamp")
            << "ClampHighlight" << QStringList{"ClampBox", "ClampJumper"} + tail;
        QTest::newRow("Calibration") << "CalibrationHighlight" << QStringList{"CalibButton"} + tail;
    }

    void popupOrderIsReadingOrder() {
        QFETCH(QString, spotName);
        QFETCH(QStringList, order);
        TPopupForm* popup = openPopup(spotName);
        QVERIFY(popup);
        popup->findChild<QPushButton*>(QStringLiteral("DoneButton"))->setFocus(Qt::TabFocusReason);
        QStringList forward;
        for (int i = 0; i < order.size(); ++i) {
            key(popup, Qt::Key_Tab);
            QWidget* f = popup->focusWidget();
            QVERIFY(f && f->isVisible()); // never a hidden control
            forward << nameOf(f);
        }
        QCOMPARE(forward, order);
        QStringList backward;
        for (int i = 0; i < order.size(); ++i) {
            key(popup, Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(nameOf(popup->focusWidget()));
        }
        QStringList expectedBack = order;
        expectedBack.prepend(expectedBack.takeLast()); // Shift+Tab from Done ends at Done
        QCOMPARE(backward, expectedBack);
    }

    void spaceIsAClick_data() {
        QTest::addColumn<QString>("spotName");
        QTest::addColumn<QStringList>("jumpers"); // pressed with Space in order
        QTest::addColumn<QString>("closed");      // channel jumpers closed afterwards
        QTest::addColumn<QString>("boxText");
        QTest::newRow("CH3") << "ChannelHighlight" << QStringList{"CH3"} << "CH3"
                             << "CH3";
        QTest::newRow("CH3 then CH6") << "ChannelHighlight" << QStringList{"CH3", "CH6"} << "CH6"
                                      << "CH6";
        QTest::newRow("CH0 twice stays closed")
            << "ChannelHighlight" << QStringList{"CH0", "CH0"} << "CH0"
            << "CH0";
        QTest::newRow("clamp fitted") << "ClampHighlight" << QStringList{"ClampJumper"} << ""
                                      << "Clamp Installed";
        QTest::newRow("clamp fitted and removed")
            << "ClampHighlight" << QStringList{"ClampJumper", "ClampJumper"} << ""
            << "Clamp not Installed";
    }

    void spaceIsAClick() {
        QFETCH(QString, spotName);
        QFETCH(QStringList, jumpers);
        QFETCH(QString, closed);
        QFETCH(QString, boxText);
        TPopupForm* popup = openPopup(spotName);
        QVERIFY(popup);
        auto* box = popup->findChild<QComboBox*>(spotName == "ChannelHighlight" ? "ChannelBox"
                                                                                : "ClampBox");
        for (const QString& name : jumpers) {
            auto* j = popup->findChild<TTwoJumper*>(name);
            // Reached by Tab as a user would, from the box above it.
            box->setFocus(Qt::TabFocusReason);
            for (int i = 0; i < 10 && popup->focusWidget() != j; ++i)
                key(popup, Qt::Key_Tab);
            QCOMPARE(popup->focusWidget(), j);
            key(popup, Qt::Key_Space);
        }
        QCOMPARE(closedJumpers(*page_), closed);
        QCOMPARE(box->currentText(), boxText);
        if (spotName == "ClampHighlight")
            QCOMPARE(page_->ClampJumper->Closed(), boxText == "Clamp Installed");
    }

    void clickLeavesTheFocus() {
        TPopupForm* popup = openPopup("ChannelHighlight");
        QVERIFY(popup);
        page_->ChannelBox->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(page_->CH[2], Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(page_->CH[2]->Closed());
        QCOMPARE(nameOf(popup->focusWidget()), QStringLiteral("ChannelBox"));
    }

    void focusedJumperShowsAFrame() {
        TPopupForm* popup = openPopup("ChannelHighlight");
        QVERIFY(popup);
        TTwoJumper* j = page_->CH[3];
        const QObjectList stack = page_->ChannelPanel->children();
        page_->ChannelBox->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(popup->focusWidget() != j);
        const QImage without = j->grab().toImage();
        const QImage glyph = j->turnedSurface();
        QVERIFY(!glyph.isNull());
        j->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(popup->focusWidget() == j);
        const QImage with = j->grab().toImage();
        QCOMPARE(j->turnedSurface(), glyph); // the glyph itself is untouched
        QCOMPARE(with.size(), without.size());
        // The frame runs round the edge; the shunt cap in the middle stays as it was.
        int edgeChanges = 0;
        for (int x = 0; x < with.width(); ++x)
            for (int y : {0, 1, with.height() - 2, with.height() - 1})
                edgeChanges += with.pixel(x, y) != without.pixel(x, y);
        QVERIFY2(edgeChanges > with.width(), qPrintable(QString::number(edgeChanges)));
        const QPoint middle(with.width() / 2, with.height() / 2);
        QCOMPARE(with.pixel(middle), without.pixel(middle));
        // On screen the whole frame shows, also where the next jumper overlaps this one.
        const QImage panel = page_->ChannelPanel->grab().toImage();
        const QColor frame = j->palette().color(QPalette::Highlight);
        for (int y = j->y() + 2; y < j->y() + j->height() - 2; y += 4) {
            QCOMPARE(panel.pixelColor(j->x(), y), frame);                  // left edge
            QCOMPARE(panel.pixelColor(j->x() + j->width() - 1, y), frame); // right edge
        }
        page_->ChannelBox->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(j->grab().toImage(), without);
        QCOMPARE(page_->ChannelPanel->children(), stack); // back in its place in the stack
    }

    void escapeClosesAsDone_data() {
        QTest::addColumn<QString>("focusOn");
        QTest::newRow("on a jumper") << "CH5";
        QTest::newRow("on the text box") << "StatusMemo";
        QTest::newRow("on Previous") << "PreviousButton";
    }

    void escapeClosesAsDone() {
        QFETCH(QString, focusOn);
        TBoardHighlight* h = spot("ChannelHighlight");
        TPopupForm* popup = openPopup("ChannelHighlight");
        QVERIFY(popup);
        QVERIFY(h->isPinned());
        QAction* entry = page_->findChild<QAction*>(QStringLiteral("CurrentInputs1"));
        QVERIFY(entry && entry->isChecked());
        popup->findChild<QWidget*>(focusOn)->setFocus(Qt::TabFocusReason);
        key(popup, Qt::Key_Escape);
        QTRY_VERIFY(popup->isHidden());
        QVERIFY(!entry->isChecked()); // as Done: the entry unchecked, the spot unlit
        QVERIFY(!h->isLit());
    }

    void wizardButtonsByKeyboard() {
        page_->CardBase = 0x300;
        QStringList order;
        QList<QWidget*> between; // reached between Quit and Prev
        QStringList unusable;    // focused while hidden or disabled
        int passes = 0;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (++passes != 3)
                return;
            QWidget* page = page_.get();
            order << nameOf(page->focusWidget()); // where the wizard put it
            // Round once: from Next to Prev.
            while (order.size() < 15 && (order.size() == 1 || order.last() != "Prev")) {
                key(page, Qt::Key_Tab);
                order << nameOf(page->focusWidget());
                QWidget* f = page->focusWidget();
                if (f && (!f->isVisible() || !f->isEnabled()))
                    unusable << nameOf(f);
                if (order.size() > 2 && order.last() != "Prev")
                    between << f;
            }
            // Quit by the keyboard: Tab to it and press Space.
            for (int i = 0; i < 15 && nameOf(page->focusWidget()) != "Quit"; ++i)
                key(page, Qt::Key_Tab);
            key(page, Qt::Key_Space);
        });
        poll.start();
        page_->CalibButtonClick(page_->CalibButton);
        poll.stop();
        QVERIFY2(order.size() >= 3, qPrintable(order.join(' ')));
        QCOMPARE(order.mid(0, 2), (QStringList{"Next", "Quit"}));
        QCOMPARE(order.last(), QStringLiteral("Prev"));
        // In between, the verdict panel's buttons to the right, in reading order: top to
        // bottom, left to right on a row.
        QVERIFY(!between.isEmpty());
        QVERIFY2(unusable.isEmpty(), qPrintable(unusable.join(' ')));
        for (int i = 0; i < between.size(); ++i) {
            QWidget* w = between[i];
            QVERIFY2(page_->CalibrationPanel->isAncestorOf(w), qPrintable(nameOf(w)));
            if (i > 0) {
                const QPoint a = between[i - 1]->pos(), b = w->pos();
                QVERIFY2(a.y() < b.y() || (a.y() == b.y() && a.x() < b.x()),
                         qPrintable(order.join(' ')));
            }
        }
        QCOMPARE(page_->CurrentStep, 6); // Quit pressed from the keyboard ended the wizard
        QWidget* f = QApplication::focusWidget();
        QVERIFY2(!f || f->isVisible(), qPrintable(nameOf(f)));
        QWidget* kept = page_->focusWidget();
        QVERIFY2(!kept || kept->isVisible(), qPrintable(nameOf(kept)));
    }
};

QTEST_MAIN(tst_KeyboardAccess)
#include "tst_KeyboardAccess.moc"
