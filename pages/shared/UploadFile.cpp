/*
 * Opens a local file for upload by name, checks that both the name and the opened descriptor are a
 * regular file, and keeps the size and modification time that the descriptor showed. Read and
 * Changed then work on that one descriptor: Read fills a buffer in a loop, and Changed compares a
 * fresh fstat with the kept values. The two message functions at the end name a file that changed
 * during sending.
 */
#include "pages/shared/UploadFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemText(int Error)
{
    return QString::fromLocal8Bit(std::strerror(Error));
}

QString NotRegularText(const QString& Path)
{
    return QStringLiteral("Soubor %1 není obyčejný soubor (je to adresář, roura nebo zařízení), "
                          "nelze jej nahrát!")
        .arg(Path);
}

}  // namespace

TUploadFile::~TUploadFile()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// The held descriptor is replaced only after every check has passed, so a failing Open leaves an
// earlier file, its size and its time untouched.
bool TUploadFile::Open(const QString& Path, QString& Error)
{
    const QByteArray Name = QFile::encodeName(Path);
    const QString CannotOpen = QStringLiteral("Soubor %1 nelze otevřít: %2");
    // A look first, so that a device is never opened at all; the descriptor is checked again
    // below, since the name may meanwhile name something else.
    struct stat Info {};
    if (::stat(Name.constData(), &Info) != 0) {
        Error = CannotOpen.arg(Path, SystemText(errno));
        return false;
    }
    if (!S_ISREG(Info.st_mode)) {
        Error = NotRegularText(Path);
        return false;
    }
    // O_NONBLOCK: a pipe put in the file's place does not block the opening.
    const int Handle = ::open(Name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        Error = CannotOpen.arg(Path, SystemText(errno));
        return false;
    }
    const int Flags = ::fcntl(Handle, F_GETFL);
    // Any failure here, not only a non-regular file, gives the not-regular message, and the new
    // descriptor is closed.
    if (::fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode) || Flags < 0
        || ::fcntl(Handle, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
        Error = NotRegularText(Path);
        ::close(Handle);
        return false;
    }
    if (FHandle >= 0)
        ::close(FHandle);
    FPath = Path;
    FHandle = Handle;
    FSize = std::int64_t(Info.st_size);
    FModified = Info.st_mtim;
    return true;
}

TDateTime TUploadFile::ModifiedTime() const
{
    // Whole milliseconds: tv_sec 10 and tv_nsec 123456789 give 10123 ms, and the rest is dropped.
    return FromQDateTime(QDateTime::fromMSecsSinceEpoch(
        qint64(FModified.tv_sec) * 1000 + qint64(FModified.tv_nsec) / 1000000));
}

std::int64_t TUploadFile::Read(char* Buffer, std::int64_t Count, QString& Error)
{
    std::int64_t Done = 0;
    // Short reads are summed until Count or the end of the file: Count 100 read as 60 then 40
    // gives 100, and 60 then 0 gives 60; EINTR retries the read.
    while (Done < Count) {
        const ssize_t Got = ::read(FHandle, Buffer + Done, std::size_t(Count - Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0) {
            Error = QStringLiteral("Soubor %1 nelze číst: %2").arg(FPath, SystemText(errno));
            return -1;
        }
        if (Got == 0)
            break;
        Done += Got;
    }
    return Done;
}

bool TUploadFile::Changed() const
{
    struct stat Info {};
    // Seconds and nanoseconds are both compared, and an fstat that fails counts as a change.
    return ::fstat(FHandle, &Info) != 0 || std::int64_t(Info.st_size) != FSize
        || Info.st_mtim.tv_sec != FModified.tv_sec || Info.st_mtim.tv_nsec != FModified.tv_nsec;
}

QString UploadFileChangedText(const QString& Path)
{
    return QStringLiteral("Soubor %1 se během nahrávání změnil, ze serveru byl odebrán!").arg(Path);
}

QString UploadFileStoppedText(const QString& Path)
{
    return QStringLiteral("Soubor %1 se během nahrávání změnil, nahrávání bylo přerušeno!").arg(Path);
}
