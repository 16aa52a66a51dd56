// Every list the server sends is refused past its bound where the page reads it: the message
// names the list and its bound, the page is left as a failed read leaves it (nothing of the list
// shown), and nothing is written to the server. The lists are answered by the loopback server
// with empty items, which the pages count before they decode any.
#include "console/TlxSession.h"
#include "console/soap/ServerLists.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrMemo.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QLabel>
#include <QPushButton>

namespace {

// A list document: Count empty elements Item in the root, or in the root's child Inside.
QString ListDocument(int Count, const char* Item, const char* Inside = nullptr)
{
    const QString Items = QStringLiteral("<%1/>").arg(QLatin1String(Item)).repeated(Count);
    const QString Body
        = Inside ? QStringLiteral("<%1>%2</%1>").arg(QLatin1String(Inside), Items) : Items;
    return QStringLiteral("<?xml version=\"1.0\"?><List>") + Body + QStringLiteral("</List>");
}

class ListBounds : public TPageFixture
{
protected:
    template <class TPage> TPage* Open()
    {
        TPage* Page = nullptr;
        OpenConsole(lkDirect, {[&](QWidget* Owner) { return Page = new TPage(Owner); }});
        return Page;
    }

    // Runs Act while the server answers Operation with List, and expects the messages Shown and
    // no call that changes the server.
    void ExpectRefused(const char* Operation, const QString& List, const QStringList& Shown,
        const std::function<void()>& Act)
    {
        Messages.clear();
        WithOnlyReadsAnswered(Server, Operation, List, Act);
        EXPECT_EQ(Messages, Shown);
    }
};

const QStringList kUsersTooMany
    = {QStringLiteral("Seznam uživatelů je příliš velký: má více než 100 000 uživatelů.")};
const QStringList kApplicationsTooMany
    = {QStringLiteral("Seznam aplikací je příliš velký: má více než 2 000 aplikací.")};

}  // namespace

// The users page and the groups page read their lists the same way: each list, and the
// applications of the focused account, past its bound leaves it empty and disabled.
TEST_F(ListBounds, TheAccountPagesRefuseTheirLists)
{
    TlxSetupUsers* Users = nullptr;
    TlxSetupGroups* Groups = nullptr;
    const struct
    {
        const char* Operation;
        QString List;
        QStringList Shown;
        const char* AppsOperation;
        QString Focus;
        TPageFactory Page;
        std::function<TAccountsModel&()> Model;
    } Cases[] = {
        {"UserList", ListDocument(kUserListBound.Limit + 1, "user"), kUsersTooMany, "UserLicList",
            QStringLiteral("cerny"),
            [&](QWidget* Owner) { return Users = new TlxSetupUsers(Owner); },
            [&]() -> TAccountsModel& { return *Users->Model(); }},
        {"GroupList", ListDocument(kGroupListBound.Limit + 1, "group"),
            {QStringLiteral("Seznam skupin je příliš velký: má více než 20 000 skupin.")},
            "GroupLicList", QStringLiteral("Správci"),
            [&](QWidget* Owner) { return Groups = new TlxSetupGroups(Owner); },
            [&]() -> TAccountsModel& { return *Groups->Model(); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Window.reset();
        OpenConsole(lkDirect, {Case.Page});
        TAccountsModel& Model = Case.Model();
        ExpectRefused(
            Case.Operation, Case.List, Case.Shown, [&] { Window->Frames().front()->DoOnShow(); });
        EXPECT_TRUE(Model.Names().isEmpty());
        EXPECT_FALSE(Model.NamesEnabled());

        Window->Frames().front()->DoOnShow();
        Model.FocusName(Case.Focus);
        ASSERT_FALSE(Model.Apps().isEmpty());
        ExpectRefused(Case.AppsOperation, ListDocument(kApplicationListBound.Limit + 1, "Licence"),
            kApplicationsTooMany, [&] { Model.FocusName(Case.Focus); });
        EXPECT_TRUE(Model.Apps().isEmpty());
        EXPECT_FALSE(Model.AppsEnabled());
    }
}

TEST_F(ListBounds, TheMembersOfAGroupAreRefusedPastTheUsersBound)
{
    TlxSetupGroups* Groups = Open<TlxSetupGroups>();
    TlxSetupGroupsModel& Model = *Groups->Model();
    Model.FocusGroup(QStringLiteral("Správci"));
    ASSERT_FALSE(Model.Users().isEmpty());
    ExpectRefused("MembershipList", ListDocument(kUserListBound.Limit + 1, "user", "Users"),
        kUsersTooMany, [&] { Model.FocusGroup(QStringLiteral("Správci")); });
    EXPECT_TRUE(Model.Users().isEmpty());
    EXPECT_FALSE(Model.UsersEnabled());
    EXPECT_FALSE(Model.DescriptionEnabled());
}

TEST_F(ListBounds, TheDatabasesPageRefusesItsList)
{
    TlxSetupDatabases* Page = Open<TlxSetupDatabases>();
    ASSERT_FALSE(Page->Rows().isEmpty());
    ExpectRefused("GetDatabaseList", ListDocument(kDatabaseListBound.Limit + 1, "database"),
        {QStringLiteral("Seznam databází je příliš velký: má více než 20 000 databází.")},
        [&] { Page->DoOnShow(); });
    EXPECT_TRUE(Page->Rows().isEmpty());
    EXPECT_FALSE(Control<TcrTreeView>(*Page, "DbTree")->isEnabled());

    // Moving the default folder reads the applications first: too many of them move nothing.
    Page->DoOnShow();
    Page->ChooseLocalFolder = [] { return QStringLiteral("/tmp"); };
    ExpectRefused("GetLicenceList", ListDocument(kApplicationListBound.Limit + 1, "Licence"),
        kApplicationsTooMany, [&] { Act([&] { TlxSession::Act(Page, [&] { Page->DatabaseRootEdiButtonClick(); }); }); });
    EXPECT_FALSE(Page->Rows().isEmpty());
}

// The applications list of the devices page (and of the portable page, which reads it alike), and
// the device list.
TEST_F(ListBounds, TheDevicesPageRefusesItsLists)
{
    TlxSetupDevices* Page = Open<TlxSetupDevices>();
    auto* Licences = Control<TcrComboBox>(*Page, "LicencesEdi");
    ASSERT_GT(Licences->count(), 0);
    ExpectRefused("GetLicenceList", ListDocument(kApplicationListBound.Limit + 1, "Licence"),
        kApplicationsTooMany, [&] { Page->DoOnShow(); });
    EXPECT_EQ(Licences->count(), 0);

    ExpectRefused("DeviceList", ListDocument(kDeviceListBound.Limit + 1, "device", "devices"),
        {QStringLiteral("Seznam zařízení je příliš velký: má více než 20 000 zařízení.")},
        [&] { Page->DoOnShow(); });
    EXPECT_EQ(Page->Tree()->RootNodeCount(), 0u);
    EXPECT_EQ(Licences->count(), 2);
}

// The lists read at every tick: the clients page empties its list as after any failed read, the
// plug-ins page keeps what it showed.
TEST_F(ListBounds, TheTickedListsAreRefused)
{
    TlxSetupAppClients* Clients = Open<TlxSetupAppClients>();
    ASSERT_GT(Clients->Clients()->RootNodeCount(), 0u);
    ExpectRefused("ClientDataTable", ListDocument(kClientListBound.Limit + 1, "client"),
        {QStringLiteral("Seznam připojených klientů je příliš velký: má více než 10 000 klientů.")},
        [&] { Tick(); });
    EXPECT_EQ(Clients->Clients()->RootNodeCount(), 0u);
    EXPECT_FALSE(Clients->Clients()->isEnabled());

    Window.reset();
    TlxSetupPlugins* Plugins = Open<TlxSetupPlugins>();
    const std::uint32_t Shown = Plugins->PluginTree()->RootNodeCount();
    ASSERT_GT(Shown, 0u);
    ExpectRefused("PluginList", ListDocument(kPluginListBound.Limit + 1, "plugin"),
        {QStringLiteral("Chyba při načítání tabulky pluginů - Seznam pluginů je příliš velký: má "
                        "více než 2 000 pluginů.")},
        [&] { Tick(); });
    EXPECT_EQ(Plugins->PluginTree()->RootNodeCount(), Shown);
}

// The synchronisation, transfer and update pages read their project lists alike: the log says
// why, and no project is shown.
TEST_F(ListBounds, TheReplicationPagesRefuseTheirProjectLists)
{
    const QString TooMany
        = QStringLiteral("Seznam projektů je příliš velký: má více než 2 000 projektů.");
    const QString Projects = ListDocument(kProjectListBound.Limit + 1, "Project");
    const struct
    {
        const char* Operation;
        TPageFactory Page;
    } Cases[] = {
        {"SyncInfo", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }},
        {"TransferInfo", [](QWidget* Owner) { return new TlxSetupTransfer(Owner); }},
        {"UpdateInfo", [](QWidget* Owner) { return new TlxSetupUpdate(Owner); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Window.reset();
        OpenConsole(lkDirect, {Case.Page});
        Tick();
        auto* Tree = Window->findChild<TcrTreeView*>(QStringLiteral("Tree"));
        ASSERT_NE(Tree, nullptr);
        ASSERT_GT(Tree->RootNodeCount(), 0u);
        ExpectRefused(Case.Operation, Projects, {}, [&] { Tick(); });
        EXPECT_EQ(Tree->RootNodeCount(), 0u);
        EXPECT_EQ(Window->findChild<TcrMemo*>(QStringLiteral("LogEdi"))->toPlainText(), TooMany);
        // The next answer that the page can read is shown again.
        Tick();
        EXPECT_GT(Tree->RootNodeCount(), 0u);
    }
}

// A list of ten times its bound is refused while it arrives, with the message that names the
// list, whichever operation sends it: the console stops receiving at the first item past the bound
// and reads nothing of the answer (console/soap/ServerLists.h).
TEST_F(ListBounds, AListOfTenTimesItsBoundIsRefusedWhileItArrivesByEveryListingOperation)
{
    const TlxSession& Live = OpenSession(lkDirect);
    using TCall = std::function<void(LumerixController&, TCID, const QString&)>;
    const QString Lic = QStringLiteral("MESTO");
    QByteArray Sections(1, '\0');  // the download list's version, then its count of sections
    const qint32 Count = 10 * kPortableSectionBound.Limit;
    Sections.append(reinterpret_cast<const char*>(&Count), 4);  // little endian, as on the wire
    const struct
    {
        const char* Operation;
        QString List;
        const TListBound& Bound;
        TCall Call;
    } Cases[] = {
        {"UserList", ListDocument(10 * kUserListBound.Limit, "user"), kUserListBound,
            [](auto& L, TCID Id, const QString& A) { L.UserList(Id, A); }},
        {"MembershipList", ListDocument(10 * kUserListBound.Limit, "User", "Users"), kUserListBound,
            [&](auto& L, TCID Id, const QString& A) { L.MembershipList(Id, A, QStringLiteral("G"), Lic); }},
        {"GroupList", ListDocument(10 * kGroupListBound.Limit, "group"), kGroupListBound,
            [](auto& L, TCID Id, const QString& A) { L.GroupList(Id, A); }},
        {"GetDatabaseList", ListDocument(10 * kDatabaseListBound.Limit, "database"),
            kDatabaseListBound, [](auto& L, TCID Id, const QString& A) { L.GetDatabaseList(Id, A); }},
        {"GetLicenceList", ListDocument(10 * kApplicationListBound.Limit, "Licence"),
            kApplicationListBound, [](auto& L, TCID Id, const QString& A) { L.GetLicenceList(Id, A); }},
        {"UserLicList", ListDocument(10 * kApplicationListBound.Limit, "Licence"),
            kApplicationListBound,
            [](auto& L, TCID Id, const QString& A) { L.UserLicList(Id, A, QStringLiteral("cerny")); }},
        {"GroupLicList", ListDocument(10 * kApplicationListBound.Limit, "Licence"),
            kApplicationListBound,
            [](auto& L, TCID Id, const QString& A) { L.GroupLicList(Id, A, QStringLiteral("G")); }},
        {"ClientDataTable", ListDocument(10 * kClientListBound.Limit, "client"), kClientListBound,
            [](auto& L, TCID Id, const QString& A) { L.ClientDataTable(Id, A); }},
        {"DeviceList", ListDocument(10 * kDeviceListBound.Limit, "device", "devices"),
            kDeviceListBound, [&](auto& L, TCID Id, const QString& A) { L.DeviceList(Id, A, Lic); }},
        {"PluginList", ListDocument(10 * kPluginListBound.Limit, "plugin"), kPluginListBound,
            [](auto& L, TCID Id, const QString& A) { L.PluginList(Id, A); }},
        {"SyncInfo", ListDocument(10 * kProjectListBound.Limit, "Project"), kProjectListBound,
            [](auto& L, TCID Id, const QString& A) { L.SyncInfo(Id, A, 1); }},
        {"TransferInfo", ListDocument(10 * kProjectListBound.Limit, "Project"), kProjectListBound,
            [](auto& L, TCID Id, const QString& A) { L.TransferInfo(Id, A, 1); }},
        {"UpdateInfo", ListDocument(10 * kProjectListBound.Limit, "Project"), kProjectListBound,
            [](auto& L, TCID Id, const QString& A) { L.UpdateInfo(Id, A, 1); }},
        {"SyncProjectGetServers", ListDocument(10 * kSyncServerListBound.Limit, "Server"), kSyncServerListBound,
            [](auto& L, TCID Id, const QString& A) { L.SyncProjectGetServers(Id, A, QStringLiteral("P")); }},
        {"DownloadServerList", ListDocument(10 * kSyncServerListBound.Limit, "Server"), kSyncServerListBound,
            [&](auto& L, TCID Id, const QString& A) { L.DownloadServerList(Id, A, Lic); }},
        {"SyncProjectGetTables", ListDocument(10 * kSyncTableListBound.Limit, "Table"), kSyncTableListBound,
            [](auto& L, TCID Id, const QString& A) { L.SyncProjectGetTables(Id, A, QStringLiteral("P")); }},
        {"GetPortableDownloadList", QString::fromLatin1(Sections.toBase64()), kPortableSectionBound,
            [&](auto& L, TCID Id, const QString& A) { L.GetPortableDownloadList(Id, A, Lic); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Server.InjectFault(QString::fromLatin1(Case.Operation), TTestFault::Answer(Case.List));
        try {
            Case.Call(Live.LiveProxy(), Live.ClientId(), Live.Auth());
            ADD_FAILURE() << "the list was taken";
        } catch (const EListTooLarge& Error) {
            EXPECT_TRUE(Error.Message().startsWith(
                QString::fromUtf8(Case.Bound.List) + QStringLiteral(" je příliš velký")))
                << Error.Message().toStdString();
        }
        Server.ClearFaults();
    }
}

// The tables of a database that the tables dialog offers for sharing: too many of them open no
// dialog.
TEST_F(ListBounds, TheTablesDialogRefusesTheDatabasesTables)
{
    auto* Page = Open<TlxSetupSynchronization>();
    Tick();
    Act([Page] { Page->FocusProject("Mesto_Pobocky"); });
    ASSERT_EQ(Page->FocusedProject(), "Mesto_Pobocky");
    Server.Edit([](TTestServerState& State) {
        QStringList Names;
        for (int Index = 0; Index <= kTableListBound.Limit; ++Index)
            Names << QStringLiteral("T%1").arg(Index);
        State.Databases.TableNames[QStringLiteral("Parcely")] = Names;
    });
    Messages.clear();
    const TCancelDialogs Cancel;
    Click(*Control<QPushButton>(*Page, "TableBtn"));
    EXPECT_EQ(Cancel.Count(), 0);
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Seznam tabulek databáze je příliš velký: má více než 20 000 tabulek.")});
    EXPECT_TRUE(Server.Calls("SyncProjectSetTables").empty());
}
