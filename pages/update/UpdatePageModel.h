#pragma once
#include "pages/update/UpdateTypes.h"

#include "foundation/XmlNode.h"

#include <QString>

#include <cstdint>
#include <optional>

class TlxSession;

// The update page without its widgets: a project row of the state document, what its cells show,
// which buttons a row allows, and the module's server operations over a live session.

// One project as the state document reports it.
struct TUpdateRow
{
    QString ProjectName;
    std::uint8_t Mode = 0;  // TUpdateProjectMode: 0 client, 1 server
    std::uint8_t State = 0;  // 0 to 5, see UpdateStateCaptions
    QString StateMsg;
    QString TimeMsg;
    QString UploadVersion;  // the version prepared for installation; empty for none
    QString ActualVersion;
    std::int32_t Income = 0;  // bytes per second
    std::int32_t OutCome = 0;
    bool operator==(const TUpdateRow&) const = default;
};

// A "Project" child of the state document; missing children read as empty texts and zeros. A
// value that does not fit its field throws EAnswerField naming UpdateInfo.
TUpdateRow ReadUpdateRow(const IXmlNode& Node);

// The update page's rate text: Value / 1024 with one decimal and " Kb/s"; empty for 0 or less.
QString UpdateRateText(std::int32_t BytesPerSecond);

// The "Připojení" cell: a client shows its download rate while it updates, nothing while it
// installs and its time message otherwise; a server its upload rate, replaced by its download
// rate while that is above 0. Image -1 for none.
struct TUpdateConnectionCell
{
    QString Text;
    int Image = -1;
    bool operator==(const TUpdateConnectionCell&) const = default;
};
TUpdateConnectionCell UpdateConnectionCell(const TUpdateRow& Row);

// Which of the page's controls are enabled, for the connected flag and the focused row (none:
// nullptr).
struct TUpdateButtons
{
    bool Tree = false;  // also "Přidat", "Vynulovat", "Restart" and the module's "Nastavení"
    bool Remove = false;  // also the project's "Nastavení"
    bool Files = false;
    bool Establish = false;
    bool Install = false;
    bool operator==(const TUpdateButtons&) const = default;
};
TUpdateButtons UpdateButtonStates(bool Connected, const TUpdateRow* Focused);

// Why the default location cannot be changed: empty when it can (connected over the direct local
// connection, whose folders are the server's own).
QString UpdateRootLockReason(bool Connected, bool FullAccess);

// The module's server operations as the page calls them. Each failure is shown with the
// console's error message and gives false or nothing. Main thread.
class TUpdatePageModel
{
public:
    // Session is borrowed and must outlive the model.
    explicit TUpdatePageModel(const TlxSession& Session);

    std::optional<QString> Root() const;
    bool SetRoot(const QString& Folder) const;
    bool ClearCounters() const;
    // The new project goes as "SyncProjectCfg", a changed one as "UpdateProjectCfg".
    bool AddProject(const TUpdateProjectCfg& Cfg) const;
    bool SetProjectCfg(const QString& ProjectName, const TUpdateProjectCfg& Cfg) const;
    bool RemoveProject(const QString& ProjectName) const;
    std::optional<TUpdateProjectCfg> ProjectCfg(const QString& ProjectName) const;
    std::optional<TUpdateRecs> ProjectFiles(const QString& ProjectName) const;
    bool Establish(const QString& ProjectName) const;
    bool Install(const QString& ProjectName) const;
    bool Restart() const;
    std::optional<TUpdateCommonCfg> CommonCfg() const;
    bool SetCommonCfg(const TUpdateCommonCfg& Cfg) const;

private:
    const TlxSession& FSession;
};
