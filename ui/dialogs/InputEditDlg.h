#pragma once
#include "foundation/DateTime.h"
#include "foundation/EnumSet.h"
#include "gis/base/MapCanvas.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/forms/TxForm.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QToolButton;

// The options of one input-dialog row.
enum TInputParam {
    ipReadOnly,   // the editor is read-only; the row does not enable the OK button
    ipUpperCase,  // text rows turn typed characters to upper case
    ipBold,       // the editor's font is bold
    ipRequired,   // the editor shows the required colouring; text, number, memo, combo-edit, palette
                  // and codebook rows refuse an empty value on OK
    ipFocused,    // the editor takes the focus when the dialog is shown (the last such row wins)
    ipNumeric,    // text rows accept only the digits 0 to 9
};
using TInputParams = TEnumSet<TInputParam, 6>;

// The drop button of a combo-edit row: gets the editor's text; true puts the (changed) text back.
using TOnComboEdit = std::function<bool(QString& Text)>;

// The capacity of a short text.
inline constexpr int kShortStringCapacity = 255;

// A modal dialog assembled at run time from typed input rows, one under the other, each a caption
// and an editor bound to one of the caller's variables. Rows are added before the dialog is shown
// and cannot be removed; the caller's variables must outlive Execute. The dialog lays itself out
// every time it is shown (editors right of the widest caption, the window sized to the rows). OK
// first checks every row: the first required row left empty, or any row holding text that is no
// value of its kind, takes the focus and keeps the dialog open, without a message; otherwise every
// row is written back to its variable and the dialog closes. Cancel and Esc write nothing.
// The placement is kept under "Forms\TInputEditDlg\<title>". Controls are named "Lab<n>",
// "Edi<n>", "Units<n>" and "Prew<n>" with n the row index. Main thread only.
class TInputEditDlg : public TxForm
{
    Q_OBJECT

public:
    // Owner (its window) is the window the dialog centres on; none: the active window.
    explicit TInputEditDlg(QWidget* Owner = nullptr);
    ~TInputEditDlg() override;

    // Sets the caption, extends the placement section by "\" + DlgTitle, shows the dialog modally
    // and answers whether it was closed with OK.
    bool Execute(const QString& DlgTitle);

    // Text rows. MaxLength 0 is no limit; a PasswordChar other than 0 hides the text; Hint is the
    // editor's tool tip.
    void AddString(const QString& Title, int Width, QString& Value, int MaxLength = 0, TInputParams Params = {},
                   QChar PasswordChar = QChar(), const QString& Hint = QString());
    // A text of at most Capacity characters (255 at most): the editor takes no more.
    void AddShortString(const QString& Title, int Width, QString& Value, int Capacity = kShortStringCapacity,
                        int MaxLength = 0, TInputParams Params = {}, QChar PasswordChar = QChar(),
                        const QString& Hint = QString());

    // Number rows: a spin edit when Increment is not 0, else a number edit, with Units right of it.
    // Limits apply only when MinValue < MaxValue (Word and Byte rows default to their type's
    // range); a MaxValue other than 0 limits the typed length to its decimal text. The limits
    // bound what the user enters: a Value outside them shows as it is and, while the row is left
    // as shown, goes back unchanged.
    void AddInteger(const QString& Title, int Width, int& Value, int MinValue = 0, int MaxValue = 0,
                    int Increment = 0, const QString& Units = QString(), TInputParams Params = {});
    void AddWord(const QString& Title, int Width, std::uint16_t& Value, std::uint16_t MinValue = 0,
                 std::uint16_t MaxValue = 0, int Increment = 0, const QString& Units = QString(),
                 TInputParams Params = {});
    void AddByte(const QString& Title, int Width, std::uint8_t& Value, std::uint8_t MinValue = 0,
                 std::uint8_t MaxValue = 0, int Increment = 0, const QString& Units = QString(),
                 TInputParams Params = {});
    void AddInt64(const QString& Title, int Width, std::int64_t& Value, std::int64_t MinValue = 0,
                  std::int64_t MaxValue = 0, int Increment = 0, const QString& Units = QString(),
                  TInputParams Params = {});
    void AddCardinal(const QString& Title, int Width, std::uint32_t& Value, std::uint32_t MinValue = 0,
                     std::uint32_t MaxValue = 0, int Increment = 0, const QString& Units = QString(),
                     TInputParams Params = {});
    void AddFloat(const QString& Title, int Width, double& Value, int DecimalPlaces = 2, double MinValue = 0,
                  double MaxValue = 0, double Increment = 0, const QString& Units = QString(),
                  TInputParams Params = {});

    // Date and time rows (0 is no value).
    void AddDate(const QString& Title, TDateTime& Value, TInputParams Params = {});
    void AddTime(const QString& Title, TDateTime& Value, TInputParams Params = {});

    // Drop-down lists: Value is the chosen item's index; none chosen writes -1 (Byte: 255). A Value
    // that has no item (but -1) shows as an item "(n)" after the others and, while that item
    // stays chosen, goes back unchanged.
    void AddCombo(const QString& Title, int Width, int& Value, const QStringList& Items, TInputParams Params = {});
    void AddCombo(const QString& Title, int Width, std::uint8_t& Value, const QStringList& Items,
                  TInputParams Params = {});
    // Count items "0" .. Count - 1, each drawn by DrawItem.
    void AddStyle(const QString& Title, int Width, int& Value, int Count, const TDrawItemEvent& DrawItem,
                  TInputParams Params = {});

    void AddMemo(const QString& Title, int Width, int Height, QString& Value, TInputParams Params = {});
    void AddCheck(const QString& Title, bool& Value, TInputParams Params = {});
    // All radio rows of one dialog form one group; each writes its own checked state.
    void AddRadio(const QString& Title, int Width, bool& Value, const QString& Caption, TInputParams Params = {});
    // An edit with a drop button that runs OnEdit with the editor's text.
    void AddComboEdit(const QString& Title, int Width, QString& Value, const TOnComboEdit& OnEdit,
                      bool AllowUserInput = true, int MaxLength = 0, TInputParams Params = {});
    // A list of check boxes, item i checked as Values[i]; ImageIndices (empty or one per item) are
    // images of the shared button image list. Counts that disagree show an error and add no row.
    void AddCheckListBox(const QString& Title, const QStringList& ItemNames, int Width, int Height,
                         std::vector<bool>& Values, const std::vector<int>& ImageIndices = {},
                         TInputParams Params = {});
    // An index into Palette, chosen by number or by colour.
    void AddPaletteColor(const QString& Title, int& Value, const TPalette& Palette, TInputParams Params = {});

    // Codebook rows: a combo box (required on OK) and a tree picker (never required on OK). An
    // int variable takes the code's low 32 bits.
    void AddCodeBook(const QString& Title, int Width, const QString& CodeBookName, std::int64_t& Code,
                     TInputParams Params = {});
    void AddCodeBook(const QString& Title, int Width, const QString& CodeBookName, int& Code,
                     TInputParams Params = {});
    void AddTreeCodeBook(const QString& Title, int Width, const QString& CodeBookName, std::int64_t& Code,
                         TInputParams Params = {});
    void AddTreeCodeBook(const QString& Title, int Width, const QString& CodeBookName, int& Code,
                         TInputParams Params = {});

    // One-row prompts: build, show and free a dialog; true when confirmed (the variable then holds
    // the edited value). Each title keeps its own placement, under "Forms\TInputEditDlg\<title>"
    // and one level more ("\<title>" again) for all but the time prompt.
    static bool Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, QString& Value,
                        int MaxLength = 0, TInputParams Params = {}, QChar PasswordChar = QChar());
    static bool ExecuteShortString(const QString& DlgTitle, const QString& Title, int FieldWidth, QString& Value,
                                   int Capacity = kShortStringCapacity, int MaxLength = 0, TInputParams Params = {},
                                   QChar PasswordChar = QChar());
    static bool Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, int& Value, int MinValue,
                        int MaxValue, int Increment = 0, const QString& Units = QString(), TInputParams Params = {});
    static bool Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, std::int64_t& Value,
                        std::int64_t MinValue, std::int64_t MaxValue, std::int64_t Increment = 0,
                        const QString& Units = QString(), TInputParams Params = {});
    static bool Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, double& Value,
                        int DecimalPlaces, double MinValue, double MaxValue, double Increment = 0,
                        const QString& Units = QString(), TInputParams Params = {});
    static bool ExecuteDate(const QString& DlgTitle, const QString& Title, TDateTime& Value, TInputParams Params = {});
    static bool ExecuteTime(const QString& DlgTitle, const QString& Title, TDateTime& Value, TInputParams Params = {});
    // A sizeable memo window; a read-only one is a viewer that only "Návrat" or Esc closes.
    static bool Execute(const QString& DlgTitle, const QString& Title, int FieldWidth, int FieldHeight,
                        QString& Value, TInputParams Params = {});
    static bool Execute(const QString& DlgTitle, const QString& Title, int& Value, const TPalette& Palette,
                        TInputParams Params = {});

    int RowCount() const { return static_cast<int>(FFields.size()); }
    QToolButton* OkBtn() const { return FOkBtn; }
    QToolButton* CancelBtn() const { return FCancelBtn; }
    // The top of the next row: 8 above the first editor and 8 between editors.
    int NextRowTop() const;

protected:
    void setVisible(bool Visible) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    // Reads row Index's editor; with Store it writes the value to the bound variable. Answers
    // whether the value counts as empty.
    using TReturnValueProc = std::function<bool(bool Store)>;

    struct TInputField
    {
        QWidget* Editor = nullptr;
        TReturnValueProc ReturnValue;
        TInputParams Params;
        bool RequiredOnOk = false;             // ipRequired refuses an empty value on OK
        std::function<bool()> Invalid;         // the editor holds text that is no value of its kind
        TOnComboEdit OnComboEdit;
    };

    // Runs a one-row prompt built by AddRow on a new dialog.
    static bool ExecuteOne(const QString& DlgTitle, bool ExtendSection,
                           const std::function<void(TInputEditDlg&)>& AddRow);

    QString RowName(const char* Prefix) const;
    // Places a new editor at the next row, names it, applies ipBold.
    void PlaceEditor(QWidget* Editor, int Width, int Height, TInputParams Params);
    QLabel* AddCaption(const QString& Title, int Top);
    QLabel* AddUnits(const QString& Units, int Top);
    void AppendRow(QWidget* Editor, TReturnValueProc ReturnValue, TInputParams Params, bool RequiredOnOk);
    class TcrNumericEdit* AddNumberEditor(const QString& Title, int Width, double Increment, const QString& Units,
                                          TInputParams Params);
    template <typename TNumber>
    void AddIntegerRow(const QString& Title, int Width, TNumber& Value, TNumber MinValue, TNumber MaxValue,
                       int Increment, const QString& Units, TInputParams Params);
    // The row of a combo box that Fill gives its items, starting on the item Index and giving the
    // chosen one's index (-1: none) to StoreIndex. With OwnItem an Index other than -1 that has no
    // item gets one, "(n)", which gives Index back while it is chosen (TLoadedChoice).
    void AddComboRow(const QString& Title, int Width, int Index, std::function<void(int)> StoreIndex,
                     TInputParams Params, const std::function<void(TcrComboBox&)>& Fill, bool OwnItem = true);
    // The row of a date or time edit: Read gives the edit's value, 0 standing for none.
    void AddDateTimeRow(const QString& Title, class TcrDropDownEdit* Edit, int Width, TDateTime& Value,
                        std::function<TDateTime()> Read, TInputParams Params);
    void AddCodeBookRow(const QString& Title, int Width, const QString& CodeBookName, std::int64_t Code,
                        std::function<void(std::int64_t)> StoreCode, TInputParams Params);
    void AddTreeCodeBookRow(const QString& Title, int Width, const QString& CodeBookName, std::int64_t Code,
                            std::function<void(std::int64_t)> StoreCode, TInputParams Params);
    // The row of a codebook picker (TcrCodeBook, TcrTreeCodeBook) that starts on Code and gives
    // the picked code to StoreCode, 0 being no code; Setup applies the picker's own settings.
    template <typename TPicker>
    void AddCodePickerRow(TPicker* Picker, const QString& Title, int Width, const QString& CodeBookName,
                          std::int64_t Code, std::function<void(std::int64_t)> StoreCode, TInputParams Params,
                          bool RequiredOnOk, const std::function<void()>& Setup);
    class TcrEdit* AddTextEditor(const QString& Title, int Width, const QString& Value, int MaxLength,
                                 TInputParams Params, QChar PasswordChar, const QString& Hint);
    void LayoutRows();
    void OkBtnClick();
    void ComboEditClick(int Index);

    QFrame* FPanel1;
    QFrame* FPnlButtons;
    QToolButton* FOkBtn;
    QToolButton* FCancelBtn;
    std::vector<TInputField> FFields;
    bool FResizeable = false;
    bool FCancelActive = false;  // the cancel button takes the focus on show
    QMargins FAnchorMargins;  // of the first editor inside its panel, while the dialog is sizeable
};
