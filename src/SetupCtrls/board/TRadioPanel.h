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
    Q_PROPERTY(bool RadioEnabled READ radioEnabled WRITE setRadioEnabled)
    Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
    Q_PROPERTY(int MemoHeight READ memoHeight WRITE setMemoHeight)
    Q_PROPERTY(TAnchors FinalAnchors READ finalAnchorSet WRITE setFinalAnchors)
    Q_PROPERTY(TBevelCut BevelOuter READ BevelOuter WRITE setBevelOuter)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };
    Q_ENUM(TBevelCut)
    // The anchors as a form gives them; the same bits as toolkit::Anchor.
    enum TAnchorKind {
        akLeft = toolkit::akLeft,
        akTop = toolkit::akTop,
        akRight = toolkit::akRight,
        akBottom = toolkit::akBottom
    };
    Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
    Q_FLAG(TAnchors)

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
    TAnchors finalAnchorSet() const { return TAnchors(finalAnchors_); }
    bool radioEnabled() const { return RadioEnabled; }
    void setRadioEnabled(bool value) { RadioEnabled = value; }
    QStringList lines() const { return Lines; }
    void setLines(const QStringList& value) { Lines = value; }
    int memoHeight() const { return MemoHeight; }
    void setMemoHeight(int value) { MemoHeight = value; }
    QColor Color() const { return color_; }
    void setColor(const QColor& value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TBevelCut value);

    // The radio rule: the given jumper becomes the only closed TTwoJumper of the panel.
    void SelectJumper(TTwoJumper* jumper);

signals:
    // Emitted with the events of the same names, so a form can connect them.
    void radioChanged(QObject* jumper);
    // Emitted by the popup that shows the panel, with the popup as sender, beside the handlers
    // it took from OnActivate and OnDeactivate.
    void activated(QObject* popup);
    void deactivated(QObject* popup);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    toolkit::Anchors finalAnchors_ = toolkit::kDefaultAnchors;
    QColor color_;
    TBevelCut bevelOuter_ = bvNone;
    bool designHidden_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRadioPanel::TAnchors)
