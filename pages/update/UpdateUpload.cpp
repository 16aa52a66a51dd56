#include "pages/update/UpdateUpload.h"

#include "console/TlxSession.h"
#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "pages/shared/UploadFile.h"
#include "platform/soap/SoapError.h"

#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The zlib level of each level index.
constexpr std::array<int, 4> kZlibLevels
    = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION, Z_BEST_COMPRESSION};

QString FailureText(const std::exception& Error)
{
    if (const auto* Own = dynamic_cast<const Exception*>(&Error))
        return Own->Message();
    return QString::fromLocal8Bit(Error.what());
}

// Compresses Size bytes at Raw into one zlib stream at the level of index Level, into Packed
// (resized to fit). False when the compressor fails or Level is out of range.
bool CompressBytes(const char* Raw, std::int64_t Size, int Level, QByteArray& Packed)
{
    if (Level < 0 || Level >= int(kZlibLevels.size()))
        return false;
    uLongf Length = compressBound(uLong(Size));
    Packed.resize(qsizetype(Length));
    if (compress2(reinterpret_cast<Bytef*>(Packed.data()), &Length,
            reinterpret_cast<const Bytef*>(Raw), uLong(Size), kZlibLevels[std::size_t(Level)])
        != Z_OK)
        return false;
    Packed.resize(qsizetype(Length));
    return true;
}

// The running checksum Crc continued over the Size raw bytes that Packed, one zlib stream, holds.
// The stream's trailer is their own Adler-32 (from the starting value 1), which the compressor
// worked out as it read them: combined with Crc it gives the running value without a second pass
// over the bytes.
std::uint32_t ChainedChecksum(std::uint32_t Crc, const QByteArray& Packed, std::int64_t Size)
{
    const auto* Trailer
        = reinterpret_cast<const unsigned char*>(Packed.constData() + Packed.size() - 4);
    const uLong Own
        = uLong(Trailer[0]) << 24 | uLong(Trailer[1]) << 16 | uLong(Trailer[2]) << 8 | Trailer[3];
    return std::uint32_t(adler32_combine(Crc, Own, z_off_t(Size)));
}

// A part of a file made ready for its call.
struct TReadyPart
{
    std::int64_t Read = 0;  // the file's bytes it carries
    std::uint32_t Crc = 0;  // the running checksum through its end
    QString Data;  // its compressed bytes as Base64 text
    QString Error;  // not empty: the part could not be made ready, and this line tells why
};

// The parts of a file read, checksummed, compressed and encoded one after another on a worker
// thread while the caller sends the ones before, so that the work on the next part overlaps the
// call of the current one. The worker keeps at most kPartsAhead parts that the caller has not
// taken, so the memory held stays bounded; it stops after the file's size, a read that meets the
// end early, a part that could not be made ready, or once the caller drops the stream, whose end
// waits for the part under way. The file is the worker's until then.
class TPartStream
{
public:
    static constexpr std::size_t kPartsAhead = 2;

    TPartStream(TUploadFile& File, const QString& Path, std::uint32_t Crc)
        : FWorker([this, &File, Path, Crc] { Run(File, Path, Crc); })
    {
    }
    ~TPartStream()
    {
        {
            const std::lock_guard Lock(FMutex);
            FStopped = true;
        }
        FChanged.notify_all();
        FWorker.join();
    }
    TPartStream(const TPartStream&) = delete;
    TPartStream& operator=(const TPartStream&) = delete;

    // Waits for the next part; none once the file has been read to its end (or to an early one).
    std::optional<TReadyPart> Take()
    {
        std::optional<TReadyPart> Next;
        {
            std::unique_lock Lock(FMutex);
            FChanged.wait(Lock, [this] { return !FReady.empty() || FEnded; });
            if (FReady.empty())
                return Next;
            Next = std::move(FReady.front());
            FReady.pop_front();
        }
        FChanged.notify_all();
        return Next;
    }

private:
    void Run(TUploadFile& File, const QString& Path, std::uint32_t Crc)
    {
        QByteArray Raw(qsizetype(kUpdatePartSize), Qt::Uninitialized);
        QByteArray Packed;
        std::int64_t Offset = 0;
        for (std::int32_t Part = 0; Offset < File.Size(); ++Part) {
            TReadyPart Ready;
            try {
                Ready.Read = File.Read(
                    Raw.data(), std::min(kUpdatePartSize, File.Size() - Offset), Ready.Error);
                if (Ready.Read == 0)
                    break;  // the file was cut short
                if (Ready.Read > 0) {
                    Offset += Ready.Read;
                    if (CompressBytes(Raw.constData(), Ready.Read, kUpdateLevelDefault, Packed)) {
                        Crc = ChainedChecksum(Crc, Packed, Ready.Read);
                        Ready.Crc = Crc;
                        Ready.Data = EncodeBinToText(Packed.constData(), Packed.size());
                    } else {
                        Ready.Error = QStringLiteral("%1/%2: komprese selhala").arg(Path).arg(Part);
                    }
                }
            } catch (const std::exception& Error) {
                Ready.Error = FailureText(Error);
            }
            const bool Failed = !Ready.Error.isEmpty();
            if (!Put(std::move(Ready)) || Failed)
                break;
        }
        const std::lock_guard Lock(FMutex);
        FEnded = true;
        FChanged.notify_all();
    }
    // Hands a part to the caller once it has room for it; false once the caller dropped the
    // stream.
    bool Put(TReadyPart&& Ready)
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait(Lock, [this] { return FStopped || FReady.size() < kPartsAhead; });
        if (FStopped)
            return false;
        FReady.push_back(std::move(Ready));
        FChanged.notify_all();
        return true;
    }

    std::mutex FMutex;
    std::condition_variable FChanged;  // a part was put or taken, the worker ended, or the caller left
    std::deque<TReadyPart> FReady;  // made ready, not taken yet
    bool FEnded = false;  // the worker puts nothing more
    bool FStopped = false;  // the caller dropped the stream
    std::thread FWorker;  // the last member: it starts once the others are there
};

}  // namespace

std::uint32_t UpdateCrcUpdate(std::uint32_t Crc, const char* Data, std::int64_t Size)
{
    // zlib's adler32 gives its starting value 1 for a null buffer, so nothing is passed then.
    while (Size > 0) {
        const auto Block = uInt(std::min<std::int64_t>(Size, std::numeric_limits<uInt>::max()));
        Crc = std::uint32_t(adler32(Crc, reinterpret_cast<const Bytef*>(Data), Block));
        Data += Block;
        Size -= Block;
    }
    return Crc;
}

bool CompressMemoryStream(TMemoryStream& Stream, int Level)
{
    QByteArray Packed;
    if (!CompressBytes(Stream.Bytes().constData(), Stream.Bytes().size(), Level, Packed))
        return false;
    const auto Length = std::int64_t(Packed.size());
    if (!Stream.SetSize(Length) || Stream.Seek(0, soBeginning) != 0
        || Stream.Write(Packed.constData(), Length) != Length)
        return false;
    Stream.Seek(0, soBeginning);
    return true;
}

TUpdateUploader::TUpdateUploader(
    const TlxSession& Session, QString ProjectName, TUpdateUploadEvents Events)
    : FSession(Session)
    , FProjectName(std::move(ProjectName))
    , FEvents(std::move(Events))
{
}

template <class F> bool TUpdateUploader::Attempt(F&& Op, QString& Err)
{
    try {
        Op(FSession.LiveProxy(), FSession.ClientId(), FSession.Auth());
        return true;
    } catch (const ECallDropped&) {
        throw;  // the work that made the call was ended: nothing to tell
    } catch (const std::exception& Error) {
        Err = FailureText(Error);
        return false;
    }
}

template <class F> bool TUpdateUploader::Try(F&& Op)
{
    QString Err;
    if (Attempt(std::forward<F>(Op), Err))
        return true;
    Line(mtErr, Err);
    return false;
}

void TUpdateUploader::Line(TMsgType Kind, const QString& Text) const
{
    if (FEvents.Line)
        FEvents.Line(Kind, Text);
}

bool TUpdateUploader::Interrupted() const
{
    return FEvents.Interrupted && FEvents.Interrupted();
}

TUpdateUploadOutcome TUpdateUploader::Upload(
    const QString& Proxy, const QStringList& Files, const TUpdateRecs& Existing)
{
    TUpdateUploadOutcome Outcome;
    TUpdateRecs Rows = Existing;
    for (const QString& Path : Files) {
        TUpdateRec Rec;
        const TStep Step = SendFile(Proxy, Path, Rec, Outcome.Changed);
        if (Step != TStep::sOk) {
            Outcome.Result = Step == TStep::sInterrupted ? TUpdateUploadResult::urInterrupted
                                                         : TUpdateUploadResult::urFailed;
            return Outcome;
        }
        Outcome.Accepted.push_back(Rec);
        // The older copy goes only after the new one has been accepted.
        const auto Older = std::find_if(Rows.begin(), Rows.end(), [&Rec](const TUpdateRec& Row) {
            return Row.FileName.compare(Rec.FileName, Qt::CaseInsensitive) == 0;
        });
        if (Older != Rows.end()) {
            const std::int32_t OlderId = Older->Id;
            if (!Try([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
                    Lumerix.UpdateFileDelete(ClientId, Auth, FProjectName, OlderId);
                })) {
                Outcome.Result = TUpdateUploadResult::urFailed;
                return Outcome;
            }
            Rows.erase(Older);
            Outcome.Replaced.push_back(OlderId);
            // A file chosen earlier in this upload under the same name is no row any more.
            std::erase_if(Outcome.Accepted,
                [OlderId](const TUpdateRec& Accepted) { return Accepted.Id == OlderId; });
        }
        Rows.push_back(Rec);
        if (Interrupted()) {
            Outcome.Result = TUpdateUploadResult::urInterrupted;
            return Outcome;
        }
    }
    return Outcome;
}

TUpdateUploader::TStep TUpdateUploader::SendFile(
    const QString& Proxy, const QString& Path, TUpdateRec& Rec, bool& Changed)
{
    // The file is opened before the server hears of it, so that a file that cannot be read leaves
    // nothing behind; its size and time are those of this moment.
    TUploadFile File;
    QString Err;
    if (!File.Open(Path, Err)) {
        Line(mtErr, Err);
        return TStep::sFailed;
    }
    Rec.Proxy = Proxy;
    Rec.FileName = QFileInfo(Path).fileName();
    Rec.DateTime = File.ModifiedTime();
    if (!Try([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
            Rec.Id = Lumerix.UpdateFileAddHead(ClientId, Auth, FProjectName, Proxy, Rec.FileName);
        }))
        return TStep::sFailed;
    Changed = true;

    if (FEvents.FileStarted)
        FEvents.FileStarted(Rec.FileName, File.Size());
    TStep Step = SendParts(File, Path, Rec);
    if (Step == TStep::sOk && (Rec.Size != File.Size() || File.Changed())) {
        // What was sent is not the file as it was opened, nor as it is now.
        Line(mtErr, UploadFileChangedText(Path));
        Step = TStep::sFailed;
    }
    if (Step == TStep::sCallFailed) {
        // A part's call failed: the server is asked nothing more, the unfinished file stays there.
        Step = TStep::sFailed;
    } else if (Step != TStep::sOk) {
        Abandon(Rec.Id);
    } else if (!Try([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
                   Lumerix.UpdateFileAccept(
                       ClientId, Auth, FProjectName, Rec.Id, Rec.Size, Rec.Crc, Rec.DateTime);
               })) {
        // No removal here: when only the answer was lost, the file is already part of the
        // update, and removing it would delete it at the clients.
        Step = TStep::sFailed;
    }
    if (FEvents.FileEnded)
        FEvents.FileEnded();
    return Step;
}

TUpdateUploader::TStep TUpdateUploader::SendParts(
    TUploadFile& File, const QString& Path, TUpdateRec& Rec)
{
    TPartStream Parts(File, Path, Rec.Crc);
    for (std::int32_t Part = 0;; ++Part) {
        std::optional<TReadyPart> Ready = Parts.Take();
        if (!Ready)
            break;
        if (!Ready->Error.isEmpty()) {
            Line(mtErr, Ready->Error);
            return TStep::sFailed;
        }
        Rec.Crc = Ready->Crc;
        Rec.Size += Ready->Read;
        const TStep Sent = SendPart(Path, Rec.Id, Part, Ready->Data, Rec.Crc);
        if (Sent != TStep::sOk)
            return Sent;
        if (FEvents.Advanced)
            FEvents.Advanced(Ready->Read);
        if (Interrupted())
            return TStep::sInterrupted;
    }
    return TStep::sOk;
}

TUpdateUploader::TStep TUpdateUploader::SendPart(
    const QString& Path, std::int32_t Id, std::int32_t Part, const QString& Data, std::uint32_t Crc)
{
    const QString Where = QStringLiteral("%1/%2: ").arg(Path).arg(Part);
    for (int Tries = 1; Tries <= kUpdatePartAttempts; ++Tries) {
        bool Accepted = false;
        QString Err;
        QString Failure;
        if (!Attempt(
                [&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
                    Accepted
                        = Lumerix.UpdateFileAddPart(ClientId, Auth, FProjectName, Id, Part, Data, Crc, Err);
                },
                Failure)) {
            // The call itself failed, and the part may have reached the server all the same (an
            // answer lost or cut off, a connection broken after the request went out): it is
            // never sent again, and nothing more is asked of the server for this upload.
            Line(mtErr, Where + Failure);
            return TStep::sCallFailed;
        }
        if (Accepted)
            return TStep::sOk;
        // The server refused the part and said why: it holds none of it, so it goes again.
        Line(Tries < kUpdatePartAttempts ? mtWrn : mtErr, Where + Err);
    }
    return TStep::sFailed;
}

void TUpdateUploader::Abandon(std::int32_t Id)
{
    Try([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.UpdateFileRemove(ClientId, Auth, FProjectName, Id);
    });
}
