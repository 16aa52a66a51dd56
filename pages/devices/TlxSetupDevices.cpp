#include "pages/devices/TlxSetupDevices.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/Tokens.h"
#include "pages/devices/TlxSetupDevicesModel.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/PageLists.h"
#include "pages/shared/PageParts.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "platform/vtree/VtNodeStore.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <utility>

namespace {

using TModel = TlxSetupDevicesModel;

// Updates of a tree between the guard's construction and its end.
class TTreeUpdate
{
public:
    explicit TTreeUpdate(TcrTreeView& Tree)
        : FTree(Tree)
    {
        FTree.BeginUpdate();
    }
    ~TTreeUpdate() { FTree.EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TcrTreeView& FTree;
};

// Typing searches in every column; the device's number, name and user and its first and last
// connection sort the list.
constexpr TListColumn kColumns[TModel::kColumnCount] = {
    {.Caption = "Stav", .Width = 30, .IncSearch = ismText},
    {.Caption = "Číslo", .Width = 120, .Values = cvDeviceId, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Jméno zařízení", .Width = 120, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Uživatel ", .Width = 120, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Založeno", .Width = 120, .Values = cvDateTime, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Poslední připojení", .Width = 120, .Values = cvDateTime, .Sortable = true, .IncSearch = ismText},
    {.Caption = "IP adresa", .Width = 120, .IncSearch = ismText},
    {.Caption = "Verze aplikace", .Width = 240, .IncSearch = ismText},
    {.Caption = "Sestaveno", .Width = 120, .Values = cvDateTime, .IncSearch = ismText},
    {.Caption = "Operační systém", .Width = 240, .IncSearch = ismText},
    {.Caption = "Model", .Width = 240, .IncSearch = ismText},
};

}  // namespace

TlxSetupDevices::TlxSetupDevices(QWidget* Owner)
    : TPortableApplicationPage(Owner)
{
    FTopRow->addStretch();
    BuildTree();
    FPageLayout->addWidget(FTree, 1);

    auto* InfoPnl = new QFrame(this);
    InfoPnl->setObjectName(QStringLiteral("InfoPnl"));
    InfoPnl->setFixedHeight(42);
    auto* Info = new QHBoxLayout(InfoPnl);
    Info->setContentsMargins(4, 4, 4, 4);
    FActiveDevicesCountEdi = new QLabel(InfoPnl);
    FActiveDevicesCountEdi->setObjectName(QStringLiteral("ActiveDevicesCountEdi"));
    FActiveDevicesCountEdi->setTextFormat(Qt::PlainText);
    FOnBtn = ImageButton(InfoPnl, "OnBtn", QStringLiteral("Povolit"),
        QStringLiteral("Povolit přihlašování z mobilního zařízení"), 199);
    FOffBtn = ImageButton(InfoPnl, "OffBtn", QStringLiteral("Zakázat"),
        QStringLiteral("Zakázat přihlášení z mobilního zařízení"), 202);
    FUserLockBtn = ImageButton(InfoPnl, "UserLockBtn", QStringLiteral("Zámek uživatele"),
        QStringLiteral("Povolit / zakázat změnu uživatele pro mobilní zařízení"), 279);
    FDeleteBtn = ImageButton(InfoPnl, "DeleteBtn", QStringLiteral("Odebrat"),
        QStringLiteral("Odebrat účet pro mobilní zařízení"), 155);
    Info->addWidget(FActiveDevicesCountEdi, 1);
    for (QPushButton* Button : {FOnBtn, FOffBtn, FUserLockBtn, FDeleteBtn})
        Info->addWidget(Button);
    FPageLayout->addWidget(InfoPnl);

    ActOnClick(FOnBtn, this, &TlxSetupDevices::OnBtnClick);
    ActOnClick(FOffBtn, this, &TlxSetupDevices::OffBtnClick);
    ActOnClick(FUserLockBtn, this, &TlxSetupDevices::UserLockBtnClick);
    ActOnClick(FDeleteBtn, this, &TlxSetupDevices::DeleteBtnClick);
    UpdateButtons();
}

void TlxSetupDevices::BuildTree()
{
    CreateTree();
    FTree->Store().SetNodeDataType<TDeviceRec>();

    TcrTreeViewHeader& Header = FTree->Header();
    Header.Images = SharedImage;
    AddListColumns(*FTree, kColumns);
    Header.SetMainColumn(TModel::dcDeviceId);
    Header.SetSortColumn(TModel::dcDeviceId);

    TVtTreeOptions Options = FTree->TreeOptions();
    Options.AutoOptions.Include(toAutoSort);
    Options.MiscOptions.Exclude(toEditOnClick);
    Options.PaintOptions = {toShowDropmark, toHideFocusRect};
    Options.SelectionOptions = {toFullRowSelect};
    FTree->SetTreeOptions(Options);
    FTree->IncrementalSearch = isAll;

    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = TModel::CellText(Device(Node), Column);
    };
    FTree->OnGetImageIndex
        = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Index) {
              if (Kind == ikNormal || Kind == ikSelected)
                  Index = TModel::CellImage(Device(Node), Column);
          };
    FTree->Store().OnCompareNodes = [this](TVtNode Left, TVtNode Right, int Column) {
        return TModel::Compare(Device(Left), Device(Right), Column);
    };
    // At the list's bound a new order is found off the window's thread.
    FTree->OnOrderOffThread = [this](int Column, TVtSortDirection Direction) {
        return FTree->OrderOfRecords<TDeviceRec>(Column, Direction, &TModel::Compare);
    };
    FTree->OnGetNodeName = [this](TVtNode Node, QString& Name) { Name = Device(Node).DeviceId; };
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    Header.OnHeaderClick = [this](int Column, Qt::MouseButton Button, Qt::KeyboardModifiers) {
        HeaderClick(Column, Button);
    };
}

TDeviceRec& TlxSetupDevices::Device(TVtNode Node) const
{
    return FTree->NodeData<TDeviceRec>(Node);
}

void TlxSetupDevices::DoOnShow()
{
    LoadApplications();
    LoadDevices();
    UpdateButtons();
}

void TlxSetupDevices::LoadApplications()
{
    // Filling the list must not run the change handler for every item.
    const QSignalBlocker Blocker(FLicencesEdi);
    FLicencesEdi->clear();
    const TlxSession* Session = LiveSession();
    if (!Session || !Session->Connected()) {
        FLicencesEdi->setEnabled(false);
        return;
    }
    FLicencesEdi->setEnabled(true);
    if (OfferApplications(*Session))
        FLicencesEdi->setEnabled(!FActiveLicName.isEmpty());
}

void TlxSetupDevices::LoadDevices()
{
    const TlxSession* Session = LiveSession();
    FConnected = Session && Session->Connected();
    if (!FConnected || FActiveLicName.isEmpty()) {
        ClearRows();
        FTree->setEnabled(false);
        return;
    }
    ClearRows();
    // The list comes read and sorted by the header's order: the rows take it as it stands.
    const TcrTreeViewHeader& Header = FTree->Header();
    const int Column = Header.SortColumn();
    const TVtSortDirection Direction = Header.SortDirection();
    std::optional<TModel::TDeviceList> List = TModel(*Session).LoadDevices(FActiveLicName, Column, Direction);
    if (!List)
        return;
    // The rows of a list at its bound take long to make: they are made, and the allowed devices
    // counted, in a store of their own off the window's thread, and the tree takes them whole.
    struct TRows
    {
        std::unique_ptr<TVtNodeStore> Nodes;
        int Allowed = 0;
    };
    std::optional<TRows> Rows;
    TlxSetup::Guarded([&] {
        Rows = AwaitOffThread([Devices = std::exchange(List->Devices, {})]() mutable {
            TRows Made {std::make_unique<TVtNodeStore>(), TModel::AllowedCount(Devices)};
            TVtNodeStore& Nodes = *Made.Nodes;
            Nodes.SetNodeDataType<TDeviceRec>();
            Nodes.SetRootNodeCount(std::uint32_t(Devices.size()));
            TVtNode Node = Nodes.GetFirstChild(TVtNode());
            for (TDeviceRec& Record : Devices) {
                Nodes.NodeData<TDeviceRec>(Node) = std::move(Record);
                Node = Nodes.GetNextSibling(Node);
            }
            return Made;
        });
    });
    if (!Rows)
        return;
    {
        const TTreeUpdate Update(*FTree);
        FMaxPortableDevices = List->MaxPortableDevices;
        FAllowed = Rows->Allowed;
        FTree->Store().TakeNodes(*Rows->Nodes);
        // A header click while the list was read asked for another order.
        if (Header.SortColumn() >= 0 && (Header.SortColumn() != Column || Header.SortDirection() != Direction))
            FTree->SortByHeader();
        FTree->setEnabled(true);
    }
    FreeRows(std::move(Rows->Nodes));
}

void TlxSetupDevices::ClearRows()
{
    if (FTree->Store().TotalCount() == 0)
        return;
    auto Former = std::make_unique<TVtNodeStore>();
    Former->SetNodeDataType<TDeviceRec>();
    FAllowed = 0;
    FTree->Store().TakeNodes(*Former);
    FreeRows(std::move(Former));
}

void TlxSetupDevices::FreeRows(std::unique_ptr<TVtNodeStore> Former)
{
    TlxSetup::Guarded([&] { AwaitOffThread([Former = std::move(Former)]() mutable { Former.reset(); }); });
}

void TlxSetupDevices::UpdateButtons()
{
    const TVtNode Focused = FTree->FocusedNode();
    const TModel::TButtons Buttons = TModel::Buttons(Focused ? &Device(Focused) : nullptr);
    FOnBtn->setEnabled(Buttons.On);
    FOffBtn->setEnabled(Buttons.Off);
    FUserLockBtn->setEnabled(Buttons.UserLock);
    FDeleteBtn->setEnabled(Buttons.Delete);

    const TModel::TCountLabel Label = TModel::CountLabel(FAllowed, FMaxPortableDevices);
    FActiveDevicesCountEdi->setText(Label.Text);
    SetTextColor(*FActiveDevicesCountEdi, Label.OverLimit ? Qt::red : Qt::black);
}

void TlxSetupDevices::LicencesEdiChange()
{
    FActiveLicName = FLicencesEdi->currentText();
    LoadDevices();
    UpdateButtons();
}

void TlxSetupDevices::SetFocusedState(TDeviceState State)
{
    const TVtNode Focused = FTree->FocusedNode();
    const TlxSession* Session = LiveSession();
    if (!Focused || !Session)
        return;
    const QString DeviceId = Device(Focused).DeviceId;
    if (!TModel(*Session).SetState(FActiveLicName, DeviceId, State))
        return;
    // The row is looked up anew by its device: no node is kept across a wait (the tick does not
    // load the list while the page's own action runs, but nothing holds the node meanwhile).
    const TVtNode Changed = FindDevice(DeviceId);
    if (!Changed)
        return;
    FAllowed += (State == dsOn) - (Device(Changed).State == dsOn);
    Device(Changed).State = State;
    FTree->InvalidateNode(Changed);
    UpdateButtons();
}

void TlxSetupDevices::OnBtnClick()
{
    SetFocusedState(dsOn);
}

void TlxSetupDevices::OffBtnClick()
{
    SetFocusedState(dsOff);
}

void TlxSetupDevices::UserLockBtnClick()
{
    const TVtNode Focused = FTree->FocusedNode();
    const TlxSession* Session = LiveSession();
    if (!Focused || !Session)
        return;
    const QString DeviceId = Device(Focused).DeviceId;
    const bool Locked = !Device(Focused).UserLock;
    if (!TModel(*Session).SetUserLock(FActiveLicName, DeviceId, Locked))
        return;
    // The row is looked up anew by its device: no node is kept across a wait (the tick does not
    // load the list while the page's own action runs, but nothing holds the node meanwhile).
    const TVtNode Changed = FindDevice(DeviceId);
    if (!Changed)
        return;
    Device(Changed).UserLock = Locked;
    FTree->InvalidateNode(Changed);
    UpdateButtons();
}

void TlxSetupDevices::DeleteBtnClick()
{
    TVtNode Focused = FTree->FocusedNode();
    if (!Focused || !LiveSession())
        return;
    const QString LicName = FActiveLicName;
    const QString DeviceId = Device(Focused).DeviceId;
    // The identifier comes from the server: shown as it stands, never read as markup.
    if (!MessageQuestion(
            "Odebrat zařízení " + MessageText(DeviceId) + "?"))
        return;
    // No node is kept across the question: the row is looked up anew by its device, and the
    // device is not removed when it is no longer shown or the session has gone.
    Focused = FindDevice(DeviceId);
    const TlxSession* Session = LiveSession();
    if (!Focused || !Session || FActiveLicName != LicName)
        return;
    if (!TModel(*Session).Delete(LicName, DeviceId))
        return;
    Focused = FindDevice(DeviceId);
    if (!Focused)
        return;
    FTree->SetFocusedNode(FTree->Store().GetNextSibling(Focused));
    FAllowed -= Device(Focused).State == dsOn;
    FTree->DeleteNode(Focused);
    if (!FTree->FocusedNode())
        FTree->SetFocusedNode(FTree->Store().GetLast());
    UpdateButtons();
}

TVtNode TlxSetupDevices::FindDevice(const QString& DeviceId) const
{
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node))
        if (Device(Node).DeviceId == DeviceId)
            return Node;
    return TVtNode();
}

void TlxSetupDevices::HeaderClick(int Column, Qt::MouseButton Button)
{
    TcrTreeViewHeader& Header = FTree->Header();
    if (Button != Qt::LeftButton || !Header.IsValidColumn(Column) || !Header.Column(Column).Sortable())
        return;
    if (Column == Header.SortColumn()) {
        Header.SetSortDirection(Header.SortDirection() == sdAscending ? sdDescending : sdAscending);
        return;
    }
    Header.SetMainColumn(Column);
    Header.SetSortColumn(Column);
}
