/*
 * Checks the parcel and plot number types. It covers tPar's text form built from stem, subdivision
 * and part, the tPlotNumber round trip between numbers and text, and a tPlotID built from a tPar.
 * Parsing text is lenient: each slash-separated part that is not an unsigned number within its
 * range reads as 0, and the remaining parts still count.
 */
#include "gis/PlotFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(PlotFile, ParcelNumberText)
{
    struct TCase
    {
        std::int32_t Stem;
        std::uint16_t Sap;
        std::uint8_t Part;
        const char* Text;
    };
    // The subdivision follows a slash and the part follows a dash, and each is shown only when
    // nonzero. A negative stem keeps its sign.
    const TCase Cases[] = {
        {123, 4, 2, "123/4-2"},
        {123, 0, 0, "123"},
        {123, 0, 2, "123-2"},
        {123, 4, 0, "123/4"},
        {-5, 0, 0, "-5"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        tPar Par;
        Par.Kmenove_Cislo_Par = Case.Stem;
        Par.Poddeleni_Cisla_Par = Case.Sap;
        Par.Dil_Parcely = Case.Part;
        EXPECT_EQ(Par.toParStr(), QString::fromLatin1(Case.Text));
        EXPECT_EQ(toParStr(&Par), QString::fromLatin1(Case.Text));
    }
    // The free function returns an empty string for a null parcel pointer.
    EXPECT_EQ(toParStr(nullptr), QString());
}

TEST(PlotFile, PlotNumberToText)
{
    struct TCase
    {
        tPlotNumber Number;
        const char* Text;
    };
    // The last case holds the largest values of unsigned 32-bit, 16-bit and 8-bit fields, and all
    // three print unsigned.
    const TCase Cases[] = {
        {{123, 0, 5}, "123"},  // the part shows only with a subdivision
        {{0, 0, 0}, "0/0/0"},
        {{0, 0, 7}, "0/0/0"},
        {{123, 4, 0}, "123/4"},
        {{123, 4, 5}, "123/4/5"},
        {{0, 4, 5}, "0/4/5"},
        {{4294967295u, 65535, 255}, "4294967295/65535/255"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(Case.Number.ToString(), QString::fromLatin1(Case.Text));
    }
}

TEST(PlotFile, PlotNumberFromText)
{
    struct TCase
    {
        const char* Text;
        tPlotNumber Number;
    };
    // Each part is range-checked on its own. 70000 is above 65535 and 256 is above 255, so only
    // that part becomes 0. 4294967296 needs more than 32 bits, so the stem becomes 0. The space in
    // "12 " spoils the stem alone.
    const TCase Cases[] = {
        {"123/4/5", {123, 4, 5}},
        {"123", {123, 0, 0}},
        {"123/4", {123, 4, 0}},
        {"123/70000/5", {123, 0, 5}},  // subdivision out of range
        {"123/65535/255", {123, 65535, 255}},
        {"123/4/256", {123, 4, 0}},  // part out of range
        {"abc", {0, 0, 0}},
        {"", {0, 0, 0}},
        {"abc/4/5", {0, 4, 5}},
        {"123/x/5", {123, 0, 5}},
        {"123/4/5/6", {123, 4, 5}},  // further parts ignored
        {"-1/-1/-1", {0, 0, 0}},  // negative numbers are no numbers of the range
        {"4294967295", {4294967295u, 0, 0}},
        {"4294967296/1", {0, 1, 0}},
        {"12 /3", {0, 3, 0}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(tPlotNumber::ToPlotNumber(QString::fromLatin1(Case.Text)), Case.Number);
    }
}

TEST(PlotFile, PlotIdFromParcel)
{
    tPar Par;
    Par.Katuze_Kod = 727181;
    Par.Druh_Cislovani_Par = pknPozemkova;
    Par.Kmenove_Cislo_Par = 1250;
    Par.Poddeleni_Cisla_Par = 3;
    Par.Dil_Parcely = 1;
    // MakeFromPar fills the identifier from the cadastre code, the numbering kind and the three
    // number fields of the parcel.
    const tPlotID Id = tPlotID::MakeFromPar(Par);
    EXPECT_EQ(Id.CadNumber, 727181);
    EXPECT_EQ(Id.KindNumber, pknPozemkova);
    EXPECT_EQ(Id.PlotNumber, tPlotNumber::Make(1250, 3, 1));
    EXPECT_FALSE(Id.IsNull());
    EXPECT_TRUE(tPlotID().IsNull());

    // Any field that differs makes another identifier.
    tPlotID Other = Id;
    EXPECT_TRUE(Other == Id);
    Other.PlotNumber.Part = 2;
    EXPECT_TRUE(Other != Id);
    Other = Id;
    Other.KindNumber = pknStavebni;
    EXPECT_TRUE(Other != Id);
}
