/*
 * Checks the cell rules of the server list model: which cells turn red, when actions on a partner
 * are enabled, and how a mode outside the table is shown.
 */
#include "pages/sync/SyncServersModel.h"

#include "foundation/TextForms.h"

#include <gtest/gtest.h>

TEST(SyncServersModel, OldVersionsAndRecentErrorsAreRed)
{
    TSyncServerInfo Server;
    const TDateTime Today = Now();
    struct TCase
    {
        const char* Version;
        bool Red;
    };
    // 3.20 is drawn red, while 3.21 and later get no colour.
    for (const TCase& Case : {TCase {"3.20", true}, TCase {"3.21", false}, TCase {"4.10", false}}) {
        SCOPED_TRACE(Case.Version);
        Server.ServerVersion = QString::fromLatin1(Case.Version);
        EXPECT_EQ(SyncServerCellColor(Server, sscVersion, Today).has_value(), Case.Red);
    }
    Server.Errors.Add(1);
    // An error counted today colours the cell pure red. Two days later it no longer counts as
    // recent, and the cell gets no colour.
    EXPECT_EQ(SyncServerCellColor(Server, sscErrors, Today), QColor(255, 0, 0));
    EXPECT_FALSE(SyncServerCellColor(Server, sscErrors, TDateTime(Today.Value + 2)).has_value());
}

TEST(SyncServersModel, ActionsNeedAServerProjectAndAPartnerThatIsNoServer)
{
    TSyncProjectCfg ServerProject;
    ServerProject.Mode = pmServer;
    TSyncServerInfo Partner;
    Partner.Mode = smClient;
    // Actions need a project in pmServer mode and a partner whose mode is not smServer. A null
    // partner or a default project disables them.
    EXPECT_TRUE(SyncServerActionsEnabled(ServerProject, &Partner));
    EXPECT_FALSE(SyncServerActionsEnabled(ServerProject, nullptr));
    EXPECT_FALSE(SyncServerActionsEnabled(TSyncProjectCfg(), &Partner));
    Partner.Mode = smServer;
    EXPECT_FALSE(SyncServerActionsEnabled(ServerProject, &Partner));
}

TEST(SyncServersModel, ModesOutsideTheTableShowTheirNumberAndNoPicture)
{
    TSyncServerInfo Server;
    Server.Mode = TSyncServerMode(5);
    // Mode 5 has no entry, so its number shows in parentheses and the picture index is -1.
    EXPECT_EQ(SyncServerCellText(Server, sscMode, Now()), "(5)");
    EXPECT_EQ(SyncServerCellImage(Server, sscMode), -1);
    Server.Mode = smSingle;
    EXPECT_EQ(SyncServerCellText(Server, sscMode, Now()), "Single");
    EXPECT_EQ(SyncServerCellImage(Server, sscMode), 505);
    Server.LastPink = TDateTime(100.0);
    // The last-contact text is the span since LastPink, rendered by DurationToText; here it is
    // five minutes, written as 5/1440 of a day.
    EXPECT_EQ(SyncServerCellText(Server, sscLastContact, TDateTime(100.0 + 5.0 / 1440)), DurationToText(5.0 / 1440));
}
