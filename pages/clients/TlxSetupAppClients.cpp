/*
 * The page that shows the connected clients. It builds the tree view and its columns, wires the
 * view's events to the model's texts, images and comparisons, and wires the buttons to the model's
 * calls. RefreshClients, run on show, and DoOnPoll both copy the list, have the table read and the
 * merge planned on a call thread, and hand the plan to ShowClients on the window's thread.
 * ShowClients plans again when the list changed meanwhile. FHeld and FHolds keep clients with an
 * unknown call fate out of the buttons until a table asked for after the hold arrives. FUnserved
 * and FServed track a button run's progress for UnfinishedSteps.
 */
#include "pages/clients/TlxSetupAppClients.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "pages/clients/TlxClientsModel.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/PageLists.h"
#include "pages/shared/PageParts.h"
#include "platform/soap/SoapError.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The array is indexed by column number, so its entries must follow the order of TClientColumn.
constexpr TListColumn kColumns[ccColumnCount] = {
    {"Aktivní uživatel", 24},
    {"Jméno zařízení", 120},
    {"Číslo zařízení", 100, cvDeviceId},
    {"IP adresa", 120},
    {"Čas připojení", 70, cvDateTime},
    {"Jméno uživatele", 120},
    {"Čas přihlášení", 70, cvDateTime},
    {"Licence", 120},
    {"Aplikace", 120},
    {"Typ aplikace"},
    {"Verze", 200},
    {"Poslední vyzvednutí zprávy"},
};

}  // namespace

TlxSetupAppClients::TlxSetupAppClients(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    resize(830, 518);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    FClients = new TcrTreeView(this);
    FClients->setObjectName(QStringLiteral("Clients"));
    // Set before any node exists, since every NodeData<TClientNode> lookup below assumes this
    // type.
    FClients->Store().SetNodeDataType<TClientNode>();
    QFont Font(QStringLiteral("Verdana"));
    Font.setPointSize(8);
    FClients->setFont(Font);
    FClients->SetDefaultNodeHeight(19);
    QPalette Colors = FClients->palette();
    Colors.setColor(QPalette::Base, Qt::white);
    FClients->setPalette(Colors);
    TVtTreeOptions Options = FClients->TreeOptions();
    Options.AutoOptions.Include(toAutoSort);
    MakeFlatList(Options);
    // Multiple selection lets a button serve several clients in one run.
    Options.SelectionOptions.Include(toMultiSelect);
    Options.MiscOptions.Exclude(toAcceptOLEDrop);
    Options.MiscOptions.Exclude(toEditOnClick);
    FClients->SetTreeOptions(Options);
    FClients->IncrementalSearch = isAll;
    FClients->Images = SharedImage;
    FClients->StateImages = SharedImage;

    AddListColumns(*FClients, kColumns);
    TcrTreeViewHeader& Header = FClients->Header();
    // The list sorts by and searches in the columns the model sorts by.
    for (int Index = 0; Index < ccColumnCount; ++Index)
        if (TlxClientsModel::Sortable(Index)) {
            Header.Column(Index).SetSortable(true);
            Header.Column(Index).SetIncSearchMode(ismText);
        }
    Header.Images = SharedImage;
    // The list starts out sorted by device name.
    Header.SetSortColumn(ccDeviceName);
    Header.SetMainColumn(ccDeviceName);

    FClients->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = TlxClientsModel::CellText(FClients->NodeData<TClientNode>(Node), Column);
    };
    FClients->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&,
                                    int& ImageIndex) {
        if (Kind == ikNormal || Kind == ikSelected)
            ImageIndex = TlxClientsModel::CellImage(FClients->NodeData<TClientNode>(Node), Column);
    };
    // The store sorts with the same comparison that PlanMerge used, so an order planned off the
    // thread matches the order the store's own sort gives.
    FClients->Store().OnCompareNodes = [this](TVtNode Node1, TVtNode Node2, int Column) {
        return TlxClientsModel::CompareClients(
            FClients->NodeData<TClientNode>(Node1), FClients->NodeData<TClientNode>(Node2), Column);
    };
    // At the list's bound a new order is found off the window's thread.
    FClients->OnOrderOffThread = [this](int Column, TVtSortDirection Direction) {
        return FClients->OrderOfRecords<TClientNode>(Column, Direction, &TlxClientsModel::CompareClients);
    };
    FClients->OnGetNodeName = [this](TVtNode Node, QString& NodeName) {
        // A node's name is its client identifier in decimal.
        NodeName = QString::number(FClients->NodeData<TClientNode>(Node).Data.CID);
    };
    FClients->OnChange = [this](TVtNode) { UpdateButtons(); };
    Header.OnHeaderClick = [this](int Column, Qt::MouseButton Button, Qt::KeyboardModifiers) {
        ClientsHeaderClick(Column, Button);
    };
    Layout->addWidget(FClients, 1);

    auto* Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("ButtonPanel"));
    Panel->setFixedHeight(38);
    auto* Buttons = new QHBoxLayout(Panel);
    Buttons->setContentsMargins(6, 4, 6, 4);
    FSendMessageBtn = ImageButton(Panel, "SendMessageBtn", "Poslat zprávu",
        "Poslat zprávu vybraným uživatelům", 184);
    FSendHaltBtn = ImageButton(Panel, "SendHaltBtn", "Poslat ukončení",
        "Vynutit vzdálené ukončení aplikace u vybraných připojení", 185);
    FClientKickBtn = ImageButton(Panel, "ClientKickBtn", "Ukončit klienta",
        "Vynutit vzdálené ukončení aplikace u vybraných připojení", 160);
    FClearBansBtn = ImageButton(Panel, "ClearBansBtn", "Vymazat bany",
        "Vymazat všechny bany vzniklé špatným zadáním uživatelského jména nebo hesla", 39);
    for (QPushButton* Button : {FSendMessageBtn, FSendHaltBtn, FClientKickBtn, FClearBansBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    FCountEdi = new QLabel(TlxClientsModel::CountText(0), Panel);
    FCountEdi->setObjectName(QStringLiteral("CountEdi"));
    FCountEdi->setTextFormat(Qt::PlainText);
    Buttons->addWidget(FCountEdi);
    Layout->addWidget(Panel);

    // A click also refreshes the buttons, as a selection change does.
    connect(FClients, &QAbstractItemView::clicked, this, [this] { UpdateButtons(); });
    ActOnClick(FSendMessageBtn, this, &TlxSetupAppClients::SendMessageBtnClick);
    ActOnClick(FSendHaltBtn, this, &TlxSetupAppClients::SendHaltBtnClick);
    ActOnClick(FClientKickBtn, this, &TlxSetupAppClients::ClientKickBtnClick);
    ActOnClick(FClearBansBtn, this, &TlxSetupAppClients::ClearBansBtnClick);
    UpdateButtons();
}

TlxSetupAppClients::~TlxSetupAppClients() = default;

void TlxSetupAppClients::DoOnShow()
{
    RefreshClients();
    UpdateButtons();
}

void TlxSetupAppClients::DoOnUpdateControls()
{
    if (!lxSetup || !lxSetup->Connected()) {
        FClients->setEnabled(false);
        FClients->Clear();
    }
    UpdateButtons();
}

TPollFetch TlxSetupAppClients::DoOnPoll()
{
    // Returns nullptr when there is no connection.
    if (!lxSetup || !lxSetup->Connected())
        return nullptr;
    // The table is read, and its merge into the list planned, on the call thread; the window's
    // thread copies the list before and carries the plan out after.
    auto Held = std::make_shared<const TlxClientsModel::THeldClients>(TlxClientsModel::HeldClients(FClients->Store()));
    const int SortColumn = FClients->Header().SortColumn();
    const TVtSortDirection Direction = FClients->Header().SortDirection();
    // AskedAt captures FHolds at the time of asking. The outer function runs on the call thread
    // and returns the function that the window's thread runs.
    return [this, AskedAt = FHolds, Held = std::move(Held), SortColumn, Direction](
               LumerixController& Lumerix, TCID Id, const QString& Auth) -> TPollApply {
        try {
            // Reading the table and planning both happen here on the call thread; only the plan
            // crosses back to the window's thread.
            auto Merge = std::make_shared<TlxClientsModel::TClientsMerge>(TlxClientsModel::PlanMerge(
                Held->Records, TlxClientsModel::ClientTableFromXml(Lumerix.ClientDataTable(Id, Auth)),
                SortColumn, Direction));
            return [this, Held, Merge, AskedAt] {
                ShowClients(*Held, std::move(*Merge), AskedAt);
                UpdateButtons();
            };
        } catch (const ECallDropped&) {
            throw;
        } catch (const std::exception& Error) {
            // The message text is built here on the call thread, and the returned function
            // captures only that text.
            return [this, Failure = MessageText(Error)] {
                ShowClientsFailure(Failure);
                UpdateButtons();
            };
        }
    };
}

void TlxSetupAppClients::LoadConfiguration(TCustomIniFile& Cfg)
{
    // The header layout is stored under the class name.
    FClients->LoadHeaderLayout(Cfg, ClassName());
}

void TlxSetupAppClients::SaveConfiguration(TCustomIniFile& Cfg)
{
    FClients->SaveHeaderLayout(Cfg, ClassName());
}

void TlxSetupAppClients::RefreshClients()
{
    if (!lxSetup || !lxSetup->Connected()) {
        FClients->setEnabled(false);
        FClients->Clear();
        return;
    }
    // Shared so that the copy stays alive for the call thread while it plans.
    const auto Held = std::make_shared<const TlxClientsModel::THeldClients>(TlxClientsModel::HeldClients(FClients->Store()));
    TlxClientsModel::TClientsMerge Merge;
    try {
        const TlxClientsModel Model(lxSetup->Session());
        Merge = Model.LoadClientMerge(Held, FClients->Header().SortColumn(), FClients->Header().SortDirection());
    } catch (const ECallDropped&) {
        // The page was left: the next showing reads the table.
        throw;
    } catch (const std::exception& Error) {
        ShowClientsFailure(MessageText(Error));
        return;
    }
    // FHolds is read when the plan has arrived.
    ShowClients(*Held, std::move(Merge), FHolds);
}

void TlxSetupAppClients::ShowClients(
    const TlxClientsModel::THeldClients& Held, TlxClientsModel::TClientsMerge&& Merge, quint64 AskedAt)
{
    // FHeld is cleared only when no hold happened since the table was asked for. For example, if
    // FHolds was 4 when asked and a kick of unknown fate raised it to 5 before the answer, the
    // held client stays held.
    if (AskedAt == FHolds)
        FHeld.clear();
    try {
        // The merge resets no view: the list keeps its scroll position, so that at its top it
        // shows a client that arrives and sorts first. A list changed since it was copied (a
        // new order chosen meanwhile) takes the table the plan makes of the copy, planned again
        // off the window's thread from a new copy; the third time, here.
        TVtNodeStore& Nodes = FClients->Store();
        const TlxClientsModel::THeldClients* Copy = &Held;
        std::shared_ptr<const TlxClientsModel::THeldClients> Again;
        // At most two plans are made again off the thread. The third attempt merges directly,
        // which cannot be rejected.
        for (int Attempt = 1;; ++Attempt) {
            const int SortColumn = FClients->Header().SortColumn();
            const TVtSortDirection Direction = FClients->Header().SortDirection();
            // The optional tests true whenever it holds a value, even false, so this breaks on any
            // applied plan and loops only on nullopt.
            if (TlxClientsModel::ApplyMerge(Nodes, *Copy, std::move(Merge), SortColumn, Direction))
                break;
            // Merge is still intact after a rejection, so the table it would have made of the old
            // copy can be rebuilt.
            std::vector<TClientNode> Table = TlxClientsModel::MergedTable(*Copy, Merge);
            if (Attempt == 3) {
                TlxClientsModel::MergeClients(Nodes, Table, SortColumn, Direction);
                break;
            }
            Again = std::make_shared<const TlxClientsModel::THeldClients>(TlxClientsModel::HeldClients(Nodes));
            // The new plan is made off the thread through AwaitOffThread, from a new copy of the
            // list and the rebuilt table.
            Merge = AwaitOffThread([Again, Table = std::move(Table), SortColumn, Direction] {
                return TlxClientsModel::PlanMerge(Again->Records, Table, SortColumn, Direction);
            });
            Copy = Again.get();
        }
        FClients->setEnabled(true);
        FCountEdi->setText(TlxClientsModel::CountText(int(FClients->RootNodeCount())));
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        ShowClientsFailure(MessageText(Error));
    }
}

void TlxSetupAppClients::ShowClientsFailure(const TMarkup& Failure)
{
    // The count is set before the list is cleared, so it shows how many clients were listed when
    // the failure came.
    FCountEdi->setText(TlxClientsModel::CountText(int(FClients->RootNodeCount())));
    MessageError(Failure);
    FClients->setEnabled(false);
    FClients->Clear();
}

void TlxSetupAppClients::UpdateButtons()
{
    const std::vector<TCID> Selected = SelectedClients();
    // Buttons are enabled only for a selection that is not empty and contains no held client. The
    // bans button is not touched here.
    const bool Offered = !Selected.empty()
        && std::none_of(Selected.cbegin(), Selected.cend(), [this](TCID Id) { return FHeld.contains(Id); });
    FSendMessageBtn->setEnabled(Offered);
    FSendHaltBtn->setEnabled(Offered);
    FClientKickBtn->setEnabled(Offered);
}

void TlxSetupAppClients::Hold(const std::optional<TCID>& FateUnknown)
{
    // Only a call of unknown fate holds its client. Raising FHolds keeps tables asked for earlier
    // from releasing it.
    if (FateUnknown) {
        FHeld.insert(*FateUnknown);
        ++FHolds;
    }
    UpdateButtons();
}

std::vector<TCID> TlxSetupAppClients::SelectedClients() const
{
    std::vector<TCID> Ids;
    for (const TVtNode Node : FClients->Selection())
        Ids.push_back(FClients->NodeData<TClientNode>(Node).Data.CID);
    return Ids;
}

void TlxSetupAppClients::ClientsHeaderClick(int Column, Qt::MouseButton Button)
{
    TcrTreeViewHeader& Header = FClients->Header();
    // Only a left click on a valid column other than the current sort column changes the sort.
    if (Button != Qt::LeftButton || Column == Header.SortColumn() || !Header.IsValidColumn(Column))
        return;
    Header.SetMainColumn(Column);
    Header.SetSortColumn(Column);
}

void TlxSetupAppClients::SendMessageBtnClick()
{
    QString Text;
    if (!TInputEditDlg::Execute(QStringLiteral("Poslat zprávu"), QStringLiteral("Text"), 200, 60,
            Text, TInputParams {ipRequired}))
        return;
    Serve(QStringLiteral("zpráva pro klienta"), [&Text](const TlxClientsModel& Model, const std::vector<TCID>& Clients) {
        return Model.SendMessage(Clients, Text);
    });
}

void TlxSetupAppClients::SendHaltBtnClick()
{
    if (!MessageQuestion("Vynutit vzdálené ukončení běhu aplikace?"))
        return;
    Serve(QStringLiteral("ukončení klienta"), [](const TlxClientsModel& Model, const std::vector<TCID>& Clients) {
        return Model.SendHalt(Clients);
    });
}

void TlxSetupAppClients::ClientKickBtnClick()
{
    if (!MessageQuestion("Ukončit spojení s klientem?"))
        return;
    Serve(QStringLiteral("odpojení klienta"), [](const TlxClientsModel& Model, const std::vector<TCID>& Clients) {
        return Model.Kick(Clients);
    });
}

void TlxSetupAppClients::Serve(const QString& What,
    const std::function<TlxClientsModel::TServed(const TlxClientsModel&, const std::vector<TCID>&)>& Run)
{
    if (!lxSetup)
        return;
    std::vector<TCID> Clients;
    FUnserved.clear();
    FServed = 0;
    // FUnserved follows the same selection order as Clients, which is the order in which OnServed
    // reports them. Each label reads What „User“ na „Device“, or What „Device“ when no user is
    // logged in.
    for (const TVtNode Node : FClients->Selection()) {
        const TClientNode& Client = FClients->NodeData<TClientNode>(Node);
        const QString User = TlxClientsModel::CellText(Client, ccUserName);
        const QString Device = TlxClientsModel::CellText(Client, ccDeviceName);
        Clients.push_back(Client.Data.CID);
        FUnserved.emplace_back(Client.Data.CID,
            QStringLiteral("%1 „%2“").arg(What, User.isEmpty() ? Device : User + QStringLiteral("“ na „") + Device));
    }
    // Clears the progress when the run ends, even when it ends by a throw, so UnfinishedSteps is
    // empty outside a run.
    const auto Ended = qScopeGuard([this] {
        FUnserved.clear();
        FServed = 0;
    });
    TlxClientsModel Model(lxSetup->Session());
    // The clients are served in the order listed: each one served is the next of the list, so
    // that the run costs the same for each of them whatever their number.
    Model.OnServed = [this](TCID Client) {
        // Moves on only when the served client is the next one expected; any other client leaves
        // FServed where it is.
        if (FServed < FUnserved.size() && FUnserved[FServed].first == Client)
            ++FServed;
    };
    // A client of unknown fate is held, and the buttons are refreshed in either case.
    Hold(Run(Model, Clients).FateUnknown);
}

QStringList TlxSetupAppClients::UnfinishedSteps() const
{
    QStringList Names;
    // Lists the labels from the first client not yet served onward, which are the failed client
    // and all those after it.
    for (std::size_t Index = FServed; Index < FUnserved.size(); ++Index)
        Names.append(FUnserved[Index].second);
    return Names;
}

void TlxSetupAppClients::ClearBansBtnClick()
{
    if (lxSetup)
        TlxClientsModel(lxSetup->Session()).ClearBans();
}
