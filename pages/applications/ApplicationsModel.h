#pragma once
#include "console/TlxSession.h"
#include "console/soap/AscTypes.h"
#include "console/soap/LumerixController.h"
#include "console/soap/LumerixTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>


// One row of the layer list: the layer, the database the column "Databáze" shows (" - " for a
// layer that cannot have one) and whether the application has the layer enabled.
struct TLayerRow
{
    TLayerType Layer = ltNone;
    QString Proxy;
    bool Enabled = false;
};

// One row of the module list, as TLayerRow.
struct TModuleRow
{
    TAppModule Module = amNone;
    QString Proxy;
    bool Enabled = false;
};

// What the column "Databáze" shows for a layer or module without a database of its own.
inline constexpr char kNoOwnProxy[] = " - ";

// Whether a layer or module can be given a database of its own (its proxy group is not empty).
bool LayerHasProxy(TLayerType Layer);
bool ModuleHasProxy(TAppModule Module);
// The texts of the lists' columns: caption, database, and for modules the layers it works on
// (their signs joined by ","). A module with a database of its own but none assigned shows
// "aplikační" (it uses the application's database).
QString LayerCellText(const TLayerRow& Row, int Column);
QString ModuleCellText(const TModuleRow& Row, int Column);
// The lists' order: the captions, ignoring letter case, in the Czech collation.
int CompareLayerRows(const TLayerRow& Left, const TLayerRow& Right);
int CompareModuleRows(const TModuleRow& Left, const TModuleRow& Right);

// A version as the edits show it, "major.minor" (527 gives "2.15"), and the value of such a text:
// the major number, a point and the minor number, or the major number alone; an unreadable part
// counts as 0 ("3" gives 768, "abc" gives 0).
QString AppVersionText(std::uint16_t Value);
std::uint16_t AppVersionValue(const QString& Text);
// Durabilities are whole days on the server and months of 30 days in the edits: the months of
// Days (the fraction dropped) kept within 1 and Maximum, and the days of Months, rounded.
inline constexpr int kMaxDurabilityMonths = 10000;
int DurabilityMonths(std::int32_t Days, int Maximum = kMaxDurabilityMonths);
std::int32_t DurabilityDays(double Months);
// The choice list of the database prompt: an empty first entry, then Databases. The entry that
// starts chosen is the last one equal to Proxy ignoring case, the empty one when none is.
QStringList ProxyChoices(const QStringList& Databases);
int ProxyChoiceIndex(const QStringList& Choices, const QString& Proxy);

// The test version of one part of the application as the tab "Podpora" shows it.
struct TAppVersionView
{
    bool Test = false;
    QString Version = QStringLiteral("0.0");
    bool AutoUpdate = false;
};

// The settings of the chosen application as the page shows them.
struct TApplicationSettingsView
{
    QString CfgDbName;  // the system database
    QString CfgDbPath;  // its folder on the server's disk
    bool Active = true;
    QString AppTitle;
    QString WndTitle;
    QString DefaultAppTableName;
    QList<TLayerRow> Layers;  // every layer from ltDig to ltWmt, sorted by caption
    QList<TModuleRow> Modules;  // every module from amArchive to amDTM, sorted by caption
    std::array<TAppVersionView, 2> Versions;  // by TAppVersionKind
    bool ArchiveAutoCleaning = false;
    TTime ArchiveAutoTime;
    int ArchiveActMonths = 1;
    int ArchiveDocMonths = 1;  // never above ArchiveActMonths
};

// What a load of the page read.
struct TApplicationsView
{
    bool Connected = false;
    QStringList Licences;  // the applications' identifiers in the server's order
    int LicenceIndex = -1;  // the chosen one; -1 for none
    // The chosen application; empty when none is listed. Not connected, the remembered one.
    QString ActiveLicName;
    // The settings were read; otherwise Settings is empty and the tab "Podpora" keeps what it
    // showed.
    bool SettingsRead = false;
    TApplicationSettingsView Settings;

    // The setting controls are enabled: connected and an application chosen.
    bool Enabled() const { return Connected && !ActiveLicName.isEmpty(); }
};

// The server side of the applications page and its tab "Podpora" over a live session, without
// the page: the load, the archive information and every change, each sent at once. Failures are
// told with the console's message routines (MessageError with the error's text) unless a method
// says otherwise. Main thread.
class TApplicationsModel
{
public:
    // Session is borrowed and must outlive the model.
    explicit TApplicationsModel(const TlxSession& Session);

    // Reads the application list and chooses Remembered when it is listed (ignoring case; the
    // last match), otherwise the first application; then its settings and the folder of its
    // system database (none for an application listed without an identifier). The first failure
    // is told and ends the reading: what was read so far is kept, and a list that could not be
    // read leaves Remembered chosen. Not connected: nothing is called and Remembered stays chosen.
    TApplicationsView Load(const QString& Remembered) const;
    // The archive information lines of LicName; the error's text in place of them when the call
    // fails (nothing is told); none while not connected.
    QStringList ArchiveInfo(const QString& LicName) const;
    // The same of a call made elsewhere (on the call thread): the lines of its answer, or the text
    // of what it threw. Any thread.
    static QStringList ArchiveInfoLines(
        LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName);

    // One change each; true when the server took it.
    bool SetAppTitle(const QString& LicName, const QString& Value) const;
    bool SetWndTitle(const QString& LicName, const QString& Value) const;
    bool SetDefaultAppTableName(const QString& LicName, const QString& Value) const;
    // A box's change, telling how it ended: one of unknown fate keeps what the user set.
    TlxSession::TActionEnd SetActive(const QString& LicName, bool Value) const;
    bool SetLayer(const QString& LicName, TLayerType Layer, bool Enabled) const;
    bool SetModule(const QString& LicName, TAppModule Module, bool Enabled) const;
    // The same change for several layers or modules in turn; the first failure is told and
    // ends the run. The number that the server took.
    int SetLayers(const QString& LicName, const QList<TLayerType>& Layers, bool Enabled) const;
    int SetModules(const QString& LicName, const QList<TAppModule>& Modules, bool Enabled) const;
    int SetLayerProxies(const QString& LicName, const QList<TLayerType>& Layers, const QString& Proxy) const;
    int SetModuleProxies(const QString& LicName, const QList<TAppModule>& Modules, const QString& Proxy) const;

    // The names of the server's databases. Throws what the call throws.
    QStringList Databases() const;
    // The server's default database folder. Throws what the call throws.
    QString DatabaseRoot() const;
    // Moves the system database Name to Folder; a refusal is told with a warning. True when the
    // server moved it.
    bool MoveSystemDatabase(const QString& Name, const QString& Folder) const;

    // The support-table test: one line per table kind in a progress run, the server's message as
    // information when the table passes and as a warning when not; the first failure is written
    // as an error and ends the test.
    void SupportTest(const QString& LicName) const;
    TlxSession::TActionEnd SetVersionTest(const QString& LicName, TAppVersionKind Kind, bool Value) const;
    // Sends the version of Text (AppVersionValue).
    bool SetVersion(const QString& LicName, TAppVersionKind Kind, const QString& Text) const;
    TlxSession::TActionEnd SetAutoUpdate(const QString& LicName, TAppVersionKind Kind, bool Value) const;
    TlxSession::TActionEnd SetArchiveAutoCleaning(const QString& LicName, bool Value) const;
    bool SetArchiveAutoTime(const QString& LicName, TTime Value) const;
    // Sends Months as days; no value (an edit whose text is no number) is told and sends
    // nothing.
    bool SetArchiveActDurability(const QString& LicName, std::optional<double> Months) const;
    bool SetArchiveDocDurability(const QString& LicName, std::optional<double> Months) const;
    // Asks the question of the maintenance action State, then starts it; nothing when the answer
    // is No. True when the server started it.
    bool ForceArchive(const QString& LicName, TArchiveSupportState State) const;

private:
    const TlxSession& FSession;
};
