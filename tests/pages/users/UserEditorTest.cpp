/*
 * Checks the user editor's settings table: the rules that tie the forced password length, password
 * history, days and change-password flag together, how loading a document runs those rules, and
 * what Build writes back. Passwords and Marked turn an editor into short strings, so each case
 * compares two lines of text. MergedDocument and Loaded make an editor shown from a document whose
 * elements are all equivalent, and copies of these editors serve as starting states for Show, the
 * setters, Clear, Build and MarkStored.
 */
#include "pages/users/UserEditor.h"

#include "console/soap/AnswerFields.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The password settings as "length count days change": a number with "+" or "-" for its
// companion, the change box as "x" or "-".
QString Passwords(const TUserEditor& Editor)
{
    // Each of the three numeric settings gives its number and then its companion flag, with the
    // change flag last, so a length of 8 ticked and nothing else reads "8+ 0- 0- x".
    QStringList Parts;
    for (const TUserSetting Setting : {usForcedPassword, usPasswords, usDays})
        Parts.append(QString::number(Editor[Setting].Value.Number)
            + (Editor[Setting].Companion ? QLatin1Char('+') : QLatin1Char('-')));
    Parts.append(Editor[usChangePassword].Value.Checked ? QStringLiteral("x") : QStringLiteral("-"));
    return Parts.join(QLatin1Char(' '));
}

// The keys of the settings marked changed, in table order.
QString Marked(const TUserEditor& Editor)
{
    QStringList Keys;
    // Walks the indices below usCount, so keys come in UserSettingFields order; no marks give an
    // empty string.
    for (int Index = 0; Index < usCount; ++Index)
        if (Editor[TUserSetting(Index)].Changed)
            Keys.append(QString::fromLatin1(UserSettingFields[Index].Key));
    return Keys.join(QLatin1Char(','));
}

// A merged settings document with the password settings given and every element equivalent;
// an empty value leaves the element out.
std::shared_ptr<IXmlDocument> MergedDocument(
    const QString& Length, const QString& Count, const QString& Days, const QString& Change)
{
    // Only Name and the non-empty password elements are written, each with Equivalent true, so
    // every other setting is absent.
    auto Doc = TXmlDocument::Create(QStringLiteral("UserSettings"));
    auto Root = Doc->GetDocumentElement();
    Root->WriteStr(QStringLiteral("Name"), QStringLiteral("Jan Novák"))
        ->WriteAttribute(QStringLiteral("Equivalent"), true);
    // Element names come from UserSettingFields, so the document follows the table rather than
    // fixed names.
    const std::pair<TUserSetting, QString> Values[] = {
        {usForcedPassword, Length}, {usPasswords, Count}, {usDays, Days}, {usChangePassword, Change}};
    for (const auto& [Setting, Value] : Values)
        if (!Value.isEmpty())
            Root->WriteStr(QString::fromLatin1(UserSettingFields[Setting].Element), Value)
                ->WriteAttribute(QStringLiteral("Equivalent"), true);
    return Doc;
}

// For the documents used as starting points below, loading leaves nothing marked, which the first
// test asserts before every action.
TUserEditor Loaded(const QString& Length, const QString& Count, const QString& Days, const QString& Change)
{
    TUserEditor Editor;
    Editor.Show(*MergedDocument(Length, Count, Days, Change)->GetDocumentElement());
    return Editor;
}

// Each case copies a loaded editor, makes one call and checks the password settings and changed
// keys. Ticking or typing a later rule turns on the earlier ones with 8, 10 and 30 and ticks the
// change flag; unticking or clearing the length turns all off; unticking history also clears days;
// 300 is held at 255; a value equal to the current one marks nothing.
TEST(UserEditor, PasswordRulesCascade)
{
    struct TCase
    {
        const char* Name;
        TUserEditor Start;
        std::function<void(TUserEditor&)> Action;
        const char* Shown;
        const char* Changed;
    };
    // None has every password rule off, Full has all on, LengthOnly only the length and the change
    // flag.
    const TUserEditor None = Loaded("0", "0", "0", "false");
    const TUserEditor Full = Loaded("12", "10", "30", "true");
    const TUserEditor LengthOnly = Loaded("8", "0", "0", "true");
    const TCase Cases[] = {
        {"length ticked", None, [](TUserEditor& E) { E.SetCompanion(usForcedPassword, true); },
            "8+ 0- 0- x", "ForcedPassword,ChangePassword"},
        {"history ticked", None, [](TUserEditor& E) { E.SetCompanion(usPasswords, true); },
            "8+ 10+ 0- x", "ForcedPassword,Passwords,ChangePassword"},
        {"days ticked", None, [](TUserEditor& E) { E.SetCompanion(usDays, true); },
            "8+ 10+ 30+ x", "ForcedPassword,Passwords,Days,ChangePassword"},
        {"change ticked on length 0", None, [](TUserEditor& E) { E.SetChecked(usChangePassword, true); },
            "8+ 0- 0- x", "ForcedPassword,ChangePassword"},
        {"length unticked", Full, [](TUserEditor& E) { E.SetCompanion(usForcedPassword, false); },
            "0- 0- 0- -", "ForcedPassword,Passwords,Days,ChangePassword"},
        {"history unticked", Full, [](TUserEditor& E) { E.SetCompanion(usPasswords, false); },
            "12+ 0- 0- x", "Passwords,Days"},
        {"days unticked", Full, [](TUserEditor& E) { E.SetCompanion(usDays, false); }, "12+ 10+ 0- x",
            "Days"},
        {"change unticked", LengthOnly, [](TUserEditor& E) { E.SetChecked(usChangePassword, false); },
            "8+ 0- 0- -", "ChangePassword"},
        {"length typed", None, [](TUserEditor& E) { E.SetNumber(usForcedPassword, 5); }, "5+ 0- 0- x",
            "ForcedPassword,ChangePassword"},
        {"history typed", LengthOnly, [](TUserEditor& E) { E.SetNumber(usPasswords, 3); },
            "8+ 3+ 0- x", "Passwords"},
        {"length cleared", Full, [](TUserEditor& E) { E.SetNumber(usForcedPassword, 0); },
            "0- 0- 0- -", "ForcedPassword,Passwords,Days,ChangePassword"},
        {"days cleared", Full, [](TUserEditor& E) { E.SetNumber(usDays, 0); }, "12+ 10+ 0- x", "Days"},
        {"length above its limit", None, [](TUserEditor& E) { E.SetNumber(usForcedPassword, 300); },
            "255+ 0- 0- x", "ForcedPassword,ChangePassword"},
        {"the same value", Full, [](TUserEditor& E) { E.SetNumber(usDays, 30); }, "12+ 10+ 30+ x", ""},
        {"a text", None, [](TUserEditor& E) { E.SetText(usName, QStringLiteral("Eva")); }, "0- 0- 0- -",
            "Name"},
        {"a platform", None, [](TUserEditor& E) { E.SetChecked(usGis, true); }, "0- 0- 0- -", "Gis"},
        {"the indicator by hand", None, [](TUserEditor& E) { E.SetChanged(usEmail, true); },
            "0- 0- 0- -", "Email"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A copy, so one case's action cannot leak into the next case that shares the same Start.
        TUserEditor Editor = Case.Start;
        // Otherwise the Changed column would also list what loading marked, not only what the
        // action did.
        ASSERT_EQ(Marked(Editor), QString());
        Case.Action(Editor);
        EXPECT_EQ(Passwords(Editor), QString::fromLatin1(Case.Shown));
        EXPECT_EQ(Marked(Editor), QString::fromLatin1(Case.Changed));
    }
}

// Loading runs the same cascade as editing, but marks a setting only when the rules altered the
// value the document gave. Each document is shown on an empty editor and on one holding every
// rule, and the outcome must not differ. Out-of-range values are held in range without a mark, and
// an unreadable number or flag makes Show throw EAnswerField.
TEST(UserEditor, LoadingRunsTheRulesAndMarksOnlyWhatTheyChangedEarlier)
{
    struct TCase
    {
        const char* Length;
        const char* Count;
        const char* Days;
        const char* Change;
        const char* Shown;
        const char* Changed;
    };
    const TCase Cases[] = {
        {"8", "10", "30", "true", "8+ 10+ 30+ x", ""},
        {"6", "0", "0", "false", "6+ 0- 0- -", ""},
        // The history ticks the length's companion, shown before it: the length becomes 8.
        {"0", "10", "0", "false", "8+ 10+ 0- -", "ForcedPassword"},
        {"0", "0", "30", "true", "8+ 10+ 30+ x", "ForcedPassword,Passwords"},
        {"0", "0", "0", "true", "8+ 0- 0- x", "ForcedPassword"},
        // The editor holds numbers within its fields (the document marks them unchanged).
        {"300", "-5", "0", "false", "255+ 0- 0- -", ""},
        {"0", "0", "0", "false", "0- 0- 0- -", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Length + std::string(" ") + Case.Count + " " + Case.Days + " " + Case.Change);
        const auto Doc = MergedDocument(QString::fromUtf8(Case.Length), QString::fromUtf8(Case.Count),
            QString::fromUtf8(Case.Days), QString::fromUtf8(Case.Change));
        // The outcome is the document's alone, whatever the editor showed before.
        for (const TUserEditor& Before : {TUserEditor(), Loaded("12", "10", "30", "true")}) {
            TUserEditor Editor = Before;
            Editor.Show(*Doc->GetDocumentElement());
            EXPECT_EQ(Passwords(Editor), QString::fromLatin1(Case.Shown));
            EXPECT_EQ(Marked(Editor), QString::fromLatin1(Case.Changed));
            EXPECT_EQ(Editor[usName].Value.Text, QStringLiteral("Jan Novák"));
        }
    }
    // A number or a flag that is none is refused, never read as 0 or false.
    for (const auto& Doc : {MergedDocument(QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("tři"), QStringLiteral("true")),
             MergedDocument(QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("ano"))}) {
        TUserEditor Editor;
        EXPECT_THROW(Editor.Show(*Doc->GetDocumentElement()), EAnswerField);
    }
}

// A hand-written document shows how Show reads names, repeats and attributes: an element without
// Equivalent counts as not equivalent, a map platform value of -1 counts as checked, and an absent
// setting is disabled while the password companions stay enabled. Clear then disables everything
// and zeroes the password settings.
TEST(UserEditor, MissingSettingsStayDisabledWithTheirCompanionEnabled)
{
    auto Doc = TXmlDocument::CreateFromXml(QStringLiteral(
        "<?xml version=\"1.0\"?><U><name Equivalent=\"True\">Eva</name>"
        "<Contact_Phone Equivalent=\"False\">1</Contact_Phone><Contact_Phone>2</Contact_Phone>"
        "<Properties_MapPlatforms_Map>-1</Properties_MapPlatforms_Map>"
        "<Properties_PasswordsCount Equivalent=\"true\">4</Properties_PasswordsCount></U>"), false);
    TUserEditor Editor;
    Editor.Show(*Doc->GetDocumentElement());
    // Name is found ignoring letter case; the first phone counts.
    EXPECT_TRUE(Editor[usName].Enabled);
    EXPECT_TRUE(Editor[usName].Equivalent);
    EXPECT_EQ(Editor[usPhone].Value.Text, QStringLiteral("1"));
    EXPECT_FALSE(Editor[usPhone].Equivalent);
    EXPECT_TRUE(Editor[usGis].Value.Checked);
    EXPECT_FALSE(Editor[usGis].Equivalent);
    EXPECT_FALSE(Editor[usEmail].Enabled);
    // The length element is absent, so its number is disabled, yet its companion stays usable
    // because the history ticks it.
    EXPECT_FALSE(Editor[usForcedPassword].Enabled);
    EXPECT_TRUE(Editor[usForcedPassword].CompanionEnabled);
    EXPECT_TRUE(Editor[usDays].CompanionEnabled);
    // The history still ticks the missing length's companion.
    EXPECT_EQ(Passwords(Editor), QStringLiteral("8+ 4+ 0- x"));

    // Clear resets enabled states as well as values.
    Editor.Clear();
    EXPECT_FALSE(Editor[usPasswords].CompanionEnabled);
    EXPECT_FALSE(Editor[usName].Enabled);
    EXPECT_EQ(Passwords(Editor), QStringLiteral("0- 0- 0- -"));
}

// Build writes one element per setting in table order with a Changed attribute, "True" only for
// settings edited after loading; the personal number keeps its leading zeros, and the loaded
// length of 8 is written unmarked. MarkStored then clears every mark and makes edited settings
// equivalent.
TEST(UserEditor, BuildsEverySettingInTableOrderWithItsChangedMark)
{
    TUserEditor Editor = Loaded("8", "0", "0", "false");
    Editor.SetText(usPersonalNumber, QStringLiteral("0042"));
    Editor.SetChecked(usGis, true);
    const auto Doc = TXmlDocument::CreateFromXml(Editor.Build(), false);
    const auto Root = Doc->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("UserSettings"));
    ASSERT_EQ(Root->GetChildCount(), int(usCount));
    QStringList Lines;
    for (int Index = 0; Index < usCount; ++Index) {
        const auto Child = Root->GetChildNodes(Index);
        EXPECT_EQ(Child->GetName(), QString::fromLatin1(UserSettingFields[Index].Element));
        // An element without the attribute reads the empty default and counts as unchanged.
        if (Child->ReadAttribute(QStringLiteral("Changed"), Variant()).ToString() == QStringLiteral("True"))
            Lines.append(Child->GetName() + QLatin1Char('=') + Child->GetValue().ToString());
    }
    EXPECT_EQ(Lines, QStringList({QStringLiteral("PersonalNumber=0042"),
                         QStringLiteral("Properties_MapPlatforms_Map=true")}));
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("Properties_ForcedPasswordLength"), 0, -1), 8);

    Editor.MarkStored();
    EXPECT_EQ(Marked(Editor), QString());
    EXPECT_TRUE(Editor[usPersonalNumber].Equivalent);
}

}  // namespace
