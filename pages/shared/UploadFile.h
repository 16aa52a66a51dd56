#pragma once
#include "foundation/DateTime.h"

#include <QString>

#include <cstdint>
#include <ctime>

// A local file the user picked for an upload, read through one descriptor. Only a regular file
// (or a link to one) opens: a folder, a pipe, a device or a socket is refused before anything is
// read, and the opening never blocks. The size and modification time are taken when the file
// opens; an upload sends that many bytes and checks with Changed that the file still is what it
// was. One thread at a time: an upload may read it on a worker thread while its owner waits.
class TUploadFile
{
public:
    TUploadFile() = default;
    ~TUploadFile();
    TUploadFile(const TUploadFile&) = delete;
    TUploadFile& operator=(const TUploadFile&) = delete;

    // Opens Path for reading. False with Error, a sentence that names the file, when it cannot be
    // opened or is not a regular file.
    bool Open(const QString& Path, QString& Error);

    // The size in bytes and the modification time at the opening.
    std::int64_t Size() const { return FSize; }
    TDateTime ModifiedTime() const;

    // Reads up to Count bytes from the current position; fewer only at the end of the file. -1
    // with Error after a failure of the read.
    std::int64_t Read(char* Buffer, std::int64_t Count, QString& Error);

    // True when the file's size or modification time is no longer that of the opening, or the
    // file cannot be examined any more.
    bool Changed() const;

private:
    QString FPath;
    int FHandle = -1;
    std::int64_t FSize = 0;
    timespec FModified {};
};

// The message of an upload whose file changed while it was being sent and which was therefore
// taken off the server again.
QString UploadFileChangedText(const QString& Path);
// The message of an upload whose file changed while it was being sent and which was therefore
// stopped without being accepted.
QString UploadFileStoppedText(const QString& Path);
