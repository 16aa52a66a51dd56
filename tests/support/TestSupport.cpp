/*
 * Test fixtures that change process state and restore it on destruction: the TZ variable, the soft
 * file-size limit with SIGXFSZ ignored, and an exclusive flock released by a helper thread after a
 * timeout or at destruction. There are also scratch folders and PDF text extraction through the
 * pdftotext tool. Each guard records the old state in its constructor and puts it back in its
 * destructor, so guards of one kind nest only when destroyed in reverse order.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

TScratchDir::TScratchDir()
    : FDir(QDir::tempPath() + QStringLiteral("/lumerix-test-XXXXXX"))
{
}

QString TScratchDir::File(const QString& Name) const
{
    return FDir.filePath(Name);
}

QByteArray TScratchDir::Bytes(const QString& Name) const
{
    QFile Read(File(Name));
    return Read.open(QIODevice::ReadOnly) ? Read.readAll() : QByteArray();
}

QString PdfText(const QString& FileName)
{
    QProcess Extract;
    Extract.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), FileName,
            QStringLiteral("-")});
    // waitForFinished(-1) waits without a bound; a missing tool, a crash or a nonzero exit all
    // give empty text.
    if (!Extract.waitForFinished(-1) || Extract.exitStatus() != QProcess::NormalExit
        || Extract.exitCode() != 0)
        return {};
    return QString::fromUtf8(Extract.readAllStandardOutput());
}

TZoneGuard::TZoneGuard(const char* Zone)
{
    const char* Old = std::getenv("TZ");
    // FHad tells an unset TZ from an empty one, so the destructor unsets it again instead of
    // setting it empty.
    FHad = Old != nullptr;
    if (FHad)
        FOld = Old;
    ::setenv("TZ", Zone, 1);
    ::tzset();
}

TZoneGuard::~TZoneGuard()
{
    if (FHad)
        ::setenv("TZ", FOld.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TFileSizeLimit::TFileSizeLimit(qint64 Bytes)
{
    rlimit Limit {};
    ::getrlimit(RLIMIT_FSIZE, &Limit);
    FOldCurrent = Limit.rlim_cur;
    // Ignored before the limit takes effect, so an overlong write fails with EFBIG instead of
    // ending the process.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit stays, which lets the destructor raise the
    // soft one back.
    Limit.rlim_cur = rlim_t(Bytes);
    if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0)
        std::abort();  // a test that believes in a limit that is not there proves nothing
}

TFileSizeLimit::~TFileSizeLimit()
{
    rlimit Limit {};
    ::getrlimit(RLIMIT_FSIZE, &Limit);
    Limit.rlim_cur = rlim_t(FOldCurrent);
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    std::signal(SIGXFSZ, FOldHandler);
}

THeldLock::THeldLock(const QString& Path, int ReleaseAfterMs)
{
    const QByteArray Name = QFile::encodeName(Path);
    struct stat Info
    {
    };
    // A folder cannot be opened for writing, so it is opened read-only as a directory; flock works
    // on either descriptor.
    const bool Folder = ::stat(Name.constData(), &Info) == 0 && S_ISDIR(Info.st_mode);
    FFile = Folder ? ::open(Name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : ::open(Name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB: when someone else holds the lock, Held() is false and no releaser thread starts.
    FHeld = FFile >= 0 && ::flock(FFile, LOCK_EX | LOCK_NB) == 0;
    if (!FHeld)
        return;
    FReleaser = std::thread([this, ReleaseAfterMs] {
        std::unique_lock<std::mutex> Guard(FLock);
        // Wakes at the timeout or once the destructor sets FEnding; the predicate also covers a
        // notify sent before the wait began.
        FEnded.wait_for(Guard, std::chrono::milliseconds(ReleaseAfterMs), [this] { return FEnding; });
        ::flock(FFile, LOCK_UN);
    });
}

THeldLock::~THeldLock()
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        // Set under FLock so the releaser cannot miss it between checking the predicate and going
        // to sleep.
        FEnding = true;
    }
    FEnded.notify_all();
    if (FReleaser.joinable())
        FReleaser.join();
    // Closed only after the join, so the releaser never unlocks a descriptor that is already
    // closed.
    if (FFile >= 0)
        ::close(FFile);
}
