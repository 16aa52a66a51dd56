// The calls that every page of the console makes at the one-second tick: each is a poll of the
// state or a quick call, so that a tick waits the short limit at most.
#include "app/PageTable.h"
#include "console/soap/LumerixController.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <set>

namespace {

class TickCalls : public TPageFixture
{
};

TEST_F(TickCalls, EveryPagesTickAsksOnlyPollsAndQuickCalls)
{
    OpenConsole(lkDirect, ConsolePages());
    ASSERT_FALSE(HasFatalFailure());
    std::set<QString> Asked;
    for (int Item = 0; Item < Window->NavBar()->Count(); ++Item) {
        SCOPED_TRACE(Window->NavBar()->Item(Item).Caption.toStdString());
        {
            // A page shown anew may ask (the log's backlog): not the tick's.
            const TCancelDialogs Cancel;
            ShowPage(Item);
            Tick();
        }
        // The plug-ins page asks about the plug-in the user focused.
        if (auto* Plugins = qobject_cast<TlxSetupPlugins*>(Window->Frames()[std::size_t(Item)]))
            Act([Plugins] { Plugins->PluginTree()->SetFocusedNode(Plugins->PluginTree()->GetFirst()); });
        Server.ClearJournal();
        for (int Count = 0; Count < 3; ++Count)
            Tick();
        for (const TJournalEntry& Entry : Server.Journal()) {
            ASSERT_GE(Entry.OperationIndex, 0);
            const TLumerixControllerCallKind Kind =
                LumerixControllerOperations()[std::size_t(Entry.OperationIndex)].Kind;
            EXPECT_TRUE(Kind == ckPoll || Kind == ckQuick) << Entry.Operation.toStdString();
            Asked.insert(Entry.Operation);
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    // The ticks did ask what they watch.
    for (const char* Watched : {"IsRunning", "GetStatistics", "ArchiveInfo", "ClientDataTable",
             "PluginList", "PluginInfo", "SyncInfo", "TransferInfo", "UpdateInfo"})
        EXPECT_TRUE(Asked.count(QString::fromLatin1(Watched))) << Watched;
}

}  // namespace
