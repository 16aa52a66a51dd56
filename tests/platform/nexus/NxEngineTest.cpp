#include "platform/nexus/NxEngine.h"
#include "tests/platform/nexus/NxFixture.h"

#include <QFile>

class NxEngine : public TNxFixture
{
};

TEST_F(NxEngine, AliasesNameFoldersIgnoringCase)
{
    QString Path;
    EXPECT_EQ(FSession->AliasGetPath(QStringLiteral("DATA"), Path), nxeOk);
    EXPECT_EQ(Path, FScratch.File("db"));
    EXPECT_EQ(
        FSession->AliasAdd(QStringLiteral("data"), FScratch.File("db"), false), nxeAliasExists);
    EXPECT_EQ(FSession->AliasAdd(QStringLiteral("Later"), QStringLiteral("later"), false), nxeOk);
    EXPECT_EQ(FSession->AliasAdd(QStringLiteral("Strict"), QStringLiteral("none"), true),
        nxeAliasFolderMissing);
    EXPECT_EQ(
        FSession->AliasAdd(QStringLiteral("a/b"), QStringLiteral("x"), false), nxeInvalidAliasName);
    QStringList Names;
    EXPECT_EQ(FSession->AliasGetList(Names), nxeOk);
    EXPECT_EQ(Names, (QStringList {"Data", "Later"}));
    EXPECT_EQ(FSession->AliasDelete(QStringLiteral("LATER")), nxeOk);
    EXPECT_EQ(FSession->AliasDelete(QStringLiteral("Later")), nxeUnknownDatabase);
}

TEST_F(NxEngine, DatabasesOpenByAliasOrPlainFolderName)
{
    ASSERT_TRUE(QDir(FScratch.Path()).mkdir(QStringLiteral("_server1")));
    ASSERT_EQ(FSession->AliasAdd(QStringLiteral("Gone"), QStringLiteral("gone"), false), nxeOk);
    struct TCase
    {
        TnxAliasKind Kind;
        const char* Name;
        quint32 Expected;
    };
    const TCase Cases[] = {
        {nxakName, "Data", nxeOk},
        {nxakName, "_server1", nxeUnknownDatabase},
        {nxakName, "Gone", nxeAliasFolderMissing},
        {nxakPath, "_server1", nxeOk},
        {nxakPath, "missing", nxeAliasFolderMissing},
        {nxakPath, "../etc", nxeInvalidAliasName},
        {nxakPath, "/etc", nxeInvalidAliasName},
        {nxakPath, "..", nxeInvalidAliasName},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::unique_ptr<TnxDatabase> Database;
        EXPECT_EQ(FSession
                      ->DatabaseOpen(Case.Kind, QString::fromLatin1(Case.Name), omReadWrite,
                          smShared, 0, Database)
                      .Code(),
            Case.Expected);
        EXPECT_EQ(Database != nullptr, Case.Expected == nxeOk);
    }
}

TEST_F(NxEngine, EngineMustBeActiveAndRemoteTransportsDoNotExist)
{
    TnxServerEngine Engine;
    std::unique_ptr<TnxSession> Session;
    EXPECT_EQ(Engine.SessionOpen(Session, {}, {}, {}, 0), nxeEngineInactive);
    for (const TnxTransportKind Kind : {nxtkWinsock, nxtkNamedPipe, nxtkSharedMemory, nxtkCom}) {
        TnxRemoteServerEngine Remote(Kind);
        EXPECT_EQ(Remote.SetActive(true), nxeNotSupported);
        EXPECT_FALSE(Remote.Active());
    }
}

TEST_F(NxEngine, TableBuildDeleteRenameAndTheirRefusals)
{
    BuildLog({});
    const QString Log = QStringLiteral("Log");
    EXPECT_EQ(
        FDatabase->TableBuild(false, QStringLiteral("LOG"), {}, LogDictionary()), nxeTableExists);
    EXPECT_EQ(FDatabase->TableBuild(false, QStringLiteral("a/b"), {}, LogDictionary()),
        nxeInvalidTableName);
    EXPECT_EQ(FDatabase->TableBuild(false, QStringLiteral("Empty"), {}, TnxDataDictionary()),
        nxeInvalidFieldDef);
    bool Exists = false;
    EXPECT_EQ(FDatabase->TableExists(QStringLiteral("log"), {}, Exists), nxeOk);
    EXPECT_TRUE(Exists);
    EXPECT_EQ(FDatabase->TableExists(QStringLiteral("Other"), {}, Exists), nxeOk);
    EXPECT_FALSE(Exists);

    {
        auto Cursor = OpenCursor(Log);
        EXPECT_EQ(FDatabase->TableDelete(Log, {}), nxeTableOpen);
        EXPECT_EQ(FDatabase->TableRename(Log, QStringLiteral("Old"), {}), nxeTableOpen);
        EXPECT_EQ(FDatabase->TableBuild(true, Log, {}, LogDictionary()), nxeTableOpen);
    }
    // The file is closed with its last cursor.
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Other"), {}, LogDictionary()), nxeOk);
    EXPECT_EQ(FDatabase->TableRename(Log, QStringLiteral("Other"), {}), nxeTableExists);
    EXPECT_EQ(FDatabase->TableRename(Log, QStringLiteral("Renamed"), {}), nxeOk);
    QStringList Names;
    EXPECT_EQ(FDatabase->TableGetList(Names), nxeOk);
    EXPECT_EQ(Names, (QStringList {"Other", "Renamed"}));
    auto Renamed = OpenCursor(QStringLiteral("renamed"));
    ASSERT_TRUE(Renamed);
    EXPECT_EQ(Renamed->TableName(), QStringLiteral("Renamed"));
    EXPECT_EQ(Renamed->RecordInsert(nxltNoLock, LogRecord(1, 1.0)), nxeOk);
    Renamed.reset();

    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("RENAMED"), {}), nxeOk);
    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("Renamed"), {}), nxeTableNotFound);
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeTableNotFound);
    EXPECT_EQ(FDatabase->CursorOpen(QStringLiteral("Other"), {}, omReadWrite, smShared, 0,
                  QStringLiteral("NoSuch"), -1, 0, Cursor),
        nxeNoSuchIndex);
}

TEST_F(NxEngine, ExclusiveOpeningIsRefusedWhileOtherCursorsExist)
{
    BuildLog({});
    const QString Log = QStringLiteral("Log");
    std::unique_ptr<TnxCursor> Exclusive;
    {
        auto Shared = OpenCursor(Log);
        std::unique_ptr<TnxCursor> Duplicate;
        ASSERT_EQ(Shared->Duplicate(omReadOnly, Duplicate), nxeOk);
        Shared.reset();
        // The duplicate alone still holds the table.
        EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smExclusive, 0, {}, -1, 0, Exclusive),
            nxeNotExclusive);
        EXPECT_FALSE(Exclusive);
    }
    // A second database of the same folder shares the registry.
    auto Other = OpenDatabase();
    ASSERT_EQ(Other->CursorOpen(Log, {}, omReadWrite, smExclusive, 0, {}, -1, 0, Exclusive), nxeOk);
    std::unique_ptr<TnxCursor> Refused;
    EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smShared, 0, {}, -1, 0, Refused),
        nxeNotExclusive);
    Exclusive.reset();
    EXPECT_TRUE(OpenCursor(Log));
}

TEST_F(NxEngine, PasswordProtectedTablesNeedThePasswordFromCursorOrSession)
{
    ASSERT_EQ(FDatabase->TableBuild(
                  false, QStringLiteral("Secret"), QStringLiteral("heslo"), LogDictionary()),
        nxeOk);
    std::unique_ptr<TnxCursor> Cursor;
    const QString Name = QStringLiteral("Secret");
    EXPECT_EQ(FDatabase->CursorOpen(Name, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
    EXPECT_EQ(FDatabase->TableDelete(Name, QStringLiteral("wrong")), nxeInvalidPassword);
    EXPECT_EQ(FDatabase->CursorOpen(
                  Name, QStringLiteral("heslo"), omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeOk);
    Cursor.reset();
    ASSERT_EQ(FSession->PasswordAdd(QStringLiteral("heslo")), nxeOk);
    EXPECT_EQ(FDatabase->CursorOpen(Name, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor), nxeOk);
    Cursor.reset();
    ASSERT_EQ(FSession->PasswordRemoveAll(), nxeOk);
    EXPECT_EQ(FDatabase->CursorOpen(Name, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
    EXPECT_EQ(FDatabase->TableDelete(Name, QStringLiteral("heslo")), nxeOk);
}

TEST_F(NxEngine, AForeignFileIsReportedAsDamagedAndCanBeDeleted)
{
    QFile File(FScratch.File("db/Junk.nxs"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(8192, 'x'));
    File.close();
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(FDatabase->CursorOpen(
                  QStringLiteral("Junk"), {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeFileCorrupt);
    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("Junk"), {}), nxeOk);
}

TEST_F(NxEngine, TransactionsNestAndRollBack)
{
    BuildLog({});
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    int Level = 7;
    EXPECT_EQ(FDatabase->TransactionGetLevel(Level), nxeNoTransaction);
    EXPECT_EQ(FDatabase->TransactionCommit(), nxeNoTransaction);

    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    EXPECT_EQ(FDatabase->TransactionGetLevel(Level), nxeOk);
    EXPECT_EQ(Level, 0);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(1, 1.0)), nxeOk);
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    EXPECT_EQ(FDatabase->TransactionGetLevel(Level), nxeOk);
    EXPECT_EQ(Level, 1);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(2, 2.0)), nxeOk);
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    ASSERT_EQ(FDatabase->TransactionCommit(), nxeOk);
    qint64 Count = 0;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);

    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(3, 3.0)), nxeOk);
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);

    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(4, 4.0)), nxeOk);
    ASSERT_EQ(FDatabase->TransactionCorrupted(), nxeOk);
    EXPECT_EQ(FDatabase->TransactionCommit(), nxeTransactionCorrupt);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);
}

TEST_F(NxEngine, DestroyingTheDatabaseRollsBackAndKeepsCursorsUsable)
{
    BuildLog({});
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(1, 1.0)), nxeOk);
    FDatabase.reset();
    qint64 Count = 9;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 0);
    EXPECT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(2, 2.0)), nxeOk);
}
