/*
 * Simulates the synchronisation module of the in-memory test server. Every handler reads or
 * changes State().Sync, decodes incoming XML through SentRoot and builds answers with
 * DocumentText. ReadCfg and WriteCfg use the same element names, so a project document the server
 * sends out can be sent back unchanged. Handlers that name a project look it up through Known, and
 * bad input ends the call through Refuse. SyncInfo first moves the running projects' counters
 * forward with Advance, and SeedSyncSample fills the whole state with the sample projects.
 */
#include "tests/server/areas/Sync.h"

#include "pages/shared/XmlFields.h"
#include "tests/server/AreaDocuments.h"
#include "tests/server/TestServerState.h"
#include "tests/server/areas/ReplicationModules.h"

namespace {

// The server reads the documents itself, independently of the console's readers.
TSyncProjectCfg ReadCfg(const IXmlNode& Root)
{
    TSyncProjectCfg Cfg;
    // Each missing element gets its default. The ping interval defaults to 60, the error interval
    // to 300 and the port to 8405.
    Cfg.Active = Root.ReadBoolean(QStringLiteral("Active"), 0, false);
    // Any mode other than pmServer becomes pmClient. For example, a Mode of 7 is stored as a
    // client project.
    Cfg.Mode = Root.ReadInteger(QStringLiteral("Mode"), 0, 0) == pmServer ? pmServer : pmClient;
    Cfg.ProjectName = Root.ReadStr(QStringLiteral("ProjectName"), 0, QString());
    // The conversion to unsigned 32 bits wraps a negative value. For example, -1 is stored as
    // 4294967295.
    Cfg.HPassword = std::uint32_t(Root.ReadInteger(QStringLiteral("HPassword"), 0, 0));
    Cfg.LicName = Root.ReadStr(QStringLiteral("LicName"), 0, QString());
    Cfg.WorkDatabaseName = Root.ReadStr(QStringLiteral("WorkDatabaseName"), 0, QString());
    Cfg.Comment = Root.ReadStr(QStringLiteral("Comment"), 0, QString());
    Cfg.ConnectPingInterval = std::int32_t(Root.ReadInteger(QStringLiteral("ConnectPingInterval"), 0, 60));
    Cfg.ConnectErrorInterval = std::int32_t(Root.ReadInteger(QStringLiteral("ConnectErrorInterval"), 0, 300));
    Cfg.ConnectAddress = Root.ReadStr(QStringLiteral("ConnectAddress"), 0, QString());
    // There is no range check here. The conversion keeps the low 16 bits, so 70000 is stored as
    // 4464.
    Cfg.ConnectPort = std::uint16_t(Root.ReadInteger(QStringLiteral("ConnectPort"), 0, 8405));
    // Kept as sent, as the server keeps the byte: also a time-out it does not know.
    Cfg.ConnectTimeout = TSyncTimeout(std::uint8_t(Root.ReadInteger(QStringLiteral("ConnectTimeout"), 0, ttDefault)));
    return Cfg;
}

// Writes every field ReadCfg reads, under the same names. The timeout is written as its plain
// number, so a value the server does not know goes back out unchanged.
void WriteCfg(IXmlNode& Root, const TSyncProjectCfg& Cfg)
{
    Root.WriteBoolean(QStringLiteral("Active"), Cfg.Active);
    Root.WriteInteger(QStringLiteral("Mode"), Cfg.Mode);
    Root.WriteStr(QStringLiteral("ProjectName"), Cfg.ProjectName);
    Root.WriteInteger(QStringLiteral("HPassword"), Cfg.HPassword);
    Root.WriteStr(QStringLiteral("LicName"), Cfg.LicName);
    Root.WriteStr(QStringLiteral("WorkDatabaseName"), Cfg.WorkDatabaseName);
    Root.WriteStr(QStringLiteral("Comment"), Cfg.Comment);
    Root.WriteInteger(QStringLiteral("ConnectPingInterval"), Cfg.ConnectPingInterval);
    Root.WriteInteger(QStringLiteral("ConnectErrorInterval"), Cfg.ConnectErrorInterval);
    Root.WriteStr(QStringLiteral("ConnectAddress"), Cfg.ConnectAddress);
    Root.WriteInteger(QStringLiteral("ConnectPort"), Cfg.ConnectPort);
    Root.WriteInteger(QStringLiteral("ConnectTimeout"), Cfg.ConnectTimeout);
}

// The order must match the Fields array in PermitionOf: entry i names the permission at index i
// there. The element names are this prefix plus "Kind" or "Servers", such as "AllowKind" and
// "AllowServers".
const char* const kPermitions[] = {"Allow", "Access", "Controll", "CompleteDoc", "CompleteArchive"};

// Index must lie in 0..4. Both callers loop over exactly these five.
TSyncTablePermition& PermitionOf(TSyncProjectTableRec& Table, int Index)
{
    TSyncTablePermition* Fields[] = {&Table.Allow, &Table.Access, &Table.Controll,
        &Table.CompleteDoc, &Table.CompleteArchive};
    return *Fields[Index];
}

// States 0..5 get the text at that index. Any other number, which a test may set on purpose, gets
// an empty message.
void StateOf(TTestSyncProject& Project, int State)
{
    static const char* const Texts[] = {"Zastaveno", "Synchronizace běží", "Chyba spojení",
        "Varování", "Zahajuje se", "Ukončuje se"};
    Project.State = State;
    Project.StateMsg = State >= 0 && State < 6 ? QString::fromUtf8(Texts[State]) : QString();
}

}  // namespace

TTestSyncProject* TTestSyncState::Find(const QString& Name)
{
    return FindProject(Projects, Name);
}

// StepClock gives the seconds since the last advance. Only running projects with a positive Growth
// change; every other project keeps its counters. For example, Growth 6 over 10 seconds adds 60
// actions and 30 sent requests. With Growth 3 over 1 second, the integer division adds 1 sent
// request. The waiting count is simply Second % 4, so it cycles through 0..3.
void TTestSyncState::Advance(std::int64_t Second)
{
    const std::int64_t Elapsed = StepClock(LastSecond, Second);
    for (TTestSyncProject& Project : Projects) {
        if (Project.State != kSyncStateRunning || Project.Growth <= 0)
            continue;
        Project.StatActionCount += std::int32_t(Elapsed * Project.Growth);
        Project.StatRequestSendCount += std::int32_t(Elapsed * Project.Growth / 2);
        Project.StatRequestWaitingCount = std::int32_t(Second % 4);
        FollowRates(Project, Second);
    }
}

namespace {

// Every handler that takes a project name goes through this lookup except SyncProjectAdd, which
// uses Find.
TTestSyncProject& Known(TTestSyncState& Sync, const QString& Name)
{
    return KnownProject(Sync.Projects, Name);
}

// Searches the project's partners by identifier. Refuse ends the call, which is why nothing is
// returned after it. The returned reference is only good until Project.Servers changes.
TSyncServerInfo& KnownServer(TTestSyncProject& Project, TServerId ServerId)
{
    for (TSyncServerInfo& Server : Project.Servers)
        if (Server.ServerId == ServerId)
            return Server;
    TTestServant::Refuse(QStringLiteral("Server %1 není v projektu.").arg(ServerId));
}

}  // namespace

QString TTestSyncArea::SyncInfo(TCID, const QString&, qint32 LogFromLine)
{
    TTestSyncState& Sync = State().Sync;
    // Advances before writing, so each state document shows the counters as of the current second,
    // or as of FixedSecond when a test has stopped the clock.
    Sync.Advance(ClockSecond(Sync.FixedSecond));
    return DocumentText(QStringLiteral("SyncInfo"), [&](IXmlNode& Root) {
        for (TTestSyncProject& Project : Sync.Projects) {
            auto Node = Root.Write(QStringLiteral("Project"), Variant());
            Node->WriteStr(QStringLiteral("ProjectName"), Project.Cfg.ProjectName);
            Node->WriteInteger(QStringLiteral("Mode"), Project.Cfg.Mode);
            Node->WriteInteger(QStringLiteral("State"), Project.State);
            Node->WriteStr(QStringLiteral("StateMsg"), Project.StateMsg);
            Node->WriteStr(QStringLiteral("TimeMsg"), Project.TimeMsg);
            Node->WriteInteger(QStringLiteral("StatActionCount"), Project.StatActionCount);
            Node->WriteInteger(QStringLiteral("StatRequestWaitingCount"), Project.StatRequestWaitingCount);
            Node->WriteInteger(QStringLiteral("StatRequestSendCount"), Project.StatRequestSendCount);
            Project.Errors.Write(*Node, QStringLiteral("Errors"));
            Project.Warnings.Write(*Node, QStringLiteral("Warnings"));
            Node->WriteInteger(QStringLiteral("Income"), Project.Income);
            Node->WriteInteger(QStringLiteral("Outcome"), Project.Outcome);
            Node->WriteStr(QStringLiteral("Comment"), Project.Cfg.Comment);
        }
        // Projects come out in list order, followed by the log from LogFromLine on and the five
        // message counters.
        WriteModuleLog(Root, Sync.Log, LogFromLine, Sync.Counters);
    });
}

QString TTestSyncArea::SyncCommonGetCfg(TCID, const QString&)
{
    return ModuleCfgText(State().Sync.Common);
}

void TTestSyncArea::SyncCommonSetCfg(TCID, const QString&, const QString& Cfg)
{
    // SentModuleCfg gets the current settings as well as the document. If it refuses, the
    // assignment never runs and Common stays as it was.
    State().Sync.Common = SentModuleCfg(Cfg, State().Sync.Common);
}

void TTestSyncArea::SyncLogClearCounter(TCID, const QString&)
{
    // Nulls all five message counters. The log lines themselves stay.
    for (TLogCount& Count : State().Sync.Counters)
        Count.Null();
}

// Only counts the restart and logs it. No project's state or counters change.
void TTestSyncArea::SyncRestart(TCID, const QString&)
{
    TTestSyncState& Sync = State().Sync;
    ++Sync.Restarts;
    Sync.Log.append(QStringLiteral("Modul synchronizace byl restartován."));
}

void TTestSyncArea::SyncProjectAdd(TCID, const QString&, const QString& ProjectCfg)
{
    TTestSyncState& Sync = State().Sync;
    // The checks below run in order: an empty name (whitespace counts as empty), a name already
    // taken, then a client without an address. Nothing is stored until all of them pass.
    const TSyncProjectCfg Cfg = ReadCfg(*SentRoot(ProjectCfg));
    if (Cfg.ProjectName.trimmed().isEmpty())
        Refuse(QStringLiteral("Jméno projektu je prázdné."));
    if (Sync.Find(Cfg.ProjectName))
        Refuse(QStringLiteral("Projekt %1 již existuje.").arg(Cfg.ProjectName));
    if (Cfg.Mode == pmClient && Cfg.ConnectAddress.trimmed().isEmpty())
        Refuse(QStringLiteral("Projekt klienta musí mít adresu serveru."));
    // The new project has Growth 0, so Advance never raises its counters even while it runs.
    TTestSyncProject Project;
    Project.Cfg = Cfg;
    StateOf(Project, Cfg.Active ? kSyncStateRunning : kSyncStateStopped);
    Sync.Projects.append(Project);
    Sync.Log.append(QStringLiteral("Projekt %1 byl přidán.").arg(Cfg.ProjectName));
}

void TTestSyncArea::SyncProjectRemove(TCID, const QString&, const QString& ProjectName)
{
    TTestSyncState& Sync = State().Sync;
    const TTestSyncProject& Project = Known(Sync, ProjectName);
    // The name is copied first because Project refers into the list and dangles once removeAt
    // runs.
    const QString Name = Project.Cfg.ProjectName;
    // The index is the element's offset from the start of the list's storage. constData does not
    // detach, so the offset matches the element Known returned.
    Sync.Projects.removeAt(&Project - Sync.Projects.constData());
    Sync.Log.append(QStringLiteral("Projekt %1 byl odebrán.").arg(Name));
}

QString TTestSyncArea::SyncProjectGetCfg(TCID, const QString&, const QString& ProjectName)
{
    const TSyncProjectCfg Cfg = Known(State().Sync, ProjectName).Cfg;
    return DocumentText(QStringLiteral("SyncProjectCfg"), [&](IXmlNode& Root) { WriteCfg(Root, Cfg); });
}

void TTestSyncArea::SyncProjectSetCfg(
    TCID, const QString&, const QString& ProjectName, const QString& ProjectCfg)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    TSyncProjectCfg Cfg = ReadCfg(*SentRoot(ProjectCfg));
    // Name and mode always come from the stored project, whatever the document says. This is also
    // why the log line uses the kept name.
    Cfg.ProjectName = Project.Cfg.ProjectName;
    Cfg.Mode = Project.Cfg.Mode;
    // The state only changes when Active flips. For example, a project in state 2 that is sent
    // Active true again stays in state 2; sent Active false, it becomes stopped.
    if (Cfg.Active != Project.Cfg.Active)
        StateOf(Project, Cfg.Active ? kSyncStateRunning : kSyncStateStopped);
    Project.Cfg = Cfg;
    State().Sync.Log.append(QStringLiteral("Projekt %1 byl změněn.").arg(Cfg.ProjectName));
}

void TTestSyncArea::SyncProjectRestart(TCID, const QString&, const QString& ProjectName)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    ++Project.Restarts;
    State().Sync.Log.append(QStringLiteral("Projekt %1 byl restartován.").arg(Project.Cfg.ProjectName));
}

QString TTestSyncArea::SyncProjectStat(TCID, const QString&, const QString& ProjectName)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    // Stat is sent exactly as stored. Advance only raises the project's Stat* fields, never this
    // record, so the two can differ.
    const TSyncProjectStat& Stat = Project.Stat;
    return DocumentText(QStringLiteral("SyncProjectStat"), [&](IXmlNode& Root) {
        Root.WriteDateTime(QStringLiteral("StartTime"), Stat.StartTime);
        Root.WriteDateTime(QStringLiteral("LastSyncTime"), Stat.LastSyncTime);
        Root.WriteInteger(QStringLiteral("ActionCount"), Stat.ActionCount);
        Root.WriteInteger(QStringLiteral("ActionPartCount"), Stat.ActionPartCount);
        Root.WriteInteger(QStringLiteral("RequestWaitingCount"), Stat.RequestWaitingCount);
        Root.WriteInteger(QStringLiteral("RequestWaitingPartCount"), Stat.RequestWaitingPartCount);
        Root.WriteInteger(QStringLiteral("RequestSendCount"), Stat.RequestSendCount);
        Root.WriteInteger(QStringLiteral("RequestSendPartCount"), Stat.RequestSendPartCount);
        Root.WriteInteger(QStringLiteral("MsgCount"), Stat.MsgCount);
        Root.WriteInteger(QStringLiteral("Income"), Stat.Income);
        Root.WriteInteger(QStringLiteral("Outcome"), Stat.Outcome);
        Root.WriteDateTime(QStringLiteral("LastTime"), Stat.LastTime);
        Project.WeekMsgCount.Write(Root, QStringLiteral("WeekMsgCount"));
        Project.WeekIncome.Write(Root, QStringLiteral("WeekIncome"));
        Project.WeekOutcome.Write(Root, QStringLiteral("WeekOutcome"));
    });
}

void TTestSyncArea::SyncProjectEstablish(TCID, const QString&, const QString& ProjectName)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    // The seeded Plan_Archiv has no work database, so calling this for it is refused.
    if (Project.Cfg.WorkDatabaseName.isEmpty())
        Refuse(QStringLiteral("Projekt nemá pracovní databázi."));
    ++Project.Establishes;
    State().Sync.Log.append(QStringLiteral("Projekt %1 zahájil nové sdílení.").arg(Project.Cfg.ProjectName));
}

QString TTestSyncArea::SyncProjectGetServers(TCID, const QString&, const QString& ProjectName)
{
    TTestSyncState& Sync = State().Sync;
    TTestSyncProject& Project = Known(Sync, ProjectName);
    // A zero ServerTime means the current time is sent. A test that sets a value gets a fixed
    // answer.
    const TDateTime ServerTime = Sync.ServerTime.Value != 0 ? Sync.ServerTime : Now();
    return DocumentText(QStringLiteral("SyncServers"), [&](IXmlNode& Root) {
        Root.WriteDateTime(QStringLiteral("ServerTime"), ServerTime);
        for (TSyncServerInfo& Server : Project.Servers) {
            auto Node = Root.Write(QStringLiteral("Server"), Variant());
            Node->WriteInteger(QStringLiteral("Mode"), Server.Mode);
            Node->WriteInteger(QStringLiteral("ServerId"), Server.ServerId);
            Node->WriteStr(QStringLiteral("ServerName"), Server.ServerName);
            Node->WriteStr(QStringLiteral("ServerVersion"), Server.ServerVersion);
            Node->WriteInteger(QStringLiteral("Establish"), Server.Establish);
            Node->WriteDateTime(QStringLiteral("EstablishTime"), Server.EstablishTime);
            Node->WriteInteger(QStringLiteral("LastAction"), Server.LastAction);
            Server.Errors.Write(*Node, QStringLiteral("Errors"));
            Server.Warnings.Write(*Node, QStringLiteral("Warnings"));
            Node->WriteDateTime(QStringLiteral("LastPink"), Server.LastPink);
            Node->WriteInteger(QStringLiteral("ConnectPingInterval"), Server.ConnectPingInterval);
            Node->WriteStr(QStringLiteral("Comment"), Server.Comment);
            Node->WriteDateTime(QStringLiteral("ConnectTime"), Server.ConnectTime);
            Node->WriteInteger(QStringLiteral("ConnectCount"), Server.ConnectCount);
        }
    });
}

QString TTestSyncArea::SyncProjectGetTables(TCID, const QString&, const QString& ProjectName)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    return DocumentText(QStringLiteral("ProjectTables"), [&](IXmlNode& Root) {
        for (TSyncProjectTableRec& Table : Project.Tables) {
            auto Node = Root.Write(QStringLiteral("Table"), Variant());
            Node->WriteStr(QStringLiteral("Name"), Table.Name);
            Node->WriteStr(QStringLiteral("Password"), Table.Password);
            // Writes the five permissions as a kind and a server list each, in kPermitions order.
            for (int Index = 0; Index < 5; ++Index) {
                const QString Prefix = QLatin1String(kPermitions[Index]);
                Node->WriteInteger(Prefix + QStringLiteral("Kind"), PermitionOf(Table, Index).Kind);
                Node->WriteStr(Prefix + QStringLiteral("Servers"), PermitionOf(Table, Index).Servers);
            }
        }
    });
}

void TTestSyncArea::SyncProjectSetTables(
    TCID, const QString&, const QString& ProjectName, const QString& TablesXml)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    const auto Root = SentRoot(TablesXml);
    // The tables are built into a local list and only replace the project's tables at the end. A
    // refused kind in any table leaves the old tables untouched.
    TSyncProjectTableRecs Tables;
    for (int Index = 0; Index < Root->NameCount(QStringLiteral("Table")); ++Index) {
        const auto Node = Root->Find(QStringLiteral("Table"), Index);
        TSyncProjectTableRec& Table = Tables.emplace_back();
        Table.Name = Node->ReadStr(QStringLiteral("Name"), 0, QString());
        Table.Password = Node->ReadStr(QStringLiteral("Password"), 0, QString());
        for (int Field = 0; Field < 5; ++Field) {
            const QString Prefix = QLatin1String(kPermitions[Field]);
            // A missing Kind element reads as 0 and still has to pass the range check below.
            const std::int64_t Kind = Node->ReadInteger(Prefix + QStringLiteral("Kind"), 0, 0);
            if (Kind < stpkCommon || Kind > stpkDenied)
                Refuse(QStringLiteral("Chybné oprávnění tabulky %1.").arg(Table.Name));
            PermitionOf(Table, Field).Kind = TSyncTablePermitionKind(Kind);
            PermitionOf(Table, Field).Servers = Node->ReadStr(Prefix + QStringLiteral("Servers"), 0, QString());
        }
    }
    Project.Tables = Tables;
}

void TTestSyncArea::SyncProjectMsg(
    TCID, const QString&, const QString& ProjectName, const QString& Msg, qint32& SendCount)
{
    TTestSyncState& Sync = State().Sync;
    TTestSyncProject& Project = Known(Sync, ProjectName);
    // The message is kept even for a stopped project.
    Project.Messages.append(Msg);
    // With the seeded ConnectedUsers of 3, a message to a running project reports 3, and one to
    // the stopped Plan_Archiv reports 0.
    SendCount = Project.State == kSyncStateRunning ? Sync.ConnectedUsers : 0;
}

void TTestSyncArea::SyncProjectServerDisconnect(
    TCID, const QString&, const QString& ProjectName, TServerId ServerId)
{
    // Only the connect time is cleared; the partner stays in the list. Partner sets a non-null
    // connect time only for contact less than 1 unit ago.
    KnownServer(Known(State().Sync, ProjectName), ServerId).ConnectTime = TDateTime();
}

void TTestSyncArea::SyncProjectServerDelete(
    TCID, const QString&, const QString& ProjectName, TServerId ServerId)
{
    TTestSyncProject& Project = Known(State().Sync, ProjectName);
    const TSyncServerInfo& Server = KnownServer(Project, ServerId);
    // The erase position is the partner's offset in the vector. Server dangles after the erase, so
    // it is not used again.
    Project.Servers.erase(Project.Servers.begin() + (&Server - Project.Servers.data()));
}

void TTestSyncArea::SyncProjectServerEstablish(
    TCID, const QString&, const QString& ProjectName, TServerId ServerId)
{
    TSyncServerInfo& Server = KnownServer(Known(State().Sync, ProjectName), ServerId);
    // None of the seeded partners is in server mode, so a test must add one to reach this refusal.
    if (Server.Mode == smServer)
        Refuse(QStringLiteral("Nelze použít na server synchronizace."));
    // Resets the establish count and its time, and nulls the partner's error and warning counts.
    Server.Establish = 0;
    Server.EstablishTime = TDateTime();
    Server.Errors.Null();
    Server.Warnings.Null();
}

void TTestSyncArea::SyncUsers(TCID, const QString&, const QString& ProjectName)
{
    // Only counts the call, for tests to check.
    ++Known(State().Sync, ProjectName).UsersCalls;
}

QString TTestSyncArea::DownloadServerList(TCID, const QString&, const QString& LicName)
{
    // An unknown licence name yields an empty list, so the answer is a "Servers" document with no
    // entries.
    const TSyncServerLicences Servers = State().Sync.AppServers.value(LicName);
    return DocumentText(QStringLiteral("Servers"), [&](IXmlNode& Root) {
        for (const TSyncServerLicence& Server : Servers) {
            auto Node = Root.Write(QStringLiteral("Server"), Variant());
            Node->WriteStr(QStringLiteral("Server_Id"),
                QStringLiteral("SRV%1 %2").arg(Server.Id, 10, 10, QLatin1Char('0')).arg(Server.Name));
            Node->WriteStr(QStringLiteral("customer_name"), Server.Owner);
            Node->WriteStr(QStringLiteral("comment"), Server.Comment);
        }
    });
}

namespace {

TSyncTablePermition Granted(const QString& Servers)
{
    return {stpkGranted, Servers};
}

// Builds a partner relative to the current time, with every offset in the units of
// TDateTime::Value. LastAction is Establish times 37, and ConnectCount equals Establish. The
// establish time is null when Establish is 0, and ContactAgo below 1 marks the partner as
// connected.
TSyncServerInfo Partner(TSyncServerMode Mode, TServerId Id, const char* Name, const char* Version,
    double ContactAgo, int Establish, const char* Comment)
{
    const TDateTime Time = Now();
    TSyncServerInfo Server;
    Server.Mode = Mode;
    Server.ServerId = Id;
    Server.ServerName = QString::fromUtf8(Name);
    Server.ServerVersion = QString::fromLatin1(Version);
    Server.Establish = Establish;
    Server.EstablishTime = Establish > 0 ? TDateTime(Time.Value - 40) : TDateTime();
    Server.LastAction = Establish * 37;
    Server.LastPink = TDateTime(Time.Value - ContactAgo);
    Server.ConnectPingInterval = 60;
    Server.Comment = QString::fromUtf8(Comment);
    Server.ConnectTime = ContactAgo < 1 ? TDateTime(Time.Value - 0.2) : TDateTime();
    Server.ConnectCount = Establish;
    return Server;
}

}  // namespace

void SeedSyncSample(TTestServerState& State)
{
    TTestSyncState& Sync = State.Sync;
    // Replaces the whole synchronisation state, so seeding again discards whatever earlier calls
    // changed.
    Sync = TTestSyncState();
    const QString Mesto = QStringLiteral("MESTO");
    const QString Voda = QStringLiteral("VODA");
    // This server's identifier as decimal text, used in the tables' permission lists.
    const QString ThisServer = QString::number(State.ServerId);

    TTestSyncProject Branches;
    // The initialiser lists the configuration fields in the order ReadCfg reads them, ending with
    // address, port and timeout.
    Branches.Cfg = {true, pmServer, QStringLiteral("Mesto_Pobocky"), 0, Mesto, QStringLiteral("Parcely"),
        QStringLiteral("Pobočky městského úřadu"), 60, 300, QString(), 8405, ttDefault};
    StateOf(Branches, kSyncStateRunning);
    Branches.TimeMsg = QStringLiteral("3 klienti");
    Branches.StatActionCount = 15230;
    Branches.StatRequestSendCount = 4211;
    // Only this project and Voda_Teren get a positive Growth, so only their counters move with the
    // clock.
    Branches.Growth = 6;
    Branches.RateBase = 18000;
    Branches.Warnings.Add(3);
    Branches.Tables = {
        {QStringLiteral("Parcely"), QString(), {stpkCommon, ThisServer}, Granted(ThisServer),
            Granted(ThisServer), Granted(ThisServer), Granted(ThisServer)},
        {QStringLiteral("Budovy"), QStringLiteral("tajne"), {stpkCommon, QString()},
            Granted(QStringLiteral("1;12")), {stpkDenied, QStringLiteral("40")}, Granted(ThisServer),
            Granted(ThisServer)},
    };
    // Worked through Partner: contact 0.0005 and 0.02 ago leaves Sever and the notebook connected,
    // while Jih at 2.5 is not. Establish values 3, 1 and 0 give LastAction 111, 37 and 0.
    Branches.Servers = {
        Partner(smClient, 12, "Pobočka Sever", "4.10", 0.0005, 3, "Severní pobočka"),
        Partner(smClient, 40, "Pobočka Jih", "3.20", 2.5, 1, "Stará verze"),
        Partner(smSingle, 57, "Notebook terén", "4.9", 0.02, 0, ""),
    };
    Branches.Servers[1].Errors.Add(2);
    Branches.Stat.StartTime = TDateTime(Now().Value - 40);
    Branches.Stat.ActionCount = 15230;
    Branches.Stat.MsgCount = 812;
    Branches.Stat.Income = 52428800;
    Branches.Stat.Outcome = 10485760;
    Branches.WeekMsgCount.Add(120);
    Branches.WeekIncome.Add(2097152);
    Branches.WeekOutcome.Add(524288);

    TTestSyncProject Field;
    Field.Cfg = {true, pmClient, QStringLiteral("Voda_Teren"), 7260719, Voda, QStringLiteral("Vodovody"),
        QStringLiteral("Terénní sběr vodárny"), 60, 300, QStringLiteral("centrala.voda.example.cz"),
        8405, ttSlow};
    StateOf(Field, kSyncStateRunning);
    Field.TimeMsg = QStringLiteral("připojeno 12:04");
    Field.StatActionCount = 912;
    Field.Growth = 2;
    Field.RateBase = 4000;
    Field.Tables = {{QStringLiteral("Vodomery"), QString(), {stpkGranted, ThisServer},
        Granted(ThisServer), Granted(ThisServer), Granted(ThisServer), Granted(ThisServer)}};

    TTestSyncProject Archive;
    // This project has no work database, which makes SyncProjectEstablish refuse it.
    Archive.Cfg = {false, pmServer, QStringLiteral("Plan_Archiv"), 0, QStringLiteral("UZEMNI_PLAN"),
        QString(), QStringLiteral("Archiv územního plánu"), 60, 300, QString(), 8405, ttDefault};
    StateOf(Archive, kSyncStateStopped);

    TTestSyncProject Backup;
    Backup.Cfg = {true, pmClient, QStringLiteral("Mesto_Zaloha"), 0, Mesto, QStringLiteral("Budovy"),
        QString(), 120, 600, QStringLiteral("zaloha.mesto.example.cz"), 8405, ttQuick};
    // Uses the raw state number 2 rather than a named state. StateOf still gives it the text at
    // index 2.
    StateOf(Backup, 2);
    Backup.TimeMsg = QStringLiteral("nepřipojeno");
    Backup.Errors.Add(14);
    Backup.Warnings.Add(2);

    // This order is the order SyncInfo lists the projects in.
    Sync.Projects = {Branches, Field, Archive, Backup};
    Sync.Log = {QStringLiteral("Modul synchronizace spuštěn."),
        QStringLiteral("Mesto_Pobocky: připojen server Pobočka Sever."),
        QStringLiteral("Mesto_Zaloha: server zaloha.mesto.example.cz neodpovídá."),
        QStringLiteral("Voda_Teren: přijato 42 akcí.")};
    // The counters are indexed by message type. The four log lines above make the log four lines
    // long.
    Sync.Counters[mtErr].Add(14);
    Sync.Counters[mtWrn].Add(5);
    Sync.Counters[mtInf].Add(230);
    Sync.ConnectedUsers = 3;
    // The keys are the projects' licence names, which is what DownloadServerList is asked for.
    // Server 77 appears here but in no project's partner list.
    Sync.AppServers[Mesto] = {
        {State.ServerId, QStringLiteral("Městský úřad"), QString(), QStringLiteral("Město"), QStringLiteral("Centrála")},
        {12, QStringLiteral("Pobočka Sever"), QString(), QStringLiteral("Město"), QString()},
        {40, QStringLiteral("Pobočka Jih"), QString(), QStringLiteral("Město"), QStringLiteral("Stará verze")},
        {57, QStringLiteral("Notebook terén"), QString(), QStringLiteral("Technické služby"), QString()},
        {77, QStringLiteral("Nová pobočka"), QString(), QStringLiteral("Město"), QStringLiteral("Zatím bez projektu")},
    };
    Sync.AppServers[Voda] = {{State.ServerId, QStringLiteral("Městský úřad"), QString(), QStringLiteral("Město"), QString()}};
}
