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

namespace {

TcrTreeView* NewList(QWidget* Parent, const QString& Name, const QString& Caption, bool MultiSelect)
{
    auto* Tree = new TcrTreeView(Parent);
    Tree->setObjectName(Name);
    TVtTreeOptions Options = Tree->TreeOptions();
    Options.SelectionOptions.Include(toFullRowSelect);
    if (MultiSelect)
        Options.SelectionOptions.Include(toMultiSelect);
    Options.MiscOptions.Include(toCheckSupport);
    Tree->SetTreeOptions(Options);
    Tree->Header().AddColumn().SetText(Caption);
    TVtHeaderOptions HeaderOptions = Tree->Header().Options();
    HeaderOptions.Include(hoVisible);
    HeaderOptions.Include(hoAutoResize);
    Tree->Header().SetOptions(HeaderOptions);
    Tree->Header().SetAutoSizeIndex(0);
    return Tree;
}

int RowOf(TcrTreeView& Tree, TVtNode Node)
{
    return Node ? int(Tree.Store().Index(Node)) : -1;
}

}  // namespace

TlxSetupGroups::TlxSetupGroups(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    resize(861, 582);
    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);

    FGroups = NewList(this, QStringLiteral("Groups"), QStringLiteral("Skupiny"), false);
    FApps = NewList(this, QStringLiteral("Apps"), QStringLiteral("Aplikace"), true);
    FUsers = NewList(this, QStringLiteral("Users"), QStringLiteral("Uživatelé"), true);

    FAddBtn = new QPushButton(QStringLiteral("Přidat"), this);
    FAddBtn->setObjectName(QStringLiteral("AddBtn"));
    FAddBtn->setToolTip(QStringLiteral("Přidat skupinu"));
    FDeleteBtn = new QPushButton(QStringLiteral("Odebrat"), this);
    FDeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    FDeleteBtn->setToolTip(QStringLiteral("Odebrat skupinu"));
    auto* Buttons = new QHBoxLayout();
    Buttons->addWidget(FAddBtn);
    Buttons->addWidget(FDeleteBtn);
    Buttons->addStretch();

    auto* DescriptionLbl = new QLabel(QStringLiteral("Popis"), this);
    FDescriptionEdi = new TcrComboEdit(this);
    FDescriptionEdi->setObjectName(QStringLiteral("DescriptionEdi"));
    FDescriptionEdi->SetAllowUserInput(false);
    FDescriptionChk = new TValueState(this);
    FDescriptionChk->setObjectName(QStringLiteral("DescriptionChk"));
    auto* Description = new QHBoxLayout();
    Description->addWidget(DescriptionLbl);
    Description->addWidget(FDescriptionEdi, 1);
    Description->addWidget(FDescriptionChk);

    Layout->addWidget(FGroups, 0, 0, 2, 1);
    Layout->addLayout(Buttons, 2, 0);
    Layout->addWidget(FApps, 0, 1, 3, 1);
    Layout->addLayout(Description, 0, 2);
    Layout->addWidget(FUsers, 1, 2, 2, 1);
    Layout->setColumnStretch(0, 1);
    Layout->setColumnStretch(1, 1);
    Layout->setColumnStretch(2, 2);
    Layout->setRowStretch(1, 1);  // the description keeps its height, the lists take the rest

    FGroups->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        const int Row = RowOf(*FGroups, Node);
        if (FModel && Row >= 0 && Row < FModel->Groups().size())
            Text = FModel->Groups()[Row];
    };
    FApps->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        const int Row = RowOf(*FApps, Node);
        if (FModel && Row >= 0 && Row < FModel->Apps().size())
            Text = FModel->Apps()[Row].LicName;
    };
    FUsers->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        const int Row = RowOf(*FUsers, Node);
        if (FModel && Row >= 0 && Row < FModel->Users().size())
            Text = FModel->Users()[Row].UserName;
    };

    FGroups->OnFocusChanged = [this](TVtNode Node, int) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FGroups, Node);
        TheModel().FocusGroup(Row >= 0 && Row < FModel->Groups().size() ? FModel->Groups()[Row] : QString());
        ShowModel();
    };
    FApps->OnChange = [this](TVtNode) {
        if (FShowing || !FModel)
            return;
        QStringList Selected;
        for (TVtNode Node = FApps->GetFirst(); Node; Node = FApps->GetNext(Node)) {
            const int Row = RowOf(*FApps, Node);
            if (FApps->Store().Selected(Node) && Row < FModel->Apps().size())
                Selected.append(FModel->Apps()[Row].LicName);
        }
        TheModel().SelectApps(Selected);
        ShowModel();
    };
    FApps->Store().OnChecked = [this](TVtNode Node) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FApps, Node);
        const bool Ticked = IsChecked(FApps->Store().CheckState(Node));
        // The list is filled anew once the tick's own handling has ended.
        QMetaObject::invokeMethod(this, [this, Row, Ticked] {
            TheModel().TickApp(Row, Ticked);
            ShowModel();
        }, Qt::QueuedConnection);
    };
    FUsers->Store().OnChecking = [this](TVtNode Node, TVtCheckState& NewState) {
        if (FShowing || !FModel)
            return true;
        const TlxSetupGroupsModel::TMemberState State = IsChecked(NewState)
            ? TlxSetupGroupsModel::msTicked
            : TlxSetupGroupsModel::msUnticked;
        return TheModel().SetMember(RowOf(*FUsers, Node), State);
    };
    FDescriptionEdi->OnButtonClick = [this](QObject*) { DescriptionBtnClick(); };
    FDescriptionChk->OnClick = [this](QObject*) {
        if (FModel)
            FModel->DescriptionChkClick();
        ShowModel();
    };
    connect(FAddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(FDeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    ShowModel();
}

TlxSetupGroups::~TlxSetupGroups() = default;

TlxSetupGroupsModel& TlxSetupGroups::TheModel()
{
    if (!FModel)
        FModel = std::make_unique<TlxSetupGroupsModel>(lxSetup->Session());
    return *FModel;
}

void TlxSetupGroups::DoOnShow()
{
    if (!lxSetup)
        return;
    TheModel().LoadAll();
    ShowModel();
}

void TlxSetupGroups::DoOnUpdateControls()
{
    if (lxSetup && (!FModel || lxSetup->Session().Connected() != FModel->Connected()))
        DoOnShow();
}

void TlxSetupGroups::ShowModel()
{
    FShowing = true;
    const TlxSetupGroupsModel* Model = FModel.get();

    FGroups->Clear();
    FGroups->SetRootNodeCount(Model ? std::uint32_t(Model->Groups().size()) : 0);
    FGroups->setEnabled(Model && Model->GroupsEnabled());
    if (Model && !Model->FocusedGroup().isEmpty()) {
        const int Row = int(Model->Groups().indexOf(Model->FocusedGroup()));
        for (TVtNode Node = FGroups->GetFirst(); Node; Node = FGroups->GetNext(Node))
            if (RowOf(*FGroups, Node) == Row) {
                FGroups->SetFocusedNode(Node);
                FGroups->Store().SetSelected(Node, true);
            }
    }

    FApps->Clear();
    FApps->SetRootNodeCount(Model ? std::uint32_t(Model->Apps().size()) : 0);
    FApps->setEnabled(Model && Model->AppsEnabled());
    for (TVtNode Node = FApps->GetFirst(); Node; Node = FApps->GetNext(Node)) {
        const TlxSetupGroupsModel::TGroupApp& App = Model->Apps()[RowOf(*FApps, Node)];
        FApps->Store().InitNode(Node);
        FApps->Store().SetCheckType(Node, ctCheckBox);
        FApps->Store().SetCheckStateDirect(Node, App.Exists ? csCheckedNormal : csUncheckedNormal);
        FApps->Store().SetDisabled(Node, !App.Licenced);
        FApps->Store().SetSelected(Node, App.Selected);
    }

    FUsers->Clear();
    FUsers->SetRootNodeCount(Model ? std::uint32_t(Model->Users().size()) : 0);
    FUsers->setEnabled(Model && Model->UsersEnabled());
    for (TVtNode Node = FUsers->GetFirst(); Node; Node = FUsers->GetNext(Node)) {
        const TlxSetupGroupsModel::TGroupMember& User = Model->Users()[RowOf(*FUsers, Node)];
        FUsers->Store().InitNode(Node);
        FUsers->Store().SetCheckType(Node, ctTriStateCheckBox);
        FUsers->Store().SetCheckStateDirect(Node,
            User.State == TlxSetupGroupsModel::msTicked ? csCheckedNormal
                : User.State == TlxSetupGroupsModel::msMixed ? csMixedNormal
                                                             : csUncheckedNormal);
    }

    FDescriptionEdi->setText(Model ? Model->Description() : QString());
    FDescriptionEdi->setEnabled(Model && Model->DescriptionEnabled());
    FDescriptionChk->SetEquivalent(!Model || Model->DescriptionChk().Equivalent);
    FDescriptionChk->SetEnabled(Model && Model->DescriptionChk().Enabled);
    FDescriptionChk->SetChanged(Model && Model->DescriptionChk().Changed);
    UpdateButtons();
    FShowing = false;
}

void TlxSetupGroups::UpdateButtons()
{
    FAddBtn->setEnabled(FModel && FModel->CanAdd());
    FDeleteBtn->setEnabled(FModel && FModel->CanDelete());
}

void TlxSetupGroups::AddBtnClick()
{
    if (!FModel)
        return;
    QString Name;
    if (!TInputEditDlg::Execute(QStringLiteral("Založit novou skupinu?"), QStringLiteral("Jméno"), 150,
            Name, 32, {ipRequired}))
        return;
    FModel->AddGroup(Name);
    ShowModel();
}

void TlxSetupGroups::DeleteBtnClick()
{
    if (!FModel)
        return;
    FModel->DeleteGroup();
    ShowModel();
}

void TlxSetupGroups::DescriptionBtnClick()
{
    if (!FModel)
        return;
    QString Text = FModel->Description();
    if (!TInputEditDlg::Execute(QStringLiteral("Změna popisu skupin"), QStringLiteral("Popis"), 300,
            Text, 0, {ipRequired}))
        return;
    FModel->ChangeDescription(Text);
    ShowModel();
}
