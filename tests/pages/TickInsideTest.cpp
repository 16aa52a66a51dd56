// The console's tick inside every long operation and every dialog of the pages: between the steps
// of its progress run, while a modal dialog or a question is open and right after it was answered,
// with the server up, refusing the session, gone or silent at that tick. Each operation ends
// without a sanitizer report and with the messages it should show; with the server up it did its
// work exactly, otherwise nothing twice and a silent server was asked once; and afterwards the
// page shows what the server holds.
#include "console/TlxSession.h"
#include "data/IdaInterfaces.h"
#include "pages/applications/TlxSetupApplications.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/plugins/TPluginSetupModule.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/telemetry/LumerixTelemetryRec.h"
#include "pages/telemetry/TelemetryStore.h"
#include "pages/telemetry/TlxSetupTelemetry.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
#include "pages/transfer/TTransferProjectCfgDlg.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TUpdateProjectCfgDlg.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/update/UpdateUpload.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/NameServiceDirectory.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/update/UpdateTestFiles.h"
#include "tests/pages/users/UsersTestSupport.h"
#include "tests/server/areas/Log.h"
#include "tests/server/areas/Telemetry.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <array>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

struct TCase
{
    int Work;  // index into PageWork::Works()
    TTickPlace Place;
    TServerTurn Turn;
    // The handler is given from the event loop as a button's click gives it (the user's action on
    // its page, a task that suspends where it waits), not inside one delivered user's action that
    // runs to its end: the loops it opens are nested all the same.
    bool FromLoop = false;
};

// Each name of Names at most once.
testing::AssertionResult NoneTwice(const QStringList& Names)
{
    std::map<QString, int> Seen;
    for (const QString& Name : Names)
        if (++Seen[Name] > 1)
            return testing::AssertionFailure() << Name.toStdString() << " twice";
    return testing::AssertionSuccess();
}

QStringList Sorted(QStringList Names)
{
    Names.removeDuplicates();
    Names.sort();
    return Names;
}

// Clicks the "OkBtn" of Shown, when it has one.
void Confirm(QDialog& Shown)
{
    if (auto* Ok = Shown.findChild<QToolButton*>(QStringLiteral("OkBtn")))
        Ok->click();
}

// Types Text into the first row of the input dialog Shown and confirms it.
void EnterText(QDialog& Shown, const QString& Text)
{
    if (auto* Edit = Shown.findChild<QLineEdit*>(QStringLiteral("Edi0")))
        Edit->setText(Text);
    Confirm(Shown);
}

class PageWork : public TPageFixture, public testing::WithParamInterface<TCase>
{
public:
    // One long operation of a page, or one handler with a dialog or a question.
    struct TWork
    {
        const char* Name;
        std::vector<TTickPlace> Places;  // where it lets the tick in
        TLoginKind Login;
        // Prepares the server before the console opens; may be empty.
        std::function<void(PageWork&)> Before;
        std::function<TlxBaseSetupFrame*(PageWork&, QWidget* Owner)> Page;
        // Runs the operation on the open page; its dialogs are answered through Probe.Respond.
        std::function<void(PageWork&, TTickInside& Probe)> Run;
        // After the operation and the console's settling: what the server took and what the page
        // shows.
        std::function<void(PageWork&, TServerTurn Turn)> Check;
        // The messages shown by the operation and the first tick after it, by the turn (up,
        // refusing, gone, silent); questions count.
        std::array<int, 4> Messages;
        // Right after that first tick, before a new login: the page shows the console's state.
        std::function<void(PageWork&, TServerTurn Turn)> AfterTick = nullptr;
        // The messages when the tick comes while the run's window waits at its end, when they
        // differ: the server is met by what follows the run.
        std::optional<std::array<int, 4>> MessagesAtRunEnd = std::nullopt;
        // The page's re-read after the work, also after a failure, is a read of its own that the
        // work starts as it ends: from the window's loop it runs before the server speaks again,
        // so a silent server is asked once more, by that read, which tells its own time-out. After
        // a user action run to its end it may start on either side of the server's silence: when
        // the silent server got it, it is told as from the loop.
        bool ReadsAfter = false;
    };

    static const std::vector<TWork>& Works();

    static std::vector<TCase> Cases()
    {
        std::vector<TCase> Result;
        for (int Index = 0; Index < int(Works().size()); ++Index)
            for (TTickPlace Place : Works()[std::size_t(Index)].Places)
                for (TServerTurn Turn : kServerTurns) {
                    Result.push_back({Index, Place, Turn});
                    if (Place == tpModalDialog)
                        Result.push_back({Index, Place, Turn, true});
                }
        return Result;
    }

    static std::string CaseName(const testing::TestParamInfo<TCase>& Info)
    {
        return std::string(Works()[std::size_t(Info.param.Work)].Name) + "_"
            + TickPlaceName(Info.param.Place) + "_" + ServerTurnName(Info.param.Turn)
            + (Info.param.FromLoop ? "_FromLoop" : "");
    }

protected:
    void TearDown() override
    {
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    template <class T> T& Page() const
    {
        auto* Found = qobject_cast<T*>(FPage);
        EXPECT_NE(Found, nullptr);
        return *Found;
    }
    QStringList CallArgs(const char* Operation, const char* Argument) const
    {
        return ::CallArgs(Server, Operation, Argument);
    }
    QStringList CallsOf(const char* Operation) const { return ::CallsOf(Server, Operation); }
    std::size_t CallCount(const char* Operation) const
    {
        return Server.Calls(QString::fromLatin1(Operation)).size();
    }
    QString WriteFile(const char* Name, const QByteArray& Bytes) const
    {
        const QString Path = FScratch.File(QString::fromLatin1(Name));
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        return Path;
    }
    // Runs a modal dialog of its own, as a picker of the system would: the probe answers it.
    static void RunModalPicker()
    {
        QDialog Picker;
        Picker.setModal(true);
        Picker.exec();
    }

    // The numbers of the log page's local table in table order.
    std::vector<int> LogNumbers() const
    {
        std::vector<int> Result;
        TLogModel* Model = Page<TlxSetupLog>().Model();
        if (!Model || !Model->Table())
            return Result;
        IidaTable& Table = *Model->Table();
        QByteArray Rec(Table.GetRecordSize(), '\0');
        Table.ActivatePrimaryIndex();
        for (Table.First(); Table.RecordRead(Rec.data(), false); Table.Next()) {
            Result.push_back(TLogModel::RecordOf(Table, Rec.constData()).Number);
            Table.RecordNull(Rec.data());
        }
        return Result;
    }
    TTestLogState HeldLog()
    {
        return Server.Edit([](const TTestServerState& State) { return State.Log; });
    }
    QStringList HeldLogins()
    {
        return Server.Edit([](const TTestServerState& State) {
            QStringList Logins;
            for (const TTestUser& User : State.Users.Users)
                Logins << User.LoginName;
            return Logins;
        });
    }
    QStringList HeldGroups()
    {
        return Server.Edit([](const TTestServerState& State) {
            QStringList Names;
            for (const TTestGroup& Group : State.Groups.Groups)
                Names << Group.Name;
            return Names;
        });
    }
    // The applications in which the server holds the user Login.
    QStringList HeldAppsOf(const QString& Login)
    {
        return Server.Edit([&](const TTestServerState& State) {
            QStringList Apps;
            for (const TTestUser& User : State.Users.Users)
                if (User.LoginName == Login)
                    Apps << User.LicName;
            return Apps;
        });
    }
    static std::vector<int> Range(int First, int Last)
    {
        std::vector<int> Result;
        for (int Number = First; Number <= Last; ++Number)
            Result.push_back(Number);
        return Result;
    }
    // The log page's local table holds exactly the server's messages from First on.
    void ExpectLogFrom(int First)
    {
        const TTestLogState Log = HeldLog();
        EXPECT_EQ(LogNumbers(), Range(std::max(First, Log.First), Log.Count - 1));
        TLogModel* Model = Page<TlxSetupLog>().Model();
        ASSERT_TRUE(Model && Model->Table());
        EXPECT_EQ(Model->Table()->GetComment(), QString::number(Log.FileMark));
    }
    // The accounts page of the users or the groups shows what the server holds, or nothing while
    // the console has lost the server.
    template <class TPage, class TModel> void ExpectAccountsShown(const QStringList& Held)
    {
        TModel* Model = Page<TPage>().Model();
        ASSERT_NE(Model, nullptr);
        if (!Window->Connected()) {
            EXPECT_FALSE(Model->Connected());
            EXPECT_TRUE(Model->Names().isEmpty()) << Model->Names().join(u',').toStdString();
            return;
        }
        EXPECT_EQ(Sorted(Model->Names()), Sorted(Held));
    }

    // The log of a server with a few messages, so that the page opens quickly.
    static void SmallLog(PageWork& Test)
    {
        Test.Server.Edit([](TTestServerState& State) {
            State.Log.First = 1;
            State.Log.Count = 21;
        });
    }

    // A settings editor of the server page, confirmed as it stands: it sends Operation once.
    static TWork ConfirmedEditor(const char* Name, void (TlxSetupServer::*Click)(),
        const char* Operation, std::array<int, 4> Messages)
    {
        return {Name, {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupServer(Owner); },
            [Click](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = Confirm;
                Test.Server.ClearJournal();
                (Test.Page<TlxSetupServer>().*Click)();
            },
            [Operation](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount(Operation), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallCount(Operation), 1u);
                }
            },
            Messages};
    }

    // "Přidat" of the users or the groups page: the name typed exists only in the list until an
    // application is ticked (Operation is not called), and a new login drops it. A page that
    // lost its server shows nothing, and no name typed meanwhile. A silent server is met by the
    // new name's applications.
    template <class TPage, class TModel>
    static TWork AccountAdded(const char* Name, TPage* (*Make)(QWidget*), const char* Operation,
        QStringList (PageWork::*Held)())
    {
        static const QString kNew = QStringLiteral("Novy");
        return {Name, {tpModalDialog}, lkRemote, nullptr,
            [Make](PageWork&, QWidget* Owner) { return Make(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = [](QDialog& Shown) { EnterText(Shown, kNew); };
                Test.Server.ClearJournal();
                Test.Page<TPage>().AddBtnClick();
            },
            [Operation, Held](PageWork& Test, TServerTurn Turn) {
                EXPECT_EQ(Test.CallCount(Operation), 0u);
                QStringList Names = (Test.*Held)();
                if (Turn == stUp)
                    Names << kNew;
                Test.ExpectAccountsShown<TPage, TModel>(Names);
            },
            {0, 0, 0, 1},
            [](PageWork& Test, TServerTurn Turn) {
                TModel* Model = Test.Page<TPage>().Model();
                if (Test.Window->Connected()) {
                    // After a silent server the session lives on (its check was answered), and
                    // the first tick shows the page anew from the server, since the work's call
                    // that got no answer may have left it stale.
                    EXPECT_EQ(Model->Names().contains(kNew), Turn != stSilent);
                    return;
                }
                EXPECT_FALSE(Model->Connected());
                EXPECT_TRUE(Model->Names().isEmpty()) << Model->Names().join(u',').toStdString();
            }};
    }

    TlxBaseSetupFrame* FPage = nullptr;
    QString FFile;  // a file the operation uploads
    QByteArray FBytes;  // its bytes
    QString FNewRoot;  // where the databases move to
    QStringList FApps;  // the applications the operation works in
    int FReports = 0;  // report windows shown
};

const QString kTown = QStringLiteral("MESTO");
const QString kUpdateProject = QStringLiteral("MESTO_PROGRAMY");
const QString kUpdateClient = QStringLiteral("MESTO_KLIENT");

const std::vector<PageWork::TWork>& PageWork::Works()
{
    static const std::vector<TWork> Table = {
        // Runs over server calls under a progress run.
        {"LogDownload", {tpProgressStep}, lkRemote,
            [](PageWork& Test) {
                Test.Server.Edit([](TTestServerState& State) {
                    State.Log.First = 1;
                    State.Log.Count = 1;
                });
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupLog(Owner); },
            [](PageWork& Test, TTickInside&) {
                Test.Server.Edit([](TTestServerState& State) { State.Log.Count = 1001; });
                Test.Page<TlxSetupLog>().RefreshBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_EQ(Test.LogNumbers(), Range(1, 1000));
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("LogDownload", "FromNumber").value(0), QStringLiteral("1"));
                }
            },
            {0, 0, 0, 0}},

        {"LogReadBack", {tpProgressStep}, lkRemote,
            [](PageWork& Test) {
                Test.Server.Edit([](TTestServerState& State) {
                    State.Log.First = 600;
                    State.Log.Count = 1000;
                });
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupLog(Owner); },
            [](PageWork& Test, TTickInside&) {
                Test.Server.Edit([](TTestServerState& State) { State.Log.First = 1; });
                Test.Page<TlxSetupLog>().ReadBackBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                // A read-back cut short keeps the table without gaps, so that the next one goes on
                // below the oldest message.
                const std::vector<int> Numbers = Test.LogNumbers();
                ASSERT_FALSE(Numbers.empty());
                EXPECT_EQ(Numbers, Range(Numbers.front(), 999));
                if (Turn == stUp) {
                    EXPECT_EQ(Numbers.front(), 1);
                }
                Test.Page<TlxSetupLog>().ReadBackBtnClick();
                EXPECT_EQ(Test.LogNumbers(), Range(1, 999));
            },
            {0, 0, 0, 0}},

        {"TelemetryDownload", {tpProgressStep}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupTelemetry(Owner); },
            [](PageWork& Test, TTickInside&) {
                Test.Server.Edit([](TTestServerState& State) {
                    auto More = TestTelemetryRecords(600, 241, 45400, 30);
                    State.Telemetry.Records.insert(State.Telemetry.Records.end(), More.begin(), More.end());
                });
                Test.Page<TlxSetupTelemetry>().RefreshBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                TTelemetryStore* Store = Test.Page<TlxSetupTelemetry>().Store();
                ASSERT_TRUE(Store && Store->Table());
                std::vector<int> Numbers;
                QByteArray Buffer(TLumerixTelemetryRec::kSize, '\0');
                Store->Table()->ActivatePrimaryIndex();
                for (Store->Table()->First(); Store->Table()->RecordRead(Buffer.data(), false);
                     Store->Table()->Next())
                    Numbers.push_back(TLumerixTelemetryRec::FromRecordBuffer(Buffer.constData()).Number);
                EXPECT_EQ(Numbers, Range(1, 840));
            },
            {0, 0, 0, 0}},

        {"UsersRemoval", {tpProgressStep, tpRunEnd, tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) {
                return new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>());
            },
            [](PageWork& Test, TTickInside&) {
                auto& Users = Test.Page<TlxSetupUsers>();
                Test.FApps = Test.HeldAppsOf(QStringLiteral("pospisilova"));
                Users.Model()->FocusUser(QStringLiteral("pospisilova"));
                Test.Server.ClearJournal();
                Users.DeleteBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                const QStringList Deleted = Test.CallArgs("UserDelete", "LicName");
                EXPECT_TRUE(NoneTwice(Deleted));
                if (Turn == stUp) {
                    EXPECT_EQ(Sorted(Deleted), Sorted(Test.FApps));
                    EXPECT_TRUE(Test.HeldAppsOf(QStringLiteral("pospisilova")).isEmpty());
                }
                Test.ExpectAccountsShown<TlxSetupUsers, TlxSetupUsersModel>(Test.HeldLogins());
            },
            // The question; a silent server is met by the run (an error line), or after it by the
            // reload (a message).
            {1, 1, 1, 1}, nullptr, std::array<int, 4> {1, 1, 1, 2}},

        {"UsersPasswordClearing", {tpProgressStep}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) {
                return new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>());
            },
            [](PageWork& Test, TTickInside&) {
                auto& Users = Test.Page<TlxSetupUsers>();
                Users.Model()->FocusUser(QStringLiteral("novak"));
                Test.FApps = Users.Model()->SelectedLicNames();
                Test.Server.ClearJournal();
                Users.ClearPasswordBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                const QStringList Cleared = Test.CallArgs("UserClearPassword", "LicName");
                EXPECT_TRUE(NoneTwice(Cleared));
                if (Turn == stUp) {
                    EXPECT_EQ(Sorted(Cleared), Sorted(Test.FApps));
                }
                Test.ExpectAccountsShown<TlxSetupUsers, TlxSetupUsersModel>(Test.HeldLogins());
            },
            {0, 0, 0, 0}},

        {"GroupsRemoval", {tpProgressStep, tpRunEnd, tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupGroups(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Groups = Test.Page<TlxSetupGroups>();
                Groups.Model()->FocusGroup(Groups.Model()->Groups().value(1));
                for (const auto& App : Groups.Model()->Apps())
                    if (App.Exists)
                        Test.FApps << App.LicName;
                Test.Server.ClearJournal();
                Groups.DeleteBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                const QStringList Deleted = Test.CallArgs("GroupDelete", "LicName");
                EXPECT_TRUE(NoneTwice(Deleted));
                if (Turn == stUp) {
                    EXPECT_EQ(Sorted(Deleted), Sorted(Test.FApps));
                }
                Test.ExpectAccountsShown<TlxSetupGroups, TlxSetupGroupsModel>(Test.HeldGroups());
            },
            {1, 1, 1, 1}, nullptr, std::array<int, 4> {1, 1, 1, 2}},

        {"DatabasesMove", {tpModalDialog}, lkDirect,
            [](PageWork& Test) {
                const QString OldRoot = Test.FScratch.File(QStringLiteral("old"));
                Test.FNewRoot = Test.FScratch.File(QStringLiteral("new"));
                for (const char* Folder : {"new/Mesto/Parcely", "new/Voda/Vodovody"})
                    ASSERT_TRUE(QDir(Test.FScratch.Path()).mkpath(QString::fromLatin1(Folder)));
                Test.Server.Edit([&](TTestServerState& State) {
                    State.Databases.DatabaseRoot = OldRoot + "/";
                    State.Databases.List = {{"Parcely", OldRoot + "/Mesto/Parcely", 1, 1},
                        {"Vodovody", OldRoot + "/Voda/Vodovody", 1, 1},
                        {"Mesto_cfg", OldRoot + "/Mesto", 1, 1}};
                });
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupDatabases(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Databases = Test.Page<TlxSetupDatabases>();
                Databases.ChooseLocalFolder = [&Test] {
                    RunModalPicker();
                    return Test.FNewRoot;
                };
                Test.Server.ClearJournal();
                Databases.DatabaseRootEdiButtonClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                const QStringList Roots = Test.CallArgs("SetDatabaseRoot", "Value");
                const QStringList Moved = Test.CallArgs("DatabaseModify", "Name");
                EXPECT_LE(Roots.size(), 1);
                EXPECT_TRUE(NoneTwice(Moved));
                if (Turn == stUp) {
                    EXPECT_EQ(Roots, QStringList {Test.FNewRoot});
                    EXPECT_EQ(Sorted(Moved), QStringList({"Mesto_cfg", "Parcely", "Vodovody"}));
                }
                const QStringList Held = Test.Server.Edit([](const TTestServerState& State) {
                    QStringList Paths;
                    for (const TTestDatabase& Database : State.Databases.List)
                        Paths << Database.DiskPath;
                    return Paths;
                });
                QStringList Shown;
                for (const TDatabaseRow& Row : Test.Page<TlxSetupDatabases>().Rows())
                    Shown << Row.DiskPath;
                EXPECT_EQ(Shown, Held);
            },
            {0, 1, 1, 1}, nullptr, std::nullopt, true},

        {"PortableUpload", {tpProgressStep, tpModalDialog}, lkDirect,
            [](PageWork& Test) {
                Test.FBytes = UpdateTestBytes(2 * 262144 + 1000, 5);
                Test.FFile = Test.WriteFile("terén.apk", Test.FBytes);
            },
            [](PageWork&, QWidget* Owner) { return new TlxPortable(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = [](QDialog& Shown) {
                    if (auto* Input = qobject_cast<TInputEditDlg*>(&Shown)) {
                        Input->findChild<TcrNumericEdit*>(QStringLiteral("Edi0"))->SetValue(Variant(7));
                        Input->OkBtn()->click();
                    }
                };
                Test.Server.ClearJournal();
                Test.Page<TlxPortable>().UploadPackage(Test.FFile);
            },
            [](PageWork& Test, TServerTurn Turn) {
                const std::size_t Accepted = Test.CallCount("PortableApkPackageUploadAccept");
                EXPECT_LE(Accepted, 1u);
                const TTestApkPackage Held = Test.Server.Edit([](const TTestServerState& State) {
                    return State.Portable.ByApplication.value(kTown).Package;
                });
                if (Turn == stUp) {
                    EXPECT_EQ(Accepted, 1u);
                }
                if (Accepted == 1) {
                    EXPECT_EQ(Held.Bytes, Test.FBytes);
                    EXPECT_EQ(Test.CallCount("PortableApkPackageUploadPart"), 3u);
                }
                EXPECT_EQ(Test.FPage->findChild<QLineEdit*>(QStringLiteral("ApkNameEdi"))->text(), Held.FileName);
            },
            {0, 1, 1, 1}},

        {"UpdateUpload", {tpProgressStep, tpModalDialog}, lkDirect,
            [](PageWork& Test) {
                Test.FBytes = UpdateTestBytes(kUpdatePartSize + 4321, 9);
                Test.FFile = Test.WriteFile("mapy.grf", Test.FBytes);
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupUpdate(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Update = Test.Page<TlxSetupUpdate>();
                for (std::size_t Row = 0; Row < Update.Rows().size(); ++Row)
                    if (Update.Rows()[Row].ProjectName == kUpdateProject)
                        Update.FocusRow(int(Row));
                Probe.Respond = [&Test](QDialog& Shown) {
                    auto* Files = qobject_cast<TUpdateFilesDlg*>(&Shown);
                    if (!Files)
                        return;
                    Files->ChooseFiles = [&Test] { return QStringList {Test.FFile}; };
                    Files->FocusRow(1, -1);
                    // Clicked as the user clicks it: the upload runs as the dialog's action, which
                    // ends before the dialog is closed.
                    Files->findChild<QToolButton*>(QStringLiteral("AddFileBtn"))->click();
                    EXPECT_TRUE(RunEventsUntil([Files] { return LiveTasks(Files) == 0; }));
                };
                Test.Server.ClearJournal();
                Update.FilesBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("UpdateFileAccept"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallCount("UpdateFileAccept"), 1u);
                }
                const auto Files = Test.Server.Edit([](TTestServerState& State) {
                    return State.Update.Projects[kUpdateProject].Files;
                });
                int Copies = 0;
                for (const TTestUpdateFile& File : Files) {
                    if (File.Rec.FileName != QStringLiteral("mapy.grf"))
                        continue;
                    ++Copies;
                    EXPECT_EQ(File.Data, Test.FBytes);
                }
                EXPECT_EQ(Copies, int(Test.CallCount("UpdateFileAccept")));
            },
            {0, 0, 0, 0}},

        {"SyncStatistics", {tpProgressStep}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Sync = Test.Page<TlxSetupSynchronization>();
                ASSERT_FALSE(Sync.Rows().empty());
                Sync.ShowReport = [&Test](THtmlReport&) { ++Test.FReports; };
                Test.Server.ClearJournal();
                Sync.StatBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                const QStringList Asked = Test.CallArgs("SyncProjectStat", "ProjectName");
                // (A query that a silent server held past its limit may be asked again by a later tick.)
                if (Turn != stSilent) {
                    EXPECT_TRUE(NoneTwice(Asked));
                }
                const QStringList Held = Test.Server.Edit([](const TTestServerState& State) {
                    QStringList Names;
                    for (const auto& Project : State.Sync.Projects)
                        Names << Project.Cfg.ProjectName;
                    return Names;
                });
                if (Turn == stUp) {
                    EXPECT_EQ(Sorted(Asked), Sorted(Held));
                    EXPECT_EQ(Test.FReports, 1);
                }
                QStringList Shown;
                for (const TSyncProjectRow& Row : Test.Page<TlxSetupSynchronization>().Rows())
                    Shown << Row.ProjectName;
                EXPECT_EQ(Sorted(Shown), Sorted(Held));
            },
            {0, 0, 0, 0}},

        {"PluginSetUp", {tpModalDialog}, lkDirect,
            [](PageWork& Test) {
                // The set-up module of the first plug-in shows a modal dialog of its own.
                const QString Folder = Test.FScratch.File(QStringLiteral("modules"));
                ASSERT_TRUE(QDir().mkpath(Folder));
                ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0755), 0);
                const QString FileName = Test.Server.Edit([](const TTestServerState& State) {
                    return State.Plugins.Loaded.front().Item.FileName;
                });
                const QString Module = Folder + u'/' + PluginModuleFileName(FileName);
                ASSERT_TRUE(QFile::copy(QStringLiteral(LUMERIX_TEST_PLUGIN_FOLDER "/Dialog.so"), Module));
                ASSERT_EQ(::chmod(QFile::encodeName(Module).constData(), 0755), 0);
                Test.FFile = Folder;
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupPlugins(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Plugins = Test.Page<TlxSetupPlugins>();
                Plugins.SetModuleFolder(Test.FFile);
                TcrTreeView& Tree = *Plugins.PluginTree();
                Tree.SetFocusedNode(Tree.GetFirst());
                Test.Server.ClearJournal();
                Plugins.PluginSetupBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                const std::size_t Held = Test.Server.Edit(
                    [](const TTestServerState& State) { return State.Plugins.Loaded.size(); });
                EXPECT_EQ(Test.Page<TlxSetupPlugins>().PluginTree()->RootNodeCount(), Held);
            },
            {0, 0, 0, 0}},

        // The log page's dialogs and question.
        {"LogBacklogQuestion", {tpModalDialog}, lkRemote, SmallLog,
            [](PageWork&, QWidget* Owner) { return new TlxSetupLog(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                // More than can come without asking; the newest ones are asked for.
                Test.Server.Edit([](TTestServerState& State) {
                    State.Log.First = 10090;
                    State.Log.Count = 10121;
                });
                Probe.Respond = [](QDialog& Shown) {
                    if (auto* Newest = Shown.findChild<QRadioButton*>(QStringLiteral("Edi1")))
                        Newest->setChecked(true);
                    Confirm(Shown);
                };
                Test.Server.ClearJournal();
                Test.Page<TlxSetupLog>().RefreshBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("LogDownload", "FromNumber").value(0),
                        QString::number(10121 - kLogAskAbove));
                }
                Test.ExpectLogFrom(1);
            },
            {0, 0, 0, 0}},

        {"LogDeleteQuestion", {tpModalDialog}, lkRemote, SmallLog,
            [](PageWork&, QWidget* Owner) { return new TlxSetupLog(Owner); },
            [](PageWork& Test, TTickInside&) {
                Test.Server.ClearJournal();
                Test.Page<TlxSetupLog>().DeleteBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("LogDelete"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallCount("LogDelete"), 1u);
                    EXPECT_EQ(Test.HeldLog().Deletes, 1);
                }
                Test.ExpectLogFrom(1);
            },
            {1, 2, 2, 2}},

        {"LogSettings", {tpModalDialog}, lkRemote, SmallLog,
            [](PageWork&, QWidget* Owner) { return new TlxSetupLog(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = [](QDialog& Shown) {
                    if (auto* Level = Shown.findChild<QComboBox*>(QStringLiteral("Edi0")))
                        Level->setCurrentIndex(4);
                    Confirm(Shown);
                };
                Test.Server.ClearJournal();
                Test.Page<TlxSetupLog>().CfgBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("LogSetCfg"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallCount("LogSetCfg"), 1u);
                    EXPECT_EQ(Test.HeldLog().LogLevel, 4);
                }
                Test.ExpectLogFrom(1);
            },
            {0, 1, 1, 1}},

        // The server page's settings editors.
        ConfirmedEditor("ServerDataSettings", &TlxSetupServer::DataSetupBtnClick,
            "SetDataServerSettings", {1, 2, 2, 2}),  // the question about the connected clients
        ConfirmedEditor("ServerAppSettings", &TlxSetupServer::AppSetupBtnClick,
            "SetAppServerSettings", {0, 1, 1, 1}),
        ConfirmedEditor("ServerPortableSettings", &TlxSetupServer::PortableSetupBtnClick,
            "SetPortableServerSettings", {0, 1, 1, 1}),

        // The applications page's prompt and question.
        {"ApplicationTitle", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupApplications(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = [](QDialog& Shown) { EnterText(Shown, QStringLiteral("Nové město")); };
                Test.Server.ClearJournal();
                Test.Page<TlxSetupApplications>().AppTitleEdiButtonClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("SetAppTitle"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallsOf("SetAppTitle"), QStringList {"MESTO|Nové město"});
                }
            },
            {0, 1, 1, 1}},

        {"ArchiveCleaningQuestion", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupApplications(Owner); },
            [](PageWork& Test, TTickInside&) {
                Test.Server.ClearJournal();
                Test.Page<TlxSetupApplications>().ArchiveCleanForceBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("ArchiveForceState"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallsOf("ArchiveForceState"), QStringList {"assCleaning|MESTO"});
                }
            },
            {1, 2, 2, 2}},

        // The users' and groups' prompts and questions.
        AccountAdded<TlxSetupUsers, TlxSetupUsersModel>(
            "UsersAdd",
            [](QWidget* Owner) {
                return new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>());
            },
            "UserAdd", &PageWork::HeldLogins),

        {"UsersSaveQuestion", {tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) {
                auto Directory = std::make_unique<TFakeDirectory>();
                Directory->ReachableDomain = CurrentAccountDomain();
                return new TlxSetupUsers(Owner, std::move(Directory));
            },
            [](PageWork& Test, TTickInside&) {
                auto& Users = Test.Page<TlxSetupUsers>();
                // Novák logs in with the system account, and the directory does not know him.
                Users.Model()->FocusUser(QStringLiteral("novak"));
                Test.FApps = Users.Model()->SelectedLicNames();
                Users.Model()->Editor().SetText(usName, QStringLiteral("Jan Novák ml."));
                Test.Server.ClearJournal();
                Users.SaveBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("UserSetSettings"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("UserSetSettings", "LicNames"),
                        QStringList {Test.FApps.join(u';')});
                }
                Test.ExpectAccountsShown<TlxSetupUsers, TlxSetupUsersModel>(Test.HeldLogins());
            },
            {1, 2, 2, 2}},

        AccountAdded<TlxSetupGroups, TlxSetupGroupsModel>(
            "GroupsAdd", [](QWidget* Owner) { return new TlxSetupGroups(Owner); }, "GroupAdd",
            &PageWork::HeldGroups),

        {"GroupsDescription", {tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupGroups(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Groups = Test.Page<TlxSetupGroups>();
                Groups.Model()->FocusGroup(Groups.Model()->Groups().value(0));
                Test.FApps = Groups.Model()->SelectedLicNames();
                Probe.Respond = [](QDialog& Shown) { EnterText(Shown, QStringLiteral("Nový popis")); };
                Test.Server.ClearJournal();
                Groups.DescriptionBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("GroupSetDesctiption"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("GroupSetDesctiption", "Description"),
                        QStringList {QStringLiteral("Nový popis")});
                    EXPECT_EQ(Test.CallArgs("GroupSetDesctiption", "LicNames"),
                        QStringList {Test.FApps.join(u';')});
                }
                Test.ExpectAccountsShown<TlxSetupGroups, TlxSetupGroupsModel>(Test.HeldGroups());
            },
            {0, 1, 1, 1}},

        // The telemetry statistics: its period dialog, then the report.
        {"TelemetryStatistics", {tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupTelemetry(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = [&Test](QDialog& Shown) {
                    if (qobject_cast<THtmlReportDlg*>(&Shown))
                        ++Test.FReports;
                    Confirm(Shown);
                };
                Test.Server.ClearJournal();
                Test.Page<TlxSetupTelemetry>().StatBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                // (A query that a silent server held past its limit may be asked again by a later tick.)
                EXPECT_LE(Test.CallCount("ServerName"), Turn == stSilent ? 2u : 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallCount("ServerName"), 1u);
                    EXPECT_EQ(Test.FReports, 1);
                }
            },
            {0, 1, 1, 1}},

        // The replication pages' project dialogs.
        {"TransferEdit", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupTransfer(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Transfer = Test.Page<TlxSetupTransfer>();
                Transfer.FocusProject(QStringLiteral("Voda_Centrala"));
                Probe.Respond = [](QDialog& Shown) {
                    if (qobject_cast<TTransferProjectCfgDlg*>(&Shown))
                        Confirm(Shown);
                };
                Test.Server.ClearJournal();
                Transfer.findChild<QPushButton*>(QStringLiteral("ProjectEditBtn"))->click();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("TransferProjectSetCfg"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("TransferProjectSetCfg", "ProjectName"),
                        QStringList {QStringLiteral("Voda_Centrala")});
                }
                QStringList Shown;
                for (const TTransferProjectRow& Row : Test.Page<TlxSetupTransfer>().Rows())
                    Shown << Row.ProjectName;
                const QStringList Held = Test.Server.Edit([](const TTestServerState& State) {
                    QStringList Names;
                    for (const auto& Project : State.Transfer.Projects)
                        Names << Project.Cfg.ProjectName;
                    return Names;
                });
                EXPECT_EQ(Sorted(Shown), Sorted(Held));
            },
            {0, 1, 1, 1}},

        {"SyncProjectEdit", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Sync = Test.Page<TlxSetupSynchronization>();
                ASSERT_FALSE(Sync.Rows().empty());
                Test.FApps = {Sync.Rows().front().ProjectName};
                Sync.FocusProject(Test.FApps.front());
                Probe.Respond = [](QDialog& Shown) {
                    if (qobject_cast<TSyncProjectCfgDlg*>(&Shown))
                        Confirm(Shown);
                };
                Test.Server.ClearJournal();
                Sync.findChild<QPushButton*>(QStringLiteral("ProjectEditBtn"))->click();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("SyncProjectSetCfg"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("SyncProjectSetCfg", "ProjectName"), Test.FApps);
                }
            },
            {0, 1, 1, 1}},

        {"SyncCommonSettings", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Probe.Respond = [](QDialog& Shown) {
                    if (qobject_cast<TInputEditDlg*>(&Shown))
                        EnterText(Shown, QStringLiteral("8499"));
                };
                Test.Server.ClearJournal();
                Test.Page<TlxSetupSynchronization>()
                    .findChild<QPushButton*>(QStringLiteral("CommonCfgBtn"))
                    ->click();
            },
            [](PageWork& Test, TServerTurn Turn) {
                const std::size_t Sent = Test.CallCount("SyncCommonSetCfg");
                EXPECT_LE(Sent, 1u);
                const int Port = Test.Server.Edit(
                    [](const TTestServerState& State) { return int(State.Sync.Common.Port); });
                if (Turn == stUp) {
                    EXPECT_EQ(Sent, 1u);
                    EXPECT_EQ(Port, 8499);
                } else if (Sent == 0) {
                    EXPECT_NE(Port, 8499);
                }
                QStringList Shown;
                for (const TSyncProjectRow& Row : Test.Page<TlxSetupSynchronization>().Rows())
                    Shown << Row.ProjectName;
                const QStringList Held = Test.Server.Edit([](const TTestServerState& State) {
                    QStringList Names;
                    for (const auto& Project : State.Sync.Projects)
                        Names << Project.Cfg.ProjectName;
                    return Names;
                });
                EXPECT_EQ(Sorted(Shown), Sorted(Held));
            },
            // The notice that the module needs a restart, or the failure.
            {1, 1, 1, 1}},

        {"UpdateProjectSettings", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupUpdate(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Update = Test.Page<TlxSetupUpdate>();
                for (std::size_t Row = 0; Row < Update.Rows().size(); ++Row)
                    if (Update.Rows()[Row].ProjectName == kUpdateClient)
                        Update.FocusRow(int(Row));
                Probe.Respond = [](QDialog& Shown) {
                    if (qobject_cast<TUpdateProjectCfgDlg*>(&Shown))
                        Confirm(Shown);
                };
                Test.Server.ClearJournal();
                Update.SettingsBtnClick();
            },
            [](PageWork& Test, TServerTurn Turn) {
                EXPECT_LE(Test.CallCount("UpdateProjectSetCfg"), 1u);
                if (Turn == stUp) {
                    EXPECT_EQ(Test.CallArgs("UpdateProjectSetCfg", "ProjectName"),
                        QStringList {kUpdateClient});
                }
            },
            {0, 1, 1, 1}},
    };
    return Table;
}

}  // namespace

TEST_P(PageWork, TickInsideLeavesTheWorkWholeAndThePageShowsTheServer)
{
    const TWork& Work = Works()[std::size_t(GetParam().Work)];
    const TServerTurn Turn = GetParam().Turn;
    if (Work.Before)
        Work.Before(*this);
    ASSERT_FALSE(HasFatalFailure());
    OpenConsole(Work.Login, {[&](QWidget* Owner) { return FPage = Work.Page(*this, Owner); }});
    ASSERT_FALSE(HasFatalFailure());
    // The page as a tick fills it, before the work.
    Tick();
    Answer = mrYes;
    Messages.clear();
    std::function<void(QDialog&)> Respond;
    int OwnRead = Work.ReadsAfter && GetParam().FromLoop ? 1 : 0;
    {
        const auto Probe = TickInside(GetParam().Place, Turn);
        if (GetParam().FromLoop)
            Act([&] { TlxSession::Act(FPage, [&] { Work.Run(*this, *Probe); }); });
        else
            UserAction([&] { Work.Run(*this, *Probe); });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(Probe->Ticks(), 0);
        Respond = Probe->Respond;
        if (Turn == stSilent) {
            // Asked once by each piece of work: the call that got no answer, and nothing after it.
            const QStringList Asked = Probe->CallsWhileSilent();
            if (Work.ReadsAfter && Asked.size() == 2)
                OwnRead = 1;
            EXPECT_LE(Asked.size(), 1 + OwnRead) << Asked.join(u',').toStdString();
        }
    }
    // The runs that follow are not looked at.
    QStringList RunLines;
    SetProgressWindowFactory([&RunLines] { return std::make_unique<TRecordingWindow>(RunLines); });
    // The first tick after the work, outermost: what waited for the work runs now. A page shown
    // anew may ask again (the log's backlog; after a silent server, also when the server's
    // answer again lands right at this tick): answered as in the work.
    {
        const TCancelDialogs Again(Respond);
        Tick();
    }
    const std::array<int, 4>& Shown = GetParam().Place == tpRunEnd && Work.MessagesAtRunEnd
        ? *Work.MessagesAtRunEnd
        : Work.Messages;
    EXPECT_EQ(Messages.size(), Shown[std::size_t(Turn)] + (Turn == stSilent ? OwnRead : 0))
        << Messages.join(u'\n').toStdString();
    if (Work.AfterTick)
        Work.AfterTick(*this, Turn);
    {
        // A page shown anew may ask again (the log's backlog): answered as in the work.
        const TCancelDialogs Again(Respond);
        Settle();
    }
    ASSERT_FALSE(HasFatalFailure());
    Work.Check(*this, Turn);
}

INSTANTIATE_TEST_SUITE_P(, PageWork, testing::ValuesIn(PageWork::Cases()), PageWork::CaseName);
