/*
 * Table-driven tests of TCompanyRec's text helpers: post code formatting, the joined street line,
 * the choice between company and person name, and the multi-line stamp. The stamp tests check both
 * a full record, with the order and prefixes of every line, and one-field records, which show that
 * empty items are left out and lone parts still produce a line.
 */
#include "gis/CompanyFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CompanyFile, PostCode)
{
    struct TCase
    {
        const char* Text;
        const char* PSC;
    };
    // Trimmed input is cut to its first three characters, then a space, then the next two. For
    // example, "  11000 " becomes "110 00", extra digits are dropped, and "" becomes a lone space.
    const TCase Cases[] = {
        {"  11000 ", "110 00"},
        {"11000", "110 00"},
        {"1100012", "110 00"},
        {"110", "110 "},
        {"", " "},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TCompanyRec Company;
        // The post code is set through SetPSC, which formats it; the test then reads the stored
        // PSC field.
        Company.SetPSC(QString::fromLatin1(Case.Text));
        EXPECT_EQ(Company.PSC, QString::fromLatin1(Case.PSC));
    }
}

TEST(CompanyFile, FullStreet)
{
    struct TCase
    {
        const char* Street;
        const char* Descriptive;
        const char* Orientation;
        const char* Full;
    };
    // The descriptive and orientation numbers follow the street after a space, joined by a slash
    // when both are set; an empty street gives an empty result even with numbers.
    const TCase Cases[] = {
        {"Dlouhá", "12", "3", "Dlouhá 12/3"},
        {"Dlouhá", "", "3", "Dlouhá 3"},
        {"Dlouhá", "12", "", "Dlouhá 12"},
        {"Dlouhá", "", "", "Dlouhá"},
        {"", "12", "3", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Full);
        TCompanyRec Company;
        Company.Street = QString::fromUtf8(Case.Street);
        Company.DescriptiveNumber = QString::fromUtf8(Case.Descriptive);
        Company.OrientationNumber = QString::fromUtf8(Case.Orientation);
        EXPECT_EQ(Company.FullStreet(), QString::fromUtf8(Case.Full));
    }
}

TEST(CompanyFile, NameOrPersonName)
{
    TCompanyRec Company;
    Company.Name = QStringLiteral("Stavby s.r.o.");
    Company.PersonName.First = QStringLiteral("Jan");
    Company.PersonName.Last = QStringLiteral("Novák");
    // For every type except ctPO the person's first and last name come first, joined by a space.
    for (const TCompanyType Type : {ctNone, ctFO, ctOSVC}) {
        Company.Type = Type;
        EXPECT_EQ(Company.GetNameOrPersonName(), QStringLiteral("Jan Novák")) << int(Type);
    }
    Company.Type = ctPO;
    EXPECT_EQ(Company.GetNameOrPersonName(), QStringLiteral("Stavby s.r.o."));
    // A person-type record whose person name is empty falls back to the company name.
    Company.Type = ctFO;
    Company.PersonName.Clear();
    EXPECT_EQ(Company.GetNameOrPersonName(), QStringLiteral("Stavby s.r.o."));
}

TEST(CompanyFile, StampOfFullRecord)
{
    TCompanyRec Company;
    // Init fills CodeBookName and Id, which Clear must reset at the end.
    Company.Init(QStringLiteral("Dodavatelé"), 7);
    Company.Name = QStringLiteral("Stavby s.r.o.");
    Company.PersonName.Prefix = QStringLiteral("Ing.");
    Company.PersonName.First = QStringLiteral("Jan");
    Company.PersonName.Last = QStringLiteral("Novák");
    Company.IC = QStringLiteral("12345678");
    Company.RC = QStringLiteral("7001011234");
    Company.DIC = QStringLiteral("CZ12345678");
    Company.IdDataBox = QStringLiteral("abc123");
    Company.Street = QStringLiteral("Dlouhá");
    Company.DescriptiveNumber = QStringLiteral("12");
    Company.OrientationNumber = QStringLiteral("3");
    Company.Village = QStringLiteral("Praha");
    Company.District = QStringLiteral("Staré Město");
    Company.SetPSC(QStringLiteral("11000"));
    Company.Phone_1 = QStringLiteral("111");
    Company.Phone_2 = QStringLiteral("222");
    Company.Fax = QStringLiteral("333");
    Company.Email_1 = QStringLiteral("a@b.cz");
    Company.Email_2 = QStringLiteral("c@d.cz");
    Company.URL = QStringLiteral("www.b.cz");
    Company.Bank.AccountPrefix = QStringLiteral("19");
    Company.Bank.AccountNumber = QStringLiteral("123");
    Company.Bank.Code = QStringLiteral("0100");
    // Lines keep a fixed order and prefix. Street and numbers follow the FullStreet form, village
    // and district are joined by " - ", and the account is written as prefix-number/code.
    EXPECT_EQ(Company.AsStamp(),
        QStringLiteral("Stavby s.r.o.\nIng. Jan Novák\nIČO: 12345678\nr.č.: 7001011234\n"
                       "DIČ: CZ12345678\nID datové schránky: abc123\nDlouhá 12/3\n"
                       "Praha - Staré Město\nPSČ: 110 00\ntel.: 111\ntel.: 222\nfax: 333\n"
                       "mail: a@b.cz\nmail: c@d.cz\nwww: www.b.cz\nč.ú: 19-123/0100\n"));

    // Clear empties the code-book name and id as well as the data, so a cleared record has an
    // empty stamp.
    Company.Clear();
    EXPECT_EQ(Company.CodeBookName, QString());
    EXPECT_EQ(Company.Id, 0u);
    EXPECT_EQ(Company.AsStamp(), QString());
}

TEST(CompanyFile, StampLeavesOutEmptyItems)
{
    struct TCase
    {
        const char* Label;
        // A plain function pointer; the captureless lambdas below convert to it.
        void (*Set)(TCompanyRec&);
        const char* Stamp;
    };
    // Unlike FullStreet, the stamp writes the slash for an orientation number without a
    // descriptive one, and writes the number line even with no street.
    const TCase Cases[] = {
        {"account only", [](TCompanyRec& C) { C.Bank.AccountNumber = "123"; }, "č.ú: 123\n"},
        {"street without numbers", [](TCompanyRec& C) { C.Street = "Dlouhá"; }, "Dlouhá\n"},
        {"orientation number only",
            [](TCompanyRec& C) {
                C.Street = "Dlouhá";
                C.OrientationNumber = "3";
            },
            "Dlouhá/3\n"},
        {"village only", [](TCompanyRec& C) { C.Village = "Brno"; }, "Brno\n"},
        {"blank post code", [](TCompanyRec& C) { C.PSC = "   "; }, ""},
        // An address line is written whenever any of its parts is set.
        {"numbers without a street", [](TCompanyRec& C) { C.DescriptiveNumber = "12"; }, " 12\n"},
        {"district without a village", [](TCompanyRec& C) { C.District = "Lhota"; }, " - Lhota\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        TCompanyRec Company;
        // Starts from an empty record each time, so the stamp shows only the one item set.
        Case.Set(Company);
        EXPECT_EQ(Company.AsStamp(), QString::fromUtf8(Case.Stamp));
    }
}
