#pragma once
#include "data/TidaDataSet.h"
#include "tests/data/TMemoryDataSource.h"

#include <QStringList>

#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

// An in-memory source with a cursor that moves as the engine's does: First and Last leave it
// before the first or after the last record without standing on one; the next read, Next, Prior
// or Move first settles it onto a record in the last direction; a failed step leaves it before
// the first or after the last record; going to a bookmark keeps whether it stands on a record.
// Bookmarks are the row's number in Rows, 4 bytes. A filter definition "Field<Number" keeps the
// rows whose field is below the number. Rows are added before the dataset opens.
class TNavDataSource : public TMemoryDataSource
{
public:
    using TMemoryDataSource::TMemoryDataSource;

    int Reads = 0;  // RecordRead calls
    int Steps = 0;  // cursor steps
    bool ThrowOnRead = false;
    int BookmarkSize = 4;  // what GetBookmarkSize announces

    TidaDataSet* GetDataSet() override { return TidaDataSource::GetDataSet(); }
    int GetRecordCount() override { return static_cast<int>(Visible().size()); }
    int GetBookmarkSize() override { return BookmarkSize; }

    void First() override
    {
        FPos = -1;
        FAdjusted = false;
        FForward = true;
    }
    void Last() override
    {
        FPos = GetRecordCount();
        FAdjusted = false;
        FForward = false;
    }
    bool Next() override
    {
        Settle();
        return Step(1);
    }
    bool Prior() override
    {
        Settle();
        return Step(-1);
    }
    bool Move(int Count) override
    {
        Settle();
        bool Done = true;
        for (int I = 0; Done && I < (Count < 0 ? -Count : Count); ++I)
            Done = Step(Count < 0 ? -1 : 1);
        return Done;
    }
    bool RecordRead(void* Rec, bool WithBlobs) override
    {
        ++Reads;
        if (ThrowOnRead)
            throw std::runtime_error("read failed");
        Settle();
        if (!OnRecord())
            return false;
        RecordCopy(Rows[Visible()[FPos]].data(), Rec, WithBlobs);
        return true;
    }
    bool GetBookmark(QByteArray& Bookmark) override
    {
        Bookmark.clear();
        if (!OnRecord())
            return false;
        const std::int32_t Row = Visible()[FPos];
        Bookmark = QByteArray(reinterpret_cast<const char*>(&Row), sizeof Row);
        return true;
    }
    bool SetToBookmark(const QByteArray& Bookmark) override
    {
        std::int32_t Row = -1;
        if (Bookmark.size() != sizeof Row)
            return false;
        std::memcpy(&Row, Bookmark.constData(), sizeof Row);
        const std::vector<int>& Shown = Visible();
        for (std::size_t I = 0; I < Shown.size(); ++I) {
            if (Shown[I] == Row) {
                FPos = static_cast<int>(I);
                return true;
            }
        }
        return false;
    }
    bool FilterApply(const QString& Name, const QString& Definition) override
    {
        if (FindFilterInfo(Name)) {
            FLimits.erase(Name.toUpper());
            FVisibleRows = -1;
            FilterInfoRemove(Name);
        }
        if (Definition.isEmpty())
            return true;
        const QStringList Parts = Definition.split(QLatin1Char('<'));
        FLimits[Name.toUpper()] = {FieldIndex(Parts[0].trimmed()), Parts[1].trimmed().toLongLong()};
        FVisibleRows = -1;
        FilterInfoAdd({Name, 0, Definition});
        return true;
    }
    bool FilterRemove(const QString& Name) override
    {
        if (Name == QLatin1String("*"))
            FLimits.clear();
        else
            FLimits.erase(Name.toUpper());
        FVisibleRows = -1;
        FilterInfoRemove(Name);
        return true;
    }

private:
    struct TLimit
    {
        int Field;
        std::int64_t Below;
    };

    // Positions in Rows of the rows that pass the filters, in order.
    const std::vector<int>& Visible()
    {
        if (FVisibleRows != static_cast<int>(Rows.size())) {
            FVisible.clear();
            for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
                bool Shown = true;
                for (const auto& [Name, Limit] : FLimits)
                    Shown = Shown
                        && GetTrueValue(Rows[Row].data(), Limit.Field).AsInt64() < Limit.Below;
                if (Shown)
                    FVisible.push_back(static_cast<int>(Row));
            }
            FVisibleRows = static_cast<int>(Rows.size());
        }
        return FVisible;
    }
    bool OnRecord() { return FPos >= 0 && FPos < GetRecordCount(); }
    void Settle()
    {
        if (!FAdjusted)
            Step(FForward ? 1 : -1);
        FAdjusted = true;
    }
    bool Step(int Delta)
    {
        ++Steps;
        const int Count = GetRecordCount();
        FPos += Delta;
        if (FPos < 0 || FPos >= Count) {
            FPos = FPos < 0 ? -1 : Count;
            return false;
        }
        return true;
    }

    std::map<QString, TLimit> FLimits;  // by upper-case filter name
    std::vector<int> FVisible;
    int FVisibleRows = -1;  // Rows.size() when FVisible was made; -1 after a filter change
    int FPos = -1;
    bool FAdjusted = false;
    bool FForward = true;
};
