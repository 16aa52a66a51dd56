#include "pages/shared/ReplicationView.h"

#include "foundation/MemIniFile.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "ui/controls/TcrMemo.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The log keeps the height it was left with, page after page: the height is stored from the log
// and given back to the log once the page is laid out.
TEST(ReplicationView, TheLogGetsBackItsHeightOnceThePageIsLaidOut)
{
    const QString Section = QStringLiteral("TlxSetupSynchronization");
    TMemIniFile Cfg;
    WriteLogEdiHeight(Cfg, Section, 150);
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        QWidget Page;
        auto* Layout = new QVBoxLayout(&Page);
        auto* Split = new QSplitter(Qt::Vertical, &Page);
        Split->addWidget(new QWidget(Split));
        const TReplicationLogPanel Log = BuildReplicationLogPanel(Split);
        Split->addWidget(Log.Panel);
        Split->setStretchFactor(0, 3);
        Split->setStretchFactor(1, 1);
        Layout->addWidget(Split);
        Page.resize(800, 600);
        RestoreReplicationLogHeight(*Split, Cfg, Section, *Log.Log);
        Page.show();
        EXPECT_EQ(Log.Log->height(), 150);
        SaveReplicationLogHeight(*Split, Cfg, Section, *Log.Log);
    }
}

// A page that was never opened has no log height of its own: saving it keeps what was stored,
// and stores nothing where nothing was.
TEST(ReplicationView, APageSavedWithoutBeingShownKeepsTheStoredLogHeight)
{
    const std::function<std::unique_ptr<TlxBaseSetupFrame>()> Pages[] = {
        [] { return std::make_unique<TlxSetupSynchronization>(); },
        [] { return std::make_unique<TlxSetupTransfer>(); },
    };
    for (const auto& NewPage : Pages) {
        const std::unique_ptr<TlxBaseSetupFrame> Page = NewPage();
        const QString Section = Page->ClassName();
        SCOPED_TRACE(Section.toStdString());
        TMemIniFile Cfg;
        WriteLogEdiHeight(Cfg, Section, 150);
        Page->LoadConfiguration(Cfg);
        Page->SaveConfiguration(Cfg);
        EXPECT_EQ(ReadLogEdiHeight(Cfg, Section, -1), 150);

        TMemIniFile Empty;
        const std::unique_ptr<TlxBaseSetupFrame> Other = NewPage();
        Other->LoadConfiguration(Empty);
        Other->SaveConfiguration(Empty);
        EXPECT_EQ(ReadLogEdiHeight(Empty, Section, -1), -1);
    }
}

namespace {

struct TTestRow
{
    QString ProjectName;
    int State = 0;
    bool operator==(const TTestRow&) const = default;
};

}  // namespace

// A tick writes only the rows that changed and moves the focus only when its project's row
// moved: an unchanged tick tells the view nothing.
TEST(ReplicationView, ATickChangesOnlyWhatChanged)
{
    TcrTreeView Tree;
    Tree.Store().SetNodeDataType<TTestRow>();
    const QString A = QStringLiteral("A");
    const QString B = QStringLiteral("B");
    const QString C = QStringLiteral("C");
    ShowReplicationRows<TTestRow>(Tree, {{A, 1}, {B, 2}, {C, 3}}, QString());
    FocusReplicationRow(Tree, 1);
    int Told = 0;
    Tree.OnChange = [&](TVtNode) { ++Told; };
    Tree.OnFocusChanged = [&](TVtNode, int) { ++Told; };
    QObject::connect(&Tree.Model(), &QAbstractItemModel::dataChanged, [&] { ++Told; });
    QObject::connect(&Tree.Model(), &QAbstractItemModel::modelReset, [&] { ++Told; });

    ShowReplicationRows<TTestRow>(Tree, {{A, 1}, {B, 2}, {C, 3}}, B);
    EXPECT_EQ(Told, 0);

    ShowReplicationRows<TTestRow>(Tree, {{A, 1}, {B, 5}, {C, 3}}, B);
    EXPECT_GT(Told, 0);
    EXPECT_EQ(ReplicationRows<TTestRow>(Tree), (std::vector<TTestRow> {{A, 1}, {B, 5}, {C, 3}}));
    EXPECT_EQ(FocusedReplicationProject<TTestRow>(Tree), B);

    // A project comes before the focused one: the focus follows it; then it goes.
    ShowReplicationRows<TTestRow>(Tree, {{QStringLiteral("0"), 0}, {A, 1}, {B, 5}, {C, 3}}, B);
    EXPECT_EQ(Tree.FocusedNode(), Tree.Store().Child(TVtNode(), 2));
    EXPECT_EQ(Tree.SelectedCount(), 1U);
    EXPECT_EQ(ReplicationRows<TTestRow>(Tree).front().ProjectName, QStringLiteral("0"));
    ShowReplicationRows<TTestRow>(Tree, {{A, 1}, {C, 3}}, B);
    EXPECT_FALSE(Tree.FocusedNode());
    EXPECT_EQ(Tree.SelectedCount(), 0U);
}
