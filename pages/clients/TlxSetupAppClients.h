#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "console/soap/AscTypes.h"
#include "foundation/Markup.h"
#include "pages/clients/TlxClientsModel.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class TcrTreeView;
struct TClientNode;

// The page "Připojení klienti": the client applications connected to the server, refreshed on
// every showing and every tick while the page is active. The refresh merges the server's table
// into the list by client identifier, so selection, focus and scroll position survive it; the
// buttons send a message or a shutdown request to the selected clients, end their connections,
// and clear the server's login bans. A client whose message, shutdown request or kick is of
// unknown fate (its answer was lost) is offered none of the three again until a refresh asked
// after it shows the list: a second kick may end whatever the client has become since.
class TlxSetupAppClients : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupAppClients";

    explicit TlxSetupAppClients(QWidget* Owner = nullptr);
    ~TlxSetupAppClients() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Připojení klienti"); }
    void DoOnShow() override;
    // Empties the list while not connected; the connected clients come with the poll.
    void DoOnUpdateControls() override;
    // The client table, once a second.
    TPollFetch DoOnPoll() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    TcrTreeView* Clients() const { return FClients; }
    // The clients that the message, halt or kick under way has not served yet, by name.
    QStringList UnfinishedSteps() const override;

private:
    // Reads the server's table into the list; empties and disables the list while not connected
    // or after a failure (shown with MessageError).
    void RefreshClients();
    // The list after the client table was read and its merge planned against Held, a copy of
    // the list (Merge), or could not be (Failure). A table asked for when the holds were AskedAt
    // (FHolds) releases them unless a client was held since.
    void ShowClients(const TlxClientsModel::THeldClients& Held, TlxClientsModel::TClientsMerge&& Merge, quint64 AskedAt);
    void ShowClientsFailure(const TMarkup& Failure);
    void UpdateButtons();
    // Holds the client whose action's fate is unknown (none: nothing to hold).
    void Hold(const std::optional<TCID>& FateUnknown);
    // The client identifiers of the selected nodes, in list order.
    std::vector<TCID> SelectedClients() const;
    // Serves the selected clients with Run (a button's calls), each named What and the client
    // while it is not served yet, and holds the one of unknown fate.
    void Serve(const QString& What,
        const std::function<TlxClientsModel::TServed(const TlxClientsModel&, const std::vector<TCID>&)>& Run);
    void ClientsHeaderClick(int Column, Qt::MouseButton Button);
    void SendMessageBtnClick();
    void SendHaltBtnClick();
    void ClientKickBtnClick();
    void ClearBansBtnClick();

    TcrTreeView* FClients = nullptr;
    QLabel* FCountEdi = nullptr;
    QPushButton* FSendMessageBtn = nullptr;
    QPushButton* FSendHaltBtn = nullptr;
    QPushButton* FClientKickBtn = nullptr;
    QPushButton* FClearBansBtn = nullptr;
    QSet<TCID> FHeld;  // the clients of unknown fate, offered no action until a refresh shows them
    quint64 FHolds = 0;  // how often a client was held
    // The clients of the action under way with their names, in the order it serves them; those
    // before FServed have been served.
    std::vector<std::pair<TCID, QString>> FUnserved;
    std::size_t FServed = 0;
};
