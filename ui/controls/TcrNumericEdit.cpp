/*
 * Implements a number edit whose value is a Variant holding Null, an integer or a float, plus free
 * helpers that read float text and format floats. Text becomes a value through TextToValue and
 * then ClampValue, called from Value, ReadText and focus-out. A value becomes text through
 * ShowValue, which writes via SetShownText with FShowing raised so that TextChanged ignores the
 * control's own writes. FUserEdited is set by textEdited just before textChanged and separates the
 * user's typing, which only clears FLoaded, from text the program sets, which is read and re-shown
 * at once. FLoaded marks a LoadValue value that ClampValue passes unbounded until the next change.
 */
#include "ui/controls/TcrNumericEdit.h"

#include "foundation/Exception.h"
#include "foundation/FormatText.h"
#include "foundation/TextRules.h"

#include <QFocusEvent>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {
bool IsNumber(const Variant& Value)
{
    return Value.Type() == Variant::vtInteger || Value.Type() == Variant::vtFloat;
}

// Result starts at 0 and is answered whatever TryToDouble reports, so callers never see an error
// here.
double ToDouble(const Variant& Value)
{
    double Result = 0;
    Value.TryToDouble(Result);
    return Result;
}

// <0, 0, >0; integers are compared exactly, anything else as floats.
int CompareNumbers(const Variant& Left, const Variant& Right)
{
    // Two integers are compared as int64 because large values collapse as doubles: 2^53 + 1 and
    // 2^53 differ as integers but are equal once converted.
    if (Left.Type() == Variant::vtInteger && Right.Type() == Variant::vtInteger) {
        const std::int64_t A = Left.AsInt64();
        const std::int64_t B = Right.AsInt64();
        return A < B ? -1 : (A > B ? 1 : 0);
    }
    const double A = ToDouble(Left);
    const double B = ToDouble(Right);
    return A < B ? -1 : (A > B ? 1 : 0);
}

// Exponent digits padded to MinDigits, with the sign when ForceSign or negative.
QString ExponentText(int Exponent, int MinDigits, bool ForceSign)
{
    // Worked: Exponent -5 with MinDigits 2 gives "-05"; Exponent 7 gives "+07" with ForceSign and
    // "07" without.
    QString Digits = QString::number(std::abs(Exponent));
    while (Digits.size() < MinDigits)
        Digits.prepend(QLatin1Char('0'));
    if (Exponent < 0)
        return QLatin1Char('-') + Digits;
    return ForceSign ? QLatin1Char('+') + Digits : Digits;
}

QString ExponentForm(double Value, int Precision, int Digits)
{
    char Buffer[64];
    // Precision - 1 decimals of %e give Precision significant digits; for example 1234.5 with
    // Precision 3 prints "1.23e+03". The mantissa then takes the program's separator, and the
    // exponent is reparsed and re-padded with a forced sign.
    std::snprintf(Buffer, sizeof Buffer, "%.*e", Precision - 1, Value);
    const QString Raw = QString::fromLatin1(Buffer);
    const qsizetype E = Raw.indexOf(QLatin1Char('e'));
    QString Mantissa = Raw.left(E);
    Mantissa.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return Mantissa + QLatin1Char('E') + ExponentText(Raw.mid(E + 1).toInt(), Digits, true);
}
}  // namespace

std::optional<double> ParseFloatText(const QString& Text)
{
    // Empty text reads as 0, not Null, so a float edit that is emptied shows 0 once its text is
    // read.
    if (Text.isEmpty())
        return 0.0;
    const QChar Separator = FormatSettings().DecimalSeparator;
    QString Clean;
    for (const QChar Key : Text) {
        if (Key == QLatin1Char(' '))
            continue;
        if (Key == QLatin1Char(',') || Key == QLatin1Char('.'))
            Clean += Separator;
        else if ((Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('+')
            || Key == QLatin1Char('-') || Key == QLatin1Char('E') || Key == QLatin1Char('e'))
            Clean += Key;
        else
            return std::nullopt;
    }
    double Result = 0;
    // Text made only of allowed characters that still fails to parse, such as "-" or "1E", reads
    // as 0 rather than nullopt. This lets IsValidChar accept such partial input while the user is
    // still typing.
    if (!ParseFloat(Clean, Result))
        return 0.0;
    return Result;
}

QString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits)
{
    // Precision is kept within 1 .. 18. Infinities and NaN bypass the format switch and always go
    // to FloatToText.
    Precision = std::clamp(Precision, 1, 18);
    if (!std::isfinite(Value))
        return FloatToText(Value, Precision);
    QString Result;
    switch (Format) {
    case ffGeneral: {
        Result = FloatToText(Value, Precision);
        const qsizetype E = Result.indexOf(QLatin1Char('E'));
        // The digits after "E" are reparsed as an int, so only a negative exponent keeps its sign,
        // and then padded to 0 .. 4 digits.
        if (E >= 0)
            Result = Result.left(E + 1)
                + ExponentText(Result.mid(E + 1).toInt(), std::clamp(Digits, 0, 4), false);
        Result.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
        return Result;
    }
    case ffExponent:
        return ExponentForm(Value, Precision, std::clamp(Digits, 0, 4));
    case ffFixed:
    case ffNumber: {
        // Beyond Precision digits before the separator the exponent form is used.
        if (std::fabs(Value) >= std::pow(10.0, Precision))
            return ExponentForm(Value, Precision, 0);
        const QChar Group = FormatSettings().ThousandSeparator;
        Result = FormatText(Format == ffFixed ? QStringLiteral("%.*f") : QStringLiteral("%.*n"),
            {std::clamp(Digits, 0, 18), Value});
        // The group separator is replaced by a blank unless it already is a blank or is the same
        // character as the decimal separator, which must stay as it is.
        if (Group != QLatin1Char(' ') && Group != FormatSettings().DecimalSeparator)
            Result.replace(Group, QLatin1Char(' '));
        return Result;
    }
    case ffCurrency:
        break;
    }
    RaiseError(QStringLiteral("Not yet supported."));
}

TcrNumericEdit::TcrNumericEdit(QWidget* Parent)
    : TcrCustomEdit(Parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The palette's text colour is saved before any switch to red, so focusInEvent can restore it.
    FSaveFontColor = palette().color(QPalette::Text);
    FShownFontColor = FSaveFontColor;
    // This runs before the signals are connected, so TextChanged never sees the initial "0".
    ShowValue();
    // The line edit tells the user's editing (typing, paste, undo) apart from the program's text
    // by emitting textEdited just before textChanged; QLineEdit::setText is not virtual, so this
    // is what also catches a text set through a base pointer.
    connect(this, &QLineEdit::textEdited, this, [this] { FUserEdited = true; });
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void TcrNumericEdit::TextChanged()
{
    // The flag is cleared on every change, so one textEdited marks only the textChanged that
    // follows it.
    const bool UserEdited = std::exchange(FUserEdited, false);
    // Text written by ShowValue is skipped; without this, ReadText would call ShowValue, which
    // would write the text again and recurse.
    if (FShowing)
        return;
    FLoaded = false;
    // Text set by the program is read and normalised at once. The user's typing waits until
    // focus-out or a call to Value.
    if (!UserEdited)
        ReadText();
}

Variant TcrNumericEdit::Value()
{
    // The text is read on every call, so uncommitted typing counts. The result is stored in
    // FValue, but the text is not rewritten.
    FValue = ClampValue(TextToValue());
    return FValue;
}

void TcrNumericEdit::SetValue(const Variant& NewValue)
{
    // Conversion comes first, so a value that throws leaves FValue and FLoaded unchanged.
    const Variant Converted = ConvertedValue(NewValue);
    FLoaded = false;
    FValue = ClampValue(Converted);
    ShowValue();
}

void TcrNumericEdit::LoadValue(const Variant& NewValue)
{
    FValue = ConvertedValue(NewValue);
    // ShowValue writes the text through SetShownText, so TextChanged does not clear this flag
    // straight away.
    FLoaded = true;
    ShowValue();
}

Variant TcrNumericEdit::ConvertedValue(const Variant& NewValue) const
{
    Variant Converted = NewValue;
    if (NewValue.Type() == Variant::vtString) {
        const QString Text = NewValue.ToString();
        switch (FType) {
        case ntFloat: {
            double Number = 0;
            if (!ParseFloat(Text, Number))
                Number = 0;
            Converted = Variant(Number);
            break;
        }
        case ntInteger:
            Converted = Variant(IntOrDefault(Text, 0));
            break;
        case ntInt64:
            Converted = Variant(static_cast<long long>(Int64OrDefault(Text, 0)));
            break;
        }
    }
    if (!Converted.IsNull() && !IsNumber(Converted))
        RaiseError(QStringLiteral("Value must be a number or Null"));
    return Converted;
}

void TcrNumericEdit::SetMinValue(const Variant& NewValue)
{
    if (NewValue == FMinValue)
        return;
    if (!NewValue.IsNull() && !IsNumber(NewValue))
        RaiseError(QStringLiteral("MinValue must be a number or Null"));
    // The order is checked only when both limits are numbers; a Null limit is no bound. After the
    // change the current value is clamped again, except a loaded value, which ClampValue passes
    // through.
    if (IsNumber(NewValue) && IsNumber(FMaxValue) && CompareNumbers(NewValue, FMaxValue) > 0)
        RaiseError(QStringLiteral("MinValue must be <= MaxValue"));
    FMinValue = NewValue;
    FValue = ClampValue(FValue);
    ShowValue();
}

void TcrNumericEdit::SetMaxValue(const Variant& NewValue)
{
    if (NewValue == FMaxValue)
        return;
    if (!NewValue.IsNull() && !IsNumber(NewValue))
        RaiseError(QStringLiteral("MaxValue must be a number or Null"));
    if (IsNumber(NewValue) && IsNumber(FMinValue) && CompareNumbers(NewValue, FMinValue) < 0)
        RaiseError(QStringLiteral("MaxValue must be >= MinValue"));
    FMaxValue = NewValue;
    FValue = ClampValue(FValue);
    ShowValue();
}

void TcrNumericEdit::SetDecimal(int Value)
{
    // TextToValue answers Null for more than 20 decimals, so with 21 every float text reads as
    // Null.
    Value = std::clamp(Value, 0, 21);
    if (Value == FDigits)
        return;
    FDigits = Value;
    ShowValue();
}

void TcrNumericEdit::SetNumberType(TNumberType Value)
{
    if (Value == FType)
        return;
    FType = Value;
    ShowValue();
}

void TcrNumericEdit::SetDisplayFormat(TFloatFormat Value)
{
    if (Value == ffCurrency)
        RaiseError(QStringLiteral("Not yet supported."));
    if (Value == FDisplayFormat)
        return;
    FDisplayFormat = Value;
    ShowValue();
}

std::int32_t TcrNumericEdit::AsInteger()
{
    return static_cast<std::int32_t>(AsInt64());
}

std::int64_t TcrNumericEdit::AsInt64()
{
    const Variant Current = Value();
    std::int64_t Result = 0;
    if (!Current.IsNull())
        Current.TryToInt64(Result);
    return Result;
}

double TcrNumericEdit::AsDouble()
{
    return ToDouble(Value());
}

bool TcrNumericEdit::IsValid()
{
    return !Value().IsNull();
}

bool TcrNumericEdit::IsValidChar(QChar Key)
{
    // Characters below 0x20, which include backspace and other editing keys, always pass.
    if (Key.unicode() < 0x20)
        return true;
    // The check builds the text as it would read after the key replaces the selection or is
    // inserted at the cursor, then asks whether that text parses for the number type.
    QString WouldBe = text();
    if (hasSelectedText())
        WouldBe.replace(selectionStart(), selectedText().size(), Key);
    else
        WouldBe.insert(cursorPosition(), Key);
    switch (FType) {
    case ntFloat:
        return ParseFloatText(WouldBe).has_value();
    case ntInteger: {
        std::int32_t Number = 0;
        return ParseInt(WouldBe, Number);
    }
    case ntInt64: {
        std::int64_t Number = 0;
        return ParseInt64(WouldBe, Number);
    }
    }
    return false;
}

bool TcrNumericEdit::IsValidInsertion(const QString&)
{
    return true;
}

Variant TcrNumericEdit::TextToValue() const
{
    switch (FType) {
    case ntFloat: {
        const std::optional<double> Parsed = ParseFloatText(text());
        // Worked: with FDigits 2, "0.125" scales to exactly 12.5, RoundHalfEven makes it 12, and
        // the value is 0.12.
        if (!Parsed || !std::isfinite(*Parsed) || FDigits > 20)
            return Variant();
        const double Scale = std::pow(10.0, FDigits);
        const double Scaled = *Parsed * Scale;
        // Every double of magnitude 2^52 or more is already whole, so the parsed value is answered
        // unrounded.
        if (std::fabs(Scaled) >= 4503599627370496.0)  // 2^52: no fraction left to round
            return Variant(*Parsed);
        return Variant(static_cast<double>(RoundHalfEven(Scaled)) / Scale);
    }
    case ntInteger:
        // Integer texts that do not convert read as 0, so only float edits can hold Null.
        return Variant(IntOrDefault(text(), 0));
    case ntInt64:
        return Variant(static_cast<long long>(Int64OrDefault(text(), 0)));
    }
    return Variant();
}

Variant TcrNumericEdit::ClampValue(const Variant& Value) const
{
    // Null and a LoadValue value are passed through without checking the limits.
    if (Value.IsNull() || FLoaded)
        return Value;
    Variant Result = Value;
    // Because the setters keep MinValue no greater than MaxValue, at most one of the two
    // replacements applies.
    if (IsNumber(FMinValue) && CompareNumbers(Result, FMinValue) < 0)
        Result = FMinValue;
    if (IsNumber(FMaxValue) && CompareNumbers(Result, FMaxValue) > 0)
        Result = FMaxValue;
    return Result;
}

void TcrNumericEdit::ShowValue()
{
    // For Null the text is not rewritten, so the user still sees what failed to read. Red is set
    // only while the edit has no focus, and focusInEvent restores the saved colour.
    if (FValue.IsNull()) {
        if (!hasFocus())
            SetFontColor(QColor(255, 0, 0));
        return;
    }
    if (FType == ntFloat) {
        double Number = ToDouble(FValue);
        if (Number == 0)
            Number = 0;  // never "-0"
        // In ffExponent form FDigits gives the significant digits; in the other forms 15
        // significant digits are used with FDigits decimals. For example, ffFixed with FDigits 2
        // shows 3.14159 as "3.14".
        SetShownText(FloatToStrF(Number, FDisplayFormat,
            FDisplayFormat == ffExponent ? FDigits : 15, FDigits));
        return;
    }
    std::int64_t Number = 0;
    FValue.TryToInt64(Number);
    SetShownText(QString::number(Number));
}

void TcrNumericEdit::SetShownText(const QString& Text)
{
    // The previous flag is restored rather than cleared, so nested calls keep it raised.
    const bool Showing = std::exchange(FShowing, true);
    setText(Text);
    FShowing = Showing;
}

void TcrNumericEdit::ReadText()
{
    FValue = ClampValue(TextToValue());
    ShowValue();
}

void TcrNumericEdit::SetFontColor(const QColor& Color)
{
    // The colour set last is recorded so that changeEvent can tell this control's palette changes
    // apart from outside ones.
    FShownFontColor = Color;
    QPalette Palette = palette();
    Palette.setColor(QPalette::Active, QPalette::Text, Color);
    Palette.setColor(QPalette::Inactive, QPalette::Text, Color);
    setPalette(Palette);
}

void TcrNumericEdit::focusInEvent(QFocusEvent* Event)
{
    SetFontColor(FSaveFontColor);
    TcrCustomEdit::focusInEvent(Event);
}

void TcrNumericEdit::focusOutEvent(QFocusEvent* Event)
{
    TcrCustomEdit::focusOutEvent(Event);
    // The base handler runs first, then the text is read, so leaving the edit commits what was
    // typed.
    ReadText();
}

void TcrNumericEdit::changeEvent(QEvent* Event)
{
    TcrCustomEdit::changeEvent(Event);
    // Here a palette whose text colour differs from the one this edit set last came from outside,
    // and that colour becomes the one to restore. The edit's own SetFontColor calls match
    // FShownFontColor and leave the saved colour alone.
    if (Event->type() == QEvent::PaletteChange && palette().color(QPalette::Text) != FShownFontColor) {
        FSaveFontColor = palette().color(QPalette::Text);
        FShownFontColor = FSaveFontColor;
    }
}
