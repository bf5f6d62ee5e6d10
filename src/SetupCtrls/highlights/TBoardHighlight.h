#pragma once
// A glowing ring over one option area of the card photograph. Pointing at it opens its popup,
// clicking pins the popup, and its first paint adds its entry to the main menu.

#include "JumperGlyph.h"
#include "LeftClick.h"
#include "SetupEvents.h"
#include "TRadioPanel.h"

#include <QImage>
#include <QPointer>
#include <QRgb>
#include <QWidget>

class QAction;
class QMenuBar;
class TPopupForm;

class TBoardHighlight : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool CreatePopup READ createPopup WRITE setCreatePopup)
    Q_PROPERTY(THighlightType HighlightType READ HighlightType WRITE setHighlightType)
    // The option panel by its component name.
    Q_PROPERTY(QString RadioPanel READ radioPanelName WRITE setRadioPanel)
    Q_PROPERTY(QString Title READ Title WRITE setTitle)
public:
    enum THighlightType : unsigned char { htOptions = 0, htSettings = 1, htCalibration = 2 };
    Q_ENUM(THighlightType)

    explicit TBoardHighlight(QWidget* parent = nullptr);
    ~TBoardHighlight() override;

    bool CreatePopup = true;
    bool createPopup() const { return CreatePopup; }
    void setCreatePopup(bool value) { CreatePopup = value; }
    THighlightType HighlightType() const { return type_; }
    void setHighlightType(THighlightType value);
    TRadioPanel* RadioPanel() const;
    void setRadioPanel(TRadioPanel* value);
    // A form names the panel; one built later in the form is taken at first use.
    void setRadioPanel(const QString& name);
    QString radioPanelName() const;
    QString Title() const { return title_; }
    void setTitle(const QString& value);
    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    void PointerEnter(bool linked);
    void PointerLeave(bool linked);
    void Click();
    void SetPopupActive(bool value, bool propagate);
    void PinPopup();
    void PinAndFocusPopup();
    void BuildLooks();

    // Popup window
    void ShowPopup();
    void PopupClosed();
    void DoneClick();

    // Menus and navigation
    void BuildMenus();
    void SetMenuChecked(bool value);
    void MenuItemClick(QObject* sender);
    void PreviousButtonClick();
    void NextButtonClick();

    // State, read by the popup and by tests.
    bool isLit() const { return lit_; }
    bool isActive() const { return active_; }
    bool isPinned() const { return pinned_; }
    TPopupForm* popupForm() const { return popup_; }
    QString plainTitle() const { return plainTitle_; }
    QString identTitle() const { return identTitle_; }
    const QImage& idleLook() const { return idleLook_; }
    const QImage& hotLook() const { return hotLook_; }
    const QImage& brightLook() const { return brightLook_; }
    const QImage& currentLook() const;

    static QString identifierOf(const QString& title);
    static QString kindMenuCaption(THighlightType type);

signals:
    // Emitted with the events of the same names, so a form can connect them.
    void clicked();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The panel rules; `loading`: taken from the form being built, so nothing is asked.
    void assignRadioPanel(TRadioPanel* value, bool loading);
    TRadioPanel* findPanel(const QString& name) const;
    bool isLinkedTo(const TBoardHighlight* other) const;
    // Linked highlights among the board image's children, in child order (this one included).
    QList<TBoardHighlight*> linkedGroup() const;
    bool parentIsBoardImage() const;
    QAction* findEntry() const;
    QAction* createEntry(QWidget* owner);
    void navigate(int step);
    // The device pixels a spot at `geometry` covers in its parent as the window paints them.
    QRect deviceArea(const QRect& geometry) const;
    // The looks made from `lookSource_` at the present device pixel ratio.
    void makeLooks();

    THighlightType type_ = htOptions;
    QString title_;
    QPointer<TRadioPanel> radioPanel_;
    QString pendingPanel_; // named by the form, not built yet
    QRgb ringColor_ = 0;
    float idleOpacity_ = 0, hotOpacity_ = 0, brightOpacity_ = 0;
    QImage idleLook_, hotLook_, brightLook_;
    // What the looks were built from: made again from it at another resolution, they stay the
    // looks they were.
    struct LookSource {
        QRgb colour = 0;
        float idle = 0, hot = 0, bright = 0;
        QImage picture; // the board's photograph then (shared with it while it keeps it)
        core::Box pictureRect;
        QColor background;
        QRect geometry; // the spot's place in its parent
    } lookSource_;
    QRect lookArea_;        // where the looks were taken from, in device pixels of the board
    qreal lookRatio_ = 1.0; // and the device pixel ratio
    QString plainTitle_;
    QString identTitle_;
    bool lit_ = false;
    bool active_ = false;
    bool pinned_ = false;
    TPopupForm* popup_ = nullptr;
    QPointer<QMenuBar> menu_;
    bool initialized_ = false;
    toolkit::LeftClick click_;
};

// The kinds as the card page and the menus name them.
using THighlightType = TBoardHighlight::THighlightType;
inline constexpr THighlightType htOptions = TBoardHighlight::htOptions;
inline constexpr THighlightType htSettings = TBoardHighlight::htSettings;
inline constexpr THighlightType htCalibration = TBoardHighlight::htCalibration;
