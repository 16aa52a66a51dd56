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

#include <sys/stat.h>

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
    for (const QByteArray& Raw : Text.split('\n')) {
        const QByteArray Line = Raw.trimmed();
        const qsizetype Equals = Line.indexOf('=');
        if (Equals <= 0)
            continue;
        Secrets.insert(QString::fromUtf8(QByteArray::fromBase64(Line.left(Equals))),
            QString::fromUtf8(QByteArray::fromBase64(Line.mid(Equals + 1))));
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
    QMap<QString, QString> Secrets;
    if (!ReadSecretFile(FFileName, Secrets))
        return false;
    if (Secret.isEmpty())
        Secrets.remove(Key);
    else
        Secrets.insert(Key, Secret);
    return WriteSecretFile(FFileName, Secrets);
}

bool TFileSecretStore::Remove(const QString& Key)
{
    QMap<QString, QString> Secrets;
    if (!ReadSecretFile(FFileName, Secrets))
        return false;
    return Secrets.remove(Key) == 0 || WriteSecretFile(FFileName, Secrets);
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
