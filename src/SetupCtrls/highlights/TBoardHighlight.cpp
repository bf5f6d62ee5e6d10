/*
 * Runs the ring spot over the card photograph. It looks up each kind's colour and opacities,
 * enforces the radio-panel rules, builds the idle, hot and bright looks from whatever lies beneath
 * the spot, and spreads pointer, pin and activation changes to linked highlights. Linked
 * highlights are siblings with the same parent, title and kind. A `linked` or `propagate` flag
 * keeps each fan-out one level deep. The first paint outside the designer builds the looks, takes
 * the board image's menu bar and adds the menu entry. Later paints only rebuild the looks when the
 * device-pixel mapping changes.
 */
#include "TBoardHighlight.h"

#include "DesignMode.h"
#include "RingShade.h"
#include "SetupMouse.h"
#include "TBoardHighlightKind.h"
#include "TBoardImage.h"
#include "TPopupForm.h"
#include "TRadioPanel.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

using highlight_kind::Kind;
using highlight_kind::kindOf;

// Any value above htCalibration falls back to the Settings entry, so a stray value such as 7 reads
// index 1. The enum is unsigned, so there is no negative case.
const Kind& highlight_kind::kindOf(THighlightType t) {
    // The table is indexed in enum order: Options, Settings, Calibration. Each entry holds the
    // ring colour, the idle, hot and bright opacities, the menu caption, the menu stem, and the
    // top-level captions the kind menu is inserted before.
    static const Kind kinds[3] = {
        {qRgb(0, 0, 255), 0.25f, 0.5f, 1.0f, "&Options", "Options", {"&Help"}},
        {qRgb(255, 255, 0),
         0.5f,
         0.75f,
         1.0f,
         "&Settings",
         "Settings",
         {"&Calibration", "&Options", "&Help"}},
        {qRgb(255, 0, 0), 0.5f, 0.75f, 1.0f, "&Calibration", "Calibration", {"&Options", "&Help"}},
    };
    return kinds[t <= htCalibration ? t : htSettings];
}

namespace {

// Only ASCII letters and underscore count, so accented or other non-ASCII letters are stripped by
// identifierOf.
bool isIdentifierStart(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isIdentifierChar(QChar c) {
    return isIdentifierStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

// type_ starts as htOptions, so setting htSettings here passes the equality guard and fills in the
// ring colour and opacities.
TBoardHighlight::TBoardHighlight(QWidget* parent) : QWidget(parent) {
    resize(65, 65);
    setAttribute(Qt::WA_OpaquePaintEvent); // the chosen look covers the whole spot
    setMouseTracking(true);                // OnMouseMove also while no button is held
    setHighlightType(htSettings);
}

TBoardHighlight::~TBoardHighlight() = default;

QString TBoardHighlight::kindMenuCaption(THighlightType type) {
    return QString::fromLatin1(kindOf(type).menuCaption);
}

void TBoardHighlight::setHighlightType(THighlightType value) {
    if (value == type_)
        return;
    type_ = value;
    const Kind& k = kindOf(value);
    ringColor_ = k.colour;
    idleOpacity_ = k.idle;
    hotOpacity_ = k.hot;
    brightOpacity_ = k.bright;
    update();
}

// A title that is empty or already an identifier comes back unchanged. Otherwise leading
// characters are dropped until a valid start, then every later invalid character is removed. For
// example, "&Jumper 3" loses '&' and then ' ', giving "Jumper3". A title with no letter or
// underscore, such as "123", gives an empty string.
QString TBoardHighlight::identifierOf(const QString& title) {
    auto isIdentifier = [](const QString& s) {
        if (s.isEmpty() || !isIdentifierStart(s[0]))
            return false;
        for (QChar c : s)
            if (!isIdentifierChar(c))
                return false;
        return true;
    };
    if (title.isEmpty() || isIdentifier(title))
        return title;
    QString s = title;
    while (!s.isEmpty() && !isIdentifierStart(s[0]))
        s.remove(0, 1);
    // The index starts at 1 because s[0] is already a valid start. It advances only when a
    // character is kept, since remove shifts the next character into position i.
    for (int i = 1; i < s.size();) {
        if (isIdentifierChar(s[i]))
            ++i;
        else
            s.remove(i, 1);
    }
    return s;
}

void TBoardHighlight::setTitle(const QString& value) {
    if (value == title_)
        return;
    title_ = value;
    // Every '&' is removed, doubled ones included, so the plain title has no mnemonic marks.
    plainTitle_ = QString(value).remove(QLatin1Char('&'));
    identTitle_ = identifierOf(value);
}

bool TBoardHighlight::parentIsBoardImage() const {
    return isExactClass(parentWidget(), "TBoardImage");
}

// This is true for other == this as well, so linkedGroup includes the caller itself.
bool TBoardHighlight::isLinkedTo(const TBoardHighlight* other) const {
    return other->parentWidget() == parentWidget() && other->title_ == title_ &&
           other->type_ == type_;
}

QList<TBoardHighlight*> TBoardHighlight::linkedGroup() const {
    QList<TBoardHighlight*> group;
    if (!parentWidget())
        return group;
    const QObjectList children = parentWidget()->children(); // the count taken at the start
    for (QObject* child : children) {
        if (!isExactClass(child, "TBoardHighlight"))
            continue;
        auto* h = static_cast<TBoardHighlight*>(child);
        if (isLinkedTo(h))
            group.append(h);
    }
    return group;
}

// The whole window is searched by object name, and the first match that inherits TRadioPanel wins.
TRadioPanel* TBoardHighlight::findPanel(const QString& name) const {
    // By the class's name: the designer plugin's copy of the classes has meta-objects of its own.
    for (QObject* o : window()->findChildren<QObject*>(name))
        if (o->inherits("TRadioPanel"))
            return static_cast<TRadioPanel*>(o);
    return nullptr;
}

// RadioPanel is const yet resolves a pending name lazily. Once the named panel exists, the name is
// cleared and the panel is assigned with loading=true, so no designer dialog appears. The name is
// cleared before the assignment, so a refused panel is not looked up again.
TRadioPanel* TBoardHighlight::RadioPanel() const {
    if (!pendingPanel_.isEmpty()) {
        if (TRadioPanel* panel = findPanel(pendingPanel_)) {
            auto* self = const_cast<TBoardHighlight*>(this);
            self->pendingPanel_.clear();
            self->assignRadioPanel(panel, true);
        }
    }
    return radioPanel_;
}

// While unresolved, the stored name is reported, so a saved form keeps it.
QString TBoardHighlight::radioPanelName() const {
    if (TRadioPanel* panel = RadioPanel())
        return panel->objectName();
    return pendingPanel_;
}

void TBoardHighlight::setRadioPanel(const QString& name) {
    pendingPanel_.clear();
    if (name.isEmpty()) {
        assignRadioPanel(nullptr, false);
        return;
    }
    if (TRadioPanel* panel = findPanel(name))
        assignRadioPanel(panel, false);
    else
        pendingPanel_ = name; // a form still being built: the panel comes later
}

void TBoardHighlight::setRadioPanel(TRadioPanel* value) {
    pendingPanel_.clear();
    assignRadioPanel(value, false);
}

// A null value skips the uniqueness check, and only siblings under the same parent are checked.
// Calling other->RadioPanel() may itself resolve that sibling's pending name first.
void TBoardHighlight::assignRadioPanel(TRadioPanel* value, bool loading) {
    if (value == radioPanel_)
        return;
    const bool design = toolkit::inDesignMode(this);
    if (value && parentWidget()) {
        for (QObject* child : parentWidget()->children()) {
            if (child == this || !isExactClass(child, "TBoardHighlight"))
                continue;
            auto* other = static_cast<TBoardHighlight*>(child);
            // A panel is shown by one group of linked highlights only; refused, silently at
            // run time.
            if (other->RadioPanel() == value && !isLinkedTo(other)) {
                if (design)
                    QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(),
                                value->objectName() +
                                    QStringLiteral(" has already been assigned to ") +
                                    other->objectName() + QStringLiteral("."),
                                QMessageBox::Ok, this)
                        .exec();
                return;
            }
        }
    }
    radioPanel_ = value;
    // While a form is built (it shows nothing yet) its stored values are taken as they are.
    if (!design || loading || !isVisible() || !parentWidget())
        return;
    // Each linked sibling whose panel differs is asked about separately. Answering Yes writes its
    // field only; it is not asked onward and is not checked against unlinked siblings.
    const QObjectList children = parentWidget()->children();
    for (QObject* child : children) {
        if (child == this || !isExactClass(child, "TBoardHighlight"))
            continue;
        auto* other = static_cast<TBoardHighlight*>(child);
        if (!isLinkedTo(other) || other->RadioPanel() == value)
            continue;
        QMessageBox ask(QMessageBox::Question, QCoreApplication::applicationName(),
                        objectName() +
                            QStringLiteral("'s RadioPanel property changed. Synchronize linked "
                                           "component ") +
                            other->objectName() + QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        if (ask.exec() == QMessageBox::Yes)
            other->radioPanel_ = value; // directly, without its own checks
    }
}

// Worked example at ratio 1.5 with a spot at x=10 and width 65. With the board at x=1: at=11,
// device(11)=17, device(1)=2, so from=15 and width=device(76)-17=97. With the board at x=0:
// from=15 and width=device(75)-15=98.
QRect TBoardHighlight::deviceArea(const QRect& geometry) const {
    // Each position is scaled and rounded from the window's corner, so at a fractional ratio the
    // spot's place in the board's drawing depends on where the board stands.
    const qreal dpr = devicePixelRatioF();
    const QWidget* top = window();
    const QPoint board =
        parentWidget() ? parentWidget()->mapTo(top, QPoint()) : mapTo(top, QPoint()) - pos();
    const QPoint at = board + geometry.topLeft();
    auto device = [dpr](int v) { return qRound(v * dpr); };
    const QPoint from(device(at.x()) - device(board.x()), device(at.y()) - device(board.y()));
    return QRect(from, QSize(device(at.x() + geometry.width()) - device(at.x()),
                             device(at.y() + geometry.height()) - device(at.y())));
}

// Snapshots the current kind, geometry and photograph into lookSource_, then renders from that
// snapshot. Off a board image, the picture is reset to a null image.
void TBoardHighlight::BuildLooks() {
    LookSource& source = lookSource_;
    source.colour = ringColor_;
    source.idle = idleOpacity_;
    source.hot = hotOpacity_;
    source.bright = brightOpacity_;
    source.geometry = geometry();
    if (auto* board = qobject_cast<TBoardImage*>(parentWidget())) {
        source.picture = board->Picture();
        source.pictureRect = board->PictureRect();
        source.background = board->palette().color(QPalette::Button);
    } else {
        source.picture = QImage();
    }
    makeLooks();
}

// The underlying image comes from one of three sources. The board's live drawing is used while its
// photograph (same cache key) and picture rectangle still match the snapshot. Otherwise the
// snapshot photograph is rendered again. Off a board image, the parent's fill and its own drawing
// are used.
void TBoardHighlight::makeLooks() {
    const LookSource& source = lookSource_;
    const qreal dpr = devicePixelRatioF();
    lookArea_ = deviceArea(source.geometry);
    lookRatio_ = dpr;
    QImage under;
    if (auto* board = qobject_cast<TBoardImage*>(parentWidget())) {
        // The board's own drawing while it still shows what the looks were taken from.
        if (board->Picture().cacheKey() == source.picture.cacheKey() &&
            board->PictureRect() == source.pictureRect)
            under = board->renderDeviceArea(lookArea_, dpr);
        else
            under = TBoardImage::renderPictureArea(source.picture, source.pictureRect,
                                                   source.background, lookArea_, dpr);
    } else {
        QWidget* parent = parentWidget();
        under = QImage(lookArea_.size(), QImage::Format_RGB32);
        under.setDevicePixelRatio(dpr);
        under.fill(parent ? parent->palette().color(QPalette::Window) : QColor(Qt::white));
        // What the parent itself draws under the spot; its other children are not part of it.
        if (parent)
            parent->render(&under, QPoint(), QRegion(source.geometry),
                           QWidget::DrawWindowBackground);
    }
    // Each look is a separate copy, so shading one never marks the others. Only the bright look
    // passes true to ShadeRing.
    idleLook_ = under.copy();
    core::ShadeRing(idleLook_, false, source.colour, source.idle);
    brightLook_ = under.copy();
    core::ShadeRing(brightLook_, true, source.colour, source.bright);
    hotLook_ = under.copy();
    core::ShadeRing(hotLook_, false, source.colour, source.hot);
}

// Both active and lit gives the bright look; exactly one of them gives the hot look; neither gives
// the idle look.
const QImage& TBoardHighlight::currentLook() const {
    if (active_ && lit_)
        return brightLook_;
    if (active_ || lit_)
        return hotLook_;
    return idleLook_;
}

void TBoardHighlight::paintEvent(QPaintEvent*) {
    if (toolkit::inDesignMode(this)) {
        // In the designer the looks follow every change of kind, size or photograph, and no
        // menu entry is made.
        BuildLooks();
        QPainter p(this);
        p.drawImage(QPointF(0, 0), currentLook());
        return;
    }
    // The looks stay as first built, whatever later happens to the kind, size or photograph;
    // only taken again so that they fill the device pixels the spot covers without a seam:
    // on a screen of another ratio, or where the board moved and the rounding went elsewhere.
    if (initialized_ &&
        (devicePixelRatioF() != lookRatio_ ||
         (geometry() == lookSource_.geometry && deviceArea(geometry()) != lookArea_)))
        makeLooks();
    // The rebuild check above is skipped on this first paint because initialized_ is still false.
    // After that, moving or resizing the spot changes geometry away from the snapshot, so only a
    // change of ratio rebuilds the looks.
    if (!initialized_) {
        BuildLooks();
        if (parentIsBoardImage()) {
            menu_ = static_cast<TBoardImage*>(parentWidget())->Menu.data();
            BuildMenus();
        } else {
            menu_ = nullptr;
        }
        initialized_ = true;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), currentLook());
}

void TBoardHighlight::enterEvent(QEnterEvent*) {
    PointerEnter(false);
}

void TBoardHighlight::leaveEvent(QEvent*) {
    PointerLeave(false);
}

void TBoardHighlight::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
    setup_mouse::down(this, event);
}

void TBoardHighlight::mouseMoveEvent(QMouseEvent* event) {
    setup_mouse::move(this, event);
}

// When click_ reports a completed left click inside rect(), Click runs before setup_mouse::up
// delivers the release.
void TBoardHighlight::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect()))
        Click(); // the click comes first, then the button's release
    setup_mouse::up(this, event);
}

// The lit_ guard ends the fan-out: linkedGroup includes this spot, which is already lit. Linked
// spots are called with linked=true, so they do not fan out again.
void TBoardHighlight::PointerEnter(bool linked) {
    if (lit_)
        return;
    lit_ = true;
    update();
    if (CreatePopup)
        ShowPopup();
    if (linked || !parentIsBoardImage())
        return;
    for (TBoardHighlight* h : linkedGroup())
        h->PointerEnter(true);
}

// An unpinned popup is closed, unless the pointer has moved onto it; then it is pinned and set to
// close by itself. A pinned popup is left open.
void TBoardHighlight::PointerLeave(bool linked) {
    if (!lit_)
        return;
    if (popup_ && !pinned_) {
        const QPoint at = QCursor::pos();
        if (popup_->frameGeometry().contains(at)) {
            popup_->FAutoClose = true;
            PinPopup();
            // Straight onto its title bar or border the popup gets no enter, so no leave either.
            popup_->FollowPointerOnFrame(at);
        } else {
            popup_->close();
        }
    }
    if (linked || !parentIsBoardImage())
        return;
    for (TBoardHighlight* h : linkedGroup())
        h->PointerLeave(true);
}

// Order: the OnClick callback, then the clicked signal, then pinning.
void TBoardHighlight::Click() {
    if (OnClick)
        OnClick(this);
    emit clicked();
    PinPopup();
}

// The group loop also reaches this spot, so its popup is activated and focused too. Focus ends on
// the last group member in child order that has a popup.
void TBoardHighlight::PinPopup() {
    if (popup_) {
        pinned_ = true;
        SetMenuChecked(true);
    }
    if (parentIsBoardImage()) {
        for (TBoardHighlight* h : linkedGroup())
            h->PinAndFocusPopup();
    }
}

// Focus goes to the popup's remembered focus widget, or to the popup itself if it has none.
void TBoardHighlight::PinAndFocusPopup() {
    if (!popup_)
        return;
    pinned_ = true;
    SetMenuChecked(true);
    popup_->activateWindow();
    if (QWidget* focus = popup_->focusWidget())
        focus->setFocus();
    else
        popup_->setFocus();
}

// raise() moves a widget to the end of its parent's child list. Each linked sibling that is raised
// therefore leaves index i to the next child, and n shrinks so moved siblings are not visited
// twice. For example, with children [A=this, B, C linked, D], A's raise gives [B, C, D, A]. At
// i=1, C is raised, giving [B, D, A, C] and n=3. The loop then visits D and A and stops.
void TBoardHighlight::SetPopupActive(bool value, bool propagate) {
    active_ = value;
    raise();
    update();
    if (!propagate || !parentIsBoardImage())
        return;
    QWidget* parent = parentWidget();
    int n = int(parent->children().size());
    int i = 0;
    while (i < n) {
        QObject* child = parent->children().at(i);
        if (child != this && isExactClass(child, "TBoardHighlight") &&
            isLinkedTo(static_cast<TBoardHighlight*>(child))) {
            static_cast<TBoardHighlight*>(child)->SetPopupActive(value, false);
            --n; // it moved to the end of the list
        } else {
            ++i;
        }
    }
}
