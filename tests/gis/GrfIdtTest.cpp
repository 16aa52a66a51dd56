/*
 * Checks TGrfIdt, an identifier that Make builds from kind, level, Specif and Number. The tests
 * cover its text form for each kind, the field-by-field GreaterThan, and the null and equality
 * tests. Every case table runs in a loop, with SCOPED_TRACE naming the failing case.
 */
#include "gis/GrfIdt.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    TGrfIdt Idt;
    const char* Text;
};

TEST(GrfIdt, ToStringByKind)
{
    // The kind alone picks the caption and how many numbers follow it: kinds 130 and 137 show
    // none, 131 and 136 show only Number, and the others show level/Specif/Number.
    const TextCase Cases[] = {
        {TGrfIdt::Make(2, 10, 5, 77), "Linie 10/5/77"},
        {TGrfIdt::Make(12, 65535, -1, 2147483647), "Plocha 3d 65535/-1/2147483647"},
        {TGrfIdt::Make(131, 0, 0, 4), "Font 4"},
        {TGrfIdt::Make(136, 9, 9, 2), "Uživatelský styl šrafy 2"},
        {TGrfIdt::Make(130, 1, 2, 3), "Paleta"},
        {TGrfIdt::Make(137, 1, 2, 3), "Tabulka externích databází"},
        {TGrfIdt::Make(143, 1, 2, 3), "Dokument 1/2/3"},
        // A kind without a caption keeps the blank.
        {TGrfIdt::Make(200, 1, 2, 3), " 1/2/3"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(C.Idt.ToString(), QString::fromUtf8(C.Text));
    }
}

struct GreaterCase
{
    TGrfIdt Left;
    TGrfIdt Right;
    bool Greater;
};

TEST(GrfIdt, GreaterThanTestsEachFieldOnItsOwn)
{
    // GreaterThan is true as soon as any one field of the left identifier exceeds the same field
    // of the right one. It is therefore no ordering: two identifiers can each be greater than the
    // other.
    const GreaterCase Cases[] = {
        {TGrfIdt::Make(1, 2, 3, 4), TGrfIdt::Make(1, 2, 3, 3), true},
        {TGrfIdt::Make(1, 2, 3, 3), TGrfIdt::Make(1, 2, 3, 4), false},
        {TGrfIdt::Make(1, 2, 3, 4), TGrfIdt::Make(1, 2, 3, 4), false},
        // The level alone decides, and the other way round the kind does.
        {TGrfIdt::Make(1, 1, 9, 9), TGrfIdt::Make(2, 0, 0, 0), true},
        {TGrfIdt::Make(2, 0, 0, 0), TGrfIdt::Make(1, 1, 9, 9), true},
        // Kind and level compare unsigned, Specif and Number signed.
        {TGrfIdt::Make(255, 0, 0, 0), TGrfIdt::Make(1, 0, 0, 0), true},
        {TGrfIdt::Make(0, 65535, 0, 0), TGrfIdt::Make(0, 1, 0, 0), true},
        {TGrfIdt::Make(0, 0, -1, 0), TGrfIdt::Make(0, 0, 1, 0), false},
        {TGrfIdt::Make(0, 0, 0, -5), TGrfIdt::Make(0, 0, 0, -6), true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Left.ToString().toStdString() + " > " + C.Right.ToString().toStdString());
        EXPECT_EQ(C.Left.GreaterThan(C.Right), C.Greater);
    }
}

TEST(GrfIdt, NullAndEquality)
{
    EXPECT_TRUE(TGrfIdt::Null().IsNull());
    // A Number of 1 with every other field zero already counts as not null.
    EXPECT_TRUE(TGrfIdt::Make(0, 0, 0, 1).NotNull());
    EXPECT_EQ(TGrfIdt::Make(1, 2, 3, 4), TGrfIdt::Make(1, 2, 3, 4));
    EXPECT_NE(TGrfIdt::Make(1, 2, 3, 4), TGrfIdt::Make(1, 2, 4, 4));
}

}  // namespace
