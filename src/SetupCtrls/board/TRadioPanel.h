#pragma once
// One option group of the card: its jumpers, labels and boxes, the text shown under it in its
// popup, and the settings the popup builder reads.

#include "AnchorKeeper.h"
#include "SetupEvents.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class TTwoJumper;

class TRadioPanel : public QWidget {
    Q_OBJECT
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };

    explicit TRadioPanel(QWidget* parent = nullptr);

    bool RadioEnabled = false;
    TRadioPanelChangeEvent OnRadioChange;
    QStringList Lines;
    int MemoHeight = 58;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    bool InPopup = false;

    toolkit::Anchors FinalAnchors() const { return finalAnchors_; }
    void setFinalAnchors(toolkit::Anchors value);
    QColor Color() const { return color_; }
    void setColor(const QColor& value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TBevelCut value);

    // The radio rule: the given jumper becomes the only closed TTwoJumper of the panel.
    void SelectJumper(TTwoJumper* jumper);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    toolkit::Anchors finalAnchors_ = toolkit::kDefaultAnchors;
    QColor color_;
    TBevelCut bevelOuter_ = bvNone;
};
