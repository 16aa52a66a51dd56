/*
 * Checks that a session keeps one database object per name, looked up with case ignored, until
 * that database or the whole session is closed. It also checks that registering a session class
 * for a type replaces the earlier class, so the factory builds the last one registered.
 */
#include "data/TidaSession.h"

#include "data/TidaManager.h"
#include "foundation/SoftCriticalSection.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(TidaSession, CachesOneDatabasePerNameUntilClosed)
{
    // Empties the shared in-memory store so databases from other tests can't be found here.
    TMemStore::Get().Reset();
    auto Session = std::make_shared<TMemSession<stNexus3>>(nullptr, QStringLiteral("S"),
        ctLocalServer, QString(), 0, QString(), QString(), QString(), QString());
    EXPECT_TRUE(Session->IsNexus3());
    EXPECT_EQ(Session->GetThreadId(), CurrentThreadId());

    const std::shared_ptr<IidaDatabase> First = Session->DatabaseOpen(QStringLiteral("Čísla"));
    ASSERT_TRUE(First);
    // Lookup ignores case, including non-ASCII letters.
    EXPECT_EQ(Session->GetDatabase(QStringLiteral("ČÍSLA")), First);

    EXPECT_FALSE(Session->DatabaseOpen(QStringLiteral("missing")));
    EXPECT_EQ(Session->GetLastError().Number, idaDbUnknown);
    EXPECT_EQ(Session->GetLastError().DatabaseName, QStringLiteral("missing"));

    EXPECT_FALSE(Session->DatabaseClose(QStringLiteral("Other")));
    EXPECT_TRUE(Session->DatabaseClose(QStringLiteral("čísla")));
    // Closing removed the cached entry, so opening again yields a new object.
    EXPECT_NE(Session->DatabaseOpen(QStringLiteral("Čísla")), First);
    Session->Close();
    EXPECT_NE(Session->DatabaseOpen(QStringLiteral("Čísla")), First);
    Session->Close();
}

TEST(TidaSession, RegisteredClassesReplaceEarlierOnes)
{
    // Before any registration the factory for stWisp is empty.
    EXPECT_FALSE(RegisteredSessionClass(stWisp));
    TidaSession::Register<TMemSession<stNexus1>>(stWisp);
    TidaSession::Register<TMemSession<stNexus2>>(stWisp);
    const std::shared_ptr<IidaSession> Made = RegisteredSessionClass(stWisp)(nullptr,
        QStringLiteral("W"), ctTCP, QString(), 0, QString(), QString(), QString(), QString());
    ASSERT_TRUE(Made);
    // The second registration won, and the factory passed the connection type through.
    EXPECT_EQ(Made->GetSessionType(), stNexus2);
    EXPECT_EQ(Made->GetConnectionType(), ctTCP);
}
