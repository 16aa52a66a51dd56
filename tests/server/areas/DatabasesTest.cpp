/*
 * Checks the databases area through the controller against the sample tree under D:\Lumerix\Data,
 * reading the server's folders straight from the held state. The folder tests trace lookups that
 * ignore case and a trailing separator, names refused before they could leave their parent, and
 * moves that carry a whole subtree along. The database tests read the list document back as
 * "name=folder" lines to follow creation, renaming, moving and dropping. They then check automatic
 * detection, the system databases and the refusal to move the default folder from this session.
 */
#include "tests/server/areas/Databases.h"

#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

#include <functional>

namespace {

class DatabasesSample : public TSampleServerTest
{
protected:
    // The names of the folders the server keeps in Parent.
    QStringList Names(const QString& Parent)
    {
        // Parent is compared exactly, unlike the server's own lookups, so callers pass the parent
        // as the server stores it, e.g. kRoot + "\\Voda\\Obec\\Budovy" after the move.
        QStringList Result;
        for (const TTestServerFolder& Folder : Held().Databases.Folders)
            if (Folder.Parent == Parent)
                Result << Folder.Name;
        return Result;
    }

    // The fault text of Call; "(no fault)" when it succeeded.
    static QString FaultOf(const std::function<void()>& Call)
    {
        // Only ESoapFault is caught; any other exception leaves the test as an error rather than a
        // fault text.
        try {
            Call();
        } catch (const ESoapFault& Fault) {
            return Fault.FaultString();
        }
        return QStringLiteral("(no fault)");
    }
};

const QString kRoot = QStringLiteral("D:\\Lumerix\\Data");

TEST_F(DatabasesSample, ListsTheSubfoldersOfAFolderIgnoringCase)
{
    EXPECT_EQ(FLumerix.GetDatabaseRoot(FId, FAuth), kRoot);
    // The lowercase path with a trailing "\" still finds the folder stored as "Mesto", and its
    // subfolders come back in the server's order.
    EXPECT_EQ(FLumerix.DirList(FId, FAuth, QStringLiteral("d:\\lumerix\\data\\MESTO\\")).toStdString(),
        "<?xml version=\"1.0\"?>\r\n<dirs>\r\n  <dir>Parcely</dir>\r\n  <dir>Budovy</dir>\r\n</dirs>\r\n");
    EXPECT_EQ(FaultOf([&] { FLumerix.DirList(FId, FAuth, QStringLiteral("D:\\Chybi")); }),
        QStringLiteral("Adresář D:\\Chybi neexistuje."));
}

TEST_F(DatabasesSample, KeepsEveryNewOrRenamedFolderInsideItsParent)
{
    // Each name is tried both as a new folder and as the target of a rename; the empty name leaves
    // the path ending in "\".
    for (const char* Name : {"..", ".", "", "a\\..\\..\\b", "C:", "a/b", "tab\tname"}) {
        SCOPED_TRACE(Name);
        const QString Path = kRoot + QLatin1Char('\\') + QString::fromUtf8(Name);
        EXPECT_EQ(FaultOf([&] { FLumerix.DirInsert(FId, FAuth, Path); }), QStringLiteral("Neplatné jméno adresáře."));
        EXPECT_EQ(FaultOf([&] { FLumerix.DirRename(FId, FAuth, kRoot + QStringLiteral("\\Archiv"), Path); }),
            QStringLiteral("Neplatné jméno adresáře."));
    }
    // The root's folders are unchanged afterwards, so no refused call created or moved anything,
    // Archiv included.
    EXPECT_EQ(Names(kRoot), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
}

TEST_F(DatabasesSample, RenamesAFolderWithItsSubtreeAndRemovesOnlyEmptyFolders)
{
    // Moving Mesto into Voda under the new name Obec must carry Parcely and Budovy with their own
    // subfolders, which the next check sees under the new parent.
    FLumerix.DirRename(FId, FAuth, kRoot + QStringLiteral("\\Mesto"), kRoot + QStringLiteral("\\Voda\\Obec"));
    EXPECT_EQ(Names(kRoot), (QStringList {"Voda", "Archiv", "Účetní data"}));
    EXPECT_EQ(Names(kRoot + QStringLiteral("\\Voda\\Obec\\Budovy")), (QStringList {"2023", "2024"}));
    EXPECT_EQ(FaultOf([&] {
        // The target lies under Voda itself, so the move is refused.
        FLumerix.DirRename(FId, FAuth, kRoot + QStringLiteral("\\Voda"), kRoot + QStringLiteral("\\Voda\\Obec\\Voda"));
    }),
        QStringLiteral("Adresář nelze přesunout do sebe sama."));

    // Voda now holds both Vodovody and the moved Obec.
    EXPECT_EQ(FaultOf([&] { FLumerix.DirDelete(FId, FAuth, kRoot + QStringLiteral("\\Voda")); }),
        QStringLiteral("Adresář D:\\Lumerix\\Data\\Voda není prázdný."));
    FLumerix.DirInsert(FId, FAuth, kRoot + QStringLiteral("\\Nový"));
    // The other case of "ý" still names the folder just created, so the root ends as it was after
    // the move.
    FLumerix.DirDelete(FId, FAuth, kRoot + QStringLiteral("\\nový"));
    EXPECT_EQ(Names(kRoot), (QStringList {"Voda", "Archiv", "Účetní data"}));
}

// The names and folders of the server's databases, as its list document holds them.
QStringList ListedDatabases(LumerixController& Lumerix, TCID Id, const QString& Auth)
{
    // Each entry becomes "name=disk-path", with " (chybí)" appended when "exists" is false or
    // absent, e.g. "Archiv=D:\Nikde (chybí)" for a folder outside the tree.
    const auto Xml = TXmlDocument::CreateFromXml(Lumerix.GetDatabaseList(Id, Auth), false);
    QStringList Result;
    const auto Root = Xml->GetDocumentElement();
    for (int Index = 0; Index < Root->NameCount(QStringLiteral("database")); ++Index) {
        const auto Row = Root->Find(QStringLiteral("database"), Index);
        Result << Row->ReadStr(QStringLiteral("name"), 0, QString()) + QLatin1Char('=')
                + Row->ReadStr(QStringLiteral("disk-path"), 0, QString())
                + (Row->ReadBoolean(QStringLiteral("exists"), 0, false) ? QString() : QStringLiteral(" (chybí)"));
    }
    return Result;
}

TEST_F(DatabasesSample, CreatesMovesRenamesAndDropsDatabasesRefusingTakenAndUnknownNames)
{
    EXPECT_TRUE(FLumerix.DatabaseCreate(FId, FAuth, QStringLiteral("Nova"), kRoot + QStringLiteral("\\Archiv")));
    // Taken names compare ignoring case: "PARCELY" is taken by Parcely and "budovy" below by
    // Budovy, while "nova" still finds Nova.
    EXPECT_FALSE(FLumerix.DatabaseCreate(FId, FAuth, QStringLiteral("PARCELY"), kRoot));
    EXPECT_FALSE(FLumerix.DatabaseRename(FId, FAuth, QStringLiteral("Nova"), QStringLiteral("budovy")));
    EXPECT_TRUE(FLumerix.DatabaseRename(FId, FAuth, QStringLiteral("nova"), QStringLiteral("Archiv")));
    EXPECT_TRUE(FLumerix.DatabaseModify(FId, FAuth, QStringLiteral("Archiv"), QStringLiteral("D:\\Nikde")));
    EXPECT_FALSE(FLumerix.DatabaseModify(FId, FAuth, QStringLiteral("Zadna"), kRoot));
    EXPECT_TRUE(FLumerix.DatabaseDrop(FId, FAuth, QStringLiteral("Budovy")));
    EXPECT_FALSE(FLumerix.DatabaseDrop(FId, FAuth, QStringLiteral("Budovy")));
    // The created database stays last through its rename and move, and the dropped Budovy is gone
    // from the list as well as from GetDatabaseInfo.
    EXPECT_EQ(ListedDatabases(FLumerix, FId, FAuth),
        (QStringList {"Parcely=D:\\Lumerix\\Data\\Mesto\\Parcely", "Vodovody=D:\\Lumerix\\Data\\Voda\\Vodovody",
            "Mesto_cfg=D:\\Lumerix\\Data\\Mesto", "Stara_data=E:\\Stara\\Data (chybí)", "Archiv=D:\\Nikde (chybí)"}));
    EXPECT_EQ(FaultOf([&] { FLumerix.GetDatabaseInfo(FId, FAuth, QStringLiteral("Budovy")); }),
        QStringLiteral("Databáze Budovy neexistuje."));
}

TEST_F(DatabasesSample, SearchAddsEachProxyFolderOnceAndTheDefaultFolderStaysWithTheDirectConnection)
{
    // The first search adds Archiv for the archive's "$Proxy.ini"; the second finds a database
    // already pointing there and adds none.
    EXPECT_EQ(FLumerix.DatabaseAutoDetect(FId, FAuth), 1);
    EXPECT_EQ(FLumerix.DatabaseAutoDetect(FId, FAuth), 0);
    EXPECT_EQ(ListedDatabases(FLumerix, FId, FAuth).last(), QStringLiteral("Archiv=D:\\Lumerix\\Data\\Archiv"));
    EXPECT_EQ(FLumerix.GetCfgDbName(FId, FAuth, QStringLiteral("MESTO")), QStringLiteral("Mesto_cfg"));
    EXPECT_EQ(FLumerix.GetCfgDbName(FId, FAuth, QStringLiteral("UZEMNI_PLAN")), QString());

    // The fault leaves the root as it was, which the last check confirms.
    EXPECT_EQ(FaultOf([&] { FLumerix.SetDatabaseRoot(FId, FAuth, QStringLiteral("E:\\Data")); }),
        QStringLiteral("Výchozí umístění databází lze změnit jen přímým přístupem."));
    EXPECT_EQ(FLumerix.GetDatabaseRoot(FId, FAuth), kRoot);
}

}  // namespace
