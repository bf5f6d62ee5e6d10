/*
 * Builds a main window whose menu bar holds one item per given menu, and a stretched board showing
 * a plain picture in a fixed rectangle. Tests add named radio panels and highlights tied to them.
 * show waits until the window is exposed. enter and leave move the real cursor before sending the
 * event, so code that asks for the pointer's position agrees with the event.
 */
#pragma once
// A small card page: a window with a menu, a board image, option panels and highlights.

#include "TBoardHighlight.h"
#include "TBoardImage.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

struct BoardFixture {
    QMainWindow window;
    TBoardImage* board = nullptr;
    QMenu* file = nullptr;

    explicit BoardFixture(const QStringList& menus = {"&File", "&Help"}) {
        window.setCentralWidget(new QWidget);
        for (const QString& m : menus) {
            QMenu* menu = window.menuBar()->addMenu(m);
            menu->addAction(QStringLiteral("x"));
        }
        board = new TBoardImage(window.centralWidget());
        board->setAutoSize(false);
        // The 595×364 picture is drawn stretched into this 600×367 rectangle.
        board->setGeometry(150, 178, 600, 367);
        board->setStretch(true);
        QImage photo(595, 364, QImage::Format_RGB32);
        photo.fill(qRgb(20, 100, 50));
        board->setPicture(photo);
        board->Menu = window.menuBar();
        window.resize(1000, 700);
    }

    TRadioPanel* panel(const QString& name, QRect geometry, const QStringList& lines = {}) {
        auto* p = new TRadioPanel(window.centralWidget());
        p->setObjectName(name);
        p->setGeometry(geometry);
        p->Lines = lines;
        return p;
    }

    TBoardHighlight* spot(const QString& title, QRect geometry, TRadioPanel* panel = nullptr,
                          THighlightType type = htSettings) {
        auto* h = new TBoardHighlight(board);
        h->setGeometry(geometry);
        h->setHighlightType(type);
        h->setTitle(title);
        h->setRadioPanel(panel);
        return h;
    }

    void show() {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        QApplication::processEvents(); // the board's move after its first paint
    }

    // The platform's notifications, with the pointer really at `at` (screen coordinates).
    static void enter(QWidget* w, QPoint at) {
        QCursor::setPos(at);
        // The local and scene positions are both given in w's own coordinates; the last argument
        // is the screen position.
        QEnterEvent e(w->mapFromGlobal(QPointF(at)), w->mapFromGlobal(QPointF(at)), QPointF(at));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w, QPoint to) {
        QCursor::setPos(to);
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    static QPoint centre(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    static QPoint insidePopup(TPopupForm* p) {
        // Twenty pixels in from the popup's frame corner, past its border and inside it.
        return p->frameGeometry().topLeft() + QPoint(20, 20);
    }
    static QPoint farAway() { return QPoint(2, 760); }
};
