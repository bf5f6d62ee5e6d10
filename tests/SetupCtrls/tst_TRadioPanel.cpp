// The option group panel: its settings and the radio rule.
#include "TRadioPanel.h"
#include "TTwoJumper.h"

#include <QTest>

namespace {

// Behaves like a jumper but is not one by class name.
class TOtherJumper : public TTwoJumper {
    Q_OBJECT
public:
    using TTwoJumper::TTwoJumper;
};

} // namespace

class tst_TRadioPanel : public QObject {
    Q_OBJECT

private slots:
    void constructionDefaults() {
        TRadioPanel p;
        QCOMPARE(p.size(), QSize(194, 100));
        QVERIFY(p.isHidden());
        QCOMPARE(p.BevelOuter(), TRadioPanel::bvNone);
        QVERIFY(p.Lines.isEmpty());
        QCOMPARE(p.MemoHeight, 58);
        QCOMPARE(p.FinalAnchors(), toolkit::akLeft | toolkit::akTop);
        QVERIFY(!p.RadioEnabled);
        QVERIFY(!p.InPopup);
    }

    void finalAnchorsApplyOnlyInThePopup() {
        QWidget popup;
        popup.resize(200, 200);
        auto* p = new TRadioPanel(&popup);
        const toolkit::Anchors all =
            toolkit::akLeft | toolkit::akTop | toolkit::akRight | toolkit::akBottom;
        p->setFinalAnchors(all);
        // Until InPopup is set, the stored anchors are kept for later and only left and top are
        // applied.
        QCOMPARE(toolkit::AnchorKeeper::anchors(p), toolkit::akLeft | toolkit::akTop);
        QCOMPARE(p->FinalAnchors(), all);
        p->InPopup = true;
        p->setFinalAnchors(all);
        QCOMPARE(toolkit::AnchorKeeper::anchors(p), all);
        popup.show(); // a hidden window gets its resize events when shown
        popup.resize(260, 230);
        // Anchored to all four edges, the panel grows by exactly what the popup grew: 260 - 200 =
        // 60 wide and 230 - 200 = 30 high.
        QCOMPARE(p->size(), QSize(194 + 60, 100 + 30)); // anchored to all four edges
    }

    void radioRule_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("fired");
        // Each string gives the three jumpers in order, '1' for closed; clicked is the index of
        // the jumper clicked.
        QTest::newRow("B clicked while A closed") << true << "100" << 1 << "010" << true;
        QTest::newRow("closed A clicked: reopened, states unchanged, still fires")
            << true << "100" << 0 << "100" << true;
        QTest::newRow("all open: closes without firing") << true << "000" << 2 << "001" << false;
        QTest::newRow("rule off: only the jumper toggles") << false << "100" << 1 << "110" << false;
    }

    void radioRule() {
        QFETCH(bool, enabled);
        QFETCH(QString, before);
        QFETCH(int, clicked);
        QFETCH(QString, after);
        QFETCH(bool, fired);
        TRadioPanel panel;
        panel.RadioEnabled = enabled;
        QList<TTwoJumper*> jumpers;
        for (int i = 0; i < 3; ++i) {
            jumpers << new TTwoJumper(&panel);
            // Jumpers are made as children of the panel, which is how the panel finds the group it
            // governs.
            jumpers.last()->setClosed(before[i] == QLatin1Char('1'));
        }
        QObject* sender = nullptr;
        int changes = 0;
        // Counts the radio-change notices and keeps the sender, so the test can tell the jumper
        // was passed on rather than the panel.
        panel.OnRadioChange = [&](QObject* s) {
            ++changes;
            sender = s;
        };
        int clicks = 0;
        // The jumper's own click handler must run exactly once in every row, whether or not the
        // radio rule acts.
        jumpers[clicked]->OnClick = [&](QObject*) { ++clicks; };
        jumpers[clicked]->Click();
        QString states;
        for (TTwoJumper* j : jumpers)
            states += j->Closed() ? '1' : '0';
        QCOMPARE(states, after);
        QCOMPARE(changes, fired ? 1 : 0);
        if (fired)
            QCOMPARE(sender, jumpers[clicked]); // the jumper, not the panel
        QCOMPARE(clicks, 1);
    }

    void onlyExactJumpersTakePart() {
        TRadioPanel panel;
        panel.RadioEnabled = true;
        auto* a = new TTwoJumper(&panel);
        // The rule matches jumpers by exact class name, so this subclass stays closed when a
        // closes.
        auto* other = new TOtherJumper(&panel);
        other->setClosed(true);
        a->Click();
        QVERIFY(a->Closed());
        QVERIFY(other->Closed()); // not a TTwoJumper by class name: left alone
    }
};

QTEST_MAIN(tst_TRadioPanel)
#include "tst_TRadioPanel.moc"
