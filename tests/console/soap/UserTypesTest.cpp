/*
 * Tests TUserName. Decompose splits a display name into prefix titles, given names, surname and
 * suffix, and FullName joins the four parts back into one text. The FullName cases read the same
 * kind of table the other way, from the parts to the text, so each pair of text and parts is
 * checked in both directions where it appears.
 */
#include "console/soap/UserTypes.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* Text;
    const char* Prefix;
    const char* First;
    const char* Last;
    const char* Suffix;
};

TEST(UserName, DecomposeSplitsTitlesGivenNamesAndSurname)
{
    // Parenthesised words are dropped, runs of blanks count as one, and the text after a comma
    // goes to the suffix, so "Novák, Jan" keeps Jan as the suffix rather than as a given name.
    const NameCase Cases[] = {
        {"Ing. Jan Novák, Ph.D.", "Ing.", "Jan", "Novák", "Ph.D."},
        {"Jan Karel Novák", "", "Jan Karel", "Novák", ""},
        {"Jan Novák Ph.D.", "", "Jan", "Novák", "Ph.D."},
        {"Novák (správce)", "", "", "Novák", ""},
        {"  Jan   (pozn.) Novák  ", "", "Jan", "Novák", ""},
        {"Novák", "", "", "Novák", ""},
        {"Jan Novák", "", "Jan", "Novák", ""},
        {"Novák, Jan", "", "", "Novák", "Jan"},
        // Only the word before a single last title counts as the surname.
        {"Prof. Ing. Jan Novák CSc. DrSc.", "Prof. Ing.", "Jan Novák", "", "CSc. DrSc."},
        {"Jan Novák Ph.D.,", "", "Jan", "Novák", "Ph.D.,"},
        {"Novák, st., Jan", "", "", "Novák", "Jan"},  // the last plain word replaces the suffix
        {"", "", "", "", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // Every part starts as "x", so each case also shows that Decompose overwrites all four
        // parts, clearing those the text lacks.
        TUserName Name {
            QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")};
        Name.Decompose(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Name.Prefix, QString::fromUtf8(Case.Prefix));
        EXPECT_EQ(Name.First, QString::fromUtf8(Case.First));
        EXPECT_EQ(Name.Last, QString::fromUtf8(Case.Last));
        EXPECT_EQ(Name.Suffix, QString::fromUtf8(Case.Suffix));
    }
}

TEST(UserName, FullNameLeavesNoBlanksOrCommaForEmptyParts)
{
    // Blanks join only non-empty parts, and the comma appears before a suffix only when something
    // precedes it, so a bare "Ph.D." stays without one.
    const NameCase Cases[] = {
        {"Ing. Jan Novák, Ph.D.", "Ing.", "Jan", "Novák", "Ph.D."},
        {"", "", "", "", ""},
        {"Ph.D.", "", "", "", "Ph.D."},
        {"Ing. Novák", "Ing.", "", "Novák", ""},
        {"Jan, CSc.", "", "Jan", "", "CSc."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TUserName Name {QString::fromUtf8(Case.Prefix), QString::fromUtf8(Case.First),
            QString::fromUtf8(Case.Last), QString::fromUtf8(Case.Suffix)};
        EXPECT_EQ(Name.FullName(), QString::fromUtf8(Case.Text));
    }
}

}  // namespace
