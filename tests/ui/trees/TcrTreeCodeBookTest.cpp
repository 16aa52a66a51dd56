/*
 * Tests TcrTreeCodeBook against TTreeProvider, an in-memory provider that SetUp installs as the
 * global CodeBookProvider and TearDown clears. The provider answers only for the codebook
 * "Využití", whose items are linked by parent codes. The tests cover the field's text, tooltip and
 * colour for each provider, name and code state. They also cover the popup's rows and focus,
 * choosing a row by focus and Enter, and items that are their own parent. FProvider is shared, so
 * a test can change its Items before building a picker.
 */
#include "ui/trees/TcrTreeCodeBook.h"

#include "ui/trees/CodeBookProvider.h"

#include <QApplication>
#include <QFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The codebook "Využití": items with parent codes; Garáž and Pozemky are inactive.
class TTreeProvider : public ICodeBookProvider
{
public:
    struct TItem
    {
        std::int64_t Code;
        std::int64_t Parent;
        QString Text;
        bool Active;
    };
    // Children returns items in this order, so the popup's rows follow it; Parent 0 marks a
    // top-level item.
    std::vector<TItem> Items{
        {1, 0, "Stavby", true},       {11, 1, "Dům", true},          {12, 1, "Garáž", false},
        {13, 1, "Chata", true},       {2, 0, "Pozemky", false},      {21, 2, "Orná půda", true},
        {3, 0, "Vodní plochy", true},
    };

    // A linear search where the first match wins, so with two items of code 5 (the loop test) the
    // earlier one is found; an unknown code gives nullptr.
    const TItem* Find(std::int64_t Code) const
    {
        for (const TItem& Item : Items)
            if (Item.Code == Code)
                return &Item;
        return nullptr;
    }
    std::vector<const TItem*> Children(const QString& Name, std::int64_t Parent) const
    {
        std::vector<const TItem*> Result;
        // Only "Využití" has children; any other name gives an empty list, so ChildCount is 0.
        if (Name == "Využití")
            for (const TItem& Item : Items)
                if (Item.Parent == Parent)
                    Result.push_back(&Item);
        return Result;
    }
    int ChildCount(const QString& Name, std::int64_t Parent) override
    {
        return static_cast<int>(Children(Name, Parent).size());
    }
    QString CodeText(const QString&, std::int64_t Code) override { return Find(Code) ? Find(Code)->Text : QString(); }
    // Recurses up the parent chain and joins the texts with Separator; for code 13 this is
    // FullText of 1 ("Stavby"), then Separator, then "Chata", which the expected "Stavby - Chata"
    // shows.
    QString FullText(const QString& Name, std::int64_t, std::int64_t Code, const QString& Separator) override
    {
        const TItem* Item = Find(Code);
        return Item->Parent ? FullText(Name, 0, Item->Parent, Separator) + Separator + Item->Text : Item->Text;
    }
    std::int64_t FindCode(const QString&, std::int64_t, const QString&, int) override { return 0; }
    // ChildText and ChildCode index the same Children list, so one Index gives a matching text and
    // code.
    QString ChildText(const QString& Name, std::int64_t Parent, int Index) override
    {
        return Children(Name, Parent)[Index]->Text;
    }
    std::int64_t ChildCode(const QString& Name, std::int64_t Parent, int Index) override
    {
        return Children(Name, Parent)[Index]->Code;
    }
    bool HasPicture(const QString&, std::int64_t) override { return false; }
    QString GetCaption(const QString& Name) override { return Name == "Využití" ? "Využití území" : QString(); }
    // Only "Prázdný" and "Využití" count as defined; "Prázdný" has a definition but no children.
    QString GetDefinition(const QString& Name) override { return Name == "Prázdný" || Name == "Využití" ? "x" : ""; }
    bool Exists(const QString& Name, std::int64_t Code) override { return Name == "Využití" && Find(Code); }
    bool IsActive(const QString& Name, std::int64_t Code) override
    {
        // Inactive means known to the codebook with Active false, here Garáž (12) and Pozemky (2).
        return Exists(Name, Code) && Find(Code)->Active;
    }
    int ItemCount(const QString&) override { return static_cast<int>(Items.size()); }
};

class TcrTreeCodeBookTest : public testing::Test
{
protected:
    void SetUp() override { CodeBookProvider() = FProvider; }
    void TearDown() override { CodeBookProvider().reset(); }

    // The popup tree's rows in tree order, indented by level, disabled ones in brackets.
    QString Rows(TcrTreeCodeBook& Picker)
    {
        QStringList Result;
        TVtNodeStore& Nodes = Picker.Tree().Store();
        for (TVtNode Node = Nodes.GetFirst(); Node; Node = Nodes.GetNext(Node)) {
            // Each level adds one dash, so Dům at level 1 reads "-Dům".
            const QString Text = QString(Nodes.Level(Node), '-') + Picker.Tree().NodeData<TCodeBookNode>(Node).Text;
            Result.append(Nodes.Disabled(Node) ? "[" + Text + "]" : Text);
        }
        return Result.join(", ");
    }

    // Created anew for each test's fixture, so Items pushed in one test do not reach another.
    std::shared_ptr<TTreeProvider> FProvider = std::make_shared<TTreeProvider>();
};

TEST_F(TcrTreeCodeBookTest, FieldShowsTheStateOfNameAndCode)
{
    struct TCase
    {
        bool Provider;
        const char* Name;
        std::int64_t Code;
        bool FullText;
        const char* Text;
        const char* Hint;
        QColor Color;
    };
    const QColor Normal = QApplication::palette().color(QPalette::WindowText);
    // The cases run in order from missing provider, through empty, unknown and unfilled names, to
    // unknown, active and inactive codes.
    const TCase Cases[] = {
        {false, "Využití", 1, true, "chybí propojení na databázi",
         "Chyba: není zadáno propojení s databází číselníku - obraťte se na programátora!", Qt::red},
        {true, "", 1, true, "číselník nezadán!", "Chyba: jméno číselníku nezadáno - obraťte se na programátora!", Qt::red},
        {true, "Jiný", 1, true, "číselník nedefinován!",
         "Chyba: číselník Jiný není nadefinován - obraťte se na programátora!", Qt::red},
        {true, "Prázdný", 1, true, "číselník nenaplněn!", "Chyba: číselník Prázdný neobsahuje ani jedinou položku!", Qt::red},
        {true, "Využití", 99, true, "99 - ???", "Využití území, kód: 99 - není v číselníku", Qt::red},
        {true, "Využití", 13, true, "Stavby - Chata", "Využití území: Stavby - Chata, kód: 13", Normal},
        {true, "Využití", 13, false, "Chata", "Využití území: Chata, kód: 13", Normal},
        {true, "Využití", 12, false, "Garáž", "Využití území: kód: 12 - není aktivní", QColor(128, 128, 128)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // Only the first case drops the provider; the reset at the end of the loop puts it back
        // for the rest.
        if (!Case.Provider)
            CodeBookProvider().reset();
        TcrTreeCodeBook Picker;
        Picker.SetShowFullText(Case.FullText);
        Picker.SetCodeBookName(QString::fromUtf8(Case.Name));
        Picker.SetCode(Case.Code);
        EXPECT_EQ(Picker.text(), QString::fromUtf8(Case.Text));
        EXPECT_EQ(Picker.toolTip(), QString::fromUtf8(Case.Hint));
        EXPECT_EQ(Picker.palette().color(QPalette::Text), Case.Color);
        CodeBookProvider() = FProvider;
    }
}

TEST_F(TcrTreeCodeBookTest, PopupListsActiveItemsOrAllGreyedAndFocusesTheCurrentOne)
{
    TcrTreeCodeBook Picker;
    Picker.SetCodeBookName("Využití");
    Picker.SetCode(13);
    Picker.show();
    Picker.DropDown();
    // Without inactive codes, Garáž and Pozemky are left out, and so is Orná půda under Pozemky
    // although it is active itself.
    EXPECT_EQ(Rows(Picker), QString::fromUtf8("Stavby, -Dům, -Chata, Vodní plochy"));
    const TVtNode Focused = Picker.Tree().FocusedNode();
    ASSERT_TRUE(Focused);
    EXPECT_EQ(Picker.Tree().NodeData<TCodeBookNode>(Focused).Code, 13);
    // The focused Chata's parent Stavby must be expanded for the current item to be visible.
    EXPECT_TRUE(Picker.Tree().Store().Expanded(Picker.Tree().Store().Parent(Focused)));
    Picker.ClosePopup(false);

    Picker.SetShowInactiveCodes(true);
    Picker.DropDown();
    // With inactive codes shown, only the inactive rows are bracketed, and Orná půda appears under
    // Pozemky.
    EXPECT_EQ(Rows(Picker), QString::fromUtf8("Stavby, -Dům, [-Garáž], -Chata, [Pozemky], -Orná půda, Vodní plochy"));
}

TEST_F(TcrTreeCodeBookTest, FocusFollowsOnlyActiveLeavesAndEnterChooses)
{
    TcrTreeCodeBook Picker;
    Picker.SetCodeBookName("Využití");
    Picker.SetCode(11);
    int Changes = 0;
    Picker.OnChange = [&](QObject*) { ++Changes; };
    Picker.show();
    Picker.DropDown();
    TcrTreeViewCodeBook& Tree = Picker.Tree();
    Tree.SetFocusedNode(Tree.GetFirst());
    // Stavby has sub-items, so focusing it keeps the code at 11.
    EXPECT_EQ(Picker.Code(), 11) << "a row with sub-items cannot be chosen";
    // Index 1 under Stavby is Chata because the inactive Garáž is not listed.
    const TVtNode Chata = Tree.Store().Child(Tree.GetFirst(), 1);
    Tree.SetFocusedNode(Chata);
    EXPECT_EQ(Picker.Code(), 13);
    // Moving the focus changes Code without calling OnChange; Return calls it once and closes the
    // popup.
    EXPECT_EQ(Changes, 0);
    QTest::keyClick(&Tree, Qt::Key_Return);
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(Picker.PopupVisible());
    EXPECT_EQ(Picker.text(), QString::fromUtf8("Stavby - Chata"));
}

TEST_F(TcrTreeCodeBookTest, ItemsThatContainThemselvesDoNotLoop)
{
    // The first Kruh has itself as parent and the second is top-level, so the tree could nest Kruh
    // under Kruh without end; only one child level is expected.
    FProvider->Items.push_back({5, 5, "Kruh", true});
    FProvider->Items.push_back({5, 0, "Kruh", true});
    TcrTreeCodeBook Picker;
    Picker.SetCodeBookName("Využití");
    Picker.show();
    Picker.DropDown();
    EXPECT_TRUE(Rows(Picker).endsWith(QString::fromUtf8("Kruh, -Kruh")));
}

}  // namespace
