// The JPEG decoder on the two pictures of the card page and on bad data.
#include "JpegDecoder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegion>
#include <QTest>

class tst_JpegDecoder : public QObject {
    Q_OBJECT

    static QByteArray asset(const char* name) {
        QFile f(QStringLiteral(SETTINGS_ASSETS "/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void decodesTheBoardPhotograph() {
        const QByteArray data = asset("board.jpg");
        QVERIFY(!data.isEmpty());
        QString error;
        const QImage img = toolkit::decodeJpeg(data, &error);
        QVERIFY2(!img.isNull(), qPrintable(error));
        QCOMPARE(img.size(), QSize(595, 364));
        QCOMPARE(img.format(), QImage::Format_RGB32);
        const QColor pcb = img.pixelColor(300, 40); // bare board
        QVERIFY(pcb.green() > pcb.red() + 30 && pcb.green() > pcb.blue() + 30);
        const QColor finger = img.pixelColor(200, 355); // gold edge finger
        QVERIFY(finger.red() > 150 && finger.blue() < 120);
    }

    // The spots glow blue, yellow or red; of these the photograph shows blue and red only where
    // a spot lies over it (the trim pots under the calibration spot), so that no part can be
    // taken for a spot. Gold parts stay: they are duller than the yellow ring.
    void onlyTheSpotsShowTheirColours_data() {
        QTest::addColumn<QString>("colour");
        QTest::newRow("blue") << QStringLiteral("blue");
        QTest::newRow("red") << QStringLiteral("red");
    }

    void onlyTheSpotsShowTheirColours() {
        QFETCH(QString, colour);
        const QImage img = toolkit::decodeJpeg(asset("board.jpg"));
        QCOMPARE(img.size(), QSize(595, 364));
        // The spots on the card page's 600 x 367 board, scaled to the photograph and widened by
        // the 8 x 8 block a JPEG may smear a part's colour over.
        QRegion spots;
        for (const QRect& r :
             {QRect(70, 182, 77, 33), QRect(312, 26, 36, 30), QRect(137, 0, 79, 75)})
            spots += QRectF(r.x() * 595.0 / 600, r.y() * 364.0 / 367, r.width() * 595.0 / 600,
                            r.height() * 364.0 / 367)
                         .toAlignedRect()
                         .adjusted(-8, -8, 8, 8);
        QStringList found;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                const bool blue = c.blue() > c.red() + 40 && c.blue() > c.green() + 40;
                const bool red = c.red() > c.green() + 80 && c.red() > c.blue() + 80;
                if ((colour == "blue" ? blue : red) && !spots.contains(QPoint(x, y)) &&
                    found.size() < 5)
                    found << QString("(%1, %2)").arg(x).arg(y);
            }
        QVERIFY2(found.isEmpty(), qPrintable(colour + " at " + found.join(' ')));
    }

    void decodesTheTrimPotPicture() {
        QString error;
        const QImage img = toolkit::decodeJpeg(asset("trimpots.jpg"), &error);
        QVERIFY2(!img.isNull(), qPrintable(error));
        QCOMPARE(img.size(), QSize(78, 60));
        for (int x : {11, 37, 63}) { // the three pots stand under the marker's places
            const QColor pot = img.pixelColor(x, 30);
            QVERIFY2(pot.blue() > pot.red() + 60, qPrintable(QString::number(x)));
        }
        const QColor ground = img.pixelColor(24, 30);
        QVERIFY(ground.green() > ground.blue() && ground.red() < 60);
    }

    void badDataIsAnError_data() {
        QTest::addColumn<QByteArray>("data");
        const QByteArray board = asset("board.jpg");
        QByteArray garbage(4096, '\0');
        QRandomGenerator rng(42);
        for (char& c : garbage)
            c = char(rng.bounded(256));
        QByteArray corrupt = board;
        for (qsizetype i = 2000; i < 2400; ++i)
            corrupt[i] = char(0xFF);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("start marker only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("header cut short") << board.left(100);
        QTest::newRow("truncated progressive scan") << board.left(board.size() / 2);
        QTest::newRow("garbage") << garbage;
        QTest::newRow("corrupt segment") << corrupt;
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n0000", 12);
    }

    void badDataIsAnError() {
        QFETCH(QByteArray, data);
        QString error;
        const QImage img = toolkit::decodeJpeg(data, &error);
        QVERIFY(img.isNull());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_JpegDecoder)
#include "tst_JpegDecoder.moc"
