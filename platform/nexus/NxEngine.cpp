/*
 * Implements the engine, session and database layers of the table engine over SQLite table files.
 * A TnxServerEngine owns a shared TnxEngineState (data folder, active flag, aliases, in-memory
 * tables and the open-table registry) behind one mutex. Each session shares that state and adds
 * its own password list, and each database opened from a session gets a TnxDatabaseState that
 * points at both plus a resolved folder. Database calls resolve a table name either to an
 * in-memory table or to a file in the folder with the table extension. Before destructive changes
 * they check the registry, and they open the file through NxOpenDatabaseFile, which checks the
 * password. Transactions here only count nesting levels; the state's TransactionEnd ends them.
 */
#include "platform/nexus/NxEngine.h"

#include "foundation/TextRules.h"

#include "platform/nexus/NxFileHelpers.h"
#include "platform/nexus/NxQuery.h"
#include "platform/nexus/NxTableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <unistd.h>

namespace {

// A plain folder name: no separators, not "." or "..".
bool IsPlainFolderName(const QString& Name)
{
    // Separators are rejected as well as "." and "..", so the name cannot reach outside the data
    // folder.
    return NxIsValidObjectName(Name) && !Name.contains(u'/') && !Name.contains(u'\\')
        && Name != QLatin1String(".") && Name != QLatin1String("..");
}

QString ResolveFolder(const QString& DataFolder, const QString& Path)
{
    // Relative paths are resolved against DataFolder and absolute ones are kept; cleanPath folds
    // ".." segments. For example, data folder /srv/d with Path ../x gives /srv/x.
    return QDir::cleanPath(QDir(DataFolder).absoluteFilePath(Path));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Server engine

TnxServerEngine::TnxServerEngine()
    : FState(std::make_shared<TnxEngineState>())
{
    // The engine uses the process's current directory until SetDataFolder is called.
    FState->DataFolder = QDir::currentPath();
}

TnxServerEngine::~TnxServerEngine()
{
    // The in-memory tables go with the engine, even while sessions made from it live on.
    FState->MemoryTables.Clear();
}

QString TnxServerEngine::TableExtension()
{
    return QString::fromLatin1(kNxTableExtension);
}

QString TnxServerEngine::DataFolder() const
{
    std::lock_guard Lock(FState->Mutex);
    return FState->DataFolder;
}

void TnxServerEngine::SetDataFolder(const QString& Folder)
{
    std::lock_guard Lock(FState->Mutex);
    // The folder is stored absolute, so later aliases do not depend on the working directory at
    // the time they are added.
    FState->DataFolder = QDir(Folder).absolutePath();
}

bool TnxServerEngine::Active() const
{
    std::lock_guard Lock(FState->Mutex);
    return FState->Active;
}

TnxResult TnxServerEngine::SetActive(bool Active)
{
    if (Active) {
        // sqlite3_threadsafe() returns 0 for an SQLite built without mutexes; activation is then
        // refused with nxeNotSupported.
        if (sqlite3_threadsafe() == 0)
            return nxeNotSupported;
        // FMaxRam is taken as megabytes: 64 becomes a soft heap limit of 67108864 bytes. Zero or
        // less leaves SQLite's limit unchanged.
        if (FMaxRam > 0)
            sqlite3_soft_heap_limit64(qint64(FMaxRam) * 1024 * 1024);
    }
    // In-memory tables do not survive deactivation.
    if (!Active)
        FState->MemoryTables.Clear();
    std::lock_guard Lock(FState->Mutex);
    FState->Active = Active;
    return {};
}

TnxResult TnxServerEngine::SessionOpen(std::unique_ptr<TnxSession>& Session,
    const QString& /*UserName*/, const QString& /*Password*/, const QString& /*ConnectedFrom*/,
    quint32 /*Timeout*/)
{
    // Session is cleared first so that a failed call never leaves an older session in the out
    // parameter. User name, password, origin and timeout are not used.
    Session.reset();
    if (!Active())
        return nxeEngineInactive;
    // The session shares FState, so it sees later alias and folder changes and keeps the state
    // alive after the engine is destroyed.
    Session.reset(new TnxSession(FState));
    return {};
}

// ---------------------------------------------------------------------------------------------
// Session

TnxSession::TnxSession(std::shared_ptr<TnxEngineState> Engine)
    : FEngine(std::move(Engine))
    , FState(std::make_shared<TnxSessionState>())
{
}

TnxSession::~TnxSession() = default;

TnxResult TnxSession::AliasAdd(const QString& Alias, const QString& Path, bool Enforce)
{
    // Besides separators and dot names, ':' is also refused in an alias.
    if (!IsPlainFolderName(Alias) || Alias.contains(u':'))
        return nxeInvalidAliasName;
    if (Path.trimmed().isEmpty())
        return nxeInvalidParameter;
    std::lock_guard Lock(FEngine->Mutex);
    // The folder is resolved when the alias is added, so a later SetDataFolder does not move
    // existing aliases.
    const QString Folder = ResolveFolder(FEngine->DataFolder, Path);
    // Without Enforce an alias may name a folder that does not exist yet; DatabaseOpen checks the
    // folder again.
    if (Enforce && !QFileInfo(Folder).isDir())
        return nxeAliasFolderMissing;
    // Names are compared with SameName, so aliases that differ only in the ways SameName ignores
    // count as the same and are refused.
    for (const auto& Existing : FEngine->Aliases) {
        if (SameName(Existing.Name, Alias))
            return nxeAliasExists;
    }
    FEngine->Aliases.push_back({Alias, Folder});
    return {};
}

TnxResult TnxSession::AliasDelete(const QString& Alias)
{
    std::lock_guard Lock(FEngine->Mutex);
    auto& Aliases = FEngine->Aliases;
    const auto Found = std::find_if(Aliases.begin(), Aliases.end(),
        [&](const TnxEngineState::TAlias& Entry) { return SameName(Entry.Name, Alias); });
    // An unknown alias gives nxeUnknownDatabase, the same code AliasGetPath gives.
    if (Found == Aliases.end())
        return nxeUnknownDatabase;
    Aliases.erase(Found);
    return {};
}

TnxResult TnxSession::AliasGetPath(const QString& Alias, QString& Path) const
{
    Path.clear();
    std::lock_guard Lock(FEngine->Mutex);
    for (const auto& Entry : FEngine->Aliases) {
        if (SameName(Entry.Name, Alias)) {
            Path = Entry.Path;
            return {};
        }
    }
    return nxeUnknownDatabase;
}

TnxResult TnxSession::AliasGetList(QStringList& Names) const
{
    Names.clear();
    std::lock_guard Lock(FEngine->Mutex);
    for (const auto& Entry : FEngine->Aliases)
        Names.append(Entry.Name);
    return {};
}

TnxResult TnxSession::PasswordAdd(const QString& Password)
{
    // Duplicates are not checked. The list belongs to the session and is reached by its databases
    // through TnxDatabaseState::Session.
    FState->Passwords.append(Password);
    return {};
}

TnxResult TnxSession::PasswordRemoveAll()
{
    FState->Passwords.clear();
    return {};
}

TnxResult TnxSession::DatabaseOpen(TnxAliasKind Kind, const QString& Name, TnxOpenMode OpenMode,
    TnxShareMode /*ShareMode*/, quint32 /*Timeout*/, std::unique_ptr<TnxDatabase>& Database)
{
    Database.reset();
    QString Folder;
    // nxakName looks the alias up. Any other kind takes Name as a folder directly inside the data
    // folder, which IsPlainFolderName enforces.
    if (Kind == nxakName) {
        if (const TnxResult Result = AliasGetPath(Name, Folder); !Result.Ok())
            return Result;
    } else {
        if (!IsPlainFolderName(Name))
            return nxeInvalidAliasName;
        std::lock_guard Lock(FEngine->Mutex);
        Folder = ResolveFolder(FEngine->DataFolder, Name);
    }
    // The folder itself is never a link: its tables would lie wherever the link points.
    const QFileInfo Info(Folder);
    if (!Info.isDir() || Info.isSymLink())
        return nxeAliasFolderMissing;
    auto State = std::make_shared<TnxDatabaseState>();
    State->Engine = FEngine;
    State->Session = FState;
    // The canonical path is stored, so table paths built from it are the same string for the same
    // file. The open-table registry looks up by these paths.
    State->Folder = Info.canonicalFilePath();
    // ShareMode and Timeout are not used here; OpenMode is kept to limit later writes and cursors.
    Database.reset(new TnxDatabase(std::move(State), OpenMode));
    return {};
}

// ---------------------------------------------------------------------------------------------
// Database

TnxDatabase::TnxDatabase(std::shared_ptr<TnxDatabaseState> State, TnxOpenMode OpenMode)
    : FState(std::move(State))
    , FOpenMode(OpenMode)
{
}

TnxDatabase::~TnxDatabase()
{
    // Ends the transaction, which also frees the files it held (they hold this state).
    while (FState->Level > 0)
        (void)FState->TransactionEnd(false);
}

QString TnxDatabase::Folder() const
{
    return FState->Folder;
}

QString TnxDatabase::FindTableFile(const QString& Name) const
{
    // The folder is listed and names are compared with SameName rather than building the path. A
    // table is then found whatever the letter case of its file name.
    const QString Suffix = u'.' + TnxServerEngine::TableExtension();
    const QStringList Files
        = QDir(FState->Folder).entryList({u'*' + Suffix}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& File : Files) {
        // When two files differ only in letter case, the first in listing order wins.
        if (SameName(File.chopped(Suffix.size()), Name))
            return FState->Folder + u'/' + File;
    }
    return {};
}

TnxResult TnxDatabase::FindTable(const QString& Name, bool Writing, QString& Path) const
{
    Path.clear();
    // A write on a read-only database is refused before the name is even checked.
    if (Writing && FOpenMode == omReadOnly)
        return nxeCursorReadOnly;
    if (TnxResult Result = NxValidateTableName(Name); !Result.Ok())
        return Result;
    // In-memory names never touch the folder; their path comes from the engine's memory tables.
    if (TnxMemoryTables::IsMemoryName(Name)) {
        const TnxMemoryTables& Tables = FState->Engine->MemoryTables;
        if (!Tables.Exists(Name))
            return nxeTableNotFound;
        Path = Tables.PathOf(Name);
        return {};
    }
    Path = FindTableFile(Name);
    return Path.isEmpty() ? TnxResult(nxeTableNotFound) : TnxResult();
}

TnxResult TnxDatabase::CheckUnused(const QString& Path) const
{
    // Gives nxeTableOpen while any cursor of any database of this engine has the path open.
    return FState->Engine->OpenTables.InUse(Path) ? TnxResult(nxeTableOpen) : TnxResult();
}

TnxResult TnxDatabase::TableBuild(bool Overwrite, const QString& Name, const QString& Password,
    const TnxDataDictionary& Dictionary)
{
    if (FOpenMode == omReadOnly)
        return nxeCursorReadOnly;
    if (const TnxResult Result = NxValidateTableName(Name); !Result.Ok())
        return Result;
    if (const TnxResult Result = Dictionary.Validate(); !Result.Ok())
        return Result;
    // An existing in-memory table is replaced only with Overwrite and only while unused.
    if (TnxMemoryTables::IsMemoryName(Name)) {
        TnxMemoryTables& Tables = FState->Engine->MemoryTables;
        if (Tables.Exists(Name)) {
            if (!Overwrite)
                return nxeTableExists;
            if (const TnxResult Result = CheckUnused(Tables.PathOf(Name)); !Result.Ok())
                return Result;
            Tables.Remove(Name);
        }
        return TnxTableFile::BuildInMemory(Tables, Name, Password, Dictionary);
    }
    const QString Existing = FindTableFile(Name);
    if (!Existing.isEmpty()) {
        if (!Overwrite)
            return nxeTableExists;
        if (const TnxResult Result = CheckUnused(Existing); !Result.Ok())
            return Result;
        // The old file is removed before the new one is built, so a failing Build leaves no table
        // under that name.
        if (!NxRemoveTableFile(Existing))
            return nxeWriteError;
    }
    // The new file takes Name's letter case as given.
    const QString Path = FState->Folder + u'/' + Name + u'.' + TnxServerEngine::TableExtension();
    return TnxTableFile::Build(Path, Name, Password, Dictionary);
}

TnxResult TnxDatabase::TableDelete(const QString& Name, const QString& Password)
{
    QString Path;
    // Writing is true, so a read-only database cannot delete.
    if (TnxResult Result = FindTable(Name, true, Path); !Result.Ok())
        return Result;
    if (const TnxResult Result = CheckUnused(Path); !Result.Ok())
        return Result;
    {
        std::shared_ptr<TnxTableFile> File;
        // Opening checks the password. The scope closes the file again before it is removed below.
        const TnxResult Opened = NxOpenDatabaseFile(FState, Path, Password, File);
        // A damaged file can still be deleted; a file protected by another password cannot.
        if (!Opened.Ok() && Opened.Code() != nxeFileCorrupt)
            return Opened;
    }
    if (TnxMemoryTables::IsMemoryPath(Path))
        return FState->Engine->MemoryTables.Remove(Name) ? TnxResult() : TnxResult(nxeTableNotFound);
    return NxRemoveTableFile(Path) ? TnxResult() : TnxResult(nxeWriteError);
}

TnxResult TnxDatabase::TableRename(
    const QString& OldName, const QString& NewName, const QString& Password)
{
    if (FOpenMode == omReadOnly)
        return nxeCursorReadOnly;
    // Both names must be valid and neither may be an in-memory name; in-memory tables cannot be
    // renamed.
    for (const QString* Name : {&OldName, &NewName}) {
        if (const TnxResult Result = NxValidateTableName(*Name); !Result.Ok())
            return Result;
        if (TnxMemoryTables::IsMemoryName(*Name))
            return nxeNotSupported;
    }
    const QString OldPath = FindTableFile(OldName);
    if (OldPath.isEmpty())
        return nxeTableNotFound;
    const QString Taken = FindTableFile(NewName);
    // A hit equal to OldPath is the same file, as in a change of letter case only, and is allowed.
    if (!Taken.isEmpty() && Taken != OldPath)
        return nxeTableExists;
    if (const TnxResult Result = CheckUnused(OldPath); !Result.Ok())
        return Result;
    const QString NewPath
        = FState->Folder + u'/' + NewName + u'.' + TnxServerEngine::TableExtension();
    {
        std::shared_ptr<TnxTableFile> File;
        if (const TnxResult Opened = NxOpenDatabaseFile(FState, OldPath, Password, File);
            !Opened.Ok())
            return Opened;
        // The SQL table and the name row in nx_meta change in one Atomically call, so either both
        // carry NewName or neither does.
        const TnxResult Renamed = File->Atomically([&]() -> TnxResult {
            if (TnxResult Result = File->Exec("ALTER TABLE " + File->QuotedTable() + " RENAME TO "
                    + NxQuoteIdentifier(NewName));
                !Result.Ok())
                return Result;
            TnxQuery Query(*File, "UPDATE nx_meta SET value = ? WHERE key = 'name'");
            if (!Query.Prepared())
                return Query.Error();
            Query.Bind(1, NewName);
            return Query.Run();
        });
        if (!Renamed.Ok())
            return Renamed;
    }
    // When the built path equals the found one (same name and case), no file move is needed.
    if (OldPath == NewPath)
        return {};
    // After the block has closed the file, it is moved on disk. A case-only change gives a
    // different NewPath and so a move to the new spelling.
    if (::rename(QFile::encodeName(OldPath).constData(), QFile::encodeName(NewPath).constData())
        != 0)
        return nxeWriteError;
    return {};
}

TnxResult TnxDatabase::TableExists(const QString& Name, const QString& /*Password*/, bool& Exists)
{
    Exists = false;
    if (const TnxResult Result = NxValidateTableName(Name); !Result.Ok())
        return Result;
    // Password is not used; only the name is looked up.
    Exists = TnxMemoryTables::IsMemoryName(Name) ? FState->Engine->MemoryTables.Exists(Name)
                                                  : !FindTableFile(Name).isEmpty();
    return {};
}

TnxResult TnxDatabase::TableGetList(QStringList& Names)
{
    Names.clear();
    const QString Suffix = u'.' + TnxServerEngine::TableExtension();
    // The listing is sorted by name, ignoring case. Files whose base name fails
    // NxValidateTableName are skipped, and in-memory tables are never listed.
    const QStringList Files
        = QDir(FState->Folder)
              .entryList({u'*' + Suffix}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& File : Files) {
        const QString Name = File.chopped(Suffix.size());
        if (NxValidateTableName(Name).Ok())
            Names.append(Name);
    }
    return {};
}

TnxResult TnxDatabase::TableGetDictionary(
    const QString& Name, const QString& Password, TnxDataDictionary& Dictionary)
{
    QString Path;
    if (TnxResult Result = FindTable(Name, false, Path); !Result.Ok())
        return Result;
    std::shared_ptr<TnxTableFile> File;
    if (const TnxResult Result = NxOpenDatabaseFile(FState, Path, Password, File); !Result.Ok())
        return Result;
    // The dictionary is copied out, and File is released on return.
    Dictionary = File->Dictionary();
    return {};
}

TnxResult TnxDatabase::CursorOpen(const QString& Name, const QString& Password,
    TnxOpenMode OpenMode, TnxShareMode ShareMode, quint32 Timeout, const QString& IndexName,
    int IndexNo, quint32 FilterTimeout, std::unique_ptr<TnxCursor>& Cursor)
{
    Cursor.reset();
    QString Path;
    if (TnxResult Result = FindTable(Name, false, Path); !Result.Ok())
        return Result;
    // The cursor slot is taken before the file is opened, so a clash with an exclusive open fails
    // early. Every failure after this point gives the slot back.
    const bool Exclusive = ShareMode == smExclusive;
    TnxOpenTables& OpenTables = FState->Engine->OpenTables;
    if (TnxResult Acquired = OpenTables.AcquireCursor(Path, FState.get(), Exclusive);
        !Acquired.Ok())
        return Acquired;
    std::shared_ptr<TnxTableFile> File;
    TnxResult Result = NxOpenDatabaseFile(FState, Path, Password, File);
    if (Result.Ok()) {
        const TnxDataDictionary& Dictionary = File->Dictionary();
        // IndexName wins over IndexNo. With no name, a negative IndexNo picks the default index:
        // ("", -1) gives DefaultIndex(), ("", 2) gives 2, and an unknown name gives -1.
        int Chosen = IndexName.isEmpty() ? IndexNo : Dictionary.IndexByName(IndexName);
        if (IndexName.isEmpty() && IndexNo < 0)
            Chosen = Dictionary.DefaultIndex();
        // Gives nxeNoSuchIndex with the name as detail; the detail is empty when a bad number was
        // given.
        if (Chosen < 0 || Chosen >= Dictionary.IndexCount())
            Result = {nxeNoSuchIndex, IndexName};
        else
            Result = NxMakeCursor(File, FOpenMode == omReadOnly ? omReadOnly : OpenMode, ShareMode,
                Timeout, FilterTimeout, Chosen, Cursor);
    }
    if (!Result.Ok()) {
        // Undoes AcquireCursor: the file reference is dropped and the slot is released.
        File.reset();
        OpenTables.ReleaseCursor(Path, Exclusive);
    }
    return Result;
}

TnxResult TnxDatabase::TransactionStart(bool /*FailSafe*/, bool /*Snapshot*/)
{
    // Only the nesting level rises; FailSafe and Snapshot are not used.
    ++FState->Level;
    return {};
}

TnxResult TnxDatabase::TransactionCommit()
{
    return FState->TransactionEnd(true);
}

TnxResult TnxDatabase::TransactionRollback()
{
    return FState->TransactionEnd(false);
}

TnxResult TnxDatabase::TransactionCorrupted()
{
    // Outside a transaction this gives nxeNoTransaction; inside, it only sets the shared Corrupted
    // flag.
    if (FState->Level == 0)
        return nxeNoTransaction;
    FState->Corrupted = true;
    return {};
}

TnxResult TnxDatabase::TransactionGetLevel(int& Level)
{
    // The level is reported counting from zero: one open transaction gives 0, and none gives -1
    // with nxeNoTransaction.
    Level = FState->Level - 1;
    return FState->Level > 0 ? TnxResult() : TnxResult(nxeNoTransaction);
}
