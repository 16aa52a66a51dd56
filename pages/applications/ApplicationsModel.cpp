/*
 * Reads the applications page's data from the server and sends each edited setting back through
 * the borrowed session. Load fetches the licence list, picks the remembered application (or the
 * first) and turns its settings into a view. In that view, layer and module rows are sorted by
 * caption, versions are shown as text and archive durability is shown in months. Each setter wraps
 * one server call in FSession.Call or CallAction. ForEach sends a batch in a single call and
 * counts how many items succeeded. The free helpers format cells and convert versions and
 * durations both ways; SettingsView and the setters use them so that shown and sent values agree.
 */
#include "pages/applications/ApplicationsModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "console/soap/ApplicationData.h"
#include "console/soap/ApplicationList.h"
#include "console/soap/AscCodecs.h"
#include "foundation/Exception.h"
#include "foundation/TextRules.h"
#include "foundation/Version.h"
#include "platform/soap/SoapError.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/XmlFields.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// True only for a layer in range that has a proxy group. SettingsView shows kNoOwnProxy for every
// other layer instead of asking the server.
bool LayerHasProxy(TLayerType Layer)
{
    return EnumInRange(Layer) && !LayerProxyGroups[Layer].isEmpty();
}

bool ModuleHasProxy(TAppModule Module)
{
    return EnumInRange(Module) && !ModuleProxyGroups[Module].isEmpty();
}

// Column 0 is the caption, column 1 the proxy, and any other column is empty.
QString LayerCellText(const TLayerRow& Row, int Column)
{
    switch (Column) {
    case 0:
        return CaptionText(LayerCaptions, Row.Layer);
    case 1:
        return Row.Proxy;
    default:
        return QString();
    }
}

QString ModuleCellText(const TModuleRow& Row, int Column)
{
    switch (Column) {
    case 0:
        return CaptionText(ModuleCaptions, Row.Module);
    case 1:
        // An empty proxy is shown as "aplikační".
        return Row.Proxy.isEmpty() ? QStringLiteral("aplikační") : Row.Proxy;
    case 2:
        // Column 2 lists the module's layers. A module out of range gets an empty cell instead of
        // indexing ModuleLayers.
        return EnumInRange(Row.Module) ? LayerSetToText(ModuleLayers[Row.Module]) : QString();
    default:
        return QString();
    }
}

// Rows compare by caption alone. SettingsView uses this with stable_sort, so rows with equal
// captions keep their enum order.
int CompareLayerRows(const TLayerRow& Left, const TLayerRow& Right)
{
    return AnsiCompareText(LayerCellText(Left, 0), LayerCellText(Right, 0));
}

int CompareModuleRows(const TModuleRow& Left, const TModuleRow& Right)
{
    return AnsiCompareText(ModuleCellText(Left, 0), ModuleCellText(Right, 0));
}

// The high byte is the major number and the low byte the minor number: 0x0203 (515) gives "2.3".
QString AppVersionText(std::uint16_t Value)
{
    return QStringLiteral("%1.%2").arg(Value >> 8).arg(Value & 0xFF);
}

// The text is parsed by TVersion and packed into a word with ToWord. SetVersion sends this value.
std::uint16_t AppVersionValue(const QString& Text)
{
    TVersion Version;
    Version.Make(Text);
    return Version.ToWord();
}

// Whole months are truncated and then clamped to at least 1 and at most Maximum (or 1 when Maximum
// is below 1). For example, 95 days gives 3, 10 days gives 1, and 95 days with Maximum 2 gives 2.
int DurabilityMonths(std::int32_t Days, int Maximum)
{
    return std::clamp(Days / 30, 1, std::max(1, Maximum));
}

// Months times 30, rounded half away from zero: 2.5 months gives 75 days.
std::int32_t DurabilityDays(double Months)
{
    return std::int32_t(std::lround(Months * 30));
}

// Index 0 is always the empty choice. The database names follow in their given order.
QStringList ProxyChoices(const QStringList& Databases)
{
    return QStringList {QString()} + Databases;
}

// Names match case-insensitively and the last match wins. With no match the result is 0, the empty
// choice. For example, {"", "A", "a"} with "A" gives 2.
int ProxyChoiceIndex(const QStringList& Choices, const QString& Proxy)
{
    int Index = 0;
    for (int Item = 0; Item < Choices.size(); ++Item)
        if (Choices.at(Item).compare(Proxy, Qt::CaseInsensitive) == 0)
            Index = Item;
    return Index;
}

namespace {

// The settings view of a settings object and the folder of its system database.
TApplicationSettingsView SettingsView(TApplicationData& Data, const QString& CfgDbPath)
{
    TApplicationSettingsView View;
    View.CfgDbName = Data.GetCfgDbName();
    View.CfgDbPath = CfgDbPath;
    View.Active = Data.GetActive();
    View.AppTitle = Data.GetAppTitle();
    View.WndTitle = Data.GetWndTitle();
    View.DefaultAppTableName = Data.GetDefaultAppTableName();
    // Every layer from ltDig up to kLayerCount gets a row. Only layers with a proxy group ask the
    // server for their proxy.
    for (int Ordinal = ltDig; Ordinal < kLayerCount; ++Ordinal) {
        const auto Layer = TLayerType(Ordinal);
        View.Layers.append({Layer, LayerHasProxy(Layer) ? Data.GetDbProxy(Layer) : QString::fromLatin1(kNoOwnProxy),
            Data.GetEnabledLayer(Layer)});
    }
    std::stable_sort(View.Layers.begin(), View.Layers.end(),
        [](const TLayerRow& Left, const TLayerRow& Right) { return CompareLayerRows(Left, Right) < 0; });
    for (int Ordinal = amArchive; Ordinal < kModuleCount; ++Ordinal) {
        const auto Module = TAppModule(Ordinal);
        View.Modules.append({Module,
            ModuleHasProxy(Module) ? Data.GetAppModuleProxy(Module) : QString::fromLatin1(kNoOwnProxy),
            Data.GetEnabledAppModule(Module)});
    }
    std::stable_sort(View.Modules.begin(), View.Modules.end(),
        [](const TModuleRow& Left, const TModuleRow& Right) { return CompareModuleRows(Left, Right) < 0; });
    // Both version kinds get the test flag, the version as text and the auto-update flag.
    for (const TAppVersionKind Kind : {avkAsc, avkApp})
        View.Versions[Kind] = {Data.GetAppVersionTest(Kind), AppVersionText(Data.GetAppVersion(Kind)),
            Data.GetAppVersionAutoUpdate(Kind)};
    View.ArchiveAutoCleaning = Data.GetArchiveAutoCleaning();
    View.ArchiveAutoTime = Data.GetArchiveAutoTime();
    View.ArchiveActMonths = DurabilityMonths(Data.GetArchiveActDurability());
    // Document durability is capped at the act durability in months, so the shown document months
    // never exceed the act months.
    View.ArchiveDocMonths = DurabilityMonths(Data.GetArchiveDocDurability(), View.ArchiveActMonths);
    return View;
}

}  // namespace

TApplicationsModel::TApplicationsModel(const TlxSession& Session)
    : FSession(Session)
{
}

TApplicationsView TApplicationsModel::Load(const QString& Remembered) const
{
    // When not connected, the view holds only Connected and the remembered name.
    TApplicationsView View;
    View.Connected = FSession.Connected();
    View.ActiveLicName = Remembered;
    if (!View.Connected)
        return View;
    FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        QString LeftOut;
        View.Licences = LicNames(ReadLicenceList(Server.GetLicenceList(Id, Auth), LeftOut));
        TellLeftOut(LeftOut);
        // Remembered is matched case-insensitively, and the last match wins.
        for (int Index = 0; Index < View.Licences.size(); ++Index)
            if (View.Licences[Index].compare(Remembered, Qt::CaseInsensitive) == 0)
                View.LicenceIndex = Index;
        // From here the name comes only from the server's list. An empty list leaves the name
        // empty and the settings unread.
        View.ActiveLicName.clear();
        if (View.Licences.isEmpty())
            return;
        // When Remembered is not among the licences, the first licence is chosen.
        if (View.LicenceIndex < 0)
            View.LicenceIndex = 0;
        View.ActiveLicName = View.Licences.at(View.LicenceIndex);
        // An application listed without an identifier has no settings to ask for.
        if (View.ActiveLicName.isEmpty())
            return;

        TApplicationData Data;
        ReadEditedAnswer(Server.GetAppSettings(Id, Auth, View.ActiveLicName), QStringLiteral("GetAppSettings"),
            [&Data](IXmlNode* Root) { Data.LoadFromXml(*Root); });
        // An application without a system database has no folder to show.
        const QString CfgDbName = Data.GetCfgDbName();
        const QString CfgDbPath
            = CfgDbName.isEmpty() ? QString() : ReadDatabaseInfo(Server.GetDatabaseInfo(Id, Auth, CfgDbName)).DiskPath;
        View.Settings = SettingsView(Data, CfgDbPath);
        // This is set only after both answers were read. A throw from GetAppSettings or
        // GetDatabaseInfo leaves it unset.
        View.SettingsRead = true;
    });
    return View;
}

QStringList TApplicationsModel::ArchiveInfo(const QString& LicName) const
{
    // Both a connection and a proxy are needed; otherwise the list is empty.
    if (!FSession.Connected() || !FSession.Lumerix())
        return {};
    return ArchiveInfoLines(*FSession.Lumerix(), FSession.ClientId(), FSession.Auth(), LicName);
}

QStringList TApplicationsModel::ArchiveInfoLines(
    LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName)
{
    try {
        const QString Text = Server.ArchiveInfo(Id, Auth, LicName);
        // The text is split on any line ending, whether CR LF, CR or LF.
        return Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    } catch (const ECallDropped&) {
        // A dropped call still ends the caller's work; only other failures turn into text.
        throw;
    } catch (const std::exception& Error) {
        // The failure's text becomes the only line, shown in place of the archive information.
        return {ExceptionText(Error)};
    }
}

bool TApplicationsModel::SetAppTitle(const QString& LicName, const QString& Value) const
{
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetAppTitle(Id, Auth, LicName, Value);
    });
}

bool TApplicationsModel::SetWndTitle(const QString& LicName, const QString& Value) const
{
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetWndTitle(Id, Auth, LicName, Value);
    });
}

bool TApplicationsModel::SetDefaultAppTableName(const QString& LicName, const QString& Value) const
{
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetDefaultAppTableName(Id, Auth, LicName, Value);
    });
}

TlxSession::TActionEnd TApplicationsModel::SetActive(const QString& LicName, bool Value) const
{
    // CallAction returns a TActionEnd, which the page uses for its switches, instead of a plain
    // success flag.
    return FSession.CallAction([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetAppActive(Id, Auth, LicName, Value);
    });
}

bool TApplicationsModel::SetLayer(const QString& LicName, TLayerType Layer, bool Enabled) const
{
    // True only when the single layer was sent.
    return SetLayers(LicName, {Layer}, Enabled) == 1;
}

bool TApplicationsModel::SetModule(const QString& LicName, TAppModule Module, bool Enabled) const
{
    return SetModules(LicName, {Module}, Enabled) == 1;
}

namespace {

// Op for each item in turn until one fails, which the session tells; the number that succeeded.
template <class T, class F> int ForEach(const TlxSession& Session, const QList<T>& Items, F&& Op)
{
    // All items go in one session call. A throw from Op leaves the loop, so Done counts the items
    // sent before it: with three items where the second fails, the result is 1.
    int Done = 0;
    Session.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        for (const T& Item : Items) {
            Op(Server, Id, Auth, Item);
            ++Done;
        }
    });
    return Done;
}

}  // namespace

int TApplicationsModel::SetLayers(const QString& LicName, const QList<TLayerType>& Layers, bool Enabled) const
{
    return ForEach(FSession, Layers, [&](LumerixController& Server, TCID Id, const QString& Auth, TLayerType Layer) {
        // The server knows a layer by its sign text, not by its ordinal.
        Server.SetLayer(Id, Auth, LicName, SignText(LayerSigns, Layer), Enabled);
    });
}

int TApplicationsModel::SetModules(const QString& LicName, const QList<TAppModule>& Modules, bool Enabled) const
{
    return ForEach(FSession, Modules, [&](LumerixController& Server, TCID Id, const QString& Auth, TAppModule Module) {
        Server.SetAppModule(Id, Auth, LicName, SignText(ModuleSigns, Module), Enabled);
    });
}

int TApplicationsModel::SetLayerProxies(
    const QString& LicName, const QList<TLayerType>& Layers, const QString& Proxy) const
{
    return ForEach(FSession, Layers, [&](LumerixController& Server, TCID Id, const QString& Auth, TLayerType Layer) {
        Server.SetDbProxy(Id, Auth, LicName, SignText(LayerSigns, Layer), Proxy);
    });
}

int TApplicationsModel::SetModuleProxies(
    const QString& LicName, const QList<TAppModule>& Modules, const QString& Proxy) const
{
    return ForEach(FSession, Modules, [&](LumerixController& Server, TCID Id, const QString& Auth, TAppModule Module) {
        Server.SetAppModuleProxy(Id, Auth, LicName, SignText(ModuleSigns, Module), Proxy);
    });
}

QStringList TApplicationsModel::Databases() const
{
    QStringList Names;
    // This is not wrapped in Call, so a failure reaches the caller as an exception.
    for (const TDatabaseRow& Row : ReadDatabaseList(
             FSession.LiveProxy().GetDatabaseList(FSession.ClientId(), FSession.Auth())))
        Names.append(Row.Name);
    return Names;
}

QString TApplicationsModel::DatabaseRoot() const
{
    // As in Databases, a failure reaches the caller as an exception.
    return FSession.LiveProxy().GetDatabaseRoot(FSession.ClientId(), FSession.Auth());
}

bool TApplicationsModel::MoveSystemDatabase(const QString& Name, const QString& Folder) const
{
    const std::optional<bool> Moved = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        return Server.DatabaseModify(Id, Auth, Name, Folder);
    });
    // No value means the call failed and the session told the failure. False means the server
    // refused the move, which is warned here. Both cases return false.
    if (Moved && !*Moved)
        MessageWarning("Umístění databáze se nepodařilo změnit!", {}, 0);
    return Moved.value_or(false);
}

void TApplicationsModel::SupportTest(const QString& LicName) const
{
    // The progress level spans the whole test.
    const TProgressLevel Run(pmProgress, 10, QStringLiteral("Test verzí souborů"), SProgressTerminateMsg);
    try {
        LumerixController& Server = FSession.LiveProxy();
        // Each file kind from stfkUsers to stfkDevices is tested in turn. The server's message is
        // reported as info on success and as a warning otherwise.
        for (int Kind = stfkUsers; Kind <= stfkDevices; ++Kind) {
            QString Message;
            if (Server.SupportTestOpen(FSession.ClientId(), FSession.Auth(), LicName,
                    TSupportTestFileKind(Kind), Message))
                ProgressInfo(MessageText(Message));
            else
                ProgressWarning(MessageText(Message));
        }
    } catch (const ECallDropped&) {
        // The test was left: nothing to tell.
        throw;
    } catch (const std::exception& Error) {
        // Any other failure is reported in the progress and skips the kinds not yet tested.
        ProgressError(MessageText(Error));
    }
}

TlxSession::TActionEnd TApplicationsModel::SetVersionTest(const QString& LicName, TAppVersionKind Kind, bool Value) const
{
    return FSession.CallAction([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetAppVersionTest(Id, Auth, LicName, Kind, Value);
    });
}

bool TApplicationsModel::SetVersion(const QString& LicName, TAppVersionKind Kind, const QString& Text) const
{
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        // The version text is packed by AppVersionValue before it is sent.
        Server.SetAppVersion(Id, Auth, LicName, Kind, AppVersionValue(Text));
    });
}

TlxSession::TActionEnd TApplicationsModel::SetAutoUpdate(const QString& LicName, TAppVersionKind Kind, bool Value) const
{
    return FSession.CallAction([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetAppVersionAutoUpdate(Id, Auth, LicName, Kind, Value);
    });
}

TlxSession::TActionEnd TApplicationsModel::SetArchiveAutoCleaning(const QString& LicName, bool Value) const
{
    return FSession.CallAction([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetArchiveAutoCleaning(Id, Auth, LicName, Value);
    });
}

bool TApplicationsModel::SetArchiveAutoTime(const QString& LicName, TTime Value) const
{
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.SetArchiveAutoTime(Id, Auth, LicName, Value);
    });
}

namespace {

// Sends Months as days with Send; no value is told and sends nothing.
template <class F> bool SendDurability(const TlxSession& Session, std::optional<double> Months, F&& Send)
{
    // A missing value means the field was not a number; nothing is sent.
    if (!Months) {
        MessageError("Trvanlivost není číslo.");
        return false;
    }
    // Months are converted to days with DurabilityDays, which SettingsView reverses with
    // DurabilityMonths.
    const std::int32_t Days = DurabilityDays(*Months);
    return Session.Call(
        [&](LumerixController& Server, TCID Id, const QString& Auth) { Send(Server, Id, Auth, Days); });
}

}  // namespace

bool TApplicationsModel::SetArchiveActDurability(const QString& LicName, std::optional<double> Months) const
{
    return SendDurability(FSession, Months, [&](LumerixController& Server, TCID Id, const QString& Auth, std::int32_t Days) {
        Server.SetArchiveActDurability(Id, Auth, LicName, Days);
    });
}

bool TApplicationsModel::SetArchiveDocDurability(const QString& LicName, std::optional<double> Months) const
{
    return SendDurability(FSession, Months, [&](LumerixController& Server, TCID Id, const QString& Auth, std::int32_t Days) {
        Server.SetArchiveDocDurability(Id, Auth, LicName, Days);
    });
}

bool TApplicationsModel::ForceArchive(const QString& LicName, TArchiveSupportState State) const
{
    TMarkup Question;
    // Only cleaning, restructuring and packing ask a question. Any other state returns false
    // without asking or sending.
    switch (State) {
    case assCleaning:
        Question = "Vyčistit záznamy archivu podle nastavených parametrů nyní?";
        break;
    case assRestruc:
        Question = "Zahájit restrukturalizaci na nejnovější verzi?";
        break;
    case assPack:
        Question = "Zahájit pakování tabulek archivu?";
        break;
    default:
        return false;
    }
    // A declined question sends nothing and returns false.
    if (!MessageQuestion(Question))
        return false;
    return FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.ArchiveForceState(Id, Auth, State, LicName);
    });
}
