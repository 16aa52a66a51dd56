/*
 * Turns a connection name into a database and folder name, and makes sure the default session
 * knows that database, creating its folder first when it is missing.
 */
#include "pages/log/LocalDatabase.h"

#include "data/IdaInterfaces.h"
#include "platform/system/ProgramFolders.h"
#include "ui/forms/Messages.h"

#include <QCryptographicHash>
#include <QDir>

#include <exception>

namespace {

constexpr int kMaxPlainLength = 64;

bool KeptInFolderName(QChar Char)
{
    return Char.isLetterOrNumber() || Char == u' ' || Char == u'-' || Char == u'_' || Char == u'.'
        || Char == u',' || Char == u'(' || Char == u')';
}

}  // namespace

QString SafeFolderName(const QString& Name)
{
    QString Safe;
    Safe.reserve(Name.size());
    // A character outside the Basic Multilingual Plane is two surrogates, so it becomes "__".
    for (const QChar Char : Name)
        Safe.append(KeptInFolderName(Char) && !Char.isSurrogate() ? Char : QChar(u'_'));
    // Left as they are, "." and ".." would name the folder itself or its parent.
    if (!Safe.isEmpty() && Safe.count(u'.') == Safe.size())
        Safe.prepend(u'_');
    // Example: "Prod 1" stays as it is; "a/b" becomes "a_b~" plus eight hex digits; a 70-letter
    // name keeps its first 64 letters before the suffix.
    if (Safe == Name && !Name.isEmpty() && Name.size() <= kMaxPlainLength)
        return Safe;
    const QByteArray Digest = QCryptographicHash::hash(Name.toUtf8(), QCryptographicHash::Md5);
    return Safe.left(kMaxPlainLength) + u'~' + QString::fromLatin1(Digest.toHex().left(8));
}

QString LocalDatabaseName(const QString& ConnectionName)
{
    return u'_' + SafeFolderName(ConnectionName);
}

bool EnsureLocalDatabase(IidaManager& Ida, const QString& ConnectionName)
{
    const QString Name = LocalDatabaseName(ConnectionName);
    const auto Session = Ida.GetSession(Ida.GetDefaultSession());
    if (!Session) {
        MessageError(Ida.GetLastErrorText());
        return false;
    }
    if (Session->DatabaseExists(Name))
        return true;
    QString Folder;
    try {
        // Whatever ProgramDataDirectory throws is shown, and no folder is made.
        Folder = ProgramDataDirectory() + Name;
    } catch (const std::exception& Error) {
        MessageError(QString::fromUtf8(Error.what()));
        return false;
    }
    // mkpath also succeeds for a folder that already exists.
    if (!QDir().mkpath(Folder)) {
        MessageError(QStringLiteral("Nelze vytvořit adresář ") + Folder);
        return false;
    }
    if (!Session->DatabaseCreate(Name, {TidaValue(Folder)})) {
        MessageError(Session->GetLastErrorText());
        return false;
    }
    return true;
}
