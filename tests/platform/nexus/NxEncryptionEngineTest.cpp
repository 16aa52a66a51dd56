/*
 * Tests the registry of encryption engines and the built-in engine's user and server sides. The
 * fixture initialises the built-in engine and sets the password iteration count to 1000 before
 * each test. Afterwards it finalises the engine and clears both default key settings, so a test
 * may change those settings without affecting the next one. The tests cover Find by name and side,
 * priority order among registrations, counted Initialize and Finalize calls, and which TableKey
 * opens a table file created through NxCryptOpen.
 */
#include "platform/nexus/NxEncryptionEngine.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The built-in default keys the tests expect from each side; each is 64 bytes, as checked below.
const QByteArray kUserKey = "Qw8#Tz2!Kp5$Vn9&Rb4*Xm7(Hs1)Gd6+Jf3=Lc0?Ye8[Ua2]Oi5{Nt9}Pk4@Wq7~";
const QByteArray kServerKey = "eR3%yU6^iO9&pA2*sD5(fG8)hJ1-kL4_zX7+cV0=bN3;mQ6:wE9,rT2.yI5<uO8>";

// Test engines that differ only in DefaultKey, so a Find result can be told apart by the key it
// returns.
class TTestEngine final : public TnxBaseEncryptionEngine
{
public:
    QByteArray DefaultKey() const override { return "test key"; }
};

class TOtherTestEngine final : public TnxBaseEncryptionEngine
{
public:
    QByteArray DefaultKey() const override { return "other test key"; }
};

// Initialises the engines for one test and finalises them again.
class NxEncryptionEngine : public testing::Test
{
protected:
    // Because this is an ASSERT in SetUp, a refused iteration count stops the test before its body
    // runs.
    void SetUp() override
    {
        InitializeOrvinelEncryption();
        ASSERT_TRUE(NxCryptSetPasswordIterations(1000));
    }
    // Passing an empty key returns each side to its built-in key, so settings made by one test do
    // not reach the next.
    void TearDown() override
    {
        FinalizeOrvinelEncryption();
        SetOrvinelDefaultKey(false, {});
        SetOrvinelDefaultKey(true, {});
    }
};

TEST_F(NxEncryptionEngine, EachSideGivesItsBuiltInKeyOnEveryCall)
{
    // DefaultKey is called twice per side to show that repeated calls give the same key.
    for (const bool ForServer : {false, true}) {
        SCOPED_TRACE(ForServer);
        const auto Engine = TnxBaseEncryptionEngine::Find(kOrvinelEngineName, ForServer);
        ASSERT_NE(Engine, nullptr);
        const QByteArray Expected = ForServer ? kServerKey : kUserKey;
        EXPECT_EQ(Engine->DefaultKey(), Expected);
        EXPECT_EQ(Engine->DefaultKey(), Expected);
        EXPECT_EQ(Expected.size(), 64);
    }
    // Find matches the engine name regardless of case and returns the matching side's own class
    // for each flag.
    EXPECT_NE(dynamic_cast<TnxOrvinelUserEncryptionEngine*>(
                  TnxBaseEncryptionEngine::Find("orvinel", false).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<TnxOrvinelServerEncryptionEngine*>(
                  TnxBaseEncryptionEngine::Find("ORVINEL", true).get()),
        nullptr);
}

TEST_F(NxEncryptionEngine, DefaultKeyIsASettingPerSide)
{
    // Setting only the server side leaves the user side at its built-in key; an empty key restores
    // the built-in one.
    SetOrvinelDefaultKey(true, "installation key");
    EXPECT_EQ(TnxOrvinelServerEncryptionEngine().DefaultKey(), "installation key");
    EXPECT_EQ(TnxOrvinelUserEncryptionEngine().DefaultKey(), kUserKey);
    SetOrvinelDefaultKey(true, {});
    EXPECT_EQ(TnxOrvinelServerEncryptionEngine().DefaultKey(), kServerKey);
}

TEST_F(NxEncryptionEngine, RegisteredFromFirstInitializeToLastFinalize)
{
    // SetUp has already initialised once, so this pair leaves the count at one and the engine can
    // still be found. The next Finalize drops the count to zero and unregisters both sides.
    InitializeOrvinelEncryption();
    FinalizeOrvinelEncryption();
    EXPECT_NE(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false), nullptr);
    FinalizeOrvinelEncryption();
    EXPECT_EQ(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false), nullptr);
    EXPECT_EQ(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, true), nullptr);
    FinalizeOrvinelEncryption();  // one too many changes nothing
    // After the count has reached zero, a new Initialize registers both sides again.
    InitializeOrvinelEncryption();
    EXPECT_NE(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, true), nullptr);
}

TEST_F(NxEncryptionEngine, HighestPriorityWinsThenEarliest)
{
    // A registration at priority 0 does not displace the built-in engine, which was registered
    // earlier.
    TnxBaseEncryptionEngine::Register<TTestEngine>(kOrvinelEngineName, false, 0);
    EXPECT_EQ(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false)->DefaultKey(), kUserKey);
    // Both registrations at priority 5 outrank the built-in one; between the two, the earlier
    // TTestEngine wins.
    TnxBaseEncryptionEngine::Register<TTestEngine>(kOrvinelEngineName, false, 5);
    TnxBaseEncryptionEngine::Register<TOtherTestEngine>(kOrvinelEngineName, false, 5);
    EXPECT_EQ(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false)->DefaultKey(), "test key");
    // Registration is per side: the server side still finds the built-in engine, and an
    // unregistered name finds nothing.
    EXPECT_EQ(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, true)->DefaultKey(), kServerKey);
    EXPECT_EQ(TnxBaseEncryptionEngine::Find("Other", false), nullptr);
    // With TTestEngine removed, the next in order, TOtherTestEngine, is found; removing it too
    // brings the built-in engine back.
    TnxBaseEncryptionEngine::Unregister<TTestEngine>();
    EXPECT_EQ(
        TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false)->DefaultKey(), "other test key");
    TnxBaseEncryptionEngine::Unregister<TOtherTestEngine>();
    EXPECT_EQ(TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false)->DefaultKey(), kUserKey);
}

// Creates one table file keyed by the user side's default key and one keyed by a password, then
// tries each side's keys against them.
TEST_F(NxEncryptionEngine, TablesTakeThePasswordOrTheSideDefaultKey)
{
    TScratchDir Dir;
    const auto User = TnxBaseEncryptionEngine::Find(kOrvinelEngineName, false);
    const auto Server = TnxBaseEncryptionEngine::Find(kOrvinelEngineName, true);
    const QString NoPassword = Dir.File("a.nx3");
    const QString WithPassword = Dir.File("b.nx3");
    // Each file is created and given a table through NxCryptOpen. NxCryptReadFileInfo then reads
    // the engine name from the closed file.
    for (const auto& [Path, Key] : {std::pair {NoPassword, User->TableKey({})},
             std::pair {WithPassword, User->TableKey("heslo")}}) {
        sqlite3* Db = nullptr;
        ASSERT_EQ(
            NxCryptOpen(Path, Key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &Db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(Db, "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(Db);
        TNxCryptFileInfo Info;
        ASSERT_EQ(NxCryptReadFileInfo(Path, &Info), SQLITE_OK);
        EXPECT_EQ(Info.EngineName, "Orvinel");
    }

    struct TCase
    {
        const char* Name;
        QString Path;
        TNxCryptKey Key;
        int Result;
    };
    // The server default key does not open the file made under the user default key. The same
    // password opens its file from either side, and an empty password is refused there.
    const TCase Cases[] = {
        {"user default key", NoPassword, User->TableKey({}), SQLITE_OK},
        {"server default key", NoPassword, Server->TableKey({}), kNxInvalidPassword},
        {"password on the user side", WithPassword, User->TableKey("heslo"), SQLITE_OK},
        {"password on the server side", WithPassword, Server->TableKey("heslo"), SQLITE_OK},
        {"no password", WithPassword, User->TableKey({}), kNxInvalidPassword},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        sqlite3* Db = nullptr;
        EXPECT_EQ(NxCryptOpen(Case.Path, Case.Key, SQLITE_OPEN_READWRITE, &Db), Case.Result);
        sqlite3_close(Db);
    }

    // The setting is what keys the table.
    SetOrvinelDefaultKey(false, "installation key");
    // The user side's setting now differs, so TableKey({}) gives a different key and the file made
    // under the built-in key reports kNxInvalidPassword.
    sqlite3* Db = nullptr;
    EXPECT_EQ(NxCryptOpen(NoPassword, User->TableKey({}), SQLITE_OPEN_READWRITE, &Db),
        kNxInvalidPassword);
}

}  // namespace
