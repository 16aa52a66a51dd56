#include "pages/applications/TlxSetupApplications.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/shared/SelectDirModel.h"
#include "pages/shared/TSelectDirDlg.h"
#include "pages/sync/TSyncServersDlg.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScopeGuard>

#include <optional>
#include <string>

namespace {

// A page's read, as each page starts it.
struct TPageRead
{
    const char* Name;
    TPageFactory Page;
    // The read's call that the server holds (or fails).
    const char* Held;
    // The change that comes first, answered (none: the work only reads).
    const char* Change;
    // The button that starts the work; none: the second application is chosen.
    const char* Button;
    // The page's showing makes the same read (the server's log is read only when asked for).
    bool Shown = true;
};
const TPageRead kPageReads[] = {
    {"applications: another application chosen",
        [](QWidget* Owner) { return new TlxSetupApplications(Owner); }, "GetAppSettings",
        nullptr, nullptr},
    {"applications: Obnovit", [](QWidget* Owner) { return new TlxSetupApplications(Owner); },
        "GetAppSettings", nullptr, "RefreshBtn"},
    {"portable: another application chosen",
        [](QWidget* Owner) { return new TlxPortable(Owner); }, "GetPortableAppSettings",
        nullptr, nullptr},
    {"devices: another application chosen",
        [](QWidget* Owner) { return new TlxSetupDevices(Owner); }, "DeviceList", nullptr,
        nullptr},
    {"server: Zprávy", [](QWidget* Owner) { return new TlxSetupServer(Owner); }, "LogShow",
        nullptr, "ShowLogBtn", false},
    {"plugins: the list read after the server's refresh",
        [](QWidget* Owner) { return new TlxSetupPlugins(Owner); }, "PluginList",
        "PluginRefreshList", "sbtRefresh"},
    {"databases: the list read after the auto-detection",
        [](QWidget* Owner) { return new TlxSetupDatabases(Owner); }, "GetDatabaseList",
        "DatabaseAutoDetect", "AutoDetectBtn"},
};

// Work of a page that only reads from the server, wherever the page starts it (the choice of an
// application, a button that reads again, the re-read after a change), is a read: while the
// server holds its call, a login and the window's close end it at once and drop its answer,
// neither waits for it, and the close names nothing.
class PageReads : public TPageFixture
{
protected:
    // Clicks Page's button Name from the event loop: what the click starts may still wait.
    void ClickFromLoop(QWidget& Page, const char* Name)
    {
        auto* Button = Page.findChild<QAbstractButton*>(QString::fromLatin1(Name));
        ASSERT_NE(Button, nullptr) << Name;
        GiveFromLoop([Button] { Button->click(); });
    }
    // Shows a console window with the page that Make makes, logged in; the page.
    QWidget* OpenPage(const TPageFactory& Make)
    {
        QWidget* Page = nullptr;
        OpenConsole(lkDirect, {[&](QWidget* Owner) {
            TlxBaseSetupFrame* Made = Make(Owner);
            Page = Made;
            return Made;
        }});
        EXPECT_NE(Page, nullptr);
        return Page;
    }
    // Starts Case's work on Page from the event loop.
    void StartFromLoop(QWidget& Page, const TPageRead& Case)
    {
        if (Case.Button)
            ClickFromLoop(Page, Case.Button);
        else
            ChooseFromLoop(1);
    }
    // How many messages shown name Operation.
    qsizetype Told(const QString& Operation) const { return Messages.filter(Operation).size(); }
    // Chooses the application Index of the page's choice from the event loop.
    void ChooseFromLoop(int Index)
    {
        auto* Choice = Window->findChild<QComboBox*>(QStringLiteral("LicencesEdi"));
        ASSERT_NE(Choice, nullptr);
        ASSERT_GT(Choice->count(), Index);
        ASSERT_NE(Choice->currentIndex(), Index);
        GiveFromLoop([Choice, Index] { Choice->setCurrentIndex(Index); });
    }
};

}  // namespace

TEST_F(PageReads, AHeldReadHoldsNeitherALoginNorTheClose)
{
    for (const TPageRead& Case : kPageReads) {
        for (const bool Closing : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (Closing ? ", Zavřít" : ", Obnovit připojení"));
            QWidget* Page = OpenPage(Case.Page);
            ASSERT_NE(Page, nullptr);
            // No tick's poll asks for the held call meanwhile.
            const auto Timer = HoldWindowTimer();
            Messages.clear();
            Server.ClearJournal();
            Server.InjectFault(QString::fromLatin1(Case.Held), TTestFault::Delay(120000).Times(1));
            const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
            const int GivenUp = Server.ClosedWhileHeld();
            StartFromLoop(*Page, Case);
            ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
            if (Case.Change) {
                EXPECT_EQ(Server.Calls(QString::fromLatin1(Case.Change)).size(), 1u);
            }
            // What the change told is its own.
            Messages.clear();
            if (Closing) {
                CloseAsTheUser(*Window);
                ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
            } else {
                GiveFromLoop([this] { Window->RefreshBtnClick(); });
                ASSERT_TRUE(RunEventsUntil(
                    [this] { return !Window->Connecting() && Window->Connected(); }));
                SettleWindow(*Window);
                EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
                // The page shown anew by the login reads again what the dropped read was to show.
                if (Case.Shown) {
                    EXPECT_GE(Server.Calls(QString::fromLatin1(Case.Held)).size(), 2u);
                }
            }
            // The read was given up while the server held it.
            ASSERT_TRUE(RunEventsUntil(
                [this, GivenUp] { return Server.ClosedWhileHeld() == GivenUp + 1; }));
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
            Window.reset();
        }
    }
}

// A page's read whose answer comes past its limit, or comes as no answer the console can read
// (a hostile server's), fails alone: it is told once, naming its call, the page is left usable,
// and nothing is sent to the server as a change.
TEST_F(PageReads, AReadPastItsLimitOrUnreadableIsToldOnceAndChangesNothing)
{
    const struct
    {
        const char* Name;
        TTestFault Fault;
        bool PastLimit;
    } Failures[] = {
        {"past its limit", TTestFault::Delay(120000).Times(1), true},
        {"unreadable", TTestFault::Garbled().Times(1), false},
    };
    for (const TPageRead& Case : kPageReads) {
        for (const auto& Failure : Failures) {
            SCOPED_TRACE(std::string(Case.Name) + ", " + Failure.Name);
            QWidget* Page = OpenPage(Case.Page);
            ASSERT_NE(Page, nullptr);
            const auto Timer = HoldWindowTimer();
            const QString Held = QString::fromLatin1(Case.Held);
            Server.ClearJournal();
            Server.InjectFault(Held, Failure.Fault);
            const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
            // Only the failing call has a short limit: every other call keeps the console's own.
            std::optional<TControllerCallTimeout> Short;
            if (Failure.PastLimit)
                Short.emplace(Window->Session().Lumerix(), kHeldCallMs, Held);
            Messages.clear();
            StartFromLoop(*Page, Case);
            ASSERT_TRUE(RunEventsUntil([&] { return Told(Held) > 0 && LiveTasks(Page) == 0; }));
            Short.reset();
            SettleWindow(*Window);

            // Told once, last: a change that came first may have told its own result.
            EXPECT_EQ(Told(Held), 1) << Messages.join('\n').toStdString();
            EXPECT_TRUE(Messages.last().contains(Held)) << Messages.join('\n').toStdString();
            EXPECT_EQ(Server.Calls(Held).size(), 1u);
            EXPECT_EQ(ChangingCalls(Server),
                Case.Change ? QStringList {QString::fromLatin1(Case.Change)} : QStringList());
            EXPECT_TRUE(Window->Connected());
            EXPECT_TRUE(Page->isVisible() && Page->isEnabled());
            Window.reset();
        }
    }
}

// A dialog's fill and the reads it makes later (a list read again, a folder's subfolders) are
// reads too: while the server holds one, a login and the window's close end it at once, neither
// waits for it, the close names nothing, and the dialog closes with the window.
TEST_F(PageReads, AHeldReadOfADialogHoldsNeitherALoginNorTheClose)
{
    const QString Root = QStringLiteral("D:\\Lumerix\\Data");
    // Opens the folder dialog from the page's action, as the pages' buttons do.
    const auto PickFolder = [Root](QWidget& Page) {
        TlxSession::Act(&Page, [Root] {
            QString Dir = Root;
            TSelectDirDlg::Execute(QStringLiteral("Umístění databáze"), Root, Dir);
        });
    };
    // Opens the project's partner servers from the synchronisation page's button.
    const auto ListServers = [](QWidget& Page) {
        auto* Sync = qobject_cast<TlxSetupSynchronization*>(&Page);
        ASSERT_NE(Sync, nullptr);
        Sync->FocusProject(QStringLiteral("Mesto_Pobocky"));
        Page.findChild<QAbstractButton*>(QStringLiteral("ProjectServersBtn"))->click();
    };
    const TPageFactory Synchronization = [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); };
    const TPageFactory Plain = [](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); };
    const struct
    {
        const char* Name;
        TPageFactory Page;
        std::function<void(QWidget&)> Open;
        const char* Held;
        // Starts the held read in the filled dialog; none: the fill is held.
        std::function<void(QDialog&)> Read;
    } Cases[] = {
        {"partner servers: the fill", Synchronization, ListServers, "SyncProjectGetServers", nullptr},
        {"partner servers: Obnovit", Synchronization, ListServers, "SyncProjectGetServers",
            [](QDialog& Dialog) {
                Dialog.findChild<QAbstractButton*>(QStringLiteral("RefreshBtn"))->click();
            }},
        {"folders: the fill", Plain, PickFolder, "DirList", nullptr},
        {"folders: a folder's subfolders", Plain, PickFolder, "DirList",
            [Root](QDialog& Dialog) {
                TcrTreeView& View = *Dialog.findChild<TcrTreeView*>(QStringLiteral("Tree"));
                const QString Archive = Root + QStringLiteral("\\Archiv");
                for (TVtNode Row = View.Store().GetFirst(); Row; Row = View.Store().GetNextNoInit(Row)) {
                    View.Store().InitNode(Row);
                    const TDirNode* Dir = View.NodeData<TDirNode*>(Row);
                    if (Dir && Dir->Path == Archive) {
                        View.Store().SetExpanded(Row, true);
                        return;
                    }
                }
                ADD_FAILURE() << "no row of " << Archive.toStdString();
            }},
    };
    for (const auto& Case : Cases) {
        for (const bool Closing : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (Closing ? ", Zavřít" : ", Obnovit připojení"));
            QWidget* Page = OpenPage(Case.Page);
            ASSERT_NE(Page, nullptr);
            const auto Timer = HoldWindowTimer();
            Messages.clear();
            Server.ClearJournal();
            const auto Hold = [&] {
                Server.InjectFault(QString::fromLatin1(Case.Held), TTestFault::Delay(120000).Times(1));
            };
            const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
            const int GivenUp = Server.ClosedWhileHeld();
            if (!Case.Read)
                Hold();
            GiveFromLoop([&] { Case.Open(*Page); });
            ASSERT_TRUE(RunEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
            const QPointer<QDialog> Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr);
            const auto Closed = qScopeGuard([&Dialog] {
                if (Dialog)
                    Dialog->reject();
            });
            if (Case.Read) {
                ASSERT_TRUE(RunEventsUntil([&Dialog] { return Dialog && LiveTasks(Dialog) == 0; }));
                Hold();
                GiveFromLoop([&] { Case.Read(*Dialog); });
            }
            ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
            if (Closing) {
                // Asked while the dialog is open, as a signal asks it.
                GiveFromLoop([this] { Window->close(); });
                ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
                EXPECT_TRUE(!Dialog || !Dialog->isVisible());
                // The close names the page's action that waited for the dialog's answer, and
                // nothing for the read.
                EXPECT_EQ(Messages, QStringList {QStringLiteral("Před zavřením nebylo dokončeno: akce stránky „%1“")
                                                     .arg(qobject_cast<TlxBaseSetupFrame*>(Page)->Caption())});
                Messages.clear();
            } else {
                GiveFromLoop([this] { Window->RefreshBtnClick(); });
                // The read ends at once; the login waits for the page's action, which waits for
                // the user to close the dialog.
                ASSERT_TRUE(RunEventsUntil(
                    [this, GivenUp] { return Server.ClosedWhileHeld() == GivenUp + 1; }));
                ASSERT_TRUE(Dialog);
                Dialog->reject();
                ASSERT_TRUE(RunEventsUntil(
                    [this] { return !Window->Connecting() && Window->Connected(); }));
                SettleWindow(*Window);
                EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
            }
            ASSERT_TRUE(RunEventsUntil(
                [this, GivenUp] { return Server.ClosedWhileHeld() == GivenUp + 1; }));
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
            Window.reset();
        }
    }
}
