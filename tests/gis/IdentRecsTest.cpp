/*
 * Checks TIdentRecs, a list of records, each added with a layer type, a table name, an identifier
 * and a Gid. Add skips a record whose layer, table name and identifier match one already listed,
 * and the first record stays. Capacity starts at 0, becomes 16 on the first Add and doubles when
 * the list is full. Delete shifts later items down and blanks the freed slot, while Clear empties
 * the list and resets its capacity to 0.
 */
#include "gis/IdentRecs.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Every helper identifier shares kind 2, level 10 and Specif 5, so only Number tells them apart.
TGrfIdt Idt(std::int32_t Number)
{
    return TGrfIdt::Make(2, 10, 5, Number);
}

}  // namespace

TEST(IdentRecs, AddSkipsAnIdentificationAlreadyListed)
{
    struct TCase
    {
        const char* Label;
        TLayerType Layer;
        const char* Table;
        TGrfIdt Idt;
        int Count;  // items after adding it to the list of (ltGrf, "Mapa.grf", Idt(77))
    };
    const TCase Cases[] = {
        {"same", ltGrf, "Mapa.grf", Idt(77), 1},
        {"table name in other case", ltGrf, "MAPA.GRF", Idt(77), 1},
        {"other number", ltGrf, "Mapa.grf", Idt(78), 2},
        {"other kind", ltGrf, "Mapa.grf", TGrfIdt::Make(3, 10, 5, 77), 2},
        {"other layer type", ltDig, "Mapa.grf", Idt(77), 2},
        {"other table", ltGrf, "Mapa2.grf", Idt(77), 2},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        TIdentRecs List;
        List.Add(ltGrf, QStringLiteral("Mapa.grf"), Idt(77), 1000);
        // The second record carries Gid 2000, so a duplicate that replaced the first item would
        // show up; item 0 must keep Gid 1000.
        List.Add(Case.Layer, QString::fromUtf8(Case.Table), Case.Idt, 2000);
        ASSERT_EQ(List.Count(), Case.Count);
        EXPECT_EQ(List.Item(0).Gid, 1000);
        EXPECT_EQ(List.Item(0).TableName, QStringLiteral("Mapa.grf"));
    }
    // Letter case is ignored for A-Z only.
    TIdentRecs Czech;
    Czech.Add(ltGrf, QStringLiteral("čára"), Idt(1), 1);
    Czech.Add(ltGrf, QStringLiteral("Čára"), Idt(1), 2);
    EXPECT_EQ(Czech.Count(), 2);
}

TEST(IdentRecs, CapacityGrowsByDoublingFromSixteen)
{
    TIdentRecs List;
    EXPECT_EQ(List.Capacity(), 0);
    List.Add(ltGrf, QStringLiteral("A"), Idt(0), 0);
    EXPECT_EQ(List.Capacity(), 16);
    for (int N = 1; N < 16; ++N)
        List.Add(ltGrf, QStringLiteral("A"), Idt(N), N);
    EXPECT_EQ(List.Capacity(), 16);
    List.Add(ltGrf, QStringLiteral("A"), Idt(16), 16);
    EXPECT_EQ(List.Count(), 17);
    EXPECT_EQ(List.Capacity(), 32);
    // Item can read past Count while staying inside Capacity: index 17 of 32 returns an empty
    // record.
    EXPECT_TRUE(List.Item(17).TableName.isEmpty());
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Capacity(), 0);
}

TEST(IdentRecs, DeleteMovesLaterItemsDownAndEmptiesTheFreedSlot)
{
    TIdentRecs List;
    for (int N = 0; N < 3; ++N)
        List.Add(ltGrf, QStringLiteral("T%1").arg(N), Idt(N), N);
    List.Delete(0);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Item(0).TableName, QStringLiteral("T1"));
    EXPECT_EQ(List.Item(1).TableName, QStringLiteral("T2"));
    EXPECT_TRUE(List.Item(2).TableName.isEmpty());
    EXPECT_TRUE(List.Item(2).Idt.IsNull());
    EXPECT_EQ(List.Item(2).Gid, 0);

    // Indexes below zero, or at or past Count, leave the list unchanged.
    for (const int Index : {-1, 2, 100}) {
        SCOPED_TRACE(Index);
        List.Delete(Index);
        EXPECT_EQ(List.Count(), 2);
        EXPECT_EQ(List.Item(1).TableName, QStringLiteral("T2"));
    }

    List.Delete(1);
    List.Delete(0);
    EXPECT_EQ(List.Count(), 0);
    // Deleting every item keeps the capacity of 16, unlike Clear.
    EXPECT_EQ(List.Capacity(), 16);
    EXPECT_TRUE(List.Item(0).TableName.isEmpty());
    // Delete on an empty list changes nothing.
    List.Delete(0);
    EXPECT_EQ(List.Count(), 0);
}
