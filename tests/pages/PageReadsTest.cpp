#include "pages/applications/TlxSetupApplications.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/TlxSetupServer.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScopeGuard>

#include <string>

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

TEST_F(PageReads, AHeldReadHoldsNeitherALoginNorTheClose)
{
    const struct
    {
        const char* Name;
        TPageFactory Page;
        // The read's call that the server holds.
        const char* Held;
        // The change that comes first, answered (none: the work only reads).
        const char* Change;
        // The button that starts the work; none: the second application is chosen.
        const char* Button;
        // The page's showing makes the same read (the server's log is read only when asked for).
        bool Shown = true;
    } Cases[] = {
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
    for (const auto& Case : Cases) {
        for (const bool Closing : {false, true}) {
            SCOPED_TRACE(std::string(Case.Name) + (Closing ? ", Zavřít" : ", Obnovit připojení"));
            QWidget* Page = nullptr;
            OpenConsole(lkDirect, {[&](QWidget* Owner) {
                TlxBaseSetupFrame* Made = Case.Page(Owner);
                Page = Made;
                return Made;
            }});
            ASSERT_NE(Page, nullptr);
            // No tick's poll asks for the held call meanwhile.
            const auto Timer = HoldWindowTimer();
            Messages.clear();
            Server.ClearJournal();
            Server.InjectFault(QString::fromLatin1(Case.Held), TTestFault::Delay(120000).Times(1));
            const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
            const int GivenUp = Server.ClosedWhileHeld();
            if (Case.Button)
                ClickFromLoop(*Page, Case.Button);
            else
                ChooseFromLoop(1);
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
