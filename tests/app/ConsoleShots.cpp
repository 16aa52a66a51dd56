// lumerix-console-shots: starts the console like the program does, logs in over the direct local
// connection (whose address file must point at a running server), visits every page and saves
// one picture per page, named after the page's class, after the page has had a tick of the
// timer, into the folder given. The run waits for what it pictures, never for a time: a page once
// the window's work on it has settled, a dialog once it has been drawn and waits for no call; the
// window's own timer is stopped, so that no tick reloads a page between two steps of the run, and
// the run gives the ticks itself. Dialogs are pictured by one call each (PictureDialog), named after
// their class or, for the forms of the connection bar, after the form (TlxSetupNewConnection.png,
// TlxSetupDirectConnection.png); the message dialog is pictured as the start-up shows it
// (TAniDialog.png). Prints how long the start took and, with --idle SECONDS, the resident memory
// after that long of idle ticking.
//
//     lumerix-console-shots OUTPUT-FOLDER [--idle SECONDS]

#include "app/BuildTime.h"
#include "app/PageTable.h"
#include "app/StartUp.h"
#include "console/ConnectionDialogs.h"
#include "console/TlxSetup.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "pages/applications/TlxSetupApplications.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/log/LogFilterDlg.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/ServerDialogs.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/TSelectDirDlg.h"
#include "pages/shared/TSelectTablesDlg.h"
#include "pages/sync/SyncPageModel.h"
#include "pages/sync/TSyncAccessDlg.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
#include "pages/sync/TSyncReplaceServersDlg.h"
#include "pages/sync/TSyncServerSelectDlg.h"
#include "pages/sync/TSyncServersDlg.h"
#include "pages/sync/TSyncTablesDlg.h"
#include "pages/telemetry/TlxSetupTelemetry.h"
#include "pages/transfer/TTransferProjectCfgDlg.h"
#include "pages/transfer/TransferPageModel.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TUpdateProjectCfgDlg.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/update/UpdatePageModel.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "platform/vtree/VtNodeStore.h"
#include "tests/app/MeasureDisplay.h"
#include "tests/console/WaitForEvents.h"
#include "tests/ui/WindowIdle.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/forms/TxApplication.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// The longest wait for what the run pictures: only a hang reaches it, however slow the machine.
constexpr int kHangMs = 120000;

// Runs the events of the window's thread until Done holds. A run that waits longer than kHangMs
// hangs: it ends, telling what it waited for.
void AwaitEvents(const std::function<bool()>& Done, const char* What)
{
    const QDeadlineTimer Deadline(kHangMs);
    while (!Done()) {
        if (Deadline.hasExpired()) {
            std::fprintf(stderr, "lumerix-console-shots: %s did not come within %d s\n", What, kHangMs / 1000);
            std::fflush(stderr);
            std::_Exit(1);
        }
        WaitForEvents(10);
    }
}

// Lays out what the last step changed (a layout's request is posted), so that a picture shows it.
void FlushLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Runs the window's events until its own work has settled (no page's showing waits to run and no
// task of the window runs) and lays out what it changed.
void Settle(const TlxSetup& Window)
{
    AwaitEvents([&Window] { return !Window.ShowPending() && !Window.Polling() && LiveTasks(&Window) == 0; },
        "the end of the window's work");
    FlushLayouts();
}

// One tick of the window's timer, with the page's poll answered and applied.
void Tick(TlxSetup& Window)
{
    Settle(Window);
    Window.TimerTimer();
    Settle(Window);
}

// Notes when the watched widget was first painted.
class TPaintWatch : public QObject
{
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            Elapsed = Clock->nsecsElapsed();
        }
        return QObject::eventFilter(Watched, Event);
    }

    QElapsedTimer* Clock = nullptr;
    bool Painted = false;
    qint64 Elapsed = 0;
};

QString ResidentMemory()
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& Line : Status.readAll().split('\n')) {
        if (Line.startsWith("VmRSS:"))
            return QString::fromLatin1(Line.mid(6).trimmed());
    }
    return QString();
}

// Makes the page of class TPage the shown one, filled, and gives it; null when the console has none.
template <class TPage>
TPage* ActivatePage(TlxSetup& Window)
{
    for (int Index = 0; Index < int(Window.Frames().size()); ++Index) {
        if (auto* Page = qobject_cast<TPage*>(Window.Frames()[Index])) {
            Window.NavBar()->SetActiveItem(Index);
            Settle(Window);
            return Page;
        }
    }
    return nullptr;
}

// Pictures the first modal dialog shown while it watches, as the user sees it: after the first
// paint of its window, once what its showing started has run and no call keeps it waiting (a
// dialog that fills itself from the server as it shows is taken filled), Fill (when given) fills
// it in, its picture is saved as Folder/Name.png (Name: the dialog's class when empty), and Answer
// answers it (none: it is cancelled). A dialog not drawn within kHangMs is cancelled unpictured.
class TDialogShot : public QObject
{
public:
    TDialogShot(QString Folder, QString Name, std::function<void(QDialog&)> Fill = {},
        std::function<void(QDialog&)> Answer = {})
        : FFolder(std::move(Folder))
        , FName(std::move(Name))
        , FFill(std::move(Fill))
        , FAnswer(std::move(Answer))
    {
        qApp->installEventFilter(this);
    }
    ~TDialogShot() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Dialog && Dialog->isModal() && !FTaken) {
            FTaken = true;
            FDialog = Dialog;
            if (FName.isEmpty())
                FName = QString::fromLatin1(Dialog->metaObject()->className());
            QTimer::singleShot(kHangMs, this, [this] {
                if (!FDialog || FPainted)
                    return;
                std::fprintf(stderr, "lumerix-console-shots: dialog %s was not drawn within %d s\n",
                    qPrintable(FName), kHangMs / 1000);
                FDialog->reject();
            });
        } else if (Event->type() == QEvent::Paint && FDialog && !FPainted && Watched->isWidgetType()
            && static_cast<QWidget*>(Watched)->window() == FDialog) {
            // The dialog's own paint, or a control's that covers it.
            FPainted = true;
            WhenWindowIdle(FDialog, [this] { Take(); });
        }
        return QObject::eventFilter(Watched, Event);
    }

    bool Saved = false;
    const QString& Name() const { return FName; }

private:
    void Take()
    {
        if (!FDialog)
            return;
        if (FFill)
            FFill(*FDialog);
        FlushLayouts();
        Saved = FDialog->grab().save(FFolder + QLatin1Char('/') + FName + QStringLiteral(".png"));
        if (FAnswer)
            FAnswer(*FDialog);
        else
            FDialog->reject();
    }

    QString FFolder;
    QString FName;
    std::function<void(QDialog&)> FFill;
    std::function<void(QDialog&)> FAnswer;
    QPointer<QDialog> FDialog;
    bool FTaken = false;
    bool FPainted = false;
};

// Runs Open, which shows a dialog modally, and pictures that dialog (see TDialogShot). False with
// a note when no picture was written.
bool PictureDialog(const QString& Folder, const std::function<void()>& Open, QString Name = {})
{
    TDialogShot Shot(Folder, std::move(Name));
    Open();
    if (!Shot.Saved)
        std::fprintf(stderr, "lumerix-console-shots: the picture of dialog %s was not written\n",
            Shot.Name().isEmpty() ? "(none shown)" : qPrintable(Shot.Name()));
    return Shot.Saved;
}

// A progress run that shows nothing.
class TNoProgressWindow : public TProgressWindow
{
public:
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override { }
    void ProgressDone() override { }
    void ProgressMessage(const QString&) override { }
    void ProgressIncrement(std::int64_t, bool) override { }
};

// Pictures a form of the connection bar filled by AddRows over Owner.
bool PictureForm(QWidget* Owner, const QString& Folder, const char* Name, const char* Title,
    const std::function<void(TInputEditDlg&)>& AddRows)
{
    return PictureDialog(
        Folder,
        [&] {
            TInputEditDlg Dialog(Owner);
            AddRows(Dialog);
            Dialog.setWindowTitle(QString::fromUtf8(Title));
            Dialog.exec();
        },
        QString::fromLatin1(Name));
}

// Pictures the portable page with its download tree opened (TlxPortableTree.png) and its package
// upload of a file of several parts: the prompt for its
// version and comment (TlxPortableUploadDlg.png, then confirmed) and the progress window while
// the parts go to the server (TlxPortableUpload.png). False with a note when a picture is missing.
bool PictureUpload(TlxSetup& Window, const QString& Folder)
{
    auto* Page = ActivatePage<TlxPortable>(Window);
    if (!Page)
        return false;
    // The download tree opened up, with the sections' flags and the tables.
    Page->Tree()->Store().FullExpand(TVtNode());
    Settle(Window);
    if (!Window.grab().save(Folder + QStringLiteral("/TlxPortableTree.png")))
        return false;
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("lumerix-mesto-4.10.4.apk"));
    QFile Package(File);
    if (!Package.open(QIODevice::WriteOnly))
        return false;
    Package.write(QByteArray(5 * 262144 + 4000, 'P'));
    Package.close();

    // The prompt is pictured filled in, then confirmed.
    TDialogShot Prompt(
        Folder, QStringLiteral("TlxPortableUploadDlg"),
        [](QDialog& Dialog) {
            if (auto* Version = Dialog.findChild<TcrNumericEdit*>(QStringLiteral("Edi0")))
                Version->SetValue(Variant(41004));
            if (auto* Comment = Dialog.findChild<QPlainTextEdit*>(QStringLiteral("Edi1")))
                Comment->setPlainText(QStringLiteral("Opravy sběru pasportu zeleně"));
        },
        [](QDialog& Dialog) {
            if (auto* Form = qobject_cast<TInputEditDlg*>(&Dialog))
                Form->OkBtn()->click();
        });
    // The progress window once it is shown.
    class TProgressShot : public QObject
    {
    public:
        explicit TProgressShot(QString Into)
            : FFolder(std::move(Into))
        {
            qApp->installEventFilter(this);
        }
        ~TProgressShot() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            auto* Shown = qobject_cast<TMultiProgressDlg*>(Watched);
            if (Event->type() == QEvent::Show && Shown && !Progressed) {
                Progressed = true;
                // Runs from the progress window's own processing of events between two parts.
                QTimer::singleShot(0, Shown, [this, Shown] {
                    Saved = Shown->grab().save(FFolder + QStringLiteral("/TlxPortableUpload.png"));
                });
            }
            return QObject::eventFilter(Watched, Event);
        }
        bool Saved = false;
        bool Progressed = false;

    private:
        QString FFolder;
    } Progress(Folder);
    Page->UploadPackage(File);
    if (!Prompt.Saved || !Progress.Saved)
        std::fprintf(stderr, "lumerix-console-shots: the pictures of the package upload were not written\n");
    return Prompt.Saved && Progress.Saved;
}

// Focuses the row Row of Tree as a click would.
void FocusRow(TcrTreeView& Tree, qsizetype Row)
{
    TVtNode Node = Tree.GetFirst();
    for (qsizetype Each = 0; Each < Row && Node; ++Each)
        Node = Tree.GetNext(Node);
    Tree.SetFocusedNode(Node);
}

}  // namespace

int main(int argc, char** argv)
{
    // The words are checked before anything starts: the usage on stdout for --help, on stderr
    // with exit status 2 for a word it does not know or a wrong number of seconds.
    constexpr char Usage[] = R"(usage: lumerix-console-shots OUTPUT-FOLDER [--idle SECONDS]
What it does: pictures every page and dialog of the console and times its start. It starts the
console as the program does, logs in over the direct local connection (its address file,
$XDG_CONFIG_HOME/Orvinel/lumerix-console-shots.ini, must point at a running server:
scripts/screenshots starts both), visits every page and writes one picture per page and dialog
into OUTPUT-FOLDER, named after its class (TlxSetupServer.png, ...).
  --idle SECONDS   then lets the window tick SECONDS idle and measures its memory
  -h, --help       prints this usage
What it prints: the time from the start until the window was first shown and until it was logged
in with the about page filled, in ms, and whether it connected; with --idle, the resident memory
(VmRSS, from /proc) after the idle ticks, and the connection list's text.
Reading: the pictures are looked at, never compared by pixel; "connected no" means the address
file did not point at a server. A window shown within a second or so and a memory that stays flat
over longer idle runs are the console's normal; one that grows with SECONDS is a leak.
)";
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    int Idle = 0;
    bool IdleRead = true;
    if (argc == 4 && std::strcmp(argv[2], "--idle") == 0)
        Idle = QString::fromLocal8Bit(argv[3]).toInt(&IdleRead);
    if ((argc != 2 && argc != 4) || !IdleRead || Idle < 0 || argv[1][0] == '-'
        || (argc == 4 && std::strcmp(argv[2], "--idle") != 0)) {
        std::fprintf(stderr, "%s", Usage);
        return 2;
    }
    if (const int NoDisplay = CheckDisplay("lumerix-console-shots"); NoDisplay >= 0)
        return NoDisplay;
    QElapsedTimer Clock;
    Clock.start();
    TxApplication Application(argc, argv);
    // A caret that does not blink: a picture never shows the moment it was taken.
    QApplication::setCursorFlashTime(0);
    const QString Output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(Output);

    SetProgramBuildTime(QString::fromLatin1(StampedBuildTime()));
    PrepareProcess();
    TAplikRes Resources;
    auto Window = std::make_unique<TlxSetup>(ConsolePages());
    TPaintWatch Watch;
    Watch.Clock = &Clock;
    Window->installEventFilter(&Watch);
    const QPointer<QTimer> OwnTimer
        = Window->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly);
    Window->show();
    // Painted, and done with what its showing started, which ends by starting its timer.
    AwaitEvents([&] { return Watch.Painted && OwnTimer && OwnTimer->isActive(); }, "the window's first paint and the start of its timer");
    const qint64 Shown = Watch.Elapsed;
    OwnTimer->stop();

    Window->RefreshBtnClick();
    const int Last = Window->NavBar()->Count() - 1;
    Window->NavBar()->SetActiveItem(Last);
    Settle(*Window);
    Window->Frames()[Last]->repaint();
    const qint64 Filled = Clock.nsecsElapsed();
    std::printf("shown %.1f ms, logged in with the about page filled %.1f ms, connected %s\n",
        Shown / 1e6, Filled / 1e6, Window->Connected() ? "yes" : "no");

    for (int Index = 0; Index <= Last; ++Index) {
        Window->NavBar()->SetActiveItem(Index);
        // Pages that fill on the timer's tick are pictured filled.
        Tick(*Window);
        const QString Name = Window->Frames()[Index]->ClassName();
        if (!Window->grab().save(Output + QLatin1Char('/') + Name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "lumerix-console-shots: %s.png not written\n", qPrintable(Name));
            return 1;
        }
    }

    // The applications page's tab "Podpora" with the archive information of a tick.
    auto* Applications = ActivatePage<TlxSetupApplications>(*Window);
    auto* Tabs = Applications
        ? Applications->findChild<TcrPageControl*>(QStringLiteral("PageControl"))
        : nullptr;
    if (Tabs) {
        for (const auto& [Page, Name] : {std::pair {1, "TlxSetupApplicationsModules"}, {2, "TlxSetupApplicationsSupport"}}) {
            Tabs->SetActivePageIndex(Page);
            Tick(*Window);
            if (!Window->grab().save(Output + QLatin1Char('/') + QLatin1String(Name) + QStringLiteral(".png"))) {
                std::fprintf(stderr, "lumerix-console-shots: %s.png not written\n", Name);
                return 1;
            }
        }
        Tabs->SetActivePageIndex(0);
    }

    TConnection Sample;
    Sample.Caption = QStringLiteral("Pobočka Brno");
    Sample.Address = QStringLiteral("lumerix.example.cz");
    Sample.Https = true;
    Sample.UserName = QStringLiteral("spravce");
    Sample.Password = QStringLiteral("heslo");
    quint16 Port = 8404;
    QString SslUrl;
    if (!PictureForm(Window.get(), Output, "TlxSetupNewConnection", kNewConnectionTitle,
            [&](TInputEditDlg& Dialog) { AddNewConnectionRows(Dialog, Sample); })
        || !PictureForm(Window.get(), Output, "TlxSetupDirectConnection", kLocalServerAddressTitle,
            [&](TInputEditDlg& Dialog) { AddLocalServerAddressRows(Dialog, Port, SslUrl); }))
        return 1;
    // A message as the program shows it after its start-up, with the pictures of its resources.
    if (!PictureDialog(Output, [] {
            MessageError(
                "Neodpovídá verze aplikačního rozhraní s verzí ovládacího centra!");
        }))
        return 1;
    // The server directory picker over the sample server's folders, opened at a folder below its
    // default database folder.
    if (!PictureDialog(Output, [] {
            QString Dir = QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy");
            TSelectDirDlg::Execute(QStringLiteral("Umístění databáze"), QStringLiteral("D:\\Lumerix\\Data"), Dir);
        }))
        return 1;
    // The synchronisation project dialog and the partner servers of the sample's server project.
    TSyncProjectCfg SyncCfg;
    if (!TlxSetup::Guarded([&] { SyncCfg = TSyncPageModel(Window->Session()).GetCfg(QStringLiteral("Mesto_Pobocky")); })
        || !PictureDialog(Output, [&] {
               TSyncProjectCfg Edited = SyncCfg;
               TSyncProjectCfgDlg::Execute(Edited, Window.get());
           })
        || !PictureDialog(Output, [&] { TSyncServersDlg::Execute(SyncCfg, Window.get()); }))
        return 1;

    // The server page's dialogs over the sample server; the settings editors are named after
    // what they edit (their window is the input dialog) and open without the clients question.
    if (!PictureDialog(Output, [&] { TRemoteAccessDlg::Execute(Window.get()); }))
        return 1;
    if (!PictureDialog(Output, [&] {
            TSSLSettings Ssl {true, QStringLiteral("/etc/lumerix/ssl/server.pem"),
                QStringLiteral("/etc/lumerix/ssl/server-key.txt"), QStringLiteral("heslo"), QString()};
            TSSLConfig::Execute(Ssl, Window.get());
        }))
        return 1;
    if (!PictureDialog(Output, [&] {
            TSmtpSettings Smtp {QStringLiteral("smtp.mesto-ukazka.cz"), 587, utUseRequireTLS};
            TSMTPConfig::Execute(Smtp, Window.get());
        }))
        return 1;
    // The transfer project dialog with the sample server's client project, on its project page
    // and on its connection page.
    for (const int Page : {0, 1}) {
        if (!PictureDialog(
                Output,
                [&] {
                    const TTransferPageModel Transfer(Window->Session());
                    TTransferProjectCfgDlg Dialog(Transfer.GetCfg(QStringLiteral("Mesto_Pobocka")),
                        Transfer.Databases(), Window.get());
                    Dialog.findChild<TcrPageControl*>(QStringLiteral("Pages"))->SetActivePageIndex(Page);
                    Dialog.exec();
                },
                Page == 0 ? QStringLiteral("TTransferProjectCfgDlg") : QStringLiteral("TTransferProjectCfgDlgConnection")))
            return 1;
    }
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString&, int) { return mrYes; });
    const bool Edited = PictureDialog(Output, [&] { EditDataServerSettings(Window.get()); },
                            QStringLiteral("TlxSetupServerDataSettings"))
        && PictureDialog(Output, [&] { EditAppServerSettings(Window.get()); }, QStringLiteral("TlxSetupServerAppSettings"))
        && PictureDialog(Output, [&] { EditPortableServerSettings(Window.get()); },
            QStringLiteral("TlxSetupServerPortableSettings"));
    SetMessagePresenter({});
    if (!Edited)
        return 1;
    if (!PictureUpload(*Window, Output))
        return 1;
    // The user and group pages with a user and a group chosen (and one of the user's settings
    // edited), and the question the users page's save asks about a user whom the machine's user
    // directory lacks.
    if (auto* Groups = ActivatePage<TlxSetupGroups>(*Window); Groups && Groups->Model()) {
        FocusRow(*Groups->findChild<TcrTreeView*>(QStringLiteral("Groups")),
            Groups->Model()->Groups().indexOf(QStringLiteral("Správci")));
        Settle(*Window);
        if (!Window->grab().save(Output + QStringLiteral("/TlxSetupGroups.png")))
            return 1;
    }
    if (auto* Users = ActivatePage<TlxSetupUsers>(*Window); Users && Users->Model()) {
        FocusRow(*Users->findChild<TcrTreeView*>(QStringLiteral("Users")),
            Users->Model()->Users().indexOf(QStringLiteral("novak")));
        Users->findChild<TcrEdit*>(QStringLiteral("DescriptionEdi"))->setText(QStringLiteral("Správce systému a sítě"));
        Settle(*Window);
        if (!Window->grab().save(Output + QStringLiteral("/TlxSetupUsers.png"))
            || !PictureDialog(Output, [Users] { Users->SaveBtnClick(); },
                QStringLiteral("TlxSetupUsersDirectoryQuestion")))
            return 1;
    }
    // The log page's filter dialog with a filter of errors and warnings of one project.
    for (TlxBaseSetupFrame* Frame : Window->Frames()) {
        auto* LogPage = qobject_cast<TlxSetupLog*>(Frame);
        if (!LogPage || !LogPage->Filter())
            continue;
        LogPage->Filter()->D.MsgType = TMsgTypes {mtErr, mtWrn};
        LogPage->Filter()->D.Project = QStringLiteral("Katastr");
        LogPage->Filter()->D.FromTime = EncodeDateTime(2024, 3, 5, 8, 0, 0, 0);
        if (!PictureDialog(Output, [LogPage] { LogPage->FiltrBtnClick(); }))
            return 1;
    }

    // The telemetry page's choice of the statistics' period, then its daily report.
    if (auto* Telemetry = ActivatePage<TlxSetupTelemetry>(*Window)) {
        if (!PictureDialog(Output, [Telemetry] { Telemetry->StatBtnClick(); },
                QStringLiteral("TlxSetupTelemetryPeriod")))
            return 1;
        // The report's progress run shows no window here, so that the preview is the dialog
        // pictured.
        Telemetry->ChoosePeriod = [] { return std::optional<TTelemetryPeriod>(tpDay); };
        SetProgressWindowFactory([] { return std::make_unique<TNoProgressWindow>(); });
        const bool Pictured = PictureDialog(Output, [Telemetry] { Telemetry->StatBtnClick(); },
            QStringLiteral("TlxSetupTelemetryStatistics"));
        SetProgressWindowFactory({});
        if (!Pictured)
            return 1;
    }

    // The same picker as the applications page opens it for an application's system database,
    // and the page's choice of a layer's database.
    if (!PictureDialog(
            Output,
            [] {
                QString Dir = QStringLiteral("D:\\Lumerix\\Data\\Mesto");
                TSelectDirDlg::Execute(QStringLiteral("Změna umístění systémové databáze aplikace MESTO"),
                    QStringLiteral("D:\\Lumerix\\Data"), Dir);
            },
            QStringLiteral("TSelectDirDlgApplication"))
        || !PictureForm(Window.get(), Output, "TlxSetupApplicationsDatabase", "Přiřadit databázi",
            [](TInputEditDlg& Dialog) {
                static int Index = 1;
                Dialog.AddCombo(QStringLiteral("Databáze"), 180, Index,
                    {QString(), QStringLiteral("Parcely"), QStringLiteral("Budovy"), QStringLiteral("Vodovody")});
            }))
        return 1;

    // The synchronisation tables dialog and its dialogs over a sample project.
    const TSyncServerLicences Servers = {
        {1, QStringLiteral("Praha - centrála"), QStringLiteral("Centrála"), QStringLiteral("Město Praha"), QString()},
        {12, QStringLiteral("Brno - pobočka"), QStringLiteral("Brno"), QStringLiteral("Město Brno"),
            QStringLiteral("připojeno přes VPN")},
        {40, QStringLiteral("Ostrava"), QString(), QStringLiteral("Kraj"), QString()},
    };
    const TSyncTablePermition Own {stpkGranted, QStringLiteral("1")};
    TSyncProjectTableRecs Tables = {
        {QStringLiteral("VODOVOD"), QStringLiteral("heslo"), {stpkCommon, QString()}, Own,
            {stpkGranted, QStringLiteral("1;12")}, {stpkDenied, QStringLiteral("40")}, Own},
        {QStringLiteral("KANALIZACE"), QString(), {stpkGranted, QStringLiteral("1;12;40")},
            {stpkDenied, QStringLiteral("77")}, Own, Own, {stpkCommon, QString()}},
        {QStringLiteral("ZELEN"), QString(), {stpkCommon, QString()}, {stpkCommon, QString()}, Own, Own, Own},
    };
    TSyncProjectCfg Project;
    Project.ProjectName = QStringLiteral("Sítě");
    Project.Mode = pmServer;
    const QStringList TableNames = {QStringLiteral("VODOVOD"), QStringLiteral("KANALIZACE"), QStringLiteral("ZELEN"),
        QStringLiteral("PLYN"), QStringLiteral("ELEKTRO"), QStringLiteral("Sítě_ACT"), QStringLiteral("PLYN_LOCK")};
    TSyncTablePermition Permition {stpkGranted, QStringLiteral("1;12")};
    std::uint32_t OldId = 77;
    std::uint32_t NewId = 12;
    QStringList Picked;
    if (!PictureDialog(Output, [&] { TSyncTablesDlg::Execute(Project, 1, Servers, TableNames, Tables, Window.get()); })
        || !PictureDialog(Output, [&] {
               TSyncAccessDlg::Execute(QStringLiteral("Aktivní přístup"), Permition, 1, Servers, Window.get());
           })
        || !PictureDialog(Output, [&] {
               TSyncServerSelectDlg::Select(QStringLiteral("Vyber nový server"), NewId, Servers, Window.get());
           })
        || !PictureDialog(Output, [&] { TSyncReplaceServersDlg::Execute(OldId, NewId, Servers, Window.get()); })
        || !PictureDialog(Output, [&] {
               TSelectTablesDlg::Execute(Project.ProjectName, TableNames,
                   {QStringLiteral("VODOVOD"), QStringLiteral("KANALIZACE"), QStringLiteral("ZELEN")}, Picked,
                   Window.get());
           }))
        return 1;

    // The update page's dialogs over the sample server's projects: a client project's proxy
    // directories, a new server project, the server project's files and the module settings.
    const TUpdatePageModel Update(Window->Session());
    const std::optional<TUpdateProjectCfg> Client = Update.ProjectCfg(QStringLiteral("MESTO_KLIENT"));
    const std::optional<TUpdateProjectCfg> ServerProject = Update.ProjectCfg(QStringLiteral("MESTO_PROGRAMY"));
    const std::optional<TUpdateRecs> Files = Update.ProjectFiles(QStringLiteral("MESTO_PROGRAMY"));
    if (!Client || !ServerProject || !Files)
        return 1;
    const TlxSession& Live = Window->Session();
    const QStringList UpdateDatabases
        = ReadDatabaseNames(Live.LiveProxy().GetDatabaseList(Live.ClientId(), Live.Auth()));
    if (!PictureDialog(
            Output,
            [&] {
                TUpdateProjectCfgDlg Dialog(QStringLiteral("C:\\Lumerix"), false, *Client, UpdateDatabases, Window.get());
                auto* Pages = Dialog.findChild<TcrPageControl*>(QStringLiteral("Pages"));
                for (int Index = 0; Index < Pages->PageCount(); ++Index)
                    if (Pages->GetPage(Index)->Caption() == QStringLiteral("Proxy adresáře"))
                        Pages->SetActivePage(Pages->GetPage(Index));
                Dialog.exec();
            },
            QStringLiteral("TUpdateProjectCfgDlg"))
        || !PictureDialog(
            Output,
            [&] {
                TUpdateProjectCfg New;
                New.ProjectName.clear();
                TUpdateProjectCfgDlg Dialog(QStringLiteral("D:\\Lumerix"), true, New, UpdateDatabases, Window.get());
                Dialog.exec();
            },
            QStringLiteral("TUpdateProjectCfgDlgNew"))
        || !PictureDialog(
            Output,
            [&] {
                TUpdateFilesDlg Dialog(Window->Session(), *ServerProject, *Files, Window.get());
                Dialog.exec();
            },
            QStringLiteral("TUpdateFilesDlg")))
        return 1;
    for (TlxBaseSetupFrame* Frame : Window->Frames())
        if (auto* Page = qobject_cast<TlxSetupUpdate*>(Frame)) {
            if (!PictureDialog(Output, [Page] { Page->CommonBtnClick(); }, QStringLiteral("TlxSetupUpdateCommon")))
                return 1;
        }

    if (Idle > 0) {
        Window->NavBar()->SetActiveItem(0);
        OwnTimer->start();
        QTimer::singleShot(Idle * 1000, &Application, &QApplication::quit);
        TxApplication::exec();
        std::printf("resident memory after %d s of idle ticking: %s (connection: %s)\n", Idle,
            qPrintable(ResidentMemory()), qPrintable(Window->Connection().CurrentItemText()));
    }
    Window->close();
    Window.reset();
    return 0;
}
