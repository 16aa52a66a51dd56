#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/ReplicationView.h"
#include "ui/style/WaitCursor.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

class IXmlNode;
class QLabel;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class THtmlReport;
class TcrMemo;
class TlxSession;

// The frame of a page that administers the projects of a replication module (synchronisation,
// transfer): the project list with the page's button column beside it, above the module's log
// and its message counters; the poll of the module's state on every tick; the settings kept for
// the list and the log. The rows and the project actions are TlxReplicationProjectPage's, the
// buttons and their enabling the page's own. Main thread.
class TlxReplicationPage : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    ~TlxReplicationPage() override;

    // The page's settings section, from its kind.
    QString ClassName() const override { return FPage.ClassName; }

    // Reads the whole log again with the next poll; a page whose kind asks for it polls at once.
    void DoOnShow() override;
    // One poll, then the buttons.
    void DoOnUpdateControls() override;
    // The list's header layout and the log's height, in the page's settings section.
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // Shows a statistics report; tests replace it.
    std::function<void(THtmlReport& Report)> ShowReport;

    TcrTreeView* Tree() const { return FTree; }

protected:
    // Lays out the frame: the button column ButtonPanel, to be filled by the page, and room for
    // the list and the log, made by BuildListAndLog after the buttons (so that the buttons come
    // first in the focus order). Page is the page's kind (what it does after a failed query and
    // on showing); it must outlive the page.
    TlxReplicationPage(QWidget* Owner, const TReplicationPageCfg& Page);

    // The parent of the page's buttons and the column they stand in.
    QWidget* ButtonPanel() const { return FTools; }
    QVBoxLayout& ButtonColumn() const { return *FButtons; }
    // Makes the project list (one column per header, SetupReplicationTree) beside the buttons
    // and the log panel under both. Once, after the buttons; Tree() is null before.
    void BuildListAndLog(std::span<const QString> Headers, std::span<const int> Widths,
        std::initializer_list<int> RightAligned);

    // The counter reset button under the log.
    QPushButton* LogClearButton() const { return FLogClearBtn; }

    // The main window's connected flag.
    static bool Connected();
    // The main window's session, for the page's model; its calls fail while not connected.
    static const TlxSession& Session();
    // The owner of the page's dialogs (the main window).
    static QWidget* DialogOwner();
    // Asks whether the project Name is to be removed.
    static bool ConfirmRemove(const QString& Name);

    // Connects each button to its action of the page TPage; an exception of an action is shown,
    // never thrown out of the click.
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
        ShowReplicationTick(*FTree, FPoll.Tick(Connected(), Query), RowFromXml, *FLogEdi, *FLogCountEdi);
    }
    // Forgets the log: the memo is cleared and the next poll reads the whole log.
    void ResetLog();

    // The page's own: the poll, the enabling of its buttons.
    virtual void RefreshInfo() = 0;
    virtual void UpdateButtons() = 0;

private:
    void ConnectAction(QPushButton* Button, const std::function<void()>& Action);

    const TReplicationPageCfg& FPage;
    TReplicationPoll FPoll;
    QSplitter* FSplit = nullptr;
    QWidget* FTop = nullptr;
    QWidget* FTools = nullptr;
    QVBoxLayout* FButtons = nullptr;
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
//   Info(LogFromLine) (the state query), GetCfg(Name), Add(Cfg), SetCfg(Name, Cfg), Remove(Name),
//   RestartModule() and ClearCounters(), each throwing on failure.
// TDialog::Execute(Cfg, Owner) edits a project's settings, true on confirmation.
// The list is rebuilt on every tick; the focus stays on the project of the same name, wherever
// its row now stands, and leaves the list when that project is gone. Every action takes the
// project's name when it starts, so a rebuild while its dialog is open changes nothing. An
// action's failure is thrown to the click, which shows it.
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
    void ProjectAddBtnClick()
    {
        if (!Connected())
            return;
        TCfg Cfg = TModel::DefaultCfg();
        if (TDialog::Execute(Cfg, DialogOwner()))
            TModel(Session()).Add(Cfg);
    }
    // Removes the focused project after a question.
    void ProjectDeleteBtnClick()
    {
        WithFocusedProject([](const QString& Name) {
            if (ConfirmRemove(Name))
                TModel(Session()).Remove(Name);
        });
    }
    // Edits the focused project's settings; a project renamed in the dialog is still addressed by
    // the name it had.
    void ProjectEditBtnClick()
    {
        WithFocusedProject([](const QString& Name) {
            TCfg Cfg = ReadProjectCfg(Name);
            if (TDialog::Execute(Cfg, DialogOwner()))
                TModel(Session()).SetCfg(Name, Cfg);
        });
    }
    // Stops and starts the module again.
    void CommonRestartBtnClick()
    {
        if (Connected())
            TModel(Session()).RestartModule();
    }
    // Clears the module's message counters; after that the whole log is read again.
    void LogClearBtnClick()
    {
        if (!Connected())
            return;
        TModel(Session()).ClearCounters();
        ResetLog();
    }

protected:
    TlxReplicationProjectPage(QWidget* Owner, const TReplicationPageCfg& Page)
        : TlxReplicationPage(Owner, Page)
    {
    }

    // Makes the list and the log (BuildListAndLog) after the page's buttons: the list's rows are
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
};
