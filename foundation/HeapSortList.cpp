/*
 * Keeps a list of "name=value" strings in name order and finds items by name with a halving
 * search. The strings sit in FHeap, whose size is the capacity, and only the first FCount entries
 * count. FSorted tells whether the name order holds. Add keeps that order by moving the new item
 * back into place, except between BeginWrite and EndWrite, where it appends and clears FSorted.
 * EndWrite then checks the order and heap-sorts if needed. Name lookups refuse to search while
 * FSorted is false.
 */
#include "foundation/HeapSortList.h"

#include "foundation/ArrayHelpers.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

QString NameOf(const QString& Item)
{
    const qsizetype Equal = Item.indexOf(QLatin1Char('='));
    return Equal < 0 ? Item : Item.left(Equal);
}

QString ValueOf(const QString& Item)
{
    const qsizetype Equal = Item.indexOf(QLatin1Char('='));
    return Equal < 0 ? QString() : Item.mid(Equal + 1);
}

// The text after the last "=", or the whole item.
QString SortValueOf(const QString& Item)
{
    // Without "=", lastIndexOf gives -1, so mid(0) returns the whole item.
    return Item.mid(Item.lastIndexOf(QLatin1Char('=')) + 1);
}

}  // namespace

THeapSortList::THeapSortList()
{
    Clear();
}

const QString& THeapSortList::Item(int Index, const char* Operation) const
{
    if (Index < 0 || Index >= FCount)
        throw EIndexError(std::string("THeapSortList.") + Operation + ": index "
            + std::to_string(Index) + " out of range");
    return FHeap[static_cast<std::size_t>(Index)];
}

bool THeapSortList::CheckLookup(const char* Operation) const
{
    // An unsorted list is not an exception here. The lookup logs an error and reports nothing
    // found.
    if (FSorted)
        return true;
    WriteLogFmt(mtErr,
        QStringLiteral("%s: ") + QLatin1String(Operation) + QStringLiteral(" - heap is not sorted"),
        {ClassName()});
    return false;
}

QString THeapSortList::GetItems(int Index) const
{
    return Item(Index, "GetItems");
}

QString THeapSortList::GetNames(int Index) const
{
    return NameOf(Item(Index, "GetNames"));
}

QString THeapSortList::GetValues(const QString& Name) const
{
    const int Index = IndexOfName(Name);
    return Index < 0 ? QString() : GetValueOfIndex(Index);
}

QString THeapSortList::GetValueOfIndex(int Index) const
{
    return ValueOf(Item(Index, "GetValueOfIndex"));
}

void THeapSortList::SetValues(const QString& Name, const QString& Value)
{
    const int Index = IndexOfName(Name);
    if (Index >= 0)
        FHeap[static_cast<std::size_t>(Index)] = Name + QLatin1Char('=') + Value;
    else
        Add(Name + QLatin1Char('=') + Value);
}

void THeapSortList::SetText(const QString& Value)
{
    Clear();
    // Lines are appended in bulk mode, and EndWrite(false) checks and restores the name order
    // once, both on success and before an exception is rethrown.
    BeginWrite();
    try {
        const qsizetype Size = Value.size();
        qsizetype Start = 0;
        while (Start < Size) {
            qsizetype End = Start;
            // A NUL ends the line like a line break; the rest of the text is kept.
            while (End < Size && Value.at(End) != QLatin1Char('\r')
                && Value.at(End) != QLatin1Char('\n') && Value.at(End) != QChar(0))
                ++End;
            Add(Value.mid(Start, End - Start));
            // CR LF counts as a single break. Start then moves past it, so "a\r\nb\r\n" gives the
            // two items "a" and "b" and no empty third item.
            if (End < Size && Value.at(End) == QLatin1Char('\r') && End + 1 < Size
                && Value.at(End + 1) == QLatin1Char('\n'))
                ++End;
            Start = End + 1;
        }
    } catch (...) {
        EndWrite(false);
        throw;
    }
    EndWrite(false);
}

QString THeapSortList::GetText() const
{
    QString Result;
    for (int Index = 0; Index < FCount; ++Index) {
        Result += FHeap[static_cast<std::size_t>(Index)];
        Result += QStringLiteral("\r\n");
    }
    return Result;
}

void THeapSortList::SetValueOfIndex(int Index, const QString& Value)
{
    FHeap[static_cast<std::size_t>(Index)]
        = NameOf(Item(Index, "SetValueOfIndex")) + QLatin1Char('=') + Value;
}

bool THeapSortList::Exists(const QString& Name) const
{
    return IndexOfName(Name) >= 0;
}

int THeapSortList::IndexOfName(const QString& Name) const
{
    if (!CheckLookup("IndexOf"))
        return -1;
    // The callback compares the item's name with Name, ignoring case, which is the same ordering
    // the list is kept in.
    return BinarySearch(FCount, [&](int Index) {
        return AnsiCompareText(NameOf(FHeap[static_cast<std::size_t>(Index)]), Name);
    });
}

int THeapSortList::IndexOfNextName(const QString& Name, int& LastPosition) const
{
    if (!CheckLookup("IndexOf"))
        return -1;
    // This is a linear walk that assumes name order. A negative LastPosition starts from 0, and
    // the walk stops at the first item whose name is greater.
    LastPosition = std::max(LastPosition, 0);
    while (LastPosition < FCount) {
        const int Order = AnsiCompareText(GetNames(LastPosition), Name);
        if (Order == 0)
            return LastPosition++;
        if (Order > 0)
            return -1;
        ++LastPosition;
    }
    return -1;
}

int THeapSortList::Seek(const QString& Text) const
{
    if (!FSorted) {
        WriteLog(mtErr, QStringLiteral("THeapSortList.Seek - heap is not sorted"));
        return -1;
    }
    return BinarySearch(FCount, [&](int Index) {
        // Only the first Text.size() characters of each item are compared, and case counts, so a
        // prefix match counts as equal.
        return AnsiCompareStr(FHeap[static_cast<std::size_t>(Index)].left(Text.size()), Text);
    });
}

void THeapSortList::Clear()
{
    FCount = 0;
    // Swapping with an empty vector frees the capacity, where a plain clear would keep it.
    THeap().swap(FHeap);
    FSorted = true;
}

void THeapSortList::Add(const QString& NewItem)
{
    // When the storage is full it doubles, growing by at least 20: 0 becomes 20, 20 becomes 40.
    if (static_cast<int>(FHeap.size()) == FCount)
        FHeap.resize(static_cast<std::size_t>(FCount) + std::max(FCount, 20));
    FHeap[static_cast<std::size_t>(FCount)] = NewItem;
    ++FCount;
    if (FBlockWrite) {
        FSorted = false;
        return;
    }
    // The new item moves left only past items whose names are greater. It stops at an equal name,
    // so equal names keep the order they were added in.
    for (int Index = FCount - 2; Index >= 0; --Index) {
        if (CompareNames(Index, Index + 1) <= 0)
            break;
        Swap(Index, Index + 1);
    }
}

void THeapSortList::Delete(int Index)
{
    // This call only checks the index and throws when it is out of range.
    Item(Index, "Delete");
    const auto Begin = FHeap.begin() + Index;
    std::move(Begin + 1, FHeap.begin() + FCount, Begin);
    --FCount;
    // The vacated slot beyond the items is reset so it holds no old text.
    FHeap[static_cast<std::size_t>(FCount)] = QString();
}

void THeapSortList::BeginWrite()
{
    FBlockWrite = true;
}

void THeapSortList::EndWrite(bool IsSorted)
{
    FBlockWrite = false;
    // IsSorted trusts the caller. Otherwise the order is checked, and the heap sort runs only when
    // it really fails.
    if (IsSorted)
        FSorted = true;
    if (!FSorted)
        CheckSorted();
    if (!FSorted)
        Sort();
}

void THeapSortList::SortByValue()
{
    HeapSort(
        FCount, [this](int I, int J) { Swap(I, J); },
        [this](int I, int J) {
            return AnsiCompareText(SortValueOf(FHeap[static_cast<std::size_t>(I)]),
                SortValueOf(FHeap[static_cast<std::size_t>(J)]));
        });
    // The items no longer stand in name order: lookups by name must not trust it.
    if (FCount > 1)
        FSorted = false;
}

void THeapSortList::Swap(int I, int J)
{
    std::swap(FHeap[static_cast<std::size_t>(I)], FHeap[static_cast<std::size_t>(J)]);
}

int THeapSortList::CompareNames(int I, int J) const
{
    return AnsiCompareText(
        NameOf(FHeap[static_cast<std::size_t>(I)]), NameOf(FHeap[static_cast<std::size_t>(J)]));
}

void THeapSortList::CheckSorted()
{
    FSorted = true;
    for (int Index = 0; Index + 1 < FCount; ++Index) {
        if (CompareNames(Index, Index + 1) > 0) {
            FSorted = false;
            return;
        }
    }
}

void THeapSortList::Sort()
{
    HeapSort(
        FCount, [this](int I, int J) { Swap(I, J); },
        [this](int I, int J) { return CompareNames(I, J); });
    FSorted = true;
}

void THeapSortList::RemoveDuplicates()
{
    if (!FSorted) {
        CheckSorted();
        if (!FSorted)
            Sort();
    }
    // The loop runs from the end, so deleting the earlier item of an equal pair leaves the indexes
    // still to be visited valid. In a run of equal names, only the last one survives.
    for (int Index = FCount - 2; Index >= 0; --Index) {
        if (CompareNames(Index, Index + 1) >= 0) {
            WriteLog(mtErr,
                QStringLiteral("Duplicita v tříděném seznamu u položky ")
                    + NameOf(FHeap[static_cast<std::size_t>(Index)]));
            Delete(Index);
        }
    }
}
