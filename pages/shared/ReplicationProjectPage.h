#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/ReplicationView.h"
#include "ui/style/WaitCursor.h"

#include <functional>
#include <utility>

class THtmlReport;
class TlxSession;

// The frame of a page that administers the projects of a replication module (synchronisation,
// transfer): the project list with the button column beside it, above the module's log and its
// message counters; the poll of the module's state on every tick; the settings kept for the list
// and the log. The buttons every such page has (a project's add, remove and edit at the top of
// the column, the module's restart and common settings at its bottom, the counter reset under
// the log) are made here; the rows and the shared actions are TlxReplicationProjectPage's, the
// other buttons and the common settings the page's own. Main thread.
class TlxReplicationPage : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    ~TlxReplicationPage() override;

    // The page's settings section, from its kind.
    QString ClassName() const override { return FPage.ClassName; }

    // Reads the whole log again with the next poll; a page whose kind asks for it polls at once.
    void DoOnShow() override;
    // Empties the page while not connected; the buttons.
    void DoOnUpdateControls() override;
    // The list's header layout and the log's height, in the page's settings section.
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // Shows a statistics report; tests replace it.
    std::function<void(THtmlReport& Report)> ShowReport;

    TcrTreeView* Tree() const { return FTree; }

    // The actions of the shared buttons (TlxReplicationProjectPage's; the module's common
    // settings the page's own dialog).
    virtual void ProjectAddBtnClick() = 0;
    virtual void ProjectDeleteBtnClick() = 0;
    virtual void ProjectEditBtnClick() = 0;
    virtual void CommonRestartBtnClick() = 0;
    virtual void CommonCfgBtnClick() = 0;
    virtual void LogClearBtnClick() = 0;

protected:
    // Lays out the frame with the project buttons "Přidat", "Odebrat" (DeleteHint its tool tip)
    // and "Nastavení" in the button column, which the page fills further (ButtonPanel, the
    // buttons' parent, and ButtonColumn); the rest follows with BuildListAndLog, after the
    // page's buttons, so that the focus goes through the buttons in their order. Page is the
    // page's kind (what it does after a failed query and on showing); it must outlive the page.
    // ModuleRestartHint is the tool tip of the module's "Restart".
    TlxReplicationPage(QWidget* Owner, const TReplicationPageCfg& Page, const QString& DeleteHint,
        const QString& ModuleRestartHint);

    QWidget* ButtonPanel() const { return FTools; }
    QVBoxLayout& ButtonColumn() const { return *FButtons; }
    QPushButton* ProjectAddButton() const { return FProjectAddBtn; }
    QPushButton* ProjectDeleteButton() const { return FProjectDeleteBtn; }
    QPushButton* ProjectEditButton() const { return FProjectEditBtn; }
    // Makes the module's buttons apart at the bottom of the column, the project list (one column
    // per header, SetupReplicationTree) beside the buttons and the log panel under both, and
    // connects the shared buttons to their actions. Once, after the page's buttons; Tree() is
    // null before.
    void BuildListAndLog(std::span<const QString> Headers, std::span<const int> Widths,
        std::initializer_list<int> RightAligned);
    // Enables the list, the add and counter reset buttons and the module's buttons while
    // Connected, the remove and edit buttons while a project is focused too.
    void EnableSharedButtons(bool Connected, bool ProjectFocused);

    // The main window's connected flag.
    static bool Connected();
    // The main window's session, for the page's model; its calls fail while not connected.
    static const TlxSession& Session();
    // The owner of the page's dialogs (the main window).
    static QWidget* DialogOwner();
    // Asks whether the project Name is to be removed.
    static bool ConfirmRemove(const QString& Name);

    // Connects each button to its action of the page TPage, which runs as an action of the page
    // (TlxSession::Act): while it waits for the server the page refuses the user's input, and
    // leaving the page ends it. An exception of an action is shown, never thrown out of the click.
    template <class TPage>
    void ConnectActions(std::initializer_list<std::pair<QPushButton*, void (TPage::*)()>> Actions)
    {
        auto* Page = static_cast<TPage*>(this);
        for (const auto& [Button, Action] : Actions)
            ConnectAction(Button, [Page, Action = Action] { (Page->*Action)(); });
    }

    // One poll shown on the page: Query asks the module's state from the log line given on, the
    // projects become the list's rows through RowFromXml (the focus staying on the project of the
    // same name), then the log and the counters.
    template <class TRow>
    void ShowPoll(const TReplicationPoll::TStateQuery& Query, TRow (*RowFromXml)(const IXmlNode*))
    {
        std::vector<TRow> Rows;
        const TReplicationTick Tick = FPoll.Tick(Connected(), Query, RowsReader(RowFromXml, Rows));
        ShowReplicationTick(*FTree, Tick, std::move(Rows), *FLogEdi, *FLogCountEdi);
    }
    // The same in two steps: the poll's fetch asks Info (an operation of the state with the log
    // lines from a line on) off the window's thread and reads the answer there; the page then
    // shows it.
    template <class TRow>
    TPollFetch PollFetch(QString (LumerixController::*Info)(TCID, const QString&, qint32),
        TRow (*RowFromXml)(const IXmlNode*))
    {
        if (!Connected())
            return nullptr;
        return [this, Info, RowFromXml, Operation = FPage.StateQuery, From = FPoll.LogFromLine()](
                   LumerixController& Lumerix, TCID Id, const QString& Auth) -> TPollApply {
            auto Rows = std::make_shared<std::vector<TRow>>();
            auto Answer = std::make_shared<TReplicationAnswer>(TReplicationPoll::Read(Operation,
                [&] { return (Lumerix.*Info)(Id, Auth, From); }, RowsReader(RowFromXml, *Rows)));
            return [this, Answer, Rows] {
                ShowReplicationTick(
                    *FTree, FPoll.Tick(std::move(*Answer)), std::move(*Rows), *FLogEdi, *FLogCountEdi);
                UpdateButtons();
            };
        };
    }
    // Reads an answer's projects by RowFromXml into Rows, inside the poll, so that a field it
    // cannot read fails the answer.
    template <class TRow>
    static TReplicationPoll::TRowsReader RowsReader(TRow (*RowFromXml)(const IXmlNode*), std::vector<TRow>& Rows)
    {
        return [RowFromXml, &Rows](const std::vector<std::shared_ptr<IXmlNode>>& Projects) {
            std::vector<TRow> Read;
            Read.reserve(Projects.size());
            for (const auto& Project : Projects)
                Read.push_back(RowFromXml(Project.get()));
            Rows = std::move(Read);
        };
    }
    // Forgets the log: the memo is cleared and the next poll reads the whole log.
    void ResetLog();

    // The page's own: the poll, the enabling of its buttons.
    virtual void RefreshInfo() = 0;
    virtual void UpdateButtons() = 0;

private:
    void ConnectAction(QPushButton* Button, const std::function<void()>& Action);

    const TReplicationPageCfg& FPage;
    const QString FModuleRestartHint;
    TReplicationPoll FPoll;
    QSplitter* FSplit = nullptr;
    QWidget* FTop = nullptr;
    QWidget* FTools = nullptr;
    QVBoxLayout* FButtons = nullptr;
    QPushButton* FProjectAddBtn = nullptr;
    QPushButton* FProjectDeleteBtn = nullptr;
    QPushButton* FProjectEditBtn = nullptr;
    QPushButton* FCommonRestartBtn = nullptr;
    QPushButton* FCommonCfgBtn = nullptr;
    TcrTreeView* FTree = nullptr;
    TcrMemo* FLogEdi = nullptr;
    QLabel* FLogCountEdi = nullptr;
    QPushButton* FLogClearBtn = nullptr;
};

// The project list and the project actions of a replication page, over the page's model TModel
// (the module's calls, GUI-free) and its project dialog TDialog. TModel is made from a session
// and offers:
//   types TRow (a row of the list, with its ProjectName) and TCfg (a project's settings);
//   static RowFromXml (a row from a "Project" element), CellText, CellImage (-1 for none) and
//   DefaultCfg (a new project's settings);
//   Info(LogFromLine) (the state query) and kInfoCall (its operation), GetCfg(Name), Add(Cfg), SetCfg(Name, Cfg), Remove(Name),
//   RestartModule() and ClearCounters(), each throwing on failure.
// TDialog::Execute(Cfg, Owner) edits a project's settings, true on confirmation.
// Every tick brings the list up to date (ShowReplicationRows); the focus stays on the project of
// the same name, wherever its row now stands, and leaves the list when that project is gone.
// Every action takes the project's name when it starts, so a tick while its dialog is open
// changes nothing. An action's failure is thrown to the click, which shows it.
template <class TModel, class TDialog> class TlxReplicationProjectPage : public TlxReplicationPage
{
public:
    using TRow = typename TModel::TRow;
    using TCfg = typename TModel::TCfg;

    // The rows as the last tick read them, in list order.
    std::vector<TRow> Rows() const { return ReplicationRows<TRow>(*Tree()); }
    // The text and picture of Column in row Index.
    QString CellText(int Index, int Column) const
    {
        TRow* Row = ReplicationRowAt<TRow>(*Tree(), Index);
        return Row ? TModel::CellText(*Row, Column) : QString();
    }
    int CellImage(int Index, int Column) const
    {
        const TRow* Row = ReplicationRowAt<TRow>(*Tree(), Index);
        return Row ? TModel::CellImage(*Row, Column) : -1;
    }
    // The focused project's name; empty without one.
    QString FocusedProject() const { return FocusedReplicationProject<TRow>(*Tree()); }
    // Focuses the row of the project Name (none for an unknown name).
    void FocusProject(const QString& Name)
    {
        FocusReplicationRow(*Tree(), ReplicationRowOfProject(Rows(), Name));
        UpdateButtons();
    }

    // A new project from the default settings, edited in the project dialog.
    void ProjectAddBtnClick() override
    {
        if (!Connected())
            return;
        TCfg Cfg = TModel::DefaultCfg();
        if (TDialog::Execute(Cfg, DialogOwner()))
            TModel(Session()).Add(Cfg);
    }
    // Removes the focused project after a question.
    void ProjectDeleteBtnClick() override
    {
        WithFocusedProject([](const QString& Name) {
            if (ConfirmRemove(Name))
                TModel(Session()).Remove(Name);
        });
    }
    // Edits the focused project's settings; a project renamed in the dialog is still addressed by
    // the name it had.
    void ProjectEditBtnClick() override
    {
        WithFocusedProject([](const QString& Name) {
            TCfg Cfg = ReadProjectCfg(Name);
            if (TDialog::Execute(Cfg, DialogOwner()))
                TModel(Session()).SetCfg(Name, Cfg);
        });
    }
    // Stops and starts the module again.
    void CommonRestartBtnClick() override
    {
        if (Connected())
            TModel(Session()).RestartModule();
    }
    // Clears the module's message counters; after that the whole log is read again.
    void LogClearBtnClick() override
    {
        if (!Connected())
            return;
        TModel(Session()).ClearCounters();
        ResetLog();
    }

protected:
    TlxReplicationProjectPage(QWidget* Owner, const TReplicationPageCfg& Page, const QString& DeleteHint,
        const QString& ModuleRestartHint)
        : TlxReplicationPage(Owner, Page, DeleteHint, ModuleRestartHint)
    {
    }

    // Makes the rest of the page (BuildListAndLog) after the page's buttons: the list's rows are
    // TRow, shown through the model's cells, and a focus change updates the buttons.
    template <std::size_t N>
    void BuildProjectList(const std::array<QString, N>& Headers, const int (&Widths)[N],
        std::initializer_list<int> RightAligned)
    {
        BuildListAndLog(Headers, Widths, RightAligned);
        TcrTreeView* List = Tree();
        List->Store().template SetNodeDataType<TRow>();
        List->OnGetText = [List](TVtNode Node, int Column, TVtTextType, QString& Text) {
            Text = TModel::CellText(List->template NodeData<TRow>(Node), Column);
        };
        List->OnGetImageIndex = [List](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
            if (Kind == ikNormal || Kind == ikSelected)
                Image = TModel::CellImage(List->template NodeData<TRow>(Node), Column);
        };
        List->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    }

    // The settings of the project Name, read under the hourglass.
    static TCfg ReadProjectCfg(const QString& Name)
    {
        const TWaitCursor Wait;
        return TModel(Session()).GetCfg(Name);
    }

    // The focused row; null without one.
    const TRow* FocusedRow() const { return FocusedReplicationRow<TRow>(*Tree()); }

    // Runs Action with the focused project's name; nothing without one or while not connected.
    void WithFocusedProject(const std::function<void(const QString& Name)>& Action) const
    {
        const QString Name = FocusedProject();
        if (!Name.isEmpty() && Connected())
            Action(Name);
    }

    void RefreshInfo() override
    {
        ShowPoll<TRow>([](int LogFromLine) { return TModel(Session()).Info(LogFromLine); }, &TModel::RowFromXml);
    }

    // The module's state once a second.
    TPollFetch DoOnPoll() override { return PollFetch<TRow>(TModel::kInfoCall, &TModel::RowFromXml); }
};
