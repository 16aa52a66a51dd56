/*
 * Tests TTypeDescriptor on static descriptor tables. AllMembers is checked for member order when a
 * derived class declares a base member again. The tests also check which types OwnsObjects
 * reports, and that DerivesFrom follows only the parent chain.
 */
#include "platform/soap/Remotable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const TTypeDescriptor kItem {"Item", TTypeKind::Class, &xs::Remotable};
const TTypeDescriptor kItems {"Items", TTypeKind::Array, nullptr, &kItem};
const TTypeDescriptor kRows {"Rows", TTypeKind::Array, nullptr, &kItems};
const TTypeDescriptor kDoubles {"Doubles", TTypeKind::Array, nullptr, &xs::Double};

// Member flags combine as bits; pos is an optional, repeated array of Item.
const TMemberDescriptor kArcMembers[] = {
    {"pos", mfOptional | mfRepeated, &kItems},
    {"interpolation", mfAttribute | mfOptional, &xs::String},
    {"bulge", mfRepeated, &kDoubles},
};
const TTypeDescriptor kArc {"Arc", TTypeKind::Class, &xs::Remotable, nullptr, kArcMembers};
// Declares "bulge" again, as one value: it keeps the place of the base's member.
const TMemberDescriptor kArcByBulgeMembers[] = {
    {"bulge", 0, &xs::Double},
    {"normal", 0, &kItem},
};
const TTypeDescriptor kArcByBulge {
    "ArcByBulge", TTypeKind::Class, &kArc, nullptr, kArcByBulgeMembers};

const TMemberDescriptor kDateMembers[] = {{"when", 0, &xs::Date}};
const TTypeDescriptor kDated {"Dated", TTypeKind::Class, &xs::Remotable, nullptr, kDateMembers};
const TMemberDescriptor kRowMembers[] = {{"rows", 0, &kRows}};
const TTypeDescriptor kTable {"Table", TTypeKind::Class, &xs::Remotable, nullptr, kRowMembers};
const TMemberDescriptor kValueMembers[] = {{"values", 0, &kDoubles}, {"name", 0, &xs::String}};
const TTypeDescriptor kValues {"Values", TTypeKind::Class, &xs::Remotable, nullptr, kValueMembers};

TEST(TypeDescriptor, MembersDeclaredAgainKeepTheirPlace)
{
    std::string Names;
    // Marks members of type xs::Double with "=1", showing which declaration of bulge was taken.
    for (const TMemberDescriptor* Member : kArcByBulge.AllMembers())
        Names += std::string(Member->Name) + (Member->Type == &xs::Double ? "=1 " : " ");
    // bulge appears once, in the base's place but with the derived type; normal is appended at the
    // end.
    EXPECT_EQ(Names, "pos interpolation bulge=1 normal ");
    // The base keeps its own three members.
    EXPECT_EQ(kArc.AllMembers().size(), 3U);
}

TEST(TypeDescriptor, OwnsObjectsThroughObjectMembersAndArraysOfThem)
{
    EXPECT_TRUE(kArc.OwnsObjects());
    EXPECT_TRUE(kArcByBulge.OwnsObjects());
    // A member of xs::Date makes the type own objects, as this expectation shows.
    EXPECT_TRUE(kDated.OwnsObjects());
    EXPECT_TRUE(kTable.OwnsObjects());
    // An array of doubles and a string own no objects.
    EXPECT_FALSE(kValues.OwnsObjects());
    EXPECT_FALSE(kItem.OwnsObjects());
}

TEST(TypeDescriptor, DerivesFromItselfAndItsAncestorsOnly)
{
    EXPECT_TRUE(kArcByBulge.DerivesFrom(kArcByBulge));
    EXPECT_TRUE(kArcByBulge.DerivesFrom(kArc));
    EXPECT_TRUE(kArcByBulge.DerivesFrom(xs::Remotable));
    // Derivation is one-way: a base does not derive from its descendant.
    EXPECT_FALSE(kArc.DerivesFrom(kArcByBulge));
    EXPECT_FALSE(kArc.DerivesFrom(kItem));
}

}  // namespace
