/*
 * Tests the server settings editors in three layers, each built on the one below. First, the XML
 * documents of the data, application and portable servers are read, refused or written. Second,
 * the mapping between read settings and dialog rows is checked, along with whether a change needs
 * a restart. Third, the editors run in a test console against a test server whose state and call
 * journal the fixture reads back. Fixture tests first call Open, which clears the journal, then
 * Edit, which drives the next input dialog through Act and returns the editor's result.
 */
#include "pages/server/ServerDialogs.h"
#include "pages/server/ServerSettingsEditors.h"

#include "console/soap/AnswerFields.h"
#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "foundation/XmlDocument.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/server/SavedSettingsText.h"
#include "tests/support/LogCapture.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/dialogs/InputEditDlg.h"

#include <QToolButton>

namespace {

// The element names of a document's root, in order.
QStringList ChildNames(const QString& Text)
{
    // Only the root's direct children are listed, so the tests compare the element order a writer
    // emits without looking into nested content.
    const auto Root = TXmlDocument::CreateFromXml(Text, false)->GetDocumentElement();
    QStringList Names;
    for (int Index = 0; Index < Root->GetChildCount(); ++Index)
        Names << Root->GetChildNodes(Index)->GetName();
    return Names;
}

// Wraps the given elements in an srv-settings root after an XML declaration, so each case lists
// only what it sets. An empty string gives a root with no children, which the second case reads as
// all defaults.
QString SrvSettings(const QString& Children)
{
    return QStringLiteral("<?xml version=\"1.0\"?><srv-settings>") + Children + QStringLiteral("</srv-settings>");
}

}  // namespace

// The expected structs list port, max-ram, priority, inactive-db and inactive-tbl, in that order.
// The empty case shows the defaults: port 8403, max-ram 0, priority 4, both flags false. Booleans
// are read case-insensitively ("True", "TRUE", "false") and "1" is true. A max-ram of -1 is kept
// as read.
TEST(ServerSettingsDocuments, DataServerValuesAreReadWithTheirDefaultsOrRefused)
{
    struct TCase
    {
        const char* Children;
        TDataServerSettings Expected;
    };
    const TCase Cases[] = {
        {"<max-ram>300</max-ram><priority>2</priority><inactive-db>True</inactive-db>"
         "<inactive-tbl>false</inactive-tbl><port>8500</port>",
            {8500, 300, 2, true, false}},
        {"", {8403, 0, 4, false, false}},
        {"<inactive-db>1</inactive-db><inactive-tbl>TRUE</inactive-tbl><max-ram>-1</max-ram>",
            {8403, -1, 4, true, true}},
        {"<priority>9</priority><port>80</port>", {80, 0, 9, false, false}},
    };
    // SCOPED_TRACE puts the children text into any failure message, so a failing row of the table
    // can be told apart from the others.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Children);
        EXPECT_EQ(DataServerSettingsFromXml(SrvSettings(QString::fromUtf8(Case.Children))), Case.Expected);
    }
    // A value that does not convert into its field fails the editor, naming the element.
    const char* Refused[][2] = {
        {"<priority>abc</priority>", "priority"},
        {"<port>70000</port>", "port"},
        {"<priority>300</priority>", "priority"},
        {"<inactive-db>ano</inactive-db>", "inactive-db"},
        {"<max-ram>99999999999</max-ram>", "max-ram"},
    };
    for (const auto& Case : Refused) {
        SCOPED_TRACE(Case[0]);
        try {
            DataServerSettingsFromXml(SrvSettings(QString::fromUtf8(Case[0])));
            // Reached only if the read did not throw. The catch below then checks that the message
            // names the offending element.
            ADD_FAILURE() << "no failure";
        } catch (const Exception& Error) {
            EXPECT_TRUE(Error.Message().contains(QString::fromUtf8(Case[1]))) << Error.Message().toStdString();
        }
    }
}

// The data server document is written as max-ram, priority, inactive-db, inactive-tbl, port, with
// capitalized Booleans ("True"/"False"). The application document uses lowercase "true". Both
// round-trip through their readers.
TEST(ServerSettingsDocuments, DocumentsAreWrittenInTheirOrderAndForms)
{
    const QString Data = DataServerSettingsToXml({8403, -1, 6, true, false});
    EXPECT_EQ(ChildNames(Data), (QStringList {"max-ram", "priority", "inactive-db", "inactive-tbl", "port"}));
    EXPECT_TRUE(Data.contains(QStringLiteral("<max-ram>-1</max-ram>"))) << Data.toStdString();
    EXPECT_TRUE(Data.contains(QStringLiteral("<inactive-db>True</inactive-db>"))) << Data.toStdString();
    EXPECT_TRUE(Data.contains(QStringLiteral("<inactive-tbl>False</inactive-tbl>"))) << Data.toStdString();
    EXPECT_EQ(DataServerSettingsFromXml(Data), (TDataServerSettings {8403, -1, 6, true, false}));

    // The aggregate order puts LoadWmsServer (true here) before LoadMapServer (false), while the
    // document writes load-map-server first. This is why the text is checked for load-wms-server
    // true and Back for !LoadMapServer.
    TServerSettings App {QStringLiteral("Město"), 8404, QStringLiteral("proxy.mesto.cz"), 3128, 900, true, false, true, true};
    const QString AppText = AppServerSettingsToXml(App);
    EXPECT_EQ(ChildNames(AppText),
        (QStringList {"server-name", "server-port", "proxy-server", "proxy-port", "suspend-limit", "load-map-server",
            "load-wms-server", "load-portable-server", "backup-cfg"}));
    EXPECT_TRUE(AppText.contains(QStringLiteral("<load-wms-server>true</load-wms-server>"))) << AppText.toStdString();
    const TServerSettings Back = AppServerSettingsFromXml(AppText);
    EXPECT_EQ(Back.ServerName, App.ServerName);
    EXPECT_EQ(Back.ProxyPort, 3128);
    EXPECT_EQ(Back.SuspendLimit, 900);
    EXPECT_TRUE(Back.LoadWmsServer && Back.LoadPortableServer && Back.BackupCfg && !Back.LoadMapServer);

    // Values that are no integer or Boolean of their field are refused, never read as defaults.
    for (const char* Child : {"<server-port>abc</server-port>", "<proxy-port>70000</proxy-port>",
             "<suspend-limit>2147483648</suspend-limit>", "<load-wms-server>ano</load-wms-server>"}) {
        SCOPED_TRACE(Child);
        // 2147483648 is one past the largest 32-bit int, so suspend-limit overflows and must throw
        // EAnswerField rather than fall back to a default.
        EXPECT_THROW(AppServerSettingsFromXml(QStringLiteral("<?xml version=\"1.0\"?><app-settings>%1</app-settings>")
                                                  .arg(QString::fromUtf8(Child))),
            EAnswerField);
    }
    // A load-map-server of -1 is read as true, so the reader does not insist on "0" and "1" for
    // this field.
    EXPECT_TRUE(AppServerSettingsFromXml(QStringLiteral(
        "<?xml version=\"1.0\"?><app-settings><load-map-server>-1</load-map-server></app-settings>"))
                    .LoadMapServer);

    // The portable text is written as Active, HPassword, Port, although the aggregate is built as
    // {Active, Port, HPassword}.
    EXPECT_EQ(ChildNames(PortableServerSettingsToText({true, 8408, QStringLiteral("abc")})),
        (QStringList {"Active", "HPassword", "Port"}));
}

// Rows are {UseLimit, MaxRam, Priority, InactiveDb, InactiveTbl, Port}. A read max-ram of 0 or -1
// shows UseLimit 0 with a MaxRam row of 5. Untouched, the read value goes back. Trace for "chosen
// again": read 0 shows {0, 5, …}, the user sets MaxRam to 700, and since UseLimit is still 0 the
// sent max-ram is -1. That differs from 0, so a restart is reported.
TEST(ServerSettingsMapping, DataServerRowsShowTheServerValuesAndSendWhatTheUserChanged)
{
    struct TCase
    {
        const char* Name;
        TDataServerSettings Read;
        TDataServerRows Shown;
        std::function<void(TDataServerRows&)> Edit;
        TDataServerSettings Sent;
        bool Restart;
    };
    // With no edit, every case must send exactly what was read and report no restart, including
    // values outside the rows' ranges (16000 MB, priority 9, port 80).
    const auto Unchanged = [](TDataServerRows&) {};
    const TCase Cases[] = {
        {"no limit read as 0", {8403, 0, 4, false, false}, {0, 5, 4, false, false, 8403}, Unchanged,
            {8403, 0, 4, false, false}, false},
        {"no limit read as 0 chosen again", {8403, 0, 4, false, false}, {0, 5, 4, false, false, 8403},
            [](TDataServerRows& Rows) { Rows.MaxRam = 700; }, {8403, -1, 4, false, false}, true},
        {"no limit read as -1", {8403, -1, 4, false, false}, {0, 5, 4, false, false, 8403}, Unchanged,
            {8403, -1, 4, false, false}, false},
        {"a limit set to none", {8403, 300, 3, true, false}, {1, 300, 3, true, false, 8403},
            [](TDataServerRows& Rows) { Rows.UseLimit = 0; Rows.MaxRam = 700; }, {8403, -1, 3, true, false}, true},
        {"a limit chosen under no limit", {8403, -1, 3, false, false}, {0, 5, 3, false, false, 8403},
            [](TDataServerRows& Rows) { Rows.UseLimit = 1; }, {8403, 5, 3, false, false}, true},
        {"a limit above the row kept", {8403, 16000, 3, false, false}, {1, 16000, 3, false, false, 8403}, Unchanged,
            {8403, 16000, 3, false, false}, false},
        {"a limit above the row changed", {8403, 16000, 3, false, false}, {1, 16000, 3, false, false, 8403},
            [](TDataServerRows& Rows) { Rows.MaxRam = 7000; }, {8403, 7000, 3, false, false}, true},
        {"an unknown priority kept", {8403, -1, 9, false, false}, {0, 5, 9, false, false, 8403}, Unchanged,
            {8403, -1, 9, false, false}, false},
        {"an unknown priority replaced", {8403, -1, 9, false, false}, {0, 5, 9, false, false, 8403},
            [](TDataServerRows& Rows) { Rows.Priority = 6; }, {8403, -1, 6, false, false}, true},
        {"a port below the row kept", {80, -1, 4, false, false}, {0, 5, 4, false, false, 80}, Unchanged,
            {80, -1, 4, false, false}, false},
        {"flags and port changed", {8403, -1, 4, false, true}, {0, 5, 4, false, true, 8403},
            [](TDataServerRows& Rows) { Rows.InactiveDb = true; Rows.Port = 9000; }, {9000, -1, 4, true, true}, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Read goes in twice, once to build the rows and once to DataServerSettingsOf. The second
        // pass lets an unchanged "no limit" go back as its own 0 or -1.
        TDataServerRows Rows = DataServerRows(Case.Read);
        EXPECT_EQ(Rows, Case.Shown);
        Case.Edit(Rows);
        const TDataServerSettings Sent = DataServerSettingsOf(Rows, Case.Read);
        EXPECT_EQ(Sent, Case.Sent);
        // The restart check compares the read and the sent settings, not the rows, so a "no limit"
        // read as 0 and sent as -1 still counts as a change.
        EXPECT_EQ(DataServerNeedsRestart(Case.Read, Sent), Case.Restart);
    }
}

// Proxy, server name, suspend limit and backup take effect without a restart. The port and each of
// the three load-server flags need one.
TEST(ServerSettingsMapping, AppServerRestartIsNoticedOnlyForItsChanges)
{
    const TServerSettings Read {QStringLiteral("Město"), 12000, QString(), 0, 50, false, true, false, false};
    struct TCase
    {
        const char* Name;
        std::function<void(TServerSettings&)> Edit;
        bool Restart;
    };
    const TCase Cases[] = {
        {"nothing", [](TServerSettings&) {}, false},
        {"proxy", [](TServerSettings& Rows) { Rows.ProxyServer = QStringLiteral("proxy"); Rows.ProxyPort = 3128; }, false},
        {"name, suspend limit and backup",
            [](TServerSettings& Rows) {
                Rows.ServerName = QStringLiteral("Jiný");
                Rows.SuspendLimit = 200;
                Rows.BackupCfg = true;
            },
            false},
        {"port", [](TServerSettings& Rows) { Rows.ServerPort = 8404; }, true},
        {"map server", [](TServerSettings& Rows) { Rows.LoadMapServer = false; }, true},
        {"wms server", [](TServerSettings& Rows) { Rows.LoadWmsServer = true; }, true},
        {"portable server", [](TServerSettings& Rows) { Rows.LoadPortableServer = true; }, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case starts from a fresh copy of Read, so exactly one group of fields differs when
        // the restart check runs.
        TServerSettings Sent = Read;
        Case.Edit(Sent);
        EXPECT_EQ(AppServerNeedsRestart(Read, Sent), Case.Restart);
    }
}

// "*****" in the box keeps the stored digest. New text is sent as its Md5Hex. An empty box clears
// the digest. The port passes through unchanged in each case.
TEST(ServerSettingsMapping, PortablePasswordBoxKeepsReplacesOrClearsTheDigest)
{
    const QString Stored = Md5Hex(QStringLiteral("staré heslo"));
    const TPortableServerSettings Read {true, 12000, Stored};
    struct TCase
    {
        const char* Box;
        QString Digest;
    };
    const TCase Cases[] = {
        {"*****", Stored},
        {"nové heslo", Md5Hex(QStringLiteral("nové heslo"))},
        {"", QString()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Box);
        TPortableServerRows Rows = PortableServerRows(Read);
        EXPECT_EQ(Rows.Password, QStringLiteral("*****"));
        EXPECT_EQ(Rows.Port, 12000);
        Rows.Password = QString::fromUtf8(Case.Box);
        const TPortableServerSettings Sent = PortableServerSettingsOf(Rows, Read);
        EXPECT_EQ(Sent.HPassword, Case.Digest);
        EXPECT_EQ(Sent.Port, 12000);
    }
    // With no stored digest the box starts empty instead of showing the mask.
    EXPECT_EQ(PortableServerRows({false, 8408, QString()}).Password, QString());
}

namespace {

class ServerSettingsEditors : public TPageFixture
{
protected:
    // ServerIsSingle is set false so the application editor shows its port row. The journal is
    // cleared last, so later call counts see only the editor's own calls.
    void Open(TLoginKind Kind)
    {
        Server.Edit([](TTestServerState& State) { State.ServerIsSingle = false; });
        OpenConsole(Kind, {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }});
        Server.ClearJournal();
    }

    // Runs Editor; Act drives its input dialog (cancelled when Act leaves it open).
    bool Edit(bool (*Editor)(QWidget*), const std::function<void(TInputEditDlg&)>& Act)
    {
        // The handler is registered before the editor runs, so it receives the editor's dialog.
        // The cast fails the test when another dialog type appears, such as a message box.
        OnNextDialog([&](QDialog& Shown) {
            auto* Dialog = qobject_cast<TInputEditDlg*>(&Shown);
            ASSERT_NE(Dialog, nullptr);
            Act(*Dialog);
        });
        // Returns what the editor returns. The tests expect true only when the dialog was
        // confirmed and the settings were sent.
        return Editor(Window.get());
    }

    // Dialog rows are named "Edi" plus their index. A missing row is reported with its index and
    // yields null rather than ending the test.
    template <class TEditor> static TEditor* Row(TInputEditDlg& Dialog, int Index)
    {
        auto* Found = Dialog.findChild<TEditor*>(QStringLiteral("Edi%1").arg(Index));
        EXPECT_NE(Found, nullptr) << Index;
        return Found;
    }
    static void Confirm(TInputEditDlg& Dialog) { Dialog.OkBtn()->click(); }

    TTestSettingsState Held()
    {
        return Server.Edit([](const TTestServerState& State) { return State.Settings; });
    }
    // Counts the journal entries of one operation since the last ClearJournal.
    size_t CallsOf(const char* Operation) const { return Server.Calls(QString::fromLatin1(Operation)).size(); }
};

}  // namespace

// The clients question comes first, then the dialog, then the restart notice. Combo index 5 is
// sent as priority 5, the typed 4096 as max-ram, and the session is the direct one.
TEST_F(ServerSettingsEditors, DataServerEditorAsksAboutClientsShowsTheRowsAndSendsTheChange)
{
    Open(lkDirect);
    const int Clients = Server.Edit([](TTestServerState& State) { return int(State.Clients.Connected.size()); });
    ASSERT_GT(Clients, 0);
    EXPECT_TRUE(Edit(EditDataServerSettings, [&](TInputEditDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Nastavení datového serveru"));
        ASSERT_EQ(Dialog.RowCount(), 6);
        EXPECT_EQ(Row<TcrComboBox>(Dialog, 0)->currentText(), QStringLiteral("limit paměti"));
        EXPECT_EQ(Row<TcrNumericEdit>(Dialog, 1)->AsInteger(), 2048);
        EXPECT_EQ(Row<TcrComboBox>(Dialog, 2)->currentText(), QStringLiteral("normální"));
        EXPECT_TRUE(Row<TcrCheckBox>(Dialog, 3)->Checked());
        EXPECT_FALSE(Row<TcrCheckBox>(Dialog, 4)->Checked());
        EXPECT_EQ(Row<TcrNumericEdit>(Dialog, 5)->AsInteger(), 8403);
        EXPECT_TRUE(Dialog.OkBtn()->isEnabled());
        Row<TcrComboBox>(Dialog, 2)->SetItemIndex(5);
        Row<TcrNumericEdit>(Dialog, 1)->setText(QStringLiteral("4096"));
        Confirm(Dialog);
    }));
    ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages[0], QStringLiteral("K serveru je připojeno %1 klientů<br>Pokračovat?").arg(Clients));
    EXPECT_EQ(Messages[1], QStringLiteral("Některé úpravy se projeví až po restartování serveru!"));
    const TTestDataServerSettings Kept = Held().DataServer;
    EXPECT_EQ(Kept.MaxRam, 4096);
    EXPECT_EQ(Kept.Priority, 5);
    EXPECT_TRUE(Kept.InactiveDb);
    EXPECT_EQ(Kept.Port, 8403);
    const auto Sent = Server.Calls(QStringLiteral("SetDataServerSettings"));
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Session, skDirect);
}

TEST_F(ServerSettingsEditors, DataServerEditorWithoutClientsAsksNothingAndARefusalReadsNothing)
{
    Open(lkDirect);
    // Cancelling the clients question ends the editor before any settings are read, which is why
    // GetDataServerSettings has no call and only one message exists.
    Answer = mrCancel;
    EXPECT_FALSE(Edit(EditDataServerSettings, [](TInputEditDlg&) { ADD_FAILURE() << "the editor opened"; }));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(CallsOf("GetDataServerSettings"), 0u);

    Messages.clear();
    Server.Edit([](TTestServerState& State) {
        State.Clients.Connected.clear();
        State.Settings.DataServerText = QStringLiteral("<?xml version=\"1.0\"?><srv-settings><priority>4</priority></srv-settings>");
    });
    // Confirmed unchanged: a missing limit goes back as the server's own "no limit", 0, which needs
    // no restart.
    EXPECT_TRUE(Edit(EditDataServerSettings, [](TInputEditDlg& Dialog) {
        EXPECT_EQ(Row<TcrComboBox>(Dialog, 0)->currentText(), QStringLiteral("maximální"));
        EXPECT_EQ(Row<TcrNumericEdit>(Dialog, 1)->AsInteger(), 5);
        Confirm(Dialog);
    }));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Held().DataServer.MaxRam, 0);
}

// An empty list of connected clients is an empty document: no client, no question, the editor
// opens.
TEST_F(ServerSettingsEditors, AnEmptyClientTableOpensTheDataServerEditorWithoutAQuestion)
{
    Open(lkDirect);
    bool Opened = false;
    WithOnlyReadsAnswered(Server, "ClientDataTable", QString(), [&] {
        // Edit returns false because Act leaves the dialog open and it is cancelled. Opened still
        // proves the dialog appeared.
        EXPECT_FALSE(Edit(EditDataServerSettings, [&](TInputEditDlg&) { Opened = true; }));
    });
    EXPECT_TRUE(Opened);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// An empty settings document carries no value of the editor: its defaults would be shown and sent
// as the server's own, so the editor tells that the answer is empty and does not open.
TEST_F(ServerSettingsEditors, AnEmptySettingsAnswerDoesNotOpenTheEditor)
{
    Open(lkDirect);
    Server.Edit([](TTestServerState& State) { State.Clients.Connected.clear(); });
    const struct
    {
        const char* Operation;
        bool (*Editor)(QWidget*);
    } Cases[] = {
        {"GetDataServerSettings", EditDataServerSettings},
        {"GetAppServerSettings", EditAppServerSettings},
        {"GetPortableServerSettings", EditPortableServerSettings},
    };
    // Each read is answered with an empty text in turn. The single message names the operation,
    // and no dialog opens.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Messages.clear();
        WithOnlyReadsAnswered(Server, Case.Operation, QString(), [&] {
            EXPECT_FALSE(Edit(Case.Editor, [](TInputEditDlg&) { ADD_FAILURE() << "the editor opened"; }));
        });
        EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na %1 je prázdná.").arg(QLatin1String(Case.Operation))});
    }
}

// A Boolean "1" is true, as the SOAP layer reads xsd:boolean; "0" false.
TEST_F(ServerSettingsEditors, ABooleanOneIsTrue)
{
    Open(lkDirect);
    const QString Settings = QStringLiteral(
        "<?xml version=\"1.0\"?><app-settings><server-name>Alfa</server-name><load-map-server>1</load-map-server>"
        "<load-wms-server>0</load-wms-server><load-portable-server>1</load-portable-server>"
        "<backup-cfg>1</backup-cfg></app-settings>");
    QList<bool> Checked;
    WithOnlyReadsAnswered(Server, "GetAppServerSettings", Settings, [&] {
        // Rows 5 to 8 are the four flag rows. The dialog is left open, so Edit returns false and
        // nothing is sent.
        EXPECT_FALSE(Edit(EditAppServerSettings, [&](TInputEditDlg& Dialog) {
            for (int Index = 5; Index <= 8; ++Index)
                Checked << Row<TcrCheckBox>(Dialog, Index)->Checked();
        }));
    });
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // Rows: portable, map, WMS server, daily backups.
    EXPECT_EQ(Checked, QList<bool>({true, true, false, true}));
}

TEST_F(ServerSettingsEditors, AnUnconvertibleValueEndsTheEditorWithoutSendingAnything)
{
    Open(lkDirect);
    Server.Edit([](TTestServerState& State) {
        State.Clients.Connected.clear();
        State.Settings.DataServerText = QStringLiteral("<?xml version=\"1.0\"?><srv-settings><port>pět</port></srv-settings>");
    });
    // "pět" does not convert to the port, so the editor stops before its dialog. The message names
    // "pole port" and no SetDataServerSettings call is made.
    EXPECT_FALSE(Edit(EditDataServerSettings, [](TInputEditDlg&) { ADD_FAILURE() << "the editor opened"; }));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("pole port"))) << Messages[0].toStdString();
    EXPECT_EQ(CallsOf("SetDataServerSettings"), 0u);
}

TEST_F(ServerSettingsEditors, OverARemoteConnectionEveryEditorIsReadOnlyAndSendsNothing)
{
    Open(lkRemote);
    // mrYes answers the clients question so that the data server editor still opens its read-only
    // dialog.
    Answer = mrYes;
    for (bool (*Editor)(QWidget*) : {EditDataServerSettings, EditAppServerSettings, EditPortableServerSettings}) {
        bool Shown = false;
        EXPECT_FALSE(Edit(Editor, [&](TInputEditDlg& Dialog) {
            Shown = true;
            EXPECT_FALSE(Dialog.OkBtn()->isEnabled());
            // Only the row editors ("Edi…") must be read-only. Other line edits in the dialog are
            // not checked.
            for (QLineEdit* Box : Dialog.findChildren<QLineEdit*>()) {
                const bool Row = Box->objectName().startsWith(QLatin1String("Edi"));
                EXPECT_TRUE(!Row || Box->isReadOnly()) << Box->objectName().toStdString();
            }
            // Clicking a disabled OK button does nothing, so the dialog stays open, is cancelled,
            // and Edit returns false.
            Confirm(Dialog);
        }));
        EXPECT_TRUE(Shown);
    }
    // Over the remote connection the journal may hold reads but no Set operation and no call on
    // the direct session.
    for (const TJournalEntry& Call : Server.Journal()) {
        SCOPED_TRACE(Call.Operation.toStdString());
        EXPECT_FALSE(Call.Operation.startsWith(QLatin1String("Set")));
        EXPECT_NE(Call.Session, skDirect);
    }
    // Only the clients question was shown: no restart notice, no failure.
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
}

TEST_F(ServerSettingsEditors, AFailingReadOrSendLeavesTheSettingsAndTheEditorUsable)
{
    Open(lkDirect);
    const TTestSettingsState Before = Held();
    const auto ChangeProxy = [](TInputEditDlg& Dialog) {
        Row<TcrEdit>(Dialog, 2)->setText(QStringLiteral("proxy.mesto.cz"));
        Confirm(Dialog);
    };
    for (const char* Operation : {"GetAppServerSettings", "SetAppServerSettings"}) {
        // Runs every failure kind for the read and for the send. Mend restores the server before
        // the checks, so the next case starts working.
        for (const TServerFailure& Failure : ServerFailures(QString::fromLatin1(Operation), QStringLiteral("Chyba nastavení"))) {
            SCOPED_TRACE(std::string(Operation) + ": " + Failure.Name);
            Messages.clear();
            const size_t SentBefore = CallsOf("SetAppServerSettings");
            Failure.Break(Server);
            const bool Sent = Edit(EditAppServerSettings, ChangeProxy);
            Mend();
            EXPECT_FALSE(Sent);
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
            // A failed read sends nothing; a refused document changes nothing.
            const bool ReadFailed = QLatin1String(Operation).startsWith(QLatin1String("Get"));
            if (ReadFailed) {
                EXPECT_EQ(CallsOf("SetAppServerSettings"), SentBefore);
            }
            // A failed read leaves the proxy as it was. Of the send failures, only the server
            // fault is sure to leave it unchanged, so the other send failures are not checked
            // here.
            if (ReadFailed || Failure.Name == std::string("fault of the server")) {
                EXPECT_EQ(Held().AppServer.ProxyServer, Before.AppServer.ProxyServer);
            }
        }
    }
    Messages.clear();
    // After all failures, the same edit succeeds with no message. The editor and the server stay
    // usable.
    EXPECT_TRUE(Edit(EditAppServerSettings, ChangeProxy));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Held().AppServer.ProxyServer, QStringLiteral("proxy.mesto.cz"));
}

TEST_F(ServerSettingsEditors, ASingleServerHasNoPortRowAndTheReadPortStillTravels)
{
    Open(lkDirect);
    Server.Edit([](TTestServerState& State) {
        State.ServerIsSingle = true;
        State.Settings.AppServer.ServerPort = 8123;
    });
    // With a single server the port row is gone, leaving 8 rows, and the WMS flag moves to row 6.
    // The read port 8123 is still sent unchanged.
    EXPECT_TRUE(Edit(EditAppServerSettings, [](TInputEditDlg& Dialog) {
        EXPECT_EQ(Dialog.RowCount(), 8);
        Row<TcrCheckBox>(Dialog, 6)->SetChecked(true);  // "zavádět wms server"
        Confirm(Dialog);
    }));
    const TTestSettingsState Kept = Held();
    EXPECT_EQ(Kept.AppServer.ServerPort, 8123);
    EXPECT_TRUE(Kept.AppServer.LoadWmsServer);
    // The application editor's restart notice has its own wording, different from the data
    // server's "Některé úpravy…".
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Nastavení se projeví až po restartování serveru!")});
}

TEST_F(ServerSettingsEditors, PortableEditorKeepsOrReplacesThePasswordAndNeverShowsIt)
{
    Open(lkDirect);
    const QString Stored = Held().PortableServer.HPassword;
    TLogCapture Log;
    // Row 2 shows the mask and row 1 holds the port. Confirming with the mask keeps the stored
    // digest while the new port is sent.
    EXPECT_TRUE(Edit(EditPortableServerSettings, [](TInputEditDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Nastavení serveru přenosných zařízení"));
        EXPECT_EQ(Row<TcrEdit>(Dialog, 2)->text(), QStringLiteral("*****"));
        Row<TcrNumericEdit>(Dialog, 1)->setText(QStringLiteral("8410"));
        Confirm(Dialog);
    }));
    EXPECT_EQ(Held().PortableServer.HPassword, Stored);
    EXPECT_EQ(Held().PortableServer.Port, 8410);

    EXPECT_TRUE(Edit(EditPortableServerSettings, [](TInputEditDlg& Dialog) {
        Row<TcrEdit>(Dialog, 2)->setText(QStringLiteral("tajne-heslo"));
        Confirm(Dialog);
    }));
    EXPECT_EQ(Held().PortableServer.HPassword, Md5Hex(QStringLiteral("tajne-heslo")));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // No password or digest reaches the log or the settings file.
    const QString Stores = Log.Lines().join('\n') + SavedSettingsText();
    for (const QString& Secret : {QStringLiteral("tajne-heslo"), Md5Hex(QStringLiteral("tajne-heslo")), Stored})
        EXPECT_FALSE(Stores.contains(Secret)) << Secret.toStdString();
}
