#include "tests/server/areas/Databases.h"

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
        QStringList Result;
        for (const TTestServerFolder& Folder : Held().Databases.Folders)
            if (Folder.Parent == Parent)
                Result << Folder.Name;
        return Result;
    }

    // The fault text of Call; "(no fault)" when it succeeded.
    static QString FaultOf(const std::function<void()>& Call)
    {
        try {
            Call();
        } catch (const ESoapFault& Fault) {
            return Fault.Message();
        }
        return QStringLiteral("(no fault)");
    }
};

const QString kRoot = QStringLiteral("D:\\Lumerix\\Data");

TEST_F(DatabasesSample, ListsTheSubfoldersOfAFolderIgnoringCase)
{
    EXPECT_EQ(FLumerix.GetDatabaseRoot(FId, FAuth), kRoot);
    EXPECT_EQ(FLumerix.DirList(FId, FAuth, QStringLiteral("d:\\lumerix\\data\\MESTO\\")).toStdString(),
        "<?xml version=\"1.0\"?>\r\n<dirs>\r\n  <dir>Parcely</dir>\r\n  <dir>Budovy</dir>\r\n</dirs>\r\n");
    EXPECT_EQ(FaultOf([&] { FLumerix.DirList(FId, FAuth, QStringLiteral("D:\\Chybi")); }),
        QStringLiteral("Adresář D:\\Chybi neexistuje."));
}

TEST_F(DatabasesSample, KeepsEveryNewOrRenamedFolderInsideItsParent)
{
    for (const char* Name : {"..", ".", "", "a\\..\\..\\b", "C:", "a/b", "tab\tname"}) {
        SCOPED_TRACE(Name);
        const QString Path = kRoot + QLatin1Char('\\') + QString::fromUtf8(Name);
        EXPECT_EQ(FaultOf([&] { FLumerix.DirInsert(FId, FAuth, Path); }), QStringLiteral("Neplatné jméno adresáře."));
        EXPECT_EQ(FaultOf([&] { FLumerix.DirRename(FId, FAuth, kRoot + QStringLiteral("\\Archiv"), Path); }),
            QStringLiteral("Neplatné jméno adresáře."));
    }
    EXPECT_EQ(Names(kRoot), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
}

TEST_F(DatabasesSample, RenamesAFolderWithItsSubtreeAndRemovesOnlyEmptyFolders)
{
    FLumerix.DirRename(FId, FAuth, kRoot + QStringLiteral("\\Mesto"), kRoot + QStringLiteral("\\Voda\\Obec"));
    EXPECT_EQ(Names(kRoot), (QStringList {"Voda", "Archiv", "Účetní data"}));
    EXPECT_EQ(Names(kRoot + QStringLiteral("\\Voda\\Obec\\Budovy")), (QStringList {"2023", "2024"}));
    EXPECT_EQ(FaultOf([&] {
        FLumerix.DirRename(FId, FAuth, kRoot + QStringLiteral("\\Voda"), kRoot + QStringLiteral("\\Voda\\Obec\\Voda"));
    }),
        QStringLiteral("Adresář nelze přesunout do sebe sama."));

    EXPECT_EQ(FaultOf([&] { FLumerix.DirDelete(FId, FAuth, kRoot + QStringLiteral("\\Voda")); }),
        QStringLiteral("Adresář D:\\Lumerix\\Data\\Voda není prázdný."));
    FLumerix.DirInsert(FId, FAuth, kRoot + QStringLiteral("\\Nový"));
    FLumerix.DirDelete(FId, FAuth, kRoot + QStringLiteral("\\nový"));
    EXPECT_EQ(Names(kRoot), (QStringList {"Voda", "Archiv", "Účetní data"}));
}

}  // namespace
