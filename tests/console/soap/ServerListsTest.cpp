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

namespace {

// Feeds Answer to Watch in pieces of Piece bytes, as a transport receives it; the bytes received
// when the watch refused it, or -1 when it took the whole answer.
qsizetype RefusedAt(ISoapAnswerWatch& Watch, const QByteArray& Answer, qsizetype Piece)
{
    QByteArray Received;
    for (qsizetype From = 0; From < Answer.size(); From += Piece) {
        const qsizetype Before = Received.size();
        Received.append(Answer.mid(From, Piece));
        if (!Watch.Watch(Received, Before))
            return Received.size();
    }
    return -1;
}

}  // namespace

// The watch counts the items while the answer arrives and refuses it at the first one past the
// bound, however the answer goes on; it counts start tags of the item's name only, escaped or in a
// CDATA section, in any letter case, also when a piece ends inside one.
TEST(ServerLists, AWatchRefusesAListAtItsFirstItemPastTheBoundWhileItArrives)
{
    static constexpr TListBound Three {3, "Seznam uživatelů", "uživatelů"};
    const struct
    {
        const char* Name;
        QByteArray Answer;
        bool Refused;
    } Cases[] = {
        {"escaped, at the bound", "<r>&lt;users&gt;&lt;user a=\"1\"/&gt;&lt;USER/&gt;&lt;user&gt;x&lt;/user&gt;&lt;/users&gt;</r>", false},
        {"escaped, one past", "<r>&lt;user/&gt;&lt;user/&gt;&lt;user/&gt;&lt;user/&gt;</r>", true},
        {"CDATA, one past", "<r><![CDATA[<user/><user\t/><user\n/><user>]]></r>", true},
        {"names that only begin alike and text", "<r>&lt;users/&gt;&lt;userx/&gt;&amp;lt;user &amp;lt;user a&lt;user/&gt;</r>", false},
    };
    for (const auto& Case : Cases) {
        for (const qsizetype Piece : {1, 3, 7, 1000}) {
            SCOPED_TRACE(std::string(Case.Name) + ", pieces of " + std::to_string(Piece));
            const auto Watch = CountedItemsWatch("user", Three);
            EXPECT_EQ(RefusedAt(*Watch, Case.Answer, Piece) >= 0, Case.Refused);
        }
    }
    // The refusal comes with the fourth item, before the rest of a long answer.
    QByteArray Long = "<r>";
    for (int Item = 0; Item < 100000; ++Item)
        Long.append("&lt;user/&gt;");
    const auto Watch = CountedItemsWatch("user", Three);
    EXPECT_LT(RefusedAt(*Watch, Long, 16), 100);
    try {
        Watch->Refuse();
        FAIL() << "no refusal";
    } catch (const EListTooLarge& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Seznam uživatelů je příliš velký: má více než 3 uživatelů."));
    }
}
