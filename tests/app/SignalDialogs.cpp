// lumerix-signal-dialogs: the console with one of its dialogs open when a signal comes, for the
// test of the close by a signal from any state (tests/scripts/SignalDialogsTest.sh). Takes the
// close signals as the console does, starts the sample server inside the process and the program's
// own start-up (RunConsole) with every page, logs in over the direct connection, types an
// application's version whose send the server holds, then opens what the case names as a user
// would (clicks from the window's loop) and, once it is open, sends SIGTERM to itself from the
// loop that runs then (a dialog's own loop, a run's steps, or the window's). Prints
//
//     step N done                 each step of the case as it is done
//     open: CLASS...              the dialog classes open when the signal went, sorted
//     signal SECONDS RUN WAITED 0
//                                 the signal's time (CLOCK_REALTIME), and how long the window's
//                                 thread had run on a processor and waited for one until then
//                                 (nanoseconds, its schedstat)
//     closing ...                 the same at the first close event of the window,
//     loop-ended ...              as the window's loop ends,
//     calls-after-logout: N OP... (the calls the server received after the close's logout,
//     sessions-after-signal: N    the logins it received after the signal)
//     end ...                     and at the end of main, after RunConsole; from "closing" on, the
//                                 last number is how long the process's threads have waited for a
//                                 processor since the signal
//
// and ends as the close by the signal ends the program.
//
//     lumerix-signal-dialogs CASE
//     lumerix-signal-dialogs --list
//         every case, one a line: its name, a tab, the dialog classes it opens (comma-separated),
//         a tab and the places of the code it opens (comma-separated: class:NAME, a dialog class;
//         wait:FILE:FUNCTION, a call of WaitForDialog; loop:FILE, an event loop of its own); then
//         the places no case opens, "-" in place of the classes, and why.

#include "app/CloseSignals.h"
#include "app/StartUp.h"
#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "pages/applications/TlxSetupApplications.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/telemetry/TlxSetupTelemetry.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/users/TlxSetupUsers.h"
#include "tests/app/MeasureSteps.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrInlineEditButton.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One step of a case, run every 10 ms from the window's loop until it answers true.
using TStep = std::function<bool(TlxSetup& Window, TTestServer& Server)>;

struct TCase
{
    const char* Name;
    const char* Open;  // the dialog classes open when the signal goes, comma-separated
    const char* Sites;  // the places of the code it opens, comma-separated
    std::vector<TStep> Steps;
    // The last step sends the signal itself (SignalOnShow); otherwise the signal goes once the
    // steps are done and the dialogs of Open are open.
    bool SignalsItself = false;
};

// A place no case opens, and why.
struct TUnopened
{
    const char* Site;
    const char* Why;
};

// A thread's schedstat: how long it has run on a processor and how long it has waited for one, in
// nanoseconds (zero where the kernel does not say).
std::pair<long long, long long> ThreadTimes(const QString& Thread)
{
    QFile File(QStringLiteral("/proc/self/task/%1/schedstat").arg(Thread));
    if (!File.open(QIODevice::ReadOnly))
        return {0, 0};
    const QList<QByteArray> Fields = File.readAll().split(' ');
    return Fields.size() > 1 ? std::pair {Fields[0].toLongLong(), Fields[1].toLongLong()}
                             : std::pair {0LL, 0LL};
}

// How long each thread had waited for a processor when the signal went, by its identifier.
QHash<QString, long long> GWaitedAtSignal;

// "WHAT SECONDS RUN WAITED THREADS": CLOCK_REALTIME, how long the window's thread has run on a
// processor and waited for one, and how long the threads living now have waited for one since the
// signal went (0 before it; a thread that ended meanwhile is not counted). The signal's line
// notes each thread's wait.
void PrintTime(const char* What)
{
    timespec Now {};
    clock_gettime(CLOCK_REALTIME, &Now);
    const auto [Ran, Waited] = ThreadTimes(QString::number(::getpid()));
    const bool AtSignal = std::strcmp(What, "signal") == 0;
    long long Threads = 0;
    const QStringList Living
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& Thread : Living) {
        const long long Each = ThreadTimes(Thread).second;
        if (AtSignal)
            GWaitedAtSignal.insert(Thread, Each);
        else if (!GWaitedAtSignal.isEmpty())
            Threads += Each - GWaitedAtSignal.value(Thread, 0);
    }
    std::printf("%s %lld.%09ld %lld %lld %lld\n", What, static_cast<long long>(Now.tv_sec),
        Now.tv_nsec, Ran, Waited, Threads);
    std::fflush(stdout);
}

// The visible dialogs but the main window, by class, sorted.
QStringList OpenDialogs(const QWidget& Window)
{
    QStringList Classes;
    for (QWidget* Each : QApplication::topLevelWidgets()) {
        if (Each != &Window && Each->isVisible() && qobject_cast<QDialog*>(Each))
            Classes << QString::fromLatin1(Each->metaObject()->className());
    }
    Classes.sort();
    return Classes;
}

// The visible dialog of class ClassName; null when none is open.
QDialog* Shown(const char* ClassName)
{
    for (QWidget* Each : QApplication::topLevelWidgets()) {
        if (Each->isVisible() && std::strcmp(Each->metaObject()->className(), ClassName) == 0)
            return qobject_cast<QDialog*>(Each);
    }
    return nullptr;
}

template <class Page> Page* PageOf(TlxSetup& Window)
{
    const int Index = PageIndex<Page>(Window);
    return Index < 0 ? nullptr : dynamic_cast<Page*>(Window.Frames()[std::size_t(Index)]);
}

// A button named Name inside Root that is shown and enabled; null otherwise.
QAbstractButton* Button(const QWidget* Root, const char* Name)
{
    for (QAbstractButton* Each : Root->findChildren<QAbstractButton*>(QString::fromLatin1(Name))) {
        if (Each->isVisible() && Each->isEnabled())
            return Each;
    }
    return nullptr;
}

// Clicks the button from a loop that comes after this step: a click that opens a dialog outside
// every task runs that dialog's loop, in which the next steps run.
bool ClickLater(const QWidget* Root, const char* Name)
{
    QAbstractButton* Found = Root ? Button(Root, Name) : nullptr;
    if (!Found)
        return false;
    QTimer::singleShot(0, Found, [Found] { Found->click(); });
    return true;
}

// Steps: the page Page shown and idle.
template <class Page> TStep ShowPage()
{
    return [Asked = false](TlxSetup& Window, TTestServer&) mutable {
        Page* Target = PageOf<Page>(Window);
        if (!Target)
            return false;
        if (!std::exchange(Asked, true))
            Window.NavBar()->SetActiveItem(PageIndex<Page>(Window));
        return Target->isVisible() && !Window.ShowPending() && !Window.Polling()
            && LiveTasks(Target) == 0;
    };
}

// A button of the page Page clicked.
template <class Page> TStep ClickOnPage(const char* Name)
{
    return
        [Name](TlxSetup& Window, TTestServer&) { return ClickLater(PageOf<Page>(Window), Name); };
}

// A dialog of class ClassName open and waiting for nothing but the user.
TStep AwaitDialog(const char* ClassName)
{
    return [ClassName](TlxSetup&, TTestServer&) {
        QDialog* Dialog = Shown(ClassName);
        return Dialog && !HostWaiting(Dialog) && LiveTasks(Dialog, kInputHoldingKinds) == 0;
    };
}

// A button of the open dialog of class ClassName clicked.
TStep ClickInDialog(const char* ClassName, const char* Name)
{
    return
        [ClassName, Name](TlxSetup&, TTestServer&) { return ClickLater(Shown(ClassName), Name); };
}

// The focused project of a replication page Page set to Project.
template <class Page> TStep FocusProject(const char* Project)
{
    return [Project](TlxSetup& Window, TTestServer&) {
        Page* Target = PageOf<Page>(Window);
        Target->FocusProject(QString::fromLatin1(Project));
        return Target->FocusedProject() == QString::fromLatin1(Project);
    };
}

// The update page's row of the project Project focused.
TStep FocusUpdateProject(const char* Project)
{
    return [Project](TlxSetup& Window, TTestServer&) {
        auto* Page = PageOf<TlxSetupUpdate>(Window);
        for (std::size_t Index = 0; Index < Page->Rows().size(); ++Index) {
            if (Page->Rows()[Index].ProjectName == QString::fromLatin1(Project)) {
                Page->FocusRow(int(Index));
                return true;
            }
        }
        return false;
    };
}

// A run's window waiting for the user to close its log.
TStep AwaitReview()
{
    return [](TlxSetup&, TTestServer&) {
        auto* Run = static_cast<TMultiProgressDlg*>(Shown("TMultiProgressDlg"));
        return Run && Run->CloseBtn()->isVisible();
    };
}

// The visible dialogs when the signal goes, its time, and the signal itself; the number of calls
// the server had received by then.
std::size_t Signal(const QWidget& Window, const TTestServer& Server)
{
    std::printf("open: %s\n", qPrintable(OpenDialogs(Window).join(QLatin1Char(' '))));
    const std::size_t Received = Server.Journal().size();
    PrintTime("signal");
    ::kill(::getpid(), SIGTERM);
    return Received;
}

// The window and the server of the run, for SignalOnShow.
QWidget* GWindow = nullptr;
TTestServer* GServer = nullptr;
std::size_t GSignalledAt = 0;

// Sends the signal from the code that shows a dialog of class ClassName, as it shows.
void SignalOnShow(const char* ClassName)
{
    class TOnShow : public QObject
    {
    public:
        explicit TOnShow(const char* Watched)
            : FClassName(Watched)
        {
            qApp->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            if (Event->type() == QEvent::Show
                && std::strcmp(Watched->metaObject()->className(), FClassName) == 0) {
                qApp->removeEventFilter(this);
                GSignalledAt = Signal(*GWindow, *GServer);
                deleteLater();
            }
            return QObject::eventFilter(Watched, Event);
        }

    private:
        const char* FClassName;
    };
    new TOnShow(ClassName);
}

const std::vector<TCase>& Cases()
{
    static const std::vector<TCase> All = {
        {"connection-delete", "TAniDialog",
            "class:TAniDialog,wait:ui/forms/AniDialog.cpp:TAniDialog::Execute",
            {[](TlxSetup& Window, TTestServer&) {
                 // A saved connection, current in the list (the live session stays the direct one).
                 TConnection Beta;
                 Beta.Caption = QStringLiteral("Beta");
                 Beta.Address = QStringLiteral("127.0.0.1");
                 Beta.Port = 1;
                 Beta.UserName = QStringLiteral("admin");
                 TConnectionList& List = Window.Connection().List;
                 List.Add(std::move(Beta), [](const QString&) { return true; });
                 List.Index = List.FindCaption(QStringLiteral("Beta"));
                 Window.FillConnections();
                 Window.UpdateConnectButtons();
                 return true;
             },
                [](TlxSetup& Window, TTestServer&) {
                    for (QToolButton* Each :
                        Window.findChildren<QToolButton*>(QStringLiteral("DeleteBtn"))) {
                        if (Each->toolTip() == QStringLiteral("Odebrat připojení"))
                            return ClickLater(Each->parentWidget(), "DeleteBtn");
                    }
                    return false;
                },
                AwaitDialog("TAniDialog")}},
        {"ssl", "TSSLConfig", "class:TSSLConfig,wait:ui/forms/TxForm.cpp:TxForm::DoExecute",
            {ShowPage<TlxSetupServer>(), ClickOnPage<TlxSetupServer>("btnSSLSetup"),
                AwaitDialog("TSSLConfig")}},
        {"ssl-picker", "QFileDialog,TSSLConfig",
            "class:QFileDialog,wait:ui/dialogs/FileDialogs.cpp:ExecFileDialog",
            {ShowPage<TlxSetupServer>(), ClickOnPage<TlxSetupServer>("btnSSLSetup"),
                AwaitDialog("TSSLConfig"),
                [](TlxSetup&, TTestServer&) {
                    auto* Dialog = Shown("TSSLConfig");
                    auto* Active = Dialog->findChild<TcrCheckBox*>(QStringLiteral("chbSSLOptions"));
                    if (!Active->Checked())
                        Active->SetChecked(true);
                    return ClickLater(Dialog, "btnOpenDialogPEM");
                },
                AwaitDialog("QFileDialog")}},
        {"smtp", "TSMTPConfig", "class:TSMTPConfig",
            {ShowPage<TlxSetupServer>(), ClickOnPage<TlxSetupServer>("SMTPSetupBtn"),
                AwaitDialog("TSMTPConfig")}},
        {"remote-access", "TRemoteAccessDlg", "class:TRemoteAccessDlg",
            {ShowPage<TlxSetupServer>(), ClickOnPage<TlxSetupServer>("RemoteAccessBtn"),
                AwaitDialog("TRemoteAccessDlg")}},
        {"server-log", "TInputEditDlg", "class:TInputEditDlg",
            {ShowPage<TlxSetupServer>(), ClickOnPage<TlxSetupServer>("ShowLogBtn"),
                AwaitDialog("TInputEditDlg")}},
        {"server-log-save", "QFileDialog", "",
            {ShowPage<TlxSetupServer>(), ClickOnPage<TlxSetupServer>("SaveLogBtn"),
                AwaitDialog("QFileDialog")}},
        {"log-filter", "TLogFilterDlg", "class:TLogFilterDlg",
            {ShowPage<TlxSetupLog>(), ClickOnPage<TlxSetupLog>("FiltrBtn"),
                AwaitDialog("TLogFilterDlg")}},
        {"database-new", "TSelectDirDlg", "class:TSelectDirDlg",
            {ShowPage<TlxSetupDatabases>(), ClickOnPage<TlxSetupDatabases>("InsertBtn"),
                AwaitDialog("TInputEditDlg"),
                [](TlxSetup&, TTestServer&) {
                    auto* Dialog = Shown("TInputEditDlg");
                    auto* Name = Dialog->findChild<QLineEdit*>();
                    if (!Name)
                        return false;
                    Name->setText(QStringLiteral("Nova"));
                    return ClickLater(Dialog, "OkBtn");
                },
                AwaitDialog("TSelectDirDlg")}},
        {"database-delete-failure", "QMessageBox",
            "class:QMessageBox,wait:pages/databases/"
            "TlxSetupDatabases.cpp:TlxSetupDatabases::DeleteBtnClick",
            {ShowPage<TlxSetupDatabases>(),
                [](TlxSetup& Window, TTestServer& Server) {
                    auto* Page = PageOf<TlxSetupDatabases>(Window);
                    auto* Tree = Page->findChild<TcrTreeView*>(QStringLiteral("DbTree"));
                    if (!Tree || Tree->RootNodeCount() == 0)
                        return false;
                    Tree->SetFocusedNode(Tree->Store().Child(TVtNode(), 0));
                    Server.InjectFault(
                        QStringLiteral("DatabaseDrop"), TTestFault::Answer(QString()));
                    return ClickLater(Page, "DeleteBtn");
                },
                AwaitDialog("TAniDialog"), ClickInDialog("TAniDialog", "OKBtn"),
                AwaitDialog("QMessageBox")}},
        {"sync-servers", "TSyncServersDlg", "class:TSyncServersDlg",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("ProjectServersBtn"),
                AwaitDialog("TSyncServersDlg")}},
        {"sync-tables", "TSyncTablesDlg", "class:TSyncTablesDlg",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("TableBtn"), AwaitDialog("TSyncTablesDlg")}},
        {"sync-tables-access", "TSyncAccessDlg,TSyncTablesDlg", "class:TSyncAccessDlg",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("TableBtn"), AwaitDialog("TSyncTablesDlg"),
                [](TlxSetup&, TTestServer&) {
                    auto* Dialog = Shown("TSyncTablesDlg");
                    auto* Tree = Dialog->findChild<TcrTreeView*>();
                    if (!Tree || Tree->RootNodeCount() == 0)
                        return false;
                    Tree->SetFocusedNode(Tree->Store().Child(TVtNode(), 0));
                    Tree->Store().SetSelected(Tree->Store().Child(TVtNode(), 0), true);
                    return ClickLater(Dialog, "AccessBtn");
                },
                AwaitDialog("TSyncAccessDlg")}},
        {"sync-tables-add", "TSelectTablesDlg,TSyncTablesDlg", "class:TSelectTablesDlg",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("TableBtn"), AwaitDialog("TSyncTablesDlg"),
                ClickInDialog("TSyncTablesDlg", "AddBtn"), AwaitDialog("TSelectTablesDlg")}},
        {"sync-tables-replace", "TSyncReplaceServersDlg,TSyncServerSelectDlg,TSyncTablesDlg",
            "class:TSyncReplaceServersDlg,class:TSyncServerSelectDlg",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("TableBtn"), AwaitDialog("TSyncTablesDlg"),
                [](TlxSetup&, TTestServer&) {
                    auto* Dialog = Shown("TSyncTablesDlg");
                    auto* Tree = Dialog->findChild<TcrTreeView*>();
                    if (!Tree || Tree->RootNodeCount() == 0)
                        return false;
                    Tree->Store().SetSelected(Tree->Store().Child(TVtNode(), 0), true);
                    return ClickLater(Dialog, "ChangeServerBtn");
                },
                AwaitDialog("TSyncReplaceServersDlg"),
                [](TlxSetup&, TTestServer&) {
                    auto* Edit = Shown("TSyncReplaceServersDlg")
                                     ->findChild<TcrComboEdit*>(QStringLiteral("OldServerIdEdi"));
                    QTimer::singleShot(0, Edit, [Edit] { Edit->Button()->click(); });
                    return true;
                },
                AwaitDialog("TSyncServerSelectDlg")}},
        {"sync-tables-import", "QFileDialog,TSyncTablesDlg", "loop:ui/style/DialogWait.cpp",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("TableBtn"), AwaitDialog("TSyncTablesDlg"),
                ClickInDialog("TSyncTablesDlg", "ImportBtn"), AwaitDialog("QFileDialog")}},
        {"sync-project", "TSyncProjectCfgDlg", "class:TSyncProjectCfgDlg",
            {ShowPage<TlxSetupSynchronization>(),
                FocusProject<TlxSetupSynchronization>("Mesto_Pobocky"),
                ClickOnPage<TlxSetupSynchronization>("ProjectEditBtn"),
                AwaitDialog("TSyncProjectCfgDlg")}},
        {"transfer-project", "TTransferProjectCfgDlg", "class:TTransferProjectCfgDlg",
            {ShowPage<TlxSetupTransfer>(), FocusProject<TlxSetupTransfer>("Mesto_Pobocka"),
                ClickOnPage<TlxSetupTransfer>("ProjectEditBtn"),
                AwaitDialog("TTransferProjectCfgDlg")}},
        {"sync-report", "THtmlReportDlg",
            "class:THtmlReportDlg,wait:ui/reports/HtmlReportDlg.cpp:THtmlReportDlg::Execute",
            {ShowPage<TlxSetupSynchronization>(), ClickOnPage<TlxSetupSynchronization>("StatBtn"),
                AwaitDialog("THtmlReportDlg")}},
        {"sync-report-save", "QFileDialog,THtmlReportDlg", "",
            {ShowPage<TlxSetupSynchronization>(), ClickOnPage<TlxSetupSynchronization>("StatBtn"),
                AwaitDialog("THtmlReportDlg"), ClickInDialog("THtmlReportDlg", "sbtSaveAsFile"),
                AwaitDialog("QFileDialog")}},
        {"sync-report-print", "QPrintDialog,THtmlReportDlg",
            "class:QPrintDialog,wait:ui/reports/HtmlReportDlg.cpp:THtmlReportDlg::ReportBtnClick",
            {ShowPage<TlxSetupSynchronization>(), ClickOnPage<TlxSetupSynchronization>("StatBtn"),
                AwaitDialog("THtmlReportDlg"), ClickInDialog("THtmlReportDlg", "ReportBtn"),
                AwaitDialog("QPrintDialog")}},
        {"update-files", "TUpdateFilesDlg", "class:TUpdateFilesDlg",
            {ShowPage<TlxSetupUpdate>(), FocusUpdateProject("MESTO_PROGRAMY"),
                ClickOnPage<TlxSetupUpdate>("FilesBtn"), AwaitDialog("TUpdateFilesDlg")}},
        {"update-project", "TUpdateProjectCfgDlg", "class:TUpdateProjectCfgDlg",
            {ShowPage<TlxSetupUpdate>(), FocusUpdateProject("MESTO_PROGRAMY"),
                ClickOnPage<TlxSetupUpdate>("SettingsBtn"), AwaitDialog("TUpdateProjectCfgDlg")}},
        {"new-connection", "TInputEditDlg", "",
            {[](TlxSetup& Window, TTestServer&) {
                 for (QToolButton* Each :
                     Window.findChildren<QToolButton*>(QStringLiteral("InsertBtn"))) {
                     if (Each->toolTip() == QStringLiteral("Přidat připojení"))
                         return ClickLater(Each->parentWidget(), "InsertBtn");
                 }
                 return false;
             },
                AwaitDialog("TInputEditDlg")}},
        // A run whose call the server holds, with its stop question open (a loop of the run's
        // window, outside every task).
        {"run-stop-question", "TAniDialog,TMultiProgressDlg",
            "class:TMultiProgressDlg,loop:ui/style/DialogWait.cpp",
            {[](TlxSetup&, TTestServer& Server) {
                 Server.InjectFault(QStringLiteral("SupportTestOpen"), TTestFault::Delay(600000));
                 return true;
             },
                ClickOnPage<TlxSetupApplications>("SupportTestBtn"),
                AwaitDialog("TMultiProgressDlg"),
                [](TlxSetup&, TTestServer& Server) { return Server.HeldCalls() > 1; },
                [](TlxSetup&, TTestServer&) {
                    auto* Run = static_cast<TMultiProgressDlg*>(Shown("TMultiProgressDlg"));
                    QToolButton* Stop = Run->InterruptBtn();
                    QTimer::singleShot(0, Stop, [Stop] { Stop->click(); });
                    return true;
                },
                AwaitDialog("TAniDialog")}},
        // A run's review: its log waits for the user, and with its "Uložit" picker.
        {"run-review", "TMultiProgressDlg", "",
            {ClickOnPage<TlxSetupApplications>("SupportTestBtn"), AwaitReview()}},
        {"run-review-save", "QFileDialog,TMultiProgressDlg", "",
            {ClickOnPage<TlxSetupApplications>("SupportTestBtn"), AwaitReview(),
                [](TlxSetup&, TTestServer&) {
                    QToolButton* Save
                        = static_cast<TMultiProgressDlg*>(Shown("TMultiProgressDlg"))->SaveBtn();
                    QTimer::singleShot(0, Save, [Save] { Save->click(); });
                    return true;
                },
                AwaitDialog("QFileDialog")}},
        // The telemetry's statistics: a run over the local records, whose steps paint between them.
        // The signal goes as its window shows, from the run's own code.
        {"statistics-run", "TMultiProgressDlg", "loop:ui/reports/TMultiProgressDlg.cpp",
            {ShowPage<TlxSetupTelemetry>(), ClickOnPage<TlxSetupTelemetry>("StatBtn"),
                AwaitDialog("TInputEditDlg"),
                [](TlxSetup&, TTestServer&) {
                    SignalOnShow("TMultiProgressDlg");
                    return ClickLater(Shown("TInputEditDlg"), "OkBtn");
                }},
            true},
        {"missing-picture", "QMessageBox", "loop:ui/style/BtnImageList.cpp",
            {[](TlxSetup& Window, TTestServer&) {
                 // The message of a picture that a resource file lacks, as the start shows it.
                 QTimer::singleShot(0, &Window, [] {
                     TBtnImageList Missing;
                     Missing.SetDllName(QString::fromLatin1(kCommonResourceLibrary));
                     Missing.SetId(QStringLiteral("NOSUCHSTRIP"));
                 });
                 return true;
             },
                AwaitDialog("QMessageBox")}},
    };
    return All;
}

const std::vector<TUnopened>& Unopened()
{
    static const std::vector<TUnopened> All = {
        {"loop:console/SecretStore.cpp",
            "the keyring's answer: runs only beside a desktop keyring (Secret Service over D-Bus)"},
        {"loop:platform/vtree/VtTreeDragDrop.cpp", "a drag: no list of the console starts one"},
        {"class:QColorDialog",
            "made by TAplikRes::SelectColor, which nothing of the console calls"},
        {"wait:ui/style/AplikRes.cpp:TAplikRes::SelectColor", "nothing of the console calls it"},
        {"class:QFontDialog", "made by TAplikRes::FontDialog, which nothing of the console calls"},
        {"class:QPageSetupDialog",
            "made by TAplikRes::PrinterSetupDialog, which nothing of the console calls"},
    };
    return All;
}

// Prints "closing" once, at the first close event of the window.
class TCloseWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Close && !std::exchange(FSeen, true))
            PrintTime("closing");
        return QObject::eventFilter(Watched, Event);
    }

private:
    bool FSeen = false;
};

constexpr char kUsage[] = R"(usage: lumerix-signal-dialogs CASE | --list
What it does: the console with one of its dialogs open when a signal comes, for the test of the
close by a signal from any state (tests/scripts/SignalDialogsTest.sh). It starts a sample server
inside the process and the console's own start-up with every page, logs in over the direct
connection, types an application's version whose send the server holds, opens what CASE names as
a user would and, once it is open, sends SIGTERM to itself from the loop that runs then.
  --list        prints every case, one a line: its name, a tab, the dialog classes it opens, a
                tab and the places of the code it opens (class:NAME, wait:FILE:FUNCTION,
                loop:FILE); then the places no case opens, "-" for the classes, and why
  -h, --help    prints this usage
What it prints: "step N done" for each step of the case; "open: CLASS..." (the dialogs open when
the signal went); "signal", "closing", "loop-ended" and "end" lines, each with the time in seconds
(CLOCK_REALTIME) and the window's thread's time on a processor and waiting for one (nanoseconds);
"calls-after-logout: N" and "sessions-after-signal: N".
Reading: the case passes when the program ends with status 0 by its own close, with the dialogs
open, no call after the logout and no login after the signal; the seconds from "signal" to "end",
less the time on and waiting for a processor, are the close's own waits (about 1.25 s).
)";

int List()
{
    for (const TCase& Case : Cases())
        std::printf("%s\t%s\t%s\n", Case.Name, Case.Open, Case.Sites);
    for (const TUnopened& Each : Unopened())
        std::printf("-\t-\t%s\t%s\n", Each.Site, Each.Why);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Taken before any thread starts, as the console's main takes them.
    TakeCloseSignals();
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0)
        return List();
    const TCase* Chosen = nullptr;
    for (const TCase& Case : Cases()) {
        if (argc == 2 && std::strcmp(argv[1], Case.Name) == 0)
            Chosen = &Case;
    }
    if (const int Refused = CheckWords(argc, argv, kUsage, Chosen != nullptr); Refused >= 0)
        return Refused;
    if (const int NoDisplay = CheckDisplay("lumerix-signal-dialogs"); NoDisplay >= 0)
        return NoDisplay;
    const QTemporaryDir Data;
    if (!Data.isValid())
        return 2;
    UseHome(Data.path());
    // The server holds its call past the program's end: it is never destroyed.
    auto* Server = new TTestServer;
    ServeSampleData(*Server);
    GServer = Server;
    int ConsoleArgc = 1;
    const int Result = RunConsole(ConsoleArgc, argv, [&](TlxSetup& Window) {
        GWindow = &Window;
        Window.installEventFilter(new TCloseWatch(&Window));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { PrintTime("loop-ended"); });
        QTimer::singleShot(0, &Window, [&Window] { Window.RefreshBtnClick(); });
        // The steps: the login, a send the server holds, the case's own, then the signal.
        auto Steps = std::make_shared<std::vector<TStep>>();
        Steps->push_back([](TlxSetup& Shown, TTestServer&) {
            return Shown.Connected() && LiveTasks(&Shown) == 0;
        });
        Steps->push_back(ShowPage<TlxSetupApplications>());
        Steps->push_back([](TlxSetup& Shown, TTestServer& Held) {
            auto* Page = PageOf<TlxSetupApplications>(Shown);
            Page->findChild<TcrPageControl*>(QStringLiteral("PageControl"))->SetActivePageIndex(2);
            auto* Edit = Page->findChild<QLineEdit*>(QStringLiteral("VersionAppEdi"));
            Edit->setFocus();
            Edit->selectAll();
            Held.InjectFault(QStringLiteral("SetAppVersion"), TTestFault::Delay(600000));
            QTest::keyClicks(Edit, QStringLiteral("7"));
            return true;
        });
        Steps->push_back([](TlxSetup&, TTestServer& Held) { return Held.HeldCalls() > 0; });
        Steps->insert(Steps->end(), Chosen->Steps.begin(), Chosen->Steps.end());
        if (!Chosen->SignalsItself) {
            Steps->push_back([Chosen](TlxSetup& Shown, TTestServer& Held) {
                QStringList Expected = QString::fromLatin1(Chosen->Open).split(QLatin1Char(','));
                Expected.sort();
                if (OpenDialogs(Shown) != Expected) {
                    // What is open instead, once, for a case that never signals.
                    static QStringList Told;
                    if (std::exchange(Told, OpenDialogs(Shown)) != Told) {
                        std::printf(
                            "open meanwhile: %s\n", qPrintable(Told.join(QLatin1Char(' '))));
                        std::fflush(stdout);
                    }
                    return false;
                }
                GSignalledAt = Signal(Shown, Held);
                return true;
            });
        }
        // Each step on a timer of its own, made when the one before has answered: a step that
        // opens a dialog outside every task leaves the next to run inside that dialog's loop.
        auto Next = std::make_shared<std::function<void(std::size_t)>>();
        *Next = [&Window, Server, Steps, Next](std::size_t Index) {
            if (Index >= Steps->size())
                return;
            auto* Timer = new QTimer(&Window);
            Timer->setInterval(10);
            QObject::connect(
                Timer, &QTimer::timeout, Timer, [&Window, Server, Steps, Next, Index, Timer] {
                    if (!Timer->isActive() || !(*Steps)[Index](Window, *Server))
                        return;
                    Timer->stop();
                    // Which step a case that never signals stopped after.
                    std::printf("step %zu done\n", Index);
                    std::fflush(stdout);
                    QTimer::singleShot(0, &Window, [Next, Index] { (*Next)(Index + 1); });
                });
            Timer->start();
        };
        (*Next)(0);
    });
    // What the server received after the close's logout, and the logins after the signal.
    const std::vector<TJournalEntry> Journal = Server->Journal();
    const std::size_t SignalledAt = GSignalledAt;
    QStringList AfterLogout;
    int Sessions = 0;
    bool LoggedOut = false;
    for (std::size_t Index = 0; Index < Journal.size(); ++Index) {
        const QString& Operation = Journal[Index].Operation;
        if (Index >= SignalledAt && SignalledAt > 0
            && (Operation == QLatin1String("DirectConnect")
                || Operation == QLatin1String("RemoteConnect")))
            ++Sessions;
        if (LoggedOut)
            AfterLogout << Operation;
        if (Index >= SignalledAt && SignalledAt > 0 && Operation == QLatin1String("Disconnect"))
            LoggedOut = true;
    }
    std::printf("calls-after-logout: %lld %s\n", static_cast<long long>(AfterLogout.size()),
        qPrintable(AfterLogout.join(QLatin1Char(' '))));
    std::printf("sessions-after-signal: %d\n", Sessions);
    PrintTime("end");
    return Result;
}
