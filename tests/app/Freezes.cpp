// lumerix-freezes: how long the window's thread stands still in the cases where a server or a
// large answer could hold it (a measurement, not a test). Starts the sample server inside the
// process and the program's own start-up (RunConsole) with every page and the program's own
// limits, logs in over the direct connection, plays one case, driven from the window's loop as a
// user drives it, and prints the longest stall of the window's thread measured from its event
// loop (TLoopStall) and the case's times, in ms, then closes the window:
//
//     lumerix-freezes setup [SECONDS]   the plug-ins page: a plug-in's own set-up window stays open
//                                       SECONDS (default 25) while the server holds every session
//                                       check (IsRunning) and the window's own ticks go on
//     lumerix-freezes clients [PAD]     the clients page shown from another page, the server
//                                       holding the bound of connected clients (each with two
//                                       texts of PAD characters, default 780: some 14.8 M
//                                       characters)
//     lumerix-freezes users [COUNT]     the users page shown so, with COUNT users (default 100000)
//     lumerix-freezes devices           the mobile devices page shown so, every application with
//                                       the bound of devices
//                                       (clients and devices: then a click on another column's
//                                       header, and two seconds more, printed on a line of its own)
//     lumerix-freezes groups            on the groups page, the town's administrators chosen in
//                                       the list: a group of every other user of the town, which
//                                       has the bound of users
//     lumerix-freezes portable          the portable applications page shown from another page,
//                                       the stored application's download list at the bound of
//                                       the tree's nodes
//     lumerix-freezes hung-check        the server page; the server then takes every session
//                                       check and never answers it
//     lumerix-freezes hung-all          the same with every call taken and never answered
//
// For the held check, the times from the hang until the server holds the check (the window's next
// tick sends it), until the connection list says that the server does not answer, and until the
// session is lost.

#include "app/StartUp.h"
#include "console/TRegistryIniFile.h"
#include "console/TlxSetup.h"
#include "console/soap/ServerLists.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/app/MeasureSteps.h"
#include "tests/console/LoopStall.h"
#include "tests/server/TestServer.h"
#include "tests/server/areas/Devices.h"
#include "tests/server/areas/Groups.h"
#include "tests/server/areas/Portable.h"
#include "tests/server/areas/Users.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/Messages.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const QString kCadastre = QStringLiteral("{6F1C2A40-8B3D-4E57-9A21-3C4D5E6F7A81}");
const QString kTown = QStringLiteral("MESTO");
const QString kWater = QStringLiteral("VODA");
const QString kAdministrators = QStringLiteral("Správci");
// The portable case's tree: one layer folder, and sections of four tables each.
const int kSections = (kPortableNodeBound.Limit - 1) / 5;

// The row of Tree whose first column shows Text; nil without one.
TVtNode RowOf(TcrCustomTreeView& Tree, const QString& Text)
{
    for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        if (Tree.DoGetText(Node, 0, ttNormal) == Text)
            return Node;
    return TVtNode();
}

TTestClient Client(int Index, int Pad)
{
    TTestClient Each;
    TClientData& Data = Each.Data;
    Data.CID = TCID(1000 + Index);
    Data.LicName = Index % 3 ? QStringLiteral("MESTO") : QStringLiteral("VODA");
    Data.AppName = QStringLiteral("Mapa města");
    Data.AppPlatform = Index % 5 ? apMap : apPortable;
    Data.AppVersion.Major = 4;
    Data.AppVersion.Minor = 10;
    Data.DeviceId = QStringLiteral("DEV-%1").arg(Index, 6, 10, QLatin1Char('0'));
    Data.BindingIp = QStringLiteral("10.0.%1.%2").arg(Index / 250).arg(Index % 250);
    Data.DeviceName = QStringLiteral("PC-%1").arg(Index);
    Data.VersionInfo = QStringLiteral("Lumerix 4.10.3.118 ") + QString(Pad, u'v');
    Data.SystemInfo = QString(Pad, u's');
    Data.ConnectTime = EncodeDateTime(2024, 3, 18, 8, Index % 60, 0, 0);
    Data.LoginTime = EncodeDateTime(2024, 3, 18, 8, Index % 60, 30, 0);
    Data.UserID = quint32(Index);
    Data.UserName = QStringLiteral("uživatel%1").arg(Index);
    Each.LastReceiveInterval = Index % 90;
    return Each;
}

constexpr char kUsage[] = R"(usage: lumerix-freezes CASE
What it does: measures how long the window's thread stands still where a server or a large answer
could hold it. It starts the sample server inside the process and the console's own start-up with
every page and the console's own limits, logs in over the direct connection, plays one CASE from
the window's loop as a user would, then closes the window. The cases:
  setup [SECONDS]  the plug-ins page: a plug-in's own set-up window stays open SECONDS (default 25)
                   while the server holds every session check
  clients [PAD]    the clients page shown from another page, the server holding the bound of
                   connected clients, each with two texts of PAD characters (default 780); then a
                   click on another column's header
  users [COUNT]    the users page shown so, with COUNT users (default 100000)
  devices          the devices page shown so, every application with the bound of devices; then a
                   click on another column's header
  groups           on the groups page, a group with the bound of users chosen in the list
  portable         the portable applications page shown so, its download list at the tree's bound
  hung-check       the server page, then the server holds every session check for ever
  hung-all         the same with every call held
  -h, --help       prints this usage
What it prints: one line a stage, times in ms from the stage's start. longest-stall-...-ms: the
longest time the window's thread did not turn its event loop (a 5 ms timer of the loop notes each
turn); filled-ms: until the page showed the whole list; answer-characters: the list's size as the
server sent it; setup and hung-*: until the server held the check (check-held-ms), until the
connection list said that the server does not answer (shown-not-answering-ms), until the session
was lost (lost-ms), with the list's text (bar).
Reading: the window's thread never waits, so every longest stall stays within some tens of ms; a
hundred ms or more is a freeze the user feels. The connection list says that the server does not
answer once a tick's check waited half a second, and the session is lost at the check's 20 s
limit. filled-ms is the user's wait for a whole list at its bound, while the window stays live:
one to three seconds on a shared 8-core machine (the portable tree the longest).
)";

}  // namespace

int main(int argc, char** argv)
{
    const QString Case = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool Known = ((Case == u"setup" || Case == u"clients" || Case == u"users") && argc <= 3
                           && (argc < 3 || WholeNumber(argv[2])))
        || ((Case == u"devices" || Case == u"groups" || Case == u"portable" || Case == u"hung-check"
                || Case == u"hung-all")
            && argc == 2);
    if (const int Refused = CheckWords(argc, argv, kUsage, Known); Refused >= 0)
        return Refused;
    if (const int NoDisplay = CheckDisplay("lumerix-freezes"); NoDisplay >= 0)
        return NoDisplay;
    const int Parameter = argc > 2 ? std::atoi(argv[2]) : 0;
    const QTemporaryDir Data;
    if (!Data.isValid())
        return 2;
    UseHome(Data.path());
    // The server outlives the window: it is never destroyed.
    auto* Server = new TTestServer;
    const int Pad = Parameter > 0 ? Parameter : 780;
    const int Users = Parameter > 0 ? Parameter : 100000;
    ServeSampleData(*Server);
    Server->Edit([&](TTestServerState& State) {
        if (Case == u"clients") {
            State.Clients.Connected.clear();
            for (int Index = 0; Index < kClientListBound.Limit; ++Index)
                State.Clients.Connected.append(Client(Index, Pad));
        } else if (Case == u"users") {
            QStringList Logins;
            for (int Index = 0; Index < Users; ++Index)
                Logins << QStringLiteral("uživatel%1").arg((Index * 7919) % Users);
            SetPlainUsers(State.Users, {{State.Applications.Licences.first().LicName, Logins}});
        } else if (Case == u"devices") {
            // Whichever application the page shows first holds the bound.
            for (TTestDeviceList& Application : State.Devices.ByApplication) {
                Application.Devices.clear();
                for (int Index = 0; Index < kDeviceListBound.Limit; ++Index) {
                    TDeviceRec Device;
                    Device.DeviceId = QStringLiteral("35-%1").arg(Index, 6, 10, QLatin1Char('0'));
                    Device.DeviceName = QStringLiteral("Terén %1").arg(Index);
                    Device.UserName = QStringLiteral("uživatel%1").arg(Index % 100);
                    Device.State = Index % 2 ? dsOn : dsOff;
                    Application.Devices.append(Device);
                }
            }
        } else if (Case == u"groups") {
            const int Members = kUserListBound.Limit;
            QStringList Logins;
            for (int Index = 0; Index < Members; ++Index)
                Logins << QStringLiteral("uživatel%1").arg((Index * 7919) % Members);
            SetPlainUsers(State.Users, {{kTown, Logins}});
            QStringList& Administrators = State.Groups.Find(kAdministrators, kTown)->Members;
            Administrators.clear();
            for (int Index = 0; Index < Members; Index += 2)
                Administrators << QStringLiteral("uživatel%1").arg(Index);
        } else if (Case == u"portable") {
            State.Portable.ByApplication[kWater].DownloadList
                = PortableDownloadListOfSections(kSections);
        }
    });
    // The portable page shows the application it showed last.
    if (Case == u"portable")
        TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName())
            .WriteString(
                QString::fromLatin1(TlxPortable::kClassName), QStringLiteral("ActiveLicName"), kWater);
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Text));
        return mrOk;
    });

    TLoopStall* Stall = nullptr;
    double Begun = 0;
    const auto SinceMs = [&Begun] { return (Monotonic() - Begun) * 1000; };
    const int Result = RunConsole(argc, argv, [&](TlxSetup& Window) {
        Stall = new TLoopStall;
        Stall->setParent(&Window);
        const auto Settled = [&Window] { return Window.Connected() && LiveTasks(&Window) == 0; };
        const auto Close = [&Window, Server] {
            Server->ClearFaults();
            Window.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
        };
        const auto Bar = [&Window] { return Window.ConnectEdi()->currentText(); };
        QTimer::singleShot(0, &Window, [&Window] { Window.RefreshBtnClick(); });

        if (Case == u"setup") {
            const QString Folder = Data.filePath(QStringLiteral("modules"));
            QDir().mkpath(Folder);
            ::chmod(QFile::encodeName(Folder).constData(), 0755);
            const QString Module = Folder + QStringLiteral("/LxCadastre.so");
            QFile::copy(QStringLiteral(LUMERIX_TEST_PLUGIN_FOLDER "/Dialog.so"), Module);
            ::chmod(QFile::encodeName(Module).constData(), 0755);
            const int Page = PageIndex<TlxSetupPlugins>(Window);
            auto* Plugins = dynamic_cast<TlxSetupPlugins*>(Window.Frames()[std::size_t(Page)]);
            Plugins->SetModuleFolder(Folder);
            const double HoldMs = 1000.0 * (Parameter > 0 ? Parameter : 25);
            Every10Ms(
                &Window, [=, &Window, &Begun, Phase = 0, Shown = -1.0, Lost = -1.0]() mutable {
                    if (Phase == 0 && Settled()) {
                        Window.NavBar()->SetActiveItem(Page);
                        Phase = 1;
                    } else if (Phase == 1 && Settled()
                        && FocusRow(*Plugins->PluginTree(), kCadastre)) {
                        Server->InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(600000));
                        // The click comes by itself: the set-up window's loop runs under it.
                        auto* Button
                            = Plugins->findChild<QToolButton*>(QStringLiteral("PluginSetupBtn"));
                        QTimer::singleShot(0, Button, [Button] { Button->click(); });
                        Phase = 2;
                    } else if (Phase == 2) {
                        auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                        if (Dialog && Dialog->windowTitle() == u"Administrace modulu") {
                            Stall->Start();
                            Begun = Monotonic();
                            Phase = 3;
                        }
                    } else if (Phase == 3) {
                        if (Shown < 0 && Bar().contains(QStringLiteral("neodpovídá")))
                            Shown = SinceMs();
                        if (Lost < 0 && !Window.Connected())
                            Lost = SinceMs();
                        if (SinceMs() >= HoldMs) {
                            if (auto* Dialog
                                = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                                Dialog->reject();
                            Phase = 4;
                        }
                    } else if (Phase == 4 && !QApplication::activeModalWidget()) {
                        Stall->Stop();
                        std::printf("setup: open-ms %.0f longest-stall-ms %lld checks %zu "
                                    "shown-not-answering-ms %.0f lost-ms %.0f bar \"%s\"\n",
                            SinceMs(), static_cast<long long>(Stall->LongestMs()),
                            Server->Calls(QStringLiteral("IsRunning")).size(), Shown, Lost,
                            qPrintable(Bar()));
                        std::fflush(stdout);
                        Close();
                        return true;
                    }
                    return false;
                });
        } else if (Case == u"clients" || Case == u"users" || Case == u"devices" || Case == u"groups"
                   || Case == u"portable") {
            const bool Clients = Case == u"clients";
            const bool Devices = Case == u"devices";
            const bool Groups = Case == u"groups";
            const bool Portable = Case == u"portable";
            const int Page = Clients ? PageIndex<TlxSetupAppClients>(Window)
                : Devices            ? PageIndex<TlxSetupDevices>(Window)
                : Groups             ? PageIndex<TlxSetupGroups>(Window)
                : Portable           ? PageIndex<TlxPortable>(Window)
                                     : PageIndex<TlxSetupUsers>(Window);
            // The groups page is shown first: the case is the choice of the group in its list.
            const int Other = Groups ? Page : PageIndex<TlxSetupServer>(Window);
            const auto List = [=, &Window](const char* Name) {
                return Window.Frames()[std::size_t(Page)]->findChild<TcrCustomTreeView*>(
                    QString::fromLatin1(Name));
            };
            const auto Filled = [=, &Window] {
                if (Clients)
                    return Window.Frames()[std::size_t(Page)]
                               ->findChild<QLabel*>(QStringLiteral("CountEdi"))
                               ->text()
                        == QStringLiteral("Počet klientů: %1").arg(kClientListBound.Limit);
                if (Devices)
                    return dynamic_cast<TlxSetupDevices*>(Window.Frames()[std::size_t(Page)])
                               ->Tree()
                               ->RootNodeCount()
                        == std::uint32_t(kDeviceListBound.Limit);
                if (Groups)
                    return List("Users")->RootNodeCount() == std::uint32_t(kUserListBound.Limit);
                if (Portable)
                    return List("Tree")->Store().TotalCount() == std::uint32_t(1 + 5 * kSections);
                return dynamic_cast<TlxSetupUsers*>(Window.Frames()[std::size_t(Page)])
                           ->Model()
                           ->Users()
                           .size()
                    == Users;
            };
            Every10Ms(&Window,
                [=, &Window, &Begun, Phase = 0, Filling = -1.0, FillStall = qint64(-1)]() mutable {
                    if (Phase == 0 && Settled()) {
                        Window.NavBar()->SetActiveItem(Other);
                        Phase = 1;
                    } else if (Phase == 1 && Settled() && (Devices || Portable)) {
                        Phase = 2;
                    } else if (Phase == 1 && Settled() && Groups) {
                        if (RowOf(*List("Groups"), kAdministrators))
                            Phase = 2;
                    } else if (Phase == 1 && Settled()) {
                        // The size of the answer, asked as the pages ask.
                        RunTask(&Window, tkBackground, [=, &Window] {
                            const qsizetype Characters
                                = Window.Session().Fetch([Clients](LumerixController& Lumerix,
                                                             TCID Id, const QString& Auth) {
                                      return (Clients ? Lumerix.ClientDataTable(Id, Auth)
                                                      : Lumerix.UserList(Id, Auth))
                                          .size();
                                  });
                            std::printf("%s: answer-characters %lld\n", qPrintable(Case),
                                static_cast<long long>(Characters));
                        });
                        Phase = 2;
                    } else if (Phase == 2 && Settled()) {
                        // The switch as a click on the navigation bar gives it; the group as a
                        // click in the list focuses it.
                        Stall->Start();
                        Begun = Monotonic();
                        if (Groups) {
                            TcrCustomTreeView& Tree = *List("Groups");
                            Tree.SetFocusedNode(RowOf(Tree, kAdministrators));
                        } else
                            Window.NavBar()->SetActiveItem(Page);
                        Phase = 3;
                    } else if (Phase == 3 && Filled()) {
                        Filling = SinceMs();
                        FillStall = Stall->LongestMs();
                        Phase = 4;
                    } else if (Phase == 4 && SinceMs() >= Filling + 3000) {
                        // Three ticks of the window's own timer more, on the filled page.
                        Stall->Stop();
                        std::printf("%s: filled-ms %.0f longest-stall-until-filled-ms %lld "
                                    "longest-stall-with-3-s-of-ticks-ms %lld\n",
                            qPrintable(Case), Filling, static_cast<long long>(FillStall),
                            static_cast<long long>(Stall->LongestMs()));
                        std::fflush(stdout);
                        if (!Clients && !Devices) {
                            Close();
                            return true;
                        }
                        // The list sorted by the user's name, the device's name.
                        Stall->Start();
                        TcrCustomTreeView& Tree = Clients
                            ? *List("Clients")
                            : *dynamic_cast<TlxSetupDevices*>(Window.Frames()[std::size_t(Page)])->Tree();
                        Tree.Header().OnHeaderClick(Clients ? ccUserName : 2, Qt::LeftButton, {});
                        Filling = SinceMs();
                        Phase = 5;
                    } else if (Phase == 5 && SinceMs() >= Filling + 2000) {
                        Stall->Stop();
                        std::printf("%s: longest-stall-with-a-header-click-and-2-s-ms %lld\n", qPrintable(Case),
                            static_cast<long long>(Stall->LongestMs()));
                        std::fflush(stdout);
                        Close();
                        return true;
                    }
                    return false;
                });
        } else {
            const bool Every = Case == u"hung-all";
            const int Page = PageIndex<TlxSetupServer>(Window);
            Every10Ms(&Window,
                [=, &Window, &Begun, Phase = 0, Shown = -1.0, Checked = -1.0,
                    Checks = std::size_t(0), Settling = 0.0]() mutable {
                    if (Phase == 0 && Settled()) {
                        Window.NavBar()->SetActiveItem(Page);
                        Phase = 1;
                        Settling = Monotonic();
                    } else if (Phase == 1 && Settled() && Monotonic() - Settling > 2) {
                        Server->InjectFault(Every ? QString() : QStringLiteral("IsRunning"),
                            TTestFault::Delay(600000));
                        Checks = Server->Calls(QStringLiteral("IsRunning")).size();
                        Stall->Start();
                        Begun = Monotonic();
                        Phase = 2;
                    } else if (Phase == 2) {
                        if (Checked < 0
                            && Server->Calls(QStringLiteral("IsRunning")).size() > Checks)
                            Checked = SinceMs();
                        if (Shown < 0 && Bar().contains(QStringLiteral("neodpovídá")))
                            Shown = SinceMs();
                        if (!Window.Connected()) {
                            const double Lost = SinceMs();
                            Stall->Stop();
                            std::printf(
                                "%s: check-held-ms %.0f shown-not-answering-ms %.0f lost-ms %.0f "
                                "longest-stall-ms %lld bar \"%s\"\n",
                                qPrintable(Case), Checked, Shown, Lost,
                                static_cast<long long>(Stall->LongestMs()), qPrintable(Bar()));
                            std::fflush(stdout);
                            Close();
                            return true;
                        }
                    }
                    return false;
                });
        }
    });
    return Result;
}
