/*
 * Tests the remote-access users dialog and the model helpers it uses, all against a test server.
 * The first two tests call the helpers directly: they parse the user list from XML, give each
 * column's text and image, and build the database-password digest. The fixture opens a console,
 * then runs the dialog. It lets the test drive buttons, tree rows and the input dialogs that
 * follow. Afterwards it checks the server's state, its journal of calls and the shown Messages.
 * Open must come before Run. A fault injected before a press is cleared before the asserts that
 * need the server to work again.
 */
#include "pages/server/RemoteAccessModel.h"
#include "pages/server/ServerDialogs.h"

#include "foundation/Hashes.h"
#include "foundation/Task.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/server/SavedSettingsText.h"
#include "tests/support/LogCapture.h"
#include "ui/controls/TcrEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QTest>
#include <QToolButton>

TEST(RemoteAccessModel, ReadsTheRemoteUsersAndShowsTheirCells)
{
    // The root is named differently from the empty list below, and both are read. The
    // non-remote-user element in between must be skipped, and svobodova's permited value of 0 must
    // read as false.
    const QList<TRemoteUser> Users = RemoteUsersFromXml(QStringLiteral(
        "<?xml version=\"1.0\"?><seznam><remote-user><user-name>novak</user-name><caption>Jan Novák</caption><permited>true</permited>"
        "<create-time>2024-01-15T13:05:00</create-time><connect-time>2024-03-18T07:42:10</connect-time>"
        "<connect-address>10.20.1.54</connect-address><connect-computer>GIS-PC07</connect-computer>"
        "<db-password>*</db-password></remote-user>"
        "<jiny><user-name>nic</user-name></jiny>"
        "<remote-user><user-name>svobodova</user-name><permited>0</permited></remote-user></seznam>"));
    // Two users, not three: the element with the other tag adds no row.
    ASSERT_EQ(Users.size(), 2);
    const TRemoteUser& Novak = Users[0];
    EXPECT_TRUE(Novak.Permited);
    EXPECT_EQ(RemoteUserCellText(Novak, racCaption), QStringLiteral("Jan Novák"));
    // Both sides go through DateTimeToStr, so the cell must use the same formatting as the
    // expected text.
    EXPECT_EQ(RemoteUserCellText(Novak, racConnectTime), DateTimeToStr(EncodeDateTime(2024, 3, 18, 7, 42, 10, 0)));
    EXPECT_EQ(RemoteUserCellText(Novak, racCreateTime), DateTimeToStr(EncodeDateTime(2024, 1, 15, 13, 5, 0, 0)));
    EXPECT_EQ(RemoteUserCellText(Novak, racConnectComputer), QStringLiteral("GIS-PC07"));
    EXPECT_EQ(RemoteUserCellText(Novak, racDbAccess), QStringLiteral("*"));
    // A set database password shows its text and kDbAccessImage in the same column.
    EXPECT_EQ(RemoteUserCellImage(Novak, racDbAccess), kDbAccessImage);
    // A column that has no image reports -1, which is not the same as image 0 below.
    EXPECT_EQ(RemoteUserCellImage(Novak, racCaption), -1);

    const TRemoteUser& Svobodova = Users[1];
    EXPECT_EQ(Svobodova.UserName, QStringLiteral("svobodova"));
    EXPECT_FALSE(Svobodova.Permited);
    EXPECT_EQ(RemoteUserCellText(Svobodova, racConnectTime), QString());  // never connected
    // A user without a database password still gets image 0 in that column, not -1.
    EXPECT_EQ(RemoteUserCellImage(Svobodova, racDbAccess), 0);
    EXPECT_TRUE(RemoteUsersFromXml(QStringLiteral("<?xml version=\"1.0\"?><remote-users/>")).isEmpty());
}

TEST(RemoteAccessModel, DatabasePasswordsNeedEightCharactersAndTravelAsTheDigest)
{
    // Each case pairs a typed password with the expected result. An empty text gives an empty
    // QString, which clears the password. Fewer than eight characters gives nullopt, which means
    // refused. Otherwise the result is Md5Hex of the user name followed by the password, for
    // example "novak"+"12345678".
    struct TCase
    {
        const char* Text;
        std::optional<QString> Digest;
    };
    const TCase Cases[] = {
        {"", QString()},
        {"1234567", std::nullopt},
        {"12345678", Md5Hex(QStringLiteral("novak12345678"))},
        {"heslo k databázi", Md5Hex(QStringLiteral("novakheslo k databázi"))},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // The non-ASCII case checks that the text is decoded as UTF-8 before it is joined and
        // hashed.
        EXPECT_EQ(DbPasswordDigest(QStringLiteral("novak"), QString::fromUtf8(Case.Text)), Case.Digest);
    }
}

namespace {

// Each test starts with Open and then uses Run once or more. Server, Messages and Answer come from
// TPageFixture and are shared by the dialog and the test.
class RemoteAccessDlg : public TPageFixture
{
protected:
    void Open(TLoginKind Kind)
    {
        OpenConsole(Kind, {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }});
        // The journal is cleared once the console has opened, so CallsOf and Calls(...).at(0)
        // count only the calls the dialog made.
        Server.ClearJournal();
    }

    // Runs the dialog; Act drives it (it is closed when Act leaves it open). Whether it was shown.
    bool Run(const std::function<void(TRemoteAccessDlg&)>& Act)
    {
        bool Shown = false;
        // The handler is registered before Execute, so it catches the first dialog shown. If
        // Execute shows nothing, as over a remote login or after a failed list, Shown stays false.
        // ASSERT_NE leaves only this lambda, not the test.
        OnNextDialog([&](QDialog& Dialog) {
            auto* Users = qobject_cast<TRemoteAccessDlg*>(&Dialog);
            ASSERT_NE(Users, nullptr);
            Shown = true;
            Act(*Users);
        });
        TRemoteAccessDlg::Execute();
        return Shown;
    }

    // The tree is found by its object name and dereferenced at once.
    static TcrTreeView& Tree(TRemoteAccessDlg& Dialog) { return *Dialog.findChild<TcrTreeView*>(QStringLiteral("Tree")); }
    static QToolButton* Button(TRemoteAccessDlg& Dialog, const char* Name)
    {
        auto* Found = Dialog.findChild<QToolButton*>(QString::fromLatin1(Name));
        // A missing button is reported with its name, but null is still returned to the caller.
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    // The texts of a column, row by row.
    static QStringList Column(TRemoteAccessDlg& Dialog, int Index)
    {
        TcrTreeView& View = Tree(Dialog);
        QStringList Texts;
        // Walks only the root level, from the first row through its siblings, so the list follows
        // the order of the tree's rows.
        for (TVtNode Node = View.GetFirst(); Node; Node = View.Store().GetNextSibling(Node))
            Texts << View.DoGetText(Node, Index, ttNormal);
        return Texts;
    }
    // Clicks the button as the user does: its action runs as the dialog's, and the dialog's actions
    // have ended on return.
    static void Press(TRemoteAccessDlg& Dialog, const char* Name)
    {
        Button(Dialog, Name)->click();
        // The click may start tasks owned by the dialog. Settle waits for them, so the asserts
        // after Press see the final state.
        Settle(Dialog);
    }
    static void Settle(TRemoteAccessDlg& Dialog)
    {
        // The expectation fails when RunEventsUntil returns false before the dialog's tasks reach
        // zero.
        EXPECT_TRUE(RunEventsUntil([&] { return LiveTasks(&Dialog) == 0; }));
    }
    static TVtNode RowOf(TRemoteAccessDlg& Dialog, const QString& UserName)
    {
        TcrTreeView& View = Tree(Dialog);
        for (TVtNode Node = View.GetFirst(); Node; Node = View.Store().GetNextSibling(Node))
            if (View.DoGetText(Node, racUserName, ttNormal) == UserName)
                return Node;
        // An unknown name gives a null node. Focus then passes that null node to SetFocusedNode.
        return TVtNode();
    }
    static bool Ticked(TRemoteAccessDlg& Dialog, TVtNode Node) { return IsChecked(Tree(Dialog).Store().CheckState(Node)); }
    static void Focus(TRemoteAccessDlg& Dialog, const QString& UserName)
    {
        Tree(Dialog).SetFocusedNode(RowOf(Dialog, UserName));
    }

    // Answers the next input dialog: Texts into its rows "Edi0", "Edi1", ..., then OK.
    static std::unique_ptr<TNextDialog> Type(QStringList Texts)
    {
        // Texts is captured by value because the answer runs after Type has returned. The tests
        // keep the returned object in a block around a single Press.
        return std::make_unique<TNextDialog>([Texts](QDialog& Input) {
            for (int Index = 0; Index < Texts.size(); ++Index)
                Input.findChild<QLineEdit*>(QStringLiteral("Edi%1").arg(Index))->setText(Texts[Index]);
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    }

    TRemoteUser UserOnServer(const QString& UserName)
    {
        // The server state's map is looked up by the lower-cased name.
        return Server.Edit([&](TTestServerState& State) { return State.RemoteUsers.value(UserName.toLower()); });
    }
    size_t CallsOf(const char* Operation) const { return Server.Calls(QString::fromLatin1(Operation)).size(); }
};

}  // namespace

TEST_F(RemoteAccessDlg, ListsTheUsersWithTheirTicksAndEnablesOnlyAddWithoutAFocusedRow)
{
    Open(lkDirect);
    EXPECT_TRUE(Run([&](TRemoteAccessDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Uživatelé pro vzdálený přístup"));
        // Rows keep the order of the server's list: admin, novak, svobodova.
        EXPECT_EQ(Column(Dialog, racUserName), (QStringList {"admin", "novak", "svobodova"}));
        // Only novak has a database password, so only his row shows "*".
        EXPECT_EQ(Column(Dialog, racDbAccess), (QStringList {"", "*", ""}));
        EXPECT_EQ(Column(Dialog, racConnectTime).at(2), QString());
        EXPECT_TRUE(Ticked(Dialog, RowOf(Dialog, QStringLiteral("novak"))));
        EXPECT_FALSE(Ticked(Dialog, RowOf(Dialog, QStringLiteral("svobodova"))));
        EXPECT_TRUE(Button(Dialog, "InsertBtn")->isEnabled());
        EXPECT_TRUE(Button(Dialog, "CancelBtn")->isEnabled());
        // Focusing a row enables the three row buttons. Insert and Cancel are already enabled
        // without a focused row.
        Focus(Dialog, QStringLiteral("novak"));
        for (const char* Name : {"EditBtn", "DeleteBtn", "DbPasswordBtn"})
            EXPECT_TRUE(Button(Dialog, Name)->isEnabled()) << Name;
    }));
    // The list was read over the direct session, which matches lkDirect.
    EXPECT_EQ(Server.Calls(QStringLiteral("RemoteAccessList")).at(0).Session, skDirect);

    // Users are cleared on the server between runs. The second Run reads the list again and gets
    // an empty tree.
    Server.Edit([](TTestServerState& State) { State.RemoteUsers.clear(); });
    EXPECT_TRUE(Run([&](TRemoteAccessDlg& Dialog) {
        EXPECT_EQ(Tree(Dialog).RootNodeCount(), 0u);
        EXPECT_TRUE(Button(Dialog, "InsertBtn")->isEnabled());
        EXPECT_TRUE(Button(Dialog, "CancelBtn")->isEnabled());
        for (const char* Name : {"EditBtn", "DeleteBtn", "DbPasswordBtn"})
            EXPECT_FALSE(Button(Dialog, Name)->isEnabled()) << Name;
    }));
}

TEST_F(RemoteAccessDlg, ATickIsSentAtOnceAndARefusedOneIsTakenBack)
{
    Open(lkDirect);
    Run([&](TRemoteAccessDlg& Dialog) {
        TVtNodeStore& Store = Tree(Dialog).Store();
        // UserAction makes the change count as the user's own. The dialog sends it before the
        // assert on the server's state.
        UserAction([&] { Store.SetCheckState(RowOf(Dialog, QStringLiteral("svobodova")), csCheckedNormal); });
        EXPECT_TRUE(UserOnServer(QStringLiteral("svobodova")).Permited);
        const TJournalEntry Sent = Server.Calls(QStringLiteral("SetRemoteAccessPermited")).at(0);
        EXPECT_EQ(Sent.Arg(u"UserName").AsString(), QStringLiteral("svobodova"));
        EXPECT_TRUE(Sent.Arg(u"Permit").AsBoolean());

        // The next SetRemoteAccessPermited call fails with a SOAP fault, so the untick of novak is
        // refused.
        Server.InjectFault(QStringLiteral("SetRemoteAccessPermited"), TTestFault::SoapFault(QStringLiteral("Nelze.")));
        const TVtNode Novak = RowOf(Dialog, QStringLiteral("novak"));
        UserAction([&] { Store.SetCheckState(Novak, csUncheckedNormal); });
        // Faults are cleared before the asserts so the later untick can reach the server.
        Server.ClearFaults();
        // After the refusal the tick is put back to match the server, and exactly one message
        // names the fault.
        EXPECT_TRUE(Ticked(Dialog, Novak));
        EXPECT_TRUE(UserOnServer(QStringLiteral("novak")).Permited);
        EXPECT_EQ(Messages, QStringList {ServerFault("SetRemoteAccessPermited", QStringLiteral("Nelze."))});

        // The dialog goes on working: the same tick is accepted once the server takes it.
        UserAction([&] { Store.SetCheckState(Novak, csUncheckedNormal); });
        EXPECT_FALSE(Ticked(Dialog, Novak));
        EXPECT_FALSE(UserOnServer(QStringLiteral("novak")).Permited);
    });
}

TEST_F(RemoteAccessDlg, AddsAUserAndShowsItsGeneratedPasswordOnce)
{
    Open(lkDirect);
    // The log capture starts before Run, so any line written while the user is added is caught.
    TLogCapture Log;
    QString ShownPassword;
    bool ShownReadOnly = false;
    Run([&](TRemoteAccessDlg& Dialog) {
        std::unique_ptr<TNextDialog> PasswordShown;
        // The names dialog's handler arms the password handler only when it runs. This checks that
        // the password dialog comes after the names are given.
        const TNextDialog Input([&](QDialog& Names) {
            // The password dialog follows the names' dialog.
            PasswordShown = std::make_unique<TNextDialog>([&](QDialog& Password) {
                EXPECT_EQ(Password.windowTitle(), QStringLiteral("Byl přidán nový uživatel"));
                auto* Box = Password.findChild<TcrEdit*>(QStringLiteral("Edi0"));
                ShownPassword = Box->text();
                ShownReadOnly = Box->isReadOnly();
            });
            EXPECT_EQ(Names.windowTitle(), QStringLiteral("Nový uživatel"));
            Names.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(QStringLiteral("dvorak"));
            Names.findChild<QLineEdit*>(QStringLiteral("Edi1"))->setText(QStringLiteral("Petr Dvořák"));
            Names.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
        Press(Dialog, "InsertBtn");
        // The password dialog must have been answered, so it was actually shown.
        ASSERT_TRUE(PasswordShown && PasswordShown->Answered());
        const TVtNode Added = Tree(Dialog).FocusedNode();
        ASSERT_TRUE(Added);
        // With no sibling after it, the new row is the last one.
        EXPECT_EQ(Tree(Dialog).Store().GetNextSibling(Added), TVtNode());  // appended at the end
        EXPECT_EQ(Tree(Dialog).DoGetText(Added, racUserName, ttNormal), QStringLiteral("dvorak"));
        EXPECT_EQ(Tree(Dialog).DoGetText(Added, racCaption, ttNormal), QStringLiteral("Petr Dvořák"));
        EXPECT_EQ(Tree(Dialog).DoGetText(Added, racConnectTime, ttNormal), QString());
        // A new user is shown ticked, selected and focused, so Edit becomes enabled.
        EXPECT_TRUE(Ticked(Dialog, Added));
        EXPECT_TRUE(Tree(Dialog).Store().Selected(Added));
        EXPECT_TRUE(Button(Dialog, "EditBtn")->isEnabled());

        // A taken name is refused by the server: nothing is added and no password is shown.
        const auto Again = Type({QStringLiteral("novak"), QStringLiteral("Jan Novák")});
        Press(Dialog, "InsertBtn");
        EXPECT_EQ(Column(Dialog, racUserName), (QStringList {"admin", "novak", "svobodova", "dvorak"}));
    });
    const TRemoteUser Added = UserOnServer(QStringLiteral("dvorak"));
    EXPECT_EQ(Added.Caption, QStringLiteral("Petr Dvořák"));
    EXPECT_TRUE(Added.Permited);
    EXPECT_FALSE(ShownPassword.isEmpty());
    // The shown password is the one the server stored, and it appears in a read-only box.
    EXPECT_EQ(ShownPassword, Added.Password);
    EXPECT_TRUE(ShownReadOnly);
    EXPECT_EQ(Messages, QStringList {ServerFault("RemoteAccessAdd", QStringLiteral("Uživatel novak již existuje."))});
    // One list call in all means the added row was inserted locally, not by reading the list
    // again.
    EXPECT_EQ(CallsOf("RemoteAccessList"), 1u);

    // The password reaches neither the log nor the settings file.
    const QString Stores = Log.Lines().join('\n') + SavedSettingsText();
    EXPECT_FALSE(Stores.contains(Added.Password));
}

// The server's answer to "Přidat" refused as it arrives (a password past its bound): the user may
// have been added, and is told so with the operation named, not as a failure; no password shows.
TEST_F(RemoteAccessDlg, AnAddedUserWhoseAnswerIsRefusedAsItArrivesIsOfUnknownFate)
{
    Open(lkDirect);
    // The answer is a 300-character string and the fault applies only once. The test's comment
    // says this answer is refused as it arrives.
    Server.InjectFault(
        QStringLiteral("RemoteAccessAdd"), TTestFault::Answer(QString(300, u'x')).Times(1));
    bool PasswordShown = false;
    Run([&](TRemoteAccessDlg& Dialog) {
        std::unique_ptr<TNextDialog> Password;
        const TNextDialog Input([&](QDialog& Names) {
            // This handler is armed but must never run: no password is shown when the answer
            // fails.
            Password = std::make_unique<TNextDialog>([&](QDialog&) { PasswordShown = true; });
            Names.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(QStringLiteral("dvorak"));
            Names.findChild<QLineEdit*>(QStringLiteral("Edi1"))
                ->setText(QStringLiteral("Petr Dvořák"));
            Names.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
        Press(Dialog, "InsertBtn");
    });
    EXPECT_FALSE(PasswordShown);
    // The add was sent exactly once, so it was not retried.
    EXPECT_EQ(CallsOf("RemoteAccessAdd"), 1u);
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.at(0).contains(
        QStringLiteral("Není známo, zda server požadavek RemoteAccessAdd provedl")))
        << Messages.at(0).toStdString();
}

TEST_F(RemoteAccessDlg, RenamesOnlyWhatTheServerAccepted)
{
    Open(lkDirect);
    Run([&](TRemoteAccessDlg& Dialog) {
        Focus(Dialog, QStringLiteral("novak"));
        {
            // The caption dialog has one row, so one text is enough.
            const auto Input = Type({QStringLiteral("Jan Novák ml.")});
            Press(Dialog, "EditBtn");
        }
        EXPECT_EQ(UserOnServer(QStringLiteral("novak")).Caption, QStringLiteral("Jan Novák ml."));
        // Index 1 is novak's row among admin, novak and svobodova.
        EXPECT_EQ(Column(Dialog, racCaption).at(1), QStringLiteral("Jan Novák ml."));

        Server.InjectFault(QStringLiteral("RemoteAccessEdit"), TTestFault::SoapFault(QStringLiteral("Odmítnuto.")));
        {
            const auto Input = Type({QStringLiteral("Někdo jiný")});
            Press(Dialog, "EditBtn");
        }
        Server.ClearFaults();
        // The refused caption leaves the row at the text the server last accepted.
        EXPECT_EQ(Column(Dialog, racCaption).at(1), QStringLiteral("Jan Novák ml."));
        EXPECT_EQ(Messages, QStringList {ServerFault("RemoteAccessEdit", QStringLiteral("Odmítnuto."))});
        {
            const auto Input = Type({QStringLiteral("Jan Novák st.")});
            Press(Dialog, "EditBtn");
        }
        EXPECT_EQ(Column(Dialog, racCaption).at(1), QStringLiteral("Jan Novák st."));
        EXPECT_EQ(UserOnServer(QStringLiteral("novak")).Caption, QStringLiteral("Jan Novák st."));
    });
}

TEST_F(RemoteAccessDlg, DeletingMovesTheFocusToTheNextOrPreviousRow)
{
    Open(lkDirect);
    Run([&](TRemoteAccessDlg& Dialog) {
        TcrTreeView& View = Tree(Dialog);
        // mrCancel answers the confirmation question. Nothing is sent and the row stays.
        Answer = mrCancel;
        Focus(Dialog, QStringLiteral("novak"));
        Press(Dialog, "DeleteBtn");
        EXPECT_EQ(Messages, QStringList {QStringLiteral("Odebrat uživatele novak?")});
        EXPECT_EQ(CallsOf("RemoteAccessDelete"), 0u);

        Answer = mrYes;
        // novak is in the middle, so focus moves to the next row, svobodova.
        Press(Dialog, "DeleteBtn");  // a middle row: the next one follows
        EXPECT_EQ(Column(Dialog, racUserName), (QStringList {"admin", "svobodova"}));
        EXPECT_EQ(View.FocusedNode(), RowOf(Dialog, QStringLiteral("svobodova")));
        EXPECT_TRUE(View.Store().Selected(View.FocusedNode()));

        // svobodova is now last, so focus moves back to admin.
        Press(Dialog, "DeleteBtn");  // the last row: the one before it follows
        EXPECT_EQ(View.FocusedNode(), RowOf(Dialog, QStringLiteral("admin")));
        EXPECT_TRUE(View.Store().Selected(View.FocusedNode()));

        Press(Dialog, "DeleteBtn");  // the only row
        EXPECT_EQ(View.RootNodeCount(), 0u);
        EXPECT_EQ(View.FocusedNode(), TVtNode());
        // With no rows there is no focused node, and Delete is disabled.
        EXPECT_FALSE(Button(Dialog, "DeleteBtn")->isEnabled());
    });
    EXPECT_TRUE(Server.Edit([](TTestServerState& State) { return State.RemoteUsers.isEmpty(); }));

    // A refused deletion keeps the row.
    Server.Edit([](TTestServerState& State) { State.AddRemoteUser(QStringLiteral("kral"), QStringLiteral("x")); });
    Server.InjectFault(QStringLiteral("RemoteAccessDelete"), TTestFault::SoapFault(QStringLiteral("Nelze odebrat.")));
    Run([&](TRemoteAccessDlg& Dialog) {
        Focus(Dialog, QStringLiteral("kral"));
        Press(Dialog, "DeleteBtn");
        EXPECT_EQ(Column(Dialog, racUserName), QStringList {"kral"});
    });
    EXPECT_TRUE(Messages.contains(ServerFault("RemoteAccessDelete", QStringLiteral("Nelze odebrat."))));
}

TEST_F(RemoteAccessDlg, DatabasePasswordsAreCheckedSentAsDigestsAndCleared)
{
    Open(lkDirect);
    TLogCapture Log;
    Run([&](TRemoteAccessDlg& Dialog) {
        Focus(Dialog, QStringLiteral("svobodova"));
        {
            // Seven characters are refused in the dialog itself with a message. No server call is
            // made.
            const auto Input = Type({QStringLiteral("1234567")});
            Press(Dialog, "DbPasswordBtn");
        }
        EXPECT_EQ(Messages, QStringList {QStringLiteral("Heslo musí obsahovat minimálně 8 znaků")});
        EXPECT_EQ(CallsOf("RemoteAccessDbPassword"), 0u);
        {
            const auto Input = Type({QStringLiteral("databaze8")});
            Press(Dialog, "DbPasswordBtn");
        }
        // For "databaze8" the digest is Md5Hex("svobodova"+"databaze8"), sent as HPassword.
        EXPECT_EQ(Server.Calls(QStringLiteral("RemoteAccessDbPassword")).at(0).Arg(u"HPassword").AsString(),
            Md5Hex(QStringLiteral("svobodovadatabaze8")));
        const TVtNode Row = RowOf(Dialog, QStringLiteral("svobodova"));
        EXPECT_EQ(Tree(Dialog).DoGetText(Row, racDbAccess, ttNormal), QStringLiteral("*"));
        bool Ghosted = false;
        EXPECT_EQ(Tree(Dialog).DoGetImageIndex(Row, ikNormal, racDbAccess, Ghosted), kDbAccessImage);
        {
            // An empty text clears the password. Unlike the short one it is sent, which makes the
            // second call counted below.
            const auto Input = Type({QString()});
            Press(Dialog, "DbPasswordBtn");
        }
        EXPECT_EQ(Tree(Dialog).DoGetText(Row, racDbAccess, ttNormal), QString());
    });
    EXPECT_EQ(UserOnServer(QStringLiteral("svobodova")).DbPassword, QString());
    EXPECT_EQ(CallsOf("RemoteAccessDbPassword"), 2u);
    const QString Logged = Log.Lines().join('\n');
    // Neither the plain password nor its digest may appear in the log.
    EXPECT_FALSE(Logged.contains(QStringLiteral("databaze8")));
    EXPECT_FALSE(Logged.contains(Md5Hex(QStringLiteral("svobodovadatabaze8"))));
}

TEST_F(RemoteAccessDlg, DoesNotOpenOverARemoteConnection)
{
    Open(lkRemote);
    // Over lkRemote the dialog is not shown and one message is given.
    EXPECT_FALSE(Run([](TRemoteAccessDlg&) {}));
    ASSERT_EQ(Messages.size(), 1);
    // No RemoteAccess operation at all, not even the list, is called over a remote connection.
    for (const TJournalEntry& Call : Server.Journal())
        EXPECT_FALSE(Call.Operation.startsWith(QLatin1String("RemoteAccess"))) << Call.Operation.toStdString();
}

TEST_F(RemoteAccessDlg, DoesNotOpenAfterAFailedListAndOpensOnceItReads)
{
    Open(lkDirect);
    // Each failure kind of the list call is tried in turn. Messages is cleared per case, so
    // exactly one message belongs to each.
    for (const TServerFailure& Failure : ServerFailures(QStringLiteral("RemoteAccessList"), QStringLiteral("Seznam nelze číst."))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        EXPECT_FALSE(Run([](TRemoteAccessDlg&) {}));
        // Mend is called before the asserts so the next case and the final Run start from a
        // working server.
        Mend();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
    }
    EXPECT_TRUE(Run([](TRemoteAccessDlg&) {}));
}

TEST_F(RemoteAccessDlg, TheColumnLayoutIsKeptBetweenOpenings)
{
    Open(lkDirect);
    // The width set in the first run must come back in the second. The check below shows it was
    // saved under the dialog's class name.
    Run([&](TRemoteAccessDlg& Dialog) { Tree(Dialog).Header().Column(racConnectAddress).SetWidth(230); });
    Run([&](TRemoteAccessDlg& Dialog) { EXPECT_EQ(Tree(Dialog).Header().Column(racConnectAddress).Width(), 230); });
    EXPECT_TRUE(SavedSettingsText().contains(QStringLiteral("TRemoteAccessDlg")));
}

// Clicks through the dialog's window at the rows as they are drawn: the database image only
// chooses its row, the box permits the user on the server at once.
TEST_F(RemoteAccessDlg, AClickOnTheDrawnBoxPermitsAndOneOnTheImageOnlyChooses)
{
    const TConsolePictures Pictures;
    Open(lkDirect);
    EXPECT_TRUE(Run([&](TRemoteAccessDlg& Dialog) {
        // The window must be exposed so ClickDrawn can find the positions where rows are drawn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        TcrTreeView& View = Tree(Dialog);
        const TVtNode Novak = RowOf(Dialog, QStringLiteral("novak"));
        // A click on the database image in novak's row focuses it only. The tick stays the same
        // and no call is made.
        ClickDrawn(View, Novak, racDbAccess, hiOnNormalIcon);
        EXPECT_EQ(View.FocusedNode(), Novak);
        EXPECT_TRUE(Ticked(Dialog, Novak));
        EXPECT_EQ(CallsOf("SetRemoteAccessPermited"), 0u);

        const TVtNode Svobodova = RowOf(Dialog, QStringLiteral("svobodova"));
        // A click on svobodova's checkbox permits her but leaves focus on novak.
        ClickDrawn(View, Svobodova, racUserName, hiOnItemCheckbox);
        // The permit goes out as a task, so Settle is needed before its result is checked.
        Settle(Dialog);
        EXPECT_TRUE(Ticked(Dialog, Svobodova));
        EXPECT_EQ(View.FocusedNode(), Novak);
        EXPECT_EQ(CallsOf("SetRemoteAccessPermited"), 1u);
        EXPECT_TRUE(UserOnServer(QStringLiteral("svobodova")).Permited);
    }));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Space permits or forbids the user of the focused row, whichever of the row's columns the click
// that chose it fell in: once per press, for that user.
TEST_F(RemoteAccessDlg, SpacePermitsTheUserOfARowChosenInAnyColumn)
{
    Open(lkDirect);
    EXPECT_TRUE(Run([&](TRemoteAccessDlg& Dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        TcrTreeView& View = Tree(Dialog);
        const QString Login = QStringLiteral("svobodova");
        const TVtNode Svobodova = RowOf(Dialog, Login);
        // A click on the caption label chooses the row, not the checkbox.
        ClickDrawn(View, Svobodova, racCaption, hiOnItemLabel);
        ASSERT_EQ(View.FocusedNode(), Svobodova);
        // svobodova starts unticked, so the first Space permits her and the second forbids her.
        for (const bool Permit : {true, false}) {
            SCOPED_TRACE(Permit);
            // The journal is cleared each round, so at(0) and ChangingCalls refer only to this
            // press.
            Server.ClearJournal();
            QTest::keyClick(Dialog.windowHandle(), Qt::Key_Space);
            // First it waits for the call to appear, then Settle waits for the dialog's task to
            // end.
            ASSERT_TRUE(RunEventsUntil([&] { return !ChangingCalls(Server).isEmpty(); }));
            Settle(Dialog);
            EXPECT_EQ(
                ChangingCalls(Server), QStringList {QStringLiteral("SetRemoteAccessPermited")});
            const TJournalEntry Sent
                = Server.Calls(QStringLiteral("SetRemoteAccessPermited")).at(0);
            EXPECT_EQ(Sent.Arg(u"UserName").AsString(), Login);
            EXPECT_EQ(Sent.Arg(u"Permit").AsBoolean(), Permit);
            EXPECT_EQ(Ticked(Dialog, Svobodova), Permit);
            EXPECT_EQ(UserOnServer(Login).Permited, Permit);
        }
    }));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
