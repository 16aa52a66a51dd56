#pragma once
#include "foundation/Log.h"
#include "foundation/WholeFile.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Where the console keeps the passwords of its saved connections: the desktop's keyring (the
// Secret Service, through QtKeychain) when one answers on the session bus, otherwise a file of
// the user's own (mode 0600) in the per-user program folder. Secrets never go to the settings
// file or the log. Keys are short names chosen by the caller. A store that cannot be read says
// so: an unreadable secret is never taken for a missing one. Main thread.
class TSecretStore
{
public:
    virtual ~TSecretStore() = default;

    // The secret kept under Key into Secret. False when the store could not be read or keeps no
    // secret under Key (a missing secret is never taken for an empty one); Secret is then left as
    // it was.
    virtual bool Read(const QString& Key, QString& Secret) = 0;
    // Keeps Secret under Key, an empty one too. False when it could not be kept; the store then
    // holds what it held before.
    virtual bool Write(const QString& Key, const QString& Secret) = 0;
    // Forgets the secret of Key (one that is not kept is forgotten already). False when it could
    // not be removed.
    virtual bool Remove(const QString& Key) = 0;

    // The secrets of Keys into Secrets, each under its key; a key with no secret kept, or whose
    // secret could not be read, is left out. True when the store could be read for every key. A
    // store that can reads itself once for all the keys.
    virtual bool ReadMany(const QStringList& Keys, QHash<QString, QString>& Secrets);
    // Keeps each secret of Changes under its key (an empty one too). False when not every one
    // could be kept: a store that changes them together (the file) then holds what it held
    // before, another may have kept those before the failing one.
    virtual bool WriteMany(const QMap<QString, QString>& Changes);
    // Forgets the secrets of Keys. False when not every one could be removed (as WriteMany).
    virtual bool RemoveMany(const QStringList& Keys);
    // Every secret the store keeps into Secrets, each under its key, in one reading; false when
    // the store cannot be read or cannot list its keys (the keyring).
    virtual bool ReadAll(QHash<QString, QString>& Secrets)
    {
        Q_UNUSED(Secrets);
        return false;
    }
    // Why the last operation that failed failed, in Czech, as the end of a sentence; empty when
    // the store does not say.
    virtual QString LastError() const { return QString(); }

    // How LockChanges ended.
    enum TChangesLock {
        clLocked,  // the changes until UnlockChanges are this program's alone
        clBusy,  // another program holds the store's lock: nothing may be changed now
        clFailed,  // the lock cannot be taken (LastError says why)
    };
    // Takes what keeps other programs from changing the store (the file's lock) until
    // UnlockChanges, never waiting for another holder; the store's changes meanwhile take it as
    // theirs. A store that has nothing to lock (the keyring) answers
    // clLocked. REQUIRES: UnlockChanges after every clLocked.
    virtual TChangesLock LockChanges() { return clLocked; }
    virtual void UnlockChanges() { }
};

// The secrets in one file, one "Base64 of the key=Base64 of the UTF-8 secret" line each (split at
// the first "=" that begins a group of four characters, which no Base64 padding does; a file with
// a line that is no such pair is damaged and cannot be read), replaced as
// a whole on every change and created with mode 0600. A change reads, changes and writes the file
// under the lock of a file beside it (its name + ".lock"), so that several consoles and processes
// of the user lose none of each other's changes. Base64 is no protection: the
// file is as private as its mode (as ~/.pgpass is). A missing file holds no secrets. The file
// and its folder are never followed as symbolic links: a link in their place, a folder owned by
// someone else, or a file that is not a regular one makes every operation fail.
// A change never waits for another holder of the lock: it then fails and changes nothing
// (LastError says another program changes the file); LockChanges takes the lock for several
// changes. The file is replaced through WriteFileWhole: a write that fails (a
// full disk) leaves it as it was. The temporary files that such a write left when the program
// stopped part way (each a whole copy of the secrets) are removed whenever the lock is taken. A change that would make the file longer than what is read back
// (16 MiB) is refused and changes nothing. A failure that lasts (a lock held for minutes, met at
// every retry) is logged once, and how often it came again when it ends.
class TFileSecretStore : public TSecretStore
{
public:
    // How the file is read: ReadFileWhole, or a stand-in of a test that counts the readings.
    using TReader = std::function<TReadWholeResult(
        const QString& FileName, qint64 Limit, QByteArray& Bytes, QString* Error)>;

    explicit TFileSecretStore(QString FileName, TReader Reader = {});
    ~TFileSecretStore() override;
    TFileSecretStore(const TFileSecretStore&) = delete;
    TFileSecretStore& operator=(const TFileSecretStore&) = delete;

    bool Read(const QString& Key, QString& Secret) override;
    bool Write(const QString& Key, const QString& Secret) override;
    bool Remove(const QString& Key) override;
    // One reading of the file for all the keys, and one locked change of it for all the changes.
    bool ReadMany(const QStringList& Keys, QHash<QString, QString>& Secrets) override;
    bool WriteMany(const QMap<QString, QString>& Changes) override;
    bool RemoveMany(const QStringList& Keys) override;
    bool ReadAll(QHash<QString, QString>& Secrets) override;
    QString LastError() const override { return FLastError; }
    TChangesLock LockChanges() override;
    void UnlockChanges() override;

private:
    // The secrets of the file into Secrets. A missing file holds none; false (FLastError set)
    // when the file cannot be read, is a link or is not a regular file, or is damaged.
    bool ReadFile(QMap<QString, QString>& Secrets);
    // Replaces the file with Secrets; a link or another kind of file in its place is left alone.
    bool WriteFile(const QMap<QString, QString>& Secrets);
    // Applies Changes to the file (a secret kept under its key, or none: the key's secret
    // removed): read, changed and written again under the file's lock.
    bool Change(const QMap<QString, std::optional<QString>>& Changes);
    // Whether the file's folder is private to the user (made so when it can be).
    bool SafeFolder();
    // Sets FLastError and logs Why: once while the failure lasts (a lock that another program
    // holds fails every retry of a kept write), its repeats counted.
    bool Failed(const QString& Why);

    QString FFileName;
    TReader FReader;
    QString FLastError;
    int FLockFile = -1;  // the lock file, locked, while LockChanges holds it
    // The failures of reading the file, which last until a reading succeeds, and of changing it
    // (its lock included), which last until a change succeeds; each logged once while it lasts.
    TLastingFailureLog FReadFailures;
    TLastingFailureLog FChangeFailures;
    bool FChanging = false;  // a change or LockChanges runs: its failures are the change's
};

// The default file of the fallback store: ProgramDataFolderName() + "secrets". Throws
// EProgramPathError when the user's home folder cannot be found.
QString DefaultSecretFileName();

// The keyring when the Secret Service runs, else the fallback file. When the per-user program
// folder cannot be named (no home folder), a store that keeps nothing and says why.
std::unique_ptr<TSecretStore> CreateSecretStore();
