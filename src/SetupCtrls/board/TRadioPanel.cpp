/*
 * Paints an option panel in its colour, with an optional bevel, and keeps the radio rule among its
 * jumpers. SelectJumper closes only the given jumper and opens every other one. It reports through
 * OnRadioChange and then radioChanged, but only when some jumper's state actually changed.
 */
#include "TRadioPanel.h"

#include "DesignMode.h"
#include "TTwoJumper.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

TRadioPanel::TRadioPanel(QWidget* parent)
    : QWidget(parent), color_(QApplication::palette().color(QPalette::Button)) {
    resize(194, 100);
    setVisible(false);
}

void TRadioPanel::setFinalAnchors(toolkit::Anchors value) {
    // The anchors reach the AnchorKeeper only while the panel is in a popup; otherwise they are
    // just stored.
    if (InPopup)
        toolkit::AnchorKeeper::setAnchors(this, value);
    finalAnchors_ = value;
}

void TRadioPanel::setColor(const QColor& value) {
    if (color_ == value)
        return;
    color_ = value;
    update();
}

void TRadioPanel::setBevelOuter(TBevelCut value) {
    if (bevelOuter_ == value)
        return;
    bevelOuter_ = value;
    update();
}

void TRadioPanel::SelectJumper(TTwoJumper* jumper) {
    bool changed = false;
    // Only direct children of exactly class TTwoJumper count. Passing nullptr, or a jumper from
    // another panel, opens them all.
    for (QObject* child : children()) {
        if (!isExactClass(child, "TTwoJumper"))
            continue;
        auto* j = static_cast<TTwoJumper*>(child);
        const bool target = j == jumper;
        if (j->Closed() != target)
            changed = true;
        j->setClosed(target);
    }
    // Selecting the jumper that is already the only closed one fires nothing.
    if (!changed)
        return;
    if (OnRadioChange)
        OnRadioChange(jumper);
    emit radioChanged(jumper);
}

void TRadioPanel::paintEvent(QPaintEvent*) {
    // Placed in the designer it is drawn until its first paint, then stays hidden there too, so
    // the form stores it hidden as the program shows it.
    if (!designHidden_ && toolkit::inDesignMode(this)) {
        setVisible(false);
        designHidden_ = true;
    }
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (bevelOuter_ != bvNone) {
        QStyleOptionFrame opt;
        opt.initFrom(this);
        // bvRaised draws the frame raised and bvLowered draws it sunken.
        opt.state |= bevelOuter_ == bvRaised ? QStyle::State_Raised : QStyle::State_Sunken;
        opt.lineWidth = 1;
        style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
    }
}
