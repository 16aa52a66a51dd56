#include "foundation/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool Failed(QString* Error, const QString& Step, const QString& FileName)
{
    if (Error)
        *Error = Step + QStringLiteral(" \"") + FileName + QStringLiteral("\": ")
            + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Writes every byte, going on after a short write; false at the first error.
bool WriteAll(int File, const char* Data, qsizetype Size)
{
    while (Size > 0) {
        const ssize_t Written = ::write(File, Data, std::size_t(Size));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            if (Written == 0)
                errno = EIO;
            return false;
        }
        Data += Written;
        Size -= Written;
    }
    return true;
}

}  // namespace

bool WriteFileWhole(const QString& FileName, QByteArrayView Bytes, QString* Error)
{
    QByteArray Temporary = QFile::encodeName(FileName) + ".XXXXXX";
    const int File = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (File < 0)
        return Failed(Error, QStringLiteral("Cannot create a file beside"), FileName);
    const QString TemporaryName = QFile::decodeName(Temporary);
    if (!WriteAll(File, Bytes.data(), Bytes.size()) || ::fsync(File) != 0) {
        Failed(Error, QStringLiteral("Cannot write"), TemporaryName);
        ::close(File);
        ::unlink(Temporary.constData());
        return false;
    }
    if (::close(File) != 0) {
        Failed(Error, QStringLiteral("Cannot write"), TemporaryName);
        ::unlink(Temporary.constData());
        return false;
    }
    if (::rename(Temporary.constData(), QFile::encodeName(FileName).constData()) != 0) {
        Failed(Error, QStringLiteral("Cannot replace"), FileName);
        ::unlink(Temporary.constData());
        return false;
    }
    // The rename itself must reach the disk before the file counts as written.
    const int Folder = ::open(QFile::encodeName(QFileInfo(FileName).absolutePath()).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        ::fsync(Folder);
        ::close(Folder);
    }
    return true;
}
