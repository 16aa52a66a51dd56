/*
 * Implements a status bar of up to kMaxParts panels, each a TStatusPanelPro that knows its bar and
 * leaves layout and painting to it. A panel holds text, an image, width rules, colours, a font and
 * a reading direction; several of these are inherited from the bar until set. Each setter calls
 * Changed, which either lays out every panel again or repaints only the panel's own part. The bar
 * computes widths on demand from the panels' rules and turns them into part edges and rectangles.
 * These serve painting, hit testing, embedded controls and tool tips. The bar can also show its
 * window's status tips as simple text or in a chosen panel.
 */
#include "ui/controls/TcrStatusBar.h"

#include "foundation/PlainHint.h"
#include "ui/style/BtnImageList.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QSizeGrip>
#include <QStatusTipEvent>
#include <QToolTip>

bool MiddleEastLocale()
{
    // Right-to-left reading and alignment apply only when the default locale's text direction is
    // right to left, whatever a panel's BiDiMode says.
    return QLocale().textDirection() == Qt::RightToLeft;
}

// ---- panel ----

TStatusPanelPro::TStatusPanelPro(TcrStatusBar* Bar)
    : FStatusBar(Bar)
{
}

int TStatusPanelPro::Index() const
{
    // A linear search that gives -1 when the bar does not hold this panel.
    for (int Index = 0; Index < FStatusBar->PanelCount(); ++Index)
        if (FStatusBar->Panel(Index) == this)
            return Index;
    return -1;
}

void TStatusPanelPro::Changed(bool AllPanels)
{
    // A full layout is needed when a change can alter widths; otherwise only the panel's part is
    // repainted. For index -1, PartRect gives an empty rectangle and nothing repaints.
    if (AllPanels)
        FStatusBar->UpdatePanels();
    else
        FStatusBar->update(FStatusBar->PartRect(Index()));
}

void TStatusPanelPro::SetText(const QString& Value)
{
    if (Value == FText)
        return;
    FText = Value;
    // Text, indent and image affect the width only for auto-width panels, so only those panels
    // trigger a full layout.
    Changed(FAutoWidth);
}

void TStatusPanelPro::SetIndent(int Value)
{
    if (Value == FIndent)
        return;
    FIndent = Value;
    Changed(FAutoWidth);
}

void TStatusPanelPro::SetImageIndex(int Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    Changed(FAutoWidth);
}

void TStatusPanelPro::SetAlignment(Qt::Alignment Value)
{
    FAlignment = Value;
    Changed(false);
}

void TStatusPanelPro::SetBevel(TStatusPanelBevel Value)
{
    FBevel = Value;
    Changed(false);
}

void TStatusPanelPro::SetStyle(TStatusPanelStyle Value)
{
    FStyle = Value;
    Changed(false);
}

void TStatusPanelPro::SetWidth(int Value)
{
    // Auto size and auto width own the width, so explicit widths are ignored for such panels.
    // Example: with a minimum of 20 and a maximum of 100, a request of 150 stores 100.
    if (FAutoSize || FAutoWidth)
        return;
    Value = std::max(FMinWidth, std::min(Value, FMaxWidth));
    if (Value == FWidth)
        return;
    FWidth = Value;
    Changed(true);
}

void TStatusPanelPro::SetMinWidth(int Value)
{
    if (Value == FMinWidth)
        return;
    FMinWidth = Value;
    // Raising the minimum grows a fixed width at once; an auto-width panel is laid out again so
    // its next computed width respects the limit.
    if (!FAutoSize && FWidth < FMinWidth) {
        FWidth = FMinWidth;
        Changed(true);
    } else if (FAutoWidth) {
        Changed(true);
    }
}

void TStatusPanelPro::SetMaxWidth(int Value)
{
    if (Value == FMaxWidth)
        return;
    FMaxWidth = Value;
    if (!FAutoSize && FMaxWidth < FWidth) {
        FWidth = FMaxWidth;
        Changed(true);
    } else if (FAutoWidth) {
        Changed(true);
    }
}

void TStatusPanelPro::SetAutoWidth(bool Value)
{
    if (Value == FAutoWidth)
        return;
    // Auto width and auto size exclude each other: turning one on clears the other. Turning auto
    // width off keeps the last computed width and does not lay out again.
    FAutoWidth = Value;
    if (Value) {
        FAutoSize = false;
        Changed(true);
    }
}

void TStatusPanelPro::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    if (Value) {
        FAutoWidth = false;
        Changed(true);
        return;
    }
    // Leaving auto size keeps the share the panel last received, clamped into its current limits.
    const int Clamped = std::max(FMinWidth, std::min(FWidth, FMaxWidth));
    if (Clamped != FWidth) {
        FWidth = Clamped;
        Changed(true);
    }
}

QColor TStatusPanelPro::Color() const
{
    // The panel's own colour counts only while it is valid and ParentColor is off; SetColor turns
    // ParentColor off.
    return FParentColor || !FColor.isValid() ? FStatusBar->Color() : FColor;
}

void TStatusPanelPro::SetColor(const QColor& Value)
{
    FColor = Value;
    FParentColor = false;
    Changed(false);
}

void TStatusPanelPro::SetParentColor(bool Value)
{
    FParentColor = Value;
    Changed(false);
}

QFont TStatusPanelPro::Font() const
{
    return FParentFont ? FStatusBar->font() : FFont;
}

void TStatusPanelPro::SetFont(const QFont& Value)
{
    // When switching from the parent font to an own font, the current text colour is copied first
    // so the inherited colour is kept; SetFontColor does the same for the font.
    if (FParentFont)
        FFontColor = FontColor();
    FFont = Value;
    FParentFont = false;
    Changed(FAutoWidth);
}

QColor TStatusPanelPro::FontColor() const
{
    return FParentFont || !FFontColor.isValid() ? FStatusBar->palette().color(QPalette::WindowText)
                                                : FFontColor;
}

void TStatusPanelPro::SetFontColor(const QColor& Value)
{
    if (FParentFont)
        FFont = FStatusBar->font();
    FFontColor = Value;
    FParentFont = false;
    Changed(false);
}

void TStatusPanelPro::SetParentFont(bool Value)
{
    FParentFont = Value;
    Changed(FAutoWidth);
}

TBiDiMode TStatusPanelPro::BiDiMode() const
{
    return FParentBiDiMode ? FStatusBar->BiDiMode() : FBiDiMode;
}

void TStatusPanelPro::SetBiDiMode(TBiDiMode Value)
{
    // Setting the same mode still counts while the mode is inherited, because setting it ends the
    // inheritance.
    if (Value == FBiDiMode && !FParentBiDiMode)
        return;
    FBiDiMode = Value;
    FParentBiDiMode = false;
    Changed(false);
}

void TStatusPanelPro::SetParentBiDiMode(bool Value)
{
    if (Value == FParentBiDiMode)
        return;
    FParentBiDiMode = Value;
    // Copying the bar's mode keeps FBiDiMode equal to the value in effect, which SetBiDiMode on
    // the bar also maintains for inheriting panels.
    if (Value)
        FBiDiMode = FStatusBar->BiDiMode();
    Changed(false);
}

bool TStatusPanelPro::UseRightToLeftReading() const
{
    // Reading is right to left for every mode except bdLeftToRight, while alignment mirrors only
    // for bdRightToLeft.
    return MiddleEastLocale() && BiDiMode() != bdLeftToRight;
}

bool TStatusPanelPro::UseRightToLeftAlignment() const
{
    return MiddleEastLocale() && BiDiMode() == bdRightToLeft;
}

void TStatusPanelPro::Assign(const TStatusPanelPro& Source)
{
    if (&Source == this)
        return;
    SetText(Source.FText);
    // The sizing flags are copied before the limits and the width, because SetWidth ignores the
    // width while either flag is set, and the limit setters clamp against the current width.
    SetAutoSize(Source.FAutoSize);
    SetAutoWidth(Source.FAutoWidth);
    SetMinWidth(Source.FMinWidth);
    SetMaxWidth(Source.FMaxWidth);
    SetWidth(Source.FWidth);
    // Color() and BiDiMode() give the values in effect; the parent flags are applied after them
    // because SetColor and SetBiDiMode clear those flags.
    SetColor(Source.Color());
    SetParentColor(Source.FParentColor);
    SetAlignment(Source.FAlignment);
    SetBevel(Source.FBevel);
    SetBiDiMode(Source.BiDiMode());
    SetParentBiDiMode(Source.FParentBiDiMode);
    // Font and colour are written directly, so neither setter copies this panel's inherited values
    // over the source's.
    FFont = Source.Font();
    FFontColor = Source.FontColor();
    FParentFont = false;
    SetParentFont(Source.FParentFont);
    SetStyle(Source.FStyle);
    SetHint(Source.FHint);
    SetImageIndex(Source.FImageIndex);
    SetPopupMenu(Source.FPopupMenu);
    OnClick = Source.OnClick;
    OnDblClick = Source.OnDblClick;
}

void TStatusPanelPro::DoContextPopup(QPoint Pos, bool& Handled)
{
    if (OnContextPopup)
        OnContextPopup(this, Pos, Handled);
}

void TStatusPanelPro::SetControl(QWidget* Value)
{
    if (Value == FControl)
        return;
    if (Value) {
        // A widget can sit in only one panel: any other panel that holds it lets go before it is
        // reparented to the bar.
        for (int Index = 0; Index < FStatusBar->PanelCount(); ++Index) {
            TStatusPanelPro* Other = FStatusBar->Panel(Index);
            if (Other != this && Other->FControl == Value)
                Other->FControl = nullptr;
        }
        Value->setParent(FStatusBar);
        Value->show();
    }
    FControl = Value;
    // Also runs for a null value, in which case PlaceControl returns at once.
    FStatusBar->PlaceControl(this);
}

// ---- bar ----

TcrStatusBar::TcrStatusBar(QWidget* Parent)
    : QWidget(Parent)
    , FGrip(new QSizeGrip(this))
{
    // paintEvent fills the whole bar with FColor, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FColor = palette().color(QPalette::Button);
    // The bar starts in the tool tip font, the same font SetUseSystemFont restores.
    setFont(QToolTip::font());
    resize(width(), 19);
}

TcrStatusBar::~TcrStatusBar() = default;

QSize TcrStatusBar::sizeHint() const
{
    // The height is at least 19 pixels, or the font's line height plus 6 if that is larger.
    return QSize(200, std::max(19, QFontMetrics(font()).height() + 6));
}

TStatusPanelPro* TcrStatusBar::AddPanel()
{
    // The bar owns every panel through a unique_ptr; the caller receives a pointer it does not
    // own.
    FPanels.push_back(std::make_unique<TStatusPanelPro>(this));
    UpdatePanels();
    return FPanels.back().get();
}

void TcrStatusBar::ClearPanels()
{
    // The pointer to the panel under the mouse is dropped before the panels it points into are
    // destroyed.
    FMousePanel = nullptr;
    FPanels.clear();
    UpdatePanels();
}

void TcrStatusBar::SetSimpleText(const QString& Value)
{
    if (Value == FSimpleText)
        return;
    FSimpleText = Value;
    update();
}

void TcrStatusBar::SetSimplePanel(bool Value)
{
    if (Value == FSimplePanel)
        return;
    FSimplePanel = Value;
    // Embedded controls get an empty geometry in simple mode and return to their parts when simple
    // mode ends.
    for (const auto& Each : FPanels)
        PlaceControl(Each.get());
    update();
}

void TcrStatusBar::SetSizeGrip(bool Value)
{
    FSizeGrip = Value;
    UpdatePanels();
}

void TcrStatusBar::SetUseSystemFont(bool Value)
{
    FUseSystemFont = Value;
    if (Value)
        setFont(QToolTip::font());
}

void TcrStatusBar::SetAutoHint(bool Value)
{
    FAutoHint = Value;
    WatchWindow();
}

void TcrStatusBar::SetAutoHintPanelIndex(int Value)
{
    // Indexes outside the current panels are ignored, so a panel must exist before it can be
    // chosen.
    if (Value >= 0 && Value < PanelCount())
        FAutoHintPanelIndex = Value;
}

void TcrStatusBar::SetImages(TBtnImageList* Value)
{
    // Disconnects from the previous list so that its later changes no longer lay out this bar
    // again.
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = Value;
    if (Value)
        connect(Value, &TBtnImageList::Changed, this, [this] { UpdatePanels(); });
    UpdatePanels();
}

int TcrStatusBar::ImageSpace(const TStatusPanelPro* Panel) const
{
    // A panel gets image space only when its index falls inside the current list; otherwise the
    // image takes no room.
    if (!FImages || Panel->FImageIndex < 0 || Panel->FImageIndex >= FImages->ImageCount())
        return 0;
    return FImages->Width();
}

void TcrStatusBar::SetColor(const QColor& Value)
{
    FColor = Value;
    update();
}

void TcrStatusBar::SetBiDiMode(TBiDiMode Value)
{
    if (Value == FBiDiMode)
        return;
    FBiDiMode = Value;
    // Panels that inherit the mode get the new one copied in, the same value SetParentBiDiMode
    // stores.
    for (const auto& Each : FPanels)
        if (Each->FParentBiDiMode)
            Each->FBiDiMode = Value;
    UpdatePanels();
}

bool TcrStatusBar::SizeGripShown() const
{
    // The grip resizes the bar's window: only a window whose size may change shows one.
    const QWidget* Window = window();
    // A bar that is its own window, or whose grip is turned off, never shows the grip; a window
    // with equal minimum and maximum sizes cannot be resized.
    if (!FSizeGrip || Window == this)
        return false;
    return Window->minimumSize() != Window->maximumSize()
        && !Window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TcrStatusBar::FlipChildren(bool AllLevels)
{
    (void)AllLevels;
    if (FSimplePanel || FPanels.empty())
        return;
    const int Count = PanelCount();
    // Reverses the panel order by copying each panel's settings, in reverse order, through
    // temporary panels, because Assign copies settings rather than moving objects. The old first
    // width goes to the new last panel, and the new first panel takes the bar width minus the grip
    // and all other widths. Example: with a bar of 300, a grip of 16 and widths 50, 100 and x, the
    // new first panel gets 134 and the new last panel gets 50.
    const int FirstWidth = FPanels.front()->FWidth;
    int LastTook = width() - kSizeGripWidth;
    for (int Index = 0; Index + 1 < Count; ++Index)
        LastTook -= FPanels[Index]->FWidth;
    std::vector<std::unique_ptr<TStatusPanelPro>> Mirror;
    for (int Index = Count - 1; Index >= 0; --Index) {
        Mirror.push_back(std::make_unique<TStatusPanelPro>(this));
        Mirror.back()->Assign(*FPanels[Index]);
    }
    for (int Index = 0; Index < Count; ++Index)
        FPanels[Index]->Assign(*Mirror[Index]);
    if (Count > 1) {
        FPanels.back()->FWidth = FirstWidth;
        FPanels.front()->FWidth = LastTook;
    }
    UpdatePanels();
}

std::vector<int> TcrStatusBar::ComputePanelWidths() const
{
    // Only the first kMaxParts panels receive widths; any later panels are never laid out or
    // drawn.
    const int Count = std::min(PanelCount(), kMaxParts);
    std::vector<int> Widths(Count, 0);
    // Fixed and auto-width panels take their widths first, and what remains after them and the
    // grip is split evenly among auto-size panels. Example: a bar of 300, a grip of 16, one fixed
    // panel of 100 and two auto-size panels give each auto-size panel 92.
    int Rest = width() - (FSizeGrip ? kSizeGripWidth : 0);
    int Sharing = 0;
    for (int Index = 0; Index < Count; ++Index) {
        TStatusPanelPro* Each = FPanels[Index].get();
        if (Each->FAutoSize) {
            ++Sharing;
            continue;
        }
        if (Each->FAutoWidth) {
            // The natural width is the text's advance in the panel's font, plus the indent on both
            // sides, plus 2. An image adds its width plus 2. The result is then clamped to the
            // limits.
            int Natural = QFontMetrics(Each->Font()).horizontalAdvance(Each->FText) + 2 * Each->FIndent + 2;
            if (ImageSpace(Each) > 0)
                Natural += ImageSpace(Each) + 2;
            Each->FWidth = std::max(Each->FMinWidth, std::min(Natural, Each->FMaxWidth));
        }
        Widths[Index] = Each->FWidth;
        Rest -= Each->FWidth;
    }
    if (Sharing > 0) {
        // Integer division drops the remainder, and a negative rest gives the auto-size panels
        // zero width.
        const int Share = std::max(0, Rest / Sharing);
        // The share is also stored in the panel, so a panel that later leaves auto size keeps it.
        for (int Index = 0; Index < Count; ++Index)
            if (FPanels[Index]->FAutoSize)
                Widths[Index] = FPanels[Index]->FWidth = Share;
    }
    return Widths;
}

std::vector<int> TcrStatusBar::PartEdges() const
{
    const std::vector<int> Widths = ComputePanelWidths();
    // Edges are cumulative right ends. The last edge is -1, meaning that part runs to the bar's
    // right edge, so with no panels a single -1 gives one part covering the bar.
    if (Widths.empty())
        return {-1};
    std::vector<int> Edges;
    int Sum = 0;
    for (size_t Index = 0; Index + 1 < Widths.size(); ++Index) {
        Sum += Widths[Index];
        Edges.push_back(Sum);
    }
    Edges.push_back(-1);
    return Edges;
}

QRect TcrStatusBar::PartRect(int Index) const
{
    const std::vector<int> Edges = PartEdges();
    if (Index < 0 || Index >= static_cast<int>(Edges.size()))
        return QRect();
    // Each part after the first starts 2 pixels after the previous edge, leaving a gap, and every
    // part starts at y 2. Example: widths 100, 80 and any third width give parts from 0 to 100 and
    // from 102 to 180, and the last part runs to the bar's right edge.
    const int Left = Index == 0 ? 0 : Edges[Index - 1] + 2;
    const int Right = Edges[Index] < 0 ? width() : Edges[Index];
    return QRect(Left, 2, std::max(0, Right - Left), std::max(0, height() - 2));
}

QRect TcrStatusBar::PanelRect(int Index) const
{
    QRect Part = PartRect(Index);
    if (Part.isNull())
        return QRect();
    Part.adjust(1, 1, -1, -1);
    // The last laid-out panel gives up the grip's width on its right so its contents stay clear of
    // the grip; this follows the flag, not whether the grip is visible.
    if (FSizeGrip && Index == std::min(PanelCount(), kMaxParts) - 1)
        Part.setRight(Part.right() - kSizeGripWidth);
    return Part;
}

TStatusPanelPro* TcrStatusBar::PanelAt(QPoint Point) const
{
    if (FSimplePanel)
        return nullptr;
    const int Count = std::min(PanelCount(), kMaxParts);
    for (int Index = 0; Index < Count; ++Index)
        if (PartRect(Index).contains(Point))
            return FPanels[Index].get();
    return nullptr;
}

void TcrStatusBar::UpdatePanels()
{
    // Only parts can show hints.
    if (FAutoHintPanelIndex >= std::min(PanelCount(), kMaxParts))
        FAutoHintPanelIndex = 0;
    FGrip->setVisible(SizeGripShown());
    // The grip sits square in the bottom right corner, kSizeGripWidth long on each side.
    FGrip->setGeometry(width() - kSizeGripWidth, height() - kSizeGripWidth, kSizeGripWidth, kSizeGripWidth);
    for (const auto& Each : FPanels)
        PlaceControl(Each.get());
    update();
}

void TcrStatusBar::PlaceControl(TStatusPanelPro* Panel)
{
    if (!Panel->FControl)
        return;
    const int Index = Panel->Index();
    // The controls of panels beyond the parts, and all controls in simple mode, get an empty
    // geometry.
    if (FSimplePanel || Index < 0 || Index >= kMaxParts) {
        Panel->FControl->setGeometry(QRect());
        return;
    }
    // Inside the part, clear of half the gap and half the border.
    Panel->FControl->setGeometry(PartRect(Index).adjusted(1, 1, -1, -1));
}

void TcrStatusBar::DrawPanel(QPainter& Painter, TStatusPanelPro* Panel, const QRect& Rect)
{
    // An owner-drawn panel is painted entirely by OnDrawPanel, background included; without a
    // handler it is drawn as a text panel.
    if (Panel->FStyle == psOwnerDraw && OnDrawPanel) {
        OnDrawPanel(this, Panel, Painter, Rect);
        return;
    }
    const bool Mirrored = Panel->UseRightToLeftAlignment();
    Qt::Alignment Alignment = Panel->FAlignment & Qt::AlignHorizontal_Mask;
    // Mirroring swaps left and right alignment, while centred stays centred.
    if (Mirrored && (Alignment & (Qt::AlignLeft | Qt::AlignRight)))
        Alignment = Alignment & Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft;
    const bool Centred = (Alignment & Qt::AlignHCenter) != 0;
    const QFontMetrics BarMetrics(font());
    const int TextWidth = BarMetrics.horizontalAdvance(Panel->FText);
    const int Image = ImageSpace(Panel);
    // Right-aligned panels, and centred ones aligned right to left, draw the image, then the
    // text, leftwards.
    const bool Leftwards = (Alignment & Qt::AlignRight) != 0 || (Centred && Mirrored);
    int X = 0;
    // Right alignment puts the image at the right edge minus the indent and one pixel, with the
    // text ending 2 pixels to its left. Mirrored centring places the image at the right end of the
    // centred block, whose end is left + (width + image + text) / 2. Plain centring starts the
    // block at left + (width - image - text) / 2.
    if (Alignment & Qt::AlignRight)
        X = Rect.right() + 1 - Image - Panel->FIndent - 1;
    else if (Centred && Mirrored)
        X = Rect.left() + (Rect.width() + Image + TextWidth) / 2 - Image;
    else if (Centred)
        X = Rect.left() + (Rect.width() - Image - TextWidth) / 2;
    else
        X = Rect.left() + Panel->FIndent + 1;
    Painter.fillRect(Rect, Panel->Color());
    if (Image > 0) {
        FImages->Draw(Painter, Panel->FImageIndex, X, Rect.top() + (Rect.height() - FImages->Height()) / 2, false, true);
        // After the image, X moves 2 pixels left of it for leftward layouts, or 2 pixels past it
        // otherwise.
        X = Leftwards ? X - 2 : X + Image + 2;
    }
    if (Panel->FText.isEmpty())
        return;
    const QFont Font = Panel->Font();
    Painter.setFont(Font);
    const QFontMetrics Metrics(Font);
    if (Leftwards)
        X -= Metrics.horizontalAdvance(Panel->FText);
    const int Y = Rect.top() + (Rect.height() - Metrics.height()) / 2;
    Painter.setPen(isEnabled() ? Panel->FontColor()
                               : palette().color(QPalette::Disabled, QPalette::WindowText));
    // Forcing the direction makes the reading order follow the panel's mode rather than the
    // characters in the text.
    const int Reading = Panel->UseRightToLeftReading() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    // The text box runs from X to the panel's right edge; the clip set by paintEvent cuts off
    // anything beyond the panel.
    Painter.drawText(QRect(X, Y, Rect.right() + 1 - X, Metrics.height()),
        int(Qt::AlignLeft | Qt::TextSingleLine) | Reading, Panel->FText);
}

void TcrStatusBar::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), FColor);
    // The caller grows the panel rectangle by one pixel at the right and bottom, and Edge grows it
    // by one at the top and left, so the bevel runs one pixel outside the panel on every side. A
    // lowered bevel is dark at the top left and light at the bottom right; a raised bevel is the
    // reverse.
    auto PaintBevel = [&](const QRect& Rect, TStatusPanelBevel Bevel) {
        if (Bevel == pbNone)
            return;
        const QColor Dark = palette().color(QPalette::Mid);
        const QColor Light = palette().color(QPalette::Light);
        const QRect Edge = Rect.adjusted(-1, -1, 0, 0);
        Painter.setPen(Bevel == pbLowered ? Dark : Light);
        Painter.drawLine(Edge.topLeft(), Edge.topRight());
        Painter.drawLine(Edge.topLeft(), Edge.bottomLeft());
        Painter.setPen(Bevel == pbLowered ? Light : Dark);
        Painter.drawLine(Edge.bottomLeft(), Edge.bottomRight());
        Painter.drawLine(Edge.topRight(), Edge.bottomRight());
    };
    if (FSimplePanel || FPanels.empty()) {
        // The simple text is inset 3 pixels from the top, and on the right by the grip width when
        // the grip flag is set.
        const QRect Part = rect().adjusted(1, 3, -(FSizeGrip ? kSizeGripWidth : 1), -1);
        Painter.setPen(palette().color(QPalette::WindowText));
        Painter.drawText(Part.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            FSimpleText);
        return;
    }
    const int Count = std::min(PanelCount(), kMaxParts);
    for (int Index = 0; Index < Count; ++Index) {
        const QRect Part = PanelRect(Index);
        PaintBevel(Part.adjusted(0, 0, 1, 1), FPanels[Index]->FBevel);
        // Clipping keeps long text and owner drawing inside the panel; save and restore drop the
        // clip and any pen or font changes before the next panel.
        Painter.save();
        Painter.setClipRect(Part);
        DrawPanel(Painter, FPanels[Index].get(), Part);
        Painter.restore();
    }
}

void TcrStatusBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    UpdatePanels();
}

void TcrStatusBar::mousePressEvent(QMouseEvent* Event)
{
    // The press records the panel so that the release can call its handler.
    FMousePanel = PanelAt(Event->position().toPoint());
    QWidget::mousePressEvent(Event);
}

void TcrStatusBar::mouseReleaseEvent(QMouseEvent* Event)
{
    QWidget::mouseReleaseEvent(Event);
    // Only a left release inside the bar counts as a click. The panel is the one under the press,
    // so pressing on one panel and releasing on another clicks the first.
    if (Event->button() != Qt::LeftButton || !rect().contains(Event->position().toPoint()))
        return;
    // A panel without OnClick hands the click to the bar's own handler, and a click outside all
    // panels goes there too.
    if (FMousePanel && FMousePanel->OnClick)
        FMousePanel->OnClick(FMousePanel);
    else
        FireEvent(OnClick, this);
}

void TcrStatusBar::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The panel is looked up again, because a double click arrives as its own event.
    FMousePanel = PanelAt(Event->position().toPoint());
    QWidget::mouseDoubleClickEvent(Event);
    if (FMousePanel && FMousePanel->OnDblClick)
        FMousePanel->OnDblClick(FMousePanel);
    else
        FireEvent(OnDblClick, this);
}

void TcrStatusBar::contextMenuEvent(QContextMenuEvent* Event)
{
    FMousePanel = PanelAt(Event->pos());
    bool Handled = false;
    // The panel's handler may set Handled to stop any menu from opening.
    if (FMousePanel)
        FMousePanel->DoContextPopup(Event->pos(), Handled);
    if (Handled) {
        Event->accept();
        return;
    }
    // A panel's own menu takes priority over the bar's, and only a panel menu takes on the panel's
    // reading direction.
    QMenu* Menu = FMousePanel && FMousePanel->FPopupMenu ? FMousePanel->FPopupMenu.data() : FPopupMenu.data();
    if (Menu) {
        if (FMousePanel && Menu == FMousePanel->FPopupMenu)
            Menu->setLayoutDirection(FMousePanel->UseRightToLeftReading() ? Qt::RightToLeft : Qt::LeftToRight);
        Menu->popup(Event->globalPos());
        Event->accept();
        return;
    }
    QWidget::contextMenuEvent(Event);
}

void TcrStatusBar::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // A new parent may mean a new window to watch, and a font change alters auto widths and the
    // bar's metrics.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::ParentChange) {
        WatchWindow();
        UpdatePanels();
    }
}

bool TcrStatusBar::event(QEvent* Event)
{
    if (Event->type() == QEvent::ToolTip) {
        const auto* Help = static_cast<QHelpEvent*>(Event);
        // Passing the part rectangle makes Qt hide the tip once the mouse leaves that panel; a
        // panel hint is first passed through PlainHint.
        TStatusPanelPro* Under = PanelAt(Help->pos());
        // A panel's hint is text; the bar's own tool tip has the form Qt shows already.
        if (Under && !Under->FHint.isEmpty())
            QToolTip::showText(
                Help->globalPos(), PlainHint(Under->FHint), this, PartRect(Under->Index()));
        else if (!toolTip().isEmpty())
            QToolTip::showText(
                Help->globalPos(), toolTip(), this, Under ? PartRect(Under->Index()) : QRect());
        else
            QToolTip::hideText();
        // The event is always consumed, so the base handler never shows a tool tip of its own over
        // the bar.
        return true;
    }
    return QWidget::event(Event);
}

void TcrStatusBar::WatchWindow()
{
    QWidget* Window = window();
    // Moves the event filter from the previously watched window to the current one; a bar that is
    // its own window installs no filter.
    if (FWatchedWindow == Window)
        return;
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    FWatchedWindow = Window;
    if (Window && Window != this)
        Window->installEventFilter(this);
}

bool TcrStatusBar::eventFilter(QObject* Watched, QEvent* Event)
{
    // Status tips are delivered to the window, so the filter picks them up there; they are shown
    // only while AutoHint is on.
    if (FAutoHint && Watched == FWatchedWindow && Event->type() == QEvent::StatusTip)
        ShowApplicationHint(static_cast<QStatusTipEvent*>(Event)->tip());
    // The window's size limits decide about the grip when it is shown.
    if (Watched == FWatchedWindow && Event->type() == QEvent::Show)
        FGrip->setVisible(SizeGripShown());
    // The filter never consumes the event, so the window still handles it.
    return QWidget::eventFilter(Watched, Event);
}

void TcrStatusBar::ShowApplicationHint(const QString& Hint)
{
    // An OnHint handler replaces the built-in display; it receives only the bar, not the hint
    // text.
    if (OnHint) {
        OnHint(this);
        return;
    }
    QString Line = Hint;
    // Line breaks become spaces so the hint fits on one line; the CR LF pair is replaced first so
    // it yields one space rather than two.
    Line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Qt's own hints break lines with a bare line feed.
    Line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // In simple mode, or with no panels, the hint replaces the simple text; otherwise it becomes
    // the text of the panel at the auto-hint index.
    if (FSimplePanel || FPanels.empty())
        SetSimpleText(Line);
    else
        FPanels[FAutoHintPanelIndex]->SetText(Line);
}
