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
