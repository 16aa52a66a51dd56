/*
 * Shared page for an account kind: a flat list of accounts, a list of applications with check
 * boxes, and Add/Remove buttons, all mirroring a TAccountsModel that NewModel creates on first
 * use. List events become model calls run through PageRead or PageAction, followed by ShowModel.
 * Ticks of application boxes are queued in FTicks and sent one by one by SendTicks through
 * FTickSends. Reads and actions first wait in AfterTicks until no tick send is busy, while queued
 * ticks wait until FActionsLive drops to zero. ShowAccounts changes a single account row when the
 * model reports exactly one insertion or removal, and otherwise refills the list.
 */
#include "pages/shared/AccountsPage.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "pages/shared/AccountsModel.h"
#include "platform/soap/SoapError.h"
#include "ui/dialogs/InputEditDlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>

// Every list handler below returns early while FShowing is set or before the model exists, so the
// tree changes that ShowAccounts makes are not turned back into model calls.
TAccountsPage::TAccountsPage(QWidget* Owner, TPageTexts Texts)
    : TlxBaseSetupFrame(Owner)
    , FTexts(std::move(Texts))
{
    FNames = NewList(this, FTexts.NamesObject, FTexts.NamesCaption, false);
    FApps = NewList(this, QStringLiteral("Apps"), QStringLiteral("Aplikace"), true);
    // The callback reports, in order, the tick being sent now and then the queued ones.
    FTickSends.SetUnfinishedNames([this] {
        QStringList Names;
        if (!FTickUnderWay.isEmpty())
            Names.append(FTickUnderWay);
        for (const TTick& Tick : FTicks)
            Names.append(Tick.Name);
        return Names;
    });

    // The row is checked against the model's list size, because the tree and the model can differ
    // in length between a model change and the next ShowAccounts.
    FNames->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        const int Row = RowOf(*FNames, Node);
        if (FModel && Row >= 0 && Row < FModel->Names().size())
            Text = FModel->Names()[Row];
    };
    FApps->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        const int Row = RowOf(*FApps, Node);
        if (FModel && Row >= 0 && Row < FModel->Apps().size())
            Text = FModel->Apps()[Row].LicName;
    };
    // The name is resolved and copied now, because PageRead may run the read later, after ticks
    // are sent, when the tree's rows may mean other accounts.
    FNames->OnFocusChanged = [this](TVtNode Node, int) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FNames, Node);
        const QString Name
            = Row >= 0 && Row < FModel->Names().size() ? FModel->Names()[Row] : QString();
        PageRead([this, Name] {
            FModel->FocusName(Name);
            ShowModel();
        });
    };
    FApps->OnFocusChanged = [this](TVtNode Node, int) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FApps, Node);
        FFocusedApp
            = Row >= 0 && Row < FModel->Apps().size() ? FModel->Apps()[Row].LicName : QString();
    };
    // The selection is taken from every row at once, so the model always gets the whole set, not
    // just the row that changed.
    FApps->OnChange = [this](TVtNode) {
        if (FShowing || !FModel)
            return;
        QStringList Selected;
        for (TVtNode Node = FApps->GetFirst(); Node; Node = FApps->GetNext(Node)) {
            const int Row = RowOf(*FApps, Node);
            if (FApps->Store().Selected(Node) && Row < FModel->Apps().size())
                Selected.append(FModel->Apps()[Row].LicName);
        }
        PageRead([this, Selected] {
            FModel->SelectApps(Selected);
            ShowModel();
        });
    };
    // The account and application are captured by name at the moment of the tick. If either is no
    // longer shown when the send runs, TickApp does nothing.
    FApps->Store().OnChecked = [this](TVtNode Node) {
        if (FShowing || !FModel)
            return;
        const int Row = RowOf(*FApps, Node);
        if (Row < 0 || Row >= FModel->Apps().size())
            return;
        // On the account and the application shown under the tick, by name.
        const bool Ticked = IsChecked(FApps->Store().CheckState(Node));
        const QString Name = FModel->FocusedName();
        const QString LicName = FModel->Apps()[Row].LicName;
        // With Ticked true and LicName X, the text reads "zaškrtnutí aplikace X u " followed by
        // OfAccount and the quoted name. The callback above reports it while the tick is
        // unfinished.
        SendTick(TickName(Ticked, QStringLiteral("aplikace ") + LicName, FTexts.OfAccount, Name),
            [this, Name, LicName, Ticked] { FModel->TickApp(Name, LicName, Ticked); });
    };
}

TAccountsPage::~TAccountsPage() = default;

// Each list is a single-column tree with an auto-sized header. Lists with Checks also allow
// multi-select and check boxes.
TcrTreeView* TAccountsPage::NewList(
    QWidget* Parent, const QString& Name, const QString& Caption, bool Checks)
{
    auto* Tree = new TcrTreeView(Parent);
    Tree->setObjectName(Name);
    TVtTreeOptions Options = Tree->TreeOptions();
    Options.SelectionOptions.Include(toFullRowSelect);
    if (Checks) {
        Options.SelectionOptions.Include(toMultiSelect);
        Options.MiscOptions.Include(toCheckSupport);
    }
    Tree->SetTreeOptions(Options);
    Tree->Header().AddColumn().SetText(Caption);
    TVtHeaderOptions HeaderOptions = Tree->Header().Options();
    HeaderOptions.Include(hoVisible);
    HeaderOptions.Include(hoAutoResize);
    Tree->Header().SetOptions(HeaderOptions);
    Tree->Header().SetAutoSizeIndex(0);
    return Tree;
}

int TAccountsPage::RowOf(TcrTreeView& Tree, TVtNode Node)
{
    return Node ? int(Tree.Store().Index(Node)) : -1;
}

// The search is linear. An absent key falls back to row 0. For keys [A, B] and Key "C", row 0 is
// focused and Key becomes "A". In an empty list no node is found and Key is cleared.
void TAccountsPage::RefocusRow(
    TcrTreeView& Tree, QString& Key, const std::function<QString(int Row)>& KeyOf)
{
    if (Key.isEmpty())
        return;
    // The lists are flat: a row's index is its node's.
    const int Count = int(Tree.RootNodeCount());
    int Row = 0;
    while (Row < Count && KeyOf(Row) != Key)
        ++Row;
    if (Row == Count)
        Row = 0;
    const TVtNode Focus = Tree.Store().Child(TVtNode(), std::uint32_t(Row));
    Key = Focus ? KeyOf(Row) : QString();
    if (Focus)
        Tree.SetFocusedNode(Focus);
}

QHBoxLayout* TAccountsPage::NewAccountButtons()
{
    FAddBtn = new QPushButton(QStringLiteral("Přidat"), this);
    FAddBtn->setObjectName(QStringLiteral("AddBtn"));
    FAddBtn->setToolTip(FTexts.AddHint);
    FDeleteBtn = new QPushButton(QStringLiteral("Odebrat"), this);
    FDeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    FDeleteBtn->setToolTip(FTexts.DeleteHint);
    connect(FAddBtn, &QPushButton::clicked, this,
        [this] { PageAction([this] { AddBtnClick(); }); });
    connect(FDeleteBtn, &QPushButton::clicked, this,
        [this] { PageAction([this] { DeleteBtnClick(); }); });
    auto* Buttons = new QHBoxLayout();
    Buttons->addWidget(FAddBtn);
    Buttons->addWidget(FDeleteBtn);
    Buttons->addStretch();
    return Buttons;
}

// The model is made on first use, so the page can exist before a server session does.
TAccountsModel& TAccountsPage::AccountsModel()
{
    if (!FModel)
        FModel = NewModel();
    return *FModel;
}

void TAccountsPage::PageAction(std::function<void()> Handler)
{
    TlxSession::Act(this, AfterTicksGiven(std::move(Handler)));
}

void TAccountsPage::PageRead(std::function<void()> Handler)
{
    TlxSession::Read(this, AfterTicksGiven(std::move(Handler)));
}

// Only the outermost handler waits for ticks. A handler nested in running work must not wait,
// because ticks themselves wait for FActionsLive to reach zero. The scope guard decrements the
// counter even when Handler throws, and at zero it wakes the sends held in FTicksWaiting.
std::function<void()> TAccountsPage::AfterTicksGiven(std::function<void()> Handler)
{
    return [this, Handler = std::move(Handler)] {
        // Work inside the work under way is part of it.
        if (FActionsLive == 0)
            AfterTicks();
        ++FActionsLive;
        const auto Ended = qScopeGuard([this] {
            if (--FActionsLive == 0)
                WakeAll(FTicksWaiting);
        });
        Handler();
    };
}

QString TAccountsPage::TickName(bool Ticked, const QString& What, const QString& OfAccount, const QString& Name)
{
    return QStringLiteral("%1 %2 u %3 „%4“")
        .arg(Ticked ? QStringLiteral("zaškrtnutí") : QStringLiteral("zrušení zaškrtnutí"), What, OfAccount, Name);
}

// Each tick queues its send, and FTickSends is handed SendTicks.
void TAccountsPage::SendTick(QString Name, std::function<void()> Send)
{
    FTicks.push_back({std::move(Name), std::move(Send)});
    FTickSends.Send([this] { SendTicks(); });
}

// An empty queue means an earlier SendTicks already drained it.
void TAccountsPage::SendTicks()
{
    if (FTicks.empty())
        return;
    // A tick given in the delivery that began an action (a click that chose a row and ticked its
    // box) follows that action.
    while (FActionsLive > 0 && TaskMayWait() && !TaskCancelled())
        SuspendTask(
            [this](std::function<void()> Wake) { FTicksWaiting.push_back(std::move(Wake)); });
    // Ticks go out in the order given, each under TlxSession::Guarded.
    while (!FTicks.empty()) {
        // The tick is moved out before the pop so it outlives its queue slot.
        const TTick Tick = std::move(FTicks.front());
        FTicks.pop_front();
        // A login or the window's close ended the sends: the rest is for a session that is gone.
        if (TaskCancelled()) {
            FTicks.clear();
            break;
        }
        // While the send runs, FTickUnderWay makes this tick the first name the unfinished-names
        // callback reports.
        FTickUnderWay = Tick.Name;
        TlxSession::Guarded(Tick.Send);
        FTickUnderWay.clear();
    }
    if (!TaskCancelled())
        ShowModel();
    // The waiters in AfterTicks are woken even after a cancellation, so they can see it and throw.
    WakeAll(FAfterTicks);
}

// A cancellation while waiting throws ECallDropped, so the pending read or action never runs.
void TAccountsPage::AfterTicks()
{
    while (FTickSends.Busy() && TaskMayWait()) {
        SuspendTask([this](std::function<void()> Wake) { FAfterTicks.push_back(std::move(Wake)); });
        if (TaskCancelled())
            throw ECallDropped();
    }
}

// The list is swapped out before the calls, so any waiter registered during them lands in a fresh
// list rather than the one being walked.
void TAccountsPage::WakeAll(std::vector<std::function<void()>>& Waiting)
{
    for (const std::function<void()>& Each : std::exchange(Waiting, {}))
        Each();
}

// Waiting for ticks first lets the reload see the server state they produced.
void TAccountsPage::DoOnShow()
{
    if (!lxSetup)
        return;
    AfterTicks();
    AccountsModel().LoadAll();
    ShowModel();
}

// A reload happens only when there is no model yet or the session's connected state differs from
// the model's last load.
void TAccountsPage::DoOnUpdateControls()
{
    if (lxSetup && (!FModel || lxSetup->Session().Connected() != FModel->Connected()))
        DoOnShow();
}

void TAccountsPage::ShowAccounts()
{
    const TAccountsModel* Model = FModel.get();

    // The account list is filled anew only when it was read anew: an account added or removed
    // adds or removes its row alone, so that a list at its bound takes the change at once.
    TVtNodeStore& Names = FNames->Store();
    const std::uint32_t Count = Model ? std::uint32_t(Model->Names().size()) : 0;
    // TakeNamesEdit resets the model's note, so it is taken exactly once per refresh.
    const TAccountsModel::TNamesEdit Edit = FModel ? FModel->TakeNamesEdit() : TAccountsModel::TNamesEdit();
    // The single-row paths apply only when the counts agree. For example, 3 rows with an insertion
    // at Row 3 means Child(3) is null, so the node is appended.
    if (Edit.Kind == TAccountsModel::TNamesEdit::nkInserted && Count == Names.RootNodeCount() + 1) {
        const TVtNode Next = Names.Child(TVtNode(), std::uint32_t(Edit.Row));
        if (Next)
            Names.InsertNode(Next, amInsertBefore);
        else
            Names.AddChild(TVtNode());
    } else if (Edit.Kind == TAccountsModel::TNamesEdit::nkRemoved && Count + 1 == Names.RootNodeCount()) {
        Names.DeleteNode(Names.Child(TVtNode(), std::uint32_t(Edit.Row)));
    } else if (Edit.Kind != TAccountsModel::TNamesEdit::nkNone || Count != Names.RootNodeCount()) {
        FNames->Clear();
        FNames->SetRootNodeCount(Count);
    }
    FNames->setEnabled(Model && Model->NamesEnabled());
    // One row chosen: the focused account's.
    const qsizetype FocusRow = Model && !Model->FocusedName().isEmpty() ? Model->Names().indexOf(Model->FocusedName()) : -1;
    const TVtNode Focus = FocusRow >= 0 ? Names.Child(TVtNode(), std::uint32_t(FocusRow)) : TVtNode();
    // The selection is cleared unless the only selected node is the focus row, so at most one
    // account stays selected.
    if (Names.SelectedCount() > (Focus && Names.Selected(Focus) ? 1u : 0u))
        Names.ClearSelection();
    FNames->SetFocusedNode(Focus);
    if (Focus)
        Names.SetSelected(Focus, true);

    // One notice to the views for the whole list: a selection told row by row costs the view's
    // selection a merge per row, which a list at its bound feels.
    TVtNodeStore& Apps = FApps->Store();
    // The applications list is rebuilt every time inside one Begin/EndUpdate pair.
    Apps.BeginUpdate();
    FApps->Clear();
    FApps->SetRootNodeCount(Model ? std::uint32_t(Model->Apps().size()) : 0);
    for (std::uint32_t Row = 0; Row < Apps.RootNodeCount(); ++Row) {
        const TVtNode Node = Apps.Child(TVtNode(), Row);
        const TAccountsModel::TAccountApp& App = Model->Apps()[Row];
        Apps.InitNode(Node);
        Apps.SetCheckType(Node, ctCheckBox);
        Apps.SetCheckStateDirect(Node, App.Exists ? csCheckedNormal : csUncheckedNormal);
        // Rows whose application has no licence are disabled.
        Apps.SetDisabled(Node, !App.Licenced);
        Apps.SetSelected(Node, App.Selected);
    }
    Apps.EndUpdate();
    FApps->setEnabled(Model && Model->AppsEnabled());
    // Focus returns to FFocusedApp's application by name, or to the first row when it is gone.
    if (Model)
        RefocusRow(*FApps, FFocusedApp, [Model](int Row) { return Model->Apps()[Row].LicName; });
}

void TAccountsPage::UpdateAccountButtons()
{
    FAddBtn->setEnabled(FModel && FModel->CanAdd());
    FDeleteBtn->setEnabled(FModel && FModel->CanDelete());
}

void TAccountsPage::AddBtnClick()
{
    if (!FModel)
        return;
    QString Name;
    if (!TInputEditDlg::Execute(FTexts.AddTitle, FTexts.AddRow, 150, Name, 32, {ipRequired}))
        return;
    // The page may have lost its server while the dialog was open.
    if (!FModel || !FModel->CanAdd() || !lxSetup || !lxSetup->Session().Connected())
        return;
    // AddName warns and returns false on a duplicate name, and the model is shown either way.
    FModel->AddName(Name);
    ShowModel();
}

void TAccountsPage::DeleteBtnClick()
{
    if (!FModel)
        return;
    // DeleteFocused asks for confirmation itself and removes the account from the list only when
    // the run was neither failed nor interrupted.
    FModel->DeleteFocused();
    ShowModel();
}
