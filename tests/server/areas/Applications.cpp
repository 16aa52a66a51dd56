/*
 * Serves the console's application operations from the test server's state. Each operation finds
 * the application's record through ApplicationOf, checks any layer or module sign, proxy database
 * and licence gap with the helpers below, then reads or changes that record in place. A helper
 * that calls Refuse ends the operation with the server's fault. GetAppSettings copies the record
 * into the console's TApplicationData, which writes the XML; the system database comes from the
 * databases area. Archive maintenance is simulated: ArchiveForceState starts an action, each later
 * ArchiveInfo answer moves it one step on, and SeedApplicationsSample fills in three sample
 * applications.
 */
#include "tests/server/areas/Applications.h"

#include "console/soap/ApplicationData.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <cmath>

namespace {

// The listed application's settings; refused for an identifier the list does not hold.
TTestApplication& ApplicationOf(TTestServerState& State, const QString& LicName)
{
    // Existence is judged by the licence list, not by Settings, so an application missing from the
    // list is refused even if Settings still holds a record for it.
    if (!State.Applications.Find(LicName))
        TTestServant::Refuse(QStringLiteral("Aplikace %1 neexistuje.").arg(LicName));
    // QMap's operator[] inserts a default TTestApplication for a listed identifier that has no
    // entry yet, so changes made to such an application are kept afterwards.
    return State.Applications.Settings[LicName];
}

// The layer (never ltNone) or module (never amNone) of a sign, ignoring case; refused otherwise.
TLayerType LayerOf(const QString& Sign)
{
    // The loop starts at ltDig, so ltNone can never be returned. Any letter case of a sign
    // matches, and no value is returned past the end because Refuse ends the call.
    for (int Ordinal = ltDig; Ordinal < kLayerCount; ++Ordinal)
        if (LayerSigns[std::size_t(Ordinal)].compare(Sign, Qt::CaseInsensitive) == 0)
            return TLayerType(Ordinal);
    TTestServant::Refuse(QStringLiteral("Neznámá vrstva %1.").arg(Sign));
}

TAppModule ModuleOf(const QString& Sign)
{
    // The loop starts at amArchive, so amNone is never returned, and signs match in any letter
    // case.
    for (int Ordinal = amArchive; Ordinal < kModuleCount; ++Ordinal)
        if (ModuleSigns[std::size_t(Ordinal)].compare(Sign, Qt::CaseInsensitive) == 0)
            return TAppModule(Ordinal);
    TTestServant::Refuse(QStringLiteral("Neznámý modul %1.").arg(Sign));
}

// A database a layer or module may be given: empty (no database of its own) or one of the
// server's; only a layer or module with a proxy group (HasGroup) can have one.
void CheckProxy(const TTestServerState& State, const QString& ProxyName, bool HasGroup)
{
    // An empty name is always accepted, even for a layer or module without a proxy group; this is
    // how its own database is cleared.
    if (ProxyName.isEmpty())
        return;
    // The proxy-group check comes before the database lookup, so a layer without a group is
    // refused on that ground even when the database exists.
    if (!HasGroup)
        TTestServant::Refuse(QStringLiteral("Vrstva ani modul nepoužívá vlastní databázi."));
    // FindDatabase answers a negative index for a name the databases area does not hold.
    if (State.Databases.FindDatabase(ProxyName) < 0)
        TTestServant::Refuse(QStringLiteral("Databáze %1 neexistuje.").arg(ProxyName));
}

void CheckLicenced(const QString& LicName, const QString& Sign, bool Unlicenced)
{
    if (Unlicenced)
        TTestServant::Refuse(QStringLiteral("Licence aplikace %1 nezahrnuje %2.").arg(LicName, Sign));
}

TTestAppVersion& VersionOf(TTestApplication& Application, TAppVersionKind Kind)
{
    // This guards the index into the two-element Versions array against a kind sent from outside
    // the enumeration.
    if (!EnumInRange(Kind))
        TTestServant::Refuse(QStringLiteral("Neznámá část aplikace."));
    return Application.Versions[Kind];
}

QString SystemDatabaseOf(const TTestServerState& State, const QString& LicName)
{
    // The first pair naming the application wins; an empty string means the databases area keeps
    // no system database for it.
    for (const auto& [Application, Database] : State.Databases.SystemDatabases)
        if (Application == LicName)
            return Database;
    return QString();
}

// Gives the Czech word used in ArchiveInfo lines and refusals; assNone and any other state give an
// empty string.
QString ActionName(TArchiveSupportState State)
{
    switch (State) {
    case assCleaning:
        return QStringLiteral("čištění");
    case assRestruc:
        return QStringLiteral("restrukturalizace");
    case assPack:
        return QStringLiteral("komprimace");
    default:
        return QString();
    }
}

// How many ArchiveInfo answers one maintenance action lasts.
constexpr int kArchiveActionSteps = 3;

}  // namespace

const TLicenceItem* TTestApplicationsState::Find(const QString& LicName) const
{
    // A linear search with exact, case-sensitive comparison, so "mesto" does not find "MESTO".
    for (const TLicenceItem& Item : Licences)
        if (Item.LicName == LicName)
            return &Item;
    return nullptr;
}

QString TTestApplicationsArea::GetLicenceList(TCID, const QString&)
{
    return WriteLicenceList(State().Applications.Licences);
}

QString TTestApplicationsArea::GetAppSettings(TCID, const QString&, const QString& LicName)
{
    const TTestApplication& Held = ApplicationOf(State(), LicName);
    TApplicationData Data;
    Data.SetLicenceName(LicName);
    Data.SetActive(Held.Active);
    Data.SetMaintenance(Held.Maintenance);
    Data.SetAppTitle(Held.AppTitle);
    Data.SetWndTitle(Held.WndTitle);
    Data.SetDefaultAppTableName(Held.DefaultAppTableName);
    // The system database is read from the databases area on each call, so changes there show up
    // here without touching the application record.
    Data.SetCfgDbName(SystemDatabaseOf(State(), LicName));
    Data.SetEnabledLayers(Held.EnabledLayers);
    Data.SetEnabledAppModules(Held.EnabledModules);
    // Every layer index, including the one for ltNone, is copied, so the document carries the
    // whole mapping.
    for (int Layer = 0; Layer < kLayerCount; ++Layer)
        Data.SetDbProxy(TLayerType(Layer), Held.DbProxy[std::size_t(Layer)]);
    for (int Module = 0; Module < kModuleCount; ++Module)
        Data.SetAppModuleProxy(TAppModule(Module), Held.ModuleProxy[std::size_t(Module)]);
    // Both parts, the map client and the map application, are written, each with its version, test
    // flag and auto-update flag.
    for (const TAppVersionKind Kind : {avkAsc, avkApp}) {
        Data.SetAppVersion(Kind, Held.Versions[Kind].Version);
        Data.SetAppVersionTest(Kind, Held.Versions[Kind].Test);
        Data.SetAppVersionAutoUpdate(Kind, Held.Versions[Kind].AutoUpdate);
    }
    Data.SetArchiveAutoCleaning(Held.ArchiveAutoCleaning);
    Data.SetArchiveAutoTime(Held.ArchiveAutoTime);
    Data.SetArchiveActDurability(Held.ArchiveActDurability);
    Data.SetArchiveDocDurability(Held.ArchiveDocDurability);
    // The root element is named "application"; TApplicationData fills it with the settings.
    const auto Xml = TXmlDocument::Create(QStringLiteral("application"));
    Data.SaveToXml(*Xml->GetDocumentElement());
    return Xml->SaveToXml();
}

void TTestApplicationsArea::SetLayer(TCID, const QString&, const QString& LicName, const QString& LayerSign,
    bool Enabled)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    const TLayerType Layer = LayerOf(LayerSign);
    // Only enabling is checked against the licence, so a layer outside the licence can still be
    // switched off.
    if (Enabled)
        CheckLicenced(LicName, LayerSign, Held.UnlicencedLayers.Contains(Layer));
    if (Enabled)
        Held.EnabledLayers.Include(Layer);
    else
        Held.EnabledLayers.Exclude(Layer);
}

QString TTestApplicationsArea::GetDbProxy(TCID, const QString&, const QString& LicName, const QString& LayerSign)
{
    // LayerOf refuses an unknown sign before the mapping is indexed.
    return ApplicationOf(State(), LicName).DbProxy[LayerOf(LayerSign)];
}

void TTestApplicationsArea::SetDbProxy(TCID, const QString&, const QString& LicName, const QString& LayerSign,
    const QString& ProxyName)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    const TLayerType Layer = LayerOf(LayerSign);
    // The proxy check comes before the licence check. An unknown database is therefore refused
    // with that message first, and an empty name clears the proxy even for an unlicensed layer.
    CheckProxy(State(), ProxyName, !LayerProxyGroups[Layer].isEmpty());
    if (!ProxyName.isEmpty())
        CheckLicenced(LicName, LayerSign, Held.UnlicencedLayers.Contains(Layer));
    Held.DbProxy[Layer] = ProxyName;
}

QString TTestApplicationsArea::GetAppModuleProxy(
    TCID, const QString&, const QString& LicName, const QString& ModuleSign)
{
    return ApplicationOf(State(), LicName).ModuleProxy[ModuleOf(ModuleSign)];
}

void TTestApplicationsArea::SetAppModuleProxy(TCID, const QString&, const QString& LicName,
    const QString& ModuleSign, const QString& ProxyName)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    const TAppModule Module = ModuleOf(ModuleSign);
    // Same order as SetDbProxy: the proxy group and the database are checked first, then the
    // licence, and the licence only for a non-empty name.
    CheckProxy(State(), ProxyName, !ModuleProxyGroups[Module].isEmpty());
    if (!ProxyName.isEmpty())
        CheckLicenced(LicName, ModuleSign, Held.UnlicencedModules.Contains(Module));
    Held.ModuleProxy[Module] = ProxyName;
}

void TTestApplicationsArea::SetAppModule(TCID, const QString&, const QString& LicName, const QString& ModuleSign,
    bool Enabled)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    const TAppModule Module = ModuleOf(ModuleSign);
    // As in SetLayer, only enabling is checked against the licence.
    if (Enabled)
        CheckLicenced(LicName, ModuleSign, Held.UnlicencedModules.Contains(Module));
    if (Enabled)
        Held.EnabledModules.Include(Module);
    else
        Held.EnabledModules.Exclude(Module);
}

void TTestApplicationsArea::SetAppTitle(TCID, const QString&, const QString& LicName, const QString& Value)
{
    ApplicationOf(State(), LicName).AppTitle = Value;
}

void TTestApplicationsArea::SetWndTitle(TCID, const QString&, const QString& LicName, const QString& Value)
{
    ApplicationOf(State(), LicName).WndTitle = Value;
}

void TTestApplicationsArea::SetDefaultAppTableName(
    TCID, const QString&, const QString& LicName, const QString& Value)
{
    ApplicationOf(State(), LicName).DefaultAppTableName = Value;
}

void TTestApplicationsArea::SetAppActive(TCID, const QString&, const QString& LicName, bool Value)
{
    ApplicationOf(State(), LicName).Active = Value;
}

void TTestApplicationsArea::SetAppMaintenance(TCID, const QString&, const QString& LicName, bool Value)
{
    ApplicationOf(State(), LicName).Maintenance = Value;
}

bool TTestApplicationsArea::SupportTestOpen(
    TCID, const QString&, const QString& LicName, TSupportTestFileKind Kind, QString& Msg)
{
    // BrokenSupportTables is tested before FailingSupportTables, so a kind listed in both is
    // refused rather than answered false.
    const TTestApplication& Held = ApplicationOf(State(), LicName);
    // The kind's enumeration name stands for the table in every message.
    const QString Table = EnumName(Kind);
    if (Held.BrokenSupportTables.contains(Kind))
        Refuse(QStringLiteral("Tabulku %1 aplikace %2 nelze otevřít.").arg(Table, LicName));
    if (Held.FailingSupportTables.contains(Kind)) {
        Msg = QStringLiteral("Tabulka %1 aplikace %2 nemá aktuální strukturu.").arg(Table, LicName);
        return false;
    }
    Msg = QStringLiteral("Tabulka %1 aplikace %2 je v pořádku.").arg(Table, LicName);
    return true;
}

void TTestApplicationsArea::SetAppVersion(
    TCID, const QString&, const QString& LicName, TAppVersionKind Kind, quint16 Value)
{
    VersionOf(ApplicationOf(State(), LicName), Kind).Version = Value;
}

void TTestApplicationsArea::SetAppVersionTest(
    TCID, const QString&, const QString& LicName, TAppVersionKind Kind, bool Value)
{
    VersionOf(ApplicationOf(State(), LicName), Kind).Test = Value;
}

void TTestApplicationsArea::SetAppVersionAutoUpdate(
    TCID, const QString&, const QString& LicName, TAppVersionKind Kind, bool Value)
{
    VersionOf(ApplicationOf(State(), LicName), Kind).AutoUpdate = Value;
}

bool TTestApplicationsArea::GetArchiveAutoCleaning(TCID, const QString&, const QString& LicName)
{
    return ApplicationOf(State(), LicName).ArchiveAutoCleaning;
}

void TTestApplicationsArea::SetArchiveAutoCleaning(TCID, const QString&, const QString& LicName, bool Value)
{
    ApplicationOf(State(), LicName).ArchiveAutoCleaning = Value;
}

TTime TTestApplicationsArea::GetArchiveAutoTime(TCID, const QString&, const QString& LicName)
{
    return ApplicationOf(State(), LicName).ArchiveAutoTime;
}

void TTestApplicationsArea::SetArchiveAutoTime(TCID, const QString&, const QString& LicName, TTime Value)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    // The value is a fraction of a day: 2.5 / 24 ≈ 0.104 is 02:30, and 1.0 is refused. The
    // isfinite test is needed because NaN fails both comparisons and would otherwise be stored.
    if (!std::isfinite(Value.Value) || Value.Value < 0 || Value.Value >= 1)
        Refuse(QStringLiteral("Čas čištění archivu není čas dne."));
    Held.ArchiveAutoTime = Value;
}

qint32 TTestApplicationsArea::GetArchiveActDurability(TCID, const QString&, const QString& LicName)
{
    return ApplicationOf(State(), LicName).ArchiveActDurability;
}

void TTestApplicationsArea::SetArchiveActDurability(TCID, const QString&, const QString& LicName, qint32 Value)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    // Zero and negative counts are refused; the record keeps its previous value.
    if (Value < 1)
        Refuse(QStringLiteral("Trvanlivost akcí musí být alespoň jeden den."));
    Held.ArchiveActDurability = Value;
}

qint32 TTestApplicationsArea::GetArchiveDocDurability(TCID, const QString&, const QString& LicName)
{
    return ApplicationOf(State(), LicName).ArchiveDocDurability;
}

void TTestApplicationsArea::SetArchiveDocDurability(TCID, const QString&, const QString& LicName, qint32 Value)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    if (Value < 1)
        Refuse(QStringLiteral("Trvanlivost dokumentace musí být alespoň jeden den."));
    Held.ArchiveDocDurability = Value;
}

void TTestApplicationsArea::ArchiveForceState(
    TCID, const QString&, TArchiveSupportState State, const QString& LicName)
{
    // this->State() is needed because the parameter named State hides the member function. The
    // application lookup runs first, so an unknown application is refused before an unknown
    // action.
    TTestArchive& Archive = ApplicationOf(this->State(), LicName).Archive;
    // assNone is refused because storing it would mean that nothing runs.
    if (State == assNone || !EnumInRange(State))
        Refuse(QStringLiteral("Neznámá akce údržby archivu."));
    // Any running action blocks a new one, even one of the same kind.
    if (Archive.Running != assNone)
        Refuse(QStringLiteral("Archiv aplikace %1 je právě v údržbě (%2).").arg(LicName, ActionName(Archive.Running)));
    Archive.Running = State;
    Archive.StepsLeft = kArchiveActionSteps;
}

QString TTestApplicationsArea::ArchiveInfo(TCID, const QString&, const QString& LicName)
{
    TTestApplication& Held = ApplicationOf(State(), LicName);
    TTestArchive& Archive = Held.Archive;
    QStringList Lines;
    Lines << QStringLiteral("Archiv aplikace %1").arg(LicName)
          << QStringLiteral("Záznamů akcí: %1, záznamů dokumentace: %2")
                 .arg(Archive.ActionRecords)
                 .arg(Archive.DocumentRecords)
          << QStringLiteral("Trvanlivost akcí %1 dnů, dokumentace %2 dnů")
                 .arg(Held.ArchiveActDurability)
                 .arg(Held.ArchiveDocDurability);
    if (Archive.Running != assNone) {
        // Done is the step this answer reports: StepsLeft 3 gives step 1, 2 gives 2, 1 gives 3.
        const int Done = kArchiveActionSteps - Archive.StepsLeft + 1;
        Lines << QStringLiteral("Probíhá %1: krok %2 z %3").arg(ActionName(Archive.Running)).arg(Done).arg(kArchiveActionSteps);
        // The answer that reports the last step also finishes the action, so the following answer
        // already tells "Dokončeno".
        if (--Archive.StepsLeft == 0) {
            Archive.LastDone = ActionName(Archive.Running);
            // A finished cleaning halves the action records by integer division, so 125400 becomes
            // 62700.
            if (Archive.Running == assCleaning)
                Archive.ActionRecords /= 2;
            Archive.Running = assNone;
        }
    } else {
        // LastDone stays empty until some action has finished.
        Lines << (Archive.LastDone.isEmpty() ? QStringLiteral("Údržba neprobíhá.")
                                             : QStringLiteral("Dokončeno: %1").arg(Archive.LastDone));
    }
    // Lines are joined with CR LF.
    return Lines.join(QStringLiteral("\r\n"));
}

void SeedApplicationsSample(TTestServerState& State)
{
    const QString Mesto = QStringLiteral("MESTO");
    const QString Voda = QStringLiteral("VODA");
    const QString Plan = QStringLiteral("UZEMNI_PLAN");
    // The order of this list is the order in which GetLicenceList reports the applications.
    State.Applications.Licences = {
        {Mesto, {apMap, apIMap, apPortable}},
        {Voda, {apMap, apPortable, apMobile}},
        {Plan, {apIMap}},
    };

    TTestApplication Town;
    Town.AppTitle = QStringLiteral("Město");
    Town.WndTitle = QStringLiteral("Mapový portál města");
    Town.DefaultAppTableName = QStringLiteral("Mesto.app");
    Town.EnabledLayers = {ltDig, ltPar, ltAdr, ltRas, ltWms, ltCad};
    Town.EnabledModules = {amArchive, amDocuments, amLocks, amExternalDb, amSqlQuery, amExportDgn, amCodebook};
    Town.ModuleProxy[amCodebook] = QStringLiteral("Mesto_cfg");
    Town.DbProxy[ltPar] = QStringLiteral("Parcely");
    Town.DbProxy[ltDig] = QStringLiteral("Budovy");
    // The database of the drawing layer, whose tables the synchronisation projects share.
    Town.DbProxy[ltGrf] = QStringLiteral("Parcely");
    // Entries follow TAppVersionKind order; by the Major * 256 + Minor rule, 0x020F is version
    // 2.15 and 0x0203 is version 2.3.
    Town.Versions = {TTestAppVersion {0x020F, true, true}, TTestAppVersion {0x0203, false, true}};
    Town.ArchiveAutoCleaning = true;
    // 2.5 / 24 of a day is 02:30.
    Town.ArchiveAutoTime = TTime(2.5 / 24.0);
    Town.ArchiveActDurability = 360;
    Town.ArchiveDocDurability = 60;
    // The fields are action records, document records, running action, steps left and last
    // finished action, so no maintenance runs at the start.
    Town.Archive = {125400, 3200, assNone, 0, QString()};

    TTestApplication Water;
    Water.AppTitle = QStringLiteral("Vodárny");
    Water.WndTitle = QStringLiteral("Vodovody a kanalizace");
    Water.DefaultAppTableName = QStringLiteral("Voda.app");
    Water.Active = true;
    Water.EnabledLayers = {ltDig, ltWtr, ltRas};
    Water.EnabledModules = {amArchive, amWCE, amSynchronization};
    Water.DbProxy[ltDig] = QStringLiteral("Vodovody");
    Water.DbProxy[ltGrf] = QStringLiteral("Vodovody");
    Water.ModuleProxy[amWCE] = QStringLiteral("Vodovody");
    Water.Versions = {TTestAppVersion {0x0301, true, false}, TTestAppVersion {0x0300, true, false}};
    Water.ArchiveActDurability = 720;
    Water.ArchiveDocDurability = 45;
    // A finished compression is preset, so ArchiveInfo reports "Dokončeno: komprimace" before any
    // action is started.
    Water.Archive = {48200, 900, assNone, 0, QStringLiteral("komprimace")};
    // SupportTestOpen answers false with a warning for this application's private styles table.
    Water.FailingSupportTables = {stfkPrivateStyles};

    TTestApplication Planning;
    Planning.AppTitle = QStringLiteral("Územní plán");
    Planning.WndTitle = QStringLiteral("Územní plán obce");
    // It has no default table name and no modules, unlike the other two applications.
    Planning.Active = false;
    Planning.EnabledLayers = {ltDig, ltReg};
    Planning.ArchiveActDurability = 30;
    Planning.ArchiveDocDurability = 30;
    // These sets make SetLayer, SetAppModule and the proxy setters refuse this application for the
    // listed items.
    Planning.UnlicencedLayers = {ltWms, ltDsp};
    Planning.UnlicencedModules = {amWCE, amPE};

    // The keys match the identifiers in Licences, so ApplicationOf finds each seeded record rather
    // than inserting a default one.
    State.Applications.Settings = {{Mesto, Town}, {Voda, Water}, {Plan, Planning}};
}
