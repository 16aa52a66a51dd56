#pragma once
#include <QString>

#include <memory>

// Where the console keeps the passwords of its saved connections: the desktop's keyring (the
// Secret Service, through QtKeychain) when one answers on the session bus, otherwise a file of
// the user's own (mode 0600) in the per-user program folder. Secrets never go to the settings
// file or the log. Keys are short names chosen by the caller. A store that cannot be read says
// so: an unreadable secret is never taken for a missing one. Main thread.
class TSecretStore
{
public:
    virtual ~TSecretStore() = default;

    // The secret kept under Key into Secret (empty when none is kept). False when the store
    // could not be read; Secret is then left as it was.
    virtual bool Read(const QString& Key, QString& Secret) = 0;
    // Keeps Secret under Key (an empty Secret removes it). False when it could not be kept; the
    // store then holds what it held before.
    virtual bool Write(const QString& Key, const QString& Secret) = 0;
    // Forgets the secret of Key. False when it could not be removed.
    virtual bool Remove(const QString& Key) = 0;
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
class TFileSecretStore : public TSecretStore
{
public:
    explicit TFileSecretStore(QString FileName);

    bool Read(const QString& Key, QString& Secret) override;
    bool Write(const QString& Key, const QString& Secret) override;
    bool Remove(const QString& Key) override;

private:
    QString FFileName;
};

// The default file of the fallback store: ProgramDataDirectory() + "secrets".
QString DefaultSecretFileName();

// The keyring when the Secret Service runs, else the fallback file.
std::unique_ptr<TSecretStore> CreateSecretStore();
