#include "console/SecretStore.h"

#include "foundation/Log.h"
#include "platform/system/ProgramFolders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <qt6keychain/keychain.h>

namespace {

const QString kKeyringService = QStringLiteral("Lumerix ovládací centrum");

QMap<QString, QString> ReadSecretFile(const QString& FileName)
{
    QMap<QString, QString> Secrets;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return Secrets;
    while (!File.atEnd()) {
        const QByteArray Line = File.readLine().trimmed();
        const qsizetype Equals = Line.indexOf('=');
        if (Equals <= 0)
            continue;
        Secrets.insert(QString::fromUtf8(QByteArray::fromBase64(Line.left(Equals))),
            QString::fromUtf8(QByteArray::fromBase64(Line.mid(Equals + 1))));
    }
    return Secrets;
}

bool WriteSecretFile(const QString& FileName, const QMap<QString, QString>& Secrets)
{
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (auto Item = Secrets.cbegin(); Item != Secrets.cend(); ++Item)
        File.write(Item.key().toUtf8().toBase64() + '=' + Item.value().toUtf8().toBase64() + '\n');
    return File.commit();
}

// The desktop's keyring. Each job runs to its end in a local event loop.
class TKeyringSecretStore : public TSecretStore
{
public:
    QString Read(const QString& Key) override
    {
        QKeychain::ReadPasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Run(Job);
        return Job.error() == QKeychain::NoError ? Job.textData() : QString();
    }

    bool Write(const QString& Key, const QString& Secret) override
    {
        if (Secret.isEmpty()) {
            Remove(Key);
            return true;
        }
        QKeychain::WritePasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Job.setTextData(Secret);
        Run(Job);
        if (Job.error() != QKeychain::NoError)
            WriteLog(mtErr, QStringLiteral("Heslo připojení nelze uložit do klíčenky: ") + Job.errorString());
        return Job.error() == QKeychain::NoError;
    }

    void Remove(const QString& Key) override
    {
        QKeychain::DeletePasswordJob Job(kKeyringService);
        Job.setAutoDelete(false);
        Job.setKey(Key);
        Run(Job);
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

QString TFileSecretStore::Read(const QString& Key)
{
    return ReadSecretFile(FFileName).value(Key);
}

bool TFileSecretStore::Write(const QString& Key, const QString& Secret)
{
    QMap<QString, QString> Secrets = ReadSecretFile(FFileName);
    if (Secret.isEmpty())
        Secrets.remove(Key);
    else
        Secrets.insert(Key, Secret);
    return WriteSecretFile(FFileName, Secrets);
}

void TFileSecretStore::Remove(const QString& Key)
{
    QMap<QString, QString> Secrets = ReadSecretFile(FFileName);
    if (Secrets.remove(Key) > 0)
        WriteSecretFile(FFileName, Secrets);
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
