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
#include <limits>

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
    if (Level < 0 || Level >= int(kZlibLevels.size()))
        return false;
    const QByteArray& Raw = Stream.Bytes();
    uLongf Length = compressBound(uLong(Raw.size()));
    QByteArray Packed(qsizetype(Length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(Packed.data()), &Length,
            reinterpret_cast<const Bytef*>(Raw.constData()), uLong(Raw.size()),
            kZlibLevels[std::size_t(Level)])
        != Z_OK)
        return false;
    if (!Stream.SetSize(std::int64_t(Length)) || Stream.Seek(0, soBeginning) != 0
        || Stream.Write(Packed.constData(), std::int64_t(Length)) != std::int64_t(Length))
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
    QByteArray Raw(qsizetype(kUpdatePartSize), Qt::Uninitialized);
    for (std::int32_t Part = 0; Rec.Size < File.Size(); ++Part) {
        QString Err;
        const std::int64_t Read
            = File.Read(Raw.data(), std::min(kUpdatePartSize, File.Size() - Rec.Size), Err);
        if (Read < 0) {
            Line(mtErr, Err);
            return TStep::sFailed;
        }
        if (Read == 0)
            break;  // the file was cut short
        Rec.Crc = UpdateCrcUpdate(Rec.Crc, Raw.constData(), Read);
        Rec.Size += Read;
        TMemoryStream Packed(Raw.left(qsizetype(Read)));
        if (!CompressMemoryStream(Packed, kUpdateLevelDefault)) {
            Line(mtErr, QStringLiteral("%1/%2: komprese selhala").arg(Path).arg(Part));
            return TStep::sFailed;
        }
        const TStep Sent = SendPart(Path, Rec.Id, Part, EncodeBinToText(Packed.Bytes()), Rec.Crc);
        if (Sent != TStep::sOk)
            return Sent;
        if (FEvents.Advanced)
            FEvents.Advanced(Read);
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
