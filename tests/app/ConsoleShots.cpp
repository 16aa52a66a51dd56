// lumerix-console-shots: starts the console like the program does, logs in over the direct local
// connection (whose address file must point at a running server), visits every page and saves
// one picture per page, named after the page's class, into the folder given, and one of each form
// of the connection bar (TlxSetupNewConnection.png, TlxSetupDirectConnection.png). Prints how long
// the start took and, with --idle SECONDS, the resident memory after that long of idle ticking.
//
//     lumerix-console-shots OUTPUT-FOLDER [--idle SECONDS]

#include "app/PageTable.h"
#include "app/StartUp.h"
#include "console/ConnectionDialogs.h"
#include "console/TlxSetup.h"
#include "ui/AplikRes.h"
#include "ui/InputEditDlg.h"
#include "ui/TcrNavBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPixmap>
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

// Shows a form of the connection bar filled by AddRows over Owner and saves its picture.
bool SaveForm(QWidget* Owner, const QString& FileName, const char* Title,
    const std::function<void(TInputEditDlg&)>& AddRows)
{
    TInputEditDlg Dialog(Owner);
    AddRows(Dialog);
    Dialog.setWindowTitle(QString::fromUtf8(Title));
    Dialog.show();
    Settle();
    const bool Saved = Dialog.grab().save(FileName);
    Dialog.hide();
    return Saved;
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
    if (!SaveForm(Window.get(), Output + QStringLiteral("/TlxSetupNewConnection.png"),
            kNewConnectionTitle,
            [&](TInputEditDlg& Dialog) { AddNewConnectionRows(Dialog, Sample); })
        || !SaveForm(Window.get(), Output + QStringLiteral("/TlxSetupDirectConnection.png"),
            kLocalServerAddressTitle,
            [&](TInputEditDlg& Dialog) { AddLocalServerAddressRows(Dialog, Port, SslUrl); })) {
        std::fprintf(stderr, "lumerix-console-shots: a form's picture was not written\n");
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
