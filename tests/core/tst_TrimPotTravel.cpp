// The simulated card's trim pots as the bench window turns them, against figures worked out by
// hand: RP1 0.2 mV a step, RP2 0.1 mV, RP3 0.002 % of gain; ten turns of 100 steps.
#include "TrimPotTravel.h"

#include <QTest>

#include <cmath>
#include <set>

class tst_TrimPotTravel : public QObject {
    Q_OBJECT

private slots:
    void positionAndError_data() {
        QTest::addColumn<int>("pot");
        QTest::addColumn<double>("error");
        QTest::addColumn<int>("nil");
        QTest::addColumn<int>("position");
        // RP1: 0.025 V is 125 steps of 0.2 mV.
        QTest::newRow("RP1 +25 mV, nil 500") << 0 << 0.025 << 500 << 625;
        QTest::newRow("RP1 -25 mV, nil 400") << 0 << -0.025 << 400 << 275;
        QTest::newRow("RP1 nil") << 0 << 0.0 << 617 << 617;
        // RP2: -0.012 V is 120 steps of 0.1 mV down.
        QTest::newRow("RP2 -12 mV, nil 500") << 1 << -0.012 << 500 << 380;
        // RP3: 0.4 % of gain is 200 steps of 0.002 %.
        QTest::newRow("RP3 +0.4 %, nil 350") << 2 << 0.004 << 350 << 550;
        // Half a step rounds to the nearer one: 0.00005 V of RP1 is a quarter step.
        QTest::newRow("RP1 a quarter step above 10 mV") << 0 << 0.01005 << 500 << 550;
    }

    void positionAndError() {
        QFETCH(int, pot);
        QFETCH(double, error);
        QFETCH(int, nil);
        QFETCH(int, position);
        QCOMPARE(core::potPosition(pot, error, nil), position);
        // Back from a whole step: the error within half a step of the one set.
        const double step = core::trimPotScale(pot).errorPerStep;
        QVERIFY(std::abs(core::potError(pot, position, nil) - error) <= step / 2 + 1e-12);
    }

    void travel() {
        // Ten turns of 100 steps; end stop to end stop, RP1 trims 0.2 V, RP2 0.1 V, RP3 2 %.
        QCOMPARE(core::kPotSteps, 1000);
        const double spans[3] = {0.2, 0.1, 0.02};
        for (int pot = 0; pot < 3; ++pot)
            QCOMPARE(core::potError(pot, core::kPotSteps, 300) - core::potError(pot, 0, 300),
                     spans[pot]);
    }

    void nilKeepsThePotWithinItsTravel_data() {
        QTest::addColumn<int>("pot");
        QTest::addColumn<double>("error");
        QTest::addColumn<int>("preferred");
        QTest::addColumn<int>("nil");
        QTest::newRow("within reach: kept") << 0 << 0.025 << 500 << 500;
        // +0.1 V is 500 steps: a nil above 500 would put the position past 1000.
        QTest::newRow("RP1 +0.1 V, nil 600: moved to 500") << 0 << 0.1 << 600 << 500;
        QTest::newRow("RP1 -0.1 V, nil 400: moved to 500") << 0 << -0.1 << 400 << 500;
        // +0.19 V is 950 steps: the nil at most 50.
        QTest::newRow("RP1 +0.19 V: nil 50") << 0 << 0.19 << 400 << 50;
        // 0.5 V is 2500 steps, beyond any nil: the preferred one is kept.
        QTest::newRow("RP1 +0.5 V: beyond reach, kept") << 0 << 0.5 << 400 << 400;
    }

    void nilKeepsThePotWithinItsTravel() {
        QFETCH(int, pot);
        QFETCH(double, error);
        QFETCH(int, preferred);
        QFETCH(int, nil);
        QCOMPARE(core::nilFor(pot, error, preferred), nil);
    }

    void cardsFromTheBox() {
        // Spreads: RP1 40 mV (200 steps), RP2 20 mV (200 steps), RP3 0.6 % (300 steps); each
        // pot out by a quarter of that at least.
        const int reach[3] = {200, 200, 300};
        std::mt19937 random(2026);
        std::set<std::tuple<double, double, double>> seen;
        for (int k = 0; k < 200; ++k) {
            const core::BoxCard card = core::cardFromTheBox(random);
            for (int pot = 0; pot < 3; ++pot) {
                const double steps = card.errors[pot] / core::trimPotScale(pot).errorPerStep;
                QVERIFY2(std::abs(steps - std::round(steps)) < 1e-6, "a whole step");
                QVERIFY(std::abs(std::lround(steps)) >= reach[pot] / 4);
                QVERIFY(std::abs(std::lround(steps)) <= reach[pot]);
                QVERIFY(card.nils[pot] >= 350 && card.nils[pot] <= 650);
                // The error a card from the box has is within the pot's travel.
                const int at = core::potPosition(pot, card.errors[pot], card.nils[pot]);
                QVERIFY(at >= 0 && at <= core::kPotSteps);
            }
            seen.insert({card.errors[0], card.errors[1], card.errors[2]});
        }
        QVERIFY(seen.size() > 190); // each run differs
    }
};

QTEST_MAIN(tst_TrimPotTravel)
#include "tst_TrimPotTravel.moc"
