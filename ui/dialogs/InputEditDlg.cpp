/*
 * Builds a one-column input dialog row by row. Each Add method puts an editor on Panel1 below the
 * earlier rows and adds a caption, and sometimes a units label or preview, named after the row's
 * index. It then appends a TInputField whose ReturnValue closure reads the editor, writes the
 * caller's variable by reference only when told to store, and reports whether the row is empty.
 * Rows are added before the dialog shows; LayoutRows then aligns the editors after the widest
 * caption and sizes the window. OK checks every row before storing any. The static Execute helpers
 * build single-row dialogs through ExecuteOne.
 */
#include "ui/dialogs/InputEditDlg.h"

#include "foundation/TextRules.h"
#include "ui/controls/PasswordChar.h"
#include "ui/controls/TColorPaletteButton.h"
#include "ui/controls/LoadedValue.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrDateEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrSpinEdit.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/FlatFrame.h"
#include "ui/trees/TcrCodeBook.h"
#include "ui/trees/TcrCustomTreeView.h"
#include "ui/trees/TcrTreeCodeBook.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <memory>
#include <type_traits>

namespace {

// Editors start at x 100; LayoutRows later moves each one to just after the widest caption.
constexpr int kEditorLeft = 100;
constexpr int kLabelLeft = 8;
// The gap above the first row and below every row; NextRowTop adds it once per row.
constexpr int kRowGap = 8;
// The strip at the bottom that holds OK and Cancel; LayoutRows and resizeEvent keep this height
// for it.
constexpr int kButtonsHeight = 32;
constexpr int kMinimumWidth = 171;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// Image indexes passed to SharedImage for the two buttons' icons.
constexpr int kOkImage = 1;
constexpr int kCancelImage = 2;

// Where a codebook row keeps the picked code; an int takes the code's low 32 bits.
std::function<void(std::int64_t)> CodeStore(std::int64_t& Code)
{
    // The caller's variable is held by reference, so it must outlive the dialog's run.
    return [&Code](std::int64_t Value) { Code = Value; };
}

std::function<void(std::int64_t)> CodeStore(int& Code)
{
    // For example, 4294967301 stores 5.
    return [&Code](std::int64_t Value) { Code = static_cast<std::int32_t>(Value); };
}

// Turns whatever reaches the edit (typed or pasted) into upper case.
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& Input, int&) const override
    {
        // The input is rewritten in place and always accepted, so nothing typed is refused, only
        // raised.
        Input = Input.toUpper();
        return Acceptable;
    }
};

// One item of a check-list row.
struct TCheckListItem
{
    QString Text;
    // -1 is handed to the tree as is by OnGetImageIndex, meaning the item has no image.
    int ImageIndex = -1;
};

QToolButton* MakeButton(QWidget* Parent, const QString& Caption, const char* Name, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setText(Caption);
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // StrongFocus lets the button take focus by click as well as by tab, and showEvent can focus
    // Cancel.
    Button->setFocusPolicy(Qt::StrongFocus);
    // Only the size is set here; resizeEvent places the buttons.
    Button->resize(kButtonWidth, kButtonHeight);
    Button->setIcon(SharedImage(Image));
    return Button;
}

// Characters of Value in decimal, the sign included.
int DecimalLength(std::int64_t Value)
{
    // For example, -128 gives 4 and 65535 gives 5.
    return static_cast<int>(QString::number(Value).size());
}

void ShowHandlerError(const std::function<void()>& Action)
{
    // An exception from a user handler becomes an error message and does not leave the slot; only
    // std::exception is caught.
    try {
        Action();
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
    }
}

}  // namespace

// The dialog is parented to the owner's top-level window, or to the active window when there is no
// owner.
TInputEditDlg::TInputEditDlg(QWidget* Owner)
    : TxForm(Owner ? Owner->window() : QApplication::activeWindow())
    , FPanel1(new QFrame(this))
    , FPnlButtons(new QFrame(this))
    , FOkBtn(MakeButton(FPnlButtons, QStringLiteral("OK"), "OkBtn", kOkImage))
    , FCancelBtn(MakeButton(FPnlButtons, QStringLiteral("Návrat"), "CancelBtn", kCancelImage))
{
    // CustomizeWindowHint drops the default decorations, leaving only a title and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(kMinimumWidth);
    QPalette Colors = palette();
    Colors.setColor(QPalette::WindowText, Qt::black);
    setPalette(Colors);
    FPanel1->setObjectName(QStringLiteral("Panel1"));
    FPnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    for (QFrame* Panel : {FPanel1, FPnlButtons}) {
        Panel->setFrameShape(QFrame::Panel);
        Panel->setFrameShadow(QFrame::Sunken);
        Panel->setLineWidth(1);
    }
    // OK goes through OkBtnClick's checks; Cancel rejects at once and writes none of the caller's
    // variables.
    connect(FOkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(FCancelBtn, &QToolButton::clicked, this, [this] { reject(); });
    // The placement section starts as "Forms\TInputEditDlg"; Execute adds the title.
    FormStorage();
    // A starting size that LayoutRows replaces; resizeEvent places the buttons against a 196 pixel
    // width.
    resize(196, 91);
}

TInputEditDlg::~TInputEditDlg() = default;

bool TInputEditDlg::Execute(const QString& DlgTitle)
{
    // With ExtendSection set, ExecuteOne has already added the title once, so the section becomes,
    // for example, Forms\TInputEditDlg\T\T; ExecuteTime's dialogs get Forms\TInputEditDlg\T.
    setWindowTitle(DlgTitle);
    FormStorage().SetIniSection(FormStorage().IniSection() + QLatin1Char('\\') + DlgTitle);
    return DoExecute();
}

int TInputEditDlg::NextRowTop() const
{
    // Sums the actual heights of the editors: rows 21 and 100 pixels high put the next row at 8 +
    // 29 + 108 = 145. Each editor's height must therefore be set before the next row is added.
    int Top = kRowGap;
    for (const TInputField& Field : FFields)
        Top += Field.Editor->height() + kRowGap;
    return Top;
}

QString TInputEditDlg::RowName(const char* Prefix) const
{
    // The number is the count of rows already appended, so a row's Lab, Edi, Units and Prew names
    // share one index. It must be called before that row's AppendRow.
    return QString::fromLatin1(Prefix) + QString::number(FFields.size());
}

void TInputEditDlg::PlaceEditor(QWidget* Editor, int Width, int Height, TInputParams Params)
{
    // The bold font is set before the geometry, so the sizeHint height below measures the bold
    // text.
    if (Params.Contains(ipBold)) {
        QFont Bold = Editor->font();
        Bold.setBold(true);
        Editor->setFont(Bold);
    }
    Editor->setObjectName(RowName("Edi"));
    // A Height below 0 takes the editor's own size hint.
    Editor->setGeometry(kEditorLeft, NextRowTop(), Width, Height < 0 ? Editor->sizeHint().height() : Height);
}

QLabel* TInputEditDlg::AddCaption(const QString& Title, int Top)
{
    auto* Label = new QLabel(Title, FPanel1);
    Label->setObjectName(RowName("Lab"));
    // Plain text shows a title literally, even one that looks like markup.
    Label->setTextFormat(Qt::PlainText);
    // The label sits 3 pixels down to line up with the editor's text. adjustSize gives it the
    // text's width, which LayoutRows measures.
    Label->move(kLabelLeft, Top + 3);
    Label->adjustSize();
    return Label;
}

QLabel* TInputEditDlg::AddUnits(const QString& Units, int Top)
{
    auto* Label = new QLabel(Units, FPanel1);
    Label->setObjectName(RowName("Units"));
    Label->setTextFormat(Qt::PlainText);
    // This is a first place only; LayoutRows moves the units label 7 pixels past the editor.
    Label->move(kEditorLeft, Top + 3);
    Label->adjustSize();
    return Label;
}

void TInputEditDlg::AppendRow(QWidget* Editor, TReturnValueProc ReturnValue, TInputParams Params, bool RequiredOnOk)
{
    // RequiredOnOk decides whether an empty row under ipRequired blocks OK; Invalid is set by the
    // caller afterwards where needed.
    TInputField Field;
    Field.Editor = Editor;
    Field.ReturnValue = std::move(ReturnValue);
    Field.Params = Params;
    Field.RequiredOnOk = RequiredOnOk;
    FFields.push_back(std::move(Field));
}

TcrEdit* TInputEditDlg::AddTextEditor(const QString& Title, int Width, const QString& Value, int MaxLength,
                                      TInputParams Params, QChar PasswordChar, const QString& Hint)
{
    auto* Edit = new TcrEdit(FPanel1);
    PlaceEditor(Edit, Width, -1, Params);
    // A MaxLength of 0 or below leaves the editor's own limit.
    if (MaxLength > 0)
        Edit->SetMaxLength(MaxLength);
    // A null QChar leaves the text unmasked.
    if (!PasswordChar.isNull())
        SetPasswordChar(*Edit, PasswordChar);
    if (Params.Contains(ipUpperCase))
        Edit->setValidator(new TUpperCaseValidator(Edit));
    Edit->setText(Value);
    Edit->setToolTip(Hint);
    if (Params.Contains(ipNumeric))
        Edit->SetKeyboardFilter(kfNumInteger);
    Edit->setReadOnly(Params.Contains(ipReadOnly));
    Edit->SetIndicateAsRequired(Params.Contains(ipRequired));
    // The caption takes the editor's top, so both share the row.
    AddCaption(Title, Edit->y());
    return Edit;
}

void TInputEditDlg::AddString(const QString& Title, int Width, QString& Value, int MaxLength, TInputParams Params,
                              QChar PasswordChar, const QString& Hint)
{
    TcrEdit* Edit = AddTextEditor(Title, Width, Value, MaxLength, Params, PasswordChar, Hint);
    // Store false only reads. Every ReturnValue returns whether the row counts as empty, and
    // OkBtnClick uses that.
    AppendRow(Edit, [Edit, &Value](bool Store) {
        if (Store)
            Value = Edit->text();
        return Edit->text().isEmpty();
    }, Params, true);
}

void TInputEditDlg::AddShortString(const QString& Title, int Width, QString& Value, int Capacity, int MaxLength,
                                   TInputParams Params, QChar PasswordChar, const QString& Hint)
{
    // The editor takes no more than the variable holds, so nothing is cut unseen.
    const int Limit = std::clamp(Capacity, 0, kShortStringCapacity);
    // Capacity 40 with MaxLength 0 gives 40, and with MaxLength 60 also 40. A Capacity above
    // kShortStringCapacity is cut to it.
    const int Length = MaxLength > 0 ? std::min(MaxLength, Limit) : Limit;
    // A length of 0 is passed as 1, because 0 would mean no limit in AddTextEditor; the editor is
    // then made read-only.
    TcrEdit* Edit = AddTextEditor(Title, Width, Value, std::max(Length, 1), Params, PasswordChar, Hint);
    if (Length == 0)
        Edit->setReadOnly(true);
    AppendRow(Edit, [Edit, &Value, Length](bool Store) {
        // The stored text never exceeds Length, whatever the editor holds.
        if (Store)
            Value = Edit->text().left(Length);
        return Edit->text().isEmpty();
    }, Params, true);
}

TcrNumericEdit* TInputEditDlg::AddNumberEditor(const QString& Title, int Width, double Increment, const QString& Units,
                                               TInputParams Params)
{
    TcrNumericEdit* Edit = nullptr;
    // A non-zero Increment gives a spin edit with steps; zero gives a plain numeric edit.
    if (Increment != 0) {
        auto* Spin = new TcrSpinEdit(FPanel1);
        Spin->SetIncrement(Increment);
        Spin->SetAllowUserInput(true);
        Edit = Spin;
    } else {
        Edit = new TcrNumericEdit(FPanel1);
    }
    PlaceEditor(Edit, Width, -1, Params);
    Edit->setReadOnly(Params.Contains(ipReadOnly));
    Edit->SetIndicateAsRequired(Params.Contains(ipRequired));
    AddCaption(Title, Edit->y());
    AddUnits(Units, Edit->y());
    return Edit;
}

namespace {

// Sets up an integer edit: type, format, the typed length and the limits. The length also fits
// the limits and the value shown first, so that each of them can be typed again.
void SetUpInteger(TcrNumericEdit* Edit, TNumberType Type, std::int64_t Value, std::int64_t MinValue,
                  std::int64_t MaxValue, bool LimitLength)
{
    Edit->SetNumberType(Type);
    Edit->SetDisplayFormat(ffNumber);
    if (LimitLength) {
        // Min -50, Max 100 and Value 7 give max(3, 3, 1) = 3 characters.
        Edit->SetMaxLength(std::max({DecimalLength(MaxValue), DecimalLength(MinValue), DecimalLength(Value)}));
    }
    // Equal or reversed limits, such as 0 and 0, set no range at all.
    if (MinValue < MaxValue) {
        Edit->SetMinValue(Variant(static_cast<long long>(MinValue)));
        Edit->SetMaxValue(Variant(static_cast<long long>(MaxValue)));
    }
    // A value outside the limits is shown as it is and, left so, written back unchanged.
    Edit->LoadValue(Variant(static_cast<long long>(Value)));
}

}  // namespace

template <typename TNumber>
void TInputEditDlg::AddIntegerRow(const QString& Title, int Width, TNumber& Value, TNumber MinValue, TNumber MaxValue,
                                  int Increment, const QString& Units, TInputParams Params)
{
    TcrNumericEdit* Edit = AddNumberEditor(Title, Width, Increment, Units, Params);
    // Unsigned rows keep to their type's range unless the caller gives limits.
    const bool OwnLimits = std::is_signed_v<TNumber> || MinValue < MaxValue;
    SetUpInteger(Edit, ntInteger, Value, OwnLimits ? MinValue : 0,
                 OwnLimits ? MaxValue : std::numeric_limits<TNumber>::max(), MaxValue != 0);
    AppendRow(Edit, [Edit, &Value](bool Store) {
        // The edit's integer is converted to the row's type; zero counts as empty for ipRequired.
        const auto Number = static_cast<TNumber>(Edit->AsInteger());
        if (Store)
            Value = Number;
        return Number == 0;
    }, Params, true);
}

void TInputEditDlg::AddInteger(const QString& Title, int Width, int& Value, int MinValue, int MaxValue, int Increment,
                               const QString& Units, TInputParams Params)
{
    AddIntegerRow(Title, Width, Value, MinValue, MaxValue, Increment, Units, Params);
}

void TInputEditDlg::AddWord(const QString& Title, int Width, std::uint16_t& Value, std::uint16_t MinValue,
                            std::uint16_t MaxValue, int Increment, const QString& Units, TInputParams Params)
{
    AddIntegerRow(Title, Width, Value, MinValue, MaxValue, Increment, Units, Params);
}

void TInputEditDlg::AddByte(const QString& Title, int Width, std::uint8_t& Value, std::uint8_t MinValue,
                            std::uint8_t MaxValue, int Increment, const QString& Units, TInputParams Params)
{
    AddIntegerRow(Title, Width, Value, MinValue, MaxValue, Increment, Units, Params);
}

void TInputEditDlg::AddInt64(const QString& Title, int Width, std::int64_t& Value, std::int64_t MinValue,
                             std::int64_t MaxValue, int Increment, const QString& Units, TInputParams Params)
{
    TcrNumericEdit* Edit = AddNumberEditor(Title, Width, Increment, Units, Params);
    // Unlike AddIntegerRow there is no fallback to the type's range, and the length is limited
    // when either limit is non-zero.
    SetUpInteger(Edit, ntInt64, Value, MinValue, MaxValue, MaxValue != 0 || MinValue != 0);
    AppendRow(Edit, [Edit, &Value](bool Store) {
        const std::int64_t Number = Edit->AsInt64();
        if (Store)
            Value = Number;
        return Number == 0;
    }, Params, true);
}

void TInputEditDlg::AddCardinal(const QString& Title, int Width, std::uint32_t& Value, std::uint32_t MinValue,
                                std::uint32_t MaxValue, int Increment, const QString& Units, TInputParams Params)
{
    TcrNumericEdit* Edit = AddNumberEditor(Title, Width, Increment, Units, Params);
    // A float edit covers the whole unsigned 32-bit range, which the integer type would not; the
    // value is read back through AsInt64.
    Edit->SetNumberType(ntFloat);
    Edit->SetDisplayFormat(ffNumber);
    // With no maximum there is no length limit. The longer of the grouped maximum and the grouped
    // loaded value sets it, so a value above the limit still fits.
    if (MaxValue != 0) {
        // The float edit groups digits: the shown form of the limit is longer than its digits.
        Edit->SetMaxLength(static_cast<int>(std::max<qsizetype>(
            FloatToStrF(MaxValue, ffNumber, 15, 0).size(),
            FloatToStrF(std::max(MaxValue, Value), ffNumber, 15, 0).size())));
    }
    // Without limits of the caller's the edit keeps to the type's range: a negative or too large
    // number would otherwise wrap around when written back.
    const bool OwnLimits = MinValue < MaxValue;
    Edit->SetMinValue(Variant(static_cast<double>(OwnLimits ? MinValue : 0)));
    Edit->SetMaxValue(Variant(static_cast<double>(OwnLimits ? MaxValue : std::numeric_limits<std::uint32_t>::max())));
    Edit->LoadValue(Variant(static_cast<double>(Value)));
    AppendRow(Edit, [Edit, &Value](bool Store) {
        // Limits 0 and 0 give 0 .. 4294967295, so the conversion keeps the number as typed.
        const auto Number = static_cast<std::uint32_t>(Edit->AsInt64());
        if (Store)
            Value = Number;
        return Number == 0;
    }, Params, true);
    // A null value blocks OK whether the row is required or not.
    FFields.back().Invalid = [Edit] { return Edit->Value().IsNull(); };
}

void TInputEditDlg::AddFloat(const QString& Title, int Width, double& Value, int DecimalPlaces, double MinValue,
                             double MaxValue, double Increment, const QString& Units, TInputParams Params)
{
    TcrNumericEdit* Edit = AddNumberEditor(Title, Width, Increment, Units, Params);
    Edit->SetNumberType(ntFloat);
    Edit->SetDisplayFormat(ffNumber);
    // 30 decimals become 21, and -1 becomes 0.
    Edit->SetDecimal(std::clamp(DecimalPlaces, 0, 21));
    if (MinValue < MaxValue) {
        Edit->SetMinValue(Variant(MinValue));
        Edit->SetMaxValue(Variant(MaxValue));
    }
    // A value finer than the decimals shown goes back as it was while the row is left as shown.
    TLoadedNumber Loaded;
    Loaded.Load(*Edit, Variant(Value));
    AppendRow(Edit, [Edit, &Value, Loaded](bool Store) {
        // 1.2345 shown with two decimals as 1.23 stores 1.2345 when left alone; once edited, it
        // stores what the edit holds.
        const double Number = Loaded.Changed(*Edit) ? Edit->AsDouble() : Value;
        if (Store)
            Value = Number;
        return Number == 0.0;
    }, Params, true);
    FFields.back().Invalid = [Edit] { return Edit->Value().IsNull(); };
}

// Date and time rows pass RequiredOnOk false, so a zero value never blocks OK; only an unreadable
// text does, through ValueValid.
void TInputEditDlg::AddDateTimeRow(const QString& Title, TcrDropDownEdit* Edit, int Width,
    TDateTime& Value, std::function<TDateTime()> Read, TInputParams Params)
{
    PlaceEditor(Edit, Width, -1, Params);
    Edit->setReadOnly(Params.Contains(ipReadOnly));
    Edit->SetIndicateAsRequired(Params.Contains(ipRequired));
    AddCaption(Title, Edit->y());
    AppendRow(Edit, [Read = std::move(Read), &Value](bool Store) {
        // Read gives the edit's last valid value, which an unreadable text leaves unchanged; the
        // Invalid check stops OK before it is stored.
        const TDateTime Shown = Read();
        if (Store)
            Value = Shown;
        return Shown.Value == 0;
    }, Params, false);
    FFields.back().Invalid = [Edit] { return !Edit->ValueValid(); };
}

void TInputEditDlg::AddDate(const QString& Title, TDateTime& Value, TInputParams Params)
{
    auto* Edit = new TcrDateEdit(FPanel1);
    Edit->SetDate(Value);
    AddDateTimeRow(Title, Edit, 115, Value, [Edit] { return Edit->Date(); }, Params);
}

void TInputEditDlg::AddTime(const QString& Title, TDateTime& Value, TInputParams Params)
{
    auto* Edit = new TcrTimeEdit(FPanel1);
    // The value is loaded before AddDateTimeRow, which only places, flags and registers the edit.
    Edit->SetTime(Value);
    AddDateTimeRow(Title, Edit, 100, Value, [Edit] { return Edit->Time(); }, Params);
}

namespace {

TcrComboBox* MakeCombo(QWidget* Parent, TInputParams Params)
{
    auto* Combo = new TcrComboBox(Parent);
    Combo->SetReadOnly(Params.Contains(ipReadOnly));
    Combo->SetIndicateAsRequired(Params.Contains(ipRequired));
    return Combo;
}

}  // namespace

void TInputEditDlg::AddComboRow(const QString& Title, int Width, int Index, std::function<void(int)> StoreIndex,
                                TInputParams Params, const std::function<void(TcrComboBox&)>& Fill, bool OwnItem)
{
    TcrComboBox* Combo = MakeCombo(FPanel1, Params);
    PlaceEditor(Combo, Width, -1, Params);
    // Items are filled before the index is loaded, so Load and SetItemIndex see the final list.
    Fill(*Combo);
    // An index without an item shows as "(n)" and, left chosen, is written back unchanged.
    TLoadedChoice Loaded;
    // AddStyle passes false, and its index goes straight to SetItemIndex; the other combos load
    // through TLoadedChoice.
    if (OwnItem)
        Loaded.Load(*Combo, Index);
    else
        Combo->SetItemIndex(Index);
    AddCaption(Title, Combo->y());
    AppendRow(Combo, [Combo, Loaded, StoreIndex = std::move(StoreIndex)](bool Store) {
        if (Store)
            StoreIndex(Loaded.Value(*Combo));
        // Index 0 counts as empty. RequiredOnOk is false, so that never blocks OK.
        return Combo->ItemIndex() == 0;
    }, Params, false);
}

void TInputEditDlg::AddCombo(const QString& Title, int Width, int& Value, const QStringList& Items,
                             TInputParams Params)
{
    AddComboRow(Title, Width, Value, [&Value](int Index) { Value = Index; }, Params,
                [&Items](TcrComboBox& Combo) { Combo.addItems(Items); });
}

// 255 loads as -1, no choice, and a stored -1 casts back to 255.
void TInputEditDlg::AddCombo(const QString& Title, int Width, std::uint8_t& Value, const QStringList& Items,
                             TInputParams Params)
{
    // None chosen: 255, both ways.
    AddComboRow(Title, Width, Value == 255 ? -1 : int(Value), [&Value](int Index) { Value = static_cast<std::uint8_t>(Index); }, Params,
                [&Items](TcrComboBox& Combo) { Combo.addItems(Items); });
}

void TInputEditDlg::AddStyle(const QString& Title, int Width, int& Value, int Count, const TDrawItemEvent& DrawItem,
                             TInputParams Params)
{
    AddComboRow(Title, Width, Value, [&Value](int Index) { Value = Index; }, Params,
                [Count, &DrawItem](TcrComboBox& Combo) {
                    // Each item's text is its index, "0" .. Count-1; DrawItem paints what it
                    // stands for.
                    Combo.OnDrawItem = DrawItem;
                    for (int Index = 0; Index < Count; ++Index)
                        Combo.addItem(QString::number(Index));
                },
                false);
}

void TInputEditDlg::AddMemo(const QString& Title, int Width, int Height, QString& Value, TInputParams Params)
{
    auto* Memo = new TcrMemo(FPanel1);
    PlaceEditor(Memo, Width, Height, Params);
    // The memo stays enabled even when read-only, so its text can still be scrolled and selected.
    Memo->setEnabled(true);
    // Read-only first: a read-only memo shows a long text in part.
    Memo->setReadOnly(Params.Contains(ipReadOnly));
    Memo->setPlainText(Value);
    // An always-shown bar keeps the text's width fixed as lines are added.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->SetIndicateAsRequired(Params.Contains(ipRequired));
    AddCaption(Title, Memo->y());
    AppendRow(Memo, [Memo, &Value](bool Store) {
        const QString Text = Memo->toPlainText();
        if (Store)
            Value = Text;
        // Text of only blanks or line breaks counts as empty.
        return TrimText(Text).isEmpty();
    }, Params, true);
}

void TInputEditDlg::AddCheck(const QString& Title, bool& Value, TInputParams Params)
{
    // The box gets a blank caption; the row's title is the label.
    auto* Check = new TcrCheckBox(QStringLiteral(" "), FPanel1);
    PlaceEditor(Check, 20, 20, Params);
    Check->SetChecked(Value);
    Check->SetReadOnly(Params.Contains(ipReadOnly));
    AddCaption(Title, Check->y());
    AppendRow(Check, [Check, &Value](bool Store) {
        if (Store)
            Value = Check->Checked();
        // A check box is never empty, so ipRequired has no effect on it.
        return false;
    }, Params, false);
}

void TInputEditDlg::AddRadio(const QString& Title, int Width, bool& Value, const QString& Caption,
                             TInputParams Params)
{
    auto* Radio = new TcrRadioButton(QStringLiteral(" "), FPanel1);
    Radio->setObjectName(RowName("Edi"));
    // The radio button is placed by hand rather than through PlaceEditor. The button goes to Top +
    // 3, and AddCaption adds its own 3, so both sit level; ipBold is not applied.
    const int Top = NextRowTop();
    Radio->SetChecked(Value);
    Radio->setText(Caption);
    Radio->setGeometry(kEditorLeft, Top + 3, Width, Radio->sizeHint().height());
    AddCaption(Title, Top);
    AppendRow(Radio, [Radio, &Value](bool Store) {
        if (Store)
            Value = Radio->Checked();
        // Unchecked counts as empty, though with RequiredOnOk false it never blocks OK.
        return !Radio->Checked();
    }, Params, false);
}

void TInputEditDlg::AddComboEdit(const QString& Title, int Width, QString& Value, const TOnComboEdit& OnEdit,
                                 bool AllowUserInput, int MaxLength, TInputParams Params)
{
    auto* Edit = new TcrComboEdit(FPanel1);
    PlaceEditor(Edit, Width, -1, Params);
    if (MaxLength > 0)
        Edit->SetMaxLength(MaxLength);
    Edit->setText(Value);
    Edit->SetAllowUserInput(AllowUserInput);
    // The row's index is captured rather than the field itself, because FFields is a vector whose
    // elements move as later rows are appended.
    const int Index = RowCount();
    Edit->OnButtonClick = [this, Index](QObject*) { ComboEditClick(Index); };
    Edit->setReadOnly(Params.Contains(ipReadOnly));
    Edit->SetIndicateAsRequired(Params.Contains(ipRequired));
    AddCaption(Title, Edit->y());
    AppendRow(Edit, [Edit, &Value](bool Store) {
        if (Store)
            Value = Edit->text();
        return Edit->text().isEmpty();
    }, Params, true);
    // Set after AppendRow on the new last field, which is this row.
    FFields.back().OnComboEdit = OnEdit;
}

void TInputEditDlg::ComboEditClick(int Index)
{
    TInputField& Field = FFields.at(static_cast<std::size_t>(Index));
    // Only AddComboEdit hooks ComboEditClick, so the row's editor is a TcrComboEdit.
    auto* Edit = static_cast<TcrComboEdit*>(Field.Editor);
    if (!Field.OnComboEdit)
        return;
    ShowHandlerError([&] {
        QString Text = Edit->text();
        // The handler edits a copy and returns true to put its text into the editor; otherwise the
        // editor keeps its text.
        if (Field.OnComboEdit(Text))
            Edit->setText(Text);
    });
}

void TInputEditDlg::AddCheckListBox(const QString& Title, const QStringList& ItemNames, int Width, int Height,
                                    std::vector<bool>& Values, const std::vector<int>& ImageIndices,
                                    TInputParams Params)
{
    // The counts are checked before anything is made: a refused row leaves no control behind.
    if (static_cast<std::size_t>(ItemNames.size()) != Values.size()) {
        MessageError("Nesouhlasí počet položek s počtem proměnných!");
        return;
    }
    // An empty ImageIndices means no images, and every item gets -1.
    if (!ImageIndices.empty() && ImageIndices.size() != static_cast<std::size_t>(ItemNames.size())) {
        MessageError("Nesouhlasí počet položek s počtem icon!");
        return;
    }
    auto* Tree = new TcrTreeView(FPanel1);
    PlaceEditor(Tree, Width, Height, Params);
    Tree->Images = SharedImage;
    TVtTreeOptions Options = Tree->TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    if (Params.Contains(ipReadOnly))
        Options.MiscOptions.Include(toReadOnly);
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.SelectionOptions.Include(toMultiSelect);
    Options.PaintOptions.Include(toHideFocusRect);
    Tree->SetTreeOptions(Options);
    Tree->SetRequired(Params.Contains(ipRequired));
    TVtNodeStore& Nodes = Tree->Store();
    // The node data type is set before any node is added, since each node's TCheckListItem is
    // written as it is made.
    Nodes.SetNodeDataType<TCheckListItem>();
    AddCaption(Title, Tree->y());
    for (qsizetype Index = 0; Index < ItemNames.size(); ++Index) {
        const TVtNode Node = Nodes.AddChild(TVtNode());
        Nodes.SetCheckType(Node, ctCheckBox);
        // The states are set before OnChecked is assigned, so loading never spreads a check over a
        // selection.
        Nodes.SetCheckStateDirect(Node, Values[static_cast<std::size_t>(Index)] ? csCheckedNormal : csUncheckedNormal);
        Tree->NodeData<TCheckListItem>(Node) = TCheckListItem{
            ItemNames[Index], ImageIndices.empty() ? -1 : ImageIndices[static_cast<std::size_t>(Index)]};
    }
    Tree->OnGetText = [Tree](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = Tree->NodeData<TCheckListItem>(Node).Text;
    };
    Tree->OnGetImageIndex = [Tree](TVtNode Node, TVtImageKind, int, bool&, int& ImageIndex) {
        ImageIndex = Tree->NodeData<TCheckListItem>(Node).ImageIndex;
    };
    // A check among several selected items checks (or clears) all of them.
    Nodes.OnChecked = [Tree](TVtNode Node) {
        // With one or no selected node, only the clicked node changes.
        if (Tree->SelectedCount() <= 1)
            return;
        const TVtCheckState State = Tree->Store().CheckState(Node);
        // The batch runs between BeginUpdate and EndUpdate, so the tree repaints once.
        Tree->BeginUpdate();
        for (const TVtNode Selected : Tree->Selection())
            Tree->Store().SetCheckStateDirect(Selected, State);
        Tree->EndUpdate();
    };
    AppendRow(Tree, [Tree, &Values](bool Store) {
        bool Empty = true;
        std::size_t Index = 0;
        // Walks the top-level nodes in order and stops at whichever runs out first, the nodes or
        // Values.
        for (TVtNode Node = Tree->Store().GetFirst(); Node && Index < Values.size();
             Node = Tree->Store().GetNextSibling(Node), ++Index) {
            const bool Checked = IsChecked(Tree->Store().CheckState(Node));
            Empty = Empty && !Checked;
            if (Store)
                Values[Index] = Checked;
        }
        // Empty means no item is checked; RequiredOnOk is false, so this only reports.
        return Empty;
    }, Params, false);
}

void TInputEditDlg::AddPaletteColor(const QString& Title, int& Value, const TPalette& Palette, TInputParams Params)
{
    auto* Spin = new TcrSpinEdit(FPanel1);
    PlaceEditor(Spin, 50, -1, Params);
    Spin->SetNumberType(ntInteger);
    Spin->SetDisplayFormat(ffNumber);
    Spin->SetIncrement(1.0);
    Spin->SetAllowUserInput(true);
    Spin->SetMinValue(Variant(0));
    Spin->setReadOnly(Params.Contains(ipReadOnly));
    Spin->SetIndicateAsRequired(Params.Contains(ipRequired));
    auto* Preview = new TColorPaletteButton(FPanel1);
    Preview->setObjectName(RowName("Prew"));
    Preview->setEnabled(!Params.Contains(ipReadOnly));
    Preview->SetPalette(Palette);
    // The preview starts at x 155; LayoutRows moves it 5 pixels past the spin.
    Preview->setGeometry(155, Spin->y(), Preview->sizeHint().width(), Spin->height());
    // A palette of 16 colours allows 0 .. 15, and an empty palette allows 0 only.
    Spin->SetMaxValue(Variant(std::max(static_cast<int>(Palette.size()) - 1, 0)));
    Spin->SetValue(Variant(Value));
    // The preview takes the spin's value as read back, not Value itself.
    Preview->SetColorIndex(Spin->AsInteger());
    // The number and the colour follow each other.
    auto Syncing = std::make_shared<bool>(false);
    // Each side sets the other when it changes. The shared flag, held by both handlers after this
    // method returns, stops the echo from calling back.
    Spin->OnChange = [Spin, Preview, Syncing](QObject*) {
        if (*Syncing)
            return;
        *Syncing = true;
        Preview->SetColorIndex(Spin->AsInteger());
        *Syncing = false;
    };
    Preview->OnChange = [Spin, Preview, Syncing](QObject*) {
        if (*Syncing)
            return;
        *Syncing = true;
        Spin->SetValue(Variant(Preview->ColorIndex()));
        *Syncing = false;
    };
    AddCaption(Title, Spin->y());
    AppendRow(Spin, [Spin, &Value](bool Store) {
        const std::int32_t Number = Spin->AsInteger();
        if (Store)
            Value = Number;
        // Colour 0 counts as empty for ipRequired.
        return Number == 0;
    }, Params, true);
}

// RequiredOnOk is true for the combo code book and false for the tree code book. Setup runs after
// the code is set and before the caption.
template <typename TPicker>
void TInputEditDlg::AddCodePickerRow(TPicker* Picker, const QString& Title, int Width, const QString& CodeBookName,
                                     std::int64_t Code, std::function<void(std::int64_t)> StoreCode,
                                     TInputParams Params, bool RequiredOnOk, const std::function<void()>& Setup)
{
    PlaceEditor(Picker, Width, -1, Params);
    Picker->SetCodeBookName(CodeBookName);
    Picker->SetCode(Code);
    Setup();
    AddCaption(Title, Picker->y());
    AppendRow(Picker, [Picker, StoreCode = std::move(StoreCode)](bool Store) {
        if (Store)
            StoreCode(Picker->Code());
        // Code 0 counts as empty.
        return Picker->Code() == 0;
    }, Params, RequiredOnOk);
}

void TInputEditDlg::AddCodeBookRow(const QString& Title, int Width, const QString& CodeBookName,
                                   std::int64_t Code, std::function<void(std::int64_t)> StoreCode,
                                   TInputParams Params)
{
    auto* Combo = new TcrCodeBook(FPanel1);
    AddCodePickerRow(Combo, Title, Width, CodeBookName, Code, std::move(StoreCode), Params, true, [&] {
        Combo->SetReadOnly(Params.Contains(ipReadOnly));
        Combo->SetIndicateAsRequired(Params.Contains(ipRequired));
    });
}

void TInputEditDlg::AddTreeCodeBookRow(const QString& Title, int Width, const QString& CodeBookName,
                                       std::int64_t Code, std::function<void(std::int64_t)> StoreCode,
                                       TInputParams Params)
{
    auto* Picker = new TcrTreeCodeBook(FPanel1);
    AddCodePickerRow(Picker, Title, Width, CodeBookName, Code, std::move(StoreCode), Params, false, [&] {
        Picker->setCursorPosition(0);  // a text longer than the field shows its beginning
        Picker->setReadOnly(Params.Contains(ipReadOnly));
    });
}

void TInputEditDlg::AddCodeBook(const QString& Title, int Width, const QString& CodeBookName, std::int64_t& Code,
                                TInputParams Params)
{
    AddCodeBookRow(Title, Width, CodeBookName, Code, CodeStore(Code), Params);
}

void TInputEditDlg::AddCodeBook(const QString& Title, int Width, const QString& CodeBookName, int& Code,
                                TInputParams Params)
{
    // An int variable keeps the code's low 32 bits through CodeStore.
    AddCodeBookRow(Title, Width, CodeBookName, Code, CodeStore(Code), Params);
}

void TInputEditDlg::AddTreeCodeBook(const QString& Title, int Width, const QString& CodeBookName,
                                    std::int64_t& Code, TInputParams Params)
{
    AddTreeCodeBookRow(Title, Width, CodeBookName, Code, CodeStore(Code), Params);
}

void TInputEditDlg::AddTreeCodeBook(const QString& Title, int Width, const QString& CodeBookName, int& Code,
                                    TInputParams Params)
{
    AddTreeCodeBookRow(Title, Width, CodeBookName, Code, CodeStore(Code), Params);
}

void TInputEditDlg::LayoutRows()
{
    // A widest caption of 60 puts every editor at x 75. An editor 150 wide then gives a client
    // width of 60 + 150 + 31 = 241, and never less than 171.
    int LabelWidth = 0;
    for (int Index = 0; Index < RowCount(); ++Index) {
        if (auto* Label = FPanel1->findChild<QLabel*>(QStringLiteral("Lab%1").arg(Index), Qt::FindDirectChildrenOnly))
            LabelWidth = std::max(LabelWidth, Label->width());
    }
    // OK is enabled only when some row is not read-only, so a dialog without rows keeps it
    // disabled.
    FOkBtn->setEnabled(false);
    int RowWidth = 0;
    for (int Index = 0; Index < RowCount(); ++Index) {
        const TInputField& Field = FFields[static_cast<std::size_t>(Index)];
        QWidget* Editor = Field.Editor;
        // Only the x changes; each row keeps the top it got when it was added.
        Editor->move(LabelWidth + 15, Editor->y());
        RowWidth = std::max(RowWidth, Editor->width());
        const QString Number = QString::number(Index);
        if (auto* Units = FPanel1->findChild<QLabel*>(QStringLiteral("Units") + Number, Qt::FindDirectChildrenOnly)) {
            Units->move(Editor->x() + Editor->width() + 7, Units->y());
            RowWidth = std::max(RowWidth, Editor->width() + Units->width() + 7);
        }
        if (auto* Preview = FPanel1->findChild<QWidget*>(QStringLiteral("Prew") + Number, Qt::FindDirectChildrenOnly)) {
            Preview->move(Editor->x() + Editor->width() + 5, Preview->y());
            RowWidth = std::max(RowWidth, Editor->width() + Preview->width() + 5);
        }
        if (!Field.Params.Contains(ipReadOnly))
            FOkBtn->setEnabled(true);
    }
    // The height is all rows and gaps, plus the button strip.
    const QSize Client(std::max(LabelWidth + RowWidth + 31, kMinimumWidth), NextRowTop() + kButtonsHeight);
    if (FResizeable) {
        setMinimumSize(kMinimumWidth, kButtonsHeight + 2 * kRowGap + 20);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // A resizable dialog starts at the laid-out size but can be dragged to any size above the
        // minimum.
        resize(Client);
        if (!FFields.empty()) {
            const QRect Editor = FFields.front().Editor->geometry();
            // The first editor's distances to the client edges, measured with QRect's inclusive
            // right and bottom, let resizeEvent stretch it.
            FAnchorMargins = QMargins(Editor.left(), Editor.top(), Client.width() - Editor.right() - 1,
                                      Client.height() - kButtonsHeight - Editor.bottom() - 1);
        }
    } else {
        // Otherwise the laid-out size is the only size.
        setFixedSize(Client);
    }
}

void TInputEditDlg::setVisible(bool Visible)
{
    // Sized before it shows, so that it is centred as it will look.
    if (Visible && !isVisible())
        LayoutRows();
    // LayoutRows runs only on the first show, before the base shows the window.
    TxForm::setVisible(Visible);
}

void TInputEditDlg::showEvent(QShowEvent* Event)
{
    // The base runs first; LayoutRows then puts back the size the rows need over whatever the base
    // applied.
    TxForm::showEvent(Event);
    // Show events from the window system, such as a restore, leave the layout and focus as they
    // were.
    if (Event->spontaneous())
        return;
    // The stored placement gives the position; the rows give the size.
    LayoutRows();
    // Cancel is focused first; a row with ipFocused then takes focus over it, and the last such
    // row wins.
    if (FCancelActive)
        FCancelBtn->setFocus(Qt::OtherFocusReason);
    for (const TInputField& Field : FFields) {
        if (Field.Params.Contains(ipFocused))
            Field.Editor->setFocus(Qt::OtherFocusReason);
    }
}

void TInputEditDlg::resizeEvent(QResizeEvent* Event)
{
    TxForm::resizeEvent(Event);
    const int Width = Event->size().width();
    const int Height = Event->size().height();
    // Panel1 fills all but the bottom strip, and pnlButtons fills the strip.
    FPanel1->setGeometry(0, 0, Width, Height - kButtonsHeight);
    FPnlButtons->setGeometry(0, Height - kButtonsHeight, Width, kButtonsHeight);
    // Anchored to the right edge, as placed in a 196 pixel wide window.
    FOkBtn->move(Width - 196 + 34, 6);
    FCancelBtn->move(Width - 196 + 111, 5);
    if (FResizeable && !FFields.empty()) {
        // Only the first editor stretches, which is the memo of a memo dialog.
        FFields.front().Editor->setGeometry(
            FAnchorMargins.left(), FAnchorMargins.top(),
            std::max(Width - FAnchorMargins.left() - FAnchorMargins.right(), 1),
            std::max(Height - kButtonsHeight - FAnchorMargins.top() - FAnchorMargins.bottom(), 1));
    }
}

void TInputEditDlg::OkBtnClick()
{
    // Every row is checked before any is written: a dialog that stays open, and is then
    // cancelled, has changed none of the caller's variables.
    for (const TInputField& Field : FFields) {
        const bool Invalid = Field.Invalid && Field.Invalid();
        // ReturnValue(false) reports emptiness without writing anything.
        const bool Empty = Field.ReturnValue(false);
        // An empty row blocks OK only when it is both RequiredOnOk and ipRequired; an invalid row
        // always blocks.
        if (Invalid || (Empty && Field.RequiredOnOk && Field.Params.Contains(ipRequired))) {
            // The dialog stays open with the failing row focused.
            Field.Editor->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    for (const TInputField& Field : FFields)
        Field.ReturnValue(true);
    accept();
}

bool TInputEditDlg::ExecuteOne(const QString& DlgTitle, bool ExtendSection,
                               const std::function<void(TInputEditDlg&)>& AddRow)
{
    // The owning window may take the dialog with it while it is open.
    const QPointer<TInputEditDlg> Dialog = new TInputEditDlg;
    // The guard deletes the dialog when ExecuteOne returns or throws. If the owner has already
    // deleted it, the QPointer is null and the delete does nothing.
    const auto Free = qScopeGuard([&Dialog] { delete Dialog.data(); });
    // Rows are added before Execute, so setVisible and showEvent lay them out.
    AddRow(*Dialog);
    if (ExtendSection) {
        Dialog->FormStorage().SetIniSection(Dialog->FormStorage().IniSection() + QLatin1Char('\\') + DlgTitle);
    }
    return Dialog->Execute(DlgTitle);
}

bool TInputEditDlg::Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, QString& Value,
                            int MaxLength, TInputParams Params, QChar PasswordChar)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        Dialog.AddString(Title, FieldWidth, Value, MaxLength, Params, PasswordChar);
    });
}

bool TInputEditDlg::ExecuteShortString(const QString& DlgTitle, const QString& Title, int FieldWidth, QString& Value,
                                       int Capacity, int MaxLength, TInputParams Params, QChar PasswordChar)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        Dialog.AddShortString(Title, FieldWidth, Value, Capacity, MaxLength, Params, PasswordChar);
    });
}

bool TInputEditDlg::Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, int& Value, int MinValue,
                            int MaxValue, int Increment, const QString& Units, TInputParams Params)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        Dialog.AddInteger(Title, FieldWidth, Value, MinValue, MaxValue, Increment, Units, Params);
    });
}

bool TInputEditDlg::Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, std::int64_t& Value,
                            std::int64_t MinValue, std::int64_t MaxValue, std::int64_t Increment,
                            const QString& Units, TInputParams Params)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        // The step is cut to int, the type AddInt64 takes.
        Dialog.AddInt64(Title, FieldWidth, Value, MinValue, MaxValue, static_cast<int>(Increment), Units, Params);
    });
}

bool TInputEditDlg::Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, double& Value,
                            int DecimalPlaces, double MinValue, double MaxValue, double Increment,
                            const QString& Units, TInputParams Params)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        Dialog.AddFloat(Title, FieldWidth, Value, DecimalPlaces, MinValue, MaxValue, Increment, Units, Params);
    });
}

bool TInputEditDlg::ExecuteDate(const QString& DlgTitle, const QString& Title, TDateTime& Value, TInputParams Params)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) { Dialog.AddDate(Title, Value, Params); });
}

bool TInputEditDlg::ExecuteTime(const QString& DlgTitle, const QString& Title, TDateTime& Value, TInputParams Params)
{
    // Passes false, so a time dialog's section gets the title only once, from Execute.
    return ExecuteOne(DlgTitle, false, [&](TInputEditDlg& Dialog) { Dialog.AddTime(Title, Value, Params); });
}

bool TInputEditDlg::Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, int FieldHeight,
                            QString& Value, TInputParams Params)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        Dialog.AddMemo(Title, FieldWidth, FieldHeight, Value, Params);
        // A memo dialog can be resized and starts with Cancel focused, unless the row is
        // ipFocused.
        Dialog.FResizeable = true;
        Dialog.FCancelActive = true;
    });
}

bool TInputEditDlg::Execute(const QString& DlgTitle, const QString& Title, int& Value, const TPalette& Palette,
                            TInputParams Params)
{
    return ExecuteOne(DlgTitle, true, [&](TInputEditDlg& Dialog) {
        Dialog.AddPaletteColor(Title, Value, Palette, Params);
    });
}
