/*
 * Keeps one table in its own SQLite database: a file opened through the encrypting VFS, or a named
 * in-memory database. Each holds nx_meta (format, name, dictionary text, auto-increment counter),
 * nx_streams (named binary streams) and the records table with its "$rid" key, one column per
 * field and one SQL index per dictionary index after the first. Open and OpenInMemory connect,
 * trying the candidate passwords, and then Register loads the meta, builds the key orders and
 * registers the file with the engine and database. Build and BuildInMemory create new tables.
 * BeginOperation sets the deadline and lock wait and joins the database's transaction level by
 * level.
 */
#include "platform/nexus/NxTableFile.h"

#include "platform/nexus/NxEncryptionEngine.h"
#include "platform/nexus/NxFileHelpers.h"
#include "platform/nexus/NxFilter.h"
#include "platform/nexus/NxQuery.h"
#include "platform/nexus/NxValueConversions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <cstring>

namespace {

// The value of the "format" meta key. WriteEmptyTable writes it, and LoadMeta takes any other as a
// corrupt file.
constexpr char kFormat[] = "nxs1";
constexpr int kProgressSteps = 1000;  // SQLite instructions between two time-limit checks
constexpr int kLongestLockWait = 60000;  // milliseconds, when the operation has no limit

int CollationCompare(
    void* Collator, int LeftBytes, const void* Left, int RightBytes, const void* Right)
{
    // The collations are registered for UTF-16, so SQLite passes byte counts, which are halved
    // into UChar counts. Compare uses the same function for QString texts.
    const UCollationResult Result
        = ucol_strcoll(static_cast<const UCollator*>(Collator), static_cast<const UChar*>(Left),
            LeftBytes / 2, static_cast<const UChar*>(Right), RightBytes / 2);
    return Result == UCOL_LESS ? -1 : (Result == UCOL_GREATER ? 1 : 0);
}

void CollationDestroy(void* Collator)
{
    // SQLite calls this when the connection closes, so a collator pointer dangles once its
    // connection is gone.
    ucol_close(static_cast<UCollator*>(Collator));
}

int ProgressHandler(void* Context)
{
    // Context is the table file set in Connect or ForResult. A non-zero answer interrupts the
    // running statement.
    const auto* File = static_cast<const TnxTableFile*>(Context);
    return File != nullptr && File->DeadlinePassed() ? 1 : 0;
}

// Defensive settings and the collations of every table connection.
int ConfigureConnection(sqlite3* Db, UCollator** Collators)
{
    // Extended result codes let MapSqliteCode tell a unique-key violation from a NOT NULL one.
    sqlite3_extended_result_codes(Db, 1);
    const int Settings[][2] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_DQS_DML, 0},
        {SQLITE_DBCONFIG_DQS_DDL, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
    };
    for (const auto& Setting : Settings) {
        if (const int Rc = sqlite3_db_config(Db, Setting[0], Setting[1], nullptr); Rc != SQLITE_OK)
            return Rc;
    }
    // Registers one Czech ICU collator per collation. The ignore-case one has secondary strength,
    // which ignores letter case but not accents.
    for (int Collation = nxcCzech; Collation <= nxcCzechIgnoreCase; ++Collation) {
        UErrorCode Status = U_ZERO_ERROR;
        UCollator* Collator = ucol_open("cs", &Status);
        if (U_FAILURE(Status))
            return SQLITE_ERROR;
        if (Collation == nxcCzechIgnoreCase)
            ucol_setStrength(Collator, UCOL_SECONDARY);
        const int Rc = sqlite3_create_collation_v2(Db, kNxCollationNames[Collation], SQLITE_UTF16,
            Collator, CollationCompare, CollationDestroy);
        // A collator that failed to register is closed here. Those already registered are
        // destroyed when the connection closes.
        if (Rc != SQLITE_OK) {
            ucol_close(Collator);
            return Rc;
        }
        Collators[Collation] = Collator;
    }
    if (const int Rc = NxRegisterFunctions(Db); Rc != SQLITE_OK)
        return Rc;
    // Memory-mapped reads would pass by the VFS.
    return sqlite3_exec(
        Db, "PRAGMA mmap_size=0; PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
}

TnxResult MapSqliteCode(int Code)
{
    // Exact extended codes are tried first, then the primary code in the low byte.
    // SQLITE_IOERR_READ gives nxeReadError, while SQLITE_IOERR_WRITE, listed only by its low byte,
    // gives nxeWriteError. Anything unlisted, such as a plain SQLITE_ERROR, gives nxeInternal.
    switch (Code) {
    case SQLITE_OK:
        return {};
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return nxeKeyViolation;
    case SQLITE_CONSTRAINT_NOTNULL:
        return nxeRequiredField;
    case SQLITE_FULL:
        return nxeDiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR_DATA:  // a page that fails authentication
        return nxeFileCorrupt;
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        return nxeReadError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
        return nxeTimeout;
    case SQLITE_NOMEM:
        return nxeOutOfMemory;
    case SQLITE_TOOBIG:
        return nxeValueOutOfRange;
    default:
        break;
    }
    switch (Code & 0xFF) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return nxeWriteError;
    case SQLITE_CORRUPT:
        return nxeFileCorrupt;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return nxeTimeout;
    case SQLITE_READONLY:
        return nxeCursorReadOnly;
    default:
        return nxeInternal;
    }
}

const char* DeclaredType(TnxFieldType Type)
{
    // Date-times are stored as REAL. Text columns default to the Czech collation, so plain
    // comparisons in SQL use it.
    switch (NxValueClass(Type)) {
    case nxvcReal:
    case nxvcDateTime:
        return "REAL";
    case nxvcText:
        return "TEXT COLLATE nx_cs";
    case nxvcBytes:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

std::vector<QByteArray> SchemaStatements(
    const QString& TableName, const TnxDataDictionary& Dictionary)
{
    // Builds, in order, the meta table, the stream table (names compared ignoring case) and the
    // records table, followed by one SQL index per dictionary index from number 1 up.
    const QByteArray Table = NxQuoteIdentifier(TableName);
    // AUTOINCREMENT keeps SQLite from reusing the key of a deleted row.
    QByteArray Create = "CREATE TABLE " + Table + "(\"$rid\" INTEGER PRIMARY KEY AUTOINCREMENT";
    for (int FieldNo = 0; FieldNo < Dictionary.FieldCount(); ++FieldNo) {
        const TnxFieldDescriptor& Field = Dictionary.Field(FieldNo);
        Create += ", " + NxQuoteIdentifier(Field.Name) + ' ' + DeclaredType(Field.Type);
        if (Field.Required)
            Create += " NOT NULL";
    }
    Create += ')';
    std::vector<QByteArray> Result {
        "CREATE TABLE nx_meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID",
        "CREATE TABLE nx_streams(name TEXT PRIMARY KEY COLLATE NOCASE, data BLOB NOT NULL) "
        "WITHOUT ROWID",
        Create,
    };
    // Index 0 gets no SQL index: PreparePlans reads it as the "$rid" order. Index N is named
    // "$ixN", the name PreparePlans uses in INDEXED BY.
    for (int IndexNo = 1; IndexNo < Dictionary.IndexCount(); ++IndexNo) {
        const TnxIndexDescriptor& Index = Dictionary.Index(IndexNo);
        QByteArray Sql = Index.AllowDups ? "CREATE INDEX " : "CREATE UNIQUE INDEX ";
        Sql += "\"$ix" + QByteArray::number(IndexNo) + "\" ON " + Table + '(';
        for (size_t Key = 0; Key < Index.KeyFields.size(); ++Key) {
            const TnxKeyFieldDescriptor& KeyField = Index.KeyFields[Key];
            const TnxFieldDescriptor& Field = Dictionary.Field(KeyField.FieldNo);
            Sql += (Key == 0 ? "" : ", ") + NxQuoteIdentifier(Field.Name);
            if (NxIsTextType(Field.Type))
                Sql += KeyField.IgnoreCase ? " COLLATE nx_cs_ci" : " COLLATE nx_cs";
            Sql += KeyField.Ascending ? " ASC" : " DESC";
        }
        Result.push_back(Sql + ')');
    }
    return Result;
}

int PageSize(TnxBlockSize BlockSize)
{
    // The block size's ordinal doubles the page: 0 gives 4096, 1 gives 8192 and 2 gives 16384.
    return 4096 << int(BlockSize);
}

int ClassOf(const TnxValue& Value)
{
    // Ranks the value's alternatives for Compare: alternative 0 first, then numbers (1 and 2),
    // then text (3), then everything else as bytes.
    switch (Value.index()) {
    case 0:
        return 0;
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 3;
    }
}

int CompareNumbers(const TnxValue& Left, const TnxValue& Right)
{
    const qint64* LeftInt = std::get_if<qint64>(&Left);
    const qint64* RightInt = std::get_if<qint64>(&Right);
    // Two integers compare exactly. Otherwise both become doubles, so 3 against 2.5 compares 3.0
    // with 2.5 and gives 1.
    if (LeftInt != nullptr && RightInt != nullptr)
        return *LeftInt < *RightInt ? -1 : (*LeftInt > *RightInt ? 1 : 0);
    double LeftReal = 0;
    double RightReal = 0;
    NxToReal(Left, LeftReal);
    NxToReal(Right, RightReal);
    return LeftReal < RightReal ? -1 : (LeftReal > RightReal ? 1 : 0);
}

}  // namespace

int NxLockWaitMs(quint32 TimeoutMs)
{
    // On the application's main thread locks are not waited for at all: a busy timeout of 0 turns
    // SQLite's busy handler off, and a held lock fails at once.
    const QCoreApplication* Application = QCoreApplication::instance();
    if (Application && QThread::currentThread() == Application->thread())
        return 0;
    // Without a limit a lock is still waited for at most kLongestLockWait: the holder may be
    // this very thread (a transaction of another database object on the same table).
    const bool Limited = TimeoutMs != 0 && TimeoutMs != 0xFFFFFFFFu;
    // A limit of 500 waits 500 ms. The limit is clamped to the largest int, and 0 or 0xFFFFFFFF
    // waits kLongestLockWait.
    return Limited ? int(std::min<quint32>(TimeoutMs, 0x7FFFFFFF)) : kLongestLockWait;
}

const char* NxTableVfsName()
{
    return NxCryptVfsName();
}

TnxResult NxTableKey(const QString& EngineName, const QString& Password, TNxCryptKey& Key)
{
    // An empty engine name means kOrvinelEngineName. An unknown engine gives nxeNotSupported with
    // its name as the detail.
    const QString Name = EngineName.isEmpty() ? kOrvinelEngineName : EngineName;
    const auto Engine = TnxBaseEncryptionEngine::Find(Name, true);
    if (!Engine)
        return {nxeNotSupported, QStringLiteral("encryption engine ") + Name};
    Key = Engine->TableKey(Password);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Table file

TnxTableFile::~TnxTableFile()
{
    // Disconnect comes first so the file's statements and connection are gone before it leaves the
    // open-table list.
    Disconnect();
    // Only a file that went through Register is in the engine's list.
    if (FRegistered)
        FDatabase->Engine->OpenTables.RemoveFile(FPath);
    if (FDatabase) {
        auto Own = FDatabase->Files.find(FPath);
        // The entry is erased only if no live file holds it, so a newer file opened under the same
        // path keeps its entry.
        if (Own != FDatabase->Files.end() && Own->second.expired())
            FDatabase->Files.erase(Own);
    }
}

TnxResult TnxTableFile::Open(const std::shared_ptr<TnxDatabaseState>& Database, const QString& Path,
    const QStringList& Passwords, std::shared_ptr<TnxTableFile>& File)
{
    File.reset();
    // Memory paths never touch the disk or the encrypting VFS.
    if (TnxMemoryTables::IsMemoryPath(Path))
        return OpenInMemory(Database, Path, Passwords, File);
    // The clear header says which engine keeps the file and whether under a password.
    TNxCryptFileInfo Info;
    if (const int Rc = NxCryptReadFileInfo(Path, &Info); Rc != SQLITE_OK)
        return Rc == SQLITE_CANTOPEN ? TnxResult(nxeReadError) : TnxResult(nxeFileCorrupt);
    std::shared_ptr<TnxTableFile> Result(new TnxTableFile());
    Result->FDatabase = Database;
    Result->FPath = Path;
    // A file without a password is tried once with the empty password. A protected file is tried
    // with each given password, without empty ones or repeats: {"", "a", "a", "b"} tries "a", then
    // "b".
    QStringList Candidates {QString()};
    if (Info.HasPassword) {
        Candidates = Passwords;
        Candidates.removeAll(QString());
        Candidates.removeDuplicates();
    }
    TnxResult Connected = nxeInvalidPassword;
    for (const QString& Password : Candidates) {
        TNxCryptKey Key;
        if (TnxResult Found = NxTableKey(QString::fromLatin1(Info.EngineName), Password, Key);
            !Found.Ok())
            return Found;
        Connected = Result->Connect(Key);
        // Only a wrong password moves on to the next candidate. Any other result, success
        // included, ends the loop, and an empty candidate list leaves nxeInvalidPassword.
        if (Connected.Code() != nxeInvalidPassword)
            break;
    }
    if (!Connected.Ok())
        return Connected;
    return Result->Register(File);
}

TnxResult TnxTableFile::OpenInMemory(const std::shared_ptr<TnxDatabaseState>& Database,
    const QString& Path, const QStringList& Passwords, std::shared_ptr<TnxTableFile>& File)
{
    QString Password;
    // A memory table has to be known to MemoryTables. Its password must be among Passwords exactly
    // as set.
    if (!Database->Engine->MemoryTables.PasswordOf(Path, Password))
        return nxeTableNotFound;
    if (!Password.isEmpty() && !Passwords.contains(Password))
        return nxeInvalidPassword;
    std::shared_ptr<TnxTableFile> Result(new TnxTableFile());
    Result->FDatabase = Database;
    Result->FPath = Path;
    // Nothing of the table reaches a disk: its password only guards its opening.
    TNxCryptKey Key;
    // The key carries only the password. Connect does not use it to open a memory table, and
    // CheckPasswords compares against it.
    Key.Password = Password;
    if (TnxResult Connected = Result->Connect(Key); !Connected.Ok())
        return Connected;
    return Result->Register(File);
}

TnxResult TnxTableFile::Register(std::shared_ptr<TnxTableFile>& File)
{
    // LoadMeta must run before PreparePlans, which reads the dictionary and FColumns it fills.
    if (const TnxResult Loaded = LoadMeta(); !Loaded.Ok())
        return Loaded;
    PreparePlans();
    FDatabase->Engine->OpenTables.AddFile(FPath);
    FSharedChanges = FDatabase->Engine->OpenTables.ChangeCounter(FPath);
    FRegistered = true;
    // shared_from_this needs the object to be owned by a shared_ptr already, as Open and
    // OpenInMemory make it.
    File = shared_from_this();
    // The database keeps the file so that NxOpenDatabaseFile can reuse it while it lives.
    FDatabase->Files[FPath] = File;
    return {};
}

TnxResult TnxTableFile::Connect(const TNxCryptKey& Key)
{
    // Disconnect first, so a reconnect after a key change starts without old statements.
    Disconnect();
    const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int Rc = InMemory()
        ? sqlite3_open_v2(FPath.toUtf8().constData(), &FDb, Flags | SQLITE_OPEN_URI, nullptr)
        : NxCryptOpen(FPath, Key, Flags, &FDb);
    // A wrong key gives nxeInvalidPassword, which lets Open try the next candidate.
    if (Rc != SQLITE_OK)
        return Rc == kNxInvalidPassword ? TnxResult(nxeInvalidPassword) : MapSqliteCode(Rc);
    FKey = Key;
    // -1 matches no lock wait, so the next BeginOperation sets the busy timeout on the new
    // connection.
    FBusyTimeout = -1;
    if (TnxResult Configured = Configure(); !Configured.Ok()) {
        Disconnect();
        return Configured;
    }
    sqlite3_progress_handler(FDb, kProgressSteps, ProgressHandler, this);
    return {};
}

void TnxTableFile::Disconnect()
{
    // Statements are finalized before the close, which would otherwise refuse the connection.
    for (sqlite3_stmt* Statement : std::as_const(FStatements))
        sqlite3_finalize(Statement);
    FStatements.clear();
    FLastSql.clear();
    // The one-entry cache in Prepare must not hand out a finalized statement.
    FLastStatement = nullptr;
    if (FDb != nullptr)
        sqlite3_close(FDb);
    FDb = nullptr;
    // The collators died with the connection, so Compare must not use them.
    std::fill(std::begin(FCollators), std::end(FCollators), nullptr);
}

TnxResult NxOpenConnection(const QByteArray& Path, sqlite3*& Db, UCollator** Collators)
{
    Db = nullptr;
    // Opens with CREATE through the encrypting VFS.
    int Rc = sqlite3_open_v2(Path.constData(), &Db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        NxTableVfsName());
    if (Rc == SQLITE_OK)
        Rc = ConfigureConnection(Db, Collators);
    // SQLite may return a handle even when opening fails, so it is closed on every failure, and Db
    // is then null.
    if (Rc != SQLITE_OK) {
        sqlite3_close(Db);
        Db = nullptr;
        return MapSqliteCode(Rc);
    }
    return {};
}

TnxResult NxMapSqliteCode(int Code)
{
    return MapSqliteCode(Code);
}

std::shared_ptr<TnxTableFile> TnxTableFile::ForResult(sqlite3* Db, UCollator* const* Collators,
    std::shared_ptr<TnxEngineState> Engine, const QString& Path, const QByteArray& QuotedTable,
    const TnxDataDictionary& Dictionary, std::vector<QByteArray> Columns)
{
    // Takes over Db without opening anything. Materialize has already nulled its own pointer.
    std::shared_ptr<TnxTableFile> File(new TnxTableFile());
    File->FDb = Db;
    std::copy(Collators, Collators + 3, File->FCollators);
    // A state of its own holding only the engine, so the result is in no database's file map or
    // transaction.
    File->FDatabase = std::make_shared<TnxDatabaseState>();
    File->FDatabase->Engine = std::move(Engine);
    File->FPath = Path;
    File->FDictionary = Dictionary;
    File->FTableName = QStringLiteral("Result");
    File->FQuotedTable = QuotedTable;
    File->FColumns = std::move(Columns);
    // No LoadMeta: the dictionary, table name and columns come from the caller. FRegistered stays
    // false.
    File->PreparePlans();
    sqlite3_progress_handler(Db, kProgressSteps, ProgressHandler, File.get());
    return File;
}

TnxResult TnxTableFile::CreateFile(const QString& Folder, const QString& TableName,
    const TNxCryptKey& Key, const TnxDataDictionary& Dictionary, QString& TemporaryPath)
{
    TemporaryPath.clear();
    // The file is built under a hidden temporary name in the target folder. The guard removes it
    // on every failure path.
    QTemporaryFile Temporary(Folder + QStringLiteral("/.nxbuild-XXXXXX"));
    Temporary.setAutoRemove(false);
    if (!Temporary.open())
        return nxeWriteError;
    const QString Created = Temporary.fileName();
    Temporary.close();
    auto RemoveTemporary = qScopeGuard([&] { NxRemoveTableFile(Created); });

    sqlite3* Db = nullptr;
    // The empty file takes the key; its header is written with the first page.
    int Rc = NxCryptOpen(
        Created, Key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, &Db);
    // The guard closes the connection on each early return. On success it is dismissed so that the
    // close itself can be checked.
    auto Close = qScopeGuard([&] { sqlite3_close(Db); });
    if (Rc != SQLITE_OK)
        return Rc == kNxInvalidPassword ? TnxResult(nxeInvalidPassword) : MapSqliteCode(Rc);
    UCollator* Collators[3] = {};
    if (Rc = ConfigureConnection(Db, Collators); Rc != SQLITE_OK)
        return MapSqliteCode(Rc);
    if (TnxResult Written = WriteEmptyTable(Db, TableName, Dictionary); !Written.Ok())
        return Written;
    Close.dismiss();
    // The file counts as complete only once its connection has closed cleanly.
    if (sqlite3_close(Db) != SQLITE_OK)
        return nxeWriteError;
    RemoveTemporary.dismiss();
    TemporaryPath = Created;
    return {};
}

TnxResult TnxTableFile::WriteEmptyTable(
    sqlite3* Db, const QString& TableName, const TnxDataDictionary& Dictionary)
{
    int Rc = SQLITE_OK;
    // The page size and text encoding must be set before the first page is written, so they run
    // before any table exists. BEGIN makes the schema and meta one transaction.
    const QByteArray Setup
        = "PRAGMA page_size=" + QByteArray::number(PageSize(Dictionary.FileDescriptor().BlockSize))
        + "; PRAGMA encoding='UTF-16le'; BEGIN";
    if (Rc = sqlite3_exec(Db, Setup.constData(), nullptr, nullptr, nullptr); Rc != SQLITE_OK)
        return MapSqliteCode(Rc);
    for (const QByteArray& Sql : SchemaStatements(TableName, Dictionary)) {
        if (Rc = sqlite3_exec(Db, Sql.constData(), nullptr, nullptr, nullptr); Rc != SQLITE_OK)
            return MapSqliteCode(Rc);
    }
    // The new table's meta: its format mark, its name, its dictionary text and an auto-increment
    // counter starting at 0.
    std::vector<std::pair<const char*, TnxValue>> Meta = {
        {"format", QString::fromLatin1(kFormat)},
        {"name", TableName},
        {"dict", Dictionary.ToText()},
        {"autoinc", qint64(0)},
    };
    sqlite3_stmt* Insert = nullptr;
    Rc = sqlite3_prepare_v2(
        Db, "INSERT INTO nx_meta(key, value) VALUES (?, ?)", -1, &Insert, nullptr);
    auto Finalize = qScopeGuard([&] { sqlite3_finalize(Insert); });
    if (Rc != SQLITE_OK)
        return MapSqliteCode(Rc);
    for (const auto& [Name, Value] : Meta) {
        sqlite3_bind_text(Insert, 1, Name, -1, SQLITE_STATIC);
        // Each value is bound in the way its type requires, so the dictionary text works whether
        // it comes as text or bytes.
        if (const QString* Text = std::get_if<QString>(&Value))
            sqlite3_bind_text16(Insert, 2, Text->utf16(), int(Text->size() * 2), SQLITE_TRANSIENT);
        else if (const QByteArray* Bytes = std::get_if<QByteArray>(&Value))
            sqlite3_bind_blob(Insert, 2, Bytes->constData(), int(Bytes->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_int64(Insert, 2, std::get<qint64>(Value));
        Rc = sqlite3_step(Insert);
        sqlite3_reset(Insert);
        // An early return leaves the transaction open. Closing the connection, which each caller
        // does on failure, discards it.
        if (Rc != SQLITE_DONE)
            return MapSqliteCode(Rc);
    }
    Finalize.dismiss();
    sqlite3_finalize(Insert);
    // A failed COMMIT is rolled back before its error is returned.
    if (Rc = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr); Rc != SQLITE_OK) {
        (void)sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        return MapSqliteCode(Rc);
    }
    return {};
}

TnxResult TnxTableFile::BuildInMemory(TnxMemoryTables& Tables, const QString& Name,
    const QString& Password, const TnxDataDictionary& Dictionary)
{
    // The memory table's URI path comes from MemoryTables, and the connection opens it with
    // SQLITE_OPEN_URI and no custom VFS.
    const QByteArray Path = Tables.PathOf(Name).toUtf8();
    sqlite3* Db = nullptr;
    int Rc = sqlite3_open_v2(Path.constData(), &Db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE
            | SQLITE_OPEN_URI,
        nullptr);
    auto Close = qScopeGuard([&] { sqlite3_close(Db); });
    if (Rc != SQLITE_OK)
        return MapSqliteCode(Rc);
    UCollator* Collators[3] = {};
    if (Rc = ConfigureConnection(Db, Collators); Rc != SQLITE_OK)
        return MapSqliteCode(Rc);
    // A database of that name that something still holds is no new table.
    if (Rc = sqlite3_exec(Db, "SELECT 1 FROM nx_meta", nullptr, nullptr, nullptr); Rc == SQLITE_OK)
        return nxeTableExists;
    if (TnxResult Written = WriteEmptyTable(Db, Name, Dictionary); !Written.Ok())
        return Written;
    // On success the connection passes to Tables, and the guard is dismissed; a refusal closes it.
    if (!Tables.Add(Name, Db, Password))
        return nxeTableExists;
    Close.dismiss();
    return {};
}

TnxResult TnxTableFile::Build(const QString& Path, const QString& TableName,
    const QString& Password, const TnxDataDictionary& Dictionary)
{
    TNxCryptKey Key;
    // The key comes from the dictionary's encryption engine.
    if (TnxResult Found = NxTableKey(Dictionary.EncryptionEngine(), Password, Key); !Found.Ok())
        return Found;
    QString TemporaryPath;
    if (TnxResult Result
        = CreateFile(QFileInfo(Path).absolutePath(), TableName, Key, Dictionary, TemporaryPath);
        !Result.Ok())
        return Result;
    // The temporary name is removed in every case. After a successful link only Path remains.
    auto RemoveTemporary = qScopeGuard([&] { NxRemoveTableFile(TemporaryPath); });
    // A journal left behind by an earlier file of the same name must not be played into this one.
    QFile::remove(Path + QStringLiteral("-journal"));
    // link() refuses to replace a file that someone else has made meanwhile.
    if (::link(QFile::encodeName(TemporaryPath).constData(), QFile::encodeName(Path).constData())
        != 0)
        return errno == EEXIST ? nxeTableExists : nxeWriteError;
    return {};
}

TnxResult TnxTableFile::ChangePassword(const QString& Password)
{
    // Memory tables are never encrypted, so they have no key to change.
    if (InMemory())
        return nxeNotSupported;
    // The key can change only outside any transaction or savepoint on this file.
    if (TxLevel > 0 || FSavepointDepth > 0)
        return nxeTableOpen;
    TNxCryptKey NewKey;
    if (TnxResult Found = NxTableKey(QString::fromLatin1(FKey.EngineName), Password, NewKey);
        !Found.Ok())
        return Found;
    // The copy under the new key takes the file's place; no connection may keep the old one.
    const TNxCryptKey OldKey = FKey;
    Disconnect();
    const int Rc = NxCryptChangeKey(FPath, OldKey, NewKey);
    // The connection reopens with the new key if the change worked, else with the old one. If
    // reopening fails FDb stays null, and Prepare and BeginOperation answer nxeReadError.
    const TnxResult Reopened = Connect(Rc == SQLITE_OK ? NewKey : OldKey);
    if (Rc != SQLITE_OK)
        return Rc == kNxInvalidPassword ? TnxResult(nxeInvalidPassword) : MapSqliteCode(Rc);
    // Passwords accepted earlier were checked against the old key, so they are forgotten.
    FAcceptedPasswords.clear();
    NoteWrite();
    // A failed key change returns its own error; otherwise the result of reopening.
    return Reopened;
}

TnxResult TnxTableFile::Configure()
{
    if (const int Rc = ConfigureConnection(FDb, FCollators); Rc != SQLITE_OK)
        return MapSqliteCode(Rc);
    return {};
}

TnxResult TnxTableFile::LoadMeta()
{
    QString Format;
    QByteArray DictionaryText;
    {
        TnxQuery Query(*this, "SELECT key, value FROM nx_meta");
        if (!Query.Prepared())
            return Query.Error().Code() == nxeInternal ? TnxResult(nxeFileCorrupt) : Query.Error();
        int Rc = 0;
        while ((Rc = Query.Step()) == SQLITE_ROW) {
            const QByteArray Key(
                reinterpret_cast<const char*>(sqlite3_column_text(Query.Statement(), 0)));
            const TnxValue Value = NxColumnValue(Query.Statement(), 1);
            // Unknown keys, and known keys with a value of the wrong type, are ignored.
            if (Key == "format" && std::holds_alternative<QString>(Value))
                Format = std::get<QString>(Value);
            else if (Key == "name" && std::holds_alternative<QString>(Value))
                FTableName = std::get<QString>(Value);
            else if (Key == "dict")
                DictionaryText = NxBlobFromStored(nxtBlob, Value);
            else if (Key == "autoinc" && std::holds_alternative<qint64>(Value))
                FAutoIncLast = std::get<qint64>(Value);
        }
        if (Rc != SQLITE_DONE)
            return Query.Error();
    }
    // The format must match kFormat exactly, the name must not be empty and the dictionary text
    // must parse.
    if (Format != QLatin1String(kFormat) || FTableName.isEmpty()
        || !FDictionary.FromText(DictionaryText))
        return nxeFileCorrupt;
    FQuotedTable = NxQuoteIdentifier(FTableName);
    // FColumns[i] is the quoted column of field i, in field order, as PreparePlans and queries
    // expect.
    for (int FieldNo = 0; FieldNo < FDictionary.FieldCount(); ++FieldNo)
        FColumns.push_back(NxQuoteIdentifier(FDictionary.Field(FieldNo).Name));
    return {};
}

void TnxTableFile::PreparePlans()
{
    // FKeyOrders[i] belongs to index i. Index 0 has no key columns and reads the table NOT
    // INDEXED, in "$rid" order.
    FKeyOrders.clear();
    FKeyOrders.emplace_back(std::vector<TnxKeyColumn>(), "NOT INDEXED");
    for (int IndexNo = 1; IndexNo < FDictionary.IndexCount(); ++IndexNo) {
        std::vector<TnxKeyColumn> Columns;
        for (const TnxKeyFieldDescriptor& Key : FDictionary.Index(IndexNo).KeyFields) {
            TnxKeyColumn Column;
            Column.FieldNo = Key.FieldNo;
            Column.Ascending = Key.Ascending;
            Column.Expression = FColumns[size_t(Key.FieldNo)];
            // Text keys carry the collation their SQL index was built with, ignore-case or not, so
            // that ORDER BY can use the index.
            if (NxIsTextType(FDictionary.Field(Key.FieldNo).Type)) {
                Column.Collation = Key.IgnoreCase ? nxcCzechIgnoreCase : nxcCzech;
                Column.Expression += QByteArray(" COLLATE ") + kNxCollationNames[Column.Collation];
            }
            Columns.push_back(std::move(Column));
        }
        // INDEXED BY names "$ixN", the name SchemaStatements gave index N.
        FKeyOrders.emplace_back(
            std::move(Columns), "INDEXED BY \"$ix" + QByteArray::number(IndexNo) + '"');
    }
}

sqlite3_stmt* TnxTableFile::Prepare(const QByteArray& Sql, TnxResult& Error)
{
    if (FDb == nullptr) {
        Error = nxeReadError;  // the file could not be opened again after a change of its key
        return nullptr;
    }
    // The fast path works when a caller passes the very QByteArray of the last call. isSharedWith
    // compares data, so an equal text built anew takes the hash lookup.
    if (FLastStatement != nullptr && Sql.isSharedWith(FLastSql))
        return FLastStatement;
    if (sqlite3_stmt* Cached = FStatements.value(Sql)) {
        FLastSql = Sql;
        FLastStatement = Cached;
        return Cached;
    }
    sqlite3_stmt* Statement = nullptr;
    const char* Tail = nullptr;
    // SQLITE_PREPARE_PERSISTENT suits statements kept in FStatements until Disconnect.
    const int Rc = sqlite3_prepare_v3(
        FDb, Sql.constData(), int(Sql.size()), SQLITE_PREPARE_PERSISTENT, &Statement, &Tail);
    if (Rc != SQLITE_OK || Statement == nullptr) {
        sqlite3_finalize(Statement);
        // MapError turns busy and interrupt codes into nxeTimeout. SQL that compiles to nothing
        // gives nxeInternal.
        Error = Rc == SQLITE_OK ? TnxResult(nxeInternal) : MapError(Rc);
        return nullptr;
    }
    FStatements.insert(Sql, Statement);
    FLastSql = Sql;
    FLastStatement = Statement;
    return Statement;
}

TnxChangeStamp TnxTableFile::ChangeStamp() const
{
    // Combines the file's own content counter, the engine-wide counter for its path (0 without
    // one) and the connection's total changes.
    return {FContentChanges, FSharedChanges ? FSharedChanges->load() : 0,
        FDb == nullptr ? 0 : sqlite3_total_changes64(FDb)};
}

void TnxTableFile::NoteLevelEnd(bool Outermost)
{
    // The write generation rises at every level end, while NoteWrite follows only if the counters
    // differ from those BeginOperation saved at BEGIN.
    ++FWriteGeneration;
    const qint64 Changes = FDb == nullptr ? 0 : sqlite3_total_changes64(FDb);
    if (FContentChanges != FTxStartContent || Changes != FTxStartChanges)
        NoteWrite();
    // Only the end of the outermost level starts a new snapshot, so DataVersion asks SQLite again.
    if (Outermost)
        ++FSnapshotSerial;
}

bool TnxTableFile::DataVersion(qint64& Version)
{
    // A version is given only inside an open transaction.
    if (!InSnapshot())
        return false;
    if (FDataVersionSerial != FSnapshotSerial) {
        TnxQuery Query(*this, "PRAGMA data_version");
        if (!Query.Prepared() || Query.Step() != SQLITE_ROW)
            return false;
        FDataVersion = sqlite3_column_int64(Query.Statement(), 0);
        FDataVersionSerial = FSnapshotSerial;
    }
    Version = FDataVersion;
    return true;
}

bool TnxTableFile::InSnapshot() const
{
    // Autocommit 0 means SQLite really holds a transaction open on this connection.
    return TxLevel > 0 && FDb != nullptr && sqlite3_get_autocommit(FDb) == 0;
}

TnxResult TnxTableFile::Exec(const QByteArray& Sql)
{
    TnxQuery Query(*this, Sql);
    return Query.Prepared() ? Query.Run() : Query.Error();
}

TnxResult TnxTableFile::MapError(int SqliteCode) const
{
    // Interrupts from the progress handler and every busy code become nxeTimeout before the
    // general mapping.
    if (SqliteCode == SQLITE_INTERRUPT || (SqliteCode & 0xFF) == SQLITE_BUSY)
        return nxeTimeout;
    return MapSqliteCode(SqliteCode);
}

TnxResult TnxTableFile::BeginOperation(quint32 TimeoutMs)
{
    // A file whose reconnect failed has no connection.
    if (FDb == nullptr)
        return nxeReadError;
    // The deadline is set only for a real limit. EndOperation must clear it, or a later statement
    // would be interrupted by a stale deadline.
    const bool Limited = TimeoutMs != 0 && TimeoutMs != 0xFFFFFFFFu;
    FHasDeadline = Limited;
    if (Limited)
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    const int Busy = NxLockWaitMs(TimeoutMs);
    // sqlite3_busy_timeout is called only when the wait changes.
    if (Busy != FBusyTimeout) {
        sqlite3_busy_timeout(FDb, Busy);
        FBusyTimeout = Busy;
    }
    // Nothing more to do when the database's transaction level is not above the file's.
    if (!FDatabase || FDatabase->Level <= TxLevel)
        return {};
    // Level 1 is a real BEGIN. It records the counters NoteLevelEnd compares and enlists the file
    // with the database.
    if (TxLevel == 0) {
        if (TnxResult Result = Exec("BEGIN"); !Result.Ok())
            return Result;
        ++FSnapshotSerial;
        FTxStartContent = FContentChanges;
        FTxStartChanges = sqlite3_total_changes64(FDb);
        FDatabase->Enlisted.push_back(shared_from_this());
        TxLevel = 1;
    }
    // Deeper levels are savepoints: database Level 3 with TxLevel 0 runs BEGIN, SAVEPOINT nxtx2
    // and SAVEPOINT nxtx3, leaving TxLevel 3.
    while (TxLevel < FDatabase->Level) {
        ++TxLevel;
        if (TnxResult Result = Exec("SAVEPOINT nxtx" + QByteArray::number(TxLevel)); !Result.Ok())
            return Result;
    }
    return {};
}

void TnxTableFile::EndOperation()
{
    FHasDeadline = false;
}

bool TnxTableFile::DeadlinePassed() const
{
    return FHasDeadline && std::chrono::steady_clock::now() > FDeadline;
}

int TnxTableFile::Compare(const TnxValue& Left, const TnxValue& Right, TnxCollation Collation) const
{
    // Values of different classes order by class alone, so any number sorts before any text.
    const int LeftClass = ClassOf(Left);
    const int RightClass = ClassOf(Right);
    if (LeftClass != RightClass)
        return LeftClass < RightClass ? -1 : 1;
    switch (LeftClass) {
    case 0:
        return 0;
    case 1:
        return CompareNumbers(Left, Right);
    case 2: {
        const QString& LeftText = std::get<QString>(Left);
        const QString& RightText = std::get<QString>(Right);
        // Binary order, or a collation without a collator, compares UTF-16 code units with
        // QString::compare.
        if (Collation == nxcBinary || FCollators[Collation] == nullptr)
            return LeftText.compare(RightText) < 0 ? -1 : (LeftText == RightText ? 0 : 1);
        return CollationCompare(FCollators[Collation], int(LeftText.size() * 2), LeftText.utf16(),
            int(RightText.size() * 2), RightText.utf16());
    }
    default: {
        const QByteArray& LeftBytes = std::get<QByteArray>(Left);
        const QByteArray& RightBytes = std::get<QByteArray>(Right);
        // Bytes compare over the common prefix, then the shorter wins: "ab" sorts before "abc". A
        // common length of 0 skips memcmp.
        const int Common = int(std::min(LeftBytes.size(), RightBytes.size()));
        const int Order = Common == 0
            ? 0
            : std::memcmp(LeftBytes.constData(), RightBytes.constData(), size_t(Common));
        if (Order != 0)
            return Order < 0 ? -1 : 1;
        return LeftBytes.size() < RightBytes.size()
            ? -1
            : (LeftBytes.size() > RightBytes.size() ? 1 : 0);
    }
    }
}

TnxResult TnxTableFile::StoreAutoInc(qint64 Value)
{
    TnxQuery Query(*this, "UPDATE nx_meta SET value = ? WHERE key = 'autoinc'");
    if (!Query.Prepared())
        return Query.Error();
    Query.Bind(1, Value);
    const TnxResult Result = Query.Run();
    // FAutoIncLast changes only once the stored value has been written.
    if (Result.Ok())
        FAutoIncLast = Value;
    return Result;
}

TnxResult TnxTableFile::CheckPasswords(const QStringList& Passwords)
{
    // A file without a password accepts any list, even an empty one.
    if (FKey.Password.isEmpty())
        return {};
    for (const QString& Password : Passwords) {
        if (Password.isEmpty())
            continue;
        // Empty candidates are skipped. The password of the key and passwords accepted earlier
        // pass without opening the file.
        if (Password == FKey.Password || FAcceptedPasswords.contains(Password))
            return {};
        // A memory table accepts only its exact password.
        if (InMemory())
            continue;
        // Another text may give the same key; the file's key check decides.
        TNxCryptKey Key = FKey;
        Key.Password = Password;
        sqlite3* Check = nullptr;
        const int Rc = NxCryptOpen(FPath, Key, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, &Check);
        sqlite3_close(Check);
        // A password whose read-only opening succeeds is remembered. A wrong one moves to the next
        // candidate, and any other failure is returned at once.
        if (Rc == SQLITE_OK) {
            FAcceptedPasswords.append(Password);
            return {};
        }
        if (Rc != kNxInvalidPassword)
            return MapSqliteCode(Rc);
    }
    return nxeInvalidPassword;
}

static QStringList Candidates(const TnxDatabaseState& State, const QString& Password)
{
    // The given password first, then the session's. Empty ones and repeats may remain, and the
    // callers skip them.
    QStringList Result {Password};
    Result.append(State.Session->Passwords);
    return Result;
}

TnxResult NxOpenDatabaseFile(const std::shared_ptr<TnxDatabaseState>& State, const QString& Path,
    const QString& Password, std::shared_ptr<TnxTableFile>& File)
{
    const auto Existing = State->Files.find(Path);
    // A file still alive for this path in this database is reused; the weak reference gives null
    // once it has closed.
    if (Existing != State->Files.end())
        File = Existing->second.lock();
    if (!File)
        return TnxTableFile::Open(State, Path, Candidates(*State, Password), File);
    const TnxResult Result = File->CheckPasswords(Candidates(*State, Password));
    if (!Result.Ok())
        File.reset();
    return Result;
}

TnxResult TnxTableFile::StreamList(QStringList& Names)
{
    // "DICT" is always listed first. It is served from the dictionary and is never a row of
    // nx_streams.
    Names = QStringList {QStringLiteral("DICT")};
    // ORDER BY name follows the column's NOCASE collation.
    TnxQuery Query(*this, "SELECT name FROM nx_streams ORDER BY name");
    if (!Query.Prepared())
        return Query.Error();
    int Rc = 0;
    while ((Rc = Query.Step()) == SQLITE_ROW) {
        const TnxValue Name = NxColumnValue(Query.Statement(), 0);
        if (const QString* Text = std::get_if<QString>(&Name))
            Names.append(*Text);
    }
    return Rc == SQLITE_DONE ? TnxResult() : Query.Error();
}

TnxResult TnxTableFile::StreamRead(const QString& Name, QByteArray& Data)
{
    Data.clear();
    // "DICT" in any letter case returns the dictionary's text.
    if (Name.compare(QLatin1String("DICT"), Qt::CaseInsensitive) == 0) {
        Data = FDictionary.ToText();
        return {};
    }
    TnxQuery Query(*this, "SELECT data FROM nx_streams WHERE name = ?");
    if (!Query.Prepared())
        return Query.Error();
    Query.Bind(1, Name);
    const int Rc = Query.Step();
    if (Rc == SQLITE_ROW)
        Data = NxBlobFromStored(nxtBlob, NxColumnValue(Query.Statement(), 0));
    // A missing stream gives empty Data and success.
    return Rc == SQLITE_ROW || Rc == SQLITE_DONE ? TnxResult() : Query.Error();
}

TnxResult TnxTableFile::StreamWrite(const QString& Name, const QByteArray& Data)
{
    // "DICT" in any letter case is reserved and cannot be written.
    if (Name.compare(QLatin1String("DICT"), Qt::CaseInsensitive) == 0)
        return {nxeReservedStream, Name};
    if (!NxIsValidObjectName(Name))
        return nxeInvalidParameter;
    // A stream keeps the spelling of the name it was first written with.
    TnxQuery Query(*this,
        "INSERT INTO nx_streams(name, data) VALUES (?, ?) "
        "ON CONFLICT(name) DO UPDATE SET data = excluded.data");
    if (!Query.Prepared())
        return Query.Error();
    Query.Bind(1, Name);
    // A null QByteArray is stored as an empty value, because the data column is NOT NULL.
    Query.Bind(2, Data.isNull() ? QByteArray("") : Data);
    const TnxResult Result = Query.Run();
    // NoteWrite follows whether or not the write succeeded.
    NoteWrite();
    return Result;
}

TnxResult TnxTableFile::StreamDelete(const QString& Name)
{
    // "DICT" in any letter case cannot be deleted.
    if (Name.compare(QLatin1String("DICT"), Qt::CaseInsensitive) == 0)
        return {nxeReservedStream, Name};
    TnxQuery Query(*this, "DELETE FROM nx_streams WHERE name = ?");
    if (!Query.Prepared())
        return Query.Error();
    Query.Bind(1, Name);
    // Deleting a stream that does not exist changes nothing and is not an error.
    return Query.Run();
}
