/*
 * Keeps the data-transfer module's projects, common configuration, log and message counters in the
 * shared server state and answers the module's operations from them. Project configurations arrive
 * as XML read by SentCfg and go out as XML written by CfgText under the same field names, so a
 * configuration fetched and sent back stays the same. TransferInfo first brings the running
 * projects up to the counters' clock, then writes each project's fields; a test can replace any of
 * those fields with raw text. Add and set check the name and the database before they change the
 * state, and each change to a project appends a log line.
 */
#include "tests/server/areas/Transfer.h"

#include "pages/shared/XmlFields.h"
#include "tests/server/AreaDocuments.h"
#include "tests/server/TestServerState.h"
#include "tests/server/areas/ReplicationModules.h"

#include <cmath>
#include <functional>

namespace {

// The server reads and writes the documents itself, independently of the console's codecs.
QString DaysText(const TCzDays& Days)
{
    // Codes come in weekday order from Monday, joined by a comma and a space; an empty set gives
    // an empty text.
    QStringList Codes;
    for (int Day = Monday; Day <= Sunday; ++Day)
        if (Days.Contains(TCzDay(Day)))
            Codes << CzDayCodes[std::size_t(Day)];
    return Codes.join(QStringLiteral(", "));
}

TCzDays DaysOfText(const QString& Text)
{
    TCzDays Days;
    // Each comma-separated code is trimmed and matched ignoring case, so the spaces DaysText
    // writes are accepted; unknown codes are skipped and repeated ones change nothing.
    for (const QString& Code : Text.split(QLatin1Char(',')))
        for (int Day = Monday; Day <= Sunday; ++Day)
            if (Code.trimmed().compare(CzDayCodes[std::size_t(Day)], Qt::CaseInsensitive) == 0)
                Days.Include(TCzDay(Day));
    return Days;
}

TTransferProjectCfg SentCfg(const QString& Text)
{
    const auto Root = SentRoot(Text);
    TTransferProjectCfg Cfg;
    Cfg.ProjectName = Root->ReadStr(QStringLiteral("ProjectName"), 0, QString());
    // A blank or spaces-only name is refused before any other field is read.
    if (Cfg.ProjectName.trimmed().isEmpty())
        TTestServant::Refuse(QStringLiteral("Jméno projektu není zadáno."));
    Cfg.Active = Root->ReadBoolean(QStringLiteral("Active"), 0, false);
    // Only 1 means server; any other number, or a missing field, gives a client project.
    Cfg.Mode = Root->ReadInteger(QStringLiteral("Mode"), 0, 0) == 1 ? TTransferProjectMode::pmServer
                                                                   : TTransferProjectMode::pmClient;
    Cfg.HPassword = std::uint32_t(Root->ReadInteger(QStringLiteral("HPassword"), 0, 0));
    Cfg.DatabaseName = Root->ReadStr(QStringLiteral("DatabaseName"), 0, QString());
    // Cleared first so that only the sent tables remain; items are trimmed and empty ones dropped,
    // so "Parcely, ,Budovy" gives two tables.
    Cfg.Tables.clear();
    for (const QString& Table : Root->ReadStr(QStringLiteral("Tables"), 0, QString()).split(QLatin1Char(',')))
        if (!Table.trimmed().isEmpty())
            Cfg.Tables << Table.trimmed();
    Cfg.ConnectAddress = Root->ReadStr(QStringLiteral("ConnectAddress"), 0, QString());
    // A missing field gets a default: port 8406, interval 3600, time-out 1.
    Cfg.ConnectPort = std::uint16_t(Root->ReadInteger(QStringLiteral("ConnectPort"), 0, 8406));
    // Kept as sent, as the server keeps the bytes: also a mode or time-out it does not know.
    Cfg.ConnectMode = TTransferConnectMode(std::uint8_t(Root->ReadInteger(QStringLiteral("ConnectMode"), 0, 0)));
    Cfg.ConnectInterval = std::int32_t(Root->ReadInteger(QStringLiteral("ConnectInterval"), 0, 3600));
    Cfg.ConnectTime = Root->ReadDateTime(QStringLiteral("ConnectTime"), 0, TDateTime());
    Cfg.ConnectTimeout = TTransferTimeout(std::uint8_t(Root->ReadInteger(QStringLiteral("ConnectTimeout"), 0, 1)));
    Cfg.ConnectDays = DaysOfText(Root->ReadStr(QStringLiteral("ConnectDays"), 0, QString()));
    Cfg.Comment = Root->ReadStr(QStringLiteral("Comment"), 0, QString());
    return Cfg;
}

QString CfgText(const TTransferProjectCfg& Cfg)
{
    // Writes exactly the fields SentCfg reads, under the same names; tables are joined with a bare
    // comma, which SentCfg splits again.
    return DocumentText(QStringLiteral("SyncProjectCfg"), [&](IXmlNode& Root) {
        Root.WriteStr(QStringLiteral("ProjectName"), Cfg.ProjectName);
        Root.WriteBoolean(QStringLiteral("Active"), Cfg.Active);
        Root.WriteInteger(QStringLiteral("Mode"), std::int64_t(Cfg.Mode));
        Root.WriteInteger(QStringLiteral("HPassword"), Cfg.HPassword);
        Root.WriteStr(QStringLiteral("DatabaseName"), Cfg.DatabaseName);
        Root.WriteStr(QStringLiteral("Tables"), Cfg.Tables.join(QLatin1Char(',')));
        Root.WriteStr(QStringLiteral("ConnectAddress"), Cfg.ConnectAddress);
        Root.WriteInteger(QStringLiteral("ConnectPort"), Cfg.ConnectPort);
        Root.WriteInteger(QStringLiteral("ConnectMode"), std::int64_t(Cfg.ConnectMode));
        Root.WriteInteger(QStringLiteral("ConnectInterval"), Cfg.ConnectInterval);
        Root.WriteDateTime(QStringLiteral("ConnectTime"), Cfg.ConnectTime);
        Root.WriteInteger(QStringLiteral("ConnectTimeout"), std::int64_t(Cfg.ConnectTimeout));
        Root.WriteStr(QStringLiteral("ConnectDays"), DaysText(Cfg.ConnectDays));
        Root.WriteStr(QStringLiteral("Comment"), Cfg.Comment);
    });
}

// The states as the page's pictures show them: stopped, error (red), running (green), warning.
const char* const kStateTexts[] = {"Zastaveno", "Chyba spojení", "Přenos běží", "Čeká na spojení"};

void StateOf(TTestTransferProject& Project, int State)
{
    Project.State = State;
    // The text is the entry at the state's index; a state outside 0..3 gets a null message.
    Project.StateMsg = State >= 0 && State < 4 ? QString::fromUtf8(kStateTexts[State]) : QString();
}

// An active project runs; an inactive one stands.
void StateOfCfg(TTestTransferProject& Project)
{
    // Any state a test or the seed set, such as 3, is replaced whenever a configuration is added
    // or set.
    StateOf(Project, Project.Cfg.Active ? kTestTransferRunning : 0);
}

void WriteField(IXmlNode& Node, const TTestTransferProject& Project, const QString& Name,
    const std::function<void()>& Write)
{
    // The first raw entry whose name matches exactly replaces the value with its text; Write runs
    // only when no entry matches, so each field is written once.
    for (const auto& [Field, Text] : Project.RawFields)
        if (Field == Name) {
            Node.WriteStr(Name, Text);
            return;
        }
    Write();
}

}  // namespace

TTestTransferProject* TTestTransferState::Find(const QString& Name)
{
    return FindProject(Projects, Name);
}

void TTestTransferState::Advance(std::int64_t Second)
{
    const std::int64_t Elapsed = StepClock(LastSecond, Second);
    for (TTestTransferProject& Project : Projects) {
        // Projects that are not running, and running ones without a rate base, keep their figures.
        if (Project.State != kTestTransferRunning || Project.RateBase <= 0)
            continue;
        FollowRates(Project, Second);
        // FollowRates runs first, so the Income and Outcome added here are the project's values
        // after it, applied to every elapsed second. With Elapsed 4 and Growth 3 the message count
        // rises by 12.
        Project.Stat.MsgCount += std::int32_t(Elapsed * Project.Growth);
        Project.Stat.Income += Elapsed * Project.Income;
        Project.Stat.Outcome += Elapsed * Project.Outcome;
    }
}

namespace {

TTestTransferProject& Known(TTestTransferState& Transfer, const QString& Name)
{
    return KnownProject(Transfer.Projects, Name);
}

void CheckDatabase(const TTestServerState& State, const TTransferProjectCfg& Cfg)
{
    // A project without a database passes; a name missing from the server's database list is
    // refused.
    if (!Cfg.DatabaseName.isEmpty() && State.Databases.FindDatabase(Cfg.DatabaseName) < 0)
        TTestServant::Refuse(QStringLiteral("Databáze %1 neexistuje.").arg(Cfg.DatabaseName));
}

}  // namespace

QString TTestTransferArea::TransferInfo(TCID, const QString&, qint32 LogFromLine)
{
    TTestTransferState& Transfer = State().Transfer;
    // Advanced before writing, so the Income and Outcome sent are those after this advance.
    Transfer.Advance(ClockSecond(Transfer.FixedSecond));
    return DocumentText(QStringLiteral("TransferInfo"), [&](IXmlNode& Root) {
        for (const TTestTransferProject& Project : Transfer.Projects) {
            auto Node = Root.Write(QStringLiteral("Project"), Variant());
            // Wraps each field's writer so that a raw text from RawFields can take its place.
            const auto Field = [&](const char* Name, const std::function<void(const QString&)>& Write) {
                const QString Key = QString::fromLatin1(Name);
                WriteField(*Node, Project, Key, [&] { Write(Key); });
            };
            // Fields go out in this order for every project.
            Field("ProjectName", [&](const QString& Key) { Node->WriteStr(Key, Project.Cfg.ProjectName); });
            Field("Mode", [&](const QString& Key) { Node->WriteInteger(Key, std::int64_t(Project.Cfg.Mode)); });
            Field("Active", [&](const QString& Key) { Node->WriteBoolean(Key, Project.Cfg.Active); });
            Field("State", [&](const QString& Key) { Node->WriteInteger(Key, Project.State); });
            Field("StateMsg", [&](const QString& Key) { Node->WriteStr(Key, Project.StateMsg); });
            Field("ClientLastConnect",
                [&](const QString& Key) { Node->WriteDateTime(Key, Project.ClientLastConnect); });
            Field("Income", [&](const QString& Key) { Node->WriteInteger(Key, Project.Income); });
            Field("Outcome", [&](const QString& Key) { Node->WriteInteger(Key, Project.Outcome); });
        }
        // The log and the counters follow all the projects.
        WriteModuleLog(Root, Transfer.Log, LogFromLine, Transfer.Counters);
    });
}

QString TTestTransferArea::TransferCommonGetCfg(TCID, const QString&)
{
    return ModuleCfgText(State().Transfer.Common);
}

void TTestTransferArea::TransferCommonSetCfg(TCID, const QString&, const QString& Cfg)
{
    // The current settings go in as the base, and the state is assigned only when SentModuleCfg
    // returns.
    State().Transfer.Common = SentModuleCfg(Cfg, State().Transfer.Common);
}

void TTestTransferArea::TransferLogClearCounter(TCID, const QString&)
{
    // Only the counters are zeroed; the log lines stay.
    for (TLogCount& Count : State().Transfer.Counters)
        Count.Null();
}

void TTestTransferArea::TransferRestart(TCID, const QString&)
{
    TTestTransferState& Transfer = State().Transfer;
    // Only counted and logged: projects and their states stay as they are.
    ++Transfer.Restarts;
    Transfer.Log << QStringLiteral("Modul přenosu dat restartován");
}

void TTestTransferArea::TransferProjectAdd(TCID, const QString&, const QString& ProjectCfg)
{
    TTestTransferState& Transfer = State().Transfer;
    TTestTransferProject Project;
    Project.Cfg = SentCfg(ProjectCfg);
    // The name is checked before the project is appended, so the new project cannot match itself;
    // a refusal at any of these checks leaves the list unchanged.
    if (Transfer.Find(Project.Cfg.ProjectName))
        Refuse(QStringLiteral("Projekt %1 již existuje.").arg(Project.Cfg.ProjectName));
    CheckDatabase(State(), Project.Cfg);
    // The state follows the sent Active flag: running or stopped.
    StateOfCfg(Project);
    Transfer.Log << QStringLiteral("Projekt %1 přidán").arg(Project.Cfg.ProjectName);
    Transfer.Projects.append(Project);
}

void TTestTransferArea::TransferProjectRemove(TCID, const QString&, const QString& ProjectName)
{
    TTestTransferState& Transfer = State().Transfer;
    const TTestTransferProject& Project = Known(Transfer, ProjectName);
    // Matching by address removes exactly the project Known returned, even though names compare
    // ignoring case.
    Transfer.Projects.removeIf([&](const TTestTransferProject& Each) { return &Each == &Project; });
    // The log line uses the name as sent, which may differ in case from the stored one.
    Transfer.Log << QStringLiteral("Projekt %1 odebrán").arg(ProjectName);
}

QString TTestTransferArea::TransferProjectGetCfg(TCID, const QString&, const QString& ProjectName)
{
    const TTestTransferProject& Project = Known(State().Transfer, ProjectName);
    // A null CfgAnswer means the configuration is generated; an empty but non-null one is sent as
    // it stands.
    return Project.CfgAnswer.isNull() ? CfgText(Project.Cfg) : Project.CfgAnswer;
}

void TTestTransferArea::TransferProjectSetCfg(
    TCID, const QString&, const QString& ProjectName, const QString& ProjectCfg)
{
    TTestTransferState& Transfer = State().Transfer;
    TTestTransferProject& Project = Known(Transfer, ProjectName);
    const TTransferProjectCfg Cfg = SentCfg(ProjectCfg);
    // Finding the project itself is allowed, so a set may keep the name or change only its letter
    // case; finding another project is refused.
    const TTestTransferProject* Other = Transfer.Find(Cfg.ProjectName);
    if (Other && Other != &Project)
        Refuse(QStringLiteral("Projekt %1 již existuje.").arg(Cfg.ProjectName));
    CheckDatabase(State(), Cfg);
    // All checks come first; the configuration and the state are replaced only after they pass.
    Project.Cfg = Cfg;
    StateOfCfg(Project);
    // Logged under the name that addressed the project, not under the new one.
    Transfer.Log << QStringLiteral("Projekt %1 nastaven").arg(ProjectName);
}

QString TTestTransferArea::TransferProjectStat(TCID, const QString&, const QString& ProjectName)
{
    const TTransferProjectStat& Stat = Known(State().Transfer, ProjectName).Stat;
    return DocumentText(QStringLiteral("TransferProjectStat"), [&](IXmlNode& Root) {
        Root.WriteInteger(QStringLiteral("MsgCount"), Stat.MsgCount);
        Root.WriteInteger(QStringLiteral("Income"), Stat.Income);
        Root.WriteInteger(QStringLiteral("Outcome"), Stat.Outcome);
        Root.WriteDateTime(QStringLiteral("LastTime"), Stat.LastTime);
    });
}

void TTestTransferArea::TransferProjectAccomplish(TCID, const QString&, const QString& ProjectName)
{
    TTestTransferState& Transfer = State().Transfer;
    TTestTransferProject& Project = Known(Transfer, ProjectName);
    // Mode is checked before Active, so an inactive server project is refused as not a client.
    if (Project.Cfg.Mode != TTransferProjectMode::pmClient)
        Refuse(QStringLiteral("Projekt %1 není klient.").arg(ProjectName));
    if (!Project.Cfg.Active)
        Refuse(QStringLiteral("Projekt %1 není aktivní.").arg(ProjectName));
    // Only counted and logged; the state does not change.
    ++Project.Accomplished;
    Transfer.Log << QStringLiteral("Projekt %1 spuštěn ručně").arg(ProjectName);
}

void SeedTransferSample(TTestServerState& State)
{
    TTestTransferState& Transfer = State.Transfer;
    // The date part of now, so the seeded times fall on the current day.
    const TDateTime Today(std::floor(Now().Value));

    TTestTransferProject Branch;
    Branch.Cfg.ProjectName = QStringLiteral("Mesto_Pobocka");
    Branch.Cfg.Active = true;
    Branch.Cfg.DatabaseName = QStringLiteral("Parcely");
    Branch.Cfg.Tables = {QStringLiteral("Parcely"), QStringLiteral("Budovy")};
    Branch.Cfg.ConnectAddress = QStringLiteral("pobocka.mesto.cz");
    Branch.Cfg.ConnectMode = TTransferConnectMode::cmInterval;
    Branch.Cfg.ConnectInterval = 5400;
    Branch.Cfg.Comment = QStringLiteral("Parcely pro pobočku");
    StateOf(Branch, kTestTransferRunning);
    // 08:30 today.
    Branch.ClientLastConnect = TDateTime(Today.Value + 8.5 / 24.0);
    // A positive rate base makes Advance count this project while it runs.
    Branch.RateBase = 48 * 1024;
    Branch.Growth = 3;
    Branch.Stat = {1520, 18874368, 4194304, Today};

    TTestTransferProject Centre;
    Centre.Cfg.ProjectName = QStringLiteral("Voda_Centrala");
    Centre.Cfg.Active = true;
    Centre.Cfg.Mode = TTransferProjectMode::pmServer;
    Centre.Cfg.DatabaseName = QStringLiteral("Vodovody");
    Centre.Cfg.Tables = {QStringLiteral("Vodomery")};
    Centre.Cfg.HPassword = 0x5A3C1;
    // State 3 is not running, so Advance leaves this project's figures alone.
    StateOf(Centre, 3);
    Centre.Stat = {86, 512000, 40960, TDateTime(Today.Value - 1)};

    TTestTransferProject Archive;
    Archive.Cfg.ProjectName = QStringLiteral("Archiv_Mesto");
    Archive.Cfg.DatabaseName = QStringLiteral("Stara_data");
    Archive.Cfg.ConnectAddress = QStringLiteral("archiv.mesto.cz");
    Archive.Cfg.ConnectMode = TTransferConnectMode::cmAtTime;
    // Inactive, stopped and without a rate base, so its statistics never grow.
    StateOf(Archive, 0);

    Transfer.Projects = {Branch, Centre, Archive};
    Transfer.Log = {QStringLiteral("Modul přenosu dat spuštěn"),
        QStringLiteral("Mesto_Pobocka: připojeno k pobocka.mesto.cz"),
        QStringLiteral("Voda_Centrala: čeká na klienty")};
    Transfer.Counters[mtInf].Add(3);
    Transfer.Counters[mtWrn].Add(1);
}
