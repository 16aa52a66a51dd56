#pragma once
#include <QString>

#include <memory>

// Where the console keeps the passwords of its saved connections: the desktop's keyring (the
// Secret Service, through QtKeychain) when one answers on the session bus, otherwise a file of
// the user's own (mode 0600) in the per-user program folder. Secrets never go to the settings
// file or the log. Keys are short names chosen by the caller. Main thread.
class TSecretStore
{
public:
    virtual ~TSecretStore() = default;

    // The secret kept under Key; empty when there is none or it cannot be read.
    virtual QString Read(const QString& Key) = 0;
    // Keeps Secret under Key (an empty Secret removes it). False when it could not be kept.
    virtual bool Write(const QString& Key, const QString& Secret) = 0;
    virtual void Remove(const QString& Key) = 0;
};

// The secrets in one file, one "key=Base64 of the UTF-8 secret" line each, replaced as a whole on
// every change and created with mode 0600.
class TFileSecretStore : public TSecretStore
{
public:
    explicit TFileSecretStore(QString FileName);

    QString Read(const QString& Key) override;
    bool Write(const QString& Key, const QString& Secret) override;
    void Remove(const QString& Key) override;

private:
    QString FFileName;
};

// The default file of the fallback store: ProgramDataDirectory() + "secrets".
QString DefaultSecretFileName();

// The keyring when the Secret Service runs, else the fallback file.
std::unique_ptr<TSecretStore> CreateSecretStore();
