#include "pages/sync/TSyncServersDlg.h"

#include "pages/sync/TlxSetupSynchronization.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/server/SavedSettingsText.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QTest>

namespace {

class SyncServersDlg : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        OpenConsole(lkRemote, {[](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }});
        FCfg.ProjectName = QStringLiteral("Mesto_Pobocky");
        FCfg.Mode = pmServer;
    }

    // Opens the dialog over the sample project; Act drives it, then it is closed.
    void Run(const std::function<void(TSyncServersDlg&)>& Act)
    {
        OnNextDialog([&](QDialog& Dialog) {
            auto* Servers = qobject_cast<TSyncServersDlg*>(&Dialog);
            ASSERT_NE(Servers, nullptr);
            Act(*Servers);
            Dialog.reject();
        });
        TSyncServersDlg::Execute(FCfg);
        ASSERT_TRUE(NextDialogAnswered());
    }

    TSyncProjectCfg FCfg;
};

TEST_F(SyncServersDlg, TheColumnLayoutIsKeptBetweenOpenings)
{
    Run([](TSyncServersDlg& Dialog) {
        ASSERT_NE(Dialog.Tree()->Header().Column(sscLastContact).Width(), 233);
        Dialog.Tree()->Header().Column(sscLastContact).SetWidth(233);
    });
    EXPECT_TRUE(SavedSettingsText().contains(QStringLiteral("TSyncServersDlg")));
    Run([](TSyncServersDlg& Dialog) {
        EXPECT_EQ(Dialog.Tree()->Header().Column(sscLastContact).Width(), 233);
        EXPECT_EQ(Dialog.Servers().size(), 3u);
    });
}

}  // namespace

// Clicks through the dialog's window at a server's picture as it is drawn: it only chooses the
// server; nothing changes on the server.
TEST_F(SyncServersDlg, AClickOnAServersPictureOnlyChoosesIt)
{
    const TConsolePictures Pictures;
    Run([&](TSyncServersDlg& Dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        TcrTreeView& Tree = *Dialog.Tree();
        const TVtNode First = Tree.GetFirst();
        ASSERT_TRUE(First);
        const std::vector<int> Columns = ColumnsWithImages(Tree, First);
        ASSERT_FALSE(Columns.empty());
        Tree.SetFocusedNode(Tree.Store().GetLastChild(TVtNode()));
        Server.ClearJournal();
        ClickDrawn(Tree, First, Columns.front(), hiOnNormalIcon);
        EXPECT_EQ(Tree.FocusedNode(), First);
        EXPECT_EQ(ChangingCalls(Server), QStringList());
    });
}
