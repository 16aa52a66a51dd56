// The table jobs of TnxDatabase: restructure, pack, empty and password change.
#include "platform/nexus/NxEngine.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "platform/nexus/NxFileHelpers.h"
#include "platform/nexus/NxFilter.h"
#include "platform/nexus/NxQuery.h"
#include "platform/nexus/NxTableFile.h"
#include "platform/nexus/NxValueConversions.h"

#include <QDate>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {

constexpr int kProgressEvery = 1000;  // records between two status reports
// Adding a day count measured from day 0 to this value gives a Julian day, so day 1 becomes
// 0001-01-01 in TemporalText.
constexpr qint64 kFirstJulianDay = kEpochJulianDay - kEpochDayNumber;  // the day before 0001-01-01

// Text types whose values travel as code-page bytes: TextOf decodes them with AnsiDecode and
// Convert encodes them with AnsiEncode.
bool IsAnsi(TnxFieldType Type)
{
    return Type == nxtChar || Type == nxtShortString || Type == nxtNullString
        || Type == nxtBlobMemo;
}

// The text of a field value of a text type.
QString TextOf(TnxFieldType Type, const TnxValue& Value)
{
    // A text value holds either a QString or a QByteArray; std::get throws bad_variant_access if
    // it is neither.
    if (const QString* Text = std::get_if<QString>(&Value))
        return *Text;
    const QByteArray Bytes = std::get<QByteArray>(Value);
    if (IsAnsi(Type))
        return AnsiDecode(Bytes);
    // Any other byte-held text is read as UTF-16 code units of two bytes each, so an odd trailing
    // byte is dropped.
    return QString(reinterpret_cast<const QChar*>(Bytes.constData()), Bytes.size() / 2);
}

// Milliseconds counted from day 0 of a temporal value.
double MillisecondsOf(TnxFieldType Type, const TnxValue& Value)
{
    // Dates hold a day count and times hold milliseconds within a day; every other temporal type
    // holds a double of milliseconds.
    if (Type == nxtDate)
        return double(std::get<qint64>(Value)) * kMillisecondsPerDay;
    if (Type == nxtTime)
        return double(std::get<qint64>(Value));
    return std::get<double>(Value);
}

QString TemporalText(TnxFieldType Type, double Milliseconds)
{
    // floor keeps a negative value on the earlier day with a positive time of day. Example:
    // 90061000 ms gives Days 1 and DayMs 3661000, which prints as "01:01:01" on 0001-01-01; parts
    // below a second are dropped.
    const qint64 Days = qint64(std::floor(Milliseconds / kMillisecondsPerDay));
    const qint64 DayMs = qint64(Milliseconds - double(Days) * kMillisecondsPerDay);
    const QString Time = QStringLiteral("%1:%2:%3")
                             .arg(DayMs / 3600000, 2, 10, QChar(u'0'))
                             .arg(DayMs / 60000 % 60, 2, 10, QChar(u'0'))
                             .arg(DayMs / 1000 % 60, 2, 10, QChar(u'0'));
    if (Type == nxtTime)
        return Time;
    const QString Date = QDate::fromJulianDay(Days + kFirstJulianDay).toString(Qt::ISODate);
    return Type == nxtDate ? Date : Date + u' ' + Time;
}

std::pair<qint64, qint64> IntegerRange(TnxFieldType Type)
{
    // Inclusive bounds of each integer target. Any type not listed gets the full qint64 range.
    switch (Type) {
    case nxtBoolean:
        return {0, 1};
    case nxtByte:
        return {0, 0xFF};
    case nxtWord16:
        return {0, 0xFFFF};
    case nxtWord32:
    case nxtAutoInc:
        return {0, 0xFFFFFFFFLL};
    case nxtInt8:
        return {-0x80, 0x7F};
    case nxtInt16:
        return {-0x8000, 0x7FFF};
    case nxtInt32:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

// Converts a value of field From into a value of field To, or null when it cannot be converted
// or does not fit and Action says so.
TnxValue Convert(const TnxValue& Value, const TnxFieldDescriptor& From,
    const TnxFieldDescriptor& To, TnxDataLossAction Action)
{
    // Null passes through unchanged for every pair of types and every Action.
    if (NxIsNull(Value))
        return Value;
    const TnxValueClass Source = NxValueClass(From.Type);
    const TnxValueClass Target = NxValueClass(To.Type);
    const bool BestFit = Action == dlaBestFit;
    switch (Target) {
    case nxvcInteger:
    case nxvcReal: {
        double Number = 0;
        bool Known = true;
        if (Source == nxvcInteger) {
            Number = double(std::get<qint64>(Value));
        } else if (Source == nxvcReal) {
            Number = std::get<double>(Value);
        } else if (Source == nxvcText) {
            // Text is trimmed and then parsed. A parse failure or a non-finite number gives null
            // even under dlaBestFit.
            Number = TextOf(From.Type, Value).trimmed().toDouble(&Known);
        } else {
            Known = false;
        }
        if (!Known || !std::isfinite(Number))
            return {};
        // Any nonzero number becomes 1.
        if (To.Type == nxtBoolean)
            return qint64(Number != 0 ? 1 : 0);
        if (Target == nxvcReal) {
            // Only nxtSingle is range-checked among real targets. Best fit clamps to the float
            // maximum and keeps the sign.
            const double Limit = std::numeric_limits<float>::max();
            if (To.Type == nxtSingle && std::fabs(Number) > Limit)
                return BestFit ? TnxValue(std::copysign(Limit, Number)) : TnxValue();
            return Number;
        }
        // Integers stay exact; texts and reals are cut towards zero.
        const auto [Low, High] = IntegerRange(To.Type);
        // Integer sources are compared as qint64 rather than as double, so values above 2^53 are
        // not rounded.
        if (Source == nxvcInteger) {
            const qint64 Integer = std::get<qint64>(Value);
            if (Integer >= Low && Integer <= High)
                return Integer;
            return BestFit ? TnxValue(std::clamp(Integer, Low, High)) : TnxValue();
        }
        // Example: 300.9 into nxtByte truncates to 300, which is above 255, so best fit stores 255
        // and any other action gives null; -3.7 becomes -3.
        const double Whole = std::trunc(Number);
        if (Whole >= double(Low) && Whole <= double(High))
            return qint64(Whole);
        return BestFit ? TnxValue(Whole < double(Low) ? Low : High) : TnxValue();
    }
    case nxvcDate:
    case nxvcTime:
    case nxvcDateTime: {
        double Milliseconds = 0;
        if (Source == nxvcDate || Source == nxvcTime || Source == nxvcDateTime) {
            // Date and time values do not convert into each other, but either one converts to
            // date-time. For example, a time into a date gives null, while a time into a date-time
            // lands on day 0.
            if ((Source == nxvcTime) != (Target == nxvcTime) && Target != nxvcDateTime)
                return {};
            Milliseconds = MillisecondsOf(From.Type, Value);
        } else if (Source == nxvcText) {
            TnxValue Parsed;
            const QString Text = TextOf(From.Type, Value);
            // Text is tried first as a timestamp literal and then as a time literal, and either
            // way it yields date-time milliseconds.
            if (!NxDateLiteralValue(nxdlTimestamp, Text, nxtDateTime, Parsed)
                && !NxDateLiteralValue(nxdlTime, Text, nxtDateTime, Parsed))
                return {};
            Milliseconds = std::get<double>(Parsed);
        } else {
            return {};
        }
        // A date target keeps the floored day count; a time target keeps the milliseconds within
        // the day.
        if (Target == nxvcDate)
            return qint64(std::floor(Milliseconds / kMillisecondsPerDay));
        if (Target == nxvcTime)
            return qint64(std::fmod(Milliseconds, kMillisecondsPerDay));
        return Milliseconds;
    }
    case nxvcText: {
        QString Text;
        if (Source == nxvcText)
            Text = TextOf(From.Type, Value);
        else if (Source == nxvcInteger)
            Text = QString::number(std::get<qint64>(Value));
        else if (Source == nxvcReal)
            Text = QString::number(std::get<double>(Value), 'g', 15);
        else if (Source != nxvcBytes)
            Text = TemporalText(From.Type, MillisecondsOf(From.Type, Value));
        else
            return {};
        // Char types hold one character, sized strings hold Units characters, and memos are
        // unlimited. Example: "Hello" into a ShortString with Units 3 gives "Hel" under best fit
        // and null otherwise.
        qsizetype Limit = std::numeric_limits<qsizetype>::max();
        if (To.Type == nxtChar || To.Type == nxtWideChar)
            Limit = 1;
        else if (To.Type == nxtShortString || To.Type == nxtNullString || To.Type == nxtWideString)
            Limit = qsizetype(To.Units);
        if (Text.size() > Limit) {
            if (!BestFit)
                return {};
            Text.truncate(Limit);
        }
        if (IsAnsi(To.Type)) {
            const QByteArray Bytes = AnsiEncode(Text);
            // The round trip catches characters the code page cannot hold. Best fit keeps the
            // lossy bytes instead.
            if (!BestFit && AnsiDecode(Bytes) != Text)
                return {};
            return Bytes;
        }
        // Wide memos store UTF-16 bytes, the same form TextOf reads back.
        if (To.Type == nxtBlobWideMemo)
            return QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
        return Text;
    }
    case nxvcBytes: {
        // Bytes targets accept bytes values or blob fields of any kind, memos included. An
        // nxtByteArray is cut to its Units only under best fit.
        if (Source != nxvcBytes && !NxIsBlobType(From.Type))
            return {};
        QByteArray Bytes = std::get<QByteArray>(Value);
        if (To.Type == nxtByteArray && Bytes.size() > qsizetype(To.Units)) {
            if (!BestFit)
                return {};
            Bytes.truncate(qsizetype(To.Units));
        }
        return Bytes;
    }
    }
    // Reached only for a target class not handled above.
    return {};
}

// A field value read from a row of a table file (blob fields with their content).
TnxValue ReadField(const TnxFieldDescriptor& Field, sqlite3_stmt* Statement, int Column)
{
    const TnxValue Stored = NxColumnValue(Statement, Column);
    // Nulls and non-blob values convert straight from the stored column. Blobs go through
    // NxBlobFromStored so that their content is returned.
    if (NxIsNull(Stored) || !NxIsBlobType(Field.Type))
        return NxFromStored(Field, Stored);
    return NxBlobFromStored(Field.Type, Stored);
}

// Count is set only when the query succeeds.
TnxResult CountRecords(TnxTableFile& File, qint64& Count)
{
    TnxQuery Query(File, "SELECT count(*) FROM " + File.QuotedTable());
    if (!Query.Prepared())
        return Query.Error();
    if (Query.Step() != SQLITE_ROW)
        return Query.Error();
    Count = sqlite3_column_int64(Query.Statement(), 0);
    return {};
}

// Copies the rows of Old into New through Plan (per new field: old field and action), keeping
// the record numbers, then the streams and the numbering state.
struct TPlanned
{
    // -1 means no old field feeds this new field, so it is bound as null in every row.
    int OldField = -1;
    TnxDataLossAction Action = dlaBestFit;
};

TnxResult CopyTable(TnxTableFile& Old, TnxTableFile& New, const std::vector<TPlanned>& Plan,
    TnxTaskStatus& Status, const TnxTaskCallback& Callback)
{
    const TnxDataDictionary& OldDictionary = Old.Dictionary();
    const TnxDataDictionary& NewDictionary = New.Dictionary();
    // Old fields are selected in dictionary order after "$rid", so old field N is result column
    // N+1, as ReadField is told.
    QByteArray Columns = "\"$rid\"";
    for (int FieldNo = 0; FieldNo < OldDictionary.FieldCount(); ++FieldNo)
        Columns += ", " + Old.QuotedColumn(FieldNo);
    // "$rid" binds at parameter 1 and new field N binds at parameter N+2.
    QByteArray Targets = "\"$rid\"";
    QByteArray Values = "?";
    for (int FieldNo = 0; FieldNo < NewDictionary.FieldCount(); ++FieldNo) {
        Targets += ", " + New.QuotedColumn(FieldNo);
        Values += ", ?";
    }
    TnxQuery Select(Old, "SELECT " + Columns + " FROM " + Old.QuotedTable() + " ORDER BY \"$rid\"");
    TnxQuery Insert(
        New, "INSERT INTO " + New.QuotedTable() + '(' + Targets + ") VALUES (" + Values + ')');
    if (!Select.Prepared())
        return Select.Error();
    if (!Insert.Prepared())
        return Insert.Error();
    // The counter starts at the old table's last number and rises to the largest AutoInc value
    // copied, so the new file never hands out a number already stored.
    qint64 AutoInc = Old.AutoIncLast();
    int Rc = 0;
    while ((Rc = Select.Step()) == SQLITE_ROW) {
        // The record number is copied unchanged.
        Insert.Bind(1, qint64(sqlite3_column_int64(Select.Statement(), 0)));
        for (int FieldNo = 0; FieldNo < NewDictionary.FieldCount(); ++FieldNo) {
            const TnxFieldDescriptor& Field = NewDictionary.Field(FieldNo);
            const TPlanned& Planned = Plan[size_t(FieldNo)];
            TnxValue Stored;
            if (Planned.OldField >= 0) {
                const TnxFieldDescriptor& Source = OldDictionary.Field(Planned.OldField);
                const TnxValue Value
                    = Convert(ReadField(Source, Select.Statement(), Planned.OldField + 1), Source,
                        Field, Planned.Action);
                if (NxIsBlobType(Field.Type)) {
                    if (!NxIsNull(Value))
                        Stored = NxBlobToStored(Field.Type, std::get<QByteArray>(Value));
                } else if (!NxToStored(Field, Value, Stored).Ok()) {
                    Stored = std::monostate();
                }
                if (Field.Type == nxtAutoInc && std::holds_alternative<qint64>(Stored))
                    AutoInc = std::max(AutoInc, std::get<qint64>(Stored));
            }
            Insert.Bind(FieldNo + 2, Stored);
        }
        // A failed insert ends the copy; TableRestructure then rolls back the transaction.
        if (TnxResult Result = Insert.Run(); !Result.Ok())
            return Result;
        Insert.Reset();
        // RecsRead rises by one per row, and the callback fires at every multiple of
        // kProgressEvery.
        if (++Status.RecsRead % kProgressEvery == 0 && Callback)
            Callback(Status);
    }
    // Any step result other than SQLITE_DONE is a read error, not the end of the rows.
    if (Rc != SQLITE_DONE)
        return Select.Error();

    // Named streams are copied byte for byte, whatever the field changes.
    TnxQuery Streams(Old, "SELECT name, data FROM nx_streams");
    TnxQuery Store(New, "INSERT INTO nx_streams(name, data) VALUES (?, ?)");
    if (!Streams.Prepared())
        return Streams.Error();
    if (!Store.Prepared())
        return Store.Error();
    while ((Rc = Streams.Step()) == SQLITE_ROW) {
        Store.Bind(1, NxColumnValue(Streams.Statement(), 0));
        Store.Bind(2, NxColumnValue(Streams.Statement(), 1));
        if (TnxResult Result = Store.Run(); !Result.Ok())
            return Result;
        Store.Reset();
    }
    if (Rc != SQLITE_DONE)
        return Streams.Error();

    // Record numbers are never handed out twice, not even across a restructure.
    TnxQuery Sequence(Old, "SELECT seq FROM sqlite_sequence WHERE name = ?");
    if (!Sequence.Prepared())
        return Sequence.Error();
    Sequence.Bind(1, Old.TableName());
    // sqlite_sequence keeps the AUTOINCREMENT high-water mark. The new file's entries are replaced
    // by the old table's value under the new file's table name. When the old file has no entry,
    // the new file keeps the one its inserts produced.
    if (Sequence.Step() == SQLITE_ROW) {
        TnxQuery Update(New, "INSERT INTO sqlite_sequence(name, seq) VALUES (?, ?)");
        if (TnxResult Result = New.Exec("DELETE FROM sqlite_sequence"); !Result.Ok())
            return Result;
        if (!Update.Prepared())
            return Update.Error();
        Update.Bind(1, New.TableName());
        Update.Bind(2, qint64(sqlite3_column_int64(Sequence.Statement(), 0)));
        if (TnxResult Result = Update.Run(); !Result.Ok())
            return Result;
    }
    return New.StoreAutoInc(AutoInc);
}

// Reports the end of a job and gives its result.
TnxResult FinishJob(TnxTaskStatus& Status, const TnxTaskCallback& Callback, TnxResult Result)
{
    // Every exit of the two progress-reporting jobs passes through here, so the callback always
    // sees one final status with Finished set.
    Status.ErrorCode = Result.Code();
    Status.Finished = true;
    if (Callback)
        Callback(Status);
    return Result;
}

}  // namespace

TnxResult TnxDatabase::TableRestructure(const QString& Name, const QString& Password,
    const TnxDataDictionary& NewDictionary, const std::vector<TnxFieldMapping>& Mapping,
    const TnxTaskCallback& Callback)
{
    TnxTaskStatus Status;
    auto Finish = [&](TnxResult Result) { return FinishJob(Status, Callback, std::move(Result)); };
    QString Path;
    if (TnxResult Result = FindTable(Name, true, Path); !Result.Ok())
        return Finish(Result);
    // Jobs rewrite table files; an in-memory table has none.
    if (TnxMemoryTables::IsMemoryPath(Path))
        return Finish(nxeNotSupported);
    if (TnxResult Result = NewDictionary.Validate(); !Result.Ok())
        return Finish(Result);
    if (TnxResult Result = CheckUnused(Path); !Result.Ok())
        return Finish(Result);
    std::shared_ptr<TnxTableFile> Old;
    if (TnxResult Result = NxOpenDatabaseFile(FState, Path, Password, Old); !Result.Ok())
        return Finish(Result);
    // Every new field starts unmapped. A later mapping entry for the same new field overwrites an
    // earlier one.
    std::vector<TPlanned> Plan(size_t(NewDictionary.FieldCount()));
    for (const TnxFieldMapping& Entry : Mapping) {
        const int NewField = NewDictionary.FieldByName(Entry.NewField);
        const int OldField = Old->Dictionary().FieldByName(Entry.OldField);
        // Both names must resolve, and the error names the one that does not.
        if (NewField < 0)
            return Finish({nxeInvalidParameter, Entry.NewField});
        if (OldField < 0)
            return Finish({nxeInvalidParameter, Entry.OldField});
        Plan[size_t(NewField)] = {OldField, Entry.Action};
    }
    // TotalRecs is set before the copy so that progress reports can be compared against it.
    if (TnxResult Result = CountRecords(*Old, Status.TotalRecs); !Result.Ok())
        return Finish(Result);

    // The new file keeps the table's password, or takes the default key of its new engine.
    TNxCryptKey Key;
    if (TnxResult Result = NxTableKey(NewDictionary.EncryptionEngine(), Old->Key().Password, Key);
        !Result.Ok())
        return Finish(Result);
    QString TemporaryPath;
    // The new file is created in the database folder, and its path comes back in TemporaryPath.
    if (TnxResult Result = TnxTableFile::CreateFile(
            FState->Folder, Old->TableName(), Key, NewDictionary, TemporaryPath);
        !Result.Ok())
        return Finish(Result);
    // The guard deletes the new file on every early return and is dismissed only after the file
    // has replaced the table.
    auto RemoveTemporary = qScopeGuard([&] { NxRemoveTableFile(TemporaryPath); });
    {
        // New is scoped so that this job's hold on the new file ends before the replace.
        std::shared_ptr<TnxTableFile> New;
        if (TnxResult Result = NxOpenDatabaseFile(FState, TemporaryPath, Password, New);
            !Result.Ok())
            return Finish(Result);
        // The whole copy runs in one transaction, so a failure leaves no partial rows before the
        // file is removed.
        if (TnxResult Result = New->Exec("BEGIN"); !Result.Ok())
            return Finish(Result);
        TnxResult Result = CopyTable(*Old, *New, Plan, Status, Callback);
        if (Result.Ok())
            Result = New->Exec("COMMIT");
        if (!Result.Ok()) {
            (void)New->Exec("ROLLBACK");
            return Finish(Result);
        }
    }
    // This job's hold on the old file is dropped before the file is overwritten.
    Old.reset();
    if (!NxReplaceFile(TemporaryPath, Path))
        return Finish(nxeWriteError);
    RemoveTemporary.dismiss();
    return Finish({});
}

TnxResult TnxDatabase::TablePack(
    const QString& Name, const QString& Password, const TnxTaskCallback& Callback)
{
    TnxTaskStatus Status;
    auto Finish = [&](TnxResult Result) { return FinishJob(Status, Callback, std::move(Result)); };
    QString Path;
    if (TnxResult Result = FindTable(Name, true, Path); !Result.Ok())
        return Finish(Result);
    // Jobs rewrite table files; an in-memory table has none.
    if (TnxMemoryTables::IsMemoryPath(Path))
        return Finish(nxeNotSupported);
    if (TnxResult Result = CheckUnused(Path); !Result.Ok())
        return Finish(Result);
    // The temporary file only reserves a unique name beside the table. Auto-removal is off and the
    // file is closed, so the scope guard alone decides when it is deleted.
    QTemporaryFile Temporary(FState->Folder + QStringLiteral("/.nxpack-XXXXXX"));
    Temporary.setAutoRemove(false);
    if (!Temporary.open())
        return Finish(nxeWriteError);
    const QString TemporaryPath = Temporary.fileName();
    Temporary.close();
    auto RemoveTemporary = qScopeGuard([&] { NxRemoveTableFile(TemporaryPath); });
    {
        std::shared_ptr<TnxTableFile> File;
        if (TnxResult Result = NxOpenDatabaseFile(FState, Path, Password, File); !Result.Ok())
            return Finish(Result);
        if (TnxResult Result = CountRecords(*File, Status.TotalRecs); !Result.Ok())
            return Finish(Result);
        // The packed copy is written beside the table, encrypted under the table's key (with a
        // salt of its own), and takes the table's place in one step.
        TnxQuery Vacuum(*File, "VACUUM INTO ?");
        if (!Vacuum.Prepared())
            return Finish(Vacuum.Error());
        Vacuum.Bind(1, TemporaryPath);
        // The offer is built before Run and ends with the block, so it is in place for the whole
        // VACUUM.
        const TNxCryptKeyOffer Offer(TemporaryPath, File->Key());
        if (TnxResult Result = Vacuum.Run(); !Result.Ok())
            return Finish(Result);
        // VACUUM copies every row in one statement, so progress jumps straight to the total.
        Status.RecsRead = Status.TotalRecs;
    }
    // The block has closed this job's connection before the packed copy replaces the table.
    if (!NxReplaceFile(TemporaryPath, Path))
        return Finish(nxeWriteError);
    RemoveTemporary.dismiss();
    return Finish({});
}

TnxResult TnxDatabase::TableEmpty(const QString& Name, const QString& Password)
{
    QString Path;
    if (TnxResult Result = FindTable(Name, true, Path); !Result.Ok())
        return Result;
    // Unlike the other jobs, this one works in place. It refuses only while cursors are open on
    // the path and does not reject in-memory tables.
    if (FState->Engine->OpenTables.HasCursors(Path))
        return nxeTableOpen;
    std::shared_ptr<TnxTableFile> File;
    if (TnxResult Result = NxOpenDatabaseFile(FState, Path, Password, File); !Result.Ok())
        return Result;
    // EndOperation runs whether or not BeginOperation succeeded.
    TnxResult Result = File->BeginOperation(0);
    if (Result.Ok()) {
        // The three steps run as one unit: rows go, every stream except INFO goes, and the AutoInc
        // counter restarts at 0. sqlite_sequence is left alone, so record numbers keep rising.
        Result = File->Atomically([&]() -> TnxResult {
            if (TnxResult Deleted = File->Exec("DELETE FROM " + File->QuotedTable()); !Deleted.Ok())
                return Deleted;
            if (TnxResult Deleted = File->Exec("DELETE FROM nx_streams WHERE name <> 'INFO'");
                !Deleted.Ok())
                return Deleted;
            return File->StoreAutoInc(0);
        });
        File->NoteWrite();
    }
    File->EndOperation();
    return Result;
}

TnxResult TnxDatabase::TableChangePassword(
    const QString& Name, const QString& OldPassword, const QString& NewPassword)
{
    QString Path;
    if (TnxResult Result = FindTable(Name, true, Path); !Result.Ok())
        return Result;
    // In-memory tables are rejected, and opening with OldPassword fails there if the old password
    // does not open the file.
    if (TnxMemoryTables::IsMemoryPath(Path))
        return nxeNotSupported;
    if (TnxResult Result = CheckUnused(Path); !Result.Ok())
        return Result;
    std::shared_ptr<TnxTableFile> File;
    if (TnxResult Result = NxOpenDatabaseFile(FState, Path, OldPassword, File); !Result.Ok())
        return Result;
    // The file was unused, so this connection is its only one.
    return File->ChangePassword(NewPassword);
}
