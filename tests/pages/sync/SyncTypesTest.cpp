/*
 * Checks the basic sync vocabulary. It covers how a table permission decides whether a server is
 * permitted and whether it alone is, how permissions compare, and how captions and images are
 * looked up for state, mode, timeout and kind values, including values outside their ranges. It
 * also checks the defaults of a new project and of the module's common settings.
 */
#include "pages/sync/SyncTypes.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncTablePermition, PermitedAndExclusivePermitedByKindServersAndIdentifier)
{
    struct TCase
    {
        int Kind;
        const char* Servers;
        std::uint32_t ServerId;
        bool Permited;
        bool Exclusive;
    };
    // A common permission permits any server but never exclusively. Granted matches whole
    // identifiers only and is exclusive just when the list is that one server. Denied permits
    // every server not listed, so an empty denied list permits all. The kind values 3 and 255
    // permit nothing, and the largest 32-bit identifier still parses.
    const TCase Cases[] = {
        {stpkCommon, "", 7, true, false},
        {stpkCommon, "1;12", 99, true, false},
        {stpkGranted, "1;12", 1, true, false},
        {stpkGranted, "1;12", 12, true, false},
        {stpkGranted, "1;12", 2, false, false},
        {stpkGranted, "12", 1, false, false},  // 1 is no prefix match of 12
        {stpkGranted, "112;121", 12, false, false},
        {stpkGranted, "5", 5, true, true},
        {stpkGranted, "5;6", 5, true, false},
        {stpkGranted, "", 0, false, false},
        {stpkGranted, "4294967295", 4294967295U, true, true},
        {stpkDenied, "1;12", 1, false, false},
        {stpkDenied, "1;12", 2, true, false},
        {stpkDenied, "5", 5, false, false},
        {stpkDenied, "", 5, true, false},
        {3, "5", 5, false, false},  // a kind the console does not know grants nothing
        {255, "", 5, false, false},
    };
    for (const TCase& Case : Cases) {
        const TSyncTablePermition Permition {
            TSyncTablePermitionKind(Case.Kind), QString::fromLatin1(Case.Servers)};
        EXPECT_EQ(Permition.Permited(Case.ServerId), Case.Permited)
            << Case.Kind << " [" << Case.Servers << "] " << Case.ServerId;
        EXPECT_EQ(Permition.ExclusivePermited(Case.ServerId), Case.Exclusive)
            << Case.Kind << " [" << Case.Servers << "] " << Case.ServerId;
    }
}

// Comparison uses the raw servers text, so order and a trailing separator make permissions differ
// even when they name the same servers.
TEST(SyncTablePermition, EqualOnlyWithTheSameKindAndTheSameServersText)
{
    const TSyncTablePermition Granted {stpkGranted, QStringLiteral("1;2")};
    EXPECT_TRUE(Granted == (TSyncTablePermition {stpkGranted, QStringLiteral("1;2")}));
    EXPECT_TRUE(Granted != (TSyncTablePermition {stpkDenied, QStringLiteral("1;2")}));
    EXPECT_TRUE(Granted != (TSyncTablePermition {stpkGranted, QStringLiteral("2;1")}));
    EXPECT_TRUE(Granted != (TSyncTablePermition {stpkGranted, QStringLiteral("1;2;")}));
}

TEST(SyncVocabulary, CaptionsAndImagesCheckTheRangeOfServerValues)
{
    EXPECT_EQ(SyncStateImage(0), 200);
    EXPECT_EQ(SyncStateImage(1), 199);
    EXPECT_EQ(SyncStateImage(5), 28);
    EXPECT_EQ(SyncStateCaption(4), QStringLiteral("zahajuje"));
    EXPECT_EQ(SyncServerModeCaption(smSingle), QStringLiteral("Single"));
    EXPECT_EQ(SyncServerModeImage(smClient), 504);
    EXPECT_EQ(SyncProjectModeImage(pmServer), 503);
    EXPECT_EQ(SyncProjectModeCaption(pmClient), QStringLiteral("Klient"));
    EXPECT_EQ(SyncTimeoutCaption(ttSlow), QStringLiteral("pomalá"));
    EXPECT_EQ(SyncTablePermitionKindCaption(stpkDenied),
        QStringLiteral("s výjimkou těchto serverů"));
    // State values run from 0 to 5: outside them the image is -1 and the caption is the number in
    // parentheses. Mode and kind lookups follow the same rule for their own ranges.
    for (const std::int64_t Outside : {std::int64_t(-1), std::int64_t(6), std::int64_t(255)}) {
        EXPECT_EQ(SyncStateImage(Outside), -1);
        EXPECT_EQ(SyncStateCaption(Outside), QStringLiteral("(%1)").arg(Outside));
    }
    EXPECT_EQ(SyncServerModeImage(3), -1);
    EXPECT_EQ(SyncServerModeCaption(3), QStringLiteral("(3)"));
    EXPECT_EQ(SyncProjectModeImage(2), -1);
    EXPECT_EQ(SyncTablePermitionKindCaption(3), QStringLiteral("(3)"));
}

TEST(SyncVocabulary, NewProjectAndModuleDefaults)
{
    // A new project starts inactive, in client mode and with no password hash. Its ping interval
    // is 60 seconds, its error interval 300 seconds and its default timeout applies. The project
    // and the common module settings share port 8405.
    const TSyncProjectCfg& Cfg = SyncProjectCfgDefault;
    EXPECT_FALSE(Cfg.Active);
    EXPECT_EQ(Cfg.Mode, pmClient);
    EXPECT_EQ(Cfg.HPassword, 0U);
    EXPECT_EQ(Cfg.ConnectPingInterval, 60);
    EXPECT_EQ(Cfg.ConnectErrorInterval, 300);
    EXPECT_EQ(Cfg.ConnectPort, 8405);
    EXPECT_EQ(Cfg.ConnectTimeout, ttDefault);
    const TSyncCommonCfg& Common = kSyncCommonCfgDefault;
    EXPECT_EQ(Common.Port, 8405);
    EXPECT_EQ(Common.MaxDownloads, 4);
    EXPECT_EQ(Common.LogLevel, mtInf);
}

}  // namespace
