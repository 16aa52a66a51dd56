#pragma once
#include "foundation/Version.h"
#include "pages/sync/SyncTypes.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

class TlxSession;

// The partner list of the synchronisation servers dialog, without the dialog.

enum TSyncServerColumn {
    sscMode,
    sscId,
    sscName,
    sscVersion,
    sscLastAction,
    sscErrors,
    sscWarnings,
    sscLastContact,
    sscConnectTime,
    sscEstablishTime,
    sscPingInterval,
    sscEstablish,
    sscComment,
    sscColumnCount
};
inline const std::array<QString, sscColumnCount> SyncServerColumnHeaders = {QStringLiteral("Mód"),
    QStringLiteral("Id"), QStringLiteral("Jméno"), QStringLiteral("Verze"),
    QStringLiteral("Poslední akce"), QStringLiteral("Chyby"), QStringLiteral("Varování"),
    QStringLiteral("Naposledy připojeno"), QStringLiteral("Přihlášeno"), QStringLiteral("Zahájeno"),
    QStringLiteral("Interval připojování"), QStringLiteral("ID sdílení"), QStringLiteral("Poznámka")};

// The oldest partner version that is not drawn red.
inline constexpr TVersion kSyncOldestGoodVersion {21, 3};

// A cell's text; "Naposledy připojeno" is measured on the server's clock (ServerTime). A mode
// outside the table shows its number in brackets and no picture.
QString SyncServerCellText(TSyncServerInfo& Server, int Column, TDateTime ServerTime);
int SyncServerCellImage(const TSyncServerInfo& Server, int Column);
// Red for a version below 3.21 and for errors of the last day, blue for warnings of the last
// day (measured at Now, the console's clock); none otherwise.
std::optional<QColor> SyncServerCellColor(const TSyncServerInfo& Server, int Column, TDateTime Now);

// Whether disconnect, remove and establish apply: a partner is focused, the project is a server
// project and the partner is not itself a synchronisation server.
bool SyncServerActionsEnabled(const TSyncProjectCfg& Cfg, const TSyncServerInfo* Focused);

// The partners of a project as the server lists them, and its clock then.
struct TSyncServersAnswer
{
    TSyncServersInfo Servers;
    TDateTime ServerTime;  // the console's clock when the answer has none
};

// The calls of the servers dialog. Each throws when the call fails. Main thread.
class TSyncServersModel
{
public:
    // Session is borrowed and must outlive the model.
    TSyncServersModel(const TlxSession& Session, QString ProjectName);

    TSyncServersAnswer Load() const;
    void Disconnect(std::uint32_t ServerId) const;
    void Delete(std::uint32_t ServerId) const;
    void Establish(std::uint32_t ServerId) const;

private:
    const TlxSession& FSession;
    QString FProjectName;
};
