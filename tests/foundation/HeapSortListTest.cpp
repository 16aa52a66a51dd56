/*
 * Checks THeapSortList, a list of name=value lines kept in AnsiCompareText order of their names,
 * through a subclass that opens its protected parts. The tests cover equal names, value access,
 * prefix search, walking one name, bulk writes that defer sorting to EndWrite, text splitting,
 * value sorting and duplicate removal. A long random run is compared against std::multimap, and
 * TLogCapture records the errors the list logs.
 */
#include "foundation/HeapSortList.h"

#include "foundation/TextRules.h"
#include "tests/support/LogCapture.h"

#include <QMultiMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Opens the protected operations the store uses.
class TTestList : public THeapSortList
{
public:
    using THeapSortList::RemoveDuplicates;
    // Collects every line by index, so tests compare the whole content and its order at once.
    QStringList Items() const
    {
        QStringList Result;
        for (int Index = 0; Index < GetCount(); ++Index)
            Result.append(GetItems(Index));
        return Result;
    }
    // Exposes FSorted, which EndWrite and SetText must leave true.
    bool Sorted() const { return FSorted; }
};

QStringList Texts(std::initializer_list<const char*> Items)
{
    QStringList Result;
    for (const char* Item : Items)
        Result.append(QString::fromUtf8(Item));
    return Result;
}

}  // namespace

// Names compare without regard to case, č follows c and ch follows h. The empty name comes first,
// and B=3, added after b=1, stays after it.
TEST(HeapSortList, AddKeepsNameOrderWithLaterEqualNamesAfter)
{
    TTestList List;
    for (const char* Item : {"b=1", "a=2", "B=3", "=first", "č=4", "ch=5", "h=6", "c=7"})
        List.Add(QString::fromUtf8(Item));
    EXPECT_EQ(List.Items(), Texts({"=first", "a=2", "b=1", "B=3", "c=7", "č=4", "h=6", "ch=5"}));
    // GetText ends every line with CRLF, the last one included.
    EXPECT_EQ(List.GetText(),
        QStringLiteral("=first\r\na=2\r\nb=1\r\nB=3\r\nc=7\r\nč=4\r\nh=6\r\nch=5\r\n"));
}

TEST(HeapSortList, ValuesByNameAndIndex)
{
    TTestList List;
    List.Add(QStringLiteral("a=1"));
    List.Add(QStringLiteral("plain"));
    List.Add(QStringLiteral("k=a=z"));
    // SetValues matches the name without case and replaces the whole line, name included, so a=1
    // becomes A=x; an unknown name is added in order.
    List.SetValues(QStringLiteral("A"), QStringLiteral("x"));
    List.SetValues(QStringLiteral("new"), QStringLiteral("y"));
    EXPECT_EQ(List.Items(), Texts({"A=x", "k=a=z", "new=y", "plain"}));
    // A value is everything after the first '='. A line without one has itself as name and an
    // empty value until SetValueOfIndex appends =v.
    EXPECT_EQ(List.GetValues(QStringLiteral("K")), QStringLiteral("a=z"));
    EXPECT_EQ(List.GetValues(QStringLiteral("absent")), QString());
    EXPECT_EQ(List.GetNames(3), QStringLiteral("plain"));
    EXPECT_EQ(List.GetValueOfIndex(3), QString());
    List.SetValueOfIndex(3, QStringLiteral("v"));
    EXPECT_EQ(List.GetItems(3), QStringLiteral("plain=v"));
    EXPECT_THROW(List.GetItems(4), EIndexError);
    EXPECT_THROW(List.Delete(-1), EIndexError);
    List.Delete(0);
    EXPECT_EQ(List.Items(), Texts({"k=a=z", "new=y", "plain=v"}));
}

// Lookups in an empty list return -1 and log nothing, unlike lookups during a bulk write.
TEST(HeapSortList, EmptyListFindsNothingWithoutProbing)
{
    TLogCapture Log;
    TTestList List;
    EXPECT_EQ(List.IndexOfName(QStringLiteral("a")), -1);
    EXPECT_FALSE(List.Exists(QString()));
    EXPECT_EQ(List.Seek(QStringLiteral("a")), -1);
    EXPECT_EQ(List.GetText(), QString());
    EXPECT_TRUE(Log.Lines().isEmpty());
}

// Until EndWrite the list counts as unsorted: all three lookups return -1 and each logs an error.
// EndWrite(false) then sorts the lines.
TEST(HeapSortList, BulkWriteLooksUpNothingUntilEndWrite)
{
    TLogCapture Log;
    TTestList List;
    List.BeginWrite();
    List.Add(QStringLiteral("b"));
    List.Add(QStringLiteral("a"));
    EXPECT_EQ(List.IndexOfName(QStringLiteral("a")), -1);
    EXPECT_EQ(List.Seek(QStringLiteral("a")), -1);
    int Position = 0;
    EXPECT_EQ(List.IndexOfNextName(QStringLiteral("a"), Position), -1);
    List.EndWrite(false);
    EXPECT_EQ(List.IndexOfName(QStringLiteral("a")), 0);
    EXPECT_EQ(Log.Lines(),
        Texts({"ERR: THeapSortList: IndexOf - heap is not sorted",
            "ERR: THeapSortList.Seek - heap is not sorted",
            "ERR: THeapSortList: IndexOf - heap is not sorted"}));

    // The caller's word is taken unchecked.
    List.BeginWrite();
    List.Add(QStringLiteral("0"));
    List.EndWrite(true);
    // The lines keep their added order, with 0 after b.
    EXPECT_TRUE(List.Sorted());
    EXPECT_EQ(List.Items(), Texts({"a", "b", "0"}));
}

TEST(HeapSortList, SetTextSplitsLines)
{
    // Lines break at CRLF, a lone CR or a lone LF, so x\n\r holds x and an empty line. An empty
    // text gives no lines, the old content is dropped, and the result is sorted.
    const struct
    {
        const char* Text;
        QStringList Items;
    } Cases[] = {
        {"a\r\n\r\nb\r\n", Texts({"", "a", "b"})},
        {"b\ra\nc", Texts({"a", "b", "c"})},
        {"x\n\r", Texts({"", "x"})},
        {"", {}},
        {"\r\n", Texts({""})},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TTestList List;
        List.Add(QStringLiteral("old"));
        List.SetText(QString::fromUtf8(Case.Text));
        EXPECT_EQ(List.Items(), Case.Items);
        EXPECT_TRUE(List.Sorted());
    }
    TTestList List;
    // A NUL unit also separates lines.
    List.SetText(QString::fromUtf16(u"b=1\0a=2", 7));
    EXPECT_EQ(List.Items(), Texts({"a=2", "b=1"}));
}

// Seek finds some line starting with the prefix and compares case, so map| and a missing prefix
// give -1.
TEST(HeapSortList, SeekByPrefixRespectingCase)
{
    TTestList List;
    for (const char* Item : {"Data|Port=1", "Map|Zoom=2", "Map|Size=3", "Web|Url=4"})
        List.Add(QString::fromUtf8(Item));
    const int Found = List.Seek(QStringLiteral("Map|"));
    ASSERT_GE(Found, 0);
    EXPECT_TRUE(List.GetItems(Found).startsWith(QStringLiteral("Map|")));
    EXPECT_EQ(List.Seek(QStringLiteral("map|")), -1);
    EXPECT_EQ(List.Seek(QStringLiteral("Nic")), -1);
}

TEST(HeapSortList, WalksTheItemsOfOneName)
{
    TTestList List;
    for (const char* Item : {"a=1", "b=1", "B=2", "b=3", "c=1"})
        List.Add(QString::fromUtf8(Item));
    // Position carries the walk between calls: each call returns the next line whose name equals B
    // without case, then -1. That leaves Position one past the last match, 4.
    int Position = 0;
    QStringList Walked;
    for (int Index; (Index = List.IndexOfNextName(QStringLiteral("B"), Position)) >= 0;)
        Walked.append(List.GetItems(Index));
    EXPECT_EQ(Walked, Texts({"b=1", "B=2", "b=3"}));
    EXPECT_EQ(Position, 4);
}

TEST(HeapSortList, SortByValueAndRemoveDuplicates)
{
    TLogCapture Log;
    TTestList List;
    for (const char* Item : {"a=3", "b=1", "c=2", "k=a=0"})
        List.Add(QString::fromUtf8(Item));
    // SortByValue orders by the text after the first '=', which here puts the value a=0 before 1.
    List.SortByValue();
    EXPECT_EQ(List.Items(), Texts({"k=a=0", "b=1", "c=2", "a=3"}));

    // Duplicates are judged by name order, so the value order is undone first.
    List.Add(QStringLiteral("B=9"));
    List.RemoveDuplicates();
    EXPECT_EQ(List.Items(), Texts({"a=3", "B=9", "c=2", "k=a=0"}));

    TTestList Store;
    for (const char* Item : {"a=1", "A=2", "b=3"})
        Store.Add(QString::fromUtf8(Item));
    // Of equal names the line added later stays, and each dropped line logs an error naming it: b
    // in the first call, a in the second.
    Store.RemoveDuplicates();
    EXPECT_EQ(Store.Items(), Texts({"A=2", "b=3"}));
    EXPECT_EQ(Log.Lines(),
        Texts({"ERR: Duplicita v tříděném seznamu u položky b",
            "ERR: Duplicita v tříděném seznamu u položky a"}));
}

// Random additions, changes and deletions, in normal and bulk mode, checked against a multimap
// ordered by the same comparison.
TEST(HeapSortList, AgreesWithAReferenceContainer)
{
    // Gives the multimap the comparison the list uses, so equal names group alike in both.
    struct TByName
    {
        bool operator()(const QString& Left, const QString& Right) const
        {
            return AnsiCompareText(Left, Right) < 0;
        }
    };
    // The names mix case pairs, accented letters, ch, spaces and numbers, so the comparison's
    // edges are hit often.
    const QStringList Names = Texts({"", "a", "A", "á", "b", "c", "C", "č", "Č", "ch", "CH", "h",
        "i", "í", "z", "ž", "a b", "ab", "aB", "x1", "x10", "x2", "řeka", "Řeka", "reka"});
    std::mt19937 Random(42);
    auto Pick = [&](int Size) { return std::uniform_int_distribution<int>(0, Size - 1)(Random); };

    TTestList List;
    std::multimap<QString, QString, TByName> Reference;
    for (int Step = 0; Step < 3000; ++Step) {
        const QString Name = Names.at(Pick(static_cast<int>(Names.size())));
        const QString Value = QString::number(Step);
        // Fresh rounds keep the lists small and the run short.
        if (Step % 300 == 0) {
            List.Clear();
            Reference.clear();
        }
        // Choices 0 and 1 add, 2 sets a value, 3 deletes, 4 writes a bulk batch and 5 does
        // nothing, so additions come twice as often as the rest.
        switch (Pick(6)) {
        case 0:
        case 1:
            List.Add(Name + QLatin1Char('=') + Value);
            Reference.emplace(Name, Value);
            break;
        case 2: {
            List.SetValues(Name, Value);
            const auto Found = Reference.find(Name);
            if (Found == Reference.end()) {
                Reference.emplace(Name, Value);
            } else {
                // The list replaces one of the equal names; which one is its own choice.
                const int Index = List.IndexOfName(Name);
                ASSERT_GE(Index, 0);
                Reference.clear();
                for (int Item = 0; Item < List.GetCount(); ++Item)
                    Reference.emplace(List.GetNames(Item), List.GetValueOfIndex(Item));
            }
            break;
        }
        case 3:
            if (List.GetCount() > 0) {
                const int Index = Pick(List.GetCount());
                const QString Removed = List.GetItems(Index);
                List.Delete(Index);
                // Only one reference entry with the very same name and value is erased, even if
                // several match.
                const auto Range = Reference.equal_range(Removed.section(QLatin1Char('='), 0, 0));
                for (auto It = Range.first; It != Range.second; ++It) {
                    if (It->first + QLatin1Char('=') + It->second == Removed) {
                        Reference.erase(It);
                        break;
                    }
                }
            }
            break;
        case 4: {
            List.BeginWrite();
            for (int Added = Pick(8); Added > 0; --Added) {
                const QString Bulk = Names.at(Pick(static_cast<int>(Names.size())));
                List.Add(Bulk + QStringLiteral("=b") + Value);
                Reference.emplace(Bulk, QStringLiteral("b") + Value);
            }
            List.EndWrite(false);
            break;
        }
        default:
            break;
        }
        // After each step the counts must agree, and IndexOfName must find a name exactly when the
        // reference holds it, with a name that compares equal.
        ASSERT_EQ(List.GetCount(), static_cast<int>(Reference.size())) << "step " << Step;
        const QString Probe = Names.at(Pick(static_cast<int>(Names.size())));
        const int Index = List.IndexOfName(Probe);
        ASSERT_EQ(Index >= 0, Reference.count(Probe) > 0)
            << "step " << Step << " name " << Probe.toStdString();
        if (Index >= 0) {
            ASSERT_EQ(AnsiCompareText(List.GetNames(Index), Probe), 0);
        }
    }
    // Same items, in name order.
    QMultiMap<QString, QString> Listed;
    QMultiMap<QString, QString> Expected;
    // The final list must be in non-decreasing name order and hold the same name and value pairs
    // as the reference.
    for (int Index = 0; Index < List.GetCount(); ++Index) {
        if (Index > 0) {
            ASSERT_LE(AnsiCompareText(List.GetNames(Index - 1), List.GetNames(Index)), 0);
        }
        Listed.insert(List.GetNames(Index), List.GetValueOfIndex(Index));
    }
    for (const auto& [Name, Value] : Reference)
        Expected.insert(Name, Value);
    EXPECT_EQ(Listed, Expected);
}
