/*
 * Checks the wizard field descriptor in three ways. Make must set every field it takes, both on
 * the descriptor it is called on and on the one it returns. The stored ordinals of its
 * enumerations must keep their numbers. WizardFields must copy a list of descriptors and keep
 * their order.
 */
#include "foundation/WizardFields.h"

#include <gtest/gtest.h>

TEST(WizardFields, MakeSetsEveryFieldButTab)
{
    TWizardField Field;
    Field.Tab = QStringLiteral("Obecné");
    const TWizardField Made
        = Field.Make(QStringLiteral("Module"), wtItems, QStringLiteral("\"0=Data\", \"1=App\""),
            wvHide, QStringLiteral("ByModule"), true, QStringLiteral("x"), 80, waLeftJustify, agSum,
            4, wuLocked, wfStartText, true, QStringLiteral("T."));
    // Both the descriptor Make was called on and the one it returned are checked, and Tab, which
    // Make does not take, keeps its earlier value in both.
    for (const TWizardField* Descriptor : {static_cast<const TWizardField*>(&Field), &Made}) {
        EXPECT_EQ(Descriptor->Tab, QStringLiteral("Obecné"));
        EXPECT_EQ(Descriptor->Name, QStringLiteral("Module"));
        EXPECT_EQ(Descriptor->DataType, wtItems);
        EXPECT_EQ(Descriptor->Params, QStringLiteral("\"0=Data\", \"1=App\""));
        EXPECT_EQ(Descriptor->Visible, wvHide);
        EXPECT_EQ(Descriptor->LinkIndex, QStringLiteral("ByModule"));
        EXPECT_TRUE(Descriptor->DefaultIndex);
        EXPECT_EQ(Descriptor->SearchConst, QStringLiteral("x"));
        EXPECT_EQ(Descriptor->Width, 80);
        EXPECT_EQ(Descriptor->Alignment, waLeftJustify);
        EXPECT_EQ(Descriptor->Agregation, agSum);
        EXPECT_EQ(Descriptor->Position, 4);
        EXPECT_EQ(Descriptor->Update, wuLocked);
        EXPECT_EQ(Descriptor->Find, wfStartText);
        EXPECT_TRUE(Descriptor->Clip);
        EXPECT_EQ(Descriptor->TablePrefix, QStringLiteral("T."));
    }
}

TEST(WizardFields, StoredOrdinals)
{
    // Ordinals are pinned at chosen points of each enumeration, so inserting or reordering an
    // enumerator before one of them fails here.
    EXPECT_EQ(wvNever, 2);
    EXPECT_EQ(waCenter, 3);
    EXPECT_EQ(agInterval, 6);
    EXPECT_EQ(wfStartText, 3);
    EXPECT_EQ(wuLocked, 2);
    EXPECT_EQ(wtGid, 28);
    EXPECT_EQ(wtSpecial, 45);
    EXPECT_EQ(wtDSPSKindLocation, 59);
    EXPECT_EQ(wtOwner, 76);
}

TEST(WizardFields, CopiesDescriptorsInOrder)
{
    // An empty list gives an empty result.
    EXPECT_TRUE(WizardFields({}).empty());
    TWizardField First;
    First.Name = QStringLiteral("Number");
    TWizardField Second;
    Second.Name = QStringLiteral("Time");
    const TWizardFields Fields = WizardFields({First, Second});
    ASSERT_EQ(Fields.size(), 2u);
    EXPECT_EQ(Fields[0].Name, QStringLiteral("Number"));
    EXPECT_EQ(Fields[1].Name, QStringLiteral("Time"));
}
