// lumerix-console-shots: starts the console like the program does, logs in over the direct local
// connection (whose address file must point at a running server), visits every page and saves
// one picture per page, named after the page's class, after the page has had a tick of the
// timer, into the folder given. Dialogs are pictured by one call each (PictureDialog), named after
// their class or, for the forms of the connection bar, after the form (TlxSetupNewConnection.png,
// TlxSetupDirectConnection.png); the message dialog is pictured as the start-up shows it
// (TAniDialog.png). Prints how long the start took and, with --idle SECONDS, the resident memory
// after that long of idle ticking.
//
//     lumerix-console-shots OUTPUT-FOLDER [--idle SECONDS]

#include "app/PageTable.h"
#include "app/StartUp.h"
#include "console/ConnectionDialogs.h"
#include "console/TlxSetup.h"
#include "pages/log/LogFilterDlg.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/ServerDialogs.h"
#include "pages/shared/TSelectDirDlg.h"
#include "platform/vtree/VtNodeStore.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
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

void Settle()
{
    for (int Round = 0; Round < 5; ++Round)
        QApplication::processEvents();
}

// Pictures the first modal dialog shown while it watches: once the dialog's own event loop runs,
// saves its picture as Folder/Name.png (Name: the dialog's class when empty) and cancels it.
class TDialogShot : public QObject
{
public:
    TDialogShot(QString Folder, QString Name)
        : FFolder(std::move(Folder))
        , FName(std::move(Name))
    {
        qApp->installEventFilter(this);
    }
    ~TDialogShot() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Dialog && Dialog->isModal() && !FTaken) {
            FTaken = true;
            QTimer::singleShot(0, Dialog, [this, Shown = QPointer<QDialog>(Dialog)] {
                Settle();
                if (!Shown)
                    return;
                if (FName.isEmpty())
                    FName = QString::fromLatin1(Shown->metaObject()->className());
                Saved = Shown->grab().save(FFolder + QLatin1Char('/') + FName + QStringLiteral(".png"));
                Shown->reject();
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

    bool Saved = false;
    const QString& Name() const { return FName; }

private:
    QString FFolder;
    QString FName;
    bool FTaken = false;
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
    TlxPortable* Page = nullptr;
    for (int Index = 0; Index < int(Window.Frames().size()) && !Page; ++Index)
        if ((Page = qobject_cast<TlxPortable*>(Window.Frames()[Index])))
            Window.NavBar()->SetActiveItem(Index);
    // The download tree opened up, with the sections' flags and the tables.
    Page->Tree()->Store().FullExpand(TVtNode());
    Settle();
    if (!Window.grab().save(Folder + QStringLiteral("/TlxPortableTree.png")))
        return false;
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("lumerix-mesto-4.10.4.apk"));
    QFile Package(File);
    if (!Page || !Package.open(QIODevice::WriteOnly))
        return false;
    Package.write(QByteArray(5 * 262144 + 4000, 'P'));
    Package.close();

    // The prompt is pictured filled in and confirmed; the progress window once it is shown.
    class TUploadShots : public QObject
    {
    public:
        explicit TUploadShots(QString Into)
            : FFolder(std::move(Into))
        {
            qApp->installEventFilter(this);
        }
        ~TUploadShots() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            auto* Shown = qobject_cast<QWidget*>(Watched);
            if (Event->type() != QEvent::Show || !Shown || !Shown->isWindow())
                return QObject::eventFilter(Watched, Event);
            if (auto* Prompt = qobject_cast<TInputEditDlg*>(Shown); Prompt && !Prompted) {
                Prompted = true;
                QTimer::singleShot(0, Prompt, [this, Prompt] {
                    if (auto* Version = Prompt->findChild<TcrNumericEdit*>(QStringLiteral("Edi0")))
                        Version->SetValue(Variant(41004));
                    if (auto* Comment = Prompt->findChild<QPlainTextEdit*>(QStringLiteral("Edi1")))
                        Comment->setPlainText(QStringLiteral("Opravy sběru pasportu zeleně"));
                    Settle();
                    Saved += Prompt->grab().save(FFolder + QStringLiteral("/TlxPortableUploadDlg.png"));
                    Prompt->OkBtn()->click();
                });
            } else if (qobject_cast<TMultiProgressDlg*>(Shown) && !Progressed) {
                Progressed = true;
                // Runs from the progress window's own processing of events between two parts.
                QTimer::singleShot(0, Shown, [this, Shown] {
                    Saved += Shown->grab().save(FFolder + QStringLiteral("/TlxPortableUpload.png"));
                });
            }
            return QObject::eventFilter(Watched, Event);
        }
        int Saved = 0;
        bool Prompted = false;
        bool Progressed = false;

    private:
        QString FFolder;
    } Shots(Folder);
    Page->UploadPackage(File);
    if (Shots.Saved != 2)
        std::fprintf(stderr, "lumerix-console-shots: the pictures of the package upload were not written\n");
    return Shots.Saved == 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer Clock;
    Clock.start();
    QApplication Application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumerix-console-shots OUTPUT-FOLDER [--idle SECONDS]\n");
        return 2;
    }
    const QString Output = QString::fromLocal8Bit(argv[1]);
    int Idle = 0;
    if (argc >= 4 && std::strcmp(argv[2], "--idle") == 0)
        Idle = std::atoi(argv[3]);
    QDir().mkpath(Output);

    PrepareProcess();
    TAplikRes Resources;
    auto Window = std::make_unique<TlxSetup>(ConsolePages());
    TPaintWatch Watch;
    Watch.Clock = &Clock;
    Window->installEventFilter(&Watch);
    Window->show();
    while (!Watch.Painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 Shown = Watch.Elapsed;

    Window->RefreshBtnClick();
    const int Last = Window->NavBar()->Count() - 1;
    Window->NavBar()->SetActiveItem(Last);
    Window->Frames()[Last]->repaint();
    const qint64 Filled = Clock.nsecsElapsed();
    std::printf("shown %.1f ms, logged in with the about page filled %.1f ms, connected %s\n",
        Shown / 1e6, Filled / 1e6, Window->Connected() ? "yes" : "no");

    for (int Index = 0; Index <= Last; ++Index) {
        Window->NavBar()->SetActiveItem(Index);
        // Pages that fill on the timer's tick are pictured filled.
        Window->TimerTimer();
        Settle();
        const QString Name = Window->Frames()[Index]->ClassName();
        if (!Window->grab().save(Output + QLatin1Char('/') + Name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "lumerix-console-shots: %s.png not written\n", qPrintable(Name));
            return 1;
        }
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
                QStringLiteral("Neodpovídá verze aplikačního rozhraní s verzí ovládacího centra!"));
        }))
        return 1;
    // The server directory picker over the sample server's folders, opened at a folder below its
    // default database folder.
    if (!PictureDialog(Output, [] {
            QString Dir = QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy");
            TSelectDirDlg::Execute(QStringLiteral("Umístění databáze"), QStringLiteral("D:\\Lumerix\\Data"), Dir);
        }))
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

    if (Idle > 0) {
        Window->NavBar()->SetActiveItem(0);
        QTimer::singleShot(Idle * 1000, &Application, &QApplication::quit);
        QApplication::exec();
        std::printf("resident memory after %d s of idle ticking: %s (connection: %s)\n", Idle,
            qPrintable(ResidentMemory()), qPrintable(Window->Connection().CurrentItemText()));
    }
    Window->close();
    Window.reset();
    return 0;
}
