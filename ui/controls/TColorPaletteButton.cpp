/*
 * A colour-choosing button and its drop-down popup. The button paints a colour indicator, with an
 * optional glyph above it, and a caption, placed by CalcButtonLayout, plus a drop-down zone at its
 * right edge. A press in that zone, or Alt+Down, F4 or Space, opens the popup. The popup lists a
 * default entry, a grid of palette boxes and a custom entry that unfolds a hexagonal colour picker
 * with an intensity slider. The popup reads the palette, column count and texts from the button,
 * which relays it out from its setters. Choosing an entry calls back into the button, and every
 * hide of the popup reports through PopupClosed.
 */
#include "ui/controls/TColorPaletteButton.h"

#include "foundation/FormatText.h"
#include "foundation/PlainHint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QStyle>
#include <QStyleOption>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <cmath>

namespace {
const QColor kFrameColor(160, 150, 131);
const QColor kDropZoneColor(217, 214, 197);
const QColor kDisabledBack(228, 225, 220);

// Only the low 24 bits are read, as red, green and blue; the top byte is ignored. For example,
// 0x00FF8000 gives (255, 128, 0), and the filler 0xFF000000 used by SetPaletteCount shows as
// black.
QColor FromArgb(std::uint32_t Value)
{
    return QColor((Value >> 16) & 0xFF, (Value >> 8) & 0xFF, Value & 0xFF);
}

// The accelerator is the character after the first '&', upper-cased. There is none when that '&'
// ends the text or is doubled, e.g. "&Default" gives 'D' and "&&x" gives none.
QChar AcceleratorOf(const QString& Text)
{
    const qsizetype At = Text.indexOf(QLatin1Char('&'));
    if (At < 0 || At + 1 >= Text.size() || Text.at(At + 1) == QLatin1Char('&'))
        return QChar();
    return Text.at(At + 1).toUpper();
}

// Only the first '&' is removed, which is enough to measure the caption's width; "&&" becomes "&".
QString WithoutAccelerator(QString Text)
{
    const qsizetype At = Text.indexOf(QLatin1Char('&'));
    if (At >= 0)
        Text.remove(At, 1);
    return Text;
}

// The six corners of the honeycomb, counter-clockwise from the right.
const QColor kCorners[6] = {QColor(255, 0, 255), QColor(255, 0, 0), QColor(255, 255, 0),
    QColor(0, 255, 0), QColor(0, 255, 255), QColor(0, 0, 255)};
// The grey cells run from white to black in kGreyCount steps below the honeycomb.
constexpr int kGreyCount = 16;
constexpr int kSliderWidth = 14;
}  // namespace

TButtonPlacement CalcButtonLayout(const QRect& Client, QSize GlyphSize, QSize TextSize,
    TButtonLayout Layout, int Margin, int Spacing, QPoint Offset)
{
    // Across means the glyph and text lie side by side; across that direction each is centred on
    // its own, and along it they are placed one after the other.
    const bool Across = Layout == blGlyphLeft || Layout == blGlyphRight;
    const QSize ClientSize = Client.size();
    QPoint GlyphPos;
    QPoint TextPos;
    if (Across) {
        // The +1 rounds the centring up, e.g. a height of 15 with a glyph 13 high gives (15 - 13 +
        // 1) / 2 = 1.
        GlyphPos.setY((ClientSize.height() - GlyphSize.height() + 1) / 2);
        TextPos.setY((ClientSize.height() - TextSize.height() + 1) / 2);
    } else {
        GlyphPos.setX((ClientSize.width() - GlyphSize.width() + 1) / 2);
        TextPos.setX((ClientSize.width() - TextSize.width() + 1) / 2);
    }
    // Without a glyph or without text, there is no gap between them.
    if (TextSize.width() == 0 || GlyphSize.width() == 0)
        Spacing = 0;
    // Room along the layout's direction.
    const int Room = Across ? ClientSize.width() : ClientSize.height();
    const int Glyph = Across ? GlyphSize.width() : GlyphSize.height();
    const int Text = Across ? TextSize.width() : TextSize.height();
    if (Margin == -1) {
        if (Spacing == -1) {
            // Margin and Spacing of -1 mean automatic. With both automatic, the free room is cut
            // in thirds: room 40, glyph 13 and text 20 give Margin = Spacing = (40 - 33) / 3 = 2,
            // so the glyph lands at 2 and the text at 17.
            Margin = (Room - (Glyph + Text)) / 3;
            Spacing = Margin;
        } else {
            // With only the margin automatic, the pair is centred: 13 + 4 + 20 = 37 in a room of
            // 40 gives Margin (3 + 1) / 2 = 2.
            Margin = (Room - (Glyph + Spacing + Text) + 1) / 2;
        }
    } else if (Spacing == -1) {
        // With only the spacing automatic, the gap takes half of what remains after the margin,
        // glyph and text.
        Spacing = (Room - (Margin + Glyph) - Text) / 2;
    }
    // Left and top count from the start of the room, right and bottom from its end.
    const bool FromStart = Layout == blGlyphLeft || Layout == blGlyphTop;
    // For right and bottom layouts, the glyph sits Margin from the far end and the text comes
    // before it.
    const int GlyphAlong = FromStart ? Margin : Room - Margin - Glyph;
    const int TextAlong = FromStart ? GlyphAlong + Glyph + Spacing : GlyphAlong - Spacing - Text;
    if (Across) {
        GlyphPos.setX(GlyphAlong);
        TextPos.setX(TextAlong);
    } else {
        GlyphPos.setY(GlyphAlong);
        TextPos.setY(TextAlong);
    }
    // Offset is (1, 1) while the button is pressed, so the glyph and text move together.
    const QPoint Shift = Client.topLeft() + Offset;
    return {GlyphPos + Shift, QRect(TextPos + Shift, TextSize)};
}

// ---- button ----

TColorPaletteButton::TColorPaletteButton(QWidget* Parent)
    : QAbstractButton(Parent)
    , FPalette(1)
    , FColorPopup(new TColorPopup(this))
{
    // Strong focus lets the keyboard open the popup; the starting size matches sizeHint.
    setFocusPolicy(Qt::StrongFocus);
    resize(45, 19);
}

TColorPaletteButton::~TColorPaletteButton()
{
    // The popup is a top-level window without a parent, so the button deletes it itself.
    delete FColorPopup;
}

QSize TColorPaletteButton::sizeHint() const
{
    return QSize(45, 19);
}

void TColorPaletteButton::SetColorIndex(int Value)
{
    // Setting the same index does nothing: no repaint and no OnChange.
    if (Value == FColorIndex)
        return;
    FColorIndex = Value;
    update();
    // The popup's selection is updated only while it is visible; SetDroppedDown sets it again on
    // each opening.
    if (FColorPopup->isVisible())
        FColorPopup->SetSelectedIndex(Value);
    FireEvent(OnChange, this);
}

void TColorPaletteButton::SetPaletteCount(int Value)
{
    // Counts of zero or less are ignored, and SetPalette rejects an empty palette, so these
    // setters never leave the palette empty.
    if (Value <= 0)
        return;
    // New entries get the colour 0xFF000000 and an empty name; shrinking drops entries from the
    // end.
    FPalette.resize(Value, TColorButtonRec{0xFF000000u, QString()});
    FColorPopup->Relayout();
    update();
}

void TColorPaletteButton::SetPalette(const TButtonPalette& Value)
{
    if (Value.empty())
        return;
    FPalette = Value;
    FColorPopup->Relayout();
    update();
}

std::uint32_t TColorPaletteButton::PaletteColor(int Index) const
{
    // An index out of range gives 0.
    return Index >= 0 && Index < PaletteCount() ? FPalette[Index].Color : 0;
}

void TColorPaletteButton::SetPaletteColor(int Index, std::uint32_t Color)
{
    if (Index < 0 || Index >= PaletteCount())
        return;
    FPalette[Index].Color = Color;
    update();
    FColorPopup->update();
}

QString TColorPaletteButton::PaletteName(int Index) const
{
    return Index >= 0 && Index < PaletteCount() ? FPalette[Index].Name : QString();
}

void TColorPaletteButton::SetPaletteName(int Index, const QString& Name)
{
    // Names appear only in the popup's tool tips, so no repaint is needed.
    if (Index >= 0 && Index < PaletteCount())
        FPalette[Index].Name = Name;
}

void TColorPaletteButton::SetColumnCount(int Value)
{
    // At least one column is kept, so RowCount and BoxRect never divide by zero.
    FColumnCount = std::max(1, Value);
    FColorPopup->Relayout();
}

void TColorPaletteButton::SetDefaultText(const QString& Value)
{
    FDefaultText = Value;
    FColorPopup->Relayout();
}

void TColorPaletteButton::SetCustomText(const QString& Value)
{
    FCustomText = Value;
    // Without custom text there is no custom entry and no picker (PickerShown needs the text), so
    // a selection on it moves to no entry.
    if (Value.isEmpty() && FColorPopup->SelectedIndex() == kCustomEntry)
        FColorPopup->SetSelectedIndex(kNoEntry);
    FColorPopup->Relayout();
}

void TColorPaletteButton::SetCustomColor(const QColor& Value)
{
    FCustomColor = Value;
    update();
}

void TColorPaletteButton::SetDropDownWidth(int Value)
{
    FDropDownWidth = std::max(0, Value);
    update();
}

void TColorPaletteButton::SetIndicatorBorder(TIndicatorBorder Value)
{
    FIndicatorBorder = Value;
    update();
}

void TColorPaletteButton::SetFlat(bool Value)
{
    FFlat = Value;
    update();
}

void TColorPaletteButton::SetGlyph(const QPixmap& Value)
{
    FGlyph = Value;
    // A glyph strip whose width is a multiple of its height holds that many square images, and
    // more than 4 counts as a single image. For example, 64×16 gives 4 and 80×16 gives 1; a strip
    // of any other width keeps the old count.
    if (Value.height() > 0 && Value.width() % Value.height() == 0) {
        const int Images = Value.width() / Value.height();
        SetNumGlyphs(Images > 4 ? 1 : Images);
    }
    update();
}

void TColorPaletteButton::SetNumGlyphs(TNumGlyphs Value)
{
    FNumGlyphs = std::clamp(Value, 1, 4);
    update();
}

void TColorPaletteButton::SetLayout(TButtonLayout Value)
{
    FLayout = Value;
    update();
}

void TColorPaletteButton::SetMargin(int Value)
{
    // -1 means an automatic margin in CalcButtonLayout, and anything lower is raised to -1.
    FMargin = std::max(-1, Value);
    update();
}

void TColorPaletteButton::SetSpacing(int Value)
{
    // The spacing is not clamped; -1 again means automatic.
    FSpacing = Value;
    update();
}

void TColorPaletteButton::SetTransparent(bool Value)
{
    FTransparent = Value;
    update();
}

void TColorPaletteButton::SetDropDownArrowColor(const QColor& Value)
{
    FDropDownArrowColor = Value;
    update();
}

TButtonState TColorPaletteButton::State() const
{
    // The order of the checks sets precedence: disabled wins, then a press in progress or an open
    // popup shows as down, then a latched FDown shows as exclusive.
    if (!isEnabled())
        return bsDisabled;
    if (FDroppedDown || FTracking)
        return bsDown;
    return FDown ? bsExclusive : bsUp;
}

QPixmap TColorPaletteButton::GlyphImage(TButtonState ForState) const
{
    if (FGlyph.isNull())
        return QPixmap();
    // Each image is Width wide. A state with no image of its own uses image 0, and a disabled
    // state without its own image gets the style's disabled rendering of that image.
    const int Width = FGlyph.width() / FNumGlyphs;
    const int Index = static_cast<int>(ForState) < FNumGlyphs ? static_cast<int>(ForState) : 0;
    const QPixmap Image = FGlyph.copy(Index * Width, 0, Width, FGlyph.height());
    if (ForState != bsDisabled || Index == static_cast<int>(bsDisabled))
        return Image;
    QStyleOption Option;
    Option.initFrom(this);
    return style()->generatedIconPixmap(QIcon::Disabled, Image, &Option);
}

void TColorPaletteButton::SetDown(bool Value)
{
    // Buttons in group 0 never latch down.
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    // The group is made of the sibling buttons, among the parent's direct children, that have the
    // same FGroupIndex.
    if (!Value && !FAllowAllUp) {
        // The last button of a group stays down unless all may be up.
        bool OtherDown = false;
        if (parentWidget())
            for (auto* Other : parentWidget()->findChildren<TColorPaletteButton*>(QString(), Qt::FindDirectChildrenOnly))
                OtherDown = OtherDown || (Other != this && Other->FGroupIndex == FGroupIndex && Other->FDown);
        if (!OtherDown)
            return;
    }
    FDown = Value;
    // Latching this button down releases every other latched button in its group.
    if (Value && parentWidget())
        for (auto* Other : parentWidget()->findChildren<TColorPaletteButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (Other != this && Other->FGroupIndex == FGroupIndex && Other->FDown) {
                Other->FDown = false;
                Other->update();
            }
    update();
}

QColor TColorPaletteButton::IndicatorColor() const
{
    // Any index other than the custom entry or a palette index, including the default entry, gives
    // an invalid colour, which PaintIndicator draws as a crossed box.
    if (FColorIndex == kCustomEntry)
        return FCustomColor;
    if (FColorIndex < 0 || FColorIndex >= PaletteCount())
        return QColor();
    return FromArgb(FPalette[FColorIndex].Color);
}

void TColorPaletteButton::SetDroppedDown(bool Value)
{
    if (Value == FDroppedDown)
        return;
    bool Allowed = true;
    // OnDropChanging may veto both opening and closing.
    if (OnDropChanging)
        OnDropChanging(this, Allowed);
    if (!Allowed)
        return;
    FDroppedDown = Value;
    if (Value) {
        // The selection and size are set before the popup is positioned, since its height depends
        // on whether the picker is shown.
        FColorPopup->SetSelectedIndex(FColorIndex);
        FColorPopup->Relayout();
        // One pixel left of the button, just below it; above it when the screen ends.
        QPoint Position = mapToGlobal(QPoint(-1, height()));
        if (const QScreen* Screen = screen()) {
            const QRect Available = Screen->availableGeometry();
            // The popup flips above the button when it would pass the screen's bottom. x is
            // clamped to the available area, and the max keeps it at the left edge when the popup
            // is wider than the screen.
            if (Position.y() + FColorPopup->height() > Available.bottom())
                Position.setY(mapToGlobal(QPoint(0, 0)).y() - FColorPopup->height());
            Position.setX(std::clamp(Position.x(), Available.left(),
                std::max(Available.left(), Available.right() + 1 - FColorPopup->width())));
        }
        FColorPopup->move(Position);
        FColorPopup->show();
        FColorPopup->setFocus(Qt::PopupFocusReason);
    } else {
        FColorPopup->hide();
    }
    FireEvent(OnDropChanged, this);
    update();
}

// hideEvent calls this on every hide. After SetDroppedDown(false), FDroppedDown is already false
// and this returns, so OnDropChanged fires once whichever path closes the popup.
void TColorPaletteButton::PopupClosed(bool, int, const QColor&)
{
    // Hidden by Qt (a click outside): the button comes up.
    if (!FDroppedDown)
        return;
    FDroppedDown = false;
    FireEvent(OnDropChanged, this);
    update();
}

void TColorPaletteButton::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    // Pressed also includes a button latched down in its group.
    const bool Pressed = FDroppedDown || FTracking || FDown;
    QColor Back = isEnabled() ? palette().color(QPalette::Base) : kDisabledBack;
    // A flat button at rest takes the Button colour, and when transparent it is not filled at all.
    const bool Resting = FFlat && !FMouseInControl && !Pressed;
    if (Resting)
        Back = palette().color(QPalette::Button);
    if (!(Resting && FTransparent))
        Painter.fillRect(rect(), Back);
    if (!FFlat || FMouseInControl || Pressed) {
        Painter.setPen(kFrameColor);
        Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The drop zone is the rightmost FDropDownWidth pixels; with a width of 0, no press inside the
    // button lands in it.
    const QRect Zone(width() - FDropDownWidth, 0, FDropDownWidth, height());
    if (FDropDownWidth > 0) {
        Painter.fillRect(Zone, kDropZoneColor);
        Painter.setPen(kFrameColor);
        Painter.drawRect(Zone.adjusted(0, 0, -1, -1));
        const QPoint Centre = Zone.center();
        // The arrow points up while the popup is open or the body is being pressed.
        const bool Up = FDroppedDown || FTracking;
        QPolygon Arrow;
        if (Up)
            Arrow << QPoint(Centre.x() - 3, Centre.y() + 1) << QPoint(Centre.x() + 3, Centre.y() + 1)
                  << QPoint(Centre.x(), Centre.y() - 2);
        else
            Arrow << QPoint(Centre.x() - 3, Centre.y() - 1) << QPoint(Centre.x() + 3, Centre.y() - 1)
                  << QPoint(Centre.x(), Centre.y() + 2);
        const QColor ArrowColor = isEnabled() ? FDropDownArrowColor : palette().color(QPalette::Dark);
        Painter.setPen(ArrowColor);
        Painter.setBrush(ArrowColor);
        Painter.drawPolygon(Arrow);
    }
    // The indicator (or the glyph with the indicator under it) and the caption, placed as a
    // speed button places its glyph and caption; pressed, both move one pixel down and right.
    const QRect Area = QRect(0, 0, width() - FDropDownWidth, height()).adjusted(2, 2, -2, -2);
    const TButtonState Shown = State();
    const QPixmap Image = GlyphImage(Shown);
    // Without a glyph, the indicator itself, FColorWidth by FColorHeight, is laid out in the
    // glyph's place.
    const QSize GlyphSize = Image.isNull() ? QSize(FColorWidth, FColorHeight) : Image.size();
    const QSize TextSize = text().isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, text());
    const QPoint Offset = Shown == bsDown || Shown == bsExclusive ? QPoint(1, 1) : QPoint();
    const TButtonPlacement Placement =
        CalcButtonLayout(Area, GlyphSize, TextSize, FLayout, FMargin, FSpacing, Offset);
    QRect Indicator;
    if (!Image.isNull()) {
        Painter.drawPixmap(Placement.GlyphPos, Image);
        // A bar under the glyph that ends at least 2 pixels above the bottom.
        Indicator = QRect(Placement.GlyphPos.x(),
            std::min(Placement.GlyphPos.y() + Image.height(), height() - 2 - 6), Image.width(), 6);
    } else {
        Indicator = QRect(Placement.GlyphPos, GlyphSize);
    }
    if (!text().isEmpty()) {
        Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        Painter.drawText(Placement.TextBounds, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
    }
    // The indicator is painted after the caption.
    PaintIndicator(Painter, Indicator);
    if (hasFocus()) {
        Painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Area.adjusted(-1, -1, 0, 0));
    }
}

void TColorPaletteButton::PaintIndicator(QPainter& Painter, const QRect& Indicator) const
{
    const QColor Shown = IndicatorColor();
    const QColor Grey(128, 128, 128);
    // An invalid colour is drawn as a grey box with a cross through it.
    if (!Shown.isValid()) {
        Painter.setPen(Grey);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Indicator.adjusted(0, 0, -1, -1));
        Painter.setPen(QPen(Grey, 2));
        Painter.drawLine(Indicator.topLeft() + QPoint(1, 1), Indicator.bottomRight() - QPoint(1, 1));
        Painter.drawLine(Indicator.topRight() + QPoint(-1, 1), Indicator.bottomLeft() + QPoint(1, -1));
        return;
    }
    // A disabled button shows its colour lightened.
    Painter.fillRect(Indicator, isEnabled() ? Shown : Shown.lighter(150));
    const QColor Dark = palette().color(QPalette::Dark);
    const QColor Light = palette().color(QPalette::Light);
    switch (FIndicatorBorder) {
    case ibNone:
        break;
    case ibFlat:
        Painter.setPen(Grey);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Indicator.adjusted(0, 0, -1, -1));
        break;
    case ibSunken:
    case ibRaised:
        // Sunken draws dark top and left edges with light bottom and right edges; raised swaps
        // them.
        Painter.setPen(FIndicatorBorder == ibSunken ? Dark : Light);
        Painter.drawLine(Indicator.topLeft(), Indicator.topRight());
        Painter.drawLine(Indicator.topLeft(), Indicator.bottomLeft());
        Painter.setPen(FIndicatorBorder == ibSunken ? Light : Dark);
        Painter.drawLine(Indicator.bottomLeft(), Indicator.bottomRight());
        Painter.drawLine(Indicator.topRight(), Indicator.bottomRight());
        break;
    }
}

void TColorPaletteButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !isEnabled()) {
        Event->ignore();
        return;
    }
    // A press in the drop zone toggles the popup at once. Elsewhere the press is tracked only when
    // there is a click handler or a group, so a plain button with neither reacts to nothing.
    FDropDownZone = Event->position().x() >= width() - FDropDownWidth;
    if (FDropDownZone) {
        SetDroppedDown(!FDroppedDown);
    } else if (OnClick || FGroupIndex != 0) {
        FTracking = true;
        update();
    }
    Event->accept();
}

void TColorPaletteButton::mouseReleaseEvent(QMouseEvent* Event)
{
    // A release without a tracked press does nothing.
    if (!FTracking) {
        Event->accept();
        return;
    }
    FTracking = false;
    update();
    // A click counts only when released inside the button; a grouped button toggles its latch
    // before OnClick fires.
    if (rect().contains(Event->position().toPoint())) {
        if (FGroupIndex != 0)
            SetDown(!FDown);
        FireEvent(OnClick, this);
    }
    Event->accept();
}

void TColorPaletteButton::keyPressEvent(QKeyEvent* Event)
{
    // These keys only open the popup; once open, the popup handles the keys.
    const bool AltDown = (Event->modifiers() & Qt::AltModifier) && Event->key() == Qt::Key_Down;
    if (AltDown || Event->key() == Qt::Key_F4 || Event->key() == Qt::Key_Space) {
        SetDroppedDown(true);
        Event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(Event);
}

void TColorPaletteButton::enterEvent(QEnterEvent* Event)
{
    FMouseInControl = true;
    update();
    QAbstractButton::enterEvent(Event);
}

void TColorPaletteButton::leaveEvent(QEvent* Event)
{
    FMouseInControl = false;
    update();
    QAbstractButton::leaveEvent(Event);
}

// ---- popup ----

TColorPopup::TColorPopup(TColorPaletteButton* Button)
    : QWidget(nullptr, Qt::Popup)
    , FButton(Button)
{
    // Mouse tracking lets hover highlighting follow the mouse with no button held; the opaque flag
    // fits paintEvent, which fills the whole rectangle.
    setObjectName(QStringLiteral("ColorPopup"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Combs are built before the first layout so that FCombs is never empty when painted or
    // hit-tested.
    BuildCombs();
}

int TColorPopup::TextHeight() const
{
    return QFontMetrics(font()).height() + 6;
}

int TColorPopup::RowCount() const
{
    const int Columns = FButton->ColumnCount();
    // This is a rounded-up division, e.g. 10 colours in 8 columns need 2 rows.
    return (FButton->PaletteCount() + Columns - 1) / Columns;
}

QRect TColorPopup::DefaultRect() const
{
    // Without default text the rectangle is null, and EntryAt and paintEvent skip the entry.
    if (FButton->DefaultText().isEmpty())
        return QRect();
    return QRect(FMargin, FMargin, width() - 2 * FMargin, TextHeight());
}

QRect TColorPopup::BoxRect(int Index) const
{
    const int Columns = FButton->ColumnCount();
    const int Top = FMargin + (FButton->DefaultText().isEmpty() ? 0 : TextHeight() + FMargin);
    // The grid starts below the default entry when there is one; box i sits at column i % Columns
    // and row i / Columns, e.g. with 8 columns box 10 is at column 2, row 1.
    return QRect(FMargin + (Index % Columns) * kBoxSize, Top + (Index / Columns) * kBoxSize, kBoxSize, kBoxSize);
}

QRect TColorPopup::CustomRect() const
{
    if (FButton->CustomText().isEmpty())
        return QRect();
    const int Top = BoxRect(0).top() + RowCount() * kBoxSize + FMargin;
    return QRect(FMargin, Top, width() - 2 * FMargin, TextHeight());
}

bool TColorPopup::PickerShown() const
{
    // The picker shows only while the custom entry is selected and custom text exists.
    return FSelectedIndex == kCustomEntry && !FButton->CustomText().isEmpty();
}

QRect TColorPopup::PickerRect() const
{
    if (!PickerShown())
        return QRect();
    // Side is the honeycomb's width; the picker's height adds a comb row plus 4 pixels for the
    // grey cells.
    const int Side = 2 * (kLevels - 1) * kCombSize + kCombSize + 2;
    return QRect(FMargin, CustomRect().bottom() + 1 + FMargin, Side, Side + kCombSize + 4);
}

QRect TColorPopup::SliderRect() const
{
    const QRect Picker = PickerRect();
    if (Picker.isNull())
        return QRect();
    // The slider stands right of the picker and stops above the grey row.
    return QRect(Picker.right() + 4, Picker.top(), kSliderWidth, Picker.height() - kCombSize - 4);
}

void TColorPopup::Relayout()
{
    const QFontMetrics Metrics(font());
    // The width fits the columns and is widened to fit either text entry.
    int Width = FButton->ColumnCount() * kBoxSize + 2 * FMargin;
    for (const QString& Text : {FButton->DefaultText(), FButton->CustomText()})
        if (!Text.isEmpty())
            Width = std::max(Width, Metrics.horizontalAdvance(WithoutAccelerator(Text)) + 2 * FMargin + 30);
    int Height = BoxRect(0).top() + RowCount() * kBoxSize + FMargin;
    if (!FButton->CustomText().isEmpty())
        Height += TextHeight() + FMargin;
    if (PickerShown()) {
        const int Side = 2 * (kLevels - 1) * kCombSize + kCombSize + 2;
        Width = std::max(Width, Side + kSliderWidth + 4 + 2 * FMargin);
        Height += Side + kCombSize + 4 + FMargin;
    }
    // BuildCombs runs after the size is fixed so that comb positions follow the new PickerRect.
    setFixedSize(Width, Height);
    BuildCombs();
    update();
}

void TColorPopup::SetSelectedIndex(int Value)
{
    const bool PickerBefore = PickerShown();
    FSelectedIndex = Value;
    // The popup is relaid out only when the picker appears or disappears, since only then does its
    // size change.
    if (PickerBefore != PickerShown())
        Relayout();
    update();
}

void TColorPopup::SetIntensity(int Percent)
{
    // The colours are rebuilt because each comb's colour is scaled by the intensity.
    FIntensity = std::clamp(Percent, 0, 100);
    BuildCombs();
    update();
}

void TColorPopup::BuildCombs()
{
    FCombs.clear();
    // With the picker hidden, combs are still built, at a placeholder origin; CombAt and
    // paintEvent ignore them unless PickerShown.
    const QRect Picker = PickerRect().isNull()
        ? QRect(FMargin, 0, 2 * (kLevels - 1) * kCombSize + kCombSize + 2, 0)
        : PickerRect();
    const double Radius = (kLevels - 1) * kCombSize;
    const QPointF Centre(Picker.left() + Radius + kCombSize / 2.0 + 1, Picker.top() + Radius + kCombSize / 2.0 + 1);
    const double Scale = FIntensity / 100.0;
    const int Last = kLevels - 1;
    for (int Row = -Last; Row <= Last; ++Row) {
        for (int Column = -Last; Column <= Last; ++Column) {
            // Column and Row are hexagon coordinates. Keeping |Column + Row| within Last keeps the
            // cells within a hexagon of Last rings around the centre.
            if (std::abs(Column + Row) > Last)
                continue;
            // Each row is offset by half a cell per step and the rows are √3/2 of a cell apart, so
            // the cells tile as hexagons.
            const double X = Centre.x() + kCombSize * (Column + Row / 2.0);
            const double Y = Centre.y() + kCombSize * Row * std::sqrt(3.0) / 2.0;
            // Distance is the cell's ring number divided by Last: 0 at the centre and 1 on the
            // outer ring.
            const double Distance = std::max({std::abs(Column), std::abs(Row), std::abs(Column + Row)}) / double(Last);
            // The angle runs counter-clockwise from the right, with y flipped because screen y
            // grows downward, and is kept within 0 to 360.
            double Angle = std::atan2(-(Y - Centre.y()), X - Centre.x()) * 180.0 / M_PI;
            if (Angle < 0)
                Angle += 360;
            // Each 60-degree sector lies between two neighbouring corner colours, and Within is
            // the fraction of the way through it.
            const int Sector = static_cast<int>(Angle / 60) % 6;
            const double Within = (Angle - Sector * 60) / 60.0;
            const QColor& From = kCorners[Sector];
            const QColor& To = kCorners[(Sector + 1) % 6];
            auto Channel = [&](int Start, int End) {
                const double Edge = Start + (End - Start) * Within;
                // Each channel is blended along the edge, then pulled toward 255 as Distance
                // falls, then scaled by intensity. The centre gives 255 × Scale, white at 100
                // percent; a cell on the outer ring at angle 0 gives the first corner, (255, 0,
                // 255).
                return static_cast<int>(std::lround((255 + (Edge - 255) * Distance) * Scale));
            };
            FCombs.push_back(TComb{QPoint(static_cast<int>(std::lround(X)), static_cast<int>(std::lround(Y))),
                QColor(Channel(From.red(), To.red()), Channel(From.green(), To.green()),
                    Channel(From.blue(), To.blue()))});
        }
    }
    // The grey comb below the honeycomb.
    const int GreyTop = static_cast<int>(Centre.y() + Last * kCombSize * std::sqrt(3.0) / 2.0) + kCombSize + 2;
    for (int Index = 0; Index < kGreyCount; ++Index) {
        // The level falls from 255 at Index 0 to 0 at the last index; the cells are kCombSize - 3
        // apart, so they overlap.
        const int Level = 255 - Index * 255 / (kGreyCount - 1);
        FCombs.push_back(TComb{QPoint(Picker.left() + kCombSize / 2 + Index * (kCombSize - 3), GreyTop),
            QColor(Level, Level, Level)});
    }
}

int TColorPopup::CombAt(QPoint Point) const
{
    if (!PickerShown())
        return -1;
    for (int Index = 0; Index < CombCount(); ++Index) {
        const QPoint Delta = Point - FCombs[Index].Position;
        // A point hits a comb within the comb's inscribed circle; the first match in FCombs order
        // wins.
        if (Delta.x() * Delta.x() + Delta.y() * Delta.y() <= (kCombSize / 2) * (kCombSize / 2))
            return Index;
    }
    return -1;
}

int TColorPopup::EntryAt(QPoint Point) const
{
    // Text entries are tested before the boxes.
    if (DefaultRect().contains(Point))
        return kDefaultEntry;
    if (CustomRect().contains(Point))
        return kCustomEntry;
    for (int Index = 0; Index < FButton->PaletteCount(); ++Index)
        if (BoxRect(Index).contains(Point))
            return Index;
    return kNoEntry;
}

// The keyboard order is the default entry, the boxes, then the custom entry. A step of ±1 moves
// through that order and wraps; an entry not in it goes to the first.
int TColorPopup::NextEntry(int Index, int Step) const
{
    const int Count = FButton->PaletteCount();
    const bool HasDefault = !FButton->DefaultText().isEmpty();
    const bool HasCustom = !FButton->CustomText().isEmpty();
    std::vector<int> Order;
    if (HasDefault)
        Order.push_back(kDefaultEntry);
    for (int Box = 0; Box < Count; ++Box)
        Order.push_back(Box);
    if (HasCustom)
        Order.push_back(kCustomEntry);
    if (Order.empty())
        return kNoEntry;
    const auto Found = std::find(Order.begin(), Order.end(), Index);
    if (Found == Order.end())
        return Order.front();
    if (std::abs(Step) == 1) {
        const int Size = static_cast<int>(Order.size());
        return Order[((Found - Order.begin()) + Step + Size) % Size];
    }
    // Whole rows: leaving the grid reaches the entry above or below it, else wraps.
    if (Index >= 0) {
        const int Target = Index + Step;
        if (Target >= 0 && Target < Count)
            return Target;
        if (Step < 0)
            return HasDefault ? kDefaultEntry : (HasCustom ? kCustomEntry : Count - 1);
        return HasCustom ? kCustomEntry : (HasDefault ? kDefaultEntry : 0);
    }
    // From the default entry, Down goes to the first box and Up to the last entry in the order.
    if (Index == kDefaultEntry)
        return Step > 0 ? (Count > 0 ? 0 : Order.back()) : Order.back();
    // From the custom entry, Up goes to the last box and Down wraps to the first entry in the
    // order.
    return Step < 0 ? (Count > 0 ? Count - 1 : Order.front()) : Order.front();
}

void TColorPopup::Accept(int Entry)
{
    // Choosing the custom entry before any comb is picked only unfolds the picker and keeps the
    // popup open.
    if (Entry == kCustomEntry && FCustomComb < 0) {
        // The custom entry first unfolds the picker; a comb cell then accepts.
        SetSelectedIndex(kCustomEntry);
        return;
    }
    TColorPaletteButton* Button = FButton;
    if (Entry >= 0)
        Button->SetColorIndex(Entry);
    else if (Entry == kCustomEntry) {
        Button->SetCustomColor(FCombs[FCustomComb].Color);
        Button->SetColorIndex(kCustomEntry);
    } else if (Entry == kDefaultEntry)
        FireEvent(Button->OnDefaultSelect, Button);
    // Every accepted entry closes the popup; the default entry fires OnDefaultSelect without
    // changing the index.
    Button->SetDroppedDown(false);
}

void TColorPopup::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Base));
    const QColor Highlight = palette().color(QPalette::Highlight);
    const QColor Grey(128, 128, 128);
    // A selected entry gets the Button fill and a hovered one a light highlight, both framed in
    // the highlight colour.
    auto PaintTextEntry = [&](const QRect& Rect, const QString& Text, int Entry, const QColor& Preview) {
        if (Rect.isNull())
            return;
        if (Entry == FSelectedIndex || Entry == FHoverIndex) {
            Painter.fillRect(Rect, Entry == FSelectedIndex ? palette().color(QPalette::Button) : Highlight.lighter(180));
            Painter.setPen(Highlight);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
        }
        // The 12-pixel preview square is drawn crossed when its colour is invalid, which is always
        // the case for the default entry.
        const QRect Box(Rect.left() + 4, Rect.top() + (Rect.height() - 12) / 2, 12, 12);
        Painter.setPen(Grey);
        if (Preview.isValid()) {
            Painter.fillRect(Box, Preview);
            Painter.drawRect(Box.adjusted(0, 0, -1, -1));
        } else {
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(Box.adjusted(0, 0, -1, -1));
            Painter.drawLine(Box.topLeft(), Box.bottomRight());
            Painter.drawLine(Box.topRight(), Box.bottomLeft());
        }
        Painter.setPen(palette().color(QPalette::Text));
        Painter.drawText(Rect.adjusted(22, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, Text);
    };
    PaintTextEntry(DefaultRect(), FButton->DefaultText(), kDefaultEntry, QColor());
    for (int Index = 0; Index < FButton->PaletteCount(); ++Index) {
        const QRect Box = BoxRect(Index);
        if (Index == FSelectedIndex || Index == FHoverIndex) {
            Painter.fillRect(Box, Index == FSelectedIndex ? palette().color(QPalette::Button) : Highlight.lighter(180));
            Painter.setPen(Highlight);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(Box.adjusted(0, 0, -1, -1));
        }
        const QRect Swatch = Box.adjusted(3, 3, -3, -3);
        Painter.fillRect(Swatch, FromArgb(FButton->PaletteColor(Index)));
        Painter.setPen(Grey);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Swatch.adjusted(0, 0, -1, -1));
    }
    // The custom preview shows the comb being picked, otherwise the button's custom colour, and
    // white when that colour is invalid.
    const QColor CustomPreview = FCustomComb >= 0 ? FCombs[FCustomComb].Color : FButton->CustomColor();
    PaintTextEntry(CustomRect(), FButton->CustomText(), kCustomEntry, CustomPreview.isValid() ? CustomPreview : QColor(Qt::white));
    if (PickerShown()) {
        Painter.setRenderHint(QPainter::Antialiasing);
        for (int Index = 0; Index < CombCount(); ++Index) {
            const QPoint Centre = FCombs[Index].Position;
            QPolygonF Hexagon;
            for (int Corner = 0; Corner < 6; ++Corner) {
                // The corners sit at 30 + 60k degrees, giving pointy-topped hexagons whose radius
                // of half a cell plus 0.5 makes neighbours touch.
                const double Angle = (60.0 * Corner + 30.0) * M_PI / 180.0;
                Hexagon << QPointF(Centre) + QPointF(std::cos(Angle), std::sin(Angle)) * (kCombSize / 2.0 + 0.5);
            }
            // Only the picked comb gets an outline.
            Painter.setPen(Index == FCustomComb ? QPen(Qt::black, 2) : QPen(Qt::NoPen));
            Painter.setBrush(FCombs[Index].Color);
            Painter.drawPolygon(Hexagon);
        }
        Painter.setRenderHint(QPainter::Antialiasing, false);
        const QRect Slider = SliderRect();
        // Intensity from 100 percent at the top to 0 at the bottom.
        for (int Line = 0; Line < Slider.height(); ++Line) {
            // The slider shades from white at the top to black at the bottom, matching 100 percent
            // down to 0.
            const int Level = 255 - Line * 255 / std::max(1, Slider.height() - 1);
            Painter.fillRect(Slider.left(), Slider.top() + Line, Slider.width(), 1, QColor(Level, Level, Level));
        }
        Painter.setPen(Grey);
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(Slider.adjusted(0, 0, -1, -1));
        // The red mark sits at the current intensity, e.g. 75 percent on a slider 101 high is 25
        // pixels below its top.
        const int MarkY = Slider.top() + (100 - FIntensity) * (Slider.height() - 1) / 100;
        Painter.setPen(QPen(Qt::red, 2));
        Painter.drawLine(Slider.left() - 2, MarkY, Slider.right() + 2, MarkY);
    }
    Painter.setPen(Qt::black);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorPopup::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    // While dragging, y maps to intensity, and SetIntensity clamps points above or below the
    // slider to 100 or 0.
    if (FDraggingSlider) {
        const QRect Slider = SliderRect();
        SetIntensity(100 - (Point.y() - Slider.top()) * 100 / std::max(1, Slider.height() - 1));
        return;
    }
    // A left-button drag over the picker follows the comb under the mouse without accepting it.
    if ((Event->buttons() & Qt::LeftButton) && PickerShown()) {
        const int Comb = CombAt(Point);
        if (Comb >= 0 && Comb != FCustomComb) {
            FCustomComb = Comb;
            update();
        }
    }
    const int Entry = EntryAt(Point);
    if (Entry != FHoverIndex) {
        FHoverIndex = Entry;
        update();
    }
}

void TColorPopup::mousePressEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    // A press outside the popup closes it through the button, so OnDropChanging can still keep it
    // open.
    if (!rect().contains(Point)) {
        FButton->SetDroppedDown(false);
        return;
    }
    // A press on the slider starts a drag and applies the intensity at once.
    if (SliderRect().contains(Point)) {
        FDraggingSlider = true;
        mouseMoveEvent(Event);
        return;
    }
    // A press on a comb only picks it; it is accepted on release.
    const int Comb = CombAt(Point);
    if (Comb >= 0) {
        FCustomComb = Comb;
        update();
    }
}

void TColorPopup::mouseReleaseEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    // The end of a slider drag accepts nothing.
    if (FDraggingSlider) {
        FDraggingSlider = false;
        return;
    }
    if (Event->button() != Qt::LeftButton)
        return;
    // A release on a comb accepts that colour as the custom colour.
    if (PickerShown() && CombAt(Point) >= 0) {
        FCustomComb = CombAt(Point);
        Accept(kCustomEntry);
        return;
    }
    const int Entry = EntryAt(Point);
    // A release on an entry accepts it; on the custom entry with no comb picked, that only unfolds
    // the picker.
    if (Entry != kNoEntry)
        Accept(Entry);
}

void TColorPopup::keyPressEvent(QKeyEvent* Event)
{
    const int Current = FSelectedIndex;
    switch (Event->key()) {
    case Qt::Key_Escape:
        FButton->SetDroppedDown(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With nothing selected, Return, Enter and Space do nothing.
        if (Current != kNoEntry)
            Accept(Current);
        return;
    case Qt::Key_Left:
        SetSelectedIndex(NextEntry(Current, -1));
        return;
    case Qt::Key_Right:
        SetSelectedIndex(NextEntry(Current, 1));
        return;
    case Qt::Key_Up:
        // Up and Down move by one row of ColumnCount boxes.
        SetSelectedIndex(NextEntry(Current, -FButton->ColumnCount()));
        return;
    case Qt::Key_Down:
        SetSelectedIndex(NextEntry(Current, FButton->ColumnCount()));
        return;
    default:
        break;
    }
    // Alt with an accelerator accepts the default entry at once, but only selects the custom
    // entry, which unfolds the picker.
    if (Event->modifiers() & Qt::AltModifier && !Event->text().isEmpty()) {
        const QChar Key = Event->text().at(0).toUpper();
        if (!FButton->DefaultText().isEmpty() && Key == AcceleratorOf(FButton->DefaultText())) {
            Accept(kDefaultEntry);
            return;
        }
        if (!FButton->CustomText().isEmpty() && Key == AcceleratorOf(FButton->CustomText())) {
            SetSelectedIndex(kCustomEntry);
            return;
        }
    }
    QWidget::keyPressEvent(Event);
}

void TColorPopup::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    // A drag cannot outlast the popup, and the button hears of every hide, including one Qt makes
    // on a click outside.
    FDraggingSlider = false;
    FButton->PopupClosed(false, FSelectedIndex, QColor());
}

bool TColorPopup::event(QEvent* Event)
{
    if (Event->type() != QEvent::ToolTip)
        return QWidget::event(Event);
    const auto* Help = static_cast<QHelpEvent*>(Event);
    // With hints off on the button, any tool tip is hidden and the event is consumed.
    if (!FButton->ShowHint()) {
        QToolTip::hideText();
        return true;
    }
    // Hint is text; without one, a cell shows the button's own tool tip, which has the form Qt
    // shows already.
    QString Hint;
    bool ButtonHint = false;
    int Timeout = -1;
    auto AskHint = [&](int Cell) {
        Hint.clear();
        if (FButton->OnHint)
            FButton->OnHint(FButton, Cell, Hint);
        // ButtonHint falls back to the button's tool tip only for the default and custom entries;
        // the picker background, passed as kNoEntry, never falls back.
        ButtonHint = Hint.isEmpty() && Cell != kNoEntry;
    };
    const int Entry = EntryAt(Help->pos());
    if (Entry >= 0) {
        // A box shows its palette name; an empty name leads to hideText.
        Hint = FButton->PaletteName(Entry);
    } else if (Entry == kDefaultEntry || Entry == kCustomEntry) {
        AskHint(Entry);
    } else if (SliderRect().contains(Help->pos())) {
        Hint = FormatText(QStringLiteral("Intenzita: %d%%"), {FIntensity});
        // Slider and comb hints stay for 5 seconds; the others keep the default timeout of -1.
        Timeout = 5000;
    } else if (const int Comb = CombAt(Help->pos()); Comb >= 0) {
        const QColor Color = FCombs[Comb].Color;
        Hint = FormatText(QStringLiteral("R: %d, G: %d, B: %d"), {Color.red(), Color.green(), Color.blue()});
        Timeout = 5000;
    } else if (PickerRect().contains(Help->pos())) {
        AskHint(kNoEntry);
    }
    // The button's own tool tip is shown as it is, while the other hints go through PlainHint.
    if (ButtonHint && !FButton->toolTip().isEmpty())
        QToolTip::showText(Help->globalPos(), FButton->toolTip(), this, QRect(), Timeout);
    else if (!Hint.isEmpty())
        QToolTip::showText(Help->globalPos(), PlainHint(Hint), this, QRect(), Timeout);
    else
        QToolTip::hideText();
    // The tool tip event is always consumed, so the base class never shows a tool tip of its own
    // here.
    return true;
}
