/*
 * Checks the codebook table definition and the uniqueness rules of its indices. The first test
 * checks that the columns mirror the fields position by position, that every link names an
 * existing index, and which columns are shown. The fixture opens a "CodeBooks" table in a test
 * database with the codebook fields and indices, then adds records built from TCodeBookRec values.
 * The second test expects a code and a text to be unique per codebook and parent, with text
 * compared regardless of letter case.
 */
#include "ui/trees/CodeBookProvider.h"

#include "tests/data/nexus/TNexusTableFixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(CodeBookTable, ColumnsFollowTheFieldsAndSortByTheirIndices)
{
    const TidaFields& Fields = CodeBookFields();
    const TWizardFields& Columns = CodeBookColumns();
    // Columns are matched to fields by position, so the sizes must agree before the loop indexes
    // both.
    ASSERT_EQ(Columns.size(), Fields.size());
    QSet<QString> IndexNames;
    for (const TidaIndex& Index : CodeBookIndices())
        IndexNames.insert(Index.Name);
    QStringList Shown;
    for (std::size_t Index = 0; Index < Fields.size(); ++Index) {
        SCOPED_TRACE(Fields[Index].Name.toStdString());
        EXPECT_EQ(Columns[Index].Name, Fields[Index].Name);
        if (Columns[Index].Visible == wvShow)
            Shown << Columns[Index].Name;
        if (!Columns[Index].LinkIndex.isEmpty()) {
            EXPECT_TRUE(IndexNames.contains(Columns[Index].LinkIndex));
        }
    }
    // Only columns marked wvShow are listed, in field order.
    EXPECT_EQ(Shown, (QStringList {"Order", "Code", "Text", "ChildrenCount", "Active", "Picture"}));
}

class CodeBookTableTest : public TNexusTableFixture
{
protected:
    std::shared_ptr<IidaTable> Open()
    {
        // ooCanCreate creates the table when it is missing; ooTestFields and ooTestIndices compare
        // the stored table with the definitions.
        auto Table = FDatabase->TableOpen("CodeBooks", "", CodeBookFields(), CodeBookIndices(),
            EmptyTableInfo, {ooCanCreate, ooTestFields, ooTestIndices}, {}, {});
        // On failure, the database's error text is printed with the expectation.
        EXPECT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
        return Table;
    }
    static bool Add(IidaTable& Table, const TCodeBookRec& Item)
    {
        // A record buffer for a single row of this table.
        TRecords Rec(Table, 1);
        Table.SetValue(Rec.Data(), "CodeBookName", Item.CodeBookName);
        Table.SetValue(Rec.Data(), "Order", Item.Order);
        // The casts pick the 64-bit TidaValue for the codes.
        Table.SetValue(Rec.Data(), "ParentCode", TidaValue(static_cast<qint64>(Item.ParentCode)));
        Table.SetValue(Rec.Data(), "Code", TidaValue(static_cast<qint64>(Item.Code)));
        Table.SetValue(Rec.Data(), "Text", Item.Text);
        Table.SetValue(Rec.Data(), "Active", Item.Active);
        return Table.RecordAdd(Rec.Data());
    }
    static TCodeBookRec Item(const char* CodeBook, std::int64_t Parent, std::int64_t Code, const char* Text)
    {
        TCodeBookRec Rec;
        Rec.CodeBookName = QString::fromUtf8(CodeBook);
        Rec.ParentCode = Parent;
        Rec.Code = Code;
        Rec.Text = QString::fromUtf8(Text);
        Rec.Active = true;
        return Rec;
    }
};

TEST_F(CodeBookTableTest, OneCodeAndOneTextPerParentInEachCodeBook)
{
    auto Table = Open();
    ASSERT_TRUE(Table);
    struct TCase
    {
        const char* Name;
        TCodeBookRec Rec;
        bool Added;
    };
    // The cases run in order, and each rejected one clashes with an earlier accepted row. "same
    // code" repeats Druhy, parent 0, code 2 from "second item". "DŮM" repeats the text of "first
    // item" in other letters' case.
    const TCase Cases[] = {
        {"first item", Item("Druhy", 0, 1, "Dům"), true},
        {"second item", Item("Druhy", 0, 2, "Garáž"), true},
        {"same code and text in another codebook", Item("Barvy", 0, 1, "Dům"), true},
        {"same text under another parent", Item("Druhy", 1, 5, "Dům"), true},
        {"same code", Item("Druhy", 0, 2, "Jiné"), false},
        {"same text in another case", Item("Druhy", 0, 3, "DŮM"), false},
    };
    int Count = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Add(*Table, Case.Rec), Case.Added);
        Count += Case.Added ? 1 : 0;
    }
    // Only the four accepted rows are stored.
    EXPECT_EQ(Table->GetRecordCount(), Count);
    // Reopened with the checks of its fields and indices, the table is the same.
    Table.reset();
    // A second open checks the stored fields and indices against the definitions again.
    EXPECT_TRUE(Open());
}

}  // namespace
