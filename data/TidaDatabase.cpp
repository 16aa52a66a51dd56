/*
 * Opens tables and queries through the factories that GetTableClass and GetQueryClass return, and
 * keeps FReferenceCount in step so the session drops this database once nothing holds it.
 * TableOpen and ExecQuery share MakeCounted, which clears FLastError first, counts only objects
 * that were really made, and turns any exception into the stored error. TableDuplicate and
 * GetUniqueTableName are built only on the abstract operations and report through the same
 * FLastError.
 */
#include "data/TidaDatabase.h"

#include "data/IdaTableHeader.h"
#include "data/TidaDataSource.h"
#include "foundation/Log.h"
#include "foundation/Tokens.h"

#include <QRandomGenerator>

namespace {

constexpr std::uint32_t kDuplicateTimeout = 60000;
// Numbers run from 0 to 9999, which fits the four zero-padded digits that GetUniqueTableName puts
// in a name.
constexpr int kUniqueNameNumbers = 10000;

// The exception's message, for the log.
QString MessageOf(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

// An SQL identifier in double quotes, inner double quotes doubled.
QString QuotedIdentifier(const QString& Name)
{
    QString Doubled = Name;
    // A name such as a"b becomes "a""b", so a quote inside a table name cannot close the
    // identifier early.
    Doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + Doubled + QLatin1Char('"');
}

}  // namespace

TidaDatabase::TidaDatabase(const std::shared_ptr<IidaSession>& Session, const QString& Name)
    : FSession(Session)
    , FName(Name)
{
}

QString TidaDatabase::GetName()
{
    return FName;
}

std::shared_ptr<IidaSession> TidaDatabase::GetSession()
{
    return FSession;
}

TIdaError TidaDatabase::GetLastError()
{
    return FLastError;
}

QString TidaDatabase::GetLastErrorText()
{
    return IdaErrorText(FLastError);
}

template <class T, class TMake>
std::shared_ptr<T> TidaDatabase::MakeCounted(
    const TMake& Make, TidaErrorNumber Missing, QString& Message)
{
    FLastError = EmptyIdaError;
    try {
        std::shared_ptr<T> Made = Make();
        // A factory that returns empty without throwing is reported with the caller's Missing
        // number rather than passing as a success.
        if (!Made)
            throw EidaException(TIdaError(Missing));
        // The count is raised only once the object exists, so a failed make owes no
        // ReferenceClose.
        ReferenceOpen();
        if (auto* Source = dynamic_cast<TidaDataSource*>(Made.get()))
            Source->DatabaseReferenced();
        return Made;
    } catch (const std::exception& E) {
        // Any exception, including the EidaException thrown just above, becomes the stored error,
        // and its text goes back through Message for the caller's log line.
        FLastError = ExceptionToIdaError(E);
        Message = MessageOf(E);
    } catch (...) {
        FLastError = TIdaError(idaError);
    }
    return nullptr;
}

std::shared_ptr<IidaTable> TidaDatabase::TableOpen(const QString& Name, const QString& Password,
    const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
    const TidaBeforeRestructureProcedure& BeforeRestructure)
{
    QString Message;
    std::shared_ptr<IidaTable> Table = MakeCounted<IidaTable>(
        [&] {
            return GetTableClass()(shared_from_this(), Name, Password, Fields, Indices, TableInfo,
                OpenOptions, StoredProc, BeforeRestructure);
        },
        idaTblUnknown, Message);
    if (!Table) {
        // The error names this database and the requested table, whichever step failed.
        FLastError.DatabaseName = FName;
        FLastError.TableName = Name;
        WriteLogFmt(mtWrn, QStringLiteral("TableOpen: %s (name: %s)"), {Message, Name});
    }
    return Table;
}

std::shared_ptr<IidaQuery> TidaDatabase::ExecQuery(
    const QString& Passwords, const QString& Query, std::uint32_t Timeout)
{
    QString Message;
    std::shared_ptr<IidaQuery> Result = MakeCounted<IidaQuery>(
        [&] { return GetQueryClass()(shared_from_this(), Passwords, Query, Timeout); },
        idaSqlCannotExec, Message);
    if (!Result)
        WriteLogFmt(mtErr, QStringLiteral("ExecQuery: %s (query: %s)"), {Message, Query});
    return Result;
}

void TidaDatabase::ReferenceOpen()
{
    ++FReferenceCount;
}

void TidaDatabase::ReferenceClose()
{
    // At or below zero the session is asked by name to drop this database; without a session
    // nothing more happens.
    --FReferenceCount;
    if (FReferenceCount <= 0 && FSession)
        FSession->DatabaseClose(FName);
}

bool TidaDatabase::TableDuplicate(const QString& OldName, const QString& NewName,
    const QString& OldPassword, const QString& NewPassword)
{
    FLastError = EmptyIdaError;
    // Both names are checked before anything is opened, so an invalid new name fails without
    // touching the source; with no session every name counts as invalid.
    for (const QString& Name : {OldName, NewName}) {
        if (!FSession || !FSession->ValidTableName(Name)) {
            FLastError = TIdaError(idaTblInvalidName, QString(), FName, Name);
            return false;
        }
    }
    std::shared_ptr<IidaTable> Source = TableOpen(
        OldName, OldPassword, {}, {}, EmptyTableInfo, TidaTableOpenOptions(), nullptr, nullptr);
    if (!Source)
        return false;
    const TidaFields Fields = Source->GetFieldDefs();
    const TidaIndices Indices = Source->GetIndexDefs();
    const TidaTableInfo Header = Source->GetTableInfo();
    // true lets an existing NewName be overwritten; when creation fails TableCreate has already
    // set FLastError.
    if (!TableCreate(NewName, NewPassword, Fields, Indices, Header, true, QString())) {
        CloseAndNil(Source);
        return false;
    }
    const QString Passwords = JoinStr(OldPassword, NewPassword, QStringLiteral(","));
    const QString Statement = QStringLiteral("INSERT INTO ") + QuotedIdentifier(NewName)
        + QStringLiteral(" SELECT * FROM ") + QuotedIdentifier(OldName) + QLatin1Char(';');
    std::shared_ptr<IidaQuery> Copy = ExecQuery(Passwords, Statement, kDuplicateTimeout);
    // Success is judged by FLastError, which ExecQuery reset, rather than by the query object, and
    // it is read before Copy and Source are closed.
    const bool Done = FLastError.Number == idaNone;
    CloseAndNil(Copy);
    CloseAndNil(Source);
    return Done;
}

QString TidaDatabase::GetUniqueTableName(const QString& Prefix, const QString& Suffix)
{
    const int Start = static_cast<int>(QRandomGenerator::global()->bounded(kUniqueNameNumbers));
    for (int Step = 0; Step < kUniqueNameNumbers; ++Step) {
        // The walk wraps around: a start of 9998 tries 9998, 9999, 0, 1 and so on, so each number
        // is tried once.
        const int Number = (Start + Step) % kUniqueNameNumbers;
        const QString Candidate
            = Prefix + QStringLiteral("%1").arg(Number, 4, 10, QLatin1Char('0')) + Suffix;
        if (!TableExists(Candidate))
            return Candidate;
    }
    // With every number taken, the error carries the pattern with #### in place of the digits, and
    // the empty result signals the failure.
    FLastError
        = TIdaError(idaTblExists, QString(), FName, Prefix + QStringLiteral("####") + Suffix);
    return QString();
}
