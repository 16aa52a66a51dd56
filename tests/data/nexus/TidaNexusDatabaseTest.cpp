/*
 * Exercises the back end's database object through the session fixture. It checks which bare names
 * open as databases and how creation parameters are normalised and stored. It also checks which
 * index definitions are refused, and how packing, emptying, renaming, deleting, password changes
 * and transactions report their results. Tables come from the shared Fields, Indices and Header
 * helpers. Raw records and counts go straight through the engine cursor from Engine().
 */
#include "data/nexus/TidaNexusDatabase.h"

#include "tests/data/nexus/NexusTestFixture.h"

namespace {

TidaFields Fields()
{
    return {TidaField::Make("Id", "", idaInt32, 0, fmData, ""),
        TidaField::Make("Name", "", idaUniString, 20, fmData, "")};
}

TidaIndices Indices()
{
    return {TidaIndex::Make("ById", "Id", "", true, true, false, false)};
}

TidaTableInfo Header()
{
    TidaTableInfo Info;
    Info.FileType = ftLumerixTelemetry;
    Info.Version.Make(2, 1);
    Info.Comment = QStringLiteral("poznámka");
    return Info;
}

class TidaNexusDatabaseTest : public TNexusFixture
{
};

}  // namespace

TEST_F(TidaNexusDatabaseTest, NamesThatAreNoAliasOpenOnlyFoldersOfTheDataFolder)
{
    // Creates the folder that the bare name _server1 must open. The other names lead outside the
    // data folder, to a missing folder or through a separator, and must fail.
    ASSERT_TRUE(QDir().mkpath(ProgramDataDirectory() + QStringLiteral("_server1")));
    ASSERT_TRUE(QDir().mkpath(Dir.File(QStringLiteral("outside"))));
    const struct
    {
        QString Name;
        bool Opens;
    } Cases[] = {
        {QStringLiteral("_server1"), true},
        {QStringLiteral("_missing"), false},
        {QStringLiteral("../outside"), false},
        {Dir.File(QStringLiteral("outside")), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral(".."), false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        EXPECT_EQ(bool(Session->DatabaseOpen(Case.Name)), Case.Opens);
    }
    EXPECT_EQ(Session->DatabaseOpen(QString()), nullptr);
}

TEST_F(TidaNexusDatabaseTest, CreationParametersAndIndexErrors)
{
    // Stored parameters as the cases trace them: an empty text gives sizes 8, 10 and 10.
    // block-size=12 is stored as 8, and init-size=0 as 1. With block size 64, init size 300
    // becomes 44 and the unreadable grow size falls back to 10. A record engine is kept,
    // capitalised, in front.
    const struct
    {
        const char* Params;
        const char* Stored;
    } Cases[] = {
        {"", "block-size=8,init-size=10,grow-size=10"},
        {"block-size=12,init-size=0", "block-size=8,init-size=1,grow-size=10"},
        {"block-size=64,init-size=300,grow-size=x", "block-size=64,init-size=44,grow-size=10"},
        {"record-engine=variable", "record-engine=Variable,block-size=8,init-size=10,grow-size=10"},
    };
    int Number = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Params);
        // Each case gets its own table, P1 to P4, so the restructure below can pick out P4, the
        // one made with a record engine.
        const QString Name = QStringLiteral("P%1").arg(++Number);
        ASSERT_TRUE(Db->TableCreate(Name, QString(), Fields(), Indices(), Header(), false,
            QString::fromLatin1(Case.Params)));
        QString Params;
        ASSERT_TRUE(Db->TableParams(Name, QString(), Params));
        EXPECT_EQ(Params, QString::fromLatin1(Case.Stored));
    }
    // A restructure keeps the sizes but not the record engine.
    TVersion Next;
    Next.Make(2, 2);
    ASSERT_TRUE(Db->TableRestructure(
        QStringLiteral("P4"), QString(), Fields(), Indices(), Next, QStringLiteral("Id=Id")));
    QString Params;
    ASSERT_TRUE(Db->TableParams(QStringLiteral("P4"), QString(), Params));
    EXPECT_EQ(Params, QStringLiteral("block-size=8,init-size=10,grow-size=10"));

    // Each bad index set must fail with idaTblInvalidIndexDef and an Info naming the offending
    // index, spelled as stored. It must also leave no table Bad behind for the next case.
    const struct
    {
        const char* Label;
        TidaIndices Indices;
        const char* Info;
    } Errors[] = {
        {"missing field", {TidaIndex::Make("ByX", "Id;X", "", false, false, false, false)},
            "invalide index definition ByX"},
        {"two primaries",
            {TidaIndex::Make("A", "Id", "", true, true, false, false),
                TidaIndex::Make("B", "Name", "", true, false, false, false)},
            "duplicate primary index B"},
    };
    for (const auto& Case : Errors) {
        SCOPED_TRACE(Case.Label);
        EXPECT_FALSE(Db->TableCreate(
            QStringLiteral("Bad"), QString(), Fields(), Case.Indices, Header(), false, QString()));
        EXPECT_EQ(Db->GetLastError().Number, idaTblInvalidIndexDef);
        EXPECT_EQ(Db->GetLastError().Info, QString::fromLatin1(Case.Info));
        EXPECT_FALSE(Db->TableExists(QStringLiteral("Bad")));
    }
}

TEST_F(TidaNexusDatabaseTest, EmptyKeepsHeaderAndPackReportsProgress)
{
    ASSERT_TRUE(Db->TableCreate(
        QStringLiteral("T"), QStringLiteral("heslo"), Fields(), Indices(), Header(), false, ""));
    {
        // Records go in through the engine cursor, opened with the table's password; the block
        // closes the cursor before packing and emptying.
        std::unique_ptr<TnxCursor> Cursor;
        ASSERT_TRUE(Engine()
                        ->CursorOpen(QStringLiteral("T"), QStringLiteral("heslo"), omReadWrite,
                            smShared, 5000, QString(), -1, 500, Cursor)
                        .Ok());
        for (qint64 Id = 1; Id <= 3; ++Id)
            ASSERT_TRUE(
                Cursor->RecordInsert(nxltNoLock, TnxRecord({Id, QStringLiteral("x")})).Ok());
    }
    QStringList Texts;
    // Keeps each distinct progress text once, so repeated reports of one step count once.
    Session->SetOnProgress([&](bool&, const QString& Text, std::int64_t, std::int64_t) {
        if (!Texts.contains(Text))
            Texts.append(Text);
    });
    // Both take the table's own password.
    EXPECT_TRUE(Db->TablePack(QStringLiteral("T"), QStringLiteral("heslo")))
        << Db->GetLastErrorText().toStdString();
    EXPECT_EQ(Texts, QStringList {QStringLiteral("Pakuji tabulku T")});
    EXPECT_TRUE(Db->TableEmpty(QStringLiteral("T"), QStringLiteral("heslo")))
        << Db->GetLastErrorText().toStdString();
    EXPECT_FALSE(Db->TableEmpty(QStringLiteral("T"), QStringLiteral("jine")));
    EXPECT_EQ(Db->GetLastError().Number, idaTblInvalidPassword);

    // Emptying must keep the header: file type, version and comment read back as Header() wrote
    // them, while the record count drops to 0.
    TidaTableInfo Info;
    ASSERT_TRUE(Db->TableInfo(QStringLiteral("T"), QStringLiteral("heslo"), Info));
    EXPECT_EQ(Info.FileType, ftLumerixTelemetry);
    EXPECT_EQ(Info.Version, Header().Version);
    EXPECT_EQ(Info.Comment, Header().Comment);
    std::unique_ptr<TnxCursor> Cursor;
    ASSERT_TRUE(Engine()
                    ->CursorOpen(QStringLiteral("T"), QStringLiteral("heslo"), omReadOnly, smShared,
                        5000, QString(), -1, 500, Cursor)
                    .Ok());
    // Starts at -1, so a call that never sets it cannot pass for an empty table.
    qint64 Count = -1;
    ASSERT_TRUE(Cursor->GetRecordCount(Count).Ok());
    EXPECT_EQ(Count, 0);
}

TEST_F(TidaNexusDatabaseTest, DeleteRenameAndTransactions)
{
    ASSERT_TRUE(
        Db->TableCreate(QStringLiteral("A"), QString(), Fields(), Indices(), Header(), false, ""));
    ASSERT_TRUE(
        Db->TableCreate(QStringLiteral("B"), QString(), Fields(), Indices(), Header(), false, ""));
    // Renaming onto an existing name fails with idaTblExists and leaves A in place for the next
    // steps.
    EXPECT_FALSE(Db->TableRename(QStringLiteral("A"), QStringLiteral("B")));
    EXPECT_EQ(Db->GetLastError().Number, idaTblExists);
    {
        // The table stays open only inside this block. So the delete fails here with idaTblOpened,
        // while the later delete of the renamed C succeeds.
        const std::shared_ptr<IidaTable> Open = Db->TableOpen(QStringLiteral("A"), QString(),
            Fields(), Indices(), Header(), TidaTableOpenOptions(), nullptr, nullptr);
        ASSERT_TRUE(Open);
        EXPECT_FALSE(Db->TableDelete(QStringLiteral("A")));
        EXPECT_EQ(Db->GetLastError().Number, idaTblOpened);
    }
    EXPECT_TRUE(Db->TableRename(QStringLiteral("A"), QStringLiteral("C")));
    EXPECT_TRUE(Db->TableDelete(QStringLiteral("C")));
    // A second delete finds no table and reports idaTblUnknown.
    EXPECT_FALSE(Db->TableDelete(QStringLiteral("C")));
    EXPECT_EQ(Db->GetLastError().Number, idaTblUnknown);
    QStringList List;
    Db->TableList(List);
    EXPECT_EQ(List, QStringList {QStringLiteral("B")});

    EXPECT_FALSE(Db->TransactionInProgress());
    // A query that succeeds leaves the last error at idaNone.
    EXPECT_EQ(Db->GetLastError().Number, idaNone);
    EXPECT_TRUE(Db->TransactionStart(false));
    EXPECT_TRUE(Db->TransactionInProgress());
    EXPECT_TRUE(Db->TransactionCommit());
    // Committing with no transaction running fails with the generic idaError.
    EXPECT_FALSE(Db->TransactionCommit());
    EXPECT_EQ(Db->GetLastError().Number, idaError);
    // Changing the password of a missing table fails; B, created without one, takes x.
    EXPECT_FALSE(Db->TableChangePassword(QStringLiteral("Nope"), QString(), QString()));
    EXPECT_TRUE(Db->TableChangePassword(QStringLiteral("B"), QString(), QStringLiteral("x")));
}
