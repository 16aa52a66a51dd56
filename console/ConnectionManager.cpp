#include "console/ConnectionManager.h"

#include "console/soap/AscTypes.h"
#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "console/soap/MachineIdentity.h"
#include "foundation/Hashes.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "foundation/WholeFile.h"
#include "platform/registry/RegistryText.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/Messages.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include <unistd.h>

namespace {

// The address file of the direct connection holds two short values.
constexpr qint64 kLocalServerIniLimit = 64 * 1024;

QString& LocalServerIniOverride()
{
    static QString FileName;
    return FileName;
}

QString ErrorText(const std::exception& Error)
{
    return QString::fromUtf8(Error.what());
}

QString FirstIPv4(const QString& Host)
{
    for (const QHostAddress& Address : QHostInfo::fromName(Host).addresses()) {
        if (Address.protocol() == QAbstractSocket::IPv4Protocol)
            return Address.toString();
    }
    return QString();
}

QString VersionText(TVersion Version)
{
    return QStringLiteral("%1.%2").arg(Version.Major).arg(Version.Minor);
}

}  // namespace

QString LocalServerIniFileName()
{
    if (!LocalServerIniOverride().isEmpty())
        return LocalServerIniOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Orvinel/") + ExeBaseName() + QStringLiteral(".ini");
}

void SetLocalServerIniFileName(const QString& FileName)
{
    LocalServerIniOverride() = FileName;
}

QString ComputerName()
{
    char Buffer[256] = {};
    if (gethostname(Buffer, sizeof Buffer - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(Buffer).section(QLatin1Char('.'), 0, 0).toUpper().left(15);
}

QString LoginDigest(const QString& Challenge, const QString& Secret)
{
    return Md5Hex(Challenge + LoginSalt() + Secret);
}

TConnectionManager::TConnectionManager(THooks Hooks)
    : FHooks(std::move(Hooks))
{
}

bool TConnectionManager::FullAccess() const
{
    return FSession ? FSession->Direct : List.IsDirect();
}

QString TConnectionManager::ConnectionName() const
{
    if (FSession)
        return FSession->Direct ? QString::fromLatin1(kLocalMachineHost) : FSession->Caption;
    if (List.IsDirect())
        return QString::fromLatin1(kLocalMachineHost);
    return List.Items[List.Index].Caption;
}

QString TConnectionManager::CurrentItemText() const
{
    QString Text = List.IsDirect() ? QString::fromUtf8(kDirectConnectionCaption)
                                   : List.Items[List.Index].Caption;
    if (!Result.isEmpty())
        Text += QStringLiteral(" - ") + Result;
    return Text;
}

void TConnectionManager::Show()
{
    if (FHooks.ShowConnections)
        FHooks.ShowConnections();
}

void TConnectionManager::ShowState()
{
    if (FHooks.ShowState)
        FHooks.ShowState();
    else
        Show();
}

void TConnectionManager::UpdateActivePage()
{
    if (FHooks.UpdateActivePage)
        FHooks.UpdateActivePage();
}

void TConnectionManager::Fail(const QString& Text)
{
    Connected = false;
    State = csError;
    Result = Text;
    Show();
}

void TConnectionManager::Disconnect()
{
    LostBy.reset();
    if (!Connected || !Lumerix)
        return;
    Connected = false;
    // The logout is told to the server but never held for: a silent server keeps no one waiting
    // longer than kDisconnectLimitMs. Where the code may not wait (a window's close), it goes on
    // by itself. The proxy sends it only after the changes already sent have ended, each within
    // its own limit, so that a change the user started is never carried out after its session.
    const auto LogOut = [Proxy = Lumerix, Id = ClientId, Token = Auth,
                            Limit = std::min(QuickCallTimeoutMs, kDisconnectLimitMs)] {
        try {
            const TControllerCallTimeout Short(Proxy.get(), Limit);
            // Ended (a login, the close), the logout goes on; a failure then is only logged.
            const TAbandonedCallsLogged Logged;
            Proxy->Disconnect(Id, Token);
        } catch (const ECallDropped&) {
        } catch (const std::exception& Error) {
            WriteLog(mtWrn, QStringLiteral("Odpojení od serveru selhalo: ") + ErrorText(Error));
        }
    };
    RunTask(nullptr, tkBackground, LogOut);
}

void TConnectionManager::Connect()
{
    Disconnect();
    Lumerix.reset();
    ++FLogins;
    FTickFailing = false;
    FSlow = false;
    FSilentSeconds.reset();
    State = csConnecting;
    Result = QStringLiteral("Připojuji ...");
    Show();

    const bool Direct = List.IsDirect();
    FSession = TSessionConnection {Direct, Direct ? QString() : List.Items[List.Index].Caption};
    QString Host;
    quint16 Port = 0;
    QString Secret;
    bool Https = false;
    if (Direct) {
        Host = QString::fromLatin1(kLocalMachineHost);
        SSLUrl.clear();
        if (!ReadLocalServerAddress(Port, SSLUrl, Host))
            return;
        Secret = DirectLocalSecret();
        if (!SSLUrl.isEmpty()) {
            Host = SSLUrl;
            Https = true;
        }
    } else {
        TConnection& Entry = List.Items[List.Index];
        // A password that could not be read is never sent as an empty one.
        if (Entry.PasswordUnread && !(Secrets && ReadPassword(*Secrets, Entry))) {
            Fail(QStringLiteral("Uložené heslo připojení nelze přečíst"));
            return;
        }
        if (!IsStoredPort(Entry.Port)) {
            Fail(QStringLiteral("Uložené připojení má neplatný port %1 (platný je %2)")
                     .arg(Entry.Port)
                     .arg(StoredPortRangeText()));
            return;
        }
        Host = Entry.Address;
        Port = quint16(Entry.Port);
        Secret = Entry.Password;
        Https = Entry.Https;
    }

    try {
        Lumerix = CreateControllerProxy(false, ControllerEndpointUrl(Https, Host, Port));
    } catch (const std::exception&) {
        Lumerix.reset();
        Fail(QStringLiteral("Chyba rozhraní"));
        return;
    }

    QString Challenge;
    const qint64 WaitedBefore = ControllerWaitMs();
    try {
        const TControllerCallTimeout Quick(Lumerix.get(), QuickCallTimeoutMs);
        if (Direct) {
            Lumerix->DirectConnect(ClientId, Challenge);
        } else {
            const TConnection& Entry = List.Items[List.Index];
            Lumerix->RemoteConnect(Entry.UserName, ComputerName(), ClientId, Challenge);
        }
    } catch (const ECallDropped&) {
        throw;  // a later login replaces this one
    } catch (const std::exception& Error) {
        Fail(ErrorText(Error));
        return;
    }
    Auth = LoginDigest(Challenge, Secret);

    try {
        const TControllerCallTimeout Quick(Lumerix.get(), QuickCallTimeoutMs);
        Connected = Lumerix->IsRunning(ClientId, Auth);
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        Fail(ErrorText(Error));
        UpdateActivePage();
        return;
    }
    if (!Connected) {
        Fail(QStringLiteral("Server přihlášení odmítl"));
        UpdateActivePage();
        return;
    }
    // A server slow to answer the login is said to be slow from the start.
    TickWaited(ControllerWaitMs() - WaitedBefore);
    State = csOk;
    Result = ConnectedText();
    Show();
    UpdateActivePage();

    try {
        TVersion Server;
        {
            const TControllerCallTimeout Quick(Lumerix.get(), QuickCallTimeoutMs);
            Server = TVersion::FromWord(Lumerix->Version());
        }
        if (Server.Major != kInterfaceVersion.Major || Server.Minor != kInterfaceVersion.Minor) {
            MessageWarning("Kontrolní centrum (ver. %s) je odlišné verze než připojený "
                           "server (ver. %s)",
                {MessageText(VersionText(kInterfaceVersion)), MessageText(VersionText(Server))}, 0);
        }
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
    }
}

void TConnectionManager::CheckRunning()
{
    if (!Connected || !Lumerix)
        return;
    // The check belongs to the session it asks about: a login meanwhile makes its answer void.
    const quint64 Login = FLogins;
    const std::shared_ptr<LumerixController> Proxy = Lumerix;
    bool Running = false;
    std::optional<ESoapTransportError> Lost;
    try {
        const TControllerCallTimeout Quick(Proxy.get(), QuickCallTimeoutMs, TControllerCallTimeout::tsOwn);
        Running = Proxy->IsRunning(ClientId, Auth);
    } catch (const ECallDropped&) {
        throw;  // the check was ended (a login, the window's close): nothing was learnt
    } catch (const ESoapTransportError& Error) {
        Lost = Error;
    } catch (const std::exception& Error) {
        Lost = ESoapTransportError(ESoapTransportError::tkOther, ErrorText(Error));
    }
    if (Login != FLogins || !Connected || Lumerix != Proxy)
        return;
    // The check has its answer (or its failure): the list no longer counts its seconds.
    const bool Counted = FSilentSeconds.has_value();
    FSilentSeconds.reset();
    if (!Lost && Running) {
        if (Counted && State == csOk)
            ShowConnected();
        return;
    }
    if (!Lost)
        Lost = ESoapTransportError(ESoapTransportError::tkOther, QStringLiteral("Server přihlášení odmítl"));
    LostBy = Lost;
    WriteLog(mtErr, Lost->Message());
    // Work that still holds the proxy stops at its next call, and the queries that wait for it
    // end at once with the loss.
    CloseControllerProxy(Proxy.get(), *Lost);
    State = csError;
    Result = Lost->Message();
    // The page is re-shown while the connection still counts as live: whatever it asks of the
    // lost server fails at once with the loss. Connected is cleared whatever the page does.
    const auto Clear = qScopeGuard([this] { Connected = false; });
    Show();
}

QString TConnectionManager::ConnectedText() const
{
    if (FSilentSeconds)
        return QStringLiteral("Server neodpovídá (%1 s)").arg(*FSilentSeconds);
    return FSlow ? QStringLiteral("Server odpovídá pomalu") : QStringLiteral("Připojeno");
}

void TConnectionManager::CheckWaiting(qint64 WaitedMs)
{
    if (!Connected || WaitedMs < SlowServerMs)
        return;
    // Whole seconds, at least one: the threshold lies below a second.
    const qint64 Seconds = std::max<qint64>(1, (WaitedMs + 500) / 1000);
    if (FSilentSeconds == Seconds)
        return;
    if (!FSilentSeconds)
        WriteLog(mtWrn, QStringLiteral("Server neodpovídá na kontrolu spojení (%1 ms).").arg(WaitedMs));
    FSilentSeconds = Seconds;
    if (State == csOk)
        ShowConnected();
}

void TConnectionManager::ShowConnected()
{
    State = csOk;
    Result = ConnectedText();
    ShowState();
}

void TConnectionManager::TickFailed(const QString& Text)
{
    FTickFailing = true;
    if (!Connected || (State == csError && Result == Text))
        return;
    State = csError;
    Result = Text;
    ShowState();
}

void TConnectionManager::TickSucceeded()
{
    if (!std::exchange(FTickFailing, false))
        return;
    if (Connected && State == csError)
        ShowConnected();
}

void TConnectionManager::TickWaited(qint64 WaitedMs)
{
    const bool Slow = WaitedMs >= SlowServerMs;
    if (Slow == FSlow)
        return;
    FSlow = Slow;
    if (!Connected)
        return;
    WriteLog(Slow ? mtWrn : mtInf,
        Slow ? QStringLiteral("Server odpovídá pomalu (%1 ms).").arg(WaitedMs)
             : QStringLiteral("Server opět odpovídá včas."));
    if (State == csOk)
        ShowConnected();
}

bool TConnectionManager::ReadLocalServerAddress(quint16& Port, QString& SslUrl, QString& Host)
{
    try {
        const QString FileName = LocalServerIniFileName();
        const QString PortKey = QStringLiteral("Lumerix/Port");
        const QString UrlKey = QStringLiteral("Lumerix/SSLUrl");
        const auto Refuse = [this](const QString& Why) {
            WriteLog(mtWrn, Why);
            Fail(Why);
            return false;
        };
        const QString Given = qEnvironmentVariable(kDirectPortVariable);
        if (!Given.isEmpty()) {
            bool Number = false;
            const uint GivenPort = Given.trimmed().toUInt(&Number);
            if (!Number || !IsStoredPort(GivenPort))
                return Refuse(
                    QStringLiteral("Proměnná prostředí %1 uvádí neplatný port „%2“ (platný je %3).")
                        .arg(QLatin1StringView(kDirectPortVariable), Given, StoredPortRangeText()));
            const QString GivenHost = qEnvironmentVariable(kDirectHostVariable);
            if (!GivenHost.isEmpty()) {
                // An address, not a name: the direct connection stays on this computer.
                const QHostAddress Address(GivenHost.trimmed());
                if (Address.isNull() || !Address.isLoopback())
                    return Refuse(
                        QStringLiteral("Proměnná prostředí %1 uvádí neplatnou adresu „%2“ "
                                       "(platná je adresa zpětné smyčky, jako 127.0.0.1).")
                            .arg(QLatin1StringView(kDirectHostVariable), GivenHost));
                Host = Address.protocol() == QAbstractSocket::IPv6Protocol
                    ? QStringLiteral("[%1]").arg(Address.toString())
                    : Address.toString();
            }
            Port = quint16(GivenPort);
            SslUrl.clear();
            return true;
        }
        // Read as a regular file of a sane size, opened without blocking and without following a
        // link: a pipe put in its place is never waited on.
        QByteArray Bytes;
        QString Why;
        TReadWholeResult Read = ReadFileWhole(FileName, kLocalServerIniLimit, Bytes, &Why);
        // Asked for only when nothing stands in the file's place: a link there, even one that
        // points nowhere, is no missing file, so it is refused and never written through.
        if (Read == rwMissing) {
            Port = kControllerDefaultPort;
            QString Url;
            if (!FHooks.AskLocalServerAddress || !FHooks.AskLocalServerAddress(Port, Url))
                return false;
            if (!Url.isEmpty() && FirstIPv4(QHostInfo::localHostName()) != FirstIPv4(Url)) {
                MessageInfo("SSL URL neukazuje na server, kde se vyžaduje přímé připojení.<BR>Zadaná "
                    "adresa se používá, pokud je SSL připojení povoleno.");
                return false;
            }
            // A new file of the user's own (0600) in a private folder, written whole or not at
            // all, in the INI form QSettings reads.
            try {
                ForcePrivateDirectory(QFileInfo(FileName).absolutePath());
            } catch (const EProgramPathError& Error) {
                return Refuse(ErrorText(Error));
            }
            if (!WriteFileWhole(FileName,
                    RegistryText({{PortKey, QString::number(Port)}, {UrlKey, Url}}), &Why))
                return Refuse(Why);
            Read = ReadFileWhole(FileName, kLocalServerIniLimit, Bytes, &Why);
        }
        if (Read != rwRead)
            return Refuse(Why);
        const TRegistryValues Values = ParseRegistryText(Bytes);
        Port = kControllerDefaultPort;
        if (Values.contains(PortKey)) {
            // Any other text than a port is refused, never cut to 16 bits.
            bool Number = false;
            const uint Stored = Values.value(PortKey).trimmed().toUInt(&Number);
            if (!Number || !IsStoredPort(Stored))
                return Refuse(
                    QStringLiteral("Soubor „%1“ uvádí neplatný port „%2“ (platný je %3).")
                        .arg(FileName, Values.value(PortKey), StoredPortRangeText()));
            Port = quint16(Stored);
        }
        SslUrl = Values.value(UrlKey);
        return true;
    } catch (const std::exception& Error) {
        WriteLog(mtWrn, QStringLiteral("Adresu přímého připojení nelze přečíst: ") + ErrorText(Error));
        return false;
    }
}
