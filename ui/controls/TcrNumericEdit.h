#pragma once
#include "foundation/Variant.h"
#include "ui/controls/TcrEdit.h"

#include <cstdint>
#include <optional>

enum TNumberType { ntFloat, ntInteger, ntInt64 };
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Reads a number as typed into a float edit: "+", "-", digits, "E" and "e" count, blanks are
// skipped, "," and "." both stand for the decimal separator. Any other character makes the text
// unreadable (nullopt); an empty or otherwise unconvertible text reads as 0.
std::optional<double> ParseFloatText(const QString& Text);

// Value in the float format with Precision significant digits and Digits decimals (ffFixed,
// ffNumber) or exponent digits (ffGeneral, ffExponent), with the program's decimal separator and a
// blank between digit groups. ffCurrency is not supported.
QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);

// The flat number edit. Its value is Null or a number (an integer or a float), kept within the
// optional limits MinValue .. MaxValue (but for a value loaded with LoadValue). Typing only changes the text; the text is read again when
// the edit is left, when the program reads Value or sets the text (by any of the line edit's
// setters, also through a base pointer: every change that is not the user's editing). An unreadable float text reads
// as Null and shows in red while the edit is not focused. Invalid assignments throw Exception and
// change nothing. Pasted text is not filtered: what it cannot be read as shows as Null.
class TcrNumericEdit : public TcrCustomEdit
{
    Q_OBJECT
public:
    explicit TcrNumericEdit(QWidget* Parent = nullptr);

    // Reads the text again, keeps the result within the limits (unless it is still the text of
    // LoadValue) and answers it.
    Variant Value();
    // A string is converted by NumberType (0 when it does not convert); then Null or a number is
    // kept within the limits and shown. Anything else throws "Value must be a number or Null".
    void SetValue(const Variant& NewValue);
    // As SetValue, but a number outside the limits is shown and kept as it is: the limits bound
    // what the user enters, not a value the program read elsewhere (a server's setting). Value
    // answers it unchanged until the user edits the text or the program sets a new value or text;
    // the limits apply again from then on.
    void LoadValue(const Variant& NewValue);
    const Variant& MinValue() const { return FMinValue; }
    void SetMinValue(const Variant& NewValue);
    const Variant& MaxValue() const { return FMaxValue; }
    void SetMaxValue(const Variant& NewValue);
    int Decimal() const { return FDigits; }
    // 0 .. 21 decimal places of float values.
    void SetDecimal(int Value);
    TNumberType NumberType() const { return FType; }
    void SetNumberType(TNumberType Value);
    TFloatFormat DisplayFormat() const { return FDisplayFormat; }
    // Throws "Not yet supported." for ffCurrency.
    void SetDisplayFormat(TFloatFormat Value);

    // Value converted; Null gives 0, fractions round halves to even.
    std::int32_t AsInteger();
    std::int64_t AsInt64();
    double AsDouble();
    bool IsValid();

    bool IsValidChar(QChar Key) override;

protected:
    bool IsValidInsertion(const QString& Text) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    Variant TextToValue() const;
    // NewValue converted as SetValue takes it; throws for anything but Null, a number or a string.
    Variant ConvertedValue(const Variant& NewValue) const;
    Variant ClampValue(const Variant& Value) const;
    void ShowValue();
    void ReadText();
    void SetFontColor(const QColor& Color);
    void TextChanged();
    void SetShownText(const QString& Text);

    Variant FValue = Variant(0);
    Variant FMinValue;
    Variant FMaxValue;
    int FDigits = 0;
    TNumberType FType = ntFloat;
    TFloatFormat FDisplayFormat = ffGeneral;
    QColor FSaveFontColor;
    QColor FShownFontColor;  // the colour we set last: our own switch to red is not remembered
    bool FUserEdited = false;  // the text change under way is the user's editing
    bool FShowing = false;  // ShowValue is writing the text
    bool FLoaded = false;  // the text is still that of LoadValue: no limits apply to it
};
