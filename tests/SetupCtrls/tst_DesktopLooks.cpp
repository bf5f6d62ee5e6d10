// On a screen with window frames and a device pixel ratio (run with several screen configs):
// popups sized overall, frame included, and spots and jumpers drawn at device resolution, lined
// up with the photograph beneath them.
#include "BoardFixture.h"
#include "FontSubstitutes.h"
#include "TMainForm.h"
#include "TTwoJumper.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

namespace {

int device(int v, qreal dpr) {
    return qRound(v * dpr);
}

// A photograph whose every pixel differs from its neighbours, so a shift shows.
QImage pattern() {
    QImage img(595, 364, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x * 3 + y * 11) & 255));
    return img;
}

} // namespace

class tst_DesktopLooks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { toolkit::installFontSubstitutes(); } // the program's fonts

    void popupsAreSizedOverall_data() {
        QTest::addColumn<QSize>("panelSize"); // empty: no panel
        // Overall without a panel; with one, the client size it asks for (+ 58 + 51 high).
        QTest::addColumn<QSize>("size");
        QTest::newRow("no panel: 194 x 141 overall") << QSize() << QSize(194, 141);
        QTest::newRow("narrow panel: 194 wide overall") << QSize(169, 97) << QSize(169, 206);
        QTest::newRow("wide panel: the client fits it") << QSize(250, 120) << QSize(250, 229);
    }

    void popupsAreSizedOverall() {
        QFETCH(QSize, panelSize);
        QFETCH(QSize, size);
        BoardFixture f;
        TRadioPanel* panel = panelSize.isValid()
                                 ? f.panel("P", QRect(QPoint(300, 200), panelSize), {"text"})
                                 : nullptr;
        auto* s = f.spot("&X", QRect(10, 10, 30, 30), panel);
        f.show();
        f.enter(s, f.centre(s));
        TPopupForm* p = s->popupForm();
        QTRY_VERIFY(p->isVisible());
        const QMargins m = p->Frame();
        QVERIFY2(!m.isNull(), "the screen config gives windows a frame");
        const QSize frame(m.left() + m.right(), m.top() + m.bottom());
        QSize want = panel ? size + frame : size;
        want = want.expandedTo(QSize(194, 122));
        QCOMPARE(p->frameGeometry().size(), want);
        QCOMPARE(p->minimumSize(), p->size());
        // The controls follow the client area as laid out.
        const int cw = p->width(), ch = p->height();
        QCOMPARE(p->PopupStatus->geometry(), QRect(0, ch - 19, cw, 19));
        QCOMPARE(p->findChild<QPushButton*>("DoneButton")->geometry(),
                 QRect(cw - 64, ch - 44, 58, 25));
        QCOMPARE(p->findChild<QPlainTextEdit*>("StatusMemo")->geometry(),
                 QRect(6, ch - 44 - 6 - 58, cw - 12, 58));
        if (panel)
            QCOMPARE(panel->geometry(), QRect(QPoint(0, 0), panelSize));
    }

    void spotsAndJumpersAtDeviceResolution() {
        BoardFixture f;
        f.board->setPicture(pattern());
        // Odd places, so that a fractional ratio rounds them.
        auto* s = f.spot("&X", QRect(37, 23, 35, 29));
        auto* panel = f.panel("P", QRect(11, 13, 120, 60));
        panel->setVisible(true);
        auto* j = new TTwoJumper(panel);
        j->setGeometry(17, 9, 34, 18);
        f.show();
        QTRY_VERIFY(!s->idleLook().isNull());
        QApplication::processEvents();
        const qreal dpr = f.window.devicePixelRatioF();

        const QPoint at = s->mapTo(&f.window, QPoint());
        const QSize spotDevice(device(at.x() + s->width(), dpr) - device(at.x(), dpr),
                               device(at.y() + s->height(), dpr) - device(at.y(), dpr));
        QCOMPARE(s->idleLook().size(), spotDevice);
        QCOMPARE(s->idleLook().devicePixelRatio(), dpr);

        // The ring leaves the spot's corners as the photograph: they match what the board
        // paints there, device pixel for device pixel (the window shot with the spot hidden).
        s->hide();
        const QImage shot = f.window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        s->show();
        const QPoint origin(device(at.x(), dpr), device(at.y(), dpr));
        const QImage& look = s->idleLook();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(look.width() - 1, 0), QPoint(0, look.height() - 1),
              QPoint(look.width() - 1, look.height() - 1)}) {
            QCOMPARE(QColor(look.pixel(corner)), QColor(shot.pixel(origin + corner)));
        }

        // A jumper glyph is drawn at device size: the same figure, finer.
        QTRY_VERIFY(!j->turnedSurface().isNull());
        QCOMPARE(j->turnedSurface().size(), QSize(device(34, dpr), device(18, dpr)));
        QCOMPARE(j->turnedSurface().devicePixelRatio(), dpr);
    }

    // Once built, the looks outlive changes of the kind, the size and the photograph; on a screen
    // of another ratio they are made again as the first paint would have made them there: its
    // kind, its opacities, its photograph, at the new resolution.
    void looksKeptFromTheFirstPaint_data() {
        QTest::addColumn<bool>("allChanged"); // else only the kind
        QTest::newRow("kind changed") << false;
        QTest::newRow("kind, size and photograph changed") << true;
    }

    void looksKeptFromTheFirstPaint() {
        QFETCH(bool, allChanged);
        const QList<QScreen*> screens = QGuiApplication::screens();
        QVERIFY2(screens.size() == 2, "the screen config gives a second screen");
        QScreen* other = screens[1];
        const QRect place(37, 23, 35, 29); // odd, so that a fractional ratio rounds it
        BoardFixture f;
        f.board->setPicture(pattern());
        auto* s = f.spot("&X", place);
        f.show();
        QTRY_VERIFY(!s->idleLook().isNull());
        const qreal dpr = f.window.devicePixelRatioF();
        const QImage idle = s->idleLook(), hot = s->hotLook(), bright = s->brightLook();
        s->setHighlightType(htCalibration);
        if (allChanged) {
            s->setGeometry(place.adjusted(3, 1, 10, 8));
            QImage photo(595, 364, QImage::Format_RGB32);
            photo.fill(qRgb(200, 10, 10));
            f.board->setPicture(photo);
        }
        s->repaint();
        QCOMPARE(s->idleLook(), idle);
        QCOMPARE(s->hotLook(), hot);
        QCOMPARE(s->brightLook(), bright);

        // The window moves to the other screen.
        f.window.setScreen(other);
        f.window.move(other->geometry().topLeft() + QPoint(10, 10));
        QTRY_COMPARE(f.window.devicePixelRatioF(), other->devicePixelRatio());
        QVERIFY(other->devicePixelRatio() != dpr);
        s->repaint();
        QTRY_COMPARE(s->idleLook().devicePixelRatio(), other->devicePixelRatio());

        // What a spot of the first kind over the first photograph shows there at its first paint.
        BoardFixture g;
        g.board->setPicture(pattern());
        auto* fresh = g.spot("&X", place);
        g.window.setScreen(other);
        g.window.move(other->geometry().topLeft() + QPoint(10, 10));
        g.show();
        QTRY_VERIFY(!fresh->idleLook().isNull());
        QCOMPARE(fresh->idleLook().devicePixelRatio(), other->devicePixelRatio());
        QCOMPARE(fresh->mapTo(&g.window, QPoint()), f.board->mapTo(&f.window, place.topLeft()));
        QCOMPARE(s->idleLook(), fresh->idleLook());
        QCOMPARE(s->hotLook(), fresh->hotLook());
        QCOMPARE(s->brightLook(), fresh->brightLook());
    }

    // The figures "6  5  4" and "3  2  1" above the channel jumpers each stand over their
    // jumper, measured on the drawn panel: the jumpers CH6 to CH1 are laid out 16 pixels apart
    // from x = 32, 18 wide, so their centres are at 41, 57, 73, 89, 105 and 121.
    void channelDigitsOverTheirJumpers() {
        TMainForm page;
        page.ChannelPanel->show();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const qreal dpr = page.devicePixelRatioF();
        const QImage shot =
            page.ChannelPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.width(), device(page.ChannelPanel->width(), dpr));
        // Ink: the figures are black on the panel's face. Columns with ink in the figures' row
        // (above the jumpers, which start at y = 120), grouped into runs.
        QList<qreal> centres; // in pixels of the panel
        bool inRun = false;
        int runStart = 0;
        const int top = device(page.Label7->y(), dpr), bottom = device(120, dpr);
        for (int x = 0; x <= shot.width(); ++x) {
            bool ink = false;
            for (int y = top; x < shot.width() && y < bottom && !ink; ++y)
                ink = qGray(shot.pixel(x, y)) < 96;
            if (ink && !inRun)
                runStart = x;
            if (!ink && inRun)
                centres << (runStart + x) / 2.0 / dpr;
            inRun = ink;
        }
        // "C H 7" wraps into a column at x = 20 and "C H 0" at x = 133: the runs between them.
        QList<qreal> digits;
        for (qreal c : centres)
            if (c > 32 && c < 130)
                digits << c;
        const QList<qreal> jumpers{41, 57, 73, 89, 105, 121};
        QCOMPARE(digits.size(), jumpers.size());
        for (int i = 0; i < jumpers.size(); ++i)
            QVERIFY2(std::abs(digits[i] - jumpers[i]) <= 1.0,
                     qPrintable(QStringLiteral("figure %1 at %2, its jumper at %3")
                                    .arg(i)
                                    .arg(digits[i])
                                    .arg(jumpers[i])));
    }

    // The board image centres itself on its window's overall size, frame included, not on the
    // client area: with the platform's 2-pixel frame around a client of 1000 x 700, the overall
    // size is 1004 x 704, so a 600 x 367 board stands at ((1004 - 600) / 2, (704 - 367) / 2) =
    // (202, 168) in the client area (centred on the client it would stand at x = 200).
    void boardCentredOnTheOverallSize() {
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("x"));
        auto* board = new TBoardImage(window.centralWidget());
        board->setAutoSize(false);
        board->setGeometry(150, 178, 600, 367);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowHandle()->frameMargins(), QMargins(2, 2, 2, 2));
        QCOMPARE(window.frameGeometry().size(), QSize(1004, 704));
        QTRY_COMPARE(board->pos(), QPoint(202, 168));
    }

    // At any ratio a jumper is the glyph of ratio 1, only finer: the outline is as many device
    // pixels wide as a pixel is, and each pixel of the ratio-1 glyph shows at its place.
    void jumpersAsAtOneOnlyFiner_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("closed");
        QTest::newRow("open, upright") << int(core::otUp) << false;
        QTest::newRow("closed, upright") << int(core::otUp) << true;
        QTest::newRow("open, sideways (CH0..CH7)") << int(core::otLeft) << false;
        QTest::newRow("closed, turned over") << int(core::otDown) << true;
    }

    void jumpersAsAtOneOnlyFiner() {
        QFETCH(int, orientation);
        QFETCH(bool, closed);
        const auto turn = core::TOrientationType(orientation);
        BoardFixture f;
        auto* panel = f.panel("P", QRect(11, 13, 120, 60));
        panel->setVisible(true);
        auto* j = new TTwoJumper(panel);
        j->setOrientation(turn);
        j->setGeometry(core::sideways(turn) ? QRect(17, 9, 18, 34) : QRect(17, 9, 34, 18));
        j->setClosed(closed);
        f.show();
        QTRY_VERIFY(!j->turnedSurface().isNull());
        const qreal dpr = f.window.devicePixelRatioF();
        const QImage glyph = j->turnedSurface().convertToFormat(QImage::Format_RGB32);

        core::JumperLook look;
        look.closed = closed;
        look.background = panel->Color();
        const QImage one = core::turnJumper(core::drawJumperUpright(34, 18, look), turn);
        QCOMPARE(glyph.size(), QSize(device(one.width(), dpr), device(one.height(), dpr)));

        // The outline across the middle of each edge: background, then the pen, then the fill.
        const int pen = std::max(1, qRound(dpr));
        const int inset = closed ? 0 : pen;
        auto blackRun = [&](QPoint from, QPoint step) {
            int n = 0;
            for (QPoint p = from + step * inset;
                 glyph.rect().contains(p) && QColor(glyph.pixel(p)) == Qt::black; p += step)
                ++n;
            return n;
        };
        const int midX = glyph.width() / 2, midY = glyph.height() / 2;
        QCOMPARE(blackRun(QPoint(0, midY), QPoint(1, 0)), pen);
        QCOMPARE(blackRun(QPoint(glyph.width() - 1, midY), QPoint(-1, 0)), pen);
        QCOMPARE(blackRun(QPoint(midX, 0), QPoint(0, 1)), pen);
        QCOMPARE(blackRun(QPoint(midX, glyph.height() - 1), QPoint(0, -1)), pen);

        // Key pixels of the 34 x 18 glyph worked out by hand from its geometry: open, a grey
        // base (1, 1, 33, 17) outlined in black on the background; closed, a maroon cap over
        // all of it outlined in black; yellow pins (8, 6, 14, 12) and (20, 6, 26, 12) in both.
        // Upright (x, y); turned over it is (33 - x, 17 - y), sideways (y, 33 - x). At any
        // ratio the device pixel at the centre of each shows its colour; the outline's own
        // pixels at ratio 1 (at other ratios its width is checked above).
        const QColor grey(128, 128, 128), maroon(128, 0, 0), yellow(255, 255, 0), black(0, 0, 0);
        struct Key {
            QPoint at;
            QColor colour;
            bool outline;
        };
        const QList<Key> keys{
            {{11, 9}, yellow, false},
            {{23, 9}, yellow, false},
            {{17, 9}, closed ? maroon : grey, false},
            {{17, 4}, closed ? maroon : grey, false},
            {{0, 0}, closed ? black : look.background, false},
            {{17, closed ? 0 : 1}, black, true},
            {{17, closed ? 17 : 16}, black, true},
            {{closed ? 0 : 1, 9}, black, true},
            {{closed ? 33 : 32, 9}, black, true},
        };
        for (const Key& key : keys) {
            if (key.outline && dpr != 1.0)
                continue;
            QPoint at = key.at;
            if (turn == core::otDown)
                at = QPoint(33 - at.x(), 17 - at.y());
            else if (turn == core::otLeft)
                at = QPoint(at.y(), 33 - at.x());
            const QPoint device(int((at.x() + 0.5) * dpr), int((at.y() + 0.5) * dpr));
            QVERIFY2(QColor(glyph.pixel(device)) == key.colour,
                     qPrintable(QString("(%1, %2): %3 instead of %4")
                                    .arg(key.at.x())
                                    .arg(key.at.y())
                                    .arg(QColor(glyph.pixel(device)).name(), key.colour.name())));
        }

        // At a whole ratio n above 1 each ratio-1 pixel covers n x n device pixels, and its
        // colour is among them (the rims of the round pins and corners are finer, so not all of
        // them). A fractional ratio has no such blocks; the outline above is what it keeps.
        const int n = int(dpr);
        if (n != dpr || n == 1)
            return;
        int missing = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                bool shown = false;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx)
                        shown = shown || glyph.pixel(n * x + dx, n * y + dy) == one.pixel(x, y);
                missing += !shown;
            }
        QVERIFY2(missing <= 2, qPrintable(QString::number(missing) + " pixels missing"));
        // And at the places of the features: the pins' centres.
        const QPoint pin = core::sideways(turn) ? QPoint(9, 11) : QPoint(11, 9);
        QCOMPARE(glyph.pixel(n * pin), one.pixel(pin));
    }
};

QTEST_MAIN(tst_DesktopLooks)
#include "tst_DesktopLooks.moc"
