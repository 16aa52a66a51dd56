/*
 * The group page's widget: the constructor lays out the inherited name list, account buttons and
 * application list beside a description row and a member list, and wires these controls to
 * TlxSetupGroupsModel. ShowModel copies the model into the controls after every action. While it
 * runs, FShowing is set, so the handlers ignore the changes it makes itself. A tick on a member's
 * box is sent through SendTick and, once done, applied with SetMember; its row is remembered in
 * FTickedMembers so the next ShowModel can put a refused box back. FUsersShown tells ShowModel
 * whether the member rows can stay or must be rebuilt.
 */
#include "pages/groups/TlxSetupGroups.h"

#include "console/TlxSetup.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/shared/TValueState.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

TlxSetupGroups::TlxSetupGroups(QWidget* Owner)
    : TAccountsPage(Owner,
        {QStringLiteral("Groups"), QStringLiteral("Skupiny"),
            QStringLiteral("Založit novou skupinu?"), QStringLiteral("Jméno"),
            QStringLiteral("Přidat skupinu"), QStringLiteral("Odebrat skupinu"), QStringLiteral("skupiny")})
{
    resize(861, 582);
    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);

    FUsers = NewList(this, QStringLiteral("Users"), QStringLiteral("Uživatelé"), true);
    QHBoxLayout* Buttons = NewAccountButtons();

    auto* DescriptionLbl = new QLabel(QStringLiteral("Popis"), this);
    FDescriptionEdi = new TcrComboEdit(this);
    FDescriptionEdi->setObjectName(QStringLiteral("DescriptionEdi"));
    // The description is changed only through the button's dialog (DescriptionBtnClick), never
    // typed into the field itself.
    FDescriptionEdi->SetAllowUserInput(false);
    FDescriptionChk = new TValueState(this);
    FDescriptionChk->setObjectName(QStringLiteral("DescriptionChk"));
    auto* Description = new QHBoxLayout();
    Description->addWidget(DescriptionLbl);
    Description->addWidget(FDescriptionEdi, 1);
    Description->addWidget(FDescriptionChk);

    // Column 0 holds the names over rows 0 and 1 with the buttons below them, column 1 the
    // applications over all three rows, and column 2 the description row above the members; the
    // stretches 1:1:2 give the member column half the width.
    Layout->addWidget(FNames, 0, 0, 2, 1);
    Layout->addLayout(Buttons, 2, 0);
    Layout->addWidget(FApps, 0, 1, 3, 1);
    Layout->addLayout(Description, 0, 2);
    Layout->addWidget(FUsers, 1, 2, 2, 1);
    Layout->setColumnStretch(0, 1);
    Layout->setColumnStretch(1, 1);
    Layout->setColumnStretch(2, 2);
    Layout->setRowStretch(1, 1);  // the description keeps its height, the lists take the rest

    // Rows are looked up in the model by index; the bound check covers a page without a model and
    // a list whose rows are not yet rebuilt after the model changed.
    FUsers->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        const int Row = RowOf(*FUsers, Node);
        if (FModel && Row >= 0 && Row < Model()->Users().size())
            Text = Model()->Users()[Row].UserName;
    };
    // The focus is kept by name, not by row, so that RefocusRow can find the same member after a
    // reread has reordered the list.
    FUsers->OnFocusChanged = [this](TVtNode Node, int) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FUsers, Node);
        FFocusedMember = Row >= 0 && Row < Model()->Users().size() ? Model()->Users()[Row].UserName
                                                                   : QString();
    };
    FUsers->Store().OnChecked = [this](TVtNode Node) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FUsers, Node);
        if (Row < 0 || Row >= Model()->Users().size())
            return;
        // The row is recorded before the call, so whatever the server answers, the next ShowModel
        // sets this box from the model's state.
        FTickedMembers.push_back(Row);
        // The box shows the tick at once; a refused one goes back once the server said so. On
        // the member, the group and the applications shown under the tick, by name.
        const bool Ticked = IsChecked(FUsers->Store().CheckState(Node));
        // Group, applications and member are captured now: if the focus or the selection changed
        // before the action runs, SetMember finds them not shown and does nothing.
        const QString Group = Model()->FocusedGroup();
        const QStringList LicNames = Model()->SelectedLicNames();
        const QString UserName = Model()->Users()[Row].UserName;
        SendTick(TickName(Ticked, QStringLiteral("člena „%1“ (aplikace %2)").arg(UserName, LicNames.join(QStringLiteral(", "))),
                     QStringLiteral("skupiny"), Group),
            [this, Group, LicNames, UserName, State = Ticked ? TlxSetupGroupsModel::msTicked : TlxSetupGroupsModel::msUnticked] {
                Model()->SetMember(Group, LicNames, UserName, State);
            });
    };
    FDescriptionEdi->OnButtonClick
        = [this](QObject*) { PageAction([this] { DescriptionBtnClick(); }); };
    FDescriptionChk->OnClick = [this](QObject*) {
        if (FModel)
            Model()->DescriptionChkClick();
        ShowModel();
    };
    ShowModel();
}

TlxSetupGroups::~TlxSetupGroups() = default;

TlxSetupGroupsModel* TlxSetupGroups::Model() const
{
    return static_cast<TlxSetupGroupsModel*>(FModel.get());
}

std::unique_ptr<TAccountsModel> TlxSetupGroups::NewModel()
{
    return std::make_unique<TlxSetupGroupsModel>(lxSetup->Session());
}

void TlxSetupGroups::ShowModel()
{
    FShowing = true;
    ShowAccounts();
    const TlxSetupGroupsModel* Model = this->Model();

    const auto BoxOf = [Model](int Row) { return TlxSetupGroupsModel::BoxOf(Model->Users()[Row].State); };
    // The members are filled anew only when they were read anew; otherwise only the boxes the
    // user ticked since take the model's state (a refused tick goes back), so that a tick in a
    // list at its bound touches its own row alone.
    TVtNodeStore& Users = FUsers->Store();
    // This is the partial path: the model has neither reread nor cleared the members, and the row
    // count agrees. Example: the user ticks row 3, the server refuses, the member stays
    // msUnticked, and only row 3's box is reset here.
    if (Model && Model->UsersRead() == FUsersShown && Users.RootNodeCount() == std::uint32_t(Model->Users().size())) {
        // std::exchange empties FTickedMembers while its former rows are walked, so each tick is
        // reset only once.
        for (const int Row : std::exchange(FTickedMembers, {}))
            if (Row < Model->Users().size())
                Users.SetCheckStateDirect(Users.Child(TVtNode(), std::uint32_t(Row)), BoxOf(Row));
    } else {
        FTickedMembers.clear();
        FUsersShown = Model ? Model->UsersRead() : 0;
        // The rows made with the members off the window's thread are taken whole; the former
        // ones are freed with the next read.
        TlxSetupGroupsModel* Keeper = this->Model();
        // TakeUserRows gives the made rows once; a second ShowModel of the same read finds none
        // and builds them below instead.
        std::unique_ptr<TVtNodeStore> Rows = Keeper ? Keeper->TakeUserRows() : nullptr;
        if (Rows && Rows->RootNodeCount() == std::uint32_t(Model->Users().size())) {
            // After TakeNodes, the store handed to FreeLater holds the list's former rows, so they
            // too are freed with the next read, off the window's thread.
            Users.TakeNodes(*Rows);
            Keeper->FreeLater(std::move(Rows));
        } else {
            if (Keeper && Users.TotalCount() > 0) {
                auto Former = std::make_unique<TVtNodeStore>();
                Users.TakeNodes(*Former);
                Keeper->FreeLater(std::move(Former));
            }
            // This is the fallback on the window's thread: the rows are cleared, then one row is
            // made per member, each box set from its member's state.
            FUsers->Clear();
            FUsers->SetRootNodeCount(Model ? std::uint32_t(Model->Users().size()) : 0);
            Users.SetChildChecks(TVtNode(), ctTriStateCheckBox, [&](std::uint32_t Row) { return BoxOf(int(Row)); });
        }
        if (Model)
            RefocusRow(*FUsers, FFocusedMember, [Model](int Row) { return Model->Users()[Row].UserName; });
    }
    FUsers->setEnabled(Model && Model->UsersEnabled());

    FDescriptionEdi->setText(Model ? Model->Description() : QString());
    FDescriptionEdi->setEnabled(Model && Model->DescriptionEnabled());
    FDescriptionChk->SetEquivalent(!Model || Model->DescriptionChk().Equivalent);
    FDescriptionChk->SetEnabled(Model && Model->DescriptionChk().Enabled);
    FDescriptionChk->SetChanged(Model && Model->DescriptionChk().Changed);
    UpdateAccountButtons();
    FShowing = false;
}

void TlxSetupGroups::DescriptionBtnClick()
{
    if (!FModel)
        return;
    // The dialog starts from the shown description; a cancel leaves everything as it was.
    QString Text = Model()->Description();
    if (!TInputEditDlg::Execute(QStringLiteral("Změna popisu skupin"), QStringLiteral("Popis"), 300,
            Text, 0, {ipRequired}))
        return;
    // When the change is refused, the model keeps its description and ShowModel shows that one.
    Model()->ChangeDescription(Text);
    ShowModel();
}
