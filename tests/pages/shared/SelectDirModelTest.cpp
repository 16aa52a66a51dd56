/*
 * Tests TSelectDirModel, a tree of server folders under a fixed root, against the fixture's test
 * server. Each test builds a model from a session, the root and an initial folder. It calls Open,
 * which lists the root and walks toward that folder, and then drives LoadDirs, Insert, Rename,
 * Delete and CanChoose. Results are checked in four places: the TDirNode tree, the calls in the
 * server's journal, the server's own folder list, and Messages, which must stay empty unless a
 * failure is expected. Failures are injected with ServerFailures or by editing the server state,
 * and Mend restores the server.
 */
#include "pages/shared/SelectDirModel.h"

#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"

namespace {

// The root of most models here; the fixture's server lists Mesto, Voda, Archiv and Účetní data
// under it, in that order.
const QString kRoot = QStringLiteral("D:\\Lumerix\\Data");

// Adds readers for the tree and the server's journal and state on top of TPageFixture, which
// supplies Server, Messages, OpenSession and Mend.
class SelectDirModel : public TPageFixture
{
protected:
    // The names of Node's subfolders, in the tree's order.
    static QStringList Names(const TDirNode& Node)
    {
        QStringList Result;
        for (const auto& Child : Node.Children)
            Result << Child->Name;
        return Result;
    }

    // Matches the name exactly, letter case included, so the slash-rooted test can tell Mesto from
    // mesto; returns null when no direct child matches.
    static TDirNode* Child(const TDirNode& Node, const QString& Name)
    {
        for (const auto& Found : Node.Children)
            if (Found->Name == Name)
                return Found.get();
        return nullptr;
    }

    // The paths that the calls of Operation sent, in order.
    QStringList SentPaths(const char* Operation, const char16_t* Argument = u"Path") const
    {
        QStringList Result;
        // Server.Calls gives the journal entries of one operation in call order; Argument picks
        // what to read, such as NewPath for DirRename.
        for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation)))
            Result << Entry.Arg(Argument).AsString();
        return Result;
    }

    // The names the server lists in Folder.
    QStringList ServerNames(const QString& Folder)
    {
        // Reads the server's folders directly instead of through the model, so tests can compare
        // the tree with what the server really holds; parents match without letter case.
        return Server.Edit([&](TTestServerState& State) {
            QStringList Result;
            for (const TTestServerFolder& Each : State.Databases.Folders)
                if (Each.Parent.compare(Folder, Qt::CaseInsensitive) == 0)
                    Result << Each.Name;
            return Result;
        });
    }
};

}  // namespace

TEST_F(SelectDirModel, OpensTheRootWithItsFoldersAndNeverOffersTheRootItself)
{
    // The third argument is the initial folder; an empty one makes the walk stop at the root.
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Focused = Model.Open();
    // Open returns the focused node; the top node is named by its full path, not by a last part.
    ASSERT_EQ(Focused, Model.Top());
    EXPECT_EQ(Focused->Path, kRoot);
    EXPECT_EQ(Focused->Name, kRoot);
    EXPECT_TRUE(Focused->Loaded);
    EXPECT_EQ(Names(*Focused), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
    EXPECT_EQ(Child(*Focused, "Voda")->Path, QStringLiteral("D:\\Lumerix\\Data\\Voda"));
    EXPECT_FALSE(Child(*Focused, "Voda")->Loaded);
    // Only folders below the root can be chosen, never the root itself.
    EXPECT_FALSE(Model.CanChoose(Focused));
    EXPECT_TRUE(Model.CanChoose(Child(*Focused, "Voda")));
    // Open lists only the root here; its children start unloaded and are read on demand.
    EXPECT_EQ(SentPaths("DirList"), QStringList {kRoot});
    EXPECT_EQ(Server.Calls(QStringLiteral("DirList")).at(0).Session, skRemote);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SelectDirModel, WalksDownToTheInitialFolder)
{
    // Each case lists every folder on the way down, so …\Mesto\Budovy\2024 sends Mesto, Budovy and
    // 2024 after the root. For …\Mesto\Chybi\Dale, Mesto is listed, Chybi is not among its
    // children, and the walk stops at Mesto. A path outside the root, or one using "..", stops at
    // the root without listing anything more.
    const struct
    {
        const char* Dir;
        const char* Focused;  // the path of the folder where the walk stops
        QStringList Listed;  // the folders read, after the root
    } Cases[] = {
        {"", "D:\\Lumerix\\Data", {}},
        {"D:\\Lumerix\\Data", "D:\\Lumerix\\Data", {}},
        {"D:\\Lumerix\\Data\\", "D:\\Lumerix\\Data", {}},
        {"D:\\Lumerix\\Data\\Mesto\\Budovy\\2024", "D:\\Lumerix\\Data\\Mesto\\Budovy\\2024",
            {"D:\\Lumerix\\Data\\Mesto", "D:\\Lumerix\\Data\\Mesto\\Budovy",
                "D:\\Lumerix\\Data\\Mesto\\Budovy\\2024"}},
        // Letter case of a Windows server does not count; the tree keeps the server's names.
        {"d:\\LUMERIX\\data\\mesto\\BUDOVY", "D:\\Lumerix\\Data\\Mesto\\Budovy",
            {"D:\\Lumerix\\Data\\Mesto", "D:\\Lumerix\\Data\\Mesto\\Budovy"}},
        {"D:\\Lumerix\\Data\\Voda\\", "D:\\Lumerix\\Data\\Voda", {"D:\\Lumerix\\Data\\Voda"}},
        {"D:\\Lumerix\\Data\\Účetní data", "D:\\Lumerix\\Data\\Účetní data",
            {"D:\\Lumerix\\Data\\Účetní data"}},
        // A folder the server does not have: as far as it exists.
        {"D:\\Lumerix\\Data\\Mesto\\Chybi\\Dale", "D:\\Lumerix\\Data\\Mesto", {"D:\\Lumerix\\Data\\Mesto"}},
        // Outside the root, on another drive, on a share: the root.
        {"D:\\Lumerix\\Zalohy", "D:\\Lumerix\\Data", {}},
        {"D:\\Lumerix", "D:\\Lumerix\\Data", {}},
        {"E:\\Lumerix\\Data\\Mesto", "D:\\Lumerix\\Data", {}},
        {"\\\\srv\\gis\\Mesto", "D:\\Lumerix\\Data", {}},
        {"D:\\Lumerix\\Data\\..\\Zalohy", "D:\\Lumerix\\Data", {}},
    };
    const TlxSession& Live = OpenSession(lkDirect);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Dir);
        // One session serves all cases; the journal is cleared for each one, so SentPaths sees
        // only that model's calls.
        Server.ClearJournal();
        TSelectDirModel Model(Live, kRoot, QString::fromUtf8(Case.Dir));
        const TDirNode* Focused = Model.Open();
        ASSERT_NE(Focused, nullptr);
        EXPECT_EQ(Focused->Path.toStdString(), Case.Focused);
        EXPECT_TRUE(Focused->Loaded);
        // The root is always listed first, then each folder of the walk in order; the folder where
        // the walk stops is itself loaded.
        EXPECT_EQ(SentPaths("DirList"), QStringList {kRoot} + Case.Listed);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SelectDirModel, ASlashRootedServerKeepsItsSeparatorAndLetterCase)
{
    // A "/"-rooted root keeps "/" as its separator and compares with letter case, so Mesto and
    // mesto are two distinct folders.
    const QString Root = QStringLiteral("/srv/lumerix/data");
    Server.Edit([&](TTestServerState& State) {
        State.Databases.Folders = {
            {QStringLiteral("/srv/lumerix"), QStringLiteral("data")},
            {Root, QStringLiteral("Mesto")},
            {Root, QStringLiteral("mesto")},
            {Root + QStringLiteral("/mesto"), QStringLiteral("Parcely")},
        };
    });
    const TlxSession& Live = OpenSession(lkRemote);
    // MESTO matches neither of the two folders, so that walk stays at the root; a drive-letter
    // path never matches a slash root.
    const struct
    {
        const char* Dir;
        const char* Focused;
    } Cases[] = {
        {"/srv/lumerix/data/mesto/Parcely", "/srv/lumerix/data/mesto/Parcely"},
        {"/srv/lumerix/data/Mesto/", "/srv/lumerix/data/Mesto"},
        {"/srv/lumerix/data/MESTO", "/srv/lumerix/data"},
        {"D:\\srv\\lumerix\\data\\mesto", "/srv/lumerix/data"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Dir);
        TSelectDirModel Model(Live, Root, QString::fromUtf8(Case.Dir));
        EXPECT_EQ(Model.Open()->Path.toStdString(), Case.Focused);
    }

    TSelectDirModel Model(Live, Root, QString());
    TDirNode* Top = Model.Open();
    // Insert joins the new name to the parent with "/", the separator of the root's form.
    ASSERT_TRUE(Model.Insert(*Top, QStringLiteral("Nová")));
    EXPECT_EQ(Server.Calls(QStringLiteral("DirInsert")).at(0).Arg(u"Path").AsString(), QStringLiteral("/srv/lumerix/data/Nová"));
    EXPECT_EQ(Names(*Top), (QStringList {"Mesto", "mesto", "Nová"}));
    // Renaming the lowercase mesto must leave its sibling Mesto untouched.
    ASSERT_TRUE(Model.Rename(*Child(*Top, "mesto"), QStringLiteral("obec")));
    EXPECT_EQ(Server.Calls(QStringLiteral("DirRename")).at(0).Arg(u"NewPath").AsString(), QStringLiteral("/srv/lumerix/data/obec"));
    TDirNode* Town = Child(*Top, "obec");
    // Children are read under the renamed path, so Parcely gets a path built from obec.
    Model.LoadDirs(*Town);
    EXPECT_EQ(Child(*Town, "Parcely")->Path, QStringLiteral("/srv/lumerix/data/obec/Parcely"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SelectDirModel, AFolderWithoutSubfoldersIsReadOnceAndStaysEmpty)
{
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Archive = Child(*Model.Open(), "Archiv");
    ASSERT_NE(Archive, nullptr);
    // LoadDirs on a folder without subfolders still marks it loaded; Loaded, not an empty
    // Children, records that it was read.
    Model.LoadDirs(*Archive);
    EXPECT_TRUE(Archive->Loaded);
    EXPECT_TRUE(Archive->Children.empty());
    EXPECT_TRUE(Model.CanChoose(Archive));
}

TEST_F(SelectDirModel, HostileListingStaysInsideTheRoot)
{
    // Nine names that are not single plain folder names, one valid name (Parcely 2) and an empty
    // name; the ten invalid ones are dropped.
    Server.Edit([](TTestServerState& State) {
        for (const char* Name : {"..", ".", "..\\..\\Windows", "C:\\Windows", "C:", "/etc", "a/b",
                 "\\\\srv\\share", "tab\there", "Parcely 2"})
            State.Databases.Folders.append({kRoot, QString::fromUtf8(Name)});
        State.Databases.Folders.append({kRoot, QString()});
    });
    // The initial folder climbs out of the root with "..", so Open focuses the top and lists
    // nothing more.
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QStringLiteral("D:\\Lumerix\\Data\\..\\Zalohy"));
    TDirNode* Top = Model.Open();
    EXPECT_EQ(Top, Model.Top());
    // Valid names keep the server's order, with Parcely 2 last.
    EXPECT_EQ(Names(*Top), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data", "Parcely 2"}));
    // Every path that is kept is the root, a backslash, then a plain name. A single message for
    // the whole listing names the first invalid value and counts all ten dropped.
    for (const auto& Each : Top->Children)
        EXPECT_TRUE(Each->Path.startsWith(kRoot + QLatin1Char('\\'))) << Each->Path.toStdString();
    // Only the root was asked: no walk went up through "..".
    EXPECT_EQ(SentPaths("DirList"), QStringList {kRoot});
    // The names left out are told once for the listing.
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na DirList, pole dir: Neplatná hodnota „..“ "
                                                    "(platné je jméno jedné složky). Položek vynechaných ze seznamu: 10.")});
}

TEST_F(SelectDirModel, TypedNamesThatLeaveTheFolderAreRefusedBeforeTheServerIsAsked)
{
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Top = Model.Open();
    TDirNode* Water = Child(*Top, "Voda");
    // Each name fails both Insert and Rename, with one message each, hence two, and neither call
    // reaches the server.
    for (const char* Name : {"", ".", "..", "..\\Zalohy", "../Zalohy", "C:\\Windows", "C:", "a/b"}) {
        SCOPED_TRACE(Name);
        Messages.clear();
        EXPECT_FALSE(Model.Insert(*Top, QString::fromUtf8(Name)));
        EXPECT_FALSE(Model.Rename(*Water, QString::fromUtf8(Name)));
        ASSERT_EQ(Messages.size(), 2);
        EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Jméno adresáře „"))) << Messages[0].toStdString();
    }
    // The refused Rename left Voda's node untouched.
    EXPECT_EQ(Water->Path, QStringLiteral("D:\\Lumerix\\Data\\Voda"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("DirInsert")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("DirRename")).empty());
}

TEST_F(SelectDirModel, CreatesAFolderAndReadsItsParentAgain)
{
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Top = Model.Open();
    // A successful Insert sends the joined path and then lists the parent again, so the root is
    // listed twice and the tree matches the server.
    ASSERT_TRUE(Model.Insert(*Top, QStringLiteral("Nová data")));
    EXPECT_EQ(SentPaths("DirInsert"), QStringList {"D:\\Lumerix\\Data\\Nová data"});
    EXPECT_EQ(ServerNames(kRoot), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data", "Nová data"}));
    EXPECT_EQ(Names(*Top), ServerNames(kRoot));
    EXPECT_EQ(SentPaths("DirList"), (QStringList {kRoot, kRoot}));

    // Refused by the server: the message, and the folder read again all the same.
    EXPECT_FALSE(Model.Insert(*Top, QStringLiteral("Voda")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("již existuje"))) << Messages[0].toStdString();
    // The third listing is the rereading that follows the refused Insert.
    EXPECT_EQ(SentPaths("DirList").size(), 3);
    EXPECT_EQ(Names(*Top), ServerNames(kRoot));
}

TEST_F(SelectDirModel, RenamedFolderForgetsTheSubfoldersReadUnderItsOldName)
{
    // Opening at Budovy loads Mesto along the way, so the rename below hits a folder whose
    // children were already read.
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QStringLiteral("D:\\Lumerix\\Data\\Mesto\\Budovy"));
    TDirNode* Buildings = Model.Open();
    TDirNode* Town = Buildings->Parent;
    ASSERT_EQ(Town->Name, QStringLiteral("Mesto"));
    ASSERT_TRUE(Model.Rename(*Town, QStringLiteral("Obec")));

    const TJournalEntry Sent = Server.Calls(QStringLiteral("DirRename")).at(0);
    EXPECT_EQ(Sent.Arg(u"Path").AsString(), QStringLiteral("D:\\Lumerix\\Data\\Mesto"));
    EXPECT_EQ(Sent.Arg(u"NewPath").AsString(), QStringLiteral("D:\\Lumerix\\Data\\Obec"));
    // Rename updates the node's path and name in place, drops its children and marks it unloaded,
    // because their paths were built from the old name.
    EXPECT_EQ(Town->Path, QStringLiteral("D:\\Lumerix\\Data\\Obec"));
    EXPECT_EQ(Town->Name, QStringLiteral("Obec"));
    EXPECT_FALSE(Town->Loaded);
    EXPECT_TRUE(Town->Children.empty());

    Model.LoadDirs(*Town);
    // Rereading builds the children under the new name; the server moved Budovy and its own
    // subfolders along.
    EXPECT_EQ(Names(*Town), (QStringList {"Parcely", "Budovy"}));
    EXPECT_EQ(Child(*Town, "Budovy")->Path, QStringLiteral("D:\\Lumerix\\Data\\Obec\\Budovy"));
    EXPECT_EQ(ServerNames(QStringLiteral("D:\\Lumerix\\Data\\Obec\\Budovy")), (QStringList {"2023", "2024"}));

    // The top folder has no parent to be renamed in, and is never removed.
    EXPECT_FALSE(Model.Rename(*Model.Top(), QStringLiteral("Jinam")));
    // The top has no parent, so Rename and Delete fail without a call; the journal still holds
    // only the one earlier DirRename.
    EXPECT_FALSE(Model.Delete(*Model.Top()));
    EXPECT_EQ(Server.Calls(QStringLiteral("DirRename")).size(), 1u);
    EXPECT_TRUE(Server.Calls(QStringLiteral("DirDelete")).empty());
}

TEST_F(SelectDirModel, RemovesAFolderOnlyWhenTheServerDid)
{
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Top = Model.Open();
    // Delete drops the node only after the server succeeds; Voda has subfolders, so the server
    // refuses it below and the tree keeps it.
    ASSERT_TRUE(Model.Delete(*Child(*Top, "Archiv")));
    EXPECT_EQ(SentPaths("DirDelete"), QStringList {"D:\\Lumerix\\Data\\Archiv"});
    EXPECT_EQ(Names(*Top), (QStringList {"Mesto", "Voda", "Účetní data"}));
    EXPECT_EQ(ServerNames(kRoot), Names(*Top));

    EXPECT_FALSE(Model.Delete(*Child(*Top, "Voda")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("není prázdný"))) << Messages[0].toStdString();
    EXPECT_EQ(Names(*Top), (QStringList {"Mesto", "Voda", "Účetní data"}));
}

TEST_F(SelectDirModel, AFailedCallIsShownAndTheTreeStaysUsable)
{
    const TlxSession& Live = OpenSession(lkRemote);
    // ServerFailures yields several ways a DirList can fail, each with a Name for the trace and
    // the Shown text the message must contain.
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("DirList"), QStringLiteral("Disk není připraven"))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        TSelectDirModel Model(Live, kRoot, QStringLiteral("D:\\Lumerix\\Data\\Voda"));
        // The server is broken after the model is built and before Open.
        Failure.Break(Server);
        // A failed root listing ends the walk at once: the top is marked loaded with no children,
        // and one message is shown.
        TDirNode* Focused = Model.Open();
        EXPECT_EQ(Focused, Model.Top());
        EXPECT_TRUE(Focused->Loaded);
        EXPECT_TRUE(Focused->Children.empty());
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();

        // The server back: the next reading works.
        Mend();
        // LoadDirs reads again even a node already marked loaded.
        Model.LoadDirs(*Focused);
        EXPECT_EQ(Names(*Focused), (QStringList {"Mesto", "Voda", "Archiv", "Účetní data"}));
    }
}

TEST_F(SelectDirModel, AnUnreadableListingIsShownAndLeavesTheFolderEmpty)
{
    // The DirList answer is a cut-off XML document, not an empty one.
    Server.Edit([](TTestServerState& State) { State.Databases.DirListText = QStringLiteral("<dirs><dir>Mesto"); });
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QStringLiteral("D:\\Lumerix\\Data\\Voda"));
    TDirNode* Focused = Model.Open();
    EXPECT_EQ(Focused, Model.Top());
    EXPECT_TRUE(Focused->Loaded);
    EXPECT_TRUE(Focused->Children.empty());
    ASSERT_EQ(Messages.size(), 1);
    // A document that cannot be parsed gives this exact message and no children.
    EXPECT_EQ(Messages[0], QStringLiteral("Odpověď serveru na DirList není platný dokument XML."));
}

TEST_F(SelectDirModel, AFailedChangeIsShownAndLeavesTheTreeAsItWas)
{
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Top = Model.Open();
    // Each failure of each operation is tried on Archiv, and Mend restores the server before the
    // next round.
    for (const char* Operation : {"DirRename", "DirDelete"}) {
        for (const TServerFailure& Failure :
            ServerFailures(QString::fromLatin1(Operation), QStringLiteral("Přístup odepřen"))) {
            SCOPED_TRACE(std::string(Operation) + ": " + Failure.Name);
            Messages.clear();
            Failure.Break(Server);
            // Archiv is looked up afresh each round; the check below proves that the same node
            // object survived the failure.
            TDirNode* Archive = Child(*Top, "Archiv");
            EXPECT_FALSE(QByteArray(Operation) == "DirRename" ? Model.Rename(*Archive, QStringLiteral("Staré"))
                                                              : Model.Delete(*Archive));
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
            EXPECT_EQ(Child(*Top, "Archiv"), Archive);
            EXPECT_EQ(Archive->Path, QStringLiteral("D:\\Lumerix\\Data\\Archiv"));
            Mend();
        }
    }
    // Once every failure has been tried, the server and the tree still agree, and a real Delete
    // then works.
    EXPECT_EQ(ServerNames(kRoot), Names(*Top));
    ASSERT_TRUE(Model.Delete(*Child(*Top, "Archiv")));
    EXPECT_EQ(ServerNames(kRoot), (QStringList {"Mesto", "Voda", "Účetní data"}));
}

// A server that answers a folder's listing with an empty text lists no subfolder: the folder is
// an empty one that may be chosen, and no error is told.
TEST_F(SelectDirModel, AnEmptyListingIsAnEmptyFolder)
{
    TSelectDirModel Model(OpenSession(lkRemote), kRoot, QString());
    TDirNode* Town = Child(*Model.Open(), "Mesto");
    ASSERT_NE(Town, nullptr);
    // An empty text for the listing is read as no subfolders, unlike the cut-off document above,
    // which is an error.
    WithOnlyReadsAnswered(Server, "DirList", QString(), [&] { Model.LoadDirs(*Town); });
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Town->Loaded);
    EXPECT_TRUE(Town->Children.empty());
    EXPECT_TRUE(Model.CanChoose(Town));
}
