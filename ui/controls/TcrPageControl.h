#pragma once
#include "ui/style/BtnImageList.h"
#include "ui/style/NotifyEvent.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

enum TcrTabOrientation { toTop, toBottom };

class QScrollArea;

class TcrCustomPageControl;

// A tab strip drawn by the control itself along its top or bottom edge. Tabs keep their natural
// width (caption plus margins) while they fit; the rest share what is left. A click or the tab's
// accelerator (Alt with the "&" letter of its caption) selects a tab: OnChanging may refuse it,
// then OnChange and OnClick fire. With AutoMove the selected tab can be dragged to another place.
// An index outside the tab list throws "List index out of bounds (%d)" before anything changes.
// Main thread only.
class TcrCustomTabControl : public QWidget
{
    Q_OBJECT
public:
    using TTabChangingEvent = std::function<void(QObject* Sender, int NewIndex, bool& AllowChange)>;
    using TTabMovedEvent = std::function<void(QObject* Sender, int OldIndex, int NewIndex)>;
    using TTabGetImageEvent = std::function<void(QObject* Sender, int TabIndex, int& ImageIndex)>;

    explicit TcrCustomTabControl(QWidget* Parent = nullptr);

    // The tab list.
    int TabCount() const { return static_cast<int>(FTabs.size()); }
    QString TabCaption(int Index) const;
    void AddTab(const QString& Caption);
    void InsertTab(int Index, const QString& Caption);
    void DeleteTab(int Index);
    void SetTabCaption(int Index, const QString& Caption);
    void ClearTabs();

    int TabIndex() const { return FTabIndex; }
    void SetTabIndex(int Index);
    // The next (Direction true) or previous tab, wrapping; nothing with fewer than two tabs.
    void SelectNext(bool Direction);
    int TabHeight() const { return FTabHeight; }
    TcrTabOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TcrTabOrientation Value);
    bool TabHidden() const { return FTabHidden; }
    void SetTabHidden(bool Value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value);
    int TabMargin() const { return FTabMargin; }
    void SetTabMargin(int Value);
    QColor BackColor() const { return FBackColor; }
    void SetBackColor(const QColor& Value);
    QColor BackTextColor() const { return FBackTextColor; }
    void SetBackTextColor(const QColor& Value);
    // Tab images, drawn before the captions; borrowed, forgotten when the list is destroyed.
    TBtnImageList* Images() const { return FImages; }
    void SetImages(TBtnImageList* Value);
    bool AutoMove() const { return FAutoMove; }
    void SetAutoMove(bool Value);

    // One width per tab, or none when no tab fits (fewer pixels than tabs). Tabs whose natural
    // width fits the share keep it; the others share the rest, the first ones a pixel wider.
    // Squeezed receives the indices of the tabs that had to share.
    std::vector<int> GetTabWidths(std::vector<int>* Squeezed = nullptr) const;
    // The natural width of a tab: caption plus margins.
    virtual int NaturalTabWidth(int Index) const;
    QRect StripRect() const;
    QRect TabArea() const;
    QRect GetTabRect(int Index) const;
    int TabAtPos(QPoint Point) const;
    // The area left for the pages and other children.
    QRect PageRect() const;

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TTabMovedEvent OnMoved;
    TNotifyEvent OnTabDrag;
    TTabGetImageEvent OnGetImage;

protected:
    struct TTab
    {
        QString Caption;
        QObject* Object = nullptr;
    };

    virtual bool IsTabEnabled(int Index) const;
    // The image of a tab, -1 for none: OnGetImage decides.
    virtual int GetTabImageIndex(int Index) const;
    virtual bool CanChange(int NewIndex);
    virtual void DoTabMoved(int OldIndex, int NewIndex);
    virtual void DoTabDrag();
    virtual QColor TabColor() const;
    // The pages' area changed: children are laid out again.
    virtual void Realign() {}

    // The tab list with objects, for the page control; no TabIndex adjustment.
    void InsertTabObject(int Index, const QString& Caption, QObject* Object);
    int IndexOfTabObject(const QObject* Object) const;
    QObject* TabObject(int Index) const;
    void SetTabIndexDirect(int Index) { FTabIndex = Index; }
    void RepaintOrRealign(int Count);

    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;

    std::vector<TTab> FTabs;

private:
    void PaintTab(QPainter& Painter, int Index, const QRect& Rect, bool Selected);
    void UpdateTabHeight();
    void UpdateShortcuts();
    void RefreshMoveWidths();
    int TabAtPosIn(QPoint Point, const std::vector<int>& Widths) const;

    TcrTabOrientation FOrientation = toTop;
    int FLeftMargin = 5;
    int FRightMargin = 5;
    int FTabMargin = 4;
    int FTabIndex = -1;
    int FTabHeight = 0;
    QColor FBackTextColor;
    QColor FBackColor;
    bool FAutoMove = false;
    std::vector<int> FAMList;  // tab widths remembered for dragging while AutoMove is on
    bool FStarted = false;
    QPoint FStartedPoint;
    bool FTabHidden = false;
    std::vector<int> FShortcutIds;
    QPointer<TBtnImageList> FImages;
};

// One page of a page control; its tab shows its caption while TabVisible is on. Only the active
// page is visible. The page is a scroll box: controls go on its Client(), which fills the page
// while its content fits and scrolls where the content is larger than the page (the content's
// extent is the client layout's minimum size, or without a layout the rectangle that holds
// every control placed on the client).
class TcrPage : public QWidget
{
    Q_OBJECT
public:
    explicit TcrPage(TcrCustomPageControl* PageControl = nullptr, const QString& Caption = QString());
    ~TcrPage() override;

    // The parent of the page's controls.
    QWidget* Client() const { return FClient; }
    QScrollArea* ScrollBox() const { return FScroll; }
    // The control docked into this page, none for an ordinary page.
    QWidget* DockedControl() const { return FDocked; }

    TcrCustomPageControl* PageControl() const { return FPageControl; }
    // Detaches the page from its control and attaches it to Value (or none).
    void SetPageControl(TcrCustomPageControl* Value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TcrCustomPageControl;
    // The scroll box fills the page, inside the frame when the control draws one.
    void PlaceScrollBox();
    // Without a layout, the client is at least as large as the rectangle of its controls.
    void UpdateClientExtent();

    TcrCustomPageControl* FPageControl = nullptr;
    QString FCaption;
    bool FTabVisible = true;
    int FImageIndex = -1;
    QScrollArea* FScroll;             // child, fills the page
    QWidget* FClient;                 // the scroll box's content
    QPointer<QWidget> FDocked;        // a docked control, on the client
    QVariant FSaveMode;               // the docked control's "DragMode" before it was docked
    QVariant FSaveDS;                 // and its "DockSite"
};

// The tab strip bound to pages: each visible tab stands for a page, the selected tab's page is
// shown in the rest of the control. Main thread only.
class TcrCustomPageControl : public TcrCustomTabControl
{
    Q_OBJECT
public:
    explicit TcrCustomPageControl(QWidget* Parent = nullptr);
    ~TcrCustomPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Throws "List index out of bounds (%d)" outside the page list.
    TcrPage* GetPage(int Index) const;
    TcrPage* ActivePage() const { return FPage; }
    // A page of another control, or the active one, changes nothing; none hides the active page
    // and selects no tab.
    void SetActivePage(TcrPage* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    bool ShowFrame() const { return FShowFrame; }
    void SetShowFrame(bool Value);

    // Docking: while DockSite is on, another control may be docked in and gets a page of its own.
    bool DockSite() const { return FDockSite; }
    void SetDockSite(bool Value) { FDockSite = Value; }
    // Whether Control may dock at Point (in this control's coordinates): the control is a dock
    // site, Control is not docked here yet and Point lies on the tab strip.
    bool CanDock(const QWidget* Control, QPoint Point) const;
    // The rectangle a dragged control would take: the whole control, in global coordinates.
    QRect DockRect() const;
    // Docks Control into a new page of its own (owned by this control): the page's caption is
    // the control's title up to its first line break, the control's "DragMode" and "DockSite"
    // properties are kept in the page and DragMode becomes manual (0), the control fills the
    // page, and the page becomes active while the control is visible (its tab is hidden while
    // the control is). Afterwards the page's caption and tab follow the control's title and
    // visibility. Throws when Control is none or already docked here; the page is then freed.
    TcrPage* DockControl(QWidget* Control);
    // Undocks Control: its saved properties come back, it goes to NewParent (a window of its own
    // when none) and its page is freed. Nothing for a control that is not docked here.
    void UndockControl(QWidget* Control, QWidget* NewParent = nullptr);
    // A drag of the tab strip leaving it with the active page's docked control: the drag of
    // that control begins here.
    std::function<void(QWidget* Control)> OnStartDock;

protected:
    bool IsTabEnabled(int Index) const override;
    int GetTabImageIndex(int Index) const override;
    bool CanChange(int NewIndex) override;
    void DoTabMoved(int OldIndex, int NewIndex) override;
    void DoTabDrag() override;
    QColor TabColor() const override;
    void Realign() override;
    // A double click floats the active page's docked control.
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TcrPage;
    void InsertPage(TcrPage* Page);
    void RemovePage(TcrPage* Page);
    void InsertPageTab(TcrPage* Page);
    void DeletePageTab(TcrPage* Page);
    void UpdateTab(TcrPage* Page);
    void ChangeActivePage(TcrPage* Page);
    void MovePage(TcrPage* Page, int NewIndex);

    TcrPage* FPage = nullptr;
    std::vector<TcrPage*> FPages;
    bool FShowFrame = false;
    bool FDestroying = false;
    bool FDockSite = false;
    TcrPage* FNewDockPage = nullptr;    // the page being made for a control docking in
    TcrPage* FUndockingPage = nullptr;  // the page of a control being undocked
};

class TcrPageControl : public TcrCustomPageControl
{
    Q_OBJECT
public:
    using TcrCustomPageControl::TcrCustomPageControl;
};
