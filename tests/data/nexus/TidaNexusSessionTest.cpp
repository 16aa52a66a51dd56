/*
 * Exercises the Nexus session built by the shared fixture, along with its database. The tests
 * cover which connection types the session offers and how building a remote one fails, how a
 * MaxRAM parameter reaches the server engine, how databases are created, listed, described and
 * deleted, and which table names and requests the session accepts. A failure shows up in one of
 * two ways: an EidaException thrown from the constructor, or a false result with the error number
 * left in GetLastError.
 */
#include "data/nexus/TidaNexusSession.h"

#include "tests/data/nexus/NexusTestFixture.h"

namespace {

class TidaNexusSessionTest : public TNexusFixture
{
};

}  // namespace

TEST_F(TidaNexusSessionTest, ConnectionTypesAndTheirErrors)
{
    // Each case pairs a connection type and host with the error number the constructor must throw.
    // A host made only of spaces is refused like an empty one.
    const struct
    {
        TidaConnectionType Type;
        const char* Host;
        TidaErrorNumber Error;
    } Cases[] = {
        {ctTCP, "   ", idaConnInvalidParams},
        {ctTCP, "server", idaConnNotEstablished},
        {ctNamedPipe, "", idaConnInvalidParams},
        {ctSharedMemory, "server", idaConnNotEstablished},
        {ctLocalCOM, "12345", idaConnTypeNotSupported},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Type));
        try {
            TidaNexusSession Remote(nullptr, QStringLiteral("R"), Case.Type,
                QString::fromLatin1(Case.Host), 0, QString(), QString(), QString(), QString());
            // Reached only when construction did not throw, which every case counts as a failure.
            ADD_FAILURE() << "connected";
        } catch (const EidaException& E) {
            EXPECT_EQ(E.Error.Number, Case.Error);
        }
    }
    // ctLocalCOM is offered here, although building a session of that type with a host is refused
    // with idaConnTypeNotSupported.
    TidaConnectionTypes Offered = Session->GetConnectionTypes();
    EXPECT_FALSE(Offered.Contains(ctLocalServer));
    EXPECT_TRUE(Offered.Contains(ctTCP) && Offered.Contains(ctNamedPipe)
        && Offered.Contains(ctLocalCOM) && Offered.Contains(ctSharedMemory));
    EXPECT_EQ(Session->GetSessionType(), stNexus4);
    EXPECT_TRUE(RegisteredSessionClass(stNexus4));
}

TEST_F(TidaNexusSessionTest, MaxRamFromParams)
{
    // The key is matched without regard to case and may be followed by other ';'-separated
    // settings. A value that is not a number gives 0, as "MaxRAM=abc" does.
    const struct
    {
        const char* Params;
        quint32 MaxRam;
    } Cases[] = {{"MaxRAM=0", 0}, {"MaxRAM=abc", 0}, {"MaxRAM=512;x=1", 512}, {"maxram=64", 64}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Params);
        TidaNexusSession Local(nullptr, QStringLiteral("L"), ctLocalServer, QString(), 0, QString(),
            QString(), QString(), QString::fromLatin1(Case.Params));
        EXPECT_EQ(Local.GetServerEngine()->MaxRAM(), Case.MaxRam);
    }
}

TEST_F(TidaNexusSessionTest, DatabasesAreAliases)
{
    const QString Folder = Dir.File(QStringLiteral("db"));
    // DatabaseCreate takes exactly one parameter, a non-empty string. No parameter, two, an empty
    // string or a number each fail with idaConnInvalidParams, and the later list shows no extra
    // database from them.
    const struct
    {
        const char* Label;
        TidaValues Params;
        TidaErrorNumber Error;
    } Cases[] = {
        {"none", {}, idaConnInvalidParams},
        {"two", {TidaValue(Folder), TidaValue(Folder)}, idaConnInvalidParams},
        {"empty text", {TidaValue(QString())}, idaConnInvalidParams},
        {"number", {TidaValue(5)}, idaConnInvalidParams},
        {"folder", {TidaValue(Folder)}, idaNone},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        EXPECT_EQ(
            Session->DatabaseCreate(QStringLiteral("second"), Case.Params), Case.Error == idaNone);
        EXPECT_EQ(Session->GetLastError().Number, Case.Error);
    }
    QStringList List;
    Session->DatabaseList(List);
    // Names come back upper-cased, so "second" is listed as SECOND next to the fixture's DB.
    EXPECT_EQ(List, (QStringList {QStringLiteral("DB"), QStringLiteral("SECOND")}));
    EXPECT_TRUE(Session->DatabaseExists(QStringLiteral("second")));
    // Info starts non-empty to show that DatabaseInfo replaces the list rather than appending to
    // it: one PATH= entry for a known database, nothing for an unknown one.
    QStringList Info {QStringLiteral("old")};
    Session->DatabaseInfo(QStringLiteral("second"), Info);
    ASSERT_EQ(Info.size(), 1);
    EXPECT_TRUE(Info[0].startsWith(QStringLiteral("PATH=")));
    Session->DatabaseInfo(QStringLiteral("unknown"), Info);
    EXPECT_TRUE(Info.isEmpty());

    EXPECT_TRUE(Session->DatabaseDelete(QStringLiteral("second")));
    // A second delete of the same name fails with idaDbUnknown.
    EXPECT_FALSE(Session->DatabaseDelete(QStringLiteral("second")));
    EXPECT_EQ(Session->GetLastError().Number, idaDbUnknown);
    EXPECT_FALSE(Session->DatabaseExists(QStringLiteral("second")));
}

TEST_F(TidaNexusSessionTest, TableNamesAndRequests)
{
    // A name may hold one dot but not two, and no path separator, parent reference or '$'. The
    // empty name is refused.
    const struct
    {
        const char* Name;
        bool Valid;
    } Cases[] = {{"Log", true}, {"Log.bak", true}, {"a.b.c", false}, {"", false}, {"../x", false},
        {"a/b", false}, {"$x", false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Session->ValidTableName(QString::fromLatin1(Case.Name)), Case.Valid);
    }
    std::shared_ptr<IStream> Reply = NewMemoryIStream();
    TIdaError Error;
    // ProcessRequest returns false, sets idaNotImplemented and clears the reply pointer it was
    // handed.
    EXPECT_FALSE(Session->ProcessRequest(1, 1000, nullptr, 0, Reply, Error));
    EXPECT_EQ(Error.Number, idaNotImplemented);
    EXPECT_FALSE(Reply);
}
