// Placeholders for the reading and writing operations of TidaNexusTable and for the query class;
// each fails with idaNotImplemented.
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusTable.h"

namespace {

// Stores idaNotImplemented in the given error slot and returns false. The bool stubs therefore
// fail through FLastError without raising.
bool NotImplemented(TIdaError& LastError)
{
    LastError = TIdaError(idaNotImplemented);
    return false;
}

}  // namespace

// The factory ignores the database, the two strings and the flags, and raises idaNotImplemented.
// Its nullptr return is reached only if RaiseIdaError returns.
TidaQueryClass NexusQueryClass()
{
    return [](const std::shared_ptr<IidaDatabase>&, const QString&, const QString&,
               std::uint32_t) -> std::shared_ptr<IidaQuery> {
        RaiseIdaError(idaNotImplemented);
        return nullptr;
    };
}

// Reports 0 records while FLastError holds idaNotImplemented, so callers must check the error to
// tell this apart from an empty table.
int TidaNexusTable::GetRecordCount()
{
    NotImplemented(FLastError);
    return 0;
}
void TidaNexusTable::SetActiveIndex(const QString&)
{
    NotImplemented(FLastError);
}
// Sets no error, so only the size of 0 shows that bookmarks are unavailable.
int TidaNexusTable::GetBookmarkSize()
{
    return 0;
}
// The callback is still stored and returned, but no stub ever calls it.
TRecReadProc TidaNexusTable::GetOnCursorChange()
{
    return FOnCursorChange;
}
void TidaNexusTable::SetOnCursorChange(const TRecReadProc& Value)
{
    FOnCursorChange = Value;
}
// First and Last return nothing, so their failure shows only in FLastError.
void TidaNexusTable::First()
{
    NotImplemented(FLastError);
}
void TidaNexusTable::Last()
{
    NotImplemented(FLastError);
}
bool TidaNexusTable::Next()
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::Prior()
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::Move(int)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::Seek(const void*, bool, int, TidaTableReadingDirection)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::SeekF(const TidaValues&, bool)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordFind(void*, bool, int)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordFindF(const TidaValues&, void*, bool)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordRead(void*, bool)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordReadBlobs(void*, const QStringList&)
{
    return NotImplemented(FLastError);
}
// RecRead is zeroed, so a caller summing batches counts nothing.
bool TidaNexusTable::RecordsRead(void*, int, int& RecRead, bool, TidaTableReadingDirection)
{
    RecRead = 0;
    return NotImplemented(FLastError);
}
bool TidaNexusTable::GetBookmark(QByteArray&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::SetToBookmark(const QByteArray&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RangeApply(const void*, const void*, int, int)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RangeApplyF(const TidaValues&, const TidaValues&)
{
    return NotImplemented(FLastError);
}
void TidaNexusTable::RangeClear()
{
    NotImplemented(FLastError);
}
bool TidaNexusTable::FilterApply(const QString&, const QString&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::FilterRemove(const QString&)
{
    return NotImplemented(FLastError);
}
// Each write operation returns false with idaNotImplemented and changes no data.
bool TidaNexusTable::RecordAdd(const void*)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordsAdd(const void*, int)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordModify(const void*, bool)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordDelete()
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::Clear()
{
    return NotImplemented(FLastError);
}
// The list is emptied before failing, so the caller never keeps stale names.
void TidaNexusTable::TableStreamList(QStringList& List)
{
    List.clear();
    NotImplemented(FLastError);
}
bool TidaNexusTable::TableStreamRead(const QString&, TStream&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::TableStreamWrite(const QString&, TStream&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::TableStreamDelete(const QString&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::TableLockAcquire()
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::TableLockRelease()
{
    return NotImplemented(FLastError);
}
// Both lock queries answer ltNotAtAll while FLastError holds idaNotImplemented.
TidaLockType TidaNexusTable::TableIsLocked()
{
    NotImplemented(FLastError);
    return ltNotAtAll;
}
bool TidaNexusTable::TableChangePassword(const QString&)
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordLockAcquire()
{
    return NotImplemented(FLastError);
}
bool TidaNexusTable::RecordLockRelease()
{
    return NotImplemented(FLastError);
}
TidaLockType TidaNexusTable::RecordIsLocked()
{
    NotImplemented(FLastError);
    return ltNotAtAll;
}
