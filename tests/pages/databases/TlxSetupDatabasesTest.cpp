#include "pages/databases/TlxSetupDatabases.h"

#include "foundation/Task.h"
#include "pages/about/TlxAbout.h"
#include "pages/databases/DatabasesModel.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/shared/ServerPath.h"
#include "pages/shared/TSelectDirDlg.h"
#include "tests/pages/BulkFailures.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/databases/DatabaseCalls.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class DatabasesPage : public TPageFixture
{
protected:
    // A console with the databases page alone, logged in over Kind.
    TlxSetupDatabases* Open(TLoginKind Kind)
    {
        TlxSetupDatabases* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupDatabases(Owner); }});
        return Page;
    }

    static bool Enabled(TlxSetupDatabases& Page, const char* Name) { return Control<QWidget>(Page, Name)->isEnabled(); }
    static QString Label(TlxSetupDatabases& Page, const char* Name) { return Control<QLabel>(Page, Name)->text(); }

    // Each row as the list shows it: name, location, and "(šedě)" for a grey location.
    static QStringList Shown(const TlxSetupDatabases& Page)
    {
        QStringList Lines;
        for (int Index = 0; Index < Page.Rows().size(); ++Index)
            Lines << Page.CellText(Index, 0) + QStringLiteral(" | ") + Page.CellText(Index, 1)
                    + (Page.CellGrey(Index, 1) ? QStringLiteral(" (šedě)") : QString());
        return Lines;
    }

    static int RowOf(const TlxSetupDatabases& Page, const QString& Name)
    {
        for (int Index = 0; Index < Page.Rows().size(); ++Index)
            if (Page.Rows().at(Index).Name == Name)
                return int(Index);
        return -1;
    }

    QStringList CallsOf(const char* Operation) const { return DatabaseCalls(Server, Operation); }

    // Handler runs as the page's action on the user's input (a button's click, a key on the
    // list), from the window's event loop, and the window's work then settles.
    void Do(TlxSetupDatabases& Page, void (TlxSetupDatabases::*Handler)())
    {
        Act([&Page, Handler] { TlxSession::Act(&Page, [&Page, Handler] { (Page.*Handler)(); }); });
    }
    // The user chooses row Index of the list.
    void Focus(TlxSetupDatabases& Page, int Index)
    {
        Act([&Page, Index] { Page.FocusRow(Index); });
    }

    // Answers the next input dialog with Name and OK; Then is made before the dialog closes.
    static std::unique_ptr<TNextDialog> TypeName(const QString& Name, std::function<void()> Then = {})
    {
        return std::make_unique<TNextDialog>([Name, Then](QDialog& Input) {
            if (Then)
                Then();
            Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(Name);
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    }

    // Answers the next folder picker by choosing the folder at Path among the rows it shows.
    static std::unique_ptr<TNextDialog> PickFolder(const QString& Path)
    {
        return std::make_unique<TNextDialog>([Path](QDialog& Shown) { PickFolderIn(Shown, Path); });
    }

    const QString kRoot = QStringLiteral("D:\\Lumerix\\Data");
};

}  // namespace

TEST_F(DatabasesPage, ListsTheDatabasesRelativeToTheDefaultFolderAndShowsTheFocusedOne)
{
    TlxSetupDatabases* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "DatabaseRootEdi")->text(), kRoot);
    // The default folder has no trailing "\", so the locations start with its last folder.
    EXPECT_EQ(Shown(*Page),
        (QStringList {"Parcely | Data\\Mesto\\Parcely", "Budovy | Data\\Mesto\\Budovy", "Vodovody | Data\\Voda\\Vodovody",
            "Mesto_cfg | Data\\Mesto", "Stara_data | E:\\Stara\\Data (šedě)"}));
    EXPECT_TRUE(Enabled(*Page, "DatabaseRootEdi"));
    EXPECT_TRUE(Enabled(*Page, "InsertBtn"));
    EXPECT_TRUE(Enabled(*Page, "AutoDetectBtn"));
    EXPECT_FALSE(Enabled(*Page, "ModifyBtn"));
    EXPECT_TRUE(Label(*Page, "lblDbName").isEmpty());

    Focus(*Page, RowOf(*Page, "Budovy"));
    EXPECT_TRUE(Enabled(*Page, "ModifyBtn"));
    EXPECT_TRUE(Enabled(*Page, "RenameBtn"));
    EXPECT_TRUE(Enabled(*Page, "DeleteBtn"));
    EXPECT_EQ(Label(*Page, "lblDbName"), "Budovy");
    EXPECT_EQ(Label(*Page, "lblDbTbls"), "17");
    EXPECT_EQ(Label(*Page, "lblDbSize"), "1 024 MB");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A database whose folder the console cannot use (past the bound of a path) is left out alone:
// the other databases are shown, and one message names the field.
TEST_F(DatabasesPage, ADatabaseWithAnUnusableFolderIsLeftOutAlone)
{
    Server.Edit([](TTestServerState& State) {
        State.Databases.List[State.Databases.FindDatabase(QStringLiteral("Budovy"))].DiskPath
            = QStringLiteral("D:\\") + QString(5000, QLatin1Char('x'));
    });
    TlxSetupDatabases* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Shown(*Page),
        (QStringList {"Parcely | Data\\Mesto\\Parcely", "Vodovody | Data\\Voda\\Vodovody", "Mesto_cfg | Data\\Mesto",
            "Stara_data | E:\\Stara\\Data (šedě)"}));
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').left(2000).toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("GetDatabaseList, pole disk-path"))) << Messages[0].left(300).toStdString();
}

TEST_F(DatabasesPage, CreatesMovesRenamesAndDropsDatabasesThroughTheServer)
{
    TlxSetupDatabases* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);

    std::unique_ptr<TNextDialog> Picker;
    auto Input = TypeName("Archiv", [&] { Picker = PickFolder(kRoot + "\\Archiv"); });
    Do(*Page, &TlxSetupDatabases::InsertBtnClick);
    EXPECT_EQ(CallsOf("DatabaseCreate"), QStringList {"Archiv|" + kRoot + "\\Archiv"});
    ASSERT_GE(RowOf(*Page, "Archiv"), 0);

    Focus(*Page, RowOf(*Page, "Archiv"));
    Picker = PickFolder(kRoot + "\\Voda");
    Do(*Page, &TlxSetupDatabases::ModifyBtnClick);
    EXPECT_EQ(CallsOf("DatabaseModify"), QStringList {"Archiv|" + kRoot + "\\Voda"});
    EXPECT_EQ(Page->CellText(RowOf(*Page, "Archiv"), 1), "Data\\Voda");

    Focus(*Page, RowOf(*Page, "Archiv"));
    Input = TypeName("Kanalizace");
    Do(*Page, &TlxSetupDatabases::RenameBtnClick);
    EXPECT_EQ(CallsOf("DatabaseRename"), QStringList {"Archiv|Kanalizace"});

    // A cancelled rename still reads the list again.
    Focus(*Page, RowOf(*Page, "Kanalizace"));
    const size_t Reads = Server.Calls("GetDatabaseList").size();
    Input = std::make_unique<TNextDialog>([](QDialog&) {});
    Do(*Page, &TlxSetupDatabases::RenameBtnClick);
    EXPECT_EQ(Server.Calls("GetDatabaseList").size(), Reads + 1);
    EXPECT_EQ(CallsOf("DatabaseRename").size(), 1);

    Focus(*Page, RowOf(*Page, "Kanalizace"));
    Do(*Page, &TlxSetupDatabases::DeleteBtnClick);
    EXPECT_EQ(CallsOf("DatabaseDrop"), QStringList {"Kanalizace"});
    EXPECT_EQ(RowOf(*Page, "Kanalizace"), -1);
    EXPECT_EQ(Messages, QStringList {"Odebrat databázi Kanalizace?"});

    Messages.clear();
    Do(*Page, &TlxSetupDatabases::AutoDetectBtnClick);
    EXPECT_EQ(Messages, QStringList {"Nalezeno 1 nových databází!"});
    EXPECT_GE(RowOf(*Page, "Archiv"), 0);
}

TEST_F(DatabasesPage, ARefusedDropIsToldInAPlainBoxAndDoesNotReadTheListAgain)
{
    TlxSetupDatabases* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Focus(*Page, 0);
    // Another console dropped it meanwhile.
    Server.Edit([](TTestServerState& State) { State.Databases.List.removeFirst(); });
    const size_t Reads = Server.Calls("GetDatabaseList").size();
    QString Told;
    OnNextDialog([&](QDialog& Shown) {
        if (auto* Box = qobject_cast<QMessageBox*>(&Shown))
            Told = Box->text();
    });
    Do(*Page, &TlxSetupDatabases::DeleteBtnClick);
    EXPECT_EQ(Told, "Databázi se nepodařilo odstranit!");
    EXPECT_EQ(Server.Calls("GetDatabaseList").size(), Reads);
}

// A name the server sends is asked about as the text it is, never read as markup.
TEST_F(DatabasesPage, TheDropQuestionShowsTheServersNameAsText)
{
    Server.Edit([](TTestServerState& State) {
        State.Databases.List.append(
            {QStringLiteral("<font size=400>Voda</font>"), QStringLiteral("D:\\Lumerix\\Data\\Voda"), 0, 0});
    });
    TlxSetupDatabases* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    Answer = mrCancel;
    Focus(*Page, RowOf(*Page, QStringLiteral("<font size=400>Voda</font>")));
    Do(*Page, &TlxSetupDatabases::DeleteBtnClick);
    EXPECT_EQ(Messages,
        QStringList {QStringLiteral("Odebrat databázi &lt;font size=400&gt;Voda&lt;/font&gt;?")});
    EXPECT_TRUE(CallsOf("DatabaseDrop").isEmpty());
}

TEST_F(DatabasesPage, OverARemoteConnectionTheDefaultFolderCannotBeChanged)
{
    TlxSetupDatabases* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "DatabaseRootEdi")->text(), kRoot);
    EXPECT_FALSE(Enabled(*Page, "DatabaseRootEdi"));
    bool Asked = false;
    Page->ChooseLocalFolder = [&] {
        Asked = true;
        return QStringLiteral("/tmp");
    };
    Do(*Page, &TlxSetupDatabases::DatabaseRootEdiButtonClick);
    EXPECT_FALSE(Asked);
    EXPECT_TRUE(Server.Calls("SetDatabaseRoot").empty());
    EXPECT_TRUE(Server.Calls("DatabaseModify").empty());
}

TEST_F(DatabasesPage, AFailureWhileMovingTheDefaultFolderIsToldAndThePageShowsTheServersState)
{
    // Over the direct connection the server's folders are this computer's.
    QTemporaryDir Disk;
    const QString OldRoot = Disk.filePath("old"), NewRoot = Disk.filePath("new");
    for (const char* Folder : {"new/Mesto/Parcely", "new/Voda/Vodovody", "new/Mesto/Budovy"})
        ASSERT_TRUE(QDir(Disk.path()).mkpath(QString::fromLatin1(Folder)));
    Server.Edit([&](TTestServerState& State) {
        State.Databases.DatabaseRoot = OldRoot + "/";
        State.Databases.List = {{"Parcely", OldRoot + "/Mesto/Parcely", 1, 1},
            {"Vodovody", OldRoot + "/Voda/Vodovody", 1, 1}, {"Budovy", OldRoot + "/Mesto/Budovy", 1, 1}};
    });
    TlxSetupDatabases* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->CellText(0, 1), "Mesto/Parcely");
    Page->ChooseLocalFolder = [&] { return NewRoot; };

    // The applications' list is read before anything moves: when it fails, nothing has changed.
    Server.InjectFault("GetLicenceList", TTestFault::SoapFault("Seznam aplikací nelze přečíst"));
    Do(*Page, &TlxSetupDatabases::DatabaseRootEdiButtonClick);
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains("Seznam aplikací nelze přečíst")) << Messages[0].toStdString();
    EXPECT_TRUE(Server.Calls("SetDatabaseRoot").empty());
    EXPECT_TRUE(Server.Calls("DatabaseModify").empty());
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "DatabaseRootEdi")->text(), OldRoot + "/");
    Mend();
    Messages.clear();

    // The listed databases have moved when an application's system database cannot be asked
    // for: the new default folder and those moves stay on the server, the applications' system
    // databases are not moved.
    Server.InjectFault("GetCfgDbName", TTestFault::SoapFault("Systémová databáze neznámá"));
    Do(*Page, &TlxSetupDatabases::DatabaseRootEdiButtonClick);
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains("Systémová databáze neznámá")) << Messages[0].toStdString();
    EXPECT_EQ(CallsOf("SetDatabaseRoot"), QStringList {NewRoot});
    EXPECT_EQ(CallsOf("DatabaseModify"),
        (QStringList {"Parcely|" + NewRoot + "/Mesto/Parcely", "Vodovody|" + NewRoot + "/Voda/Vodovody",
            "Budovy|" + NewRoot + "/Mesto/Budovy"}));
    EXPECT_EQ(Server.Calls("GetCfgDbName").size(), 1u);
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "DatabaseRootEdi")->text(), NewRoot);
    EXPECT_EQ(Page->CellText(0, 1), "new/Mesto/Parcely");
    EXPECT_EQ(Shown(*Page), Server.Edit([](TTestServerState& State) {
        QStringList Lines;
        for (const TTestDatabase& Database : State.Databases.List)
            Lines << Database.Name + " | " + ServerRelativePath(Database.DiskPath, State.Databases.DatabaseRoot)
                    + (State.Databases.Exists(Database.DiskPath) ? "" : " (šedě)");
        return Lines;
    }));
}

// The default folder moved with a list of databases at its bound, the server refusing the move of
// the first, a middle or the last database that moves, or going away part way: the moves stop at
// the failure, which is told, and the page shows what the server holds; the window's loop never
// stops for as long as a third of what planning the moves alone takes here (a look at a folder of
// this computer for every database of the list). Only some databases have a folder below the new
// default folder: a move per database of the list would cost the loopback server minutes a run
// under the sanitizers.
TEST_F(DatabasesPage, MovingTheDefaultFolderOfAListAtItsBoundStopsAtItsFailureWithTheWindowLive)
{
    constexpr int kDatabases = kDatabaseListBound.Limit;
    constexpr int kEvery = 100;
    constexpr int kMoves = kDatabases / kEvery;
    const TWideCallLimits Limits;
    QTemporaryDir Disk;
    const QString OldRoot = Disk.filePath("old"), NewRoot = Disk.filePath("new");
    for (int Index = 0; Index < kDatabases; Index += kEvery)
        ASSERT_TRUE(QDir(Disk.path()).mkpath(QStringLiteral("new/d%1").arg(Index)));
    const auto Fill = [&](TTestServerState& State) {
        State.Databases.DatabaseRoot = OldRoot + "/";
        State.Databases.List.clear();
        for (int Index = 0; Index < kDatabases; ++Index)
            State.Databases.List.append({QStringLiteral("db%1").arg(Index),
                OldRoot + QStringLiteral("/d%1").arg(Index), 1, 1});
    };
    Server.Edit(Fill);
    TlxSetupDatabases* Page = nullptr;
    OpenConsole(lkDirect,
        {[&](QWidget* Owner) { return Page = new TlxSetupDatabases(Owner); },
            [](QWidget* Owner) { return new TlxAbout(Owner); }});
    ASSERT_NE(Page, nullptr);
    StopWindowTimer();
    Page->ChooseLocalFolder = [&] { return NewRoot; };
    ASSERT_EQ(Page->Rows().size(), kDatabases);
    QElapsedTimer Clock;
    Clock.start();
    const QList<TDatabaseMove> Plan = PlanDatabaseMoves(Page->Rows(), OldRoot + "/", NewRoot,
        [](const QString& Folder) { return QFileInfo(Folder).isDir(); });
    const qint64 PlanMs = Clock.elapsed();
    RecordProperty("PlanMs", int(PlanMs));
    ASSERT_EQ(Plan.size(), kMoves);

    const QString Refusal = QStringLiteral("Databáze je otevřená");
    const auto Run = [&](const TItemFailure* Failure) -> qint64 {
        const bool Gone = Failure && Failure->GoneAt >= 0;
        Server.ClearJournal();
        Messages.clear();
        // The applications have no system database of their own: the listed ones alone move.
        Server.InjectFault("GetCfgDbName", TTestFault::Answer(QString()));
        // The page reads the server anew after the moves: the server holds that read until the
        // test has looked at the moves and filled the server as before, so that the page then
        // shows the list as the next run starts from.
        if (!Gone)
            Server.InjectFault("GetDatabaseRoot", TTestFault::Delay(600000).Times(1));
        if (Failure)
            InjectItemFailure(Server, QStringLiteral("DatabaseModify"), *Failure, Refusal);
        TTestDatabasesState Moved;
        const TBulkRun Ran = RunBulkAction(
            Server, Failure,
            [&] {
                GiveFromLoop(
                    [&] { TlxSession::Act(Page, [Page] { Page->DatabaseRootEdiButtonClick(); }); });
            },
            [&](TLoopStall& Stall) {
                if (!Gone) {
                    EXPECT_TRUE(RunEventsLongUntil([&] { return Server.HeldCalls() == 1; }));
                    Stall.Stop();
                    Moved = Server.Edit([&](TTestServerState& State) {
                        return std::exchange(State.Databases, {});
                    });
                    Server.Edit(Fill);
                    Stall.Resume();
                    Server.AnswerHeld();
                }
                SettleWindow(*Window, kListAtBoundSettleMs);
                if (Gone)
                    Moved = Server.Edit([](TTestServerState& State) { return State.Databases; });
            });
        // The moves in the plan's order, up to the one that failed; those before it are done.
        const int Reached = !Failure ? kMoves
            : Gone                   ? Failure->GoneAt + 1
                                     : Failure->Refused.front() + 1;
        const int Done = Failure ? Reached - 1 : kMoves;
        QStringList Moves;
        for (int Index = 0; Index < Reached; ++Index)
            Moves << Plan[Index].Name + "|" + Plan[Index].Target;
        EXPECT_EQ(CallsOf("SetDatabaseRoot"), QStringList {NewRoot});
        EXPECT_EQ(Moved.DatabaseRoot, NewRoot);
        EXPECT_EQ(CallsOf("DatabaseModify"), Moves);
        EXPECT_EQ(Moved.List.size(), kDatabases);
        for (int Index = 0; Index < kMoves && Index * kEvery < Moved.List.size(); ++Index) {
            const int Row = Index * kEvery;
            if (!Failure || Index != Failure->GoneAt) {
                EXPECT_EQ(Moved.List[Row].DiskPath,
                    Index < Done ? Plan[Index].Target : OldRoot + QStringLiteral("/d%1").arg(Row))
                    << Row;
            }
        }
        if (!Failure) {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        } else if (!Gone) {
            EXPECT_EQ(Messages, QStringList {ServerFault("DatabaseModify", Refusal)});
        } else {
            EXPECT_TRUE(Messages.value(0).contains(QStringLiteral("DatabaseModify")))
                << Messages.join('\n').toStdString();
        }
        if (!Gone) {
            // The page shows what the server holds, filled anew.
            EXPECT_EQ(Control<TcrComboEdit>(*Page, "DatabaseRootEdi")->text(), OldRoot + "/");
            EXPECT_EQ(Page->Rows().size(), kDatabases);
            for (qsizetype Index = 0; Index < Page->Rows().size(); ++Index)
                if (Page->Rows()[Index].DiskPath != OldRoot + QStringLiteral("/d%1").arg(Index)) {
                    ADD_FAILURE() << "row " << Index << " shows "
                                  << Page->Rows()[Index].DiskPath.toStdString();
                    break;
                }
        }
        Mend();
        return Ran.LongestStallMs;
    };
    for (const TItemFailure& Failure : ItemFailures(kMoves, false)) {
        SCOPED_TRACE(Failure.Name);
        const qint64 StallMs = Run(&Failure);
        RecordProperty(Failure.Name, int(StallMs));
        EXPECT_LT(StallMs, PlanMs / 3) << "planning the moves alone took " << PlanMs << " ms";
    }
}

TEST_F(DatabasesPage, WithoutDatabasesOnlyAddingAndSearchingAreOffered)
{
    Server.Edit([](TTestServerState& State) { State.Databases.List.clear(); });
    TlxSetupDatabases* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Page->Rows().isEmpty());
    EXPECT_TRUE(Enabled(*Page, "DbTree"));
    EXPECT_TRUE(Enabled(*Page, "InsertBtn"));
    EXPECT_TRUE(Enabled(*Page, "AutoDetectBtn"));
    for (const char* Name : {"ModifyBtn", "RenameBtn", "DeleteBtn"})
        EXPECT_FALSE(Enabled(*Page, Name)) << Name;
    EXPECT_TRUE(Label(*Page, "lblDbSize").isEmpty());
    // The actions on a row do nothing without one.
    Do(*Page, &TlxSetupDatabases::DeleteBtnClick);
    Do(*Page, &TlxSetupDatabases::RenameBtnClick);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_TRUE(Server.Calls("DatabaseDrop").empty());
}

TEST_F(DatabasesPage, ALostServerIsToldOnceAndTheNextTickShowsThePageDisconnected)
{
    TlxSetupDatabases* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    // The window's own timer stays out: the test gives the tick that finds the server lost.
    StopWindowTimer();
    Focus(*Page, RowOf(*Page, "Budovy"));
    Server.SetDown(true);

    // The removal fails with the connection's own error; no refusal box follows.
    const TCancelDialogs Boxes;
    Do(*Page, &TlxSetupDatabases::DeleteBtnClick);
    EXPECT_EQ(Boxes.Count(), 0);
    ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages[0], "Odebrat databázi Budovy?");
    EXPECT_GE(RowOf(*Page, "Budovy"), 0);

    Tick();
    EXPECT_FALSE(Window->Connected());
    EXPECT_TRUE(Page->Rows().isEmpty());
    EXPECT_FALSE(Enabled(*Page, "DbTree"));
    EXPECT_TRUE(Control<TcrComboEdit>(*Page, "DatabaseRootEdi")->text().isEmpty());
    for (const char* Name : {"DatabaseRootEdi", "AutoDetectBtn", "InsertBtn", "ModifyBtn", "RenameBtn", "DeleteBtn"})
        EXPECT_FALSE(Enabled(*Page, Name)) << Name;
    EXPECT_TRUE(Label(*Page, "lblDbName").isEmpty());

    // Back again, the next login lists the databases.
    Mend();
    Act([this] { Window->RefreshBtnClick(); });
    EXPECT_GE(RowOf(*Page, "Budovy"), 0);
    EXPECT_TRUE(Enabled(*Page, "InsertBtn"));
}

// "Změnit" through the window on a saved connection: while the folder picker waits for its
// folders it is modal and shows that it waits, so the user's input to the main window (a key on
// the connection list, the frame's close) never acts behind it; the picked folder then reaches
// the server of the session it was picked in, once.
TEST_F(DatabasesPage, InputToTheWindowWhileThePickerFillsNeverActsBehindIt)
{
    TlxSetupDatabases* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    Focus(*Page, RowOf(*Page, "Budovy"));
    auto* Connections = Control<QComboBox>(*Window, "ConnectEdi");
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Connections->setFocus();
    const int Chosen = Connections->currentIndex();
    const QString Picked = kRoot + "\\Mesto\\Budovy\\2024";
    Server.ClearJournal();

    Server.InjectFault("DirList", TTestFault::Delay(60000).Times(1));
    bool Given = false;
    bool Waiting = false;
    WhenServerHolds(Server, [&] {
        auto* Picker = qobject_cast<TSelectDirDlg*>(QApplication::activeModalWidget());
        Waiting = Picker && HostWaiting(Picker);
        QTest::keyClick(Window->windowHandle(), Qt::Key_Up);
        CloseAsTheUser(*Window);
        Given = true;
        Server.AnswerHeld();
    });
    OnNextDialog([&](QDialog& Shown) { PickFolderIn(Shown, Picked); });
    ClickWindowAt(*Window, WindowPoint(*Control<QWidget>(*Page, "ModifyBtn")));
    SettleWindow(*Window);

    EXPECT_TRUE(Given);
    EXPECT_TRUE(Waiting);
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Connections->currentIndex(), Chosen);
    for (const char* Login : {"DirectConnect", "RemoteConnect"})
        EXPECT_TRUE(Server.Calls(QString::fromLatin1(Login)).empty()) << Login;
    EXPECT_EQ(CallsOf("DatabaseModify"), QStringList {"Budovy|" + Picked});
    EXPECT_EQ(Server.Calls("DatabaseModify").at(0).Session, skRemote);
    EXPECT_EQ(Page->CellText(RowOf(*Page, "Budovy"), 1), "Data\\Mesto\\Budovy\\2024");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A new default folder, the page left while the first database's move is held: the change runs
// its whole sequence, so every database reaches its place under the new folder.
TEST_F(DatabasesPage, MovingTheDefaultFolderGoesOnToEveryDatabaseWhenThePageIsLeft)
{
    QTemporaryDir Disk;
    const QString OldRoot = Disk.filePath("old"), NewRoot = Disk.filePath("new");
    for (const char* Folder : {"new/Mesto/Parcely", "new/Voda/Vodovody", "new/Mesto/Budovy"})
        ASSERT_TRUE(QDir(Disk.path()).mkpath(QString::fromLatin1(Folder)));
    Server.Edit([&](TTestServerState& State) {
        State.Databases.DatabaseRoot = OldRoot + "/";
        State.Databases.List = {{"Parcely", OldRoot + "/Mesto/Parcely", 1, 1},
            {"Vodovody", OldRoot + "/Voda/Vodovody", 1, 1},
            {"Budovy", OldRoot + "/Mesto/Budovy", 1, 1}};
    });
    TlxSetupDatabases* Page = nullptr;
    OpenConsole(lkDirect,
        {[&](QWidget* Owner) { return Page = new TlxSetupDatabases(Owner); },
            [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
    ASSERT_NE(Page, nullptr);
    Page->ChooseLocalFolder = [&] { return NewRoot; };
    // The applications have no system database of their own: the listed ones alone move.
    Server.InjectFault("GetCfgDbName", TTestFault::Answer(QString()));
    Server.ClearJournal();
    Server.InjectFault("DatabaseModify", TTestFault::Delay(60000).Times(1));
    bool Left = false;
    WhenServerHolds(Server, [&] {
        Window->NavBar()->SetActiveItem(1);
        Left = true;
        Server.AnswerHeld();
    });
    QTimer::singleShot(
        0, Page, [Page] { TlxSession::Act(Page, [Page] { Page->DatabaseRootEdiButtonClick(); }); });
    ASSERT_TRUE(RunEventsUntil([&] { return Left; }));
    SettleWindow(*Window);
    EXPECT_TRUE(Page->isHidden());
    EXPECT_EQ(CallsOf("SetDatabaseRoot"), QStringList {NewRoot});
    EXPECT_EQ(CallsOf("DatabaseModify"),
        (QStringList {"Parcely|" + NewRoot + "/Mesto/Parcely",
            "Vodovody|" + NewRoot + "/Voda/Vodovody", "Budovy|" + NewRoot + "/Mesto/Budovy"}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The focused database's information is a read: a login or the close while the server holds it
// ends it at once and drops its answer; neither waits for it, and the close names nothing.
TEST_F(DatabasesPage, AHeldReadOfTheFocusedDatabaseHoldsNeitherALoginNorTheClose)
{
    for (const bool Closing : {false, true}) {
        SCOPED_TRACE(Closing ? "Zavřít" : "Obnovit připojení");
        TlxSetupDatabases* Page = Open(lkDirect);
        ASSERT_NE(Page, nullptr);
        Messages.clear();
        Server.ClearJournal();
        Server.InjectFault(QStringLiteral("GetDatabaseInfo"), TTestFault::Delay(120000));
        const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
        const int GivenUp = Server.ClosedWhileHeld();
        GiveFromLoop([Page, Row = RowOf(*Page, "Budovy")] { Page->FocusRow(Row); });
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        if (Closing) {
            CloseAsTheUser(*Window);
            ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
        } else {
            GiveFromLoop([this] { Window->RefreshBtnClick(); });
            ASSERT_TRUE(
                RunEventsUntil([this] { return !Window->Connecting() && Window->Connected(); }));
            SettleWindow(*Window);
            EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
        }
        // The read was given up while the server held it.
        ASSERT_TRUE(
            RunEventsUntil([this, GivenUp] { return Server.ClosedWhileHeld() == GivenUp + 1; }));
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        Window.reset();
    }
}
