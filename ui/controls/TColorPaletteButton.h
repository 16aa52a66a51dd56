#pragma once
#include "gis/base/MapCanvas.h"
#include "platform/vtree/VtOptions.h"
#include "ui/style/NotifyEvent.h"

#include <QAbstractButton>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <vector>

// One palette entry: colour as 0xAARRGGBB (alpha ignored for display) and its name. The button
// shows the drawing vocabulary's palettes as they stand.
using TColorButtonRec = TPaletteRec;
using TButtonPalette = TPalette;

enum TIndicatorBorder { ibNone, ibFlat, ibSunken, ibRaised };

// Where the glyph stands beside the caption (the class library's one layout type, which the tree
// header's columns use as well), and the state a button is drawn in; the glyph image of a state
// is the state's ordinal in a strip of NumGlyphs (1 to 4) images side by side.
using TButtonLayout = TVtGlyphLayout;
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
using TNumGlyphs = int;

// Where a speed button puts its glyph and its caption in Client.
struct TButtonPlacement
{
    QPoint GlyphPos;  // top-left corner of the glyph
    QRect TextBounds;  // the caption's rectangle
};

// The speed buttons' placement of a glyph of GlyphSize and a caption of TextSize: both centred
// across the layout's direction; along it the glyph stands Margin pixels from its edge and the
// caption Spacing pixels beyond the glyph. Margin -1 centres the pair (with Spacing -1 too, the
// free room is split in three equal parts); Spacing -1 with a Margin centres the caption in the
// room left after the glyph. Without a glyph or a caption Spacing does not count. Both results
// are moved by Offset (the pressed look).
TButtonPlacement CalcButtonLayout(const QRect& Client, QSize GlyphSize, QSize TextSize,
    TButtonLayout Layout, int Margin, int Spacing, QPoint Offset);

// Entry numbers of the popup beside the palette indices 0 and above.
inline constexpr int kNoEntry = -1;
inline constexpr int kCustomEntry = -2;
inline constexpr int kDefaultEntry = -3;

class TColorPopup;

// A button for choosing a colour of a named palette: it shows the chosen colour in a small
// indicator; a press on its drop zone (the right edge) opens a popup with the palette as a grid,
// an optional default entry above it and an optional custom entry below it that unfolds a free
// colour picker. Palette reads and writes outside the palette are ignored (reads give black and
// an empty name); an index beyond the palette shows as no colour. The colour indicator (or the
// glyph, with the indicator as a bar under it) and the caption are placed as a speed button
// places its glyph and caption (Layout, Margin, Spacing). Main thread only.
class TColorPaletteButton : public QAbstractButton
{
    Q_OBJECT
public:
    using THintEvent = std::function<void(QObject* Sender, int Cell, QString& Hint)>;
    using TDropChangingEvent = std::function<void(QObject* Sender, bool& Allowed)>;

    explicit TColorPaletteButton(QWidget* Parent = nullptr);
    ~TColorPaletteButton() override;

    int ColorIndex() const { return FColorIndex; }
    // A new value is shown, highlighted in an open popup, and fires OnChange.
    void SetColorIndex(int Value);
    int PaletteCount() const { return static_cast<int>(FPalette.size()); }
    // Values of 0 or less are ignored; new entries are opaque black without a name.
    void SetPaletteCount(int Value);
    std::uint32_t PaletteColor(int Index) const;
    void SetPaletteColor(int Index, std::uint32_t Color);
    QString PaletteName(int Index) const;
    void SetPaletteName(int Index, const QString& Name);
    const TButtonPalette& Palette() const { return FPalette; }
    // Takes a whole palette; an empty one is ignored, like a count of 0.
    void SetPalette(const TButtonPalette& Value);
    int ColumnCount() const { return FColumnCount; }
    void SetColumnCount(int Value);
    QString DefaultText() const { return FDefaultText; }
    void SetDefaultText(const QString& Value);
    QString CustomText() const { return FCustomText; }
    void SetCustomText(const QString& Value);
    // The colour picked by the custom entry (shown when ColorIndex is the custom entry).
    QColor CustomColor() const { return FCustomColor; }
    void SetCustomColor(const QColor& Value);
    bool DroppedDown() const { return FDroppedDown; }
    // Asks OnDropChanging first; fires OnDropChanged after a change.
    void SetDroppedDown(bool Value);
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value);
    TIndicatorBorder IndicatorBorder() const { return FIndicatorBorder; }
    void SetIndicatorBorder(TIndicatorBorder Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    QPixmap Glyph() const { return FGlyph; }
    // A strip whose width is a whole multiple of its height also sets NumGlyphs to that multiple
    // (to 1 when it is above 4).
    void SetGlyph(const QPixmap& Value);
    TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
    // Kept within 1 .. 4.
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // A flat button that is neither under the mouse nor pressed leaves its background unpainted.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    QColor DropDownArrowColor() const { return FDropDownArrowColor; }
    void SetDropDownArrowColor(const QColor& Value);
    // The state the button is drawn in now.
    TButtonState State() const;
    // The glyph image that the button shows in State (the up image where the strip has none; a
    // greyed up image for bsDisabled).
    QPixmap GlyphImage(TButtonState State) const;
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool Down() const { return FDown; }
    // In a group, Down raises the group's other buttons.
    void SetDown(bool Value);
    TColorPopup* Popup() const { return FColorPopup; }
    // The colour the indicator shows; invalid for none.
    QColor IndicatorColor() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TNotifyEvent OnDefaultSelect;
    TNotifyEvent OnDropChanged;
    TDropChangingEvent OnDropChanging;
    THintEvent OnHint;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    friend class TColorPopup;
    void PopupClosed(bool Accepted, int Selected, const QColor& Custom);
    void PaintIndicator(QPainter& Painter, const QRect& Indicator) const;

    TButtonPalette FPalette;
    int FColorIndex = 0;
    int FColumnCount = 8;
    QString FDefaultText;
    QString FCustomText;
    QColor FCustomColor;
    bool FDroppedDown = false;
    bool FDropDownZone = false;
    int FDropDownWidth = 13;
    TIndicatorBorder FIndicatorBorder = ibFlat;
    int FColorWidth = 12;
    int FColorHeight = 12;
    bool FFlat = false;
    bool FMouseInControl = false;
    QPixmap FGlyph;
    TNumGlyphs FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FTransparent = false;
    QColor FDropDownArrowColor = Qt::black;
    bool FShowHint = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FTracking = false;
    TColorPopup* FColorPopup;
};

// The popup of the colour palette button. Keys: the arrows move the highlight through the
// default entry, the palette boxes and the custom entry (wrapping); Enter or Space accept it;
// Escape closes without accepting, as does a click outside.
class TColorPopup : public QWidget
{
    Q_OBJECT
public:
    explicit TColorPopup(TColorPaletteButton* Button);

    static constexpr int kBoxSize = 18;
    static constexpr int kCombSize = 11;
    static constexpr int kLevels = 7;

    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value);
    int RowCount() const;
    // Recomputes the size for the button's palette and texts.
    void Relayout();
    // The entry under a point: a palette index, kDefaultEntry, kCustomEntry or kNoEntry.
    int EntryAt(QPoint Point) const;
    // The entry after Index in the arrow-key order (Forward: right or down).
    int NextEntry(int Index, int Step) const;
    QRect BoxRect(int Index) const;
    // The free picker: the comb cells and their colours at the current intensity.
    int CombCount() const { return static_cast<int>(FCombs.size()); }
    QColor CombColor(int Index) const { return FCombs.at(Index).Color; }
    QPoint CombCentre(int Index) const { return FCombs.at(Index).Position; }
    int CombAt(QPoint Point) const;
    int Intensity() const { return FIntensity; }
    void SetIntensity(int Percent);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    struct TComb
    {
        QPoint Position;
        QColor Color;
    };
    void Accept(int Entry);
    void BuildCombs();
    bool PickerShown() const;
    QRect DefaultRect() const;
    QRect CustomRect() const;
    QRect PickerRect() const;
    QRect SliderRect() const;
    int TextHeight() const;

    TColorPaletteButton* FButton;
    int FSelectedIndex = kNoEntry;
    int FHoverIndex = kNoEntry;
    int FMargin = 2;
    int FIntensity = 100;
    int FCustomComb = -1;
    bool FDraggingSlider = false;
    bool FAccepted = false;
    std::vector<TComb> FCombs;
};
