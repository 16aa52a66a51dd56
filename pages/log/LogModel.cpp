#include "pages/log/LogModel.h"

#include "console/soap/AnswerFields.h"

#include "console/TlxSession.h"
#include "console/soap/ControllerFactory.h"
#include "data/IdaInterfaces.h"
#include "foundation/Exception.h"
#include "pages/log/LumerixLogTable.h"
#include "pages/shared/ConnectionDatabase.h"
#include "pages/shared/DownloadBatch.h"
#include "platform/soap/SoapCallWait.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

#include <QByteArray>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// Field positions of the table's record.
enum TLogField { lfNumber, lfModule, lfMsgType, lfProject, lfThreadId, lfTime, lfMsg };

const TMarkup kNotAdvancing = "Server poslal zprávy, jejichž čísla nenavazují na stažené zprávy.";

// The record buffers of Count messages; their reference slots are released when it goes.
class TRecordBlock
{
public:
    TRecordBlock(IidaDataSource& Source, int Count)
        : FSource(Source)
        , FSize(Source.GetRecordSize())
        , FData(qsizetype(FSize) * Count, '\0')
        , FCount(Count)
    {
    }
    ~TRecordBlock()
    {
        for (int Index = 0; Index < FCount; ++Index)
            FSource.RecordNull(At(Index));
    }
    TRecordBlock(const TRecordBlock&) = delete;
    TRecordBlock& operator=(const TRecordBlock&) = delete;

    void* At(int Index) { return FData.data() + qsizetype(Index) * FSize; }
    void* Data() { return FData.data(); }

private:
    IidaDataSource& FSource;
    int FSize;
    QByteArray FData;
    int FCount;
};

// How a fetched batch went.
enum class TFetchOutcome {
    foAdvanced,  // it brought messages past the newest received one
    foEnded,  // the server has no more
    foFailed,  // the call failed or the batch was damaged
    foStalled,  // it brought none past the newest received one
};

// One batch as the download takes it: the messages it brought past the newest received one and
// below the file's bound (the server file's Count), in rising order, and how it went.
struct TFetched
{
    TLumerixLogRecs1 Messages;
    TFetchOutcome Outcome = TFetchOutcome::foAdvanced;
};

// Keeps the messages of Batch past the newest received one (From is the number after it) and
// below Below, and moves From past them: a batch that brings none would be asked for again and
// again. Messages at or past the bound were written after the download began; the next download
// brings them.
TFetched Sift(const TLumerixLogRecs1& Batch, std::int64_t& From, std::int64_t Below)
{
    TFetched Fetched;
    if (Batch.empty()) {
        Fetched.Outcome = TFetchOutcome::foEnded;
        return Fetched;
    }
    if (AppendRising(Batch, From, Below, Fetched.Messages) == 0) {
        Fetched.Outcome
            = AllPastBound(Batch, Below) ? TFetchOutcome::foEnded : TFetchOutcome::foStalled;
        return Fetched;
    }
    From = std::int64_t(Fetched.Messages.back().Number) + 1;
    return Fetched;
}

// The batch of the server's log from From on, asked for and read on a call thread: into Batch,
// when the job has ended without a failure. Throws on a failed call or a damaged batch.
void ReadBatchInto(LumerixController& Server, TCID Id, const QString& Auth, std::int32_t From, TLumerixLogRecs1& Batch)
{
    const auto Answer = Server.LogDownload(Id, Auth, From);
    try {
        Batch = ReadLogBatch(Answer);
    } catch (const EDownloadBatchError& Error) {
        ThrowUnreadableBatch(QStringLiteral("LogDownload"), Error);
    }
}

TLumerixLogRecs1 ReadBatch(const TlxSession& Session, std::int32_t From)
{
    return Session.Fetch([From](LumerixController& Server, TCID Id, const QString& Auth) {
        TLumerixLogRecs1 Batch;
        ReadBatchInto(Server, Id, Auth, From, Batch);
        return Batch;
    });
}

// The batches of a download from From on, asked for one after another by one job on a call thread
// while the download writes the ones before: each batch is asked for as soon as the one before it
// has been read, so that the calls go on during a write. The job keeps at most about a write block
// of messages that the download has not taken yet, so the memory held stays bounded; it stops
// after a batch that ends the download (the server has no more, a batch that does not advance,
// the file's bound reached, the user's interrupt), and a failed call or a damaged batch ends it
// with that failure. Dropped, the job stops and its call under way is abandoned.
class TBatchStream
{
public:
    TBatchStream(const TlxSession& Session, std::int64_t From, std::int64_t Below)
        : FServer(Session.Lumerix())
    {
        KeepLimit();
        try {
            FJob = Session.StartFetch(
                [Shared = FShared, From, Below, Starter = std::this_thread::get_id()](
                    LumerixController& Server, TCID Id, const QString& Auth) mutable {
                    const auto Done = qScopeGuard([&Shared] { Shared->Put(nullptr, true); });
                    // A job run at once, on the starter's own thread, has nobody taking its
                    // batches while it runs: it keeps them all.
                    const bool Bounded = std::this_thread::get_id() != Starter;
                    for (;;) {
                        TLumerixLogRecs1 Batch;
                        {
                            // Each call waits as long as a call the download made now would.
                            const TControllerCallTimeout Limit(&Server, Shared->Limit(), u"LogDownload");
                            ReadBatchInto(Server, Id, Auth, std::int32_t(From), Batch);
                        }
                        TFetched Fetched = Sift(Batch, From, Below);
                        const bool More = Fetched.Outcome == TFetchOutcome::foAdvanced
                            && From < Below && !ProgressCanceled();
                        if (!Shared->Put(&Fetched, !More) || !More
                            || (Bounded && !Shared->WaitForRoom()))
                            return;
                    }
                });
        } catch (const ECallDropped&) {
            throw;
        } catch (...) {
            FError = std::current_exception();
        }
    }
    ~TBatchStream() { FShared->Stop(); }  // FJob's end then abandons the call under way
    TBatchStream(const TBatchStream&) = delete;
    TBatchStream& operator=(const TBatchStream&) = delete;

    // Waits for the next batch; throws what the job's call or reading threw (ECallDropped for a
    // task ended meanwhile or a job aborted).
    TFetched Receive()
    {
        if (FError)
            std::rethrow_exception(FError);
        KeepLimit();
        for (;;) {
            bool Ended = false;
            if (std::optional<TFetched> Next = FShared->Take(Ended))
                return std::move(*Next);
            if (Ended)
                break;
            TNextBatch Waiting(FShared);
            WaitForSoapCall(Waiting, true);
        }
        // The job ended without a batch more: its failure tells why.
        FJob.Wait();
        throw ECallDropped();
    }

private:
    struct TShared
    {
        // Hands a batch to the download (none: the job ends) and wakes its wait; Last says that
        // the job asks for nothing more. False once the download has dropped the stream.
        bool Put(TFetched* Fetched, bool Last)
        {
            std::function<void()> Wake;
            {
                const std::lock_guard Lock(Mutex);
                if (Stopped)
                    return false;
                if (Fetched) {
                    Held += Fetched->Messages.size();
                    Ready.push_back(std::move(*Fetched));
                }
                Ended = Ended || Last;
                Wake = std::exchange(Notify, nullptr);
            }
            if (Wake)
                Wake();
            return true;
        }
        // Waits while the download has a write block or more to take; false once it has dropped
        // the stream.
        bool WaitForRoom()
        {
            std::unique_lock Lock(Mutex);
            Room.wait(Lock, [this] { return Stopped || Held < std::size_t(kLogWriteBlock); });
            return !Stopped;
        }
        // The next batch; none, with Over telling whether the job has ended, when there is none
        // yet.
        std::optional<TFetched> Take(bool& Over)
        {
            std::optional<TFetched> Next;
            {
                const std::lock_guard Lock(Mutex);
                Over = Ended;
                if (Ready.empty())
                    return Next;
                Next = std::move(Ready.front());
                Ready.pop_front();
                Held -= Next->Messages.size();
            }
            Room.notify_all();
            return Next;
        }
        void SetLimit(int Ms)
        {
            const std::lock_guard Lock(Mutex);
            LimitMs = Ms;
        }
        int Limit()
        {
            const std::lock_guard Lock(Mutex);
            return LimitMs;
        }
        void Stop()
        {
            {
                const std::lock_guard Lock(Mutex);
                Stopped = true;
                Notify = nullptr;
            }
            Room.notify_all();
        }

        std::mutex Mutex;
        std::condition_variable Room;  // the download took a batch, or dropped the stream
        std::deque<TFetched> Ready;  // received, not taken yet
        std::size_t Held = 0;  // the messages of Ready
        bool Ended = false;  // the job has put its last batch or ended
        bool Stopped = false;  // the download dropped the stream
        std::function<void()> Notify;  // the download's wait for the next batch
        int LimitMs = 0;  // how long the job's next call may take
    };

    // The limit that a call of the download made now has (a shorter one set around the download
    // meanwhile included), for the job's next calls.
    void KeepLimit()
    {
        if (FServer)
            FShared->SetLimit(ControllerCallLimitMs(FServer, u"LogDownload"));
    }

    // The download's wait for the next batch, or for the job's end, as a call's wait.
    class TNextBatch : public TSoapPendingCall
    {
    public:
        explicit TNextBatch(std::shared_ptr<TShared> Shared)
            : FShared(std::move(Shared))
        {
        }
        void WhenFinished(std::function<void()> Notify) override
        {
            {
                const std::lock_guard Lock(FShared->Mutex);
                if (FShared->Ready.empty() && !FShared->Ended) {
                    FShared->Notify = std::move(Notify);
                    return;
                }
            }
            Notify();
        }
        // A task ended while it waited: the job stops.
        void Abort() override { FShared->Stop(); }

    private:
        std::shared_ptr<TShared> FShared;
    };

    const LumerixController* FServer;
    std::shared_ptr<TShared> FShared = std::make_shared<TShared>();
    TControllerJob FJob;
    std::exception_ptr FError;  // the job could not start
};

}  // namespace

QString LogTimeText(TDateTime Time)
{
    // Counted in whole milliseconds, rounded: a time kept as a double lies a little below or
    // above the millisecond it stands for.
    const auto Total = std::int64_t(std::llround(Time.Value * 86400000.0));
    const auto Day = Total >= 0 ? Total / 86400000 : -((-Total + 86399999) / 86400000);
    const std::int64_t InDay = Total - Day * 86400000;
    const auto Digits = [](std::int64_t Value, int Width) {
        return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
    };
    return DateToStr(TDateTime(double(Day))) + u' ' + Digits(InDay / 3600000, 2) + u':'
        + Digits(InDay / 60000 % 60, 2) + u':' + Digits(InDay / 1000 % 60, 2) + u':'
        + Digits(InDay % 1000, 3);
}

int LogCellImage(int FieldIndex, TMsgType MsgType, const QString& Msg)
{
    if (FieldIndex == lfMsgType) {
        switch (MsgType) {
        case mtSec:
            return 202;
        case mtErr:
            return 157;
        case mtWrn:
            return 491;
        case mtInf:
            return 40;
        case mtDbg:
            return 0;
        }
        return -1;
    }
    if (FieldIndex == lfMsg) {
        if (Msg.compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0)
            return 347;
        if (Msg.compare(QLatin1String("Stop"), Qt::CaseInsensitive) == 0)
            return 345;
    }
    return -1;
}

TLogModel::TLogModel(const TlxSession& Session, std::shared_ptr<IidaManager> Ida, QString ConnectionName)
    : FSession(Session)
    , FIda(std::move(Ida))
    , FConnectionName(std::move(ConnectionName))
{
}

TLogModel::~TLogModel() = default;

QString TLogModel::DatabaseName() const
{
    return ConnectionFolderName(FConnectionName);
}

bool TLogModel::Open()
{
    Close();
    FLocked = false;
    if (!FIda)
        return false;
    // The log shares the connection's local database with the telemetry.
    try {
        EnsureConnectionDatabase(*FIda, FConnectionName);
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
        return false;
    }
    return OpenTable();
}

void TLogModel::Close()
{
    if (FTable)
        FTable->Close();
    FTable.reset();
}

TidaStoredProcedure TLogModel::StoredProc()
{
    return [](const void*, int FieldIndex, const QString&, TidaValue& Value) {
        if (FieldIndex == lfModule)
            Value = TidaValue(LogModuleName(static_cast<TLumerixLogModule>(Value.AsInteger())));
        else if (FieldIndex == lfMsgType)
            Value = TidaValue(LogMsgTypeSign(static_cast<TMsgType>(Value.AsInteger())));
    };
}

bool TLogModel::OpenTable()
{
    FTable = FIda->TableOpen(FIda->GetDefaultSession(), DatabaseName(), kLogTableName, QString(),
        LogTableFields(), LogTableIndices(), LogTableInfo(), LogTableOptions(), StoredProc(), {});
    if (FTable)
        return true;
    // Why, before the look for another program's lock asks the manager anew (and so clears it).
    const TIdaError Error = FIda->GetLastError();
    if (!ToldLocked())
        TellLocalTableOpenError(*FIda, DatabaseName(), kLogTableName, Error);
    return false;
}

void TLogModel::DropTable()
{
    FIda->TableDelete(FIda->GetDefaultSession(), DatabaseName(), kLogTableName);
}

bool TLogModel::Renew(std::int32_t FileMark)
{
    Close();
    DropTable();
    if (!OpenTable())
        return false;
    FTable->SetComment(QString::number(FileMark));
    if (!FTable->Clear()) {
        if (!ToldLocked())
            MessageError(MessageText(FTable->GetLastErrorText()));
        Close();
        return false;
    }
    return true;
}

bool TLogModel::FileInfo(qint32& FileMark, qint32& Count) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.LogFileInfo(Id, Auth, FileMark, Count);
        CheckFileInfoCount(QStringLiteral("LogFileInfo"), Count);
    });
}

std::int32_t TLogModel::StoredFileMark() const
{
    bool Ok = false;
    const int Mark = FTable->GetComment().toInt(&Ok);
    return Ok ? Mark : 0;
}

TLumerixLogRec TLogModel::RecordOf(IidaDataSource& Source, const void* Rec)
{
    TLumerixLogRec Message;
    Message.Number = Source.GetTrueValue(Rec, lfNumber).AsInteger();
    Message.Module = static_cast<TLumerixLogModule>(Source.GetTrueValue(Rec, lfModule).AsInteger());
    Message.MsgType = static_cast<TMsgType>(Source.GetTrueValue(Rec, lfMsgType).AsInteger());
    Message.Project = Source.GetTrueValue(Rec, lfProject).AsString();
    Message.ThreadId = static_cast<std::uint32_t>(Source.GetTrueValue(Rec, lfThreadId).AsInt64());
    Message.Time = Source.GetTrueValue(Rec, lfTime).AsDateTime();
    Message.Msg = Source.GetTrueValue(Rec, lfMsg).AsString();
    return Message;
}

void TLogModel::FillRecord(IidaDataSource& Source, void* Rec, const TLumerixLogRec& Message)
{
    Source.SetValue(Rec, lfNumber, TidaValue(Message.Number));
    Source.SetValue(Rec, lfModule, TidaValue(int(Message.Module)));
    Source.SetValue(Rec, lfMsgType, TidaValue(int(Message.MsgType)));
    Source.SetValue(Rec, lfProject, TidaValue(Message.Project));
    Source.SetValue(Rec, lfThreadId, TidaValue(Message.ThreadId));
    Source.SetValue(Rec, lfTime, TidaValue(Message.Time));
    Source.SetValue(Rec, lfMsg, TidaValue(Message.Msg));
}

bool TLogModel::ReadEdge(bool Last, std::optional<TLumerixLogRec>& Found) const
{
    Found.reset();
    if (!FTable)
        return true;
    TRecordBlock Rec(*FTable, 1);
    Last ? FTable->Last() : FTable->First();
    if (FTable->RecordRead(Rec.Data(), false)) {
        Found = RecordOf(*FTable, Rec.Data());
        return true;
    }
    // An empty table and one that cannot be read fail alike; a table whose file another program
    // holds is no empty one.
    return !ToldLocked();
}

std::optional<TLumerixLogRec> TLogModel::FirstRecord() const
{
    std::optional<TLumerixLogRec> Found;
    ReadEdge(false, Found);
    return Found;
}

std::optional<TLumerixLogRec> TLogModel::LastRecord() const
{
    std::optional<TLumerixLogRec> Found;
    ReadEdge(true, Found);
    return Found;
}

std::optional<TLumerixLogRec> TLogModel::SeekTime(IidaDataSource& Cursor, TDateTime Time)
{
    std::optional<TLumerixLogRec> Found;
    Cursor.SetActiveIndex(QStringLiteral("Time"));
    if (Cursor.SeekF({TidaValue(Time)}, false)) {
        TRecordBlock Rec(Cursor, 1);
        if (Cursor.RecordRead(Rec.Data(), false))
            Found = RecordOf(Cursor, Rec.Data());
    }
    Cursor.ActivatePrimaryIndex();
    return Found;
}

bool TLogModel::WriteRecords(const TLumerixLogRecs1& Messages)
{
    const int Count = int(Messages.size());
    TRecordBlock Recs(*FTable, Count);
    for (int Index = 0; Index < Count; ++Index)
        FillRecord(*FTable, Recs.At(Index), Messages[std::size_t(Index)]);
    return FTable->RecordsAdd(Recs.Data(), Count);
}

bool TLogModel::ToldLocked() const
{
    const bool Held = TellTableLocked(*FIda, DatabaseName(), kLogTableName);
    FLocked = FLocked || Held;
    return Held;
}

bool TLogModel::WriteFailed() const
{
    if (ToldLocked())
        return true;
    ProgressError("Chyba při zápisu záznamů: " + MessageText(FTable->GetLastErrorText()));
    return false;
}

std::optional<TLumerixLogRecs1> TLogModel::FetchBatch(std::int32_t From) const
{
    try {
        return ReadBatch(FSession, From);
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        ProgressError(MessageText(Error));
        return std::nullopt;
    }
}

bool TLogModel::Download()
{
    if (!FTable)
        return true;
    qint32 FileMark = 0;
    qint32 Count = 0;
    if (!FileInfo(FileMark, Count))
        return true;
    if (FileMark != StoredFileMark() && !Renew(FileMark))
        return true;
    std::optional<TLumerixLogRec> Last;
    if (!ReadEdge(true, Last))
        return false;
    std::int64_t From = Last ? std::int64_t(Last->Number) + 1 : 1;
    if (!IsWireRecordNumber(From)) {
        MessageError(RecordNumberOutOfRangeText(From));
        return true;
    }
    const std::int64_t Backlog = std::int64_t(Count) - From;
    if (Backlog > kLogAskAbove) {
        const TLogBacklogChoice Choice = AskBacklog ? AskBacklog(Backlog) : lbAll;
        // The question's loop may have let the page close the table.
        if (!FTable)
            return true;
        switch (Choice) {
        case lbCancel:
            return true;
        case lbNewest:
            if (!Renew(FileMark))
                return true;
            From = std::max<std::int64_t>(1, std::int64_t(Count) - kLogAskAbove);
            break;
        case lbAll:
            break;
        }
    }
    if (Count <= From)
        return true;
    TProgressLevel Level(pmProgress, int(Count - From), QStringLiteral("Nahrávání zpráv"));
    // Received messages are written in blocks of about kLogWriteBlock: each write is a
    // transaction of its own, and small ones cost more than the messages. The batches are asked
    // for and read one after another on a call thread inside the page's task (TBatchStream), so
    // that the window lives while the server answers and the calls go on while a block is
    // written. What was received is written also when the download ends early; a failed write
    // ends it, abandoning the batches asked for ahead.
    TLumerixLogRecs1 Pending;
    TBatchStream Batches(FSession, From, Count);
    for (;;) {
        TFetched Fetched;
        QString Failure;
        try {
            Fetched = Batches.Receive();
        } catch (const ECallDropped&) {
            throw;
        } catch (const std::exception& Error) {
            Fetched.Outcome = TFetchOutcome::foFailed;
            Failure = QString::fromUtf8(Error.what());
        }
        ProgressStep(int(Fetched.Messages.size()), false);
        if (Fetched.Outcome == TFetchOutcome::foFailed)
            ProgressError(MessageText(Failure));
        else if (Fetched.Outcome == TFetchOutcome::foStalled)
            ProgressError(kNotAdvancing);
        if (!Fetched.Messages.empty())
            From = std::int64_t(Fetched.Messages.back().Number) + 1;
        if (Pending.empty())
            Pending = std::move(Fetched.Messages);
        else
            Pending.insert(Pending.end(), std::make_move_iterator(Fetched.Messages.begin()),
                std::make_move_iterator(Fetched.Messages.end()));
        const bool GoOn
            = Fetched.Outcome == TFetchOutcome::foAdvanced && From < Count && !ProgressCanceled();
        if (Pending.size() >= std::size_t(kLogWriteBlock)) {
            if (!WriteRecords(Pending))
                return !WriteFailed();
            Pending.clear();
        }
        if (!GoOn)
            break;
    }
    if (!Pending.empty() && !WriteRecords(Pending))
        return !WriteFailed();
    return true;
}

bool TLogModel::ReadBack()
{
    std::optional<TLumerixLogRec> First;
    if (!ReadEdge(false, First))
        return false;
    if (!First)
        return true;
    std::int32_t To = First->Number - 1;
    if (To <= 0)
        return true;
    TProgressLevel Level(pmProgress, To, QStringLiteral("Zpětné nahrávání zpráv"));
    // Each block Low .. To is filled forwards, since a server's batch may hold fewer or more
    // messages than the block; only messages inside the block are added. A block is written once
    // it is complete: one cut short (a failed call, a lost server, an interruption) leaves no gap
    // above the oldest local message, and the next read-back asks for it again.
    while (To > 0) {
        const std::int32_t Low = std::max(1, To - (kLogReadBackBlock - 1));
        std::int64_t Next = Low;
        TLumerixLogRecs1 Block;
        while (Next <= To) {
            const auto Batch = FetchBatch(std::int32_t(Next));
            if (!Batch)
                return true;
            const std::size_t Added = AppendRising(*Batch, Next, std::int64_t(To) + 1, Block);
            if (Added == 0)
                break;
            Next = std::int64_t(Block.back().Number) + 1;
            ProgressStep(int(Added), false);
            if (ProgressCanceled())
                return true;
        }
        if (Block.empty())
            return true;
        if (!WriteRecords(Block))
            return !WriteFailed();
        To = Low - 1;
    }
    return true;
}

bool TLogModel::DeleteServerFile(const std::function<void()>& BeforeRenew)
{
    try {
        FSession.LiveProxy().LogDelete(FSession.ClientId(), FSession.Auth());
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        ProgressError(MessageText(Error));
    }
    qint32 FileMark = 0;
    qint32 Count = 0;
    if (!FileInfo(FileMark, Count))
        return false;
    if (BeforeRenew)
        BeforeRenew();
    return Renew(FileMark);
}

std::optional<TLumerixLogCfg> TLogModel::ReadSettings() const
{
    std::optional<TLumerixLogCfg> Cfg;
    FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Cfg = LogCfgFromText(Lumerix.LogGetCfg(Id, Auth));
    });
    return Cfg;
}

bool TLogModel::WriteSettings(const TLumerixLogCfg& Cfg) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.LogSetCfg(Id, Auth, LogCfgToText(Cfg));
    });
}
