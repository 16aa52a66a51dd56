// The console's tick inside every long operation of the pages: between the steps of its progress
// run and inside its dialogs, with the server up, refusing the session or gone at that tick. Each
// operation ends without a sanitizer report, writes nothing twice, and afterwards the page shows
// what the server holds.
#include "data/IdaInterfaces.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/plugins/TPluginSetupModule.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/telemetry/LumerixTelemetryRec.h"
#include "pages/telemetry/TelemetryStore.h"
#include "pages/telemetry/TlxSetupTelemetry.h"
#include "pages/transfer/TTransferProjectCfgDlg.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/update/UpdateUpload.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/update/UpdateTestFiles.h"
#include "tests/pages/users/UsersTestSupport.h"
#include "tests/server/areas/Telemetry.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <map>
#include <sys/stat.h>

namespace {

struct TCase
{
    int Work;  // index into PageWork::Works()
    TTickPlace Place;
    TServerTurn Turn;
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

class PageWork : public TPageFixture, public testing::WithParamInterface<TCase>
{
public:
    // One long operation of a page.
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
    };

    static const std::vector<TWork>& Works();

    static std::vector<TCase> Cases()
    {
        std::vector<TCase> Result;
        for (int Index = 0; Index < int(Works().size()); ++Index)
            for (TTickPlace Place : Works()[std::size_t(Index)].Places)
                for (TServerTurn Turn : {stUp, stRefusing, stGone})
                    Result.push_back({Index, Place, Turn});
        return Result;
    }

    static std::string CaseName(const testing::TestParamInfo<TCase>& Info)
    {
        return std::string(Works()[std::size_t(Info.param.Work)].Name) + "_"
            + TickPlaceName(Info.param.Place) + "_" + ServerTurnName(Info.param.Turn);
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
        QStringList Result;
        for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation)))
            Result << Entry.Arg(QString::fromLatin1(Argument)).AsString();
        return Result;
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
    QStringList HeldLogins()
    {
        return Server.Edit([](const TTestServerState& State) {
            QStringList Logins;
            for (const TTestUser& User : State.Users.Users)
                Logins << User.LoginName;
            return Logins;
        });
    }
    static std::vector<int> Range(int First, int Last)
    {
        std::vector<int> Result;
        for (int Number = First; Number <= Last; ++Number)
            Result.push_back(Number);
        return Result;
    }

    TlxBaseSetupFrame* FPage = nullptr;
    QString FFile;  // a file the operation uploads
    QByteArray FBytes;  // its bytes
    QString FNewRoot;  // where the databases move to
};

const QString kTown = QStringLiteral("MESTO");
const QString kUpdateProject = QStringLiteral("MESTO_PROGRAMY");

const std::vector<PageWork::TWork>& PageWork::Works()
{
    static const std::vector<TWork> Table = {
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
            [](PageWork& Test, TServerTurn) { EXPECT_EQ(Test.LogNumbers(), Range(1, 1000)); }},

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
            }},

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
            }},

        {"UsersRemoval", {tpProgressStep, tpRunEnd, tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) {
                return new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>());
            },
            [](PageWork& Test, TTickInside&) {
                auto& Users = Test.Page<TlxSetupUsers>();
                Users.Model()->FocusUser(QStringLiteral("pospisilova"));
                Users.DeleteBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_TRUE(NoneTwice(Test.CallArgs("UserDelete", "LicName")));
                EXPECT_EQ(Sorted(Test.Page<TlxSetupUsers>().Model()->Users()), Sorted(Test.HeldLogins()));
            }},

        {"UsersPasswordClearing", {tpProgressStep}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) {
                return new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>());
            },
            [](PageWork& Test, TTickInside&) {
                auto& Users = Test.Page<TlxSetupUsers>();
                Users.Model()->FocusUser(QStringLiteral("novak"));
                Users.ClearPasswordBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_TRUE(NoneTwice(Test.CallArgs("UserClearPassword", "LicName")));
                EXPECT_EQ(Sorted(Test.Page<TlxSetupUsers>().Model()->Users()), Sorted(Test.HeldLogins()));
            }},

        {"GroupsRemoval", {tpProgressStep, tpRunEnd, tpModalDialog}, lkRemote, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupGroups(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Groups = Test.Page<TlxSetupGroups>();
                Groups.Model()->FocusGroup(Groups.Model()->Groups().value(1));
                Groups.DeleteBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_TRUE(NoneTwice(Test.CallArgs("GroupDelete", "LicName")));
                const QStringList Held = Test.Server.Edit([](const TTestServerState& State) {
                    QStringList Names;
                    for (const TTestGroup& Group : State.Groups.Groups)
                        Names << Group.Name;
                    return Names;
                });
                EXPECT_EQ(Sorted(Test.Page<TlxSetupGroups>().Model()->Groups()), Sorted(Held));
            }},

        {"DatabasesMove", {tpModalDialog}, lkDirect,
            [](PageWork& Test) {
                const QString OldRoot = Test.FScratch.File(QStringLiteral("old"));
                Test.FNewRoot = Test.FScratch.File(QStringLiteral("new"));
                for (const char* Folder : {"new/Mesto/Parcely", "new/Voda/Vodovody"})
                    ASSERT_TRUE(QDir(Test.FScratch.Path()).mkpath(QString::fromLatin1(Folder)));
                Test.Server.Edit([&](TTestServerState& State) {
                    State.Databases.DatabaseRoot = OldRoot + "/";
                    State.Databases.List = {{"Parcely", OldRoot + "/Mesto/Parcely", 1, 1},
                        {"Vodovody", OldRoot + "/Voda/Vodovody", 1, 1}};
                });
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupDatabases(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Databases = Test.Page<TlxSetupDatabases>();
                Databases.ChooseLocalFolder = [&Test] {
                    RunModalPicker();
                    return Test.FNewRoot;
                };
                Databases.DatabaseRootEdiButtonClick();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_LE(Test.CallArgs("SetDatabaseRoot", "Value").size(), 1);
                EXPECT_TRUE(NoneTwice(Test.CallArgs("DatabaseModify", "Name")));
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
            }},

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
                Test.Page<TlxPortable>().UploadPackage(Test.FFile);
            },
            [](PageWork& Test, TServerTurn) {
                const std::size_t Accepted = Test.Server.Calls(QStringLiteral("PortableApkPackageUploadAccept")).size();
                EXPECT_LE(Accepted, 1u);
                const TTestApkPackage Held = Test.Server.Edit([](const TTestServerState& State) {
                    return State.Portable.ByApplication.value(kTown).Package;
                });
                if (Accepted == 1) {
                    EXPECT_EQ(Held.Bytes, Test.FBytes);
                    EXPECT_EQ(Test.Server.Calls(QStringLiteral("PortableApkPackageUploadPart")).size(), 3u);
                }
                EXPECT_EQ(Test.FPage->findChild<QLineEdit*>(QStringLiteral("ApkNameEdi"))->text(), Held.FileName);
            }},

        {"UpdateUpload", {tpProgressStep, tpModalDialog}, lkDirect,
            [](PageWork& Test) {
                Test.FBytes = UpdateTestBytes(kUpdatePartSize + 4321, 9);
                Test.FFile = Test.WriteFile("mapy.grf", Test.FBytes);
            },
            [](PageWork&, QWidget* Owner) { return new TlxSetupUpdate(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Update = Test.Page<TlxSetupUpdate>();
                Test.Tick();
                for (std::size_t Row = 0; Row < Update.Rows().size(); ++Row)
                    if (Update.Rows()[Row].ProjectName == kUpdateProject)
                        Update.FocusRow(int(Row));
                Probe.Respond = [&Test](QDialog& Shown) {
                    auto* Files = qobject_cast<TUpdateFilesDlg*>(&Shown);
                    if (!Files)
                        return;
                    Files->ChooseFiles = [&Test] { return QStringList {Test.FFile}; };
                    Files->FocusRow(1, -1);
                    Files->AddFileBtnClick();
                };
                Update.FilesBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_LE(Test.Server.Calls(QStringLiteral("UpdateFileAccept")).size(), 1u);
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
                EXPECT_LE(Copies, 1);
            }},

        {"SyncStatistics", {tpProgressStep}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](PageWork& Test, TTickInside&) {
                auto& Sync = Test.Page<TlxSetupSynchronization>();
                Test.Tick();
                ASSERT_FALSE(Sync.Rows().empty());
                Sync.ShowReport = [](THtmlReport&) {};
                Sync.StatBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_TRUE(NoneTwice(Test.CallArgs("SyncProjectStat", "ProjectName")));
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
            }},

        {"TransferEdit", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupTransfer(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                auto& Transfer = Test.Page<TlxSetupTransfer>();
                Test.Tick();
                Transfer.FocusProject(QStringLiteral("Voda_Centrala"));
                Probe.Respond = [](QDialog& Shown) {
                    if (qobject_cast<TTransferProjectCfgDlg*>(&Shown))
                        Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
                };
                Transfer.findChild<QPushButton*>(QStringLiteral("ProjectEditBtn"))->click();
            },
            [](PageWork& Test, TServerTurn) {
                EXPECT_LE(Test.Server.Calls(QStringLiteral("TransferProjectSetCfg")).size(), 1u);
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
            }},

        {"SyncCommonSettings", {tpModalDialog}, lkDirect, nullptr,
            [](PageWork&, QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](PageWork& Test, TTickInside& Probe) {
                Test.Tick();
                Probe.Respond = [](QDialog& Shown) {
                    if (!qobject_cast<TInputEditDlg*>(&Shown))
                        return;
                    auto* Port = Shown.findChild<QLineEdit*>(QStringLiteral("Edi0"));
                    Port->setText(QStringLiteral("8499"));
                    Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
                };
                Test.Page<TlxSetupSynchronization>()
                    .findChild<QPushButton*>(QStringLiteral("CommonCfgBtn"))
                    ->click();
            },
            [](PageWork& Test, TServerTurn) {
                const std::size_t Sent = Test.Server.Calls(QStringLiteral("SyncCommonSetCfg")).size();
                EXPECT_LE(Sent, 1u);
                const int Port = Test.Server.Edit(
                    [](const TTestServerState& State) { return int(State.Sync.Common.Port); });
                if (Sent == 0) {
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
            }},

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
                Plugins.PluginSetupBtnClick();
            },
            [](PageWork& Test, TServerTurn) {
                const std::size_t Held = Test.Server.Edit(
                    [](const TTestServerState& State) { return State.Plugins.Loaded.size(); });
                EXPECT_EQ(Test.Page<TlxSetupPlugins>().PluginTree()->RootNodeCount(), Held);
            }},
    };
    return Table;
}

}  // namespace

TEST_P(PageWork, TickInsideLeavesTheWorkWholeAndThePageShowsTheServer)
{
    const TWork& Work = Works()[std::size_t(GetParam().Work)];
    if (Work.Before)
        Work.Before(*this);
    ASSERT_FALSE(HasFatalFailure());
    OpenConsole(Work.Login, {[&](QWidget* Owner) { return FPage = Work.Page(*this, Owner); }});
    ASSERT_FALSE(HasFatalFailure());
    Answer = mrYes;
    {
        const auto Probe = TickInside(GetParam().Place, GetParam().Turn);
        Work.Run(*this, *Probe);
        EXPECT_GT(Probe->Ticks(), 0);
    }
    // The runs that follow are not looked at.
    QStringList RunLines;
    SetProgressWindowFactory([&RunLines] { return std::make_unique<TRecordingWindow>(RunLines); });
    Settle();
    ASSERT_FALSE(HasFatalFailure());
    Work.Check(*this, GetParam().Turn);
}

INSTANTIATE_TEST_SUITE_P(, PageWork, testing::ValuesIn(PageWork::Cases()), PageWork::CaseName);
