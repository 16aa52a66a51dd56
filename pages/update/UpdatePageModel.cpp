/*
 * Turns the server's per-project state into row values, cell texts, button states and a lock
 * reason, and wraps each update-module call in the session. The free functions are pure:
 * ReadUpdateRow decodes one node, and the connection cell and the button states are computed from
 * that row. TUpdatePageModel holds only the borrowed session. Each method builds any request text
 * first, then hands FSession.Call a lambda that receives the controller, client id and auth; Call
 * returns bool for calls without a result and an optional for those that read one.
 */
#include "pages/update/UpdatePageModel.h"

#include "console/TlxSession.h"
#include "foundation/TextForms.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/UpdateCodecs.h"

TUpdateRow ReadUpdateRow(const IXmlNode& Node)
{
    // Every field is read with its default, so a node with no children yields a row with empty
    // texts and zero mode, state and rates.
    return DecodeAnswer(QStringLiteral("UpdateInfo"), [&Node] {
        TUpdateRow Row;
        Row.ProjectName = Node.ReadStr(QStringLiteral("ProjectName"), 0, QString());
        Row.Mode = ReadByteField(Node, QStringLiteral("Mode"), 0);
        Row.State = ReadByteField(Node, QStringLiteral("State"), 0);
        Row.StateMsg = Node.ReadStr(QStringLiteral("StateMsg"), 0, QString());
        Row.TimeMsg = Node.ReadStr(QStringLiteral("TimeMsg"), 0, QString());
        Row.UploadVersion = Node.ReadStr(QStringLiteral("UploadVersion"), 0, QString());
        Row.ActualVersion = Node.ReadStr(QStringLiteral("ActualVersion"), 0, QString());
        Row.Income = ReadIntegerField(Node, QStringLiteral("Income"), 0);
        Row.OutCome = ReadIntegerField(Node, QStringLiteral("OutCome"), 0);
        return Row;
    });
}

QString UpdateRateText(std::int32_t BytesPerSecond)
{
    // Zero means no transfer, so the cell stays empty instead of showing a zero rate; for example,
    // 1536 becomes 1.5 before formatting.
    if (BytesPerSecond <= 0)
        return QString();
    return FormatNumber(double(BytesPerSecond) / 1024.0, 1, true) + QStringLiteral(" Kb/s");
}

TUpdateConnectionCell UpdateConnectionCell(const TUpdateRow& Row)
{
    // The pictures of a download and an upload.
    constexpr int kIncomeImage = 347;
    constexpr int kOutcomeImage = 345;
    TUpdateConnectionCell Cell;
    // A client never shows its upload rate. In state 2 with Income 0 it ends with empty text and
    // image -1. In any state except 2 and 3, the time message appears without an image.
    if (Row.Mode == std::uint8_t(TUpdateProjectMode::pmClient)) {
        if (Row.State == 2) {
            Cell.Text = UpdateRateText(Row.Income);
            if (Row.Income > 0)
                Cell.Image = kIncomeImage;
        } else if (Row.State != 3) {
            Cell.Text = Row.TimeMsg;
        }
        return Cell;
    }
    // For a server the download branch runs second and overwrites the upload values: OutCome 2048
    // with Income 1024 leaves the rate text of 1024 and image 347.
    if (Row.OutCome > 0) {
        Cell.Text = UpdateRateText(Row.OutCome);
        Cell.Image = kOutcomeImage;
    }
    if (Row.Income > 0) {
        Cell.Text = UpdateRateText(Row.Income);
        Cell.Image = kIncomeImage;
    }
    return Cell;
}

TUpdateButtons UpdateButtonStates(bool Connected, const TUpdateRow* Focused)
{
    TUpdateButtons Buttons;
    // Tree depends only on the connection, so it stays enabled when no row is focused.
    Buttons.Tree = Connected;
    if (!Connected || Focused == nullptr)
        return Buttons;
    // A Mode that is neither client nor server enables only Remove.
    const bool Client = Focused->Mode == std::uint8_t(TUpdateProjectMode::pmClient);
    Buttons.Remove = true;
    Buttons.Files = Focused->Mode == std::uint8_t(TUpdateProjectMode::pmServer);
    // States 1, 4 and 5 (Ok, error, warning) allow Establish; a stopped, updating or installing
    // client does not.
    Buttons.Establish = Client && (Focused->State == 1 || Focused->State == 4 || Focused->State == 5);
    Buttons.Install = Client && !Focused->UploadVersion.isEmpty();
    return Buttons;
}

QString UpdateRootLockReason(bool Connected, bool FullAccess)
{
    // The connection is checked first, so a disconnected console gets that reason even when it has
    // full access.
    if (!Connected)
        return QStringLiteral("Ovládací centrum není připojeno k serveru.");
    if (!FullAccess)
        return QStringLiteral("Výchozí umístění lze změnit jen přímým přístupem na počítači serveru.");
    return QString();
}

TUpdatePageModel::TUpdatePageModel(const TlxSession& Session)
    : FSession(Session)
{
}

std::optional<QString> TUpdatePageModel::Root() const
{
    return FSession.Call(
        [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.GetUpdateRoot(Id, Auth); });
}

bool TUpdatePageModel::SetRoot(const QString& Folder) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.SetUpdateRoot(Id, Auth, Folder);
    });
}

bool TUpdatePageModel::ClearCounters() const
{
    return FSession.Call(
        [](LumerixController& Lumerix, TCID Id, const QString& Auth) { Lumerix.UpdateLogClearCounter(Id, Auth); });
}

bool TUpdatePageModel::AddProject(const TUpdateProjectCfg& Cfg) const
{
    // The text is built before the call, so the lambda captures only a finished string.
    const QString Text = UpdateProjectCfgText(Cfg, kUpdateProjectAddRoot);
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.UpdateProjectAdd(Id, Auth, Text);
    });
}

bool TUpdatePageModel::SetProjectCfg(const QString& ProjectName, const TUpdateProjectCfg& Cfg) const
{
    const QString Text = UpdateProjectCfgText(Cfg, kUpdateProjectCfgRoot);
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.UpdateProjectSetCfg(Id, Auth, ProjectName, Text);
    });
}

bool TUpdatePageModel::RemoveProject(const QString& ProjectName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.UpdateProjectRemove(Id, Auth, ProjectName);
    });
}

std::optional<TUpdateProjectCfg> TUpdatePageModel::ProjectCfg(const QString& ProjectName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        const QString Text = Lumerix.UpdateProjectGetCfg(Id, Auth, ProjectName);
        // The answer is decoded inside the lambda, so the optional holds the decoded configuration
        // rather than the raw text.
        return ReadEditedAnswer(Text, QStringLiteral("UpdateProjectGetCfg"), UpdateProjectCfgFromXml);
    });
}

std::optional<TUpdateRecs> TUpdatePageModel::ProjectFiles(const QString& ProjectName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        const QString Text = Lumerix.UpdateGetProjectFiles(Id, Auth, ProjectName);
        return ReadAnswer(Text, QStringLiteral("UpdateGetProjectFiles"), UpdateProjectFilesFromXml);
    });
}

bool TUpdatePageModel::Establish(const QString& ProjectName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.UpdateProjectEstablish(Id, Auth, ProjectName);
    });
}

bool TUpdatePageModel::Install(const QString& ProjectName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.UpdateInstallVersion(Id, Auth, ProjectName);
    });
}

bool TUpdatePageModel::Restart() const
{
    return FSession.Call(
        [](LumerixController& Lumerix, TCID Id, const QString& Auth) { Lumerix.UpdateRestart(Id, Auth); });
}

std::optional<TUpdateCommonCfg> TUpdatePageModel::CommonCfg() const
{
    return FSession.Call([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        const QString Text = Lumerix.UpdateCommonGetCfg(Id, Auth);
        return ReadEditedAnswer(Text, QStringLiteral("UpdateCommonGetCfg"), UpdateCommonCfgFromXml);
    });
}

bool TUpdatePageModel::SetCommonCfg(const TUpdateCommonCfg& Cfg) const
{
    // The module settings are the replication settings type under another name, so the replication
    // writer builds their text.
    const QString Text = ReplicationCommonCfgText(Cfg);
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.UpdateCommonSetCfg(Id, Auth, Text);
    });
}
