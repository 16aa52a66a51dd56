#pragma once
#include "pages/update/UpdateTypes.h"

#include "foundation/Log.h"
#include "foundation/Streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TlxSession;
class TUploadFile;

// The upload of files into a server project of the update module, without any window: each file
// is read, checksummed, compressed and sent in parts of kUpdatePartSize bytes, then accepted; the
// files dialog drives it and maps its events to the progress routines.
//
// The checksum is Adler-32 chained over the file's raw bytes from the starting value 0 (not 1);
// the value sent with a part is the running value through the end of that part. Each part is an
// independent zlib stream (header, DEFLATE data, Adler-32 trailer) at the default level, sent as
// Base64 text. The next parts are read, checksummed, compressed and encoded on a worker thread
// while the current one is sent, at most a few parts ahead.

inline constexpr std::int64_t kUpdatePartSize = 524288;
inline constexpr int kUpdatePartAttempts = 3;
// Compression level indexes of CompressMemoryStream: none, fastest, default, best.
inline constexpr int kUpdateLevelDefault = 2;

// The running checksum continued over Size bytes (Size 0 leaves it unchanged).
std::uint32_t UpdateCrcUpdate(std::uint32_t Crc, const char* Data, std::int64_t Size);

// Replaces the whole content of Stream by its zlib-compressed form at the level of index Level
// (0 to 3), leaving the stream positioned at 0. False, with the stream unchanged, when the
// compressor fails or Level is out of range.
bool CompressMemoryStream(TMemoryStream& Stream, int Level);

// The upload's events. Every member may be empty.
struct TUpdateUploadEvents
{
    // A file's transfer begins: its name without directory and its size.
    std::function<void(const QString& FileName, std::int64_t Size)> FileStarted;
    // Bytes of the current file were sent.
    std::function<void(std::int64_t Bytes)> Advanced;
    // The current file's transfer ended (accepted, or given up).
    std::function<void()> FileEnded;
    // A line for the progress window: a refused or failed attempt (mtWrn), an error (mtErr).
    std::function<void(TMsgType Kind, const QString& Text)> Line;
    // Asked after each part and after each file: true stops the upload.
    std::function<bool()> Interrupted;
};

enum class TUpdateUploadResult : std::uint8_t {
    urDone,  // every file was accepted
    urInterrupted,  // the user stopped it; the file being sent was taken out again
    urFailed,  // an error stopped it; an unfinished file was taken out again
};

struct TUpdateUploadOutcome
{
    TUpdateUploadResult Result = TUpdateUploadResult::urDone;
    // The server holds changes to release (a file's upload was opened).
    bool Changed = false;
    // The files accepted and still held, in order, as rows of the file table: a file that a
    // later one of the same name (letter case ignored) replaced in the same upload is not among
    // them.
    TUpdateRecs Accepted;
    // The Ids of the older copies that accepted files replaced (dropped from the update).
    std::vector<std::int32_t> Replaced;
};

class TUpdateUploader
{
public:
    // Session is borrowed and must outlive the uploader.
    TUpdateUploader(const TlxSession& Session, QString ProjectName, TUpdateUploadEvents Events);

    // Uploads the local Files, in order, into the proxy directory Proxy. Existing holds the rows
    // of that proxy directory; an accepted file replaces the first of them with its name (letter
    // case ignored), which is dropped from the update on the server. Only a regular file is sent,
    // and exactly the size it had when it was opened, with the modification time of that moment.
    // A part that the server refuses (UpdateFileAddPart answers false) is sent again,
    // kUpdatePartAttempts times in all, each refusal a warning line with the server's reason; a
    // part still refused, an interruption, a file that cannot be read or that changed while it was
    // sent (cut, grown or written to) takes the file being sent out of the server again
    // (UpdateFileRemove) and ends the upload: a file is accepted only whole and checked. A part
    // whose call fails (a fault, a time-out within kCallTimeoutUploadPartMs, a connection broken
    // before or after the request went out) is never sent again, since the server may hold it
    // already: its error line ends the upload at once, the server is asked nothing more, and the
    // unfinished file stays there unaccepted. A failed acceptance ends the upload without a
    // removal (the file may have been accepted with only the answer lost).
    TUpdateUploadOutcome Upload(
        const QString& Proxy, const QStringList& Files, const TUpdateRecs& Existing);

private:
    enum class TStep : std::uint8_t {
        sOk,
        sInterrupted,
        sFailed,
        sCallFailed,  // a part's call failed: the server is asked nothing more
    };

    TStep SendFile(const QString& Proxy, const QString& Path, TUpdateRec& Rec, bool& Changed);
    TStep SendParts(TUploadFile& File, const QString& Path, TUpdateRec& Rec);
    TStep SendPart(const QString& Path, std::int32_t Id, std::int32_t Part, const QString& Data,
        std::uint32_t Crc);
    // Takes an unfinished upload out of the server; a failure only adds an error line.
    void Abandon(std::int32_t Id);
    // Runs Op(Lumerix, ClientId, Auth); false with the failure's text in Err after a failure.
    template <class F> bool Attempt(F&& Op, QString& Err);
    // The same; a failure becomes an error line.
    template <class F> bool Try(F&& Op);
    void Line(TMsgType Kind, const QString& Text) const;
    bool Interrupted() const;

    const TlxSession& FSession;
    QString FProjectName;
    TUpdateUploadEvents FEvents;
};
