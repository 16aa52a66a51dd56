/*
 * Wraps one table of a database session, opened at once (omOpen) or attached so that it opens on
 * first use and closes after an idle interval (omAttach). Every public operation builds a TWork:
 * BeginWork stops the idle timer, opens the table if it is closed and no earlier open failed, and
 * counts nested work; EndWork restarts the timer once the outermost work ends. Reads fill a zeroed
 * buffer of kBatch records and pass each record to a callback through DeliverBatch, which releases
 * the record's dynamic parts afterwards. Failures are logged and returned as TReadResult, false or
 * an empty value.
 */
#include "ui/reports/TIdaFile.h"

#include "data/IdaFieldReferences.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "ui/reports/Progress.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Zeroed buffers of Count records of RecordSize bytes.
QByteArray RecordBuffer(int RecordSize, int Count)
{
    // A negative Count gives an empty buffer; the size is computed in qsizetype, so 65536-byte
    // records times 40000 do not overflow int.
    return QByteArray(qsizetype(RecordSize) * std::max(Count, 0), '\0');
}

// The table name as a quoted identifier of the engine's SQL.
QString QuotedName(const QString& Name)
{
    QString Quoted = Name;
    // Embedded quotes are doubled: ab"c becomes "ab""c".
    Quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

// True when Source's records may hold references that RecordNullDynFields releases.
bool HoldsReferences(IidaDataSource& Source)
{
    const TidaFieldsInfo Fields = Source.GetFieldsInfo();
    return std::any_of(Fields.begin(), Fields.end(), IdaFieldHoldsReference);
}

// Gives Read records of a batch to Proc in order and releases the dynamic parts of each, also of
// those left over when Stop (asked after each record) ends the batch or Proc fails; References
// (HoldsReferences) false: the records hold none to release. False when Stop ended it.
bool DeliverBatch(IidaDataSource& Source, char* Recs, int Size, int Read, const TRecReadProc& Proc,
    const std::function<bool()>& Stop, bool References = true)
{
    // Done counts records already handed to Proc; those from Done up to Read are the ones TRelease
    // releases when the batch ends early.
    int Done = 0;
    // Runs when the function leaves by a return or an exception and releases the records never
    // handed to Proc. It holds Done by reference, so it sees the count at the moment of leaving;
    // with References false its Read is 0 and it releases nothing.
    struct TRelease
    {
        IidaDataSource& Source;
        char* Recs;
        int Size;
        const int& Done;
        int Read;
        ~TRelease()
        {
            for (int I = Done; I < Read; ++I)
                Source.RecordNullDynFields(Recs + qsizetype(I) * Size);
        }
    } Release {Source, Recs, Size, Done, References ? Read : 0};
    while (Done < Read) {
        void* Rec = Recs + qsizetype(Done) * Size;
        // Done moves past the record before Proc runs, so a record whose Proc throws is released
        // by TReleaseOne alone, not a second time by TRelease. Example: Read 5 and Stop true after
        // the third record: records 0 to 2 are released one by one, records 3 and 4 by TRelease.
        ++Done;
        struct TReleaseOne
        {
            IidaDataSource& Source;
            void* Rec;
            ~TReleaseOne()
            {
                if (Rec != nullptr)
                    Source.RecordNullDynFields(Rec);
            }
        } ReleaseOne {Source, References ? Rec : nullptr};
        Proc(Rec);
        // An empty Stop never ends the batch.
        if (Stop && Stop())
            return false;
    }
    return true;
}

}  // namespace

// One unit of work: keeps the table open and the idle close stopped while it lives.
class TIdaFile::TWork
{
public:
    // Every public operation below builds one of these for its whole body, so the table is open
    // during it and the idle close cannot interrupt it.
    explicit TWork(TIdaFile& File) : FFile(File) { FFile.BeginWork(); }
    ~TWork() { FFile.EndWork(); }
    TWork(const TWork&) = delete;
    TWork& operator=(const TWork&) = delete;

private:
    TIdaFile& FFile;
};

TIdaFile::TIdaFile(std::shared_ptr<IidaSession> Session, const QString& DatabaseName,
    const QString& TableName, const QString& Password, const TidaFields& Fields,
    const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    const TidaTableOpenOptions& OpenOptions, TIdaOpenMode OpenMode)
    : FSession(std::move(Session))
    , FDatabaseName(DatabaseName)
    , FTableName(TableName)
    , FPassword(Password)
    , FFields(Fields)
    , FIndices(Indices)
    , FTableInfo(TableInfo)
    , FOpenOptions(OpenOptions)
    , FOpenMode(OpenMode)
{
    // In omOpen mode the interval is 0, which EndWork takes as no idle close: the table stays open
    // until Close.
    FTimer.setInterval(OpenMode == omAttach ? kIdleCloseMs : 0);
    connect(&FTimer, &QTimer::timeout, this, &TIdaFile::OnTimerIntervalElapsed);
    // Attaching opens no table; it only asks whether the table exists, and the database opened for
    // that question is released at the end of the block. A missing session or database name gives
    // false.
    if (OpenMode == omAttach) {
        std::shared_ptr<IidaDatabase> Database;
        if (FSession && !FDatabaseName.isEmpty())
            Database = FSession->DatabaseOpen(FDatabaseName);
        FTableExists = Database && Database->TableExists(FTableName);
    } else {
        // A failed open throws here; Open turns that into Error and a null pointer.
        CheckIdaError(OpenInternal());
        FTableExists = true;
    }
}

TIdaFile::~TIdaFile()
{
    Close();
}

std::shared_ptr<TIdaFile> TIdaFile::Open(std::shared_ptr<IidaSession> Session,
    const QString& DatabaseName, const QString& TableName, const QString& Password,
    const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    const TidaTableOpenOptions& OpenOptions, TIdaError& Error)
{
    // Error is reset first, so no earlier error is left standing after a successful open.
    Error = EmptyIdaError;
    try {
        return std::make_shared<TIdaFile>(std::move(Session), DatabaseName, TableName, Password,
            Fields, Indices, TableInfo, OpenOptions, omOpen);
    } catch (const std::exception& E) {
        Error = ExceptionToIdaError(E);
        return nullptr;
    }
}

std::shared_ptr<TIdaFile> TIdaFile::Attach(std::shared_ptr<IidaSession> Session,
    const QString& DatabaseName, const QString& TableName, const QString& Password,
    const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    const TidaTableOpenOptions& OpenOptions)
{
    return std::make_shared<TIdaFile>(std::move(Session), DatabaseName, TableName, Password,
        Fields, Indices, TableInfo, OpenOptions, omAttach);
}

TIdaError TIdaFile::OpenInternal()
{
    // Opening is refused while a table is open or the idle timer runs; BeginWork stops the timer
    // before it calls this.
    if (FTable) {
        WriteLog(mtErr, QStringLiteral("TidaFile.Open_Internal: FTable <> NIL"));
        return idaTblOpened;
    }
    if (FTimer.isActive()) {
        WriteLog(mtErr, QStringLiteral("TidaFile.Open_Internal: FTimer.Enabled"));
        return idaError;
    }
    if (FDatabaseName.isEmpty()) {
        WriteLog(mtErr, QStringLiteral("TidaFile.Open_Internal: FDatabaseName = \"\""));
        return idaDbInvalidName;
    }
    if (FTableName.isEmpty()) {
        WriteLog(mtErr, QStringLiteral("TidaFile.Open_Internal: FTableName = \"\""));
        return idaTblInvalidName;
    }
    if (!FSession) {
        WriteLog(mtErr, QStringLiteral("TidaFile.Open_Internal (%1->%2; session is nil)")
                            .arg(FDatabaseName, FTableName));
        return idaSessNotFound;
    }
    try {
        std::shared_ptr<IidaDatabase> Database = FSession->DatabaseOpen(FDatabaseName);
        if (!Database)
            return FSession->GetLastError();
        // The table is opened with two callbacks: the first ignores what it is given, the second
        // answers true to every call.
        std::shared_ptr<IidaTable> Table = Database->TableOpen(FTableName, FPassword, FFields,
            FIndices, FTableInfo, FOpenOptions,
            [](const void*, int, const QString&, TidaValue&) {},
            [](const QString&, const QString&, const QString&, const QString&, TVersion) {
                return true;
            });
        if (!Table)
            return Database->GetLastError();
        // FTable is set only after a successful open, so on any failure it stays empty and the
        // returned error says why.
        FTable = std::move(Table);
        return idaNone;
    } catch (const std::exception& E) {
        FTable.reset();
        return ExceptionToIdaError(E);
    }
}

void TIdaFile::BeginWork()
{
    FTimer.stop();
    // An open is tried only while FOpenResult holds no error, so a failed open is not repeated by
    // later work. The count rises anyway, which keeps EndWork balanced when no table opened.
    if (!FTable && FOpenResult.Number == idaNone)
        FOpenResult = OpenInternal();
    ++FInWork;
}

void TIdaFile::EndWork()
{
    if (FInWork <= 0) {
        WriteLog(mtErr, QStringLiteral("TidaFile.EndWork: FInWork <= 0 in table ") + FTableName);
        return;
    }
    --FInWork;
    FLastUse = Now();
    // Only the outermost work starts the idle countdown, and only in omAttach mode, where the
    // interval is nonzero.
    if (FInWork == 0 && FTimer.interval() != 0)
        FTimer.start();
}

void TIdaFile::OnTimerIntervalElapsed()
{
    // A timeout during work is logged and leaves the table open.
    if (FInWork > 0) {
        WriteLog(mtErr,
            QStringLiteral("TidaFile.OnTimerIntervalElapsed: FInWork > 0 in table ") + FTableName);
        return;
    }
    if (FTable) {
        FTable->Close();
        FTable.reset();
    }
}

void TIdaFile::Close()
{
    FTimer.stop();
    if (FTable) {
        FTable->Close();
        FTable.reset();
    }
}

TReadResult TIdaFile::ReadRecords(TProgressMode Progress, const QString& ProgressCaption,
    const std::shared_ptr<IidaDataSource>& Source, const QString& Filter, bool WithBlobs,
    TidaTableReadingDirection Direction, const TRecReadProc& Proc)
{
    if (!Source)
        return lrError;
    const int Size = Source->GetRecordSize();
    // The buffer is reused for each batch; DeliverBatch releases each record's dynamic parts
    // before the next RecordsRead overwrites it.
    QByteArray Buffer = RecordBuffer(Size, kBatch);
    bool Filtered = false;
    TReadResult Result = lrOK;
    try {
        if (!Filter.isEmpty())
            Filtered = Source->FilterApply(QStringLiteral("ReadRecords"), Filter);
        // Declared before Level, so on leaving, the progress level closes first and the filter is
        // removed afterwards; a filter that FilterApply did not apply is not removed.
        struct TRemoveFilter
        {
            IidaDataSource& Source;
            bool& Filtered;
            ~TRemoveFilter()
            {
                if (Filtered)
                    Source.FilterRemove(QStringLiteral("ReadRecords"));
            }
        } RemoveFilter {*Source, Filtered};
        // The level takes the source's record count as its steps; each batch then adds the records
        // it gave.
        TProgressLevel Level(Progress, Source->GetRecordCount(), ProgressCaption);
        const bool References = HoldsReferences(*Source);
        if (Direction == rdForward)
            Source->First();
        else
            Source->Last();
        for (;;) {
            int Read = 0;
            const bool More = Source->RecordsRead(Buffer.data(), kBatch, Read, WithBlobs, Direction);
            // An interrupt ends the reading at the record it follows; the bar moves by the
            // records given at the batch's end, which spares the window a repaint per record.
            std::int64_t Given = 0;
            const bool Complete = DeliverBatch(
                *Source, Buffer.data(), Size, Read, Proc,
                [&Given] {
                    ++Given;
                    // ProgressCanceled also waits here while a stop question of the run is open,
                    // so reading pauses after the current record until the user has answered.
                    return ProgressCanceled();
                },
                References);
            if (Given > 0)
                ProgressStep(Given, false);
            if (!Complete)
                Result = lrAbort;
            // A batch of zero records with more to come simply reads again.
            if (Result == lrAbort || !More)
                break;
        }
    } catch (const std::exception& E) {
        WriteLog(mtErr, QStringLiteral("TidaDataSource.ReadRecords: %1 (%2)")
                            .arg(QString::fromUtf8(E.what()), IdaFullNameText(Source->GetFullName())));
        // An exception from the source, Proc or the progress window ends the reading with lrError;
        // the level and the filter are still undone by their destructors.
        return lrError;
    }
    return Result;
}

TReadResult TIdaFile::ReadRecords(TProgressMode Progress, const QString& ProgressCaption,
    const QString& Filter, bool WithBlobs, TidaTableReadingDirection Direction,
    const TRecReadProc& Proc)
{
    try {
        TWork Work(*this);
        if (!FTable)
            return lrError;
        // The primary index is activated first, so the records come in its order.
        FTable->ActivatePrimaryIndex();
        return ReadRecords(Progress, ProgressCaption, FTable, Filter, WithBlobs, Direction, Proc);
    } catch (const std::exception& E) {
        WriteLog(mtErr, QStringLiteral("TIdaFile.Records: %1 (%2)")
                            .arg(QString::fromUtf8(E.what()), IdaFullNameText(GetFullName())));
        return lrError;
    }
}

TReadResult TIdaFile::ReadRecordsSql(const QString& SQLCondition, int Limit, int TimeOut,
    const TRecReadProc& ReadProc)
{
    std::shared_ptr<IidaQuery> Query;
    {
        // The work ends with this block, so in omAttach mode the table may be idle-closed while
        // the query's results, which need only the query, are still being read.
        TWork Work(*this);
        if (!FTable)
            return lrError;
        QString Condition = SQLCondition;
        // The test ignores case and finds WHERE anywhere in the text. Example: "Id > 5" with Limit
        // 10 gives SELECT TOP 10 Source.* FROM "Name" AS Source WHERE Id > 5.
        if (!Condition.isEmpty() && !Condition.toUpper().contains(QStringLiteral("WHERE")))
            Condition = QStringLiteral("WHERE ") + Condition;
        const QString LimitClause = Limit > 0 ? QStringLiteral("TOP %1").arg(Limit) : QString();
        // The engine binds every literal of the condition and runs one SELECT only.
        const QString Sql = QStringLiteral("SELECT %1 Source.* FROM %2 AS Source %3")
                                .arg(LimitClause, QuotedName(FTableName), Condition);
        std::shared_ptr<IidaDatabase> Database = FTable->GetDatabase();
        if (Database)
            Query = Database->ExecQuery(FPassword, Sql, static_cast<std::uint32_t>(std::max(TimeOut, 0)));
    }
    if (!Query)
        return lrError;
    const int Size = Query->GetRecordSize();
    QByteArray Buffer = RecordBuffer(Size, kBatch);
    Query->First();
    for (;;) {
        int Read = 0;
        const bool More = Query->RecordsRead(Buffer.data(), kBatch, Read, true, rdForward);
        // No Stop and no progress: every record of the query is delivered, and the result is lrOK
        // once the query ran.
        DeliverBatch(*Query, Buffer.data(), Size, Read, ReadProc, {});
        if (!More)
            break;
    }
    return lrOK;
}

bool TIdaFile::FindOne(const QString& Text, TWizardFind Find, const QString& LinkIndex,
    int MaxCount, bool WithBlobs, const TRecReadProc& ReadProc)
{
    TidaValues From;
    TidaValues To;
    switch (Find) {
    case wfEqualNumber: {
        // FTable is used unchecked; FindText calls this only with the table open.
        const int Index = FTable->IndexIndex(LinkIndex);
        if (Index < 0)
            return false;
        const QStringList Parts = Text.split(QLatin1Char('/'));
        // Neither an empty text nor more parts than the index has fields (at most four) is a key.
        if (Text.isEmpty() || Parts.size() > 4 || Parts.size() > FTable->GetIndexFieldCount(Index))
            return false;
        for (const QString& Part : Parts) {
            // Parsing with defaults 0 and 1 tells a number from text: a part that does not parse
            // yields each default, so the two differ. Example: "12/7" gives the key 12, 7; "12/x"
            // is refused.
            const std::int64_t Value = DecStrToInt64Def(Part, 0);
            if (Value != DecStrToInt64Def(Part, 1))
                return false;  // not a number
            From.push_back(TidaValue(static_cast<long long>(Value)));
        }
        To = From;
        break;
    }
    case wfEqualText:
        From = {TidaValue(Text)};
        To = From;
        break;
    case wfStartText:
        From = {TidaValue(Text)};
        // The range runs from Text to Text with "ŽŽŽ" appended.
        To = {TidaValue(Text + QStringLiteral("ŽŽŽ"))};
        break;
    case wfNone:
        return false;
    }
    // The index is set before the range, which applies to the active index.
    FTable->SetActiveIndex(LinkIndex);
    if (!FTable->RangeApplyF(From, To))
        return false;
    // Once the range is applied it is cleared however the function leaves, also by an exception
    // from RecordsRead or ReadProc.
    struct TClearRange
    {
        IidaTable& Table;
        ~TClearRange() { Table.RangeClear(); }
    } ClearRange {*FTable};
    const int Size = FTable->GetRecordSize();
    QByteArray Buffer = RecordBuffer(Size, MaxCount);
    // A MaxCount of zero or less reads nothing and still reports success.
    if (MaxCount <= 0)
        return true;
    FTable->First();
    int Read = 0;
    // One read of at most MaxCount records; whatever follows is not read.
    FTable->RecordsRead(Buffer.data(), MaxCount, Read, WithBlobs, rdForward);
    DeliverBatch(*FTable, Buffer.data(), Size, Read, ReadProc, {});
    return true;
}

TReadResult TIdaFile::FindText(const QString& Text, TWizardFind Find, const QString& LinkIndex,
    int MaxCount, bool WithBlobs, const TRecReadProc& ReadProc)
{
    TWork Work(*this);
    if (!FTable)
        return lrError;
    try {
        // FindOne's false for a text that is no key is not passed on: such a search gives lrOK
        // with no records.
        FindOne(Text, Find, LinkIndex, MaxCount, WithBlobs, ReadProc);
        return lrOK;
    } catch (const std::exception& E) {
        WriteLog(mtErr, QStringLiteral("TIdaFile.FindText: %1 (%2)")
                            .arg(QString::fromUtf8(E.what()), IdaFullNameText(GetFullName())));
        // The failure is also kept in FOpenResult, which BeginWork checks before any later open.
        FOpenResult = idaError;
        return lrError;
    }
}

TReadResult TIdaFile::FindText(const QString& Text, const TWizardFields& Wizards, int MaxCount,
    bool WithBlobs, const TRecReadProc& ReadProc)
{
    // Each searching wizard runs in turn with the same ReadProc, so a record found by several is
    // delivered once for each; the first result other than lrOK ends the loop.
    for (const TWizardField& Wizard : Wizards) {
        if (Wizard.Find == wfNone)
            continue;
        const TReadResult Result = FindText(Text, Wizard.Find, Wizard.LinkIndex, MaxCount, WithBlobs, ReadProc);
        if (Result != lrOK)
            return Result;
    }
    return lrOK;
}

bool TIdaFile::RecordExists(const void* Rec)
{
    TWork Work(*this);
    // Seek only positions on the key in Rec; RecordRead below fills Rec through RecordFind.
    return FTable && FTable->Seek(Rec, true, 0, rdForward);
}

bool TIdaFile::RecordRead(void* Rec)
{
    TWork Work(*this);
    return FTable && FTable->RecordFind(Rec, true, 0);
}

bool TIdaFile::RecordWrite(const void* Rec)
{
    TWork Work(*this);
    return FTable && FTable->RecordWrite(Rec);
}

bool TIdaFile::RecordsAdd(const void* Recs, int RecCount)
{
    TWork Work(*this);
    if (!FTable)
        return false;
    // A zero or negative count succeeds without writing, but only while the table is open.
    return RecCount <= 0 || FTable->RecordsAdd(Recs, RecCount);
}

bool TIdaFile::RecordDelete(const void* Rec)
{
    TWork Work(*this);
    // The record is found by its key first; RecordDelete then deletes the current one.
    return FTable && FTable->Seek(Rec, true, 0, rdForward) && FTable->RecordDelete();
}

void TIdaFile::RecordNull(void* Rec)
{
    TWork Work(*this);
    if (FTable)
        FTable->RecordNull(Rec);
}

bool TIdaFile::Clear()
{
    TWork Work(*this);
    return FTable && FTable->Clear();
}

int TIdaFile::RecordSize()
{
    TWork Work(*this);
    return FTable ? FTable->GetRecordSize() : 0;
}

int TIdaFile::RecordCount()
{
    TWork Work(*this);
    return FTable ? FTable->GetRecordCount() : 0;
}

TidaTableInfo TIdaFile::GetTableInfo()
{
    TWork Work(*this);
    return FTable ? FTable->GetTableInfo() : TidaTableInfo {};
}

void TIdaFile::SetTableInfo(const TidaTableInfo& Value)
{
    TWork Work(*this);
    if (FTable)
        FTable->SetTableInfo(Value);
}

TidaTableStateOptions TIdaFile::GetStateOptions()
{
    TWork Work(*this);
    return FTable ? FTable->GetStateOptions() : TidaTableStateOptions {};
}

TVersion TIdaFile::GetAuthenticVersion()
{
    TWork Work(*this);
    return FTable ? FTable->GetAuthenticVersion() : TVersion {};
}

QString TIdaFile::GetAppData(const QString& Name)
{
    TWork Work(*this);
    return FTable ? FTable->GetAppData(Name) : QString();
}

void TIdaFile::SetAppData(const QString& Name, const QString& Value)
{
    TWork Work(*this);
    if (FTable)
        FTable->SetAppData(Name, Value);
}

std::shared_ptr<IidaDataSource> TIdaFile::GetDataSource()
{
    TWork Work(*this);
    // The returned pointer shares the table, but the work ends on return, so in omAttach mode the
    // idle timer may close the table later.
    return FTable;
}

QString TIdaFile::GetSessionName() const
{
    return FSession ? FSession->GetName() : QString();
}

TIdaError TIdaFile::GetLastError()
{
    // While the table is open, its own last error; otherwise the result of the last open attempt.
    return FTable ? FTable->GetLastError() : FOpenResult;
}

QString TIdaFile::GetLastErrorStr()
{
    return FTable ? FTable->GetLastErrorText() : IdaErrorText(FOpenResult);
}
