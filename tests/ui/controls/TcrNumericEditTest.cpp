/*
 * Checks the numeric edit and the two free functions it rests on: ParseFloatText, which reads a
 * text into a double, and FloatToStrF, which formats a double in a TFloatFormat style. The edit
 * tests set the number type, decimals, display format and limits. They then put text in by typing,
 * pasting, program setters or LoadValue, and read back the shown text, Value and the As
 * conversions. Typed and pasted text is read only when focus leaves, while text the program sets
 * is read at once. A value given to LoadValue escapes the limits until the user edits it.
 */
#include "ui/controls/TcrNumericEdit.h"

#include "foundation/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

TEST(ParseFloatText, ReadsBothSeparatorsSkipsBlanksAndRefusesForeignCharacters)
{
    struct TCase
    {
        const char* Text;
        std::optional<double> Value;
    };
    // Both the comma and the dot are decimal separators, and blanks group thousands. A text of
    // allowed characters that still does not convert, such as "1.2.3" or a lone minus, reads as 0;
    // any other character makes the result empty.
    const TCase Cases[] = {
        {"", 0.0},
        {"3,14159", 3.14159},
        {"3.5", 3.5},
        {"10 000,5", 10000.5},
        {"-2e3", -2000.0},
        {"1.2.3", 0.0},  // every character is allowed, the text does not convert
        {"-", 0.0},
        {"12a", std::nullopt},
        {"1_0", std::nullopt},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const std::optional<double> Result = ParseFloatText(QString::fromUtf8(Case.Text));
        ASSERT_EQ(Result.has_value(), Case.Value.has_value());
        if (Result) {
            EXPECT_DOUBLE_EQ(*Result, *Case.Value);
        }
    }
}

TEST(FloatToStrF, FormatsWithBlankGroupsAndTheProgramsSeparator)
{
    struct TCase
    {
        double Value;
        TFloatFormat Format;
        int Precision;
        int Digits;
        const char* Text;
    };
    // Precision counts significant digits, and Digits counts decimals or exponent digits:
    // 12345.678 at precision 4 is 1.235 times ten to the fourth, written with a two-digit
    // exponent. Halves round away from zero, so 2.5 fixed with no decimals gives "3" and -0.125
    // with two gives "-0.13".
    const TCase Cases[] = {
        {3.14, ffGeneral, 15, 2, "3.14"},
        {1e15, ffGeneral, 15, 0, "1E15"},
        {10000, ffNumber, 15, 0, "10 000"},
        {1234567.891, ffNumber, 15, 2, "1 234 567.89"},
        {2.5, ffFixed, 15, 0, "3"},
        {-0.125, ffFixed, 15, 2, "-0.13"},
        {12345.678, ffExponent, 4, 2, "1.235E+04"},
        {0.00012, ffExponent, 3, 0, "1.20E-4"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(FloatToStrF(Case.Value, Case.Format, Case.Precision, Case.Digits), QString::fromUtf8(Case.Text));
    }
}

// One row of the leaving test: the edit's settings, the text put in, the value read when focus
// leaves and the text shown afterwards.
struct TReadCase
{
    TNumberType Type;
    int Decimal;
    TFloatFormat Format;
    Variant Min;
    Variant Max;
    const char* Typed;
    Variant Value;  // Null: the text could not be read
    const char* Shown;
};

TEST(TcrNumericEdit, LeavingReadsKeepsWithinLimitsAndShowsTheValue)
{
    // 3,14159 with two decimals reads as 3.14, values below Min or above Max become the limit, and
    // -0,001 rounds to a plain "0". A foreign character, or a decimal count of 21, leaves the text
    // as typed and the value Null. 1e999 and, in an integer edit, 2147483648 overflow to 0, while
    // an Int64 edit holds the latter.
    const TReadCase Cases[] = {
        {ntFloat, 2, ffGeneral, Variant(), Variant(), "3,14159", Variant(3.14), "3.14"},
        {ntFloat, 0, ffGeneral, Variant(1), Variant(10000), "0", Variant(1), "1"},
        {ntFloat, 0, ffNumber, Variant(1), Variant(10000), "20000", Variant(10000), "10 000"},
        {ntFloat, 0, ffNumber, Variant(), Variant(), "10 000", Variant(10000.0), "10 000"},
        {ntFloat, 2, ffGeneral, Variant(), Variant(), "", Variant(0.0), "0"},
        {ntFloat, 2, ffGeneral, Variant(), Variant(), "-0", Variant(0.0), "0"},
        {ntFloat, 2, ffGeneral, Variant(), Variant(), "-0,001", Variant(0.0), "0"},
        {ntFloat, 2, ffGeneral, Variant(), Variant(), "12a", Variant(), "12a"},
        {ntFloat, 21, ffGeneral, Variant(), Variant(), "5", Variant(), "5"},
        {ntFloat, 0, ffGeneral, Variant(), Variant(), "1e999", Variant(0.0), "0"},
        {ntInteger, 0, ffGeneral, Variant(), Variant(), "abc", Variant(0), "0"},
        {ntInteger, 0, ffGeneral, Variant(-5), Variant(5), "-9", Variant(-5), "-5"},
        {ntInteger, 0, ffGeneral, Variant(), Variant(), "2147483648", Variant(0), "0"},
        {ntInt64, 0, ffGeneral, Variant(), Variant(), "2147483648", Variant(2147483648LL), "2147483648"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        TcrNumericEdit Edit;
        Edit.SetNumberType(Case.Type);
        Edit.SetDecimal(Case.Decimal);
        Edit.SetDisplayFormat(Case.Format);
        Edit.SetMinValue(Case.Min);
        Edit.SetMaxValue(Case.Max);
        // Cleared by a Delete key press rather than clear(), because a program's clear is read at
        // once and shows "0".
        Edit.selectAll();
        QTest::keyClick(&Edit, Qt::Key_Delete);
        // Typing alone does not filter these texts for a float edit; integer texts are pasted.
        Edit.insert(QString::fromUtf8(Case.Typed));
        LeaveWidget(&Edit);
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.Shown));
        const Variant Value = Edit.Value();
        if (Case.Value.IsNull()) {
            EXPECT_TRUE(Value.IsNull());
            EXPECT_FALSE(Edit.IsValid());
            EXPECT_EQ(Edit.AsDouble(), 0.0);
        } else {
            EXPECT_DOUBLE_EQ(Value.AsDouble(), Case.Value.AsDouble());
        }
    }
}

TEST(TcrNumericEdit, TypingTestsTheTextTheKeyWouldMake)
{
    struct TCase
    {
        TNumberType Type;
        const char* Before;
        bool SelectAll;
        const char* Key;
        const char* After;
        int Beeps;
    };
    // Each key is tested on the text it would produce: a lone minus is refused in an integer or
    // Int64 edit with one beep, while a float edit accepts any of its characters even when the
    // result, such as "1.5.", does not yet convert.
    const TCase Cases[] = {
        {ntInteger, "5", true, "-", "5", 1},
        {ntInteger, "5", false, "0", "50", 0},
        {ntInteger, "", false, "x", "", 1},
        {ntFloat, "1.5", false, ".", "1.5.", 0},
        {ntFloat, "1", false, "e", "1e", 0},
        {ntFloat, "1", false, "x", "1", 1},
        {ntInt64, "", false, "-", "", 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Before) + " + " + Case.Key);
        TBeepCounter Beeps;
        TcrNumericEdit Edit;
        Edit.SetNumberType(Case.Type);
        // The text as the user left it (a program's text would be read and rewritten).
        Edit.selectAll();
        Edit.insert(QString::fromUtf8(Case.Before));
        if (Case.SelectAll)
            Edit.selectAll();
        else
            Edit.end(false);
        QTest::keyClicks(&Edit, QString::fromUtf8(Case.Key));
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.After));
        EXPECT_EQ(Beeps.Count(), Case.Beeps);
    }
}

TEST(TcrNumericEdit, InvalidAssignmentsThrowAndChangeNothing)
{
    TcrNumericEdit Edit;
    Edit.SetMaxValue(Variant(3));
    Edit.SetValue(Variant(2));
    struct TCase
    {
        std::function<void()> Assign;
        const char* Message;
    };
    // The lambdas run only inside the loop, after Min has become 0 below, so a Max of -1 fails
    // against that minimum and a Min of 5 fails against the Max of 3. Each refusal must leave the
    // text "2" and the format ffGeneral.
    const TCase Cases[] = {
        {[&] { Edit.SetMinValue(Variant(5)); }, "MinValue must be <= MaxValue"},
        {[&] { Edit.SetMaxValue(Variant(-1)); }, "MaxValue must be >= MinValue"},
        {[&] { Edit.SetMinValue(Variant(true)); }, "MinValue must be a number or Null"},
        {[&] { Edit.SetMaxValue(Variant(true)); }, "MaxValue must be a number or Null"},
        {[&] { Edit.SetValue(Variant(TDateTime(1.0))); }, "Value must be a number or Null"},
        {[&] { Edit.SetDisplayFormat(ffCurrency); }, "Not yet supported."},
    };
    Edit.SetMinValue(Variant(0));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        try {
            Case.Assign();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
        EXPECT_EQ(Edit.text(), QStringLiteral("2"));
        EXPECT_EQ(Edit.DisplayFormat(), ffGeneral);
    }
    // Clearing Max to Null removes the upper bound, so 50 is taken unchanged.
    Edit.SetMaxValue(Variant());
    Edit.SetValue(Variant(50));
    EXPECT_EQ(Edit.AsInteger(), 50);
}

TEST(TcrNumericEdit, StringValuesConvertByTheNumberType)
{
    TcrNumericEdit Edit;
    Edit.SetNumberType(ntInteger);
    // In an integer edit an unreadable string becomes 0, and "42" converts to 42.
    Edit.SetValue(Variant("abc"));
    EXPECT_EQ(Edit.text(), QStringLiteral("0"));
    Edit.SetValue(Variant("42"));
    EXPECT_EQ(Edit.AsInt64(), 42);
    Edit.SetNumberType(ntFloat);
    Edit.SetValue(Variant("2.5"));
    EXPECT_EQ(Edit.text(), QStringLiteral("2.5"));
    // Fractions round halves to even.
    EXPECT_EQ(Edit.AsInteger(), 2);
}

TEST(TcrNumericEdit, UnreadableTextTurnsRedUntilTheEditIsEntered)
{
    TcrNumericEdit Edit;
    const QColor Normal = Edit.palette().color(QPalette::Active, QPalette::Text);
    Edit.insert(QStringLiteral("x"));
    LeaveWidget(&Edit);
    // Pure red marks text that could not be read on leaving; entering the edit gives back the
    // normal colour saved at the start.
    EXPECT_EQ(Edit.palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
    EnterWidget(&Edit);
    EXPECT_EQ(Edit.palette().color(QPalette::Active, QPalette::Text), Normal);
}

TEST(TcrNumericEdit, ProgramTextIsReadAtOnce)
{
    TcrNumericEdit Edit;
    Edit.SetNumberType(ntInteger);
    Edit.SetMaxValue(Variant(10));
    // Set by the program, 99 is read at once and held to the maximum of 10.
    Edit.setText(QStringLiteral("99"));
    EXPECT_EQ(Edit.text(), QStringLiteral("10"));
}

TEST(TcrNumericEdit, ProgramTextThroughABasePointerIsReadAtOnce)
{
    struct TCase
    {
        const char* Name;
        std::function<void(QLineEdit&)> Change;
        const char* Shown;
    };
    // QLineEdit::setText is not virtual, so these calls reach the edit through its base types; the
    // expected texts show that the limits -5 and 10 still apply and that an empty text reads as 0.
    const TCase Cases[] = {
        {"line edit's setter", [](QLineEdit& Edit) { Edit.setText(QStringLiteral("99")); }, "10"},
        {"custom edit's setter",
            [](QLineEdit& Edit) { static_cast<TcrCustomEdit&>(Edit).setText(QStringLiteral("-7")); }, "-5"},
        {"cleared", [](QLineEdit& Edit) { Edit.clear(); }, "0"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TcrNumericEdit Edit;
        Edit.SetNumberType(ntInteger);
        Edit.SetMinValue(Variant(-5));
        Edit.SetMaxValue(Variant(10));
        Edit.SetValue(Variant(3));
        Case.Change(Edit);
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.Shown));
        EXPECT_EQ(Edit.AsInteger(), QString::fromUtf8(Case.Shown).toInt());
    }
}

TEST(TcrNumericEdit, TypingAndPastingAreNotReadUntilTheEditIsLeft)
{
    TcrNumericEdit Edit;
    Edit.SetNumberType(ntInteger);
    Edit.SetMaxValue(Variant(10));
    Edit.selectAll();
    // Neither typing nor pasting clamps the text; "995" is read and held to 10 only when focus
    // leaves.
    QTest::keyClicks(&Edit, QStringLiteral("99"));
    EXPECT_EQ(Edit.text(), QStringLiteral("99"));
    QApplication::clipboard()->setText(QStringLiteral("5"));
    QTest::keySequence(&Edit, QKeySequence::Paste);
    EXPECT_EQ(Edit.text(), QStringLiteral("995"));
    LeaveWidget(&Edit);
    EXPECT_EQ(Edit.text(), QStringLiteral("10"));
}

// A value the program loads is shown and kept as it is, outside the limits too, until the user
// edits the text; the limits then bound what the user entered.
TEST(TcrNumericEdit, ALoadedValueKeepsOutsideTheLimitsUntilTheUserEdits)
{
    TcrNumericEdit Edit;
    Edit.SetNumberType(ntInteger);
    Edit.SetMinValue(Variant(1024));
    Edit.SetMaxValue(Variant(9999));
    // 18405 is above the maximum of 9999, yet it survives a focus change because the user has not
    // edited it.
    Edit.LoadValue(Variant(18405));
    EXPECT_EQ(Edit.text(), QStringLiteral("18405"));
    EXPECT_EQ(Edit.AsInteger(), 18405);
    LeaveWidget(&Edit);
    EXPECT_EQ(Edit.text(), QStringLiteral("18405"));
    EXPECT_EQ(Edit.AsInteger(), 18405);

    Edit.selectAll();
    // Once the user types 80 the minimum applies, so leaving shows 1024.
    QTest::keyClicks(&Edit, QStringLiteral("80"));
    LeaveWidget(&Edit);
    EXPECT_EQ(Edit.text(), QStringLiteral("1024"));

    // LoadValue keeps 80 below the minimum, while SetValue of the same 80 is clamped to 1024.
    Edit.LoadValue(Variant(80));
    EXPECT_EQ(Edit.AsInteger(), 80);
    Edit.SetValue(Variant(80));  // a value set is kept within the limits, as ever
    EXPECT_EQ(Edit.text(), QStringLiteral("1024"));
}

}  // namespace
