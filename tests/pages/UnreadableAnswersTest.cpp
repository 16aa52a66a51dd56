// A value in a server's answer that the console cannot read as its field (a text, a negative or
// too large number, an empty element) is a failure of that answer on every page: it is told once,
// naming the operation, the field and the value; nothing of the answer is shown, none of its
// values is shown as a default, and nothing is written to the server. So is an empty answer where
// a document is expected. The loopback server's answers are taken as they come, with the value
// planted in place of the field's own.
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "pages/log/LogModel.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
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

    // What the live session's Ask answers now.
    QString Answer(const std::function<QString(LumerixController&, TCID, const QString&)>& Ask) const
    {
        const TlxSession& Live = Window->Session();
        return Ask(Live.LiveProxy(), Live.ClientId(), Live.Auth());
    }

    // Runs Act while the server answers Operation with Text; nothing but reads reach the server.
    void WithAnswer(const char* Operation, const QString& Text, const std::function<void()>& Act)
    {
        Messages.clear();
        WithOnlyReadsAnswered(Server, Operation, Text, Act);
    }

    static QString Refusal(const QString& Where, const TPlanted& Value)
    {
        return QStringLiteral("Odpověď serveru na %1: Neplatná hodnota „%2“ %3.")
            .arg(Where, QString::fromUtf8(Value.Value), QString::fromUtf8(Value.Expected));
    }
};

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
            [&] { Page->SMTPSetupBtnClick(); });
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
    Page->RefreshBtnClick();
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na LogFileInfo, parametr Count: Neplatná "
                                                    "hodnota „-1“ (platná je 0 až 2147483647).")});
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogDownload")).empty());
}

// An empty answer where a document is expected is no empty list.
TEST_F(UnreadableAnswers, AnEmptyAnswerIsNoEmptyList)
{
    const struct
    {
        const char* Operation;
        TPageFactory Page;
        std::function<void(TlxBaseSetupFrame&)> Act;
        QString Told;
    } Cases[] = {
        {"ClientDataTable", [](QWidget* Owner) { return new TlxSetupAppClients(Owner); },
            [this](TlxBaseSetupFrame&) { Tick(); }, QString()},
        {"GetDatabaseList", [](QWidget* Owner) { return new TlxSetupDatabases(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, QStringLiteral("Chyba při čtení databází ze serveru!")},
        {"UserList", [](QWidget* Owner) { return new TlxSetupUsers(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, QString()},
        {"GroupList", [](QWidget* Owner) { return new TlxSetupGroups(Owner); },
            [](TlxBaseSetupFrame& Page) { Page.DoOnShow(); }, QString()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Window.reset();
        OpenConsole(lkDirect, {Case.Page});
        TlxBaseSetupFrame& Page = *Window->Frames().front();
        WithAnswer(Case.Operation, QString(), [&] { Case.Act(Page); });
        // A page that tells its reads by a text of its own says that, and on a line of its own
        // what failed.
        const QString Empty = QStringLiteral("Odpověď serveru na %1 je prázdná.").arg(QLatin1String(Case.Operation));
        EXPECT_EQ(Messages, QStringList {Case.Told.endsWith(QLatin1Char('!')) ? Case.Told + QStringLiteral("<BR>") + Empty
                                                                               : Case.Told + Empty});
    }
}
