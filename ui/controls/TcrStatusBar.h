#pragma once
#include "ui/style/BtnImageList.h"
#include "ui/style/NotifyEvent.h"

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QSizeGrip;

class TcrStatusBar;

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
enum TStatusPanelStyle { psText, psOwnerDraw };
// Reading order: right to left (and alignment mirrored) only where the locale reads right to
// left.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Whether the locale (QLocale's default) reads right to left.
bool MiddleEastLocale();

// One part of the status bar. Its width is fixed (clamped into MinWidth .. MaxWidth), follows its
// text (AutoWidth) or is a share of what the other panels leave (AutoSize). Colour and font
// follow the bar until they are set. A control given to the panel is kept over its part.
class TStatusPanelPro
{
public:
    // A click on the panel; the panel is the sender.
    using TPanelEvent = std::function<void(TStatusPanelPro* Panel)>;
    // A context-menu request at Pos (bar coordinates); Handled set keeps the menus away.
    using TContextPopupEvent = std::function<void(TStatusPanelPro* Panel, QPoint Pos, bool& Handled)>;

    explicit TStatusPanelPro(TcrStatusBar* Bar);
    virtual ~TStatusPanelPro() = default;
    TStatusPanelPro(const TStatusPanelPro&) = delete;
    TStatusPanelPro& operator=(const TStatusPanelPro&) = delete;

    int Index() const;
    QString Text() const { return FText; }
    void SetText(const QString& Value);
    // Shown as text over the panel, in place of the bar's own tool tip.
    QString Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    int Width() const { return FWidth; }
    // Ignored while AutoSize or AutoWidth is on; clamped into MinWidth .. MaxWidth.
    void SetWidth(int Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value);
    bool AutoWidth() const { return FAutoWidth; }
    void SetAutoWidth(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value);
    TStatusPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel Value);
    TStatusPanelStyle Style() const { return FStyle; }
    void SetStyle(TStatusPanelStyle Value);
    QColor Color() const;
    void SetColor(const QColor& Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    QFont Font() const;
    // Takes the font's attributes and keeps the panel's font colour.
    void SetFont(const QFont& Value);
    // The colour of the panel's text, part of its font: follows the bar while ParentFont is on.
    QColor FontColor() const;
    void SetFontColor(const QColor& Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool Value);
    // Right-to-left reading: a right-to-left locale and a mode other than left to right;
    // mirrored alignment: such a locale and bdRightToLeft.
    bool UseRightToLeftReading() const;
    bool UseRightToLeftAlignment() const;
    QWidget* Control() const { return FControl; }
    // The control's parent becomes the bar; another panel carrying it lets it go.
    void SetControl(QWidget* Value);
    // Image of the bar's Images drawn before the text; -1 for none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }

    // Copies Text, AutoSize, AutoWidth, MinWidth, MaxWidth, Width, Color, ParentColor,
    // Alignment, Bevel, BiDiMode, ParentBiDiMode, Font (with its colour), ParentFont, Style,
    // Hint, ImageIndex, PopupMenu, OnClick and OnDblClick of Source, in that order; not
    // Control, Indent or OnContextPopup.
    void Assign(const TStatusPanelPro& Source);
    // OnContextPopup, when assigned.
    virtual void DoContextPopup(QPoint Pos, bool& Handled);

    TPanelEvent OnClick;
    TPanelEvent OnDblClick;
    TContextPopupEvent OnContextPopup;

private:
    friend class TcrStatusBar;
    void Changed(bool AllPanels);

    TcrStatusBar* FStatusBar;
    QString FText;
    QString FHint;
    int FWidth = 50;
    int FMinWidth = 0;
    int FMaxWidth = 10000;
    bool FAutoWidth = false;
    bool FAutoSize = false;
    QColor FColor;
    bool FParentColor = true;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    TStatusPanelBevel FBevel = pbLowered;
    QFont FFont;
    QColor FFontColor;
    bool FParentFont = true;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    int FIndent = 0;
    int FImageIndex = -1;
    TStatusPanelStyle FStyle = psText;
    QPointer<QWidget> FControl;
    QPointer<QMenu> FPopupMenu;
};

// The status bar at the bottom of a window: panels side by side, each drawn by the bar (or by
// OnDrawPanel for owner-drawn panels), or one simple part showing SimpleText. At most 128 panels
// become parts. With AutoHint the application's status tips go to the panel AutoHintPanelIndex
// (or the simple text). Main thread only.
class TcrStatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxParts = 128;
    static constexpr int kSizeGripWidth = 16;

    using TDrawPanelEvent = std::function<void(TcrStatusBar* Sender, TStatusPanelPro* Panel, QPainter& Painter, const QRect& Rect)>;

    explicit TcrStatusBar(QWidget* Parent = nullptr);
    ~TcrStatusBar() override;

    TStatusPanelPro* AddPanel();
    TStatusPanelPro* Panel(int Index) const { return FPanels.at(Index).get(); }
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    void ClearPanels();

    QString SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString& Value);
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool Value);
    bool AutoHint() const { return FAutoHint; }
    void SetAutoHint(bool Value);
    int AutoHintPanelIndex() const { return FAutoHintPanelIndex; }
    // Taken only when it names an existing panel.
    void SetAutoHintPanelIndex(int Value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& Value);
    // Panel images; borrowed, forgotten when the list is destroyed.
    TBtnImageList* Images() const { return FImages; }
    void SetImages(TBtnImageList* Value);
    // The reading order, taken by the panels whose ParentBiDiMode is on.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    // The bar's context menu, shown where the panel under the mouse has none; borrowed.
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }
    // Whether the size grip shows: SizeGrip is on and the bar's window can be resized.
    bool SizeGripShown() const;
    // Mirrors the panels (each takes the settings of its mirror panel); the new last panel gets
    // the old first one's width, the new first panel the width the old last one took. Not in
    // simple mode and not without panels. AllLevels changes nothing more: panels hold no
    // children to flip.
    void FlipChildren(bool AllLevels);

    // The panel widths as laid out now, and the right edges of the parts (-1 for the last, which
    // reaches the right end).
    std::vector<int> ComputePanelWidths() const;
    std::vector<int> PartEdges() const;
    QRect PartRect(int Index) const;
    // The rectangle panel Index is painted in: its part within the border, the last panel less
    // the room of the size grip while SizeGrip is on. Empty for an index that is no part.
    QRect PanelRect(int Index) const;
    TStatusPanelPro* PanelAt(QPoint Point) const;
    // Shows an application hint as AutoHint does: line breaks become blanks; OnHint, when
    // assigned, replaces the display.
    void ShowApplicationHint(const QString& Hint);
    // Lays the panels out again and places their controls.
    void UpdatePanels();

    TDrawPanelEvent OnDrawPanel;
    TNotifyEvent OnHint;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    QSize sizeHint() const override;

protected:
    virtual void DrawPanel(QPainter& Painter, TStatusPanelPro* Panel, const QRect& Rect);

    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TStatusPanelPro;
    void PlaceControl(TStatusPanelPro* Panel);
    void WatchWindow();

    std::vector<std::unique_ptr<TStatusPanelPro>> FPanels;
    QString FSimpleText;
    bool FSimplePanel = false;
    bool FSizeGrip = true;
    bool FUseSystemFont = true;
    bool FAutoHint = false;
    int FAutoHintPanelIndex = 0;
    QColor FColor;
    QSizeGrip* FGrip;
    TStatusPanelPro* FMousePanel = nullptr;
    QPointer<QWidget> FWatchedWindow;
    QPointer<TBtnImageList> FImages;
    QPointer<QMenu> FPopupMenu;
    TBiDiMode FBiDiMode = bdLeftToRight;
    // The width of a panel's image and its gap, 0 without one.
    int ImageSpace(const TStatusPanelPro* Panel) const;
};
