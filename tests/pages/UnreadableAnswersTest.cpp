// A value in a server's answer that the console cannot read as its field (a text, a negative or
// too large number, an empty element) is a failure of that answer on every page: it is told once,
// naming the operation, the field and the value; nothing of the answer is shown, none of its
// values is shown as a default, and nothing is written to the server. The loopback server's
// answers are taken as they come, with the value planted in place of the field's own.
//
// A list is read entry by entry, though: an entry whose name the console would send back or keep,
// but cannot (longer than a name may be, a control character in it), is left out alone, the rest
// of the list is used, one message names the operation, the field and the value, and nothing of
// the entry goes back to the server. Every page that reads the server's application list reads it
// through the one reader (ReadLicenceList) and so treats it alike.
#include "console/TRegistryIniFile.h"
#include "console/TlxSession.h"
#include "console/soap/ApplicationList.h"
#include "foundation/Exception.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Version.h"
#include "pages/applications/ApplicationsModel.h"
#include "pages/applications/TlxSetupApplications.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/databases/DatabasesModel.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/log/LogModel.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/RemoteAccessModel.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/PortableApplications.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/SelectDirModel.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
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
#include <QRegularExpression>

namespace {

// The values planted in a field of each type: a text, a negative number, one beyond the type,
// an empty element.
struct TPlanted
{
    const char* Value;
    const char* Expected;  // how the message says what the field holds
};
const TPlanted kByteValues[]
    = {{"abc", "typu Byte"}, {"-1", "typu Byte"}, {"256", "typu Byte"}, {"", "typu Byte"}};
const TPlanted kCardinalValues[] = {{"abc", "typu Cardinal"}, {"-1", "typu Cardinal"},
    {"9223372036854775808", "typu Cardinal"}, {"", "typu Cardinal"}};

class UnreadableAnswers : public TPageFixture
{
protected:
    template <class TPage> TPage* Open()
    {
        Window.reset();
        TPage* Page = nullptr;
        OpenConsole(lkDirect, {[&](QWidget* Owner) { return Page = new TPage(Owner); }});
        return Page;
    }

    // Text with the content of every element Field (in any letter case) replaced by Value.
    static QString Planted(QString Text, const QString& Field, const QString& Value)
    {
        const QRegularExpression Element(QStringLiteral("<(%1)>[^<]*</%1>").arg(Field),
            QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(Text.contains(Element)) << Field.toStdString();
        return Text.replace(Element, QStringLiteral("<\\1>%1</\\1>").arg(Value));
    }

    // What the live session's Ask answers now (the window's, else the one of OpenSession).
    QString Answer(const std::function<QString(LumerixController&, TCID, const QString&)>& Ask) const
    {
        const TlxSession& Live = Window ? Window->Session() : *Session;
        return Ask(Live.LiveProxy(), Live.ClientId(), Live.Auth());
    }

    // Whether a call sent Value, or a text holding it, since the journal was cleared.
    bool Sent(const QString& Value) const
    {
        for (const TJournalEntry& Call : Server.Journal())
            for (const TSoapValue& Argument : Call.Args)
                if (Argument.Type() == stString && Argument.AsString().contains(Value))
                    return true;
        return false;
    }

    // Runs Act while the server answers Operation with Text; nothing but reads reach the server.
    void WithAnswer(const char* Operation, const QString& Text, const std::function<void()>& Act)
    {
        Messages.clear();
        WithOnlyReadsAnswered(Server, Operation, Text, Act);
    }

    // Focuses the row Index of the page's list Name.
    static void FocusRow(TlxBaseSetupFrame& Page, const char* Name, int Index)
    {
        auto* Tree = Page.findChild<TcrTreeView*>(QString::fromLatin1(Name));
        ASSERT_NE(Tree, nullptr);
        TVtNode Node = Tree->GetFirst();
        for (int Each = 0; Each < Index && Node; ++Each)
            Node = Tree->GetNext(Node);
        ASSERT_TRUE(Node);
        Tree->SetFocusedNode(Node);
    }

    static QString Refusal(const QString& Where, const TPlanted& Value)
    {
        return QStringLiteral("Odpověď serveru na %1: Neplatná hodnota „%2“ %3.")
            .arg(Where, QString::fromUtf8(Value.Value), QString::fromUtf8(Value.Expected));
    }
};

const QString kTooLong(256, QLatin1Char('N'));
const QString kControl = QStringLiteral("Ne\u0001platny");

// A text as a document's string form carries it: each byte of its UTF-8 as one character.
QString StringForm(const QString& Text)
{
    return BytesToString(Text.toUtf8());
}

// Text, a document's string form, with the first element Entry that holds the text Plain (as an
// element's whole text) copied after itself with Wrong in place of Plain.
QString WithBadEntry(const QString& Text, const QString& Entry, const QString& Plain, const QString& Wrong)
{
    const QString Name = StringForm(Plain);
    const QString Bad = StringForm(Wrong);
    const QRegularExpression Element(
        QStringLiteral("<(%1)\\b[^>]*>(?:(?!</\\1>).)*?>%2<(?:(?!</\\1>).)*?</\\1>|<(%1)\\b[^>]*>%2</\\2>")
            .arg(Entry, QRegularExpression::escape(Name)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch Found = Element.match(Text);
    EXPECT_TRUE(Found.hasMatch()) << Entry.toStdString() << " " << Name.toStdString();
    if (!Found.hasMatch())
        return Text;
    QString Copy = Found.captured();
    Copy.replace(QLatin1Char('>') + Name + QLatin1Char('<'), QLatin1Char('>') + Bad + QLatin1Char('<'));
    // The document travels as its string form: a control character as a character reference.
    Copy.replace(QChar(1), QStringLiteral("&#1;"));
    return Text.left(Found.capturedEnd()) + Copy + Text.mid(Found.capturedEnd());
}

QString LeftOutStart(const QString& Operation, const QString& Field)
{
    return QStringLiteral("Odpověď serveru na %1, pole %2: Neplatná hodnota „").arg(Operation, Field);
}

QStringList DeviceIds(TcrTreeView& Tree)
{
    QStringList Ids;
    for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        Ids << Tree.DoGetNodeName(Node);
    return Ids;
}

QString LeftOutText(const QString& Shown, const QString& Expected)
{
    return QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: Neplatná hodnota „%1“ %2. "
                          "Položka je ze seznamu vynechána.")
        .arg(Shown, Expected);
}

}  // namespace

// The clients table at every tick: a client identifier it cannot read empties the list (no client
// folds into a made-up one), told once however many ticks fail.
TEST_F(UnreadableAnswers, TheClientsPageRefusesAClientIdentifier)
{
    TlxSetupAppClients* Page = Open<TlxSetupAppClients>();
    const QString Table = Answer([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        return Lumerix.ClientDataTable(Id, Auth);
    });
    ASSERT_EQ(Page->Clients()->RootNodeCount(), 4u);
    for (const TPlanted& Value : kCardinalValues) {
        SCOPED_TRACE(Value.Value);
        WithAnswer("ClientDataTable", Planted(Table, QStringLiteral("cid"), QString::fromUtf8(Value.Value)), [&] {
            Tick();
            Tick();
        });
        EXPECT_EQ(Messages, QStringList {Refusal(QStringLiteral("ClientDataTable, pole cid"), Value)});
        EXPECT_EQ(Page->Clients()->RootNodeCount(), 0u);
        Tick();
        EXPECT_EQ(Page->Clients()->RootNodeCount(), 4u);
    }
}

// A device state or limit it cannot read leaves no device listed and no count of allowed ones.
TEST_F(UnreadableAnswers, TheDevicesPageRefusesAStateAndALimit)
{
    TlxSetupDevices* Page = Open<TlxSetupDevices>();
    const QString List = Answer([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        return Lumerix.DeviceList(Id, Auth, QStringLiteral("MESTO"));
    });
    ASSERT_GT(Page->Tree()->RootNodeCount(), 0u);
    const auto Expect = [&](const QString& Text, const QString& Told) {
        WithAnswer("DeviceList", Text, [&] { Page->DoOnShow(); });
        EXPECT_EQ(Messages, QStringList {Told});
        EXPECT_EQ(Page->Tree()->RootNodeCount(), 0u);
        EXPECT_FALSE(Control<QLabel>(*Page, "ActiveDevicesCountEdi")->text().contains(QLatin1Char('4')));
    };
    for (const TPlanted& Value : kByteValues) {
        SCOPED_TRACE(Value.Value);
        Expect(Planted(List, QStringLiteral("State"), QString::fromUtf8(Value.Value)),
            Refusal(QStringLiteral("DeviceList (MESTO), pole State"), Value));
    }
    const TPlanted Limit {"4294967296", "typu Integer"};
    Expect(Planted(List, QStringLiteral("max-portable-devices"), QString::fromUtf8(Limit.Value)),
        Refusal(QStringLiteral("DeviceList (MESTO), pole max-portable-devices"), Limit));
}

// The state of the synchronisation, transfer and update modules: a project's state, rate or
// count it cannot read fails the whole answer, which the memo tells as its only line; no
// project is shown, none as paused.
TEST_F(UnreadableAnswers, TheReplicationPagesRefuseStatesRatesAndCounts)
{
    const struct
    {
        const char* Operation;
        TPageFactory Page;
        const char* Field;
        TPlanted Value;
    } Cases[] = {
        {"SyncInfo", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }, "State", {"abc", "typu Byte"}},
        {"SyncInfo", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }, "State", {"-1", "typu Byte"}},
        {"SyncInfo", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }, "Income", {"9223372036854775808", "typu Int64"}},
        {"SyncInfo", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }, "StatActionCount", {"", "typu Integer"}},
        {"SyncInfo", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }, "Week1", {"mnoho", "typu Integer"}},
        {"TransferInfo", [](QWidget* Owner) { return new TlxSetupTransfer(Owner); }, "State", {"256", "typu Byte"}},
        {"TransferInfo", [](QWidget* Owner) { return new TlxSetupTransfer(Owner); }, "Income", {"2147483648", "typu Integer"}},
        {"UpdateInfo", [](QWidget* Owner) { return new TlxSetupUpdate(Owner); }, "State", {"", "typu Byte"}},
        {"UpdateInfo", [](QWidget* Owner) { return new TlxSetupUpdate(Owner); }, "OutCome", {"abc", "typu Integer"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Operation) + " " + Case.Field + " " + Case.Value.Value);
        Window.reset();
        OpenConsole(lkDirect, {Case.Page});
        Tick();
        auto* Tree = Window->findChild<TcrTreeView*>(QStringLiteral("Tree"));
        ASSERT_NE(Tree, nullptr);
        ASSERT_GT(Tree->RootNodeCount(), 0u);
        const QString Operation = QString::fromLatin1(Case.Operation);
        const QString State = Answer([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            return Operation == QLatin1String("SyncInfo") ? Lumerix.SyncInfo(Id, Auth, 1)
                : Operation == QLatin1String("TransferInfo") ? Lumerix.TransferInfo(Id, Auth, 1)
                                                              : Lumerix.UpdateInfo(Id, Auth, 1);
        });
        const QString Field = QString::fromLatin1(Case.Field);
        WithAnswer(Case.Operation, Planted(State, Field, QString::fromUtf8(Case.Value.Value)), [&] { Tick(); });
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        EXPECT_EQ(Tree->RootNodeCount(), 0u);
        // A week's count is named inside its counter: the first one of the answer is that of the
        // module's messages of the kind "INF".
        const QString Where = Field == QLatin1String("Week1") ? QStringLiteral("%1, pole INF/Week1").arg(Operation)
                                                              : QStringLiteral("%1, pole %2").arg(Operation, Field);
        EXPECT_EQ(Window->findChild<TcrMemo*>(QStringLiteral("LogEdi"))->toPlainText(), Refusal(Where, Case.Value));
        Tick();
        EXPECT_GT(Tree->RootNodeCount(), 0u);
    }
}

// The server's SMTP settings with a port beyond a word or a mode beyond a byte: the settings
// dialog does not open, so no value read as another goes back.
TEST_F(UnreadableAnswers, TheSmtpSettingsAreRefusedBeforeTheirDialog)
{
    TlxSetupServer* Page = Open<TlxSetupServer>();
    const QString Settings = Answer([](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.GetSmtpSettings(); });
    const struct
    {
        const char* Field;
        TPlanted Value;
    } Cases[] = {{"port", {"70000", "typu Word"}}, {"use-tls", {"-1", "typu Byte"}}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        TCancelDialogs Dialogs;
        WithAnswer("GetSmtpSettings", Planted(Settings, QString::fromLatin1(Case.Field), QString::fromUtf8(Case.Value.Value)),
            [&] { Act([&] { TlxSession::Act(Page, [&] { Page->SMTPSetupBtnClick(); }); }); });
        EXPECT_EQ(Messages, QStringList {Refusal(QStringLiteral("GetSmtpSettings, pole %1").arg(QLatin1String(Case.Field)), Case.Value)});
        EXPECT_EQ(Dialogs.Count(), 0);
    }
}

// A message count below 0 is no empty log: the download tells it and adds nothing.
TEST_F(UnreadableAnswers, TheLogPageRefusesANegativeCount)
{
    Window.reset();
    TlxSetupLog* Page = nullptr;
    OpenConsole(lkRemote, {[&](QWidget* Owner) { return Page = new TlxSetupLog(Owner); }});
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    Server.Edit([](TTestServerState& State) { State.Log.Count = -1; });
    Server.ClearJournal();
    Messages.clear();
    Act([&] { TlxSession::Act(Page, [&] { Page->RefreshBtnClick(); }); });
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na LogFileInfo, parametr Count: Neplatná "
                                                    "hodnota „-1“ (platná je 0 až 2147483647).")});
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogDownload")).empty());
}

// An empty answer is an empty document where the page loads one from it: an empty list, nothing
// told. Where the document's values would be edited and sent back whole, it still fails (see
// the settings editors' tests).
TEST_F(UnreadableAnswers, AnEmptyAnswerIsAnEmptyDocument)
{
    const struct
    {
        const char* Operation;
        TPageFactory Page;
        std::function<void(TlxBaseSetupFrame&)> Act;
        const char* List;  // the tree left empty; none: only nothing is told
    } Cases[] = {
        {"ClientDataTable", [](QWidget* Owner) { return new TlxSetupAppClients(Owner); },
            [this](TlxBaseSetupFrame&) { Tick(); }, "Clients"},
        {"GetDatabaseList", [](QWidget* Owner) { return new TlxSetupDatabases(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, "DbTree"},
        {"UserList", [](QWidget* Owner) { return new TlxSetupUsers(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, "Users"},
        {"UserGetSettings", [](QWidget* Owner) { return new TlxSetupUsers(Owner); },
            [this](TlxBaseSetupFrame& Page) {
                // A user of one application: the editor asks for the settings there.
                auto& Users = static_cast<TlxSetupUsers&>(Page);
                Act([&] { FocusRow(Page, "Users", int(Users.Model()->Users().indexOf(QStringLiteral("pokorny")))); });
            },
            nullptr},
        {"GroupList", [](QWidget* Owner) { return new TlxSetupGroups(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, "Groups"},
        {"MembershipList", [](QWidget* Owner) { return new TlxSetupGroups(Owner); },
            [this](TlxBaseSetupFrame& Page) { Act([&] { FocusRow(Page, "Groups", 1); }); }, "Users"},
        {"GetPortableAppSettings", [](QWidget* Owner) { return new TlxPortable(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, nullptr},
        {"DeviceList", [](QWidget* Owner) { return new TlxSetupDevices(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, "Tree"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Window.reset();
        OpenConsole(lkDirect, {Case.Page});
        TlxBaseSetupFrame& Page = *Window->Frames().front();
        WithAnswer(Case.Operation, QString(), [&] { Case.Act(Page); });
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        EXPECT_FALSE(Server.Calls(QString::fromLatin1(Case.Operation)).empty());
        if (Case.List) {
            auto* Tree = Page.findChild<TcrTreeView*>(QString::fromLatin1(Case.List));
            ASSERT_NE(Tree, nullptr);
            EXPECT_EQ(Tree->RootNodeCount(), 0u);
        }
    }
}

// Each list that a page shows and sends names of back, with one entry copied under a bad name:
// the bad copy is left out, the list is what it was, and one message tells it.
TEST_F(UnreadableAnswers, APageLeavesOutTheEntryWhoseNameCannotGoBackAlone)
{
    TlxSetupUsers* Users = nullptr;
    TlxSetupGroups* Groups = nullptr;
    TlxSetupDatabases* Databases = nullptr;
    TlxSetupDevices* Devices = nullptr;
    const struct
    {
        const char* Operation;
        const char* Entry;  // the element of one entry
        const char* Good;  // the name of the entry copied
        const char* Field;  // as the message names it
        std::function<void()> Open;
        std::function<QString(LumerixController&, TCID, const QString&)> Ask;
        std::function<void()> Read;
        std::function<QStringList()> Shown;
    } Cases[] = {
        {"UserList", "user", "cerny", "user", [&] { Users = Open<TlxSetupUsers>(); },
            [](LumerixController& L, TCID Id, const QString& A) { return L.UserList(Id, A); },
            [&] { Users->DoOnShow(); }, [&] { return Users->Model()->Names(); }},
        {"GroupList", "group", "Správci", "group", [&] { Groups = Open<TlxSetupGroups>(); },
            [](LumerixController& L, TCID Id, const QString& A) { return L.GroupList(Id, A); },
            [&] { Groups->DoOnShow(); }, [&] { return Groups->Model()->Names(); }},
        {"UserLicList", "Licence", "MESTO", "Licence", [&] { Users = Open<TlxSetupUsers>(); },
            [](LumerixController& L, TCID Id, const QString& A) { return L.UserLicList(Id, A, QStringLiteral("cerny")); },
            [&] { Users->Model()->FocusName(QStringLiteral("cerny")); },
            [&] {
                QStringList Names;
                for (const auto& App : Users->Model()->Apps())
                    Names << App.LicName;
                return Names;
            }},
        {"MembershipList", "User", "novak", "Users/User", [&] { Groups = Open<TlxSetupGroups>(); },
            // The applications that the page asked for.
            [&](LumerixController& L, TCID Id, const QString& A) {
                return L.MembershipList(Id, A, QStringLiteral("Správci"),
                    Server.Calls(QStringLiteral("MembershipList")).back().Arg(u"LicNames").AsString());
            },
            [&] { Groups->Model()->FocusGroup(QStringLiteral("Správci")); },
            [&] {
                QStringList Names;
                for (const auto& Member : Groups->Model()->Users())
                    Names << Member.UserName;
                return Names;
            }},
        {"GetDatabaseList", "database", "Parcely", "name", [&] { Databases = Open<TlxSetupDatabases>(); },
            [](LumerixController& L, TCID Id, const QString& A) { return L.GetDatabaseList(Id, A); },
            [&] { Databases->DoOnShow(); },
            [&] {
                QStringList Names;
                for (const TDatabaseRow& Row : Databases->Rows())
                    Names << Row.Name;
                return Names;
            }},
        {"DeviceList", "device", nullptr, "DeviceId", [&] { Devices = Open<TlxSetupDevices>(); },
            [](LumerixController& L, TCID Id, const QString& A) { return L.DeviceList(Id, A, QStringLiteral("MESTO")); },
            [&] { Devices->DoOnShow(); }, [&] { return DeviceIds(*Devices->Tree()); }},
    };
    for (const auto& Case : Cases) {
        for (const QString& Bad : {kTooLong, kControl}) {
            SCOPED_TRACE(std::string(Case.Operation) + " " + Bad.left(8).toStdString());
            Case.Open();
            Case.Read();
            const QStringList Before = Case.Shown();
            ASSERT_FALSE(Before.isEmpty());
            // A device is named by its identifier: the first one listed.
            const QString Good = Case.Good ? QString::fromUtf8(Case.Good) : Before.first();
            ASSERT_TRUE(Before.contains(Good)) << Before.join(',').toStdString();
            const QString Text = Answer(Case.Ask);
            Messages.clear();
            Server.ClearJournal();
            WithOnlyReadsAnswered(Server, Case.Operation,
                WithBadEntry(Text, QString::fromLatin1(Case.Entry), Good, Bad), Case.Read);
            EXPECT_EQ(Case.Shown(), Before);
            ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').left(2000).toStdString();
            EXPECT_TRUE(Messages[0].startsWith(LeftOutStart(QString::fromLatin1(Case.Operation).replace(
                                                                QStringLiteral("DeviceList"), QStringLiteral("DeviceList (MESTO)")),
                QString::fromLatin1(Case.Field))))
                << Messages[0].left(300).toStdString();
            EXPECT_TRUE(Messages[0].endsWith(QStringLiteral("Položka je ze seznamu vynechána.")));
            EXPECT_FALSE(Sent(Bad));
        }
    }
}

// The lists that no page shows at once: the folders of the directory picker, the tables of a
// database, the remote-access users.
TEST_F(UnreadableAnswers, TheOtherReadersLeaveOutTheEntryAlone)
{
    const TlxSession& Live = OpenSession(lkDirect);
    const QString Root = QStringLiteral("D:\\Lumerix\\Data");
    const auto Folders = [&] {
        TSelectDirModel Model(Live, Root, QString());
        QStringList Names;
        for (const auto& Child : Model.Open()->Children)
            Names << Child->Name;
        return Names;
    };
    const QStringList Listed = Folders();
    ASSERT_FALSE(Listed.isEmpty());
    for (const QString& Bad : {kTooLong, kControl, QStringLiteral(".."), QStringLiteral("a\\b")}) {
        SCOPED_TRACE(Bad.left(8).toStdString());
        const QString Text = Answer([&](LumerixController& L, TCID Id, const QString& A) { return L.DirList(Id, A, Root); });
        Messages.clear();
        Server.ClearJournal();
        QStringList Shown;
        WithOnlyReadsAnswered(Server, "DirList", WithBadEntry(Text, QStringLiteral("dir"), Listed.first(), Bad), [&] { Shown = Folders(); });
        EXPECT_EQ(Shown, Listed);
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].startsWith(LeftOutStart(QStringLiteral("DirList"), QStringLiteral("dir"))));
        EXPECT_FALSE(Sent(Root + QLatin1Char('\\') + Bad));
    }

    Messages.clear();
    EXPECT_EQ(ReadTableNames({QStringLiteral("Parcely"), kControl, QStringLiteral("Budovy"), kTooLong}),
        QStringList({QStringLiteral("Parcely"), QStringLiteral("Budovy")}));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(LeftOutStart(QStringLiteral("DatabaseListTables"), QStringLiteral("název tabulky"))));
    EXPECT_TRUE(Messages[0].endsWith(QStringLiteral("Položek vynechaných ze seznamu: 2.")));

    const QString Remote = Answer([](LumerixController& L, TCID Id, const QString& A) { return L.RemoteAccessList(Id, A); });
    const QList<TRemoteUser> Users = RemoteUsersFromXml(Remote);
    ASSERT_FALSE(Users.isEmpty());
    Messages.clear();
    const QList<TRemoteUser> Read = RemoteUsersFromXml(WithBadEntry(Remote, QStringLiteral("remote-user"), Users[0].UserName, kControl));
    EXPECT_EQ(Read.size(), Users.size());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(LeftOutStart(QStringLiteral("RemoteAccessList"), QStringLiteral("user-name"))));
}

// The state of the synchronisation (and alike of the transfer and update) module at every tick:
// a project whose name cannot go back is left out of the tree, and the memo says so once while
// the same project is left out.
TEST_F(UnreadableAnswers, AReplicationPageLeavesOutAProjectAndSaysSoOnce)
{
    auto* Page = Open<TlxSetupSynchronization>();
    Tick();
    auto* Tree = Page->findChild<TcrTreeView*>(QStringLiteral("Tree"));
    ASSERT_NE(Tree, nullptr);
    const std::uint32_t Shown = Tree->RootNodeCount();
    ASSERT_GT(Shown, 0u);
    const QString State = Answer([](LumerixController& L, TCID Id, const QString& A) { return L.SyncInfo(Id, A, 1); });
    const QString Answered = WithBadEntry(State, QStringLiteral("Project"), QStringLiteral("Mesto_Pobocky"), kTooLong);
    Messages.clear();
    WithOnlyReadsAnswered(Server, "SyncInfo", Answered, [&] {
        Tick();
        Tick();
    });
    EXPECT_EQ(Tree->RootNodeCount(), Shown);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').left(500).toStdString();
    const QString Memo = Page->findChild<TcrMemo*>(QStringLiteral("LogEdi"))->toPlainText();
    EXPECT_EQ(Memo.count(LeftOutStart(QStringLiteral("SyncInfo"), QStringLiteral("ProjectName"))), 1) << Memo.left(500).toStdString();
}

TEST_F(UnreadableAnswers, TheApplicationListIsReadAlikeByEveryReader)
{
    const TlxSession& Live = OpenSession(lkDirect);
    const struct
    {
        const char* Reader;
        std::function<bool()> Read;  // true when the reader used the list
    } Cases[] = {
        {"the applications page",
            [&] { return !TApplicationsModel(Live).Load(QStringLiteral("MESTO")).Licences.isEmpty(); }},
        {"the databases page moving its folder",
            [&] {
                return TDatabasesModel(Live).MoveRoot({}, QStringLiteral("D:\\Lumerix\\Data"),
                    QStringLiteral("E:\\Data"), [](const QString&) { return false; });
            }},
        {"the synchronisation project dialog",
            [&] {
                try {
                    return !TSyncProjectCfgDlg::ReadLicences(Live).isEmpty();
                } catch (const Exception& Error) {
                    Messages << Error.Message();
                    return false;
                }
            }},
        {"the portable applications' choice",
            [&] { return LoadPortableApplications(Live, QString()).has_value(); }},
    };
    const QList<TLicenceItem> Good {{QStringLiteral("MESTO"), {apPortable}}, {QStringLiteral("VODA"), {apPortable}}};
    const struct
    {
        const char* Damage;
        QString Answer;
        bool Used;
        QString Told;
        QString Withheld;  // a value that no call may send
    } Damages[] = {
        {"a list cut off after its first application", WriteLicenceList(Good).section(QStringLiteral("VODA"), 0, 0),
            false, QStringLiteral("Odpověď serveru na GetLicenceList není platný dokument XML."), QString()},
        {"an identifier of 256 characters",
            WriteLicenceList({Good[0], {kTooLong, {apPortable}}, Good[1]}), true,
            LeftOutText(kTooLong.left(64), QStringLiteral("(platná má nejvýše 255 znaků)")), kTooLong},
        {"an identifier with a control character",
            WriteLicenceList({{kControl, {apPortable}}, Good[0], Good[1]}), true,
            LeftOutText(QStringLiteral("Ne\uFFFDplatny"), QStringLiteral("(obsahuje znak U+0001, který název obsahovat nesmí)")),
            kControl},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reader);
        Messages.clear();
        EXPECT_TRUE(Case.Read());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

        for (const auto& Damage : Damages) {
            SCOPED_TRACE(Damage.Damage);
            Messages.clear();
            Server.InjectFault(QStringLiteral("GetLicenceList"), TTestFault::Answer(Damage.Answer));
            Server.ClearJournal();
            EXPECT_EQ(Case.Read(), Damage.Used);
            Server.ClearFaults();
            EXPECT_EQ(Messages, QStringList {Damage.Told});
            if (!Damage.Used) {
                EXPECT_TRUE(Server.Calls(QStringLiteral("SetDatabaseRoot")).empty());
            }
            if (!Damage.Withheld.isEmpty()) {
                EXPECT_FALSE(Sent(Damage.Withheld));
            }
        }
    }
}

// The applications, portable applications and devices pages list every other application, say
// once what they left out however often they are shown, and keep none of it in the settings.
TEST_F(UnreadableAnswers, EachPageListsTheOtherApplicationsAndSaysOnceWhatItLeftOut)
{
    Server.Edit([](TTestServerState& State) {
        State.Applications.Licences.prepend({kTooLong, {apMap, apPortable}});
        State.Applications.Licences.append({kControl, {apMap, apPortable}});
    });
    // The applications that each page lists: all of them, and those for the portable platform.
    QStringList All;
    QStringList Portable;
    for (const TLicenceItem& Item : Server.Edit([](const TTestServerState& State) { return State.Applications.Licences; })) {
        if (Item.LicName == kTooLong || Item.LicName == kControl)
            continue;
        All << Item.LicName;
        if (Item.AppPlatforms.Contains(apPortable))
            Portable << Item.LicName;
    }
    ASSERT_FALSE(Portable.isEmpty());
    // The first page reads no application list.
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TlxSetupAppClients(Owner); },
            [](QWidget* Owner) { return new TlxSetupApplications(Owner); },
            [](QWidget* Owner) { return new TlxPortable(Owner); },
            [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
    for (const int Item : {1, 2, 3}) {
        SCOPED_TRACE(Item);
        Messages.clear();
        Server.ClearJournal();
        // Shown, left for the first page, shown again.
        for (int Showing = 0; Showing < 2; ++Showing) {
            ShowPage(Item);
            Tick();
            ShowPage(0);
        }
        const QStringList Told = Messages.filter(QStringLiteral("GetLicenceList"));
        ASSERT_EQ(Told.size(), 1) << Told.join(QLatin1Char('\n')).left(1000).toStdString();
        EXPECT_TRUE(Told[0].startsWith(QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: ")));
        EXPECT_TRUE(Told[0].endsWith(QStringLiteral("Položek vynechaných ze seznamu: 2.")));
        const auto* Licences = Window->Frames()[std::size_t(Item)]->findChild<TcrComboBox*>(QStringLiteral("LicencesEdi"));
        ASSERT_NE(Licences, nullptr);
        QStringList Listed;
        for (int Index = 0; Index < Licences->count(); ++Index)
            Listed << Licences->itemText(Index);
        EXPECT_EQ(Listed, Item == 1 ? All : Portable);
        EXPECT_FALSE(Sent(kTooLong));
        EXPECT_FALSE(Sent(kControl));
    }
    Window.reset();
    TRegistryIniFile Saved(QStringLiteral("\\Software\\") + ExeBaseName());
    for (const char* Section : {TlxSetupApplications::kClassName, TlxPortable::kClassName, TlxSetupDevices::kClassName}) {
        const QString Kept = Saved.ReadString(Section, "ActiveLicName", QString());
        EXPECT_TRUE(Kept != kTooLong && Kept != kControl) << Section;
    }
}
