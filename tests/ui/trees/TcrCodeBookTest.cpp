/*
 * Tests the codebook combo box TcrCodeBook against a fake provider installed in the global
 * CodeBookProvider() slot. The fake knows one codebook, "Druhy", whose four items all sit under
 * parent 0. After SetCodeBookName, SetCode and Reload, the combo shows one item describing the
 * state of name and code, and sets its validity, its tooltip and a red text colour when invalid.
 * FillDropDown lists the items for picking. A pick through activated sets the code before OnChange
 * runs. TearDown empties the global slot, so no fake outlives its test.
 */
#include "ui/trees/TcrCodeBook.h"

#include "ui/trees/CodeBookProvider.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// One codebook "Druhy" (caption "Druhy staveb") with items under the top level; code 3 is
// inactive, code 4 has a picture.
class TFakeProvider : public ICodeBookProvider
{
public:
    struct TItem
    {
        std::int64_t Code;
        QString Text;
        bool Active;
        bool Picture;
    };
    // ChildText and ChildCode index this vector directly, so they hold only for indices below
    // ChildCount.
    std::vector<TItem> Items{{1, "Dům", true, false}, {2, "Garáž", true, false},
                             {3, "Kůlna", false, false}, {4, "Chata", true, true}};

    // Only "Druhy" is known, and a code is found only among its items.
    const TItem* Find(const QString& Name, std::int64_t Code) const
    {
        if (Name != "Druhy")
            return nullptr;
        for (const TItem& Item : Items)
            if (Item.Code == Code)
                return &Item;
        return nullptr;
    }
    int ChildCount(const QString& Name, std::int64_t Parent) override
    {
        // Only parent 0 of "Druhy" has children, and the inactive item is counted too, so leaving
        // inactive items out is up to the combo.
        return Name == "Druhy" && Parent == 0 ? static_cast<int>(Items.size()) : 0;
    }
    QString CodeText(const QString& Name, std::int64_t Code) override
    {
        return Find(Name, Code) ? Find(Name, Code)->Text : QString();
    }
    QString FullText(const QString& Name, std::int64_t, std::int64_t Code, const QString&) override
    {
        return CodeText(Name, Code);
    }
    // Matches the exact text over all items, ignoring the codebook and the parent; 0 means not
    // found.
    std::int64_t FindCode(const QString&, std::int64_t, const QString& Text, int) override
    {
        for (const TItem& Item : Items)
            if (Item.Text == Text)
                return Item.Code;
        return 0;
    }
    QString ChildText(const QString&, std::int64_t, int Index) override { return Items[Index].Text; }
    std::int64_t ChildCode(const QString&, std::int64_t, int Index) override { return Items[Index].Code; }
    bool HasPicture(const QString& Name, std::int64_t Code) override
    {
        return Find(Name, Code) && Find(Name, Code)->Picture;
    }
    QString GetCaption(const QString& Name) override { return Name == "Druhy" ? "Druhy staveb" : QString(); }
    QString GetDefinition(const QString& Name) override { return GetCaption(Name); }
    bool Exists(const QString& Name, std::int64_t Code) override { return Find(Name, Code) != nullptr; }
    bool IsActive(const QString& Name, std::int64_t Code) override
    {
        return Find(Name, Code) && Find(Name, Code)->Active;
    }
    int ItemCount(const QString& Name) override { return ChildCount(Name, 0); }
};

class TcrCodeBookTest : public testing::Test
{
protected:
    void TearDown() override { CodeBookProvider().reset(); }

    // Collects every item text, so a test can compare the whole list at once.
    QStringList Items(const TcrCodeBook& Combo)
    {
        QStringList Result;
        for (int Index = 0; Index < Combo.count(); ++Index)
            Result.append(Combo.itemText(Index));
        return Result;
    }
};

TEST_F(TcrCodeBookTest, ShowsEveryStateOfNameAndCode)
{
    struct TCase
    {
        bool Provider;
        const char* Name;
        std::int64_t Code;
        bool InactiveVisible;
        const char* Item;
        bool Valid;
        const char* Hint;
    };
    // One case per state: no provider, empty name, unknown codebook, unknown code, inactive code
    // shown or not, active code, and code with a picture. Code 3 counts as valid only with
    // SetInactiveVisible(true), yet its hint still says it is inactive. For code 4, which has a
    // picture, the hint is a "%CODEBOOK:" reference instead of text.
    const TCase Cases[] = {
        {false, "Druhy", 1, false, "chybí propojení na databázi", false, ""},
        {true, "", 1, false, "číselník nezadán!", false, ""},
        {true, "Jiné", 1, false, "číselník nenalezen!", false, "číselník Jiné nenalezen!"},
        {true, "Druhy", 9, false, "9 - ???", false, "Druhy staveb, kód: 9 - není v číselníku"},
        {true, "Druhy", 3, false, "Kůlna", false, "Druhy staveb: kód: 3 - není aktivní"},
        {true, "Druhy", 3, true, "Kůlna", true, "Druhy staveb: kód: 3 - není aktivní"},
        {true, "Druhy", 2, false, "Garáž", true, "Druhy staveb: Garáž, kód: 2"},
        {true, "Druhy", 4, false, "Chata", true, "%CODEBOOK:Druhy:4"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Item);
        // The provider is set or removed before the combo is built, so each case sees its own
        // state.
        if (Case.Provider)
            CodeBookProvider() = std::make_shared<TFakeProvider>();
        else
            CodeBookProvider().reset();
        TcrCodeBook Combo;
        Combo.SetInactiveVisible(Case.InactiveVisible);
        Combo.SetCodeBookName(QString::fromUtf8(Case.Name));
        Combo.SetCode(Case.Code);
        Combo.Reload();
        EXPECT_EQ(Items(Combo), QStringList{QString::fromUtf8(Case.Item)});
        EXPECT_EQ(Combo.currentIndex(), 0);
        EXPECT_EQ(Combo.Valid(), Case.Valid);
        EXPECT_EQ(Combo.toolTip(), QString::fromUtf8(Case.Hint));
        // The text turns red exactly when the combo is invalid.
        EXPECT_EQ(Combo.palette().color(QPalette::Text) == QColor(Qt::red), !Case.Valid);
    }
    // A combo without a codebook name finds no code, although the installed provider holds code 1
    // in "Druhy".
    EXPECT_FALSE(TcrCodeBook().CodeExists(1));
}

TEST_F(TcrCodeBookTest, DropDownListsActiveItemsAndAPickSetsTheCode)
{
    const auto Provider = std::make_shared<TFakeProvider>();
    CodeBookProvider() = Provider;
    TcrCodeBook Combo;
    Combo.SetCodeBookName("Druhy");
    Combo.SetCode(3);
    Combo.FillDropDown();
    // The current code 3 is inactive, but it is still listed first, ahead of the active items.
    // With code 2, only active items are listed and the current text follows the code.
    EXPECT_EQ(Items(Combo), (QStringList{"Kůlna", "Dům", "Garáž", "Chata"}));
    Combo.SetCode(2);
    Combo.FillDropDown();
    EXPECT_EQ(Items(Combo), (QStringList{"Dům", "Garáž", "Chata"}));
    EXPECT_EQ(Combo.currentText(), QString("Garáž"));

    int Changes = 0;
    std::int64_t CodeSeen = 0;
    Combo.OnChange = [&](QObject*) {
        ++Changes;
        CodeSeen = Combo.Code();
    };
    // setCurrentIndex does not emit activated, so the test emits it itself to act as a user's
    // pick.
    Combo.setCurrentIndex(0);
    emit Combo.activated(0);
    EXPECT_EQ(Combo.Code(), 1);
    EXPECT_EQ(CodeSeen, 1) << "the code is set before the change notification";
    EXPECT_EQ(Changes, 1);
    // The tooltip follows the picked code.
    EXPECT_EQ(Combo.toolTip(), QString::fromUtf8("Druhy staveb: Dům, kód: 1"));
    EXPECT_TRUE(Combo.CodeExists(4));
}

}  // namespace
