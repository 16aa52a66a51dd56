#pragma once
#include <QString>

#include <vector>

// Item storage of the sorted list: its length is the capacity; only the first FCount entries are
// items.
using THeap = std::vector<QString>;

// A list of "name=value" items kept in ascending name order (Czech, ignoring case), with lookups
// by halving search and a bulk-write mode. Names that compare equal may stand several times.
// Lookups on a list that is not sorted log an error line and find nothing. An index outside
// 0..Count-1 is a programming error and throws EIndexError. One thread at a time.
class IHeapSortList
{
public:
    virtual ~IHeapSortList() = default;

    virtual int GetCount() const = 0;
    // The whole item, its name (text before the first "=", all of it without "=") and its value
    // (text after the first "=", empty without "=").
    virtual QString GetItems(int Index) const = 0;
    virtual QString GetNames(int Index) const = 0;
    // The value of the item found by IndexOfName; empty when there is none.
    virtual QString GetValues(const QString& Name) const = 0;
    virtual QString GetValueOfIndex(int Index) const = 0;
    // Replaces the item of the name by Name=Value (the caller's letter case of the name wins), or
    // adds Name=Value when the name is absent.
    virtual void SetValues(const QString& Name, const QString& Value) = 0;
    // Replaces all items by the lines of Value (ended by CR, LF or CR LF); a line break at the
    // very end adds no empty item.
    virtual void SetText(const QString& Value) = 0;
    // Every item followed by CR LF.
    virtual QString GetText() const = 0;
    // The item becomes its name, "=" and Value; it keeps its place.
    virtual void SetValueOfIndex(int Index, const QString& Value) = 0;
    virtual bool Exists(const QString& Name) const = 0;
    // Index of one item with the name (not necessarily the first of equal names), or -1.
    virtual int IndexOfName(const QString& Name) const = 0;
    // Index of one item that begins with Text (Czech, respecting case), or -1.
    virtual int Seek(const QString& Text) const = 0;
    virtual void Clear() = 0;
    // Adds one item: in normal mode at its place by name, after the items of an equal name; in
    // bulk-write mode at the end, leaving the list unsorted.
    virtual void Add(const QString& Item) = 0;
    virtual void Delete(int Index) = 0;
    virtual void BeginWrite() = 0;
    // Ends bulk-write mode and restores name order; IsSorted vouches for the order unchecked.
    virtual void EndWrite(bool IsSorted) = 0;
    // Reorders the items by the text after their last "=" (Czech, ignoring case).
    virtual void SortByValue() = 0;
};

class THeapSortList : public IHeapSortList
{
public:
    THeapSortList();
    THeapSortList(const THeapSortList&) = delete;
    THeapSortList& operator=(const THeapSortList&) = delete;

    int GetCount() const override { return FCount; }
    QString GetItems(int Index) const override;
    QString GetNames(int Index) const override;
    QString GetValues(const QString& Name) const override;
    QString GetValueOfIndex(int Index) const override;
    void SetValues(const QString& Name, const QString& Value) override;
    void SetText(const QString& Value) override;
    QString GetText() const override;
    void SetValueOfIndex(int Index, const QString& Value) override;
    bool Exists(const QString& Name) const override;
    int IndexOfName(const QString& Name) const override;
    int Seek(const QString& Text) const override;
    void Clear() override;
    void Add(const QString& Item) override;
    void Delete(int Index) override;
    void BeginWrite() override;
    void EndWrite(bool IsSorted) override;
    void SortByValue() override;

    // Walks the items of one name: from LastPosition on, the index of the next item with the name
    // (LastPosition moves past it), or -1 once an item of a later name or the end is reached
    // (LastPosition stays on that item).
    int IndexOfNextName(const QString& Name, int& LastPosition) const;

protected:
    // The name written in the "not sorted" log line of name lookups.
    virtual QString ClassName() const { return QStringLiteral("THeapSortList"); }

    void Swap(int I, int J);
    int CompareNames(int I, int J) const;
    // FSorted becomes whether the items stand in name order.
    void CheckSorted();
    // Heap sort by name (not stable); the list is sorted afterwards.
    void Sort();
    // Of every run of equal names only the last item stays; an error line is logged for each
    // item removed. An unsorted list is sorted first, so only true duplicates go.
    void RemoveDuplicates();

    THeap FHeap;
    int FCount = 0;
    bool FBlockWrite = false;
    bool FSorted = true;  // while true, the items stand in non-descending name order

private:
    const QString& Item(int Index, const char* Operation) const;
    bool CheckLookup(const char* Operation) const;
};
