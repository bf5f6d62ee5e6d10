// Run-time component names: stem plus the smallest free number, compared without case.
#include "UniqueName.h"

#include <QTest>

class tst_UniqueName : public QObject {
    Q_OBJECT

private slots:
    // Each row lists the names already given to objects under the owner, the stem asked for and
    // the expected result; in "a gap is filled" only Calibration2 is taken, so 1 is still free.
    void smallestFreeNumber_data() {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing taken") << QStringList{} << "Settings"
                                       << "Settings1";
        QTest::newRow("case does not matter") << QStringList{"settings1", "SETTINGS2"} << "Settings"
                                              << "Settings3";
        QTest::newRow("a gap is filled") << QStringList{"Calibration2"} << "Calibration"
                                         << "Calibration1";
        // Calibration1 does not carry the stem CalibrationX, so it is not counted and the result
        // is CalibrationX1.
        QTest::newRow("other stems do not count") << QStringList{"Calibration1"} << "CalibrationX"
                                                  << "CalibrationX1";
        // The empty first name is an unnamed object; DiodeClamp1 sits below it, a grandchild of
        // the owner, and still makes 1 taken.
        QTest::newRow("nested children count") << QStringList{"", "DiodeClamp1"} << "DiodeClamp"
                                               << "DiodeClamp2";
    }

    void smallestFreeNumber() {
        QFETCH(QStringList, taken);
        QFETCH(QString, stem);
        QFETCH(QString, name);
        // The owner is the root passed to the search and is itself left unnamed.
        QObject owner;
        QObject* parent = &owner;
        for (const QString& t : taken) {
            auto* o = new QObject(parent);
            o->setObjectName(t);
            parent = o; // each one below the previous: the whole tree is searched
        }
        QCOMPARE(toolkit::uniqueComponentName(&owner, stem), name);
    }
};

QTEST_APPLESS_MAIN(tst_UniqueName)
#include "tst_UniqueName.moc"
