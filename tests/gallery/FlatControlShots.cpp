/*
 * Builds gallery pictures of the flat input and layout controls. MakeStates is the shared frame
 * for the state pictures: it asks a factory for one control per row, then disables, makes
 * read-only or marks required the matching rows, and focuses the second. The GALLERY_SHOT lines at
 * the end pair each factory with the setters its control class offers. The other makers build
 * single scenes from fixed sample values: navigation bars, panels, page controls, status bars,
 * colour palette buttons and their popup, and a popup clock. SampleImages and FontColorGlyph
 * supply the small pictures some of them show.
 */
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GallerySupport.h"

#include "ui/controls/TColorPaletteButton.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrDateEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrPanel.h"
#include "ui/controls/TcrPopupClock.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrSpinEdit.h"
#include "ui/controls/TcrStatusBar.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/style/BtnImageList.h"

#include <QBuffer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace {

// A small image list of coloured squares, owned by Owner.
TBtnImageList* SampleImages(QObject* Owner)
{
    // Four 16-pixel cells side by side with one circle each, so image index N is the circle in
    // cell N; the transparent fill keeps the area around each circle clear.
    QImage Strip(4 * 16, 16, QImage::Format_ARGB32);
    Strip.fill(Qt::transparent);
    QPainter Painter(&Strip);
    const QColor Colors[] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 80, 200), QColor(220, 180, 0)};
    for (int Index = 0; Index < 4; ++Index) {
        Painter.setBrush(Colors[Index]);
        Painter.setPen(Colors[Index].darker());
        Painter.drawEllipse(Index * 16 + 2, 2, 11, 11);
    }
    // Painting is finished before the image is encoded, so every circle is in the PNG.
    Painter.end();
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    Strip.save(&Buffer, "PNG");
    auto* Images = new TBtnImageList(Owner);
    Images->LoadStrip(Data);
    return Images;
}

// Four instances of one control, labelled: normal, focused, disabled and read-only (where the
// control has that state), plus a required one for the input controls.
QWidget* MakeStates(const QString& Title, const std::function<QWidget*(int Row)>& Make,
    const std::function<void(QWidget*)>& SetReadOnly, const std::function<void(QWidget*)>& SetRequired)
{
    auto* Window = new QWidget;
    Window->setWindowTitle(Title);
    auto* Layout = new QFormLayout(Window);
    // Row 1 is never skipped, so Focused is set by the end of the loop.
    QWidget* Focused = nullptr;
    const char* Names[] = {"normal", "focused", "disabled", "read-only", "required"};
    for (int Row = 0; Row < 5; ++Row) {
        // A missing setter drops its row rather than showing an unchanged copy: a control with no
        // read-only setter shows four rows, and one with neither setter shows three.
        if ((Row == 3 && !SetReadOnly) || (Row == 4 && !SetRequired))
            continue;
        // Make gets the row number so a factory can vary its content per row, as the numeric,
        // spin, check box and radio factories do.
        QWidget* Control = Make(Row);
        Layout->addRow(QString::fromLatin1(Names[Row]), Control);
        if (Row == 1)
            Focused = Control;
        if (Row == 2)
            Control->setEnabled(false);
        if (Row == 3)
            SetReadOnly(Control);
        if (Row == 4)
            SetRequired(Control);
    }
    // The window is shown before focus is set, since a hidden widget only takes focus once it is
    // shown.
    Window->show();
    GalleryFocus(Focused);
    return Window;
}

template <typename T> std::function<void(QWidget*)> ReadOnlyOf()
{
    // The cast holds only when Control was made as a T; each shot pairs these setters with a
    // factory of the same class.
    return [](QWidget* Control) { static_cast<T*>(Control)->setReadOnly(true); };
}

template <typename T> std::function<void(QWidget*)> RequiredOf()
{
    return [](QWidget* Control) { static_cast<T*>(Control)->SetIndicateAsRequired(true); };
}

QWidget* MakeEdit(int)
{
    auto* Edit = new TcrEdit;
    Edit->setText(QStringLiteral("Příliš žluťoučký kůň"));
    Edit->setFixedWidth(180);
    return Edit;
}

QWidget* MakeNumeric(int Row)
{
    auto* Edit = new TcrNumericEdit;
    Edit->SetDecimal(2);
    Edit->SetDisplayFormat(ffNumber);
    // Each row shows a larger value: row 0 gets 12345.678, and row 2 gets three times that,
    // 37037.034, formatted with SetDecimal(2).
    Edit->SetValue(Variant(12345.678 * (Row + 1)));
    Edit->setFixedWidth(180);
    return Edit;
}

QWidget* MakeSpin(int Row)
{
    auto* Edit = new TcrSpinEdit;
    Edit->SetNumberType(ntInteger);
    // Rows count up from 10, so the five rows show 10 to 14.
    Edit->SetValue(Variant(10 + Row));
    Edit->setFixedWidth(100);
    return Edit;
}

QWidget* MakeComboEdit(int)
{
    auto* Edit = new TcrComboEdit;
    Edit->setText(QStringLiteral("C:/Data/mapa.gpkg"));
    Edit->setFixedWidth(180);
    return Edit;
}

QWidget* MakeDate(int)
{
    auto* Edit = new TcrDateEdit;
    Edit->SetDate(EncodeDate(2026, 12, 12));
    Edit->setFixedWidth(120);
    return Edit;
}

QWidget* MakeTime(int)
{
    auto* Edit = new TcrTimeEdit;
    Edit->SetTime(EncodeTime(10, 15, 30, 0));
    Edit->setFixedWidth(100);
    return Edit;
}

QWidget* MakeCombo(int)
{
    auto* Combo = new TcrComboBox;
    Combo->addItems({QStringLiteral("Praha"), QStringLiteral("Brno"), QStringLiteral("Ostrava")});
    Combo->setCurrentIndex(1);
    Combo->setFixedWidth(180);
    return Combo;
}

QWidget* MakeMemo(int)
{
    auto* Memo = new TcrMemo;
    Memo->setPlainText(QStringLiteral("První řádek\nDruhý řádek"));
    Memo->setFixedSize(180, 48);
    return Memo;
}

QWidget* MakeCheckBox(int Row)
{
    auto* Check = new TcrCheckBox(QStringLiteral("Příště nezobrazovat"));
    // Odd rows are checked, that is the focused box and the read-only box, so both check states
    // appear.
    Check->setChecked(Row % 2 == 1);
    return Check;
}

QWidget* MakeRadios(int Row)
{
    auto* Box = new QWidget;
    auto* Layout = new QHBoxLayout(Box);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto* First = new TcrRadioButton(QStringLiteral("Ano"), Box);
    auto* Second = new TcrRadioButton(QStringLiteral("Ne"), Box);
    Layout->addWidget(First);
    Layout->addWidget(Second);
    (Row % 2 == 0 ? First : Second)->SetChecked(true);
    // Focus given to the box passes to its first button, which is how GalleryFocus reaches a radio
    // button here.
    Box->setFocusProxy(First);
    return Box;
}

QWidget* MakeNavBar()
{
    auto* Window = new QWidget;
    auto* Layout = new QHBoxLayout(Window);
    // Thirteen captions at 30 pixels need 390 pixels of height, more than the 300-pixel bar has;
    // at 45 pixels they need 585.
    const QStringList Captions = {QStringLiteral("Moduly"), QStringLiteral("Databáze"),
        QStringLiteral("Aplikace"), QStringLiteral("Klienti"), QStringLiteral("Uživatelé aplikací"),
        QStringLiteral("Skupiny uživatelů"), QStringLiteral("Zařízení"), QStringLiteral("Zásuvné moduly"),
        QStringLiteral("Synchronizace dat"), QStringLiteral("Přenos dat"),
        QStringLiteral("Aktualizace programů a dat"), QStringLiteral("Zprávy"), QStringLiteral("Telemetrie")};
    for (int Bar = 0; Bar < 3; ++Bar) {
        auto* Nav = new TcrNavBar;
        Nav->setFixedSize(145, 300);
        Nav->SetItemHeight(Bar == 2 ? 45 : 30);
        for (const QString& Caption : Captions)
            Nav->AddItem(Caption);
        // The middle bar selects index 12, the last caption, and the others select index 2; the
        // third bar also has taller items and is disabled.
        Nav->SetActiveItem(Bar == 1 ? 12 : 2);
        if (Bar == 2)
            Nav->setEnabled(false);
        Layout->addWidget(Nav);
    }
    return Window;
}

QWidget* MakePanels()
{
    auto* Window = new QWidget;
    Window->resize(420, 170);
    // Children are placed by setGeometry with no layout, so the window is sized by hand to 420 by
    // 170 to hold the three panels, which reach from y 10 to 164.
    auto* Archive = new TcrPanel(QStringLiteral("Správa archivu"), Window);
    Archive->setGeometry(10, 10, 400, 70);
    auto* Inner = new TcrCheckBox(QStringLiteral("Archivovat zprávy"), Archive);
    Inner->setGeometry(10, 25, 200, 20);
    // A long caption on a narrow 180-pixel panel; the last panel gets no caption at all.
    auto* Long = new TcrPanel(QStringLiteral("Velmi dlouhý nadpis skupiny, který se nevejde"), Window);
    Long->setGeometry(10, 88, 180, 40);
    auto* Bar = new TcrPanel(Window);
    Bar->setGeometry(10, 136, 400, 28);
    return Window;
}

QWidget* MakePageControl()
{
    auto* Window = new QWidget;
    auto* Layout = new QVBoxLayout(Window);
    for (int Kind = 0; Kind < 2; ++Kind) {
        auto* Pages = new TcrPageControl;
        Pages->setFixedSize(420, 110);
        Pages->SetShowFrame(true);
        if (Kind == 1)
            Pages->SetOrientation(toBottom);
        const QStringList Captions = {QStringLiteral("&Obecné"), QStringLiteral("Připojení"),
            QStringLiteral("Plánování && spouštění"), QStringLiteral("Velmi dlouhá záložka s popisem")};
        for (const QString& Caption : Captions) {
            auto* Page = new TcrPage(Pages, Caption);
            // The caption as its tab shows it: "&&" stands for "&", a single "&" marks the key.
            QString Shown = Caption;
            // A placeholder keeps each literal "&&" apart while single key marks are removed, then
            // turns back into "&": "Plánování && spouštění" becomes "Plánování & spouštění" and
            // "&Obecné" becomes "Obecné".
            Shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                .remove(u'&')
                .replace(u'\x01', u'&');
            auto* Text = new QLabel(QStringLiteral("Stránka: ") + Shown, Page->Client());
            Text->move(10, 10);
        }
        // The third page is disabled in both controls, after all four pages exist.
        Pages->GetPage(2)->setEnabled(false);
        if (Kind == 1) {
            // Only the bottom control gets images: pages 0 to 2 take images 0 to 2, and the fourth
            // page has no index set.
            Pages->SetImages(SampleImages(Pages));
            for (int Index = 0; Index < 3; ++Index)
                Pages->GetPage(Index)->SetImageIndex(Index);
        }
        // The top control opens on the first page, the bottom one on the second.
        Pages->SetActivePageIndex(Kind == 0 ? 0 : 1);
        Layout->addWidget(Pages);
    }
    return Window;
}

QWidget* MakeStatusBar()
{
    auto* Window = new QWidget;
    Window->resize(600, 80);
    auto* Layout = new QVBoxLayout(Window);
    // The stretch above the bars pushes both to the bottom of the 80-pixel window.
    Layout->addStretch();
    auto* Bar = new TcrStatusBar;
    auto* Server = Bar->AddPanel();
    Server->SetWidth(200);
    Server->SetText(QStringLiteral("Server: localhost:8080"));
    auto* State = Bar->AddPanel();
    State->SetAutoWidth(true);
    State->SetIndent(3);
    State->SetText(QStringLiteral("Připojeno"));
    // The images are set before any panel is given an image index; State shows image 1 and Right
    // image 3, while Server and Middle get none.
    Bar->SetImages(SampleImages(Bar));
    State->SetImageIndex(1);
    auto* Middle = Bar->AddPanel();
    Middle->SetAutoSize(true);
    Middle->SetAlignment(Qt::AlignHCenter);
    Middle->SetText(QStringLiteral("Uprostřed"));
    auto* Right = Bar->AddPanel();
    Right->SetAutoSize(true);
    Right->SetAlignment(Qt::AlignRight);
    Right->SetText(QStringLiteral("Vpravo"));
    Right->SetImageIndex(3);
    Layout->addWidget(Bar);
    // A second bar in simple mode, with a single text and no panels added.
    auto* Simple = new TcrStatusBar;
    Simple->SetSimplePanel(true);
    Simple->SetSimpleText(QStringLiteral("Jednoduchý režim: nápověda akce"));
    Layout->addWidget(Simple);
    return Window;
}

TColorPaletteButton* MakePaletteButton(QWidget* Parent)
{
    auto* Button = new TColorPaletteButton(Parent);
    const std::uint32_t Colors[] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080,
        0xFF800080, 0xFF008080, 0xFF808080, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
        0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    // The count is set before the colours and names of indexes 0 to 15 are filled.
    Button->SetPaletteCount(16);
    for (int Index = 0; Index < 16; ++Index) {
        Button->SetPaletteColor(Index, Colors[Index]);
        // Names run from "Barva 0" to "Barva 15"; index 9 is selected afterwards.
        Button->SetPaletteName(Index, QStringLiteral("Barva %1").arg(Index));
    }
    Button->SetColorIndex(9);
    return Button;
}

QWidget* MakePaletteButtons()
{
    auto* Window = new QWidget;
    auto* Layout = new QFormLayout(Window);
    // The buttons are made without a parent; adding them to the form layout makes Window their
    // parent.
    Layout->addRow(QStringLiteral("normal"), MakePaletteButton(nullptr));
    auto* Focused = MakePaletteButton(nullptr);
    Layout->addRow(QStringLiteral("focused"), Focused);
    auto* Disabled = MakePaletteButton(nullptr);
    Disabled->setEnabled(false);
    Layout->addRow(QStringLiteral("disabled"), Disabled);
    auto* None = MakePaletteButton(nullptr);
    // -1 is used for the no-colour row, outside the palette indexes 0 to 15.
    None->SetColorIndex(-1);
    Layout->addRow(QStringLiteral("no colour"), None);
    auto* Captioned = MakePaletteButton(nullptr);
    Captioned->setText(QStringLiteral("Barva"));
    Captioned->setFixedWidth(90);
    Layout->addRow(QStringLiteral("caption"), Captioned);
    Window->show();
    GalleryFocus(Focused);
    return Window;
}

// The popups are shown on their own; their buttons stay hidden behind them.
QWidget* MakePalettePopup(bool Custom)
{
    // The button goes into no window and is not returned; only its popup is, so the popup is
    // pictured alone with the button's texts and palette.
    auto* Button = MakePaletteButton(nullptr);
    Button->SetDefaultText(QStringLiteral("&Automaticky"));
    Button->SetCustomText(QStringLiteral("&Vlastní barva..."));
    TColorPopup* Popup = Button->Popup();
    // The custom variant selects kCustomEntry instead of palette index 9; Relayout runs after the
    // texts and the selection are set.
    Popup->SetSelectedIndex(Custom ? kCustomEntry : 9);
    Popup->Relayout();
    return Popup;
}

// A font-colour glyph: a letter A in the up image, the same in grey as the disabled image.
QPixmap FontColorGlyph()
{
    // Cell 0 at x 0 and cell 1 at x 16, each letter centred in its own 16 by 16 square.
    QPixmap Strip(32, 16);
    Strip.fill(Qt::transparent);
    QPainter Painter(&Strip);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(13);
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.setPen(QColor(30, 30, 30));
    Painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    Painter.setPen(QColor(150, 150, 150));
    Painter.drawText(QRect(16, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
    return Strip;
}

// The palette button's speed-button members: glyph and caption in the four layouts, margin and
// spacing, a flat transparent button on a coloured panel, the pressed look and the arrow colour.
QWidget* MakePaletteButtonLayouts()
{
    auto* Window = new QWidget;
    auto* Layout = new QFormLayout(Window);
    // Every glyphed button starts from the same palette button and glyph strip; only its layout
    // and fixed size differ.
    auto Glyphed = [](TButtonLayout GlyphLayout, int Width, int Height) {
        auto* Button = MakePaletteButton(nullptr);
        Button->SetGlyph(FontColorGlyph());
        Button->setText(QStringLiteral("Písmo"));
        Button->SetLayout(GlyphLayout);
        Button->setFixedSize(Width, Height);
        return Button;
    };
    Layout->addRow(QStringLiteral("glyph left"), Glyphed(blGlyphLeft, 90, 28));
    Layout->addRow(QStringLiteral("glyph right"), Glyphed(blGlyphRight, 90, 28));
    // Top and bottom layouts stack glyph and caption, so these get a narrower but taller button of
    // 70 by 46.
    Layout->addRow(QStringLiteral("glyph top"), Glyphed(blGlyphTop, 70, 46));
    Layout->addRow(QStringLiteral("glyph bottom"), Glyphed(blGlyphBottom, 70, 46));
    auto* Margins = Glyphed(blGlyphLeft, 110, 28);
    Margins->SetMargin(2);
    Margins->SetSpacing(-1);
    Layout->addRow(QStringLiteral("margin 2, spacing -1"), Margins);
    auto* Disabled = Glyphed(blGlyphLeft, 90, 28);
    Disabled->setEnabled(false);
    Layout->addRow(QStringLiteral("disabled (2 glyphs)"), Disabled);
    auto* Captioned = MakePaletteButton(nullptr);
    Captioned->setText(QStringLiteral("Barva"));
    Captioned->setFixedWidth(90);
    Captioned->SetDropDownArrowColor(QColor(200, 0, 0));
    Layout->addRow(QStringLiteral("caption, red arrow"), Captioned);
    auto* Pressed = MakePaletteButton(nullptr);
    Pressed->setText(QStringLiteral("Barva"));
    Pressed->setFixedWidth(90);
    Pressed->SetGroupIndex(1);
    Pressed->SetDown(true);
    Layout->addRow(QStringLiteral("down"), Pressed);
    auto* Panel = new QWidget;
    Panel->setAutoFillBackground(true);
    QPalette Back = Panel->palette();
    Back.setColor(QPalette::Window, QColor(190, 215, 240));
    Panel->setPalette(Back);
    auto* PanelLayout = new QHBoxLayout(Panel);
    // Both buttons are flat on the same coloured panel and only the second is also transparent, so
    // the panel colour around it can be compared with the first.
    for (const bool Transparent : {false, true}) {
        auto* Flat = MakePaletteButton(nullptr);
        Flat->setText(Transparent ? QStringLiteral("průhledné") : QStringLiteral("ploché"));
        Flat->setFixedWidth(100);
        Flat->SetFlat(true);
        Flat->SetTransparent(Transparent);
        PanelLayout->addWidget(Flat);
    }
    Layout->addRow(QStringLiteral("flat / transparent"), Panel);
    return Window;
}

QWidget* MakeClock(bool Compact)
{
    auto* Clock = new TcrPopupClock;
    // Only the minutes differ between the two shots, 10:15 for the compact one and 10:17 for the
    // full one; nothing else here sets the clock's form.
    Clock->SetValue(EncodeTime(10, Compact ? 15 : 17, 0, 0));
    return Clock;
}

}  // namespace

// Each state shot pairs a factory with read-only and required setters cast to the same class;
// nullptr for a setter drops that row.
GALLERY_SHOT("TcrEditStates", [] { return MakeStates(QStringLiteral("TcrEdit"), MakeEdit, ReadOnlyOf<TcrEdit>(), RequiredOf<TcrEdit>()); });
GALLERY_SHOT("TcrNumericEditStates", [] { return MakeStates(QStringLiteral("TcrNumericEdit"), MakeNumeric, ReadOnlyOf<TcrNumericEdit>(), RequiredOf<TcrNumericEdit>()); });
GALLERY_SHOT("TcrSpinEditStates", [] { return MakeStates(QStringLiteral("TcrSpinEdit"), MakeSpin, ReadOnlyOf<TcrSpinEdit>(), RequiredOf<TcrSpinEdit>()); });
GALLERY_SHOT("TcrComboEditStates", [] { return MakeStates(QStringLiteral("TcrComboEdit"), MakeComboEdit, ReadOnlyOf<TcrComboEdit>(), RequiredOf<TcrComboEdit>()); });
GALLERY_SHOT("TcrDateEditStates", [] { return MakeStates(QStringLiteral("TcrDateEdit"), MakeDate, ReadOnlyOf<TcrDateEdit>(), RequiredOf<TcrDateEdit>()); });
GALLERY_SHOT("TcrTimeEditStates", [] { return MakeStates(QStringLiteral("TcrTimeEdit"), MakeTime, ReadOnlyOf<TcrTimeEdit>(), RequiredOf<TcrTimeEdit>()); });
// The combo box uses its own SetReadOnly, so it gets its own lambdas instead of ReadOnlyOf.
GALLERY_SHOT("TcrComboBoxStates", [] {
    return MakeStates(QStringLiteral("TcrComboBox"), MakeCombo,
        [](QWidget* Control) { static_cast<TcrComboBox*>(Control)->SetReadOnly(true); },
        [](QWidget* Control) { static_cast<TcrComboBox*>(Control)->SetIndicateAsRequired(true); });
});
GALLERY_SHOT("TcrMemoStates", [] { return MakeStates(QStringLiteral("TcrMemo"), MakeMemo, [](QWidget* Control) { static_cast<TcrMemo*>(Control)->setReadOnly(true); }, [](QWidget* Control) { static_cast<TcrMemo*>(Control)->SetIndicateAsRequired(true); }); });
// The check box has a read-only setter but no required one, so it shows four rows; the radio
// buttons, with neither setter, show three.
GALLERY_SHOT("TcrCheckBoxStates", [] { return MakeStates(QStringLiteral("TcrCheckBox"), MakeCheckBox, [](QWidget* Control) { static_cast<TcrCheckBox*>(Control)->SetReadOnly(true); }, nullptr); });
GALLERY_SHOT("TcrRadioButtonStates", [] { return MakeStates(QStringLiteral("TcrRadioButton"), MakeRadios, nullptr, nullptr); });
GALLERY_SHOT("TcrNavBar", [] { return MakeNavBar(); });
GALLERY_SHOT("TcrPanel", [] { return MakePanels(); });
GALLERY_SHOT("TcrPageControl", [] { return MakePageControl(); });
GALLERY_SHOT("TcrStatusBar", [] { return MakeStatusBar(); });
GALLERY_SHOT("TColorPaletteButtonStates", [] { return MakePaletteButtons(); });
GALLERY_SHOT("TColorPopup", [] { return MakePalettePopup(false); });
GALLERY_SHOT("TColorPopupCustom", [] { return MakePalettePopup(true); });
GALLERY_SHOT("TColorPaletteButtonLayouts", [] { return MakePaletteButtonLayouts(); });
GALLERY_SHOT("TcrPopupClockCompact", [] { return MakeClock(true); });
GALLERY_SHOT("TcrPopupClockFull", [] { return MakeClock(false); });
