/*
 * Turns a caller's SQL in the engine's dialect into SQLite SQL, compiles it on a private in-memory
 * connection to which the named tables' files are attached, and runs it once. Prepare rewrites the
 * text (Translate), opens the connection, attaches each table file whose name matches an
 * identifier, compiles under an authorizer and binds the date literals. Exec then either copies
 * the result rows into a temporary table whose connection passes to a result table file and cursor
 * (Materialize), or steps the statement and counts changed rows. TImpl carries the connection,
 * statement, values and attached files between the two calls, and Exec always releases them.
 */
#include "platform/nexus/NxStatement.h"

#include "platform/nexus/NxEngine.h"
#include "platform/nexus/NxFilter.h"
#include "platform/nexus/NxTableFile.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <chrono>
#include <optional>

namespace {

constexpr int kMaxTables = 10;  // SQLite attaches at most 10 files to one connection
// Number of SQLite virtual-machine instructions between two calls of TImpl::Progress, which checks
// the deadline.
constexpr int kProgressSteps = 1000;

TnxResult NotAllowed(const QString& Why)
{
    return {nxeSqlNotAllowed, Why};
}

// Position is zero-based and is reported one-based: a token starting at Position 4 reads "at
// position 5.".
TnxResult Syntax(const QString& What, int Position)
{
    return {nxeSqlSyntax, QStringLiteral("%1 at position %2.").arg(What).arg(Position + 1)};
}

bool IsWord(const TnxToken& Token, const char* Word)
{
    // Keywords match in any letter case, so "select" matches "SELECT". Only word tokens count, so
    // a quoted name spelled SELECT never does.
    return Token.Kind == nxtkWord
        && Token.Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const TnxToken& Token, const char* Symbol)
{
    return Token.Kind == nxtkSymbol && Token.Text == QLatin1String(Symbol);
}

// What caller SQL may do: read, call functions, and write the tables' records.
int Authorize(void*, int Action, const char* First, const char* Second, const char*, const char*)
{
    switch (Action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        // For a write First is the table name. Tables whose names begin with "nx_" (the files'
        // meta and stream tables) or "sqlite_" are refused.
        const QByteArray Table(First != nullptr ? First : "");
        if (Table.startsWith("nx_") || Table.startsWith("sqlite_"))
            return SQLITE_DENY;
        // For an UPDATE Second is the column. The "$rid" key column of a table may be read and
        // inserted, but never changed.
        if (Action == SQLITE_UPDATE && Second != nullptr && QByteArray(Second) == "$rid")
            return SQLITE_DENY;
        return SQLITE_OK;
    }
    default:
        return SQLITE_DENY;
    }
}

// The caller's text in SQLite's dialect, with the literals of the engine's own bound.
struct TTranslation
{
    // The rewritten text, built from the caller's own text between tokens plus the insertions and
    // replacements of Translate.
    QString Sql;
    // Values of the date literals in order of appearance; the i-th is bound to "?i", so Binds[0]
    // goes to ?1.
    std::vector<TnxValue> Binds;
    QStringList Names;  // every identifier, for finding the tables
};

// Tokenizes the text, records each token's parenthesis depth, then marks tokens to skip or replace
// and text to add before or after them. A last pass rebuilds the SQL from those marks.
TnxResult Translate(const QString& Text, TTranslation& Out)
{
    std::vector<TnxToken> Tokens;
    if (TnxResult Result = NxTokenize(Text, true, Tokens); !Result.Ok())
        return Result;
    const size_t Count = Tokens.size();
    // Depth[i] counts the "(" minus the ")" before token i: for "f ( x )" the depths are 0, 0, 1,
    // 1, and 0 for the end token.
    std::vector<int> Depth(Count, 0);  // parentheses open before each token
    for (size_t Index = 1; Index < Count; ++Index) {
        const TnxToken& Previous = Tokens[Index - 1];
        Depth[Index] = Depth[Index - 1] + (IsSymbol(Previous, "(") ? 1 : 0)
            - (IsSymbol(Previous, ")") ? 1 : 0);
    }
    std::vector<bool> Skip(Count, false);
    std::vector<QString> Replace(Count);
    std::vector<QString> Before(Count);
    std::vector<QString> After(Count);
    size_t Last = Count - 1;  // the end token, or a final ";" in its place
    if (Count >= 2 && IsSymbol(Tokens[Count - 2], ";")) {
        Skip[Count - 2] = true;
        Last = Count - 2;
    }
    // Last 0 means nothing precedes the end token, or only a ";" does.
    if (Last == 0)
        return Syntax(QStringLiteral("Empty statement"), 0);
    static const char* const kStatements[]
        = {"SELECT", "WITH", "VALUES", "INSERT", "UPDATE", "DELETE", "REPLACE"};
    if (std::none_of(std::begin(kStatements), std::end(kStatements),
            [&](const char* Word) { return IsWord(Tokens[0], Word); }))
        return NotAllowed(QStringLiteral("Only queries and record changes are allowed."));
    // The scan stops before Last, so a final ";" is dropped silently while any earlier ";" counts
    // as a second statement.
    for (size_t Index = 0; Index < Last; ++Index) {
        const TnxToken& Token = Tokens[Index];
        if (IsSymbol(Token, ";"))
            return NotAllowed(QStringLiteral("Only one statement per call."));
        if (Token.Kind == nxtkParameter)
            return Syntax(QStringLiteral("Parameters are not allowed"), Token.Start);
        if (IsWord(Token, "ATTACH") || IsWord(Token, "DETACH") || IsWord(Token, "PRAGMA"))
            return NotAllowed(QStringLiteral("%1 is not allowed.").arg(Token.Text.toUpper()));
        // Every word and quoted name is collected, keywords included. AttachTables keeps only
        // those that match a table file.
        if (Token.Kind == nxtkWord || Token.Kind == nxtkQuotedName)
            Out.Names.append(Token.Text);
    }
    // A negative depth anywhere means a ")" before its "(", and a non-zero depth at Last means an
    // unclosed "(".
    if (Depth[Last] != 0 || std::any_of(Depth.begin(), Depth.end(), [](int D) { return D < 0; }))
        return Syntax(QStringLiteral("Unbalanced parentheses"), Tokens[Last].Start);

    for (size_t Index = 0; Index < Last; ++Index) {
        const TnxToken& Token = Tokens[Index];
        // Date literals become parameters in their stored units.
        static const std::pair<const char*, TnxDateLiteral> kDates[]
            = {{"TIMESTAMP", nxdlTimestamp}, {"DATE", nxdlDate}, {"TIME", nxdlTime}};
        for (const auto& [Word, Kind] : kDates) {
            // The keyword is replaced by "?n", where n is the new size of Binds, and the string
            // token is dropped. The first such literal becomes ?1 and the second ?2.
            if (IsWord(Token, Word) && Tokens[Index + 1].Kind == nxtkString) {
                TnxValue Value;
                // The literal's kind fixes the stored unit: DATE gives nxtDate, TIME gives nxtTime
                // and TIMESTAMP gives nxtDateTime.
                const TnxFieldType Unit
                    = Kind == nxdlDate ? nxtDate : (Kind == nxdlTime ? nxtTime : nxtDateTime);
                if (!NxDateLiteralValue(Kind, Tokens[Index + 1].Text, Unit, Value))
                    return Syntax(QStringLiteral("Invalid date or time"), Tokens[Index + 1].Start);
                Out.Binds.push_back(std::move(Value));
                Replace[Index] = u'?' + QString::number(Out.Binds.size());
                Skip[Index + 1] = true;
            }
        }
        // LIKE p [ESCAPE e] IGNORE CASE: the pattern is marked for the LIKE function.
        if (IsWord(Token, "IGNORE") && IsWord(Tokens[Index + 1], "CASE")) {
            size_t Like = Index;
            size_t PatternEnd = Index;
            // Walks back from IGNORE without leaving its parentheses, looking only at tokens of
            // the same depth. An ESCAPE met on the way ends the pattern, and the first LIKE ends
            // the walk.
            while (Like > 0 && Depth[Like - 1] >= Depth[Index]) {
                --Like;
                if (Depth[Like] != Depth[Index])
                    continue;
                if (IsWord(Tokens[Like], "ESCAPE"))
                    PatternEnd = Like;
                if (IsWord(Tokens[Like], "LIKE"))
                    break;
            }
            // The pattern is tokens Like+1 to PatternEnd-1, so a LIKE followed directly by ESCAPE
            // or IGNORE is refused as well.
            if (!IsWord(Tokens[Like], "LIKE") || Like + 1 >= PatternEnd)
                return Syntax(QStringLiteral("IGNORE CASE without LIKE"), Token.Start);
            // Tracing "a LIKE 'x%' ESCAPE '\' IGNORE CASE" gives "a LIKE nx_ci('x%') ESCAPE '\'".
            // Prepending keeps any text already put before that token.
            Before[Like + 1] = QStringLiteral("nx_ci(") + Before[Like + 1];
            After[PatternEnd - 1] += u')';
            Skip[Index] = Skip[Index + 1] = true;
        }
        // SELECT TOP n: a LIMIT at the end of that SELECT.
        if (IsWord(Token, "SELECT")) {
            size_t Top = Index + 1;
            if (IsWord(Tokens[Top], "DISTINCT") || IsWord(Tokens[Top], "ALL"))
                ++Top;
            if (!IsWord(Tokens[Top], "TOP"))
                continue;
            if (Tokens[Top + 1].Kind != nxtkNumber)
                return Syntax(QStringLiteral("A number expected after TOP"), Tokens[Top + 1].Start);
            size_t End = Top + 2;
            // Scans forward at the SELECT's depth until the depth falls below it or Last is
            // reached, refusing a LIMIT of the same depth on the way.
            while (End < Last && Depth[End] >= Depth[Index]) {
                if (Depth[End] == Depth[Index] && IsWord(Tokens[End], "LIMIT"))
                    return Syntax(QStringLiteral("TOP together with LIMIT"), Tokens[End].Start);
                ++End;
            }
            // For "SELECT TOP 5 * FROM t" the end token gets " LIMIT 5" before it, and TOP and 5
            // are skipped, leaving "SELECT   * FROM t LIMIT 5".
            Before[End] = QStringLiteral(" LIMIT ") + Tokens[Top + 1].Text + Before[End];
            Skip[Top] = Skip[Top + 1] = true;
        }
    }

    int Previous = 0;
    for (size_t Index = 0; Index < Count; ++Index) {
        const TnxToken& Token = Tokens[Index];
        // The text between the previous token and this one is copied as it stands, so the gaps of
        // skipped tokens remain.
        Out.Sql += Text.mid(Previous, Token.Start - Previous);
        Out.Sql += Before[Index];
        if (!Skip[Index])
            Out.Sql += Replace[Index].isNull() ? Text.mid(Token.Start, Token.End - Token.Start)
                                               : Replace[Index];
        Out.Sql += After[Index];
        Previous = Token.End;
    }
    return {};
}

// Field descriptions of a result column whose values are not those of a table field.
TnxFieldDescriptor InferredField(bool Integer, bool Real, bool Text, bool Blob, int TextLength)
{
    // Any blob makes nxtBlob. Any text, or no non-null value at all, makes a wide string as long
    // as the longest text (at least 1), or a wide memo past 65535 characters. Otherwise a column
    // is nxtDouble if it held any real: 3 and 2.5 give nxtDouble, and only nulls give
    // nxtWideString of 1.
    TnxFieldDescriptor Field;
    if (Blob) {
        Field.Type = nxtBlob;
    } else if (Text || (!Integer && !Real)) {
        Field.Type = TextLength > 65535 ? nxtBlobWideMemo : nxtWideString;
        Field.Units = TextLength > 65535 ? 0 : quint32(std::max(TextLength, 1));
    } else {
        Field.Type = Real ? nxtDouble : nxtInt64;
    }
    return Field;
}

}  // namespace

// A statement's state from Prepare to Exec. Prepare fills it, Exec uses it, and Release empties
// it.
struct TnxStatement::TImpl
{
    struct TTable
    {
        // The name the file is attached under, "nxt1", "nxt2", ... in order of attachment.
        QByteArray Schema;
        // Holds the table file, and with it its key, open for as long as it is attached.
        std::shared_ptr<TnxTableFile> File;
    };

    std::shared_ptr<TnxDatabaseState> Database;
    // In milliseconds; 0 and 0xFFFFFFFF set no deadline (see Exec).
    quint32 Timeout = 0;
    // The private connection. It is null after Release and after Materialize has handed it to the
    // result file.
    sqlite3* Db = nullptr;
    // Filled when the connection opens and passed with the connection to the result file.
    UCollator* Collators[3] = {};
    sqlite3_stmt* Statement = nullptr;
    std::vector<TnxValue> Binds;
    std::vector<TTable> Tables;
    // Set by Exec, so a second Exec without a new Prepare gives nxeInvalidHandle.
    bool Spent = false;
    bool HasDeadline = false;
    std::chrono::steady_clock::time_point Deadline;

    ~TImpl() { Release(); }

    TnxResult Fail(int Rc) const
    {
        const QString Message = QString::fromUtf8(sqlite3_errmsg(Db));
        // Authorization failures, whether from the code's low byte or from SQLite's message,
        // become nxeSqlNotAllowed. Codes NxMapSqliteCode knows keep their meaning, and the rest
        // become nxeSqlError with SQLite's message.
        if ((Rc & 0xFF) == SQLITE_AUTH || Message == QLatin1String("not authorized"))
            return NotAllowed(Message);
        const TnxResult Mapped = NxMapSqliteCode(Rc);
        if (Mapped.Code() != nxeInternal)
            return Mapped;
        return {nxeSqlError, Message};
    }

    TnxResult Run(const QByteArray& Sql, const std::vector<TnxValue>& Values = {})
    {
        sqlite3_stmt* Own = nullptr;
        // Runs a one-off statement of the engine's own. Only text values are bound, and the
        // callers here pass at most a file path.
        int Rc = sqlite3_prepare_v2(Db, Sql.constData(), int(Sql.size()), &Own, nullptr);
        if (Rc == SQLITE_OK) {
            for (size_t Index = 0; Index < Values.size(); ++Index) {
                if (const QString* Text = std::get_if<QString>(&Values[Index]))
                    sqlite3_bind_text16(Own, int(Index) + 1, Text->utf16(), int(Text->size() * 2),
                        SQLITE_TRANSIENT);
            }
            Rc = sqlite3_step(Own);
            // A row or the end both count as success, since only the statement's effect matters.
            Rc = Rc == SQLITE_DONE || Rc == SQLITE_ROW ? SQLITE_OK : Rc;
        }
        // The connection's message is read through Fail before the statement is finalized.
        const TnxResult Result = Rc == SQLITE_OK ? TnxResult() : Fail(Rc);
        sqlite3_finalize(Own);
        return Result;
    }

    // Detaches the tables and lets their files go.
    void DetachTables()
    {
        // Errors of DETACH are ignored. Clearing Tables drops the references that kept the files
        // open.
        for (const TTable& Table : Tables)
            (void)Run("DETACH DATABASE \"" + Table.Schema + '"');
        Tables.clear();
    }

    void Release()
    {
        // The compiled statement is finalized before the close, because sqlite3_close refuses a
        // connection that still has statements. Tables are detached only while a connection
        // exists.
        sqlite3_finalize(Statement);
        Statement = nullptr;
        if (Db != nullptr)
            DetachTables();
        sqlite3_close(Db);
        Db = nullptr;
        Tables.clear();
    }

    static int Progress(void* Context)
    {
        const auto* Impl = static_cast<const TImpl*>(Context);
        // A non-zero answer interrupts the running statement with SQLITE_INTERRUPT, which Fail
        // maps to nxeTimeout.
        return Impl->HasDeadline && std::chrono::steady_clock::now() > Impl->Deadline ? 1 : 0;
    }

    TnxResult AttachTables(const QStringList& Names);
    TnxResult Materialize(std::unique_ptr<TnxCursor>& Cursor);
};

TnxResult TnxStatement::TImpl::AttachTables(const QStringList& Names)
{
    // Lists the folder's table files once, then attaches each file whose name, without the suffix,
    // equals an identifier in any letter case. Each table is attached once, however often it is
    // named.
    const QString Suffix = u'.' + TnxServerEngine::TableExtension();
    const QStringList Files
        = QDir(Database->Folder).entryList({u'*' + Suffix}, QDir::Files | QDir::NoDotAndDotDot);
    QStringList Attached;
    for (const QString& Name : Names) {
        for (const QString& FileName : Files) {
            const QString Table = FileName.chopped(Suffix.size());
            if (Table.compare(Name, Qt::CaseInsensitive) != 0
                || Attached.contains(Table, Qt::CaseInsensitive))
                continue;
            // Checked before attaching, so the eleventh distinct table is refused.
            if (Attached.size() == kMaxTables)
                return NotAllowed(QStringLiteral("A statement may name at most 10 tables."));
            const QString Path = Database->Folder + u'/' + FileName;
            if (Database->Engine->OpenTables.HasExclusiveCursor(Path))
                return nxeNotExclusive;
            TTable Attach;
            // Caller SQL names tables unqualified, and SQLite finds each in whichever attached
            // schema holds a table of that name.
            Attach.Schema = "nxt" + QByteArray::number(Attached.size() + 1);
            // With an empty password this reuses a file the database already has open for the path
            // (checking the session's passwords), or opens it.
            if (TnxResult Result = NxOpenDatabaseFile(Database, Path, {}, Attach.File);
                !Result.Ok())
                return Result;
            {
                // The attached file opens through the cipher with the key its table is open with.
                const TNxCryptKeyOffer Offer(Path, Attach.File->Key());
                // The path is bound as a text parameter and not spliced into the SQL.
                if (TnxResult Result = Run("ATTACH DATABASE ? AS \"" + Attach.Schema + '"', {Path});
                    !Result.Ok())
                    return Result;
            }
            // Room for the cipher's nonce and tag, should the attached file have no page yet.
            int Reserve = kNxCryptReserveBytes;
            // The result of the file control is not checked.
            sqlite3_file_control(
                Db, Attach.Schema.constData(), SQLITE_FCNTL_RESERVE_BYTES, &Reserve);
            // The entry keeps File alive until DetachTables or Release.
            Tables.push_back(std::move(Attach));
            Attached.append(Table);
        }
    }
    return {};
}

TnxResult TnxStatement::TImpl::Materialize(std::unique_ptr<TnxCursor>& Cursor)
{
    // Copies every row of the compiled statement into a temporary table on the same connection and
    // builds a dictionary for it. It then detaches the tables and hands the connection to a result
    // table file with a read-only cursor over it.
    const int Columns = sqlite3_column_count(Statement);
    // Names and, where a column is a table field, its description.
    TnxDataDictionary Dictionary;
    std::vector<std::optional<TnxFieldDescriptor>> Origins(static_cast<size_t>(Columns));
    QStringList Names;
    for (int Column = 0; Column < Columns; ++Column) {
        QString Name = QString::fromUtf8(sqlite3_column_name(Statement, Column));
        // An unnamed column is called "ColumnN". A name already taken, in any letter case, gets
        // "_1", "_2", ...: columns id, id and ID become id, id_1 and ID_2.
        if (Name.isEmpty())
            Name = QStringLiteral("Column%1").arg(Column + 1);
        const QString Base = Name;
        for (int Suffix = 1; Names.contains(Name, Qt::CaseInsensitive); ++Suffix)
            Name = Base + u'_' + QString::number(Suffix);
        Names.append(Name);
        const char* Schema = sqlite3_column_database_name(Statement, Column);
        const char* Origin = sqlite3_column_origin_name(Statement, Column);
        // SQLite names a column's schema and origin only when the column is a plain table column.
        // Expressions keep no origin, and their type is inferred later.
        if (Schema == nullptr || Origin == nullptr)
            continue;
        for (const TTable& Table : Tables) {
            if (Table.Schema != Schema)
                continue;
            // The "$rid" key becomes a record-number field; any other column takes the description
            // of the field of the same name.
            if (QByteArray(Origin) == "$rid") {
                TnxFieldDescriptor Reference;
                Reference.Type = nxtRefNr;
                Origins[size_t(Column)] = Reference;
            } else if (const int FieldNo
                       = Table.File->Dictionary().FieldByName(QString::fromUtf8(Origin));
                       FieldNo >= 0) {
                Origins[size_t(Column)] = Table.File->Dictionary().Field(FieldNo);
            }
        }
    }

    // The temporary table's own "$rid" numbers the rows in the order they are copied. Its columns
    // are named c1..cn, and Quoted keeps those names for the result file.
    QByteArray Create = "CREATE TEMP TABLE \"nx$result\"(\"$rid\" INTEGER PRIMARY KEY";
    QByteArray Insert = "INSERT INTO temp.\"nx$result\" VALUES (NULL";
    std::vector<QByteArray> Quoted;
    for (int Column = 0; Column < Columns; ++Column) {
        Quoted.push_back("\"c" + QByteArray::number(Column + 1) + '"');
        Create += ", " + Quoted.back();
        Insert += ", ?";
    }
    if (TnxResult Result = Run(Create + ')'); !Result.Ok())
        return Result;
    sqlite3_stmt* Store = nullptr;
    // Compiled once and reset after each row.
    if (const int Rc = sqlite3_prepare_v2(Db, (Insert + ')').constData(), -1, &Store, nullptr);
        Rc != SQLITE_OK)
        return Fail(Rc);
    struct TSeen
    {
        bool Integer = false, Real = false, Text = false, Blob = false;
        int Length = 0;
    };
    std::vector<TSeen> Seen(static_cast<size_t>(Columns));
    int Rc = 0;
    while ((Rc = sqlite3_step(Statement)) == SQLITE_ROW) {
        for (int Column = 0; Column < Columns; ++Column) {
            // Each value is copied with its own storage class, while Seen records which classes a
            // column held.
            sqlite3_bind_value(Store, Column + 1, sqlite3_column_value(Statement, Column));
            TSeen& Kind = Seen[size_t(Column)];
            switch (sqlite3_column_type(Statement, Column)) {
            case SQLITE_INTEGER:
                Kind.Integer = true;
                break;
            case SQLITE_FLOAT:
                Kind.Real = true;
                break;
            case SQLITE_TEXT:
                Kind.Text = true;
                // The length is counted in UTF-16 units, bytes16 divided by 2.
                Kind.Length = std::max(Kind.Length, sqlite3_column_bytes16(Statement, Column) / 2);
                break;
            case SQLITE_BLOB:
                Kind.Blob = true;
                break;
            default:
                break;
            }
        }
        const int Stored = sqlite3_step(Store);
        sqlite3_reset(Store);
        // On failure only Store is finalized here; Statement is finalized by the Release in Exec.
        if (Stored != SQLITE_DONE) {
            sqlite3_finalize(Store);
            return Fail(Stored);
        }
    }
    sqlite3_finalize(Store);
    // The loop ends on any code other than a row. SQLITE_INTERRUPT from a passed deadline becomes
    // nxeTimeout.
    if (Rc != SQLITE_DONE)
        return Fail(Rc);
    // The caller's statement is finalized before the connection changes owner.
    sqlite3_finalize(Statement);
    Statement = nullptr;

    for (int Column = 0; Column < Columns; ++Column) {
        const TSeen& Kind = Seen[size_t(Column)];
        // A table field's description wins over the inferred one. The field takes the result's
        // column name.
        const TnxFieldDescriptor Field = Origins[size_t(Column)].value_or(
            InferredField(Kind.Integer, Kind.Real, Kind.Text, Kind.Blob, Kind.Length));
        Dictionary.AddField(
            Names[Column], Field.Description, Field.Type, Field.Units, Field.Decimals, false);
    }
    // Detaching drops the table files before the connection outlives this statement.
    DetachTables();
    // The path is made unique by this TImpl's address.
    const QString Path = QStringLiteral(":statement:%1").arg(quintptr(this));
    const auto File = TnxTableFile::ForResult(
        Db, Collators, Database->Engine, Path, "temp.\"nx$result\"", Dictionary, std::move(Quoted));
    // Nulling Db keeps Release in Exec from closing the connection the result file now owns.
    Db = nullptr;  // the result's file owns the connection now
    (void)Database->Engine->OpenTables.AcquireCursor(Path, File.get(), false);
    return NxMakeCursor(File, omReadOnly, smShared, Timeout, 60000, 0, Cursor);
}

TnxResult TnxDatabase::StatementAlloc(quint32 Timeout, std::unique_ptr<TnxStatement>& Statement)
{
    // Nothing can fail here; the connection opens in Prepare.
    auto Impl = std::make_unique<TnxStatement::TImpl>();
    Impl->Database = FState;
    Impl->Timeout = Timeout;
    Statement.reset(new TnxStatement(std::move(Impl)));
    return {};
}

TnxStatement::TnxStatement(std::unique_ptr<TImpl> Impl)
    : FImpl(std::move(Impl))
{
}

TnxStatement::~TnxStatement() = default;

TnxResult TnxStatement::Prepare(const QString& Text)
{
    TImpl& Impl = *FImpl;
    // A new Prepare discards any earlier connection, statement and attached files.
    Impl.Release();
    TTranslation Translation;
    if (TnxResult Result = Translate(Text, Translation); !Result.Ok())
        return Result;
    if (TnxResult Result = NxOpenConnection(":memory:", Impl.Db, Impl.Collators); !Result.Ok())
        return Result;
    // &Impl stays valid because TImpl lives behind FImpl for the statement's lifetime.
    sqlite3_progress_handler(Impl.Db, kProgressSteps, &TImpl::Progress, &Impl);
    // NxLockWaitMs gives 0 on the application's main thread, so there a lock is not waited for.
    sqlite3_busy_timeout(Impl.Db, NxLockWaitMs(Impl.Timeout));
    // Attached files must share the main database's text encoding.
    if (TnxResult Result = Impl.Run("PRAGMA encoding='UTF-16le'"); !Result.Ok())
        return Result;
    if (TnxResult Result = Impl.AttachTables(Translation.Names); !Result.Ok()) {
        Impl.Release();
        return Result;
    }
    // The authorizer is in force only while the caller's SQL compiles. It is removed afterwards,
    // so the engine's own DETACH and CREATE TEMP TABLE still run.
    sqlite3_set_authorizer(Impl.Db, Authorize, nullptr);
    const QByteArray Sql = Translation.Sql.toUtf8();
    const char* Tail = nullptr;
    const int Rc
        = sqlite3_prepare_v2(Impl.Db, Sql.constData(), int(Sql.size()), &Impl.Statement, &Tail);
    sqlite3_set_authorizer(Impl.Db, nullptr, nullptr);
    // A null statement with SQLITE_OK means the text held nothing to compile.
    if (Rc != SQLITE_OK || Impl.Statement == nullptr) {
        const TnxResult Result = Rc == SQLITE_OK
            ? TnxResult(nxeSqlSyntax, QStringLiteral("Empty statement."))
            : Impl.Fail(Rc);
        Impl.Release();
        return Result;
    }
    std::vector<TnxToken> Rest;
    // Tail is the text after the first statement. It must tokenize to the end token alone,
    // otherwise a second statement follows.
    if (!NxTokenize(QString::fromUtf8(Tail), true, Rest).Ok() || Rest.size() != 1) {
        Impl.Release();
        return NotAllowed(QStringLiteral("Only one statement per call."));
    }
    Impl.Binds = std::move(Translation.Binds);
    // Integers and reals from the date literals are bound by position: Binds[0] goes to ?1.
    for (size_t Index = 0; Index < Impl.Binds.size(); ++Index) {
        const TnxValue& Value = Impl.Binds[Index];
        if (const qint64* Integer = std::get_if<qint64>(&Value))
            sqlite3_bind_int64(Impl.Statement, int(Index) + 1, *Integer);
        else if (const double* Real = std::get_if<double>(&Value))
            sqlite3_bind_double(Impl.Statement, int(Index) + 1, *Real);
    }
    Impl.Spent = false;
    return {};
}

TnxResult TnxStatement::Exec(std::unique_ptr<TnxCursor>& Cursor, qint64& RowsAffected)
{
    Cursor.reset();
    RowsAffected = 0;
    TImpl& Impl = *FImpl;
    // Covers a statement never prepared, one whose Prepare failed and released it, and one already
    // run.
    if (Impl.Statement == nullptr || Impl.Spent)
        return nxeInvalidHandle;
    Impl.Spent = true;
    // The deadline is set even without a limit, but Progress ignores it while HasDeadline is
    // false.
    Impl.HasDeadline = Impl.Timeout != 0 && Impl.Timeout != 0xFFFFFFFFu;
    Impl.Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Impl.Timeout);
    TnxResult Result;
    // Any statement with result columns goes through Materialize, including a write with a
    // RETURNING clause.
    if (sqlite3_column_count(Impl.Statement) > 0) {
        Result = Impl.Materialize(Cursor);
    } else {
        // The statement is stepped once. sqlite3_changes64 gives the rows changed by that
        // statement.
        const int Rc = sqlite3_step(Impl.Statement);
        if (Rc == SQLITE_DONE || Rc == SQLITE_ROW)
            RowsAffected = sqlite3_changes64(Impl.Db);
        else
            Result = Impl.Fail(Rc);
        // NoteWrite is called on each attached table's file, whether or not the step succeeded.
        for (const TImpl::TTable& Table : Impl.Tables)
            Table.File->NoteWrite();
    }
    Impl.HasDeadline = false;
    // Release runs in every case. After a successful Materialize, Db is already null and the
    // connection lives on in the result file.
    Impl.Release();
    return Result;
}
