#include "console/SecretStore.h"

#include "foundation/FileLock.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "foundation/TextForms.h"
#include "foundation/WholeFile.h"
#include "platform/system/ProgramFolders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopedValueRollback>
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

// The lock file of the file of secrets (FileName + ".lock"), locked, that several consoles and
// processes change the file under, so that none loses a change of another's. Another holder is
// never waited for. -1 when the lock file cannot be opened safely or the lock is not
// had (Busy then says whether another holds it).
int LockSecretFile(const QString& FileName, bool& Busy)
{
    Busy = false;
    int File = ::open(QFile::encodeName(FileName + QStringLiteral(".lock")).constData(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat Info
    {
    };
    if (File >= 0 && (::fstat(File, &Info) != 0 || !S_ISREG(Info.st_mode))) {
        ::close(File);
        File = -1;
    }
    if (File >= 0 && !TryLockExclusive(File)) {
        Busy = errno == EWOULDBLOCK;
        ::close(File);
        File = -1;
    }
    return File;
}

// A store that keeps nothing, for a console whose program folder cannot be named: every
// operation fails and says why.
class TUnusableSecretStore : public TSecretStore
{
public:
    explicit TUnusableSecretStore(QString Why)
        : FWhy(std::move(Why))
    {
    }
    bool Read(const QString&, QString&) override { return false; }
    bool Write(const QString&, const QString&) override { return false; }
    bool Remove(const QString&) override { return false; }
    QString LastError() const override { return FWhy; }

private:
    QString FWhy;
};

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
            FFailures.Ended();
            return false;
        }
        if (Job.error() != QKeychain::NoError) {
            FFailures.Write(mtErr,
                QStringLiteral("Heslo připojení nelze přečíst z klíčenky: ") + Job.errorString());
            return false;
        }
        FFailures.Ended();
        Secret = Job.textData();
        return true;
    }

    bool Write(const QString& Key, const QString& Secret) override
    {
        QKeychain::WritePasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Job.setTextData(Secret);
        Run(Job);
        if (Job.error() != QKeychain::NoError) {
            FFailures.Write(
                mtErr, QStringLiteral("Heslo připojení nelze uložit do klíčenky: ") + Job.errorString());
            return false;
        }
        FFailures.Ended();
        return true;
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
        // A nested loop that takes no input: the keyring answers over D-Bus, and its job gives
        // no handle that a task could wait on past its own end. The task inside counts as
        // waiting meanwhile (the close and a login wait for it as for a server's answer).
        const TTaskOnHold Held;
        QEventLoop Loop;
        QObject::connect(&Job, &QKeychain::Job::finished, &Loop, &QEventLoop::quit);
        Job.start();
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // The keyring's failure while it lasts (one for every connection read at a start), logged
    // once, until an operation succeeds.
    TLastingFailureLog FFailures;
};

bool SecretServiceRuns()
{
    QDBusConnection Bus = QDBusConnection::sessionBus();
    return Bus.isConnected() && Bus.interface()
        && Bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

}  // namespace

bool TSecretStore::ReadMany(const QStringList& Keys, QHash<QString, QString>& Secrets)
{
    bool All = true;
    for (const QString& Key : Keys) {
        QString Secret;
        if (Read(Key, Secret))
            Secrets.insert(Key, Secret);
        else
            All = false;
    }
    return All;
}

bool TSecretStore::WriteMany(const QMap<QString, QString>& Changes)
{
    for (auto Item = Changes.cbegin(); Item != Changes.cend(); ++Item) {
        if (!Write(Item.key(), Item.value()))
            return false;
    }
    return true;
}

bool TSecretStore::RemoveMany(const QStringList& Keys)
{
    for (const QString& Key : Keys) {
        if (!Remove(Key))
            return false;
    }
    return true;
}

TFileSecretStore::TFileSecretStore(QString FileName, TReader Reader)
    : FFileName(std::move(FileName))
    , FReader(Reader ? std::move(Reader) : TReader(ReadFileWhole))
{
}

TFileSecretStore::~TFileSecretStore()
{
    UnlockChanges();
}

bool TFileSecretStore::Failed(const QString& Why)
{
    FLastError = Why;
    (FChanging ? FChangeFailures : FReadFailures)
        .Write(mtErr, QStringLiteral("Soubor hesel nelze použít: ") + Why);
    return false;
}

bool TFileSecretStore::SafeFolder()
{
    try {
        ForcePrivateDirectory(QFileInfo(FFileName).absolutePath());
        return true;
    } catch (const EProgramPathError& Error) {
        return Failed(Error.Message());
    }
}

bool TFileSecretStore::ReadFile(QMap<QString, QString>& Secrets)
{
    Secrets.clear();
    if (!SafeFolder())
        return false;
    QByteArray Text;
    QString Why;
    const TReadWholeResult Read = FReader(FFileName, kMaxSecretFileSize, Text, &Why);
    if (Read == rwMissing)
        return true;
    if (Read != rwRead)
        return Failed(Why);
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
            Secrets.clear();
            return Failed(QStringLiteral("Soubor hesel %1 je poškozen na řádku %2.")
                              .arg(FFileName)
                              .arg(Number));
        }
        Secrets.insert(QString::fromUtf8(*Key), QString::fromUtf8(*Secret));
    }
    return true;
}

bool TFileSecretStore::WriteFile(const QMap<QString, QString>& Secrets)
{
    if (!SafeFolder())
        return false;
    struct stat Info
    {
    };
    if (::lstat(QFile::encodeName(FFileName).constData(), &Info) == 0 && !S_ISREG(Info.st_mode))
        return Failed(QStringLiteral("Soubor „%1“ není obyčejný soubor, ale %2.")
                          .arg(FFileName, KindText(Info.st_mode)));
    QByteArray Text;
    for (auto Item = Secrets.cbegin(); Item != Secrets.cend(); ++Item)
        Text += Item.key().toUtf8().toBase64() + '=' + Item.value().toUtf8().toBase64() + '\n';
    // A file that could not be read back would make every password in it unreadable.
    if (Text.size() > kMaxSecretFileSize)
        return Failed(QStringLiteral("Soubor hesel „%1“ nelze uložit: byl by delší než %2 bajtů a nešel by přečíst.")
                          .arg(FFileName, FormatNumber(double(kMaxSecretFileSize), 0, false)));
    // Every byte checked and synced before the old file is replaced: a full disk leaves it whole.
    QString Why;
    return WriteFileWhole(FFileName, Text, &Why) || Failed(Why);
}

TSecretStore::TChangesLock TFileSecretStore::LockChanges()
{
    const QScopedValueRollback<bool> Changing(FChanging, true);
    if (FLockFile >= 0)
        return clLocked;
    if (!SafeFolder())
        return clFailed;
    bool Busy = false;
    FLockFile = LockSecretFile(FFileName, Busy);
    if (FLockFile >= 0) {
        // No other program writes the file now: a temporary file beside it is a copy of the
        // secrets that a program stopped part way left, and goes.
        if (const int Removed = RemoveLeftoverTemporaries(FFileName); Removed > 0)
            WriteLog(mtWrn, QStringLiteral("Odstraněny zbylé dočasné soubory hesel: %1.").arg(Removed));
        return clLocked;
    }
    Failed(Busy ? QStringLiteral("Soubor hesel „%1“ nelze uložit: %2.").arg(FFileName, LockBusyText())
                : QStringLiteral("Soubor hesel „%1“ nelze zamknout.").arg(FFileName));
    return Busy ? clBusy : clFailed;
}

void TFileSecretStore::UnlockChanges()
{
    if (FLockFile >= 0) {
        ::flock(FLockFile, LOCK_UN);
        ::close(FLockFile);
    }
    FLockFile = -1;
}

bool TFileSecretStore::Change(const QMap<QString, std::optional<QString>>& Changes)
{
    const QScopedValueRollback<bool> Changing(FChanging, true);
    // Under the lock of LockChanges, or of this change alone.
    const bool Own = FLockFile < 0;
    if (Own && LockChanges() != clLocked)
        return false;
    QMap<QString, QString> Secrets;
    bool Done = ReadFile(Secrets);
    if (Done) {
        bool Changed = false;
        for (auto Item = Changes.cbegin(); Item != Changes.cend(); ++Item) {
            if (!Item.value())
                Changed = Secrets.remove(Item.key()) > 0 || Changed;
            else if (!Secrets.contains(Item.key()) || Secrets.value(Item.key()) != *Item.value()) {
                Secrets.insert(Item.key(), *Item.value());
                Changed = true;
            }
        }
        Done = !Changed || WriteFile(Secrets);  // kept as it is when nothing changed
    }
    if (Own)
        UnlockChanges();
    if (Done)
        FChangeFailures.Ended();
    return Done;
}

bool TFileSecretStore::Read(const QString& Key, QString& Secret)
{
    QMap<QString, QString> Secrets;
    if (!ReadFile(Secrets))
        return false;
    FReadFailures.Ended();
    const auto Found = Secrets.constFind(Key);
    if (Found == Secrets.cend())
        return false;
    Secret = *Found;
    return true;
}

bool TFileSecretStore::Write(const QString& Key, const QString& Secret)
{
    return Change({{Key, Secret}});
}

bool TFileSecretStore::Remove(const QString& Key)
{
    return Change({{Key, std::nullopt}});
}

bool TFileSecretStore::ReadMany(const QStringList& Keys, QHash<QString, QString>& Secrets)
{
    QMap<QString, QString> Stored;
    if (!ReadFile(Stored))
        return false;
    FReadFailures.Ended();
    for (const QString& Key : Keys) {
        if (const auto Found = Stored.constFind(Key); Found != Stored.cend())
            Secrets.insert(Key, *Found);
    }
    return true;
}

bool TFileSecretStore::WriteMany(const QMap<QString, QString>& Changes)
{
    QMap<QString, std::optional<QString>> Kept;
    for (auto Item = Changes.cbegin(); Item != Changes.cend(); ++Item)
        Kept.insert(Item.key(), Item.value());
    return Kept.isEmpty() || Change(Kept);
}

bool TFileSecretStore::RemoveMany(const QStringList& Keys)
{
    QMap<QString, std::optional<QString>> Removed;
    for (const QString& Key : Keys)
        Removed.insert(Key, std::nullopt);
    return Removed.isEmpty() || Change(Removed);
}

bool TFileSecretStore::ReadAll(QHash<QString, QString>& Secrets)
{
    QMap<QString, QString> Stored;
    if (!ReadFile(Stored))
        return false;
    FReadFailures.Ended();
    for (auto Item = Stored.cbegin(); Item != Stored.cend(); ++Item)
        Secrets.insert(Item.key(), Item.value());
    return true;
}

QString DefaultSecretFileName()
{
    return ProgramDataFolderName() + QStringLiteral("secrets");
}

std::unique_ptr<TSecretStore> CreateSecretStore()
{
    if (SecretServiceRuns())
        return std::make_unique<TKeyringSecretStore>();
    // The folder is made private (or refused) by each use of the file: a folder that cannot be
    // used now leaves the console running, its passwords unkept, rather than not starting.
    try {
        return std::make_unique<TFileSecretStore>(DefaultSecretFileName());
    } catch (const EProgramPathError& Error) {
        return std::make_unique<TUnusableSecretStore>(Error.Message());
    }
}
