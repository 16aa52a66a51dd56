#include "pages/shared/ReplicationView.h"

#include "foundation/MemIniFile.h"
#include "ui/controls/TcrMemo.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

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
        WriteLogEdiHeight(Cfg, Section, Log.Log->height());
    }
}
