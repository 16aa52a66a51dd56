#include "pages/shared/ConnectionDatabase.h"

#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WholeFile.h"
#include "platform/system/ProgramFolders.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The longest database name the engine takes (in UTF-16 code units), and the bytes of a folder
// name that most file systems take (NAME_MAX is 255 bytes).
constexpr qsizetype kMaxDatabaseName = 128;
constexpr qsizetype kMaxFolderName = 200;
// "~" and the digest that end a cut name.
constexpr qsizetype kDigestLength = 17;

// Kept as it stands: a letter or digit that case folding leaves as it is ("a", "ř", "7"; not "A"
// or "Ř"), so that no two kept characters are equal ignoring case, as the engine compares
// database names; a blank that does not end the name (the engine refuses one there); "-", "."
// and "_".
bool KeptAsItStands(QChar Char, bool Last)
{
    if (Char.isLetterOrNumber())
        return !Char.isSurrogate() && Char.toCaseFolded() == Char;
    return (Char == u' ' && !Last) || Char == u'-' || Char == u'.' || Char == u'_';
}

QString Encoded(QChar Char, bool Last)
{
    if (KeptAsItStands(Char, Last))
        return QString(Char);
    const ushort Unit = Char.unicode();
    const QString Digits = QString::number(Unit, 16).toUpper();
    return Unit <= 0xFF ? QStringLiteral("%") + Digits.rightJustified(2, u'0')
                        : QStringLiteral("%u") + Digits.rightJustified(4, u'0');
}

bool Fits(const QString& Name, qsizetype Reserve)
{
    return Name.size() <= kMaxDatabaseName - Reserve && Name.toUtf8().size() <= kMaxFolderName - Reserve;
}

// The folder name that the console gave a connection before letter case counted: letters of
// either case kept, every other character as "%" and the hexadecimal UTF-8 bytes of its code
// point. Empty for a name that did not have a folder of its own (a lone surrogate).
QString EarlierFolderName(const QString& ConnectionName)
{
    QString Name = QStringLiteral("_");
    for (qsizetype At = 0; At < ConnectionName.size(); ++At) {
        const QChar Char = ConnectionName.at(At);
        const bool Kept = Char.isLetterOrNumber() || Char == u' ' || Char == u'-' || Char == u'.' || Char == u'_';
        if (Kept && !Char.isSurrogate()) {
            Name += Char;
            continue;
        }
        const bool Pair = Char.isHighSurrogate() && At + 1 < ConnectionName.size()
            && ConnectionName.at(At + 1).isLowSurrogate();
        if (Char.isSurrogate() && !Pair)
            return QString();
        const qsizetype Length = Pair ? 2 : 1;
        for (const char Byte : ConnectionName.mid(At, Length).toUtf8())
            Name += QStringLiteral("%%1").arg(static_cast<unsigned char>(Byte), 2, 16, QChar(u'0')).toUpper();
        At += Length - 1;
    }
    if (Name.toUtf8().size() <= kMaxFolderName)
        return Name;
    const QByteArray Digest
        = QCryptographicHash::hash(ConnectionName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString Cut = Name;
    while (Cut.toUtf8().size() > kMaxFolderName - Digest.size() - 1)
        Cut.chop(1);
    if (!Cut.isEmpty() && Cut.back().isHighSurrogate())
        Cut.chop(1);
    return Cut + u'~' + QString::fromLatin1(Digest);
}

// The folder of the database Database: the one of that name in the program's folder. A folder of
// the connection named as before (EarlierFolderName) is renamed to it first; when that rename
// fails, the earlier folder is the database's folder, where it is.
QString DatabaseFolder(const QString& ConnectionName, const QString& Database)
{
    const QString Folder = ProgramDataDirectory() + Database;
    const QString Earlier = EarlierFolderName(ConnectionName);
    if (Earlier.isEmpty() || Earlier == Database || QFileInfo::exists(Folder))
        return Folder;
    const QFileInfo Found(ProgramDataDirectory() + Earlier);
    if (!Found.isDir() || Found.isSymLink())
        return Folder;
    return QDir().rename(Found.filePath(), Folder) ? Folder : Found.filePath();
}

// The database's folder holds the engine's files only, each a regular file. Anything else in it (a
// pipe or a link planted in a table file's place) is named, instead of being met by the engine as
// a table that is missing but cannot be made or removed.
void CheckDatabaseFiles(const QString& Folder)
{
    const QStringList Names = QDir(Folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& Name : Names) {
        struct stat Info
        {
        };
        const QString Path = Folder + u'/' + Name;
        if (::lstat(QFile::encodeName(Path).constData(), &Info) == 0 && !S_ISREG(Info.st_mode))
            RaiseError(QStringLiteral(
                "Místní databázi připojení nelze použít: soubor %1 není obyčejný soubor, "
                "ale %2. Odstraňte jej, databáze jej založí znovu.")
                           .arg(Path, KindText(Info.st_mode)));
    }
}

// The folder of the database Database of Session (its "PATH=" line); empty when it names none.
QString DatabasePath(IidaSession& Session, const QString& Database)
{
    QStringList Info;
    Session.DatabaseInfo(Database, Info);
    for (const QString& Line : std::as_const(Info)) {
        if (Line.startsWith(QStringLiteral("PATH=")))
            return Line.mid(5);
    }
    return QString();
}

// Whether a process other than this one holds a POSIX record lock (fcntl, as SQLite locks a
// table it reads or writes) of the file Path. Read from the kernel's list of locks, never by
// opening the file: closing any descriptor of a file drops every record lock that this process
// holds on it.
bool LockedByAnotherProcess(const QString& Path)
{
    struct stat Info
    {
    };
    if (::stat(QFile::encodeName(Path).constData(), &Info) != 0)
        return false;
    QFile List(QStringLiteral("/proc/locks"));
    if (!List.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Locks = List.readAll();
    // "1: POSIX  ADVISORY  WRITE 4711 fe:00:794 0 EOF": kind, pid and the file's device (major and
    // minor in hexadecimal) and inode; a waiting request's line has "->" before its kind.
    const QByteArray File = QByteArray::number(major(Info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(minor(Info.st_dev), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(Info.st_ino));
    const QByteArray Own = QByteArray::number(::getpid());
    for (const QByteArray& Line : Locks.split('\n')) {
        const QList<QByteArray> Fields = Line.simplified().split(' ');
        if (Fields.size() >= 6 && Fields[1] != "->" && (Fields[1] == "POSIX" || Fields[1] == "OFDLCK")
            && Fields[5] == File && Fields[4] != Own)
            return true;
    }
    return false;
}

}  // namespace

QString ConnectionFolderName(const QString& ConnectionName)
{
    QString Name = QStringLiteral("_");
    for (qsizetype At = 0; At < ConnectionName.size(); ++At)
        Name += Encoded(ConnectionName.at(At), At + 1 == ConnectionName.size());
    if (Fits(Name, 0))
        return Name;
    QString Cut = QStringLiteral("_");
    for (qsizetype At = 0; At < ConnectionName.size(); ++At) {
        const QString Next = Cut + Encoded(ConnectionName.at(At), false);
        if (!Fits(Next, kDigestLength))
            break;
        Cut = Next;
    }
    const QByteArray Units(reinterpret_cast<const char*>(ConnectionName.utf16()), ConnectionName.size() * 2);
    const QByteArray Digest = QCryptographicHash::hash(Units, QCryptographicHash::Sha256).toHex().left(16);
    return Cut + u'~' + QString::fromLatin1(Digest);
}

QString EnsureConnectionDatabase(IidaManager& Manager, const QString& ConnectionName)
{
    const QString Database = ConnectionFolderName(ConnectionName);
    const auto Session = Manager.GetSession(Manager.GetDefaultSession());
    if (!Session)
        RaiseError(QStringLiteral("Místní databáze není k dispozici: %1").arg(Manager.GetLastErrorText()));
    if (Session->DatabaseExists(Database)) {
        if (const QString Folder = DatabasePath(*Session, Database); !Folder.isEmpty())
            CheckDatabaseFiles(Folder);
        return Database;
    }
    const QString Folder = DatabaseFolder(ConnectionName, Database);
    // The folder is the user's own, as the program's folder around it (an existing one is
    // narrowed to 0700); a link or someone else's folder in its place is refused as it is.
    try {
        ForcePrivateDirectory(Folder);
    } catch (const EProgramPathError& Error) {
        RaiseError(QStringLiteral("Místní databázi připojení nelze použít: ") + Error.Message());
    }
    CheckDatabaseFiles(Folder);
    if (!Session->DatabaseCreate(Database, {TidaValue(Folder)}))
        RaiseError(QStringLiteral("Nelze vytvořit databázi %1: %2").arg(Database, Session->GetLastErrorText()));
    return Database;
}

namespace {

// The files of the local table Table of the connection's database Database: the engine keeps a
// table in a file named after it (its letter case aside) with an extension of its own.
QFileInfoList TableFiles(IidaManager& Manager, const QString& Database, const QString& Table)
{
    const auto Session = Manager.GetSession(Manager.GetDefaultSession());
    if (!Session)
        return {};
    const QString Folder = DatabasePath(*Session, Database);
    if (Folder.isEmpty())
        return {};
    QFileInfoList Files = QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    Files.removeIf([&Table](const QFileInfo& File) {
        return File.completeBaseName().compare(Table, Qt::CaseInsensitive) != 0;
    });
    return Files;
}

}  // namespace

void TellLocalTableOpenError(
    IidaManager& Manager, const QString& Database, const QString& Table, const TIdaError& Error)
{
    QString Text = IdaErrorText(Error);
    const QFileInfoList Files = TableFiles(Manager, Database, Table);
    if (!Files.isEmpty())
        Text += QStringLiteral("%1Tabulka je místní kopií záznamů serveru: je-li její soubor %2 "
                               "poškozený, odstraňte jej; konzole tabulku založí znovu a záznamy "
                               "stáhne ze serveru.")
                    .arg(Text.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". "),
                        Files.first().filePath());
    MessageError(
        STableOpenError, {MessageText(Database), MessageText(Table), MessageText(Text)}, 0);
}

bool TellTableLocked(IidaManager& Manager, const QString& Database, const QString& Table)
{
    for (const QFileInfo& File : TableFiles(Manager, Database, Table)) {
        if (LockedByAnotherProcess(File.filePath())) {
            ProgressError("Tabulku " + MessageText(Table) + " nyní nelze číst ani do ní zapisovat: její soubor "
                + MessageText(File.filePath()) + " má zamčený jiný program.");
            return true;
        }
    }
    return false;
}
