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
#include "pages/shared/TSelectDirDlg.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TUpdateProjectCfgDlg.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/update/UpdatePageModel.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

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

    // The update page's dialogs over the sample server's projects: a client project's proxy
    // directories, a new server project, the server project's files and the module settings.
    const TUpdatePageModel Update(Window->Session());
    const std::optional<TUpdateProjectCfg> Client = Update.ProjectCfg(QStringLiteral("MESTO_KLIENT"));
    const std::optional<TUpdateProjectCfg> ServerProject = Update.ProjectCfg(QStringLiteral("MESTO_PROGRAMY"));
    const std::optional<TUpdateRecs> Files = Update.ProjectFiles(QStringLiteral("MESTO_PROGRAMY"));
    if (!Client || !ServerProject || !Files)
        return 1;
    if (!PictureDialog(
            Output,
            [&] {
                TUpdateProjectCfgDlg Dialog(QStringLiteral("C:\\Lumerix"), false, *Client, Window.get());
                Dialog.findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(3);
                Dialog.exec();
            },
            QStringLiteral("TUpdateProjectCfgDlg"))
        || !PictureDialog(
            Output,
            [&] {
                TUpdateProjectCfg New;
                New.ProjectName.clear();
                TUpdateProjectCfgDlg Dialog(QStringLiteral("D:\\Lumerix"), true, New, Window.get());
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
        QTimer::singleShot(Idle * 1000, &Application, &QApplication::quit);
        QApplication::exec();
        std::printf("resident memory after %d s of idle ticking: %s (connection: %s)\n", Idle,
            qPrintable(ResidentMemory()), qPrintable(Window->Connection().CurrentItemText()));
    }
    Window->close();
    Window.reset();
    return 0;
}
