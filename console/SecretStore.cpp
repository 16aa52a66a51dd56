#include "console/SecretStore.h"

#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WholeFile.h"
#include "platform/system/ProgramFolders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <qt6keychain/keychain.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kKeyringService = QStringLiteral("Lumerix ovládací centrum");
// The largest file of passwords read; one holds a line per saved connection.
constexpr qint64 kMaxSecretFileSize = 16 * 1024 * 1024;

// Refuses a folder that is a link, is someone else's or cannot be made private.
bool SafeFolder(const QString& FileName)
{
    try {
        ForcePrivateDirectory(QFileInfo(FileName).absolutePath());
        return true;
    } catch (const EProgramPathError& Error) {
        WriteLog(mtErr, QStringLiteral("Soubor hesel nelze použít: ") + Error.Message());
        return false;
    }
}

// The "=" between the key's and the secret's Base64 texts. A Base64 text is made of groups of four
// characters, and its padding "=" stands only at the third or fourth place of its last group: the
// "=" that ends the key is the first one at the start of a group, which no padding takes.
qsizetype Separator(const QByteArray& Line)
{
    for (qsizetype At = Line.indexOf('='); At >= 0; At = Line.indexOf('=', At + 1)) {
        if (At % 4 == 0)
            return At;
    }
    return -1;
}

// Holds the lock of the file of secrets (a file beside it, FileName + ".lock") while it lives, so
// that a change read, made and written by one console (or process) is not lost to another's made
// meanwhile. Locked() is false when the lock file cannot be opened safely.
class TSecretFileLock
{
public:
    explicit TSecretFileLock(const QString& FileName)
        : FFile(::open(QFile::encodeName(FileName + QStringLiteral(".lock")).constData(),
            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600))
    {
        struct stat Info
        {
        };
        if (FFile >= 0 && (::fstat(FFile, &Info) != 0 || !S_ISREG(Info.st_mode))) {
            ::close(FFile);
            FFile = -1;
        }
        while (FFile >= 0 && ::flock(FFile, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(FFile);
                FFile = -1;
            }
        }
    }
    ~TSecretFileLock()
    {
        if (FFile >= 0)
            ::close(FFile);  // releases the lock
    }
    TSecretFileLock(const TSecretFileLock&) = delete;
    TSecretFileLock& operator=(const TSecretFileLock&) = delete;

    bool Locked() const { return FFile >= 0; }

private:
    int FFile;
};

// The secrets of the file into Secrets. A missing file holds none; false when the file cannot
// be read, is a link or is not a regular file.
bool ReadSecretFile(const QString& FileName, QMap<QString, QString>& Secrets)
{
    Secrets.clear();
    if (!SafeFolder(FileName))
        return false;
    QByteArray Text;
    const TReadWholeResult Read = ReadFileWhole(FileName, kMaxSecretFileSize, Text);
    if (Read != rwRead)
        return Read == rwMissing;
    int Number = 0;
    for (const QByteArray& Raw : Text.split('\n')) {
        ++Number;
        const QByteArray Line = Raw.trimmed();
        if (Line.isEmpty())
            continue;
        // A line that is not two whole Base64 texts is damage: the file is not read (and so
        // never written over), rather than a password lost or read wrong.
        const qsizetype Equals = Separator(Line);
        const auto Key = QByteArray::fromBase64Encoding(
            Line.left(std::max<qsizetype>(Equals, 0)), QByteArray::AbortOnBase64DecodingErrors);
        const auto Secret = QByteArray::fromBase64Encoding(
            Line.mid(Equals + 1), QByteArray::AbortOnBase64DecodingErrors);
        if (Equals <= 0 || !Key || !Secret) {
            WriteLog(mtErr,
                QStringLiteral("Soubor hesel %1 je poškozen na řádku %2.")
                    .arg(FileName)
                    .arg(Number));
            return false;
        }
        Secrets.insert(QString::fromUtf8(*Key), QString::fromUtf8(*Secret));
    }
    return true;
}

// Replaces the file with Secrets; a link or another kind of file in its place is left alone.
bool WriteSecretFile(const QString& FileName, const QMap<QString, QString>& Secrets)
{
    if (!SafeFolder(FileName))
        return false;
    struct stat Info
    {
    };
    if (::lstat(QFile::encodeName(FileName).constData(), &Info) == 0 && !S_ISREG(Info.st_mode))
        return false;
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (auto Item = Secrets.cbegin(); Item != Secrets.cend(); ++Item)
        File.write(Item.key().toUtf8().toBase64() + '=' + Item.value().toUtf8().toBase64() + '\n');
    return File.commit();
}

// Keeps Secret under Key in the file (an empty Secret removes it): read, changed and written again
// under the file's lock.
bool ChangeSecretFile(const QString& FileName, const QString& Key, const QString& Secret)
{
    if (!SafeFolder(FileName))
        return false;
    const TSecretFileLock Lock(FileName);
    if (!Lock.Locked()) {
        WriteLog(mtErr, QStringLiteral("Soubor hesel nelze zamknout."));
        return false;
    }
    QMap<QString, QString> Secrets;
    if (!ReadSecretFile(FileName, Secrets))
        return false;
    if (Secret.isEmpty() ? Secrets.remove(Key) == 0
                         : Secrets.value(Key) == Secret && Secrets.contains(Key))
        return true;  // kept as it is
    if (!Secret.isEmpty())
        Secrets.insert(Key, Secret);
    return WriteSecretFile(FileName, Secrets);
}

// The desktop's keyring. Each job runs to its end in a local event loop.
class TKeyringSecretStore : public TSecretStore
{
public:
    bool Read(const QString& Key, QString& Secret) override
    {
        QKeychain::ReadPasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Run(Job);
        if (Job.error() == QKeychain::EntryNotFound) {
            Secret.clear();
            return true;
        }
        if (Job.error() != QKeychain::NoError) {
            WriteLog(mtErr,
                QStringLiteral("Heslo připojení nelze přečíst z klíčenky: ") + Job.errorString());
            return false;
        }
        Secret = Job.textData();
        return true;
    }

    bool Write(const QString& Key, const QString& Secret) override
    {
        if (Secret.isEmpty())
            return Remove(Key);
        QKeychain::WritePasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Job.setTextData(Secret);
        Run(Job);
        if (Job.error() != QKeychain::NoError)
            WriteLog(mtErr, QStringLiteral("Heslo připojení nelze uložit do klíčenky: ") + Job.errorString());
        return Job.error() == QKeychain::NoError;
    }

    bool Remove(const QString& Key) override
    {
        QKeychain::DeletePasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Run(Job);
        return Job.error() == QKeychain::NoError || Job.error() == QKeychain::EntryNotFound;
    }

private:
    static void Run(QKeychain::Job& Job)
    {
        QEventLoop Loop;
        QObject::connect(&Job, &QKeychain::Job::finished, &Loop, &QEventLoop::quit);
        Job.start();
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

bool SecretServiceRuns()
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    return Bus.isConnected() && Bus.interface()
        && Bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

}  // namespace

TFileSecretStore::TFileSecretStore(QString FileName)
    : FFileName(std::move(FileName))
{
}

bool TFileSecretStore::Read(const QString& Key, QString& Secret)
{
    QMap<QString, QString> Secrets;
    if (!ReadSecretFile(FFileName, Secrets))
        return false;
    Secret = Secrets.value(Key);
    return true;
}

bool TFileSecretStore::Write(const QString& Key, const QString& Secret)
{
    return ChangeSecretFile(FFileName, Key, Secret);
}

bool TFileSecretStore::Remove(const QString& Key)
{
    return ChangeSecretFile(FFileName, Key, QString());
}

QString DefaultSecretFileName()
{
    return ProgramDataDirectory() + QStringLiteral("secrets");
}

std::unique_ptr<TSecretStore> CreateSecretStore()
{
    if (SecretServiceRuns())
        return std::make_unique<TKeyringSecretStore>();
    return std::make_unique<TFileSecretStore>(DefaultSecretFileName());
}
