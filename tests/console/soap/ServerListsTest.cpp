#include "console/soap/ServerLists.h"

#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

constexpr TListBound kThree {3, "Seznam zkoušek", "zkoušek"};

QString TooLarge(const TListBound& Bound, qsizetype Count)
{
    try {
        CheckListCount(Count, Bound);
    } catch (const EListTooLarge& Error) {
        return Error.Message();
    }
    return QStringLiteral("(taken)");
}

TEST(ServerLists, ACountPastItsBoundIsRefusedWithTheListAndTheBound)
{
    EXPECT_EQ(TooLarge(kThree, 3), QStringLiteral("(taken)"));
    EXPECT_EQ(TooLarge(kThree, 4),
        QStringLiteral("Seznam zkoušek je příliš velký: má více než 3 zkoušek."));
    EXPECT_EQ(TooLarge(kUserListBound, 100001),
        QStringLiteral("Seznam uživatelů je příliš velký: má více než 100 000 uživatelů."));
}

// Only the children of the list's name count; past the bound the list is refused.
TEST(ServerLists, TheItemsOfAListAreCountedByTheirName)
{
    const struct
    {
        const char* Text;
        int Taken;  // -1: refused
    } Cases[] = {
        {"<L><item>1</item><other/><ITEM>2</ITEM><item>3</item><other/></L>", 3},
        {"<L><item/><item/><item/><item/></L>", -1},
        {"<L><other/><other/><other/><other/><item/></L>", 1},
        {"<L/>", 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const auto Document = TXmlDocument::CreateFromXml(
            QStringLiteral("<?xml version=\"1.0\"?>") + QString::fromUtf8(Case.Text), false);
        const auto Root = Document->GetDocumentElement();
        try {
            const auto Items = ChildrenNamed(Root.get(), QStringLiteral("item"), kThree);
            EXPECT_EQ(int(Items.size()), Case.Taken);
            for (const auto& Item : Items)
                EXPECT_EQ(Item->GetName().toLower(), QStringLiteral("item"));
        } catch (const EListTooLarge& Error) {
            EXPECT_EQ(Case.Taken, -1) << Error.what();
        }
    }
    EXPECT_TRUE(ChildrenNamed(nullptr, QStringLiteral("item"), kThree).empty());
}

}  // namespace
