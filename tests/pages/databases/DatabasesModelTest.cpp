/*
 * Tests the databases page's model in two layers. The pure helpers plan where each database goes
 * when the default folder moves, given a predicate that says whether a folder exists, and read the
 * server's XML documents. The model tests then run against the fixture's test server. They check
 * the views the model loads, the texts it adds to Messages, and the server's journal of calls,
 * read through DatabaseCalls. The server's state carries over between the steps of one test, so
 * later steps first reset what earlier ones changed.
 */
#include "pages/databases/DatabasesModel.h"

#include "tests/pages/PageFixture.h"
#include "tests/pages/databases/DatabaseCalls.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// One row of the move table: a database's folder, the default folder before and after, and the
// folder MovedDatabaseFolder must return.
struct TMoveCase
{
    const char* DiskPath;
    const char* OldRoot;
    const char* NewRoot;
    const char* Target;  // empty: the database stays
};

// Folders that exist in the move table: the new default folders' subfolders.
bool TableFolderExists(const QString& Folder)
{
    // Stands in for a look at the disk, and only these exact strings count as existing. So
    // "/srv/nova/Mesto" is missing while "/srv/nova/mesto" exists, and a case can turn on letter
    // case alone.
    static const QStringList Existing {"E:\\Nova\\Mesto\\Parcely", "E:\\Nova\\Voda", "E:\\Nova\\..\\Jine\\Db",
        "\\\\srv\\share\\Nova\\Mesto", "/srv/nova/Mesto/Parcely", "/srv/nova/mesto"};
    return Existing.contains(Folder);
}

TEST(DatabaseMovePlan, KeepsEachDatabaseInItsPlaceRelativeToTheDefaultFolder)
{
    // Example trace of the first case: "D:\Data\Mesto\Parcely" under "D:\Data\" leaves
    // "Mesto\Parcely", and joined to "E:\Nova" that gives "E:\Nova\Mesto\Parcely", which the table
    // holds. "D:\Jine\Db" leaves "..\Jine\Db" instead, and that joined path is also in the table.
    // With a "/" new root the join uses "/".
    const TMoveCase Cases[] = {
        {"D:\\Data\\Mesto\\Parcely", "D:\\Data\\", "E:\\Nova", "E:\\Nova\\Mesto\\Parcely"},
        // the old default folder without its trailing separator is the same folder
        {"D:\\Data\\Mesto\\Parcely", "D:\\Data", "E:\\Nova\\", "E:\\Nova\\Mesto\\Parcely"},
        // letter case of a Windows path does not matter
        {"d:\\DATA\\Voda", "D:\\Data", "E:\\Nova", "E:\\Nova\\Voda"},
        // a folder beside the default folder on the same drive keeps its way there
        {"D:\\Jine\\Db", "D:\\Data\\", "E:\\Nova", "E:\\Nova\\..\\Jine\\Db"},
        // another drive stays
        {"C:\\Data\\Mesto\\Parcely", "D:\\Data", "E:\\Nova", ""},
        // the folder is missing under the new default folder
        {"D:\\Data\\Archiv", "D:\\Data", "E:\\Nova", ""},
        {"\\\\srv\\share\\Data\\Mesto", "\\\\SRV\\Share\\Data", "\\\\srv\\share\\Nova", "\\\\srv\\share\\Nova\\Mesto"},
        {"\\\\jiny\\share\\Data\\Mesto", "\\\\srv\\share\\Data", "\\\\srv\\share\\Nova", ""},
        // "/"-rooted paths, letter case significant
        {"/srv/data/Mesto/Parcely", "/srv/data/", "/srv/nova", "/srv/nova/Mesto/Parcely"},
        {"/srv/data/Mesto", "/srv/data", "/srv/nova", ""},
        {"/srv/DATA/mesto", "/srv/data", "/srv/nova", ""},
        // a Windows default folder moved to this computer's "/" folder
        {"D:\\Data\\Mesto\\Parcely", "D:\\Data", "/srv/nova", "/srv/nova/Mesto/Parcely"},
        {"", "D:\\Data", "E:\\Nova", ""},
    };
    // The trace names the failing case, since all cases share one EXPECT.
    for (const TMoveCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.DiskPath) + " | " + Case.OldRoot + " -> " + Case.NewRoot);
        EXPECT_EQ(MovedDatabaseFolder(QString::fromUtf8(Case.DiskPath), QString::fromUtf8(Case.OldRoot),
                      QString::fromUtf8(Case.NewRoot), TableFolderExists)
                      .toStdString(),
            Case.Target);
    }

    // Each row holds a name, a folder and whether it exists. Stara lies on another drive and gets
    // no move. Voda moves although Exists is false, so the plan does not filter on Exists.
    const QList<TDatabaseRow> Rows {{"Parcely", "D:\\Data\\Mesto\\Parcely", true}, {"Stara", "C:\\Stara", true},
        {"Voda", "D:\\Data\\Voda", false}};
    EXPECT_EQ(PlanDatabaseMoves(Rows, "D:\\Data", "E:\\Nova", TableFolderExists),
        (QList<TDatabaseMove> {{"Parcely", "E:\\Nova\\Mesto\\Parcely"}, {"Voda", "E:\\Nova\\Voda"}}));
}

TEST(DatabaseDocuments, ReadTheirFieldsWithDefaultsAndShowSizesInMegabytes)
{
    // The second entry uses capitalised tags and no exists element. It is still read as B, with
    // Exists false.
    const QList<TDatabaseRow> Rows = ReadDatabaseList(QStringLiteral(
        "<?xml version=\"1.0\"?><databases><database><name>A</name><disk-path>D:\\A</disk-path><exists>true</exists></database>"
        "<Database><Name>B</Name></Database></databases>"));
    ASSERT_EQ(Rows.size(), 2);
    EXPECT_EQ(Rows[0].Name, "A");
    EXPECT_EQ(Rows[0].DiskPath, "D:\\A");
    EXPECT_TRUE(Rows[0].Exists);
    EXPECT_EQ(Rows[1].Name, "B");
    EXPECT_FALSE(Rows[1].Exists);
    // An unclosed document throws instead of returning a partial list.
    EXPECT_THROW(ReadDatabaseList(QStringLiteral("<databases><database>")), std::exception);

    // Missing fields fall back to "0" tables and a size of 0.
    const TDatabaseInfo Info = ReadDatabaseInfo(QStringLiteral("<?xml version=\"1.0\"?><database><name>A</name></database>"));
    EXPECT_EQ(Info.TableCount, "0");
    EXPECT_EQ(Info.Size, 0);

    // 1572864 bytes is 1.5 × 1048576. 1073741824 bytes is 1024 MiB, shown with a space between
    // thousands.
    EXPECT_EQ(DatabaseSizeText(1572864), "1.5 MB");
    EXPECT_EQ(DatabaseSizeText(1073741824), "1 024 MB");
    EXPECT_EQ(DatabaseSizeText(0), "0 MB");
    // With a trailing separator the whole default folder is cut away. Without one, the location
    // keeps its last folder, "Data".
    EXPECT_EQ(DatabaseLocationText("D:\\Data\\Parcely", "D:\\Data\\"), "Parcely");
    EXPECT_EQ(DatabaseLocationText("D:\\Data\\Parcely", "D:\\Data"), "Data\\Parcely");
}

class DatabasesModel : public TPageFixture
{
protected:
    // Each call becomes its present arguments joined by "|", for example "Parcely|<new folder>".
    QStringList CallsOf(const char* Operation) const { return DatabaseCalls(Server, Operation); }
};

TEST_F(DatabasesModel, LoadsTheDefaultFolderAndTheListEditableOnlyOverTheDirectConnection)
{
    const TDatabasesView View = TDatabasesModel(OpenSession(lkDirect)).Load();
    EXPECT_TRUE(View.Enabled);
    EXPECT_TRUE(View.RootEditable);
    EXPECT_EQ(View.Root, "D:\\Lumerix\\Data");
    ASSERT_EQ(View.Rows.size(), 5);
    EXPECT_EQ(View.Rows[0].Name, "Parcely");
    // The fifth row's folder is missing on the server.
    EXPECT_FALSE(View.Rows[4].Exists);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(DatabasesModel, AFailedReadOfTheListIsToldAndClearsTheView)
{
    const TlxSession& Live = OpenSession(lkRemote);
    EXPECT_FALSE(TDatabasesModel(Live).Load().RootEditable);
    for (const TServerFailure& Failure : ServerFailures("GetDatabaseList", "Seznam nelze přečíst")) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        const TDatabasesView View = TDatabasesModel(Live).Load();
        // Mend runs before the checks, so an ASSERT that returns early cannot leave the server
        // broken for the next failure.
        Mend();
        EXPECT_FALSE(View.Enabled);
        EXPECT_TRUE(View.Root.isEmpty());
        EXPECT_TRUE(View.Rows.isEmpty());
        // The page's own sentence, then what failed: the operation and its failure in Czech.
        ASSERT_EQ(Messages.size(), 1);
        const QString Told = MessagePlainText(Messages[0]);
        EXPECT_TRUE(Told.startsWith(QString::fromUtf8(TDatabasesModel::kReadError))) << Told.toStdString();
        // A lost server fails the first call already, the default folder's.
        EXPECT_TRUE(Told.contains(QStringLiteral("GetDatabaseList")) || Told.contains(QStringLiteral("GetDatabaseRoot")))
            << Told.toStdString();
        EXPECT_TRUE(Told.contains(Failure.Shown)) << Told.toStdString();
        // The text must not carry the raw wording of the failure.
        EXPECT_FALSE(Told.contains(QStringLiteral("(Operation")) || Told.contains(QStringLiteral("Failed ")))
            << Told.toStdString();
    }
}

TEST_F(DatabasesModel, MovingTheDefaultFolderStopsAtTheFirstFailureAndTellsIt)
{
    // The server's folders are this computer's: the old and the new default folder.
    QTemporaryDir Disk;
    // Only the "new" subfolders are created. Archiv has no new folder and Jina lies outside the
    // old root, so neither moves.
    const QString OldRoot = Disk.filePath("old"), NewRoot = Disk.filePath("new");
    for (const char* Folder : {"new/Mesto/Parcely", "new/Mesto", "new/Voda"})
        ASSERT_TRUE(QDir(Disk.path()).mkpath(QString::fromLatin1(Folder)));
    Server.Edit([&](TTestServerState& State) {
        State.Databases.DatabaseRoot = OldRoot;
        State.Databases.List = {{"Parcely", OldRoot + "/Mesto/Parcely", 1, 1}, {"Jina", "/jinde/Jina", 1, 1},
            {"Archiv", OldRoot + "/Archiv", 1, 1}, {"Mesto_cfg", OldRoot + "/Mesto", 1, 1},
            {"Vodovody", OldRoot + "/Voda", 1, 1}};
    });
    const TlxSession& Live = OpenSession(lkDirect);
    const TDatabasesModel Model(Live);
    // The list does not show the system databases; the move finds them through the applications.
    const QList<TDatabaseRow> Rows = Model.Load().Rows.mid(0, 3);
    const auto LocalFolder = [](const QString& Folder) { return QDir(Folder).exists(); };

    // The fault hits once, after SetDatabaseRoot and Parcely's move. This shows the order: the
    // root first, then the listed rows, then the system databases.
    Server.InjectFault("GetCfgDbName", TTestFault::SoapFault("Aplikace neodpovídá").Times(1));
    EXPECT_FALSE(Model.MoveRoot(Rows, OldRoot, NewRoot, LocalFolder));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Aplikace neodpovídá")) << Messages[0].toStdString();
    EXPECT_EQ(CallsOf("SetDatabaseRoot"), QStringList {NewRoot});
    EXPECT_EQ(CallsOf("DatabaseModify"), QStringList {"Parcely|" + NewRoot + "/Mesto/Parcely"});

    Server.ClearJournal();
    Messages.clear();
    // Moving back finds no "old" folders on disk, so nothing is modified, yet the move still
    // succeeds.
    EXPECT_TRUE(Model.MoveRoot(Model.Load().Rows, NewRoot, OldRoot, LocalFolder));
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(CallsOf("DatabaseModify").isEmpty());  // nothing of the old folder exists any more

    Server.ClearJournal();
    // The first run moved the root and Parcely, so both are put back before the retry.
    Server.Edit([&](TTestServerState& State) { State.Databases.DatabaseRoot = OldRoot; });
    Server.Edit([&](TTestServerState& State) { State.Databases.List[0].DiskPath = OldRoot + "/Mesto/Parcely"; });
    EXPECT_TRUE(Model.MoveRoot(Rows, OldRoot, NewRoot, LocalFolder));
    // With GetCfgDbName answering, the system databases follow Parcely in this order.
    EXPECT_EQ(CallsOf("DatabaseModify"),
        (QStringList {"Parcely|" + NewRoot + "/Mesto/Parcely", "Mesto_cfg|" + NewRoot + "/Mesto",
            "Vodovody|" + NewRoot + "/Voda"}));
}

TEST_F(DatabasesModel, ActionsTellRefusalsAndSearchTellsWhatItFound)
{
    const TDatabasesModel Model(OpenSession(lkRemote));
    EXPECT_FALSE(Model.Create("parcely", "D:\\X"));
    EXPECT_FALSE(Model.Modify("Zadna", "D:\\X"));
    EXPECT_FALSE(Model.Rename("Parcely", "Budovy"));
    // Drop adds no message of its own, so Messages holds just three texts.
    EXPECT_EQ(Model.Drop("Zadna"), std::optional<bool>(false));  // the refusal is the page's to tell
    EXPECT_EQ(Messages,
        (QStringList {"Databázi se nepodařilo založit!", "Umístění databáze se nepodařilo změnit!",
            "Zástupce databáze se nepodařilo přejmenovat!"}));
    Messages.clear();
    Model.AutoDetect();
    // The first search finds the one new database. The second finds none and tells so.
    Model.AutoDetect();
    EXPECT_EQ(Messages,
        (QStringList {"Nalezeno 1 nových databází!",
            "Nenalezena žádná nová databáze<BR>Přesvědčte se, že adresáře obsahují soubor $Proxy.ini"}));
    // Budovy's size is 1 GiB, the value that DatabaseSizeText shows as "1 024 MB".
    EXPECT_EQ(Model.Info("Budovy").Size, 1073741824);
}

}  // namespace
