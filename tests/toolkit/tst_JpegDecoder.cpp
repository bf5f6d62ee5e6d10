// The JPEG decoder on the two pictures of the card page and on bad data.
#include "JpegDecoder.h"

#include <QFile>
#include <QRandomGenerator>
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
