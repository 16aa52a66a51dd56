#include "pages/shared/ConnectionDatabase.h"

#include "data/IdaInterfaces.h"
#include "foundation/Exception.h"
#include "platform/system/ProgramFolders.h"

#include <QCryptographicHash>
#include <QDir>

namespace {

// Bytes of a folder name that most file systems take (NAME_MAX is 255 bytes).
constexpr qsizetype kMaxFolderName = 200;

bool KeptAsItStands(QChar Char)
{
    return Char.isLetterOrNumber() || Char == u' ' || Char == u'-' || Char == u'.' || Char == u'_';
}

}  // namespace

QString ConnectionFolderName(const QString& ConnectionName)
{
    QString Name = QStringLiteral("_");
    for (qsizetype At = 0; At < ConnectionName.size(); ++At) {
        const QChar Char = ConnectionName.at(At);
        if (KeptAsItStands(Char) && !Char.isSurrogate()) {
            Name += Char;
            continue;
        }
        // A surrogate pair is one character of two code units: encode them together.
        const qsizetype Length = Char.isHighSurrogate() && At + 1 < ConnectionName.size() ? 2 : 1;
        for (const char Byte : ConnectionName.mid(At, Length).toUtf8())
            Name += QStringLiteral("%%1")
                        .arg(static_cast<unsigned char>(Byte), 2, 16, QChar(u'0'))
                        .toUpper();
        At += Length - 1;
    }
    if (Name.toUtf8().size() <= kMaxFolderName)
        return Name;
    const QByteArray Digest
        = QCryptographicHash::hash(ConnectionName.toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(16);
    QString Cut = Name;
    while (Cut.toUtf8().size() > kMaxFolderName - Digest.size() - 1)
        Cut.chop(1);
    if (!Cut.isEmpty() && Cut.back().isHighSurrogate())
        Cut.chop(1);
    return Cut + u'~' + QString::fromLatin1(Digest);
}

QString EnsureConnectionDatabase(IidaManager& Manager, const QString& ConnectionName)
{
    const QString Database = ConnectionFolderName(ConnectionName);
    const auto Session = Manager.GetSession(Manager.GetDefaultSession());
    if (!Session)
        RaiseError(
            QStringLiteral("Místní databáze není k dispozici: %1").arg(Manager.GetLastErrorText()));
    if (Session->DatabaseExists(Database))
        return Database;
    const QString Folder = ProgramDataDirectory() + Database;
    if (!QDir().mkpath(Folder))
        RaiseError(QStringLiteral("Nelze vytvořit složku %1.").arg(Folder));
    if (!Session->DatabaseCreate(Database, {TidaValue(Folder)}))
        RaiseError(QStringLiteral("Nelze vytvořit databázi %1: %2")
                       .arg(Database, Session->GetLastErrorText()));
    return Database;
}
