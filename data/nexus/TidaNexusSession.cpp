/*
 * Runs the session of the embedded engine. The constructor picks a connection step by connection
 * type; each step returns an error value instead of raising, and the constructor raises only
 * afterwards, so a session object exists only when connected. The local step starts an in-process
 * server engine and opens the engine session FSession from it, which later methods use without a
 * null check. Databases map onto engine aliases: create and delete set the last error, while
 * listing and lookups answer empty or false on failure.
 */
#include "data/nexus/TidaNexusSession.h"

#include "data/IdaNameValues.h"
#include "data/nexus/NexusResult.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "foundation/TextRules.h"
#include "platform/nexus/NxEncryptionEngine.h"
#include "platform/nexus/NxEngine.h"
#include "platform/system/ProgramFolders.h"

#include <mutex>

namespace {

// Time-out given to the engine when the local session is opened.
constexpr quint32 kSessionTimeout = 10000;

}  // namespace

TidaNexusSession::TidaNexusSession(const std::shared_ptr<IidaManager>& Mgr, const QString& Name,
    TidaConnectionType ConnectionType, const QString& Host, std::uint16_t Port, const QString& User,
    const QString& Password, const QString& TablePassword, const QString& Params)
    : TidaSession(Mgr, Name, ConnectionType, Host, Port, User, Password, TablePassword, Params)
{
    TIdaError Error;
    switch (ConnectionType) {
    case ctLocalServer:
        Error = ConnectLocalServer(Params);
        break;
    case ctTCP:
    case ctNamedPipe:
    case ctSharedMemory:
        Error = ConnectRemote(ConnectionType, Host);
        break;
    default:
        // ctLocalCOM would take an object address from the configuration; it is not offered.
        Error = TIdaError(idaConnTypeNotSupported);
        break;
    }
    FBatchBlockSize = 65536;
    // Raises for any error other than idaNone, so the lines after it run only with FSession open.
    CheckIdaError(Error);
    FType = stNexus4;
    // Kept so ResetTablePasswords can register it again after clearing the session's passwords; a
    // failure to add it is not reported.
    FTablePassword = TablePassword;
    (void)FSession->PasswordAdd(FTablePassword);
}

TidaNexusSession::~TidaNexusSession()
{
    // The session was opened through the server engine, so it is released before the engine is
    // deactivated and freed.
    FSession.reset();
    if (FServerEngine)
        (void)FServerEngine->SetActive(false);
    FServerEngine.reset();
}

TIdaError TidaNexusSession::ConnectLocalServer(const QString& Params)
{
    try {
        const QStringList Lines = Params.split(QLatin1Char(';'));
        auto Engine = std::make_unique<TnxServerEngine>();
        try {
            Engine->SetServerName(QStringLiteral("local"));
            Engine->SetDataFolder(ProgramDataDirectory());
            // Only a MaxRAM entry that parses as a positive integer reaches the engine; zero,
            // negative or unparsable text leaves the limit unset.
            std::int32_t MaxRam = 0;
            if (ParseInt(ListValue(Lines, QStringLiteral("MaxRAM")), MaxRam) && MaxRam > 0)
                Engine->SetMaxRAM(quint32(MaxRam));
            if (!Engine->SetActive(true).Ok())
                RaiseIdaError(idaConnNotEstablished);
        } catch (const std::exception&) {
            RaiseIdaError(idaConnNotEstablished);
        }
        // On failure the raise unwinds the local Engine, freeing it, and the outer handler clears
        // FSession.
        CheckNexusResult(
            Engine->SessionOpen(FSession, QString(), QString(), QString(), kSessionTimeout));
        // The engine becomes a member only after its session opened, so a failed connection leaves
        // FServerEngine empty.
        FServerEngine = std::move(Engine);
        return TIdaError();
    } catch (const std::exception& E) {
        FSession.reset();
        return ExceptionToIdaError(E);
    }
}

TIdaError TidaNexusSession::ConnectRemote(TidaConnectionType ConnectionType, const QString& Host)
{
    if (TrimText(Host).isEmpty())
        return TIdaError(idaConnInvalidParams);
    // No transport to another process exists on this platform: activating the remote engine
    // fails, and the connection is not established.
    const TnxTransportKind Transport = ConnectionType == ctTCP ? nxtkWinsock
        : ConnectionType == ctNamedPipe                        ? nxtkNamedPipe
                                                               : nxtkSharedMemory;
    TnxRemoteServerEngine Remote(Transport);
    (void)Remote.SetActive(true);
    return TIdaError(idaConnNotEstablished);
}

TidaDatabaseClass TidaNexusSession::GetDatabaseClass()
{
    return IdaClassOf<TidaNexusDatabase, TidaDatabaseClass>();
}

TidaConnectionTypes TidaNexusSession::GetConnectionTypes()
{
    TidaConnectionTypes Types;
    Types.Include(ctTCP);
    Types.Include(ctNamedPipe);
    Types.Include(ctLocalCOM);
    Types.Include(ctSharedMemory);
    return Types;
}

bool TidaNexusSession::DatabaseCreate(const QString& Name, const TidaValues& Params)
{
    FLastError = EmptyIdaError;
    try {
        // Params must hold exactly one element, a non-empty text: {"D:/data"} adds the alias,
        // while {} or a single number raises idaConnInvalidParams, which the handler stores as the
        // last error.
        if (Params.size() != 1)
            RaiseIdaError(idaConnInvalidParams);
        const QString Path = Params[0].IsString() ? Params[0].AsString() : QString();
        if (Path.isEmpty())
            RaiseIdaError(idaConnInvalidParams);
        CheckNexusResult(FSession->AliasAdd(Name, Path, false));
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    }
    return FLastError.Number == idaNone;
}

bool TidaNexusSession::DatabaseDelete(const QString& Name)
{
    const quint32 Result = FSession->AliasDelete(Name);
    FLastError = Result == nxeOk       ? TIdaError()
        : Result == nxeUnknownDatabase ? TIdaError(idaDbUnknown)
                                       : TIdaError(idaError);
    return FLastError.Number == idaNone;
}

void TidaNexusSession::DatabaseList(QStringList& List)
{
    List.clear();
    QStringList Names;
    if (!FSession->AliasGetList(Names).Ok())
        return;
    for (const QString& Alias : Names)
        List.append(Alias.toUpper());
}

bool TidaNexusSession::DatabaseExists(const QString& Name)
{
    QString Path;
    // Existence is decided by whether the alias's path can be read; the path itself is dropped.
    return FSession->AliasGetPath(Name, Path).Ok();
}

void TidaNexusSession::DatabaseInfo(const QString& Name, QStringList& Info)
{
    Info.clear();
    QString Path;
    if (FSession->AliasGetPath(Name, Path).Ok())
        Info.append(QStringLiteral("PATH=") + Path);
}

bool TidaNexusSession::ValidTableName(const QString& TableName)
{
    // "A.B" passes the dot limit, while "A.B.C" is refused even when the engine's own rule would
    // accept it.
    return IsValidNexusTableName(TableName) && TableName.count(QLatin1Char('.')) <= 1;
}

bool TidaNexusSession::ProcessRequest(std::uint32_t, std::uint32_t, const void*, std::uint32_t,
    std::shared_ptr<IStream>& Reply, TIdaError& Error)
{
    // Reply and Error are cleared first, so neither carries anything from a previous call; the
    // request arguments are never read.
    Reply.reset();
    Error = TIdaError();
    if (!FSession->SupportsRequests()) {
        Error = TIdaError(idaNotImplemented);
        return false;
    }
    // The engine has no request channel beyond this point.
    Error = TIdaError(idaNotSupported);
    return false;
}

std::uint32_t TidaNexusSession::GetBatchBlockSize()
{
    return FBatchBlockSize;
}

TnxServerEngine* TidaNexusSession::GetServerEngine()
{
    return FServerEngine.get();
}

TnxSession* TidaNexusSession::GetNexusSession()
{
    return FSession.get();
}

void TidaNexusSession::ResetTablePasswords()
{
    (void)FSession->PasswordRemoveAll();
    (void)FSession->PasswordAdd(FTablePassword);
}

void RegisterNexusBackEnd()
{
    static std::once_flag Once;
    // The encryption engine is set up before the session type becomes creatable; call_once makes
    // any further call skip or wait for this block.
    std::call_once(Once, [] {
        InitializeOrvinelEncryption();
        TidaSession::Register<TidaNexusSession>(stNexus4);
    });
}
