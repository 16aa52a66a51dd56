/*
 * Tests the server page model and its helpers. Covered: filling the statistics tree from XML, the
 * SSL settings XML format, file-name and state-colour helpers, log file bytes, and how
 * TlxServerModel reads and sends SSL and SMTP settings. Statistics builds an XML document from an
 * indented outline, and Outline writes the node store back in the same form, so a tree can be
 * checked as a list of strings. The ServerModel fixture filters the loopback server's journal down
 * to the operations that must go only over a direct connection.
 */
#include "pages/server/TlxServerModel.h"

#include "foundation/XmlDocument.h"
#include "platform/vtree/VtNodeStore.h"
#include "tests/pages/PageFixture.h"

#include <gtest/gtest.h>

namespace {

// A statistics document from an outline: one element per line, two blanks of indent per level,
// "name" or "name=value", with optional "|caption" and "|caption|desc".
std::shared_ptr<IXmlDocument> Statistics(std::initializer_list<const char*> Lines)
{
    const auto Document = TXmlDocument::Create(QStringLiteral("statistics"));
    std::vector<std::shared_ptr<IXmlNode>> Parents {Document->GetDocumentElement()};
    for (const char* Line : Lines) {
        QString Text = QString::fromUtf8(Line);
        // Leading blanks halved. For example, "  app=5" has two blanks, so it is level 1. Lines
        // carry no trailing blanks, so the size difference counts only the indent.
        const int Level = int(Text.size() - Text.trimmed().size()) / 2;
        const QStringList Parts = Text.trimmed().split(QLatin1Char('|'));
        const QStringList NameValue = Parts[0].split(QLatin1Char('='));
        // Cuts the stack back to level+1, so back() is the parent of the new line. For example,
        // "requests" at level 0 leaves only the root. Each line may be at most one level deeper
        // than the line before.
        Parents.resize(std::size_t(Level) + 1);
        // A missing value, caption or description comes through as an empty string from value().
        auto Node = Parents.back()->WriteStr(NameValue[0], NameValue.value(1), Parts.value(1), Parts.value(2));
        Parents.push_back(Node);
    }
    return Document;
}

// The tree as an outline: "name:col0:col1", two blanks per level, "+" after an expanded node.
QStringList Outline(TVtNodeStore& Store)
{
    QStringList Lines;
    for (TVtNode Node = Store.GetFirst(); Node; Node = Store.GetNext(Node)) {
        const TStatisticsNode& Data = Store.NodeData<TStatisticsNode>(Node);
        // Column 0 shows the caption, or the name when there is none. Column 1 shows the
        // description, or else the value, as in "Doba běhu:10" and "Aplikační:5 za sekundu".
        Lines.append(QString(int(Store.Level(Node)) * 2, QLatin1Char(' ')) + StatisticsCellText(Data, 0)
            + QLatin1Char(':') + StatisticsCellText(Data, 1) + (Store.Expanded(Node) ? QStringLiteral("+") : QString()));
    }
    return Lines;
}

class StatisticsTree : public testing::Test
{
protected:
    // The store must know its node data type before FillStatistics creates nodes.
    StatisticsTree() { Store.SetNodeDataType<TStatisticsNode>(); }
    TVtNodeStore Store;
};

}  // namespace

TEST_F(StatisticsTree, FollowsTheDocumentInPlaceAndExpandsOnlyWhereTheCountChanged)
{
    FillStatistics(Store, *Statistics({"server", "  uptime=10|Doba běhu", "  sessions=3", "requests",
                                 "  app=5|Aplikační|5 za sekundu"}));
    // After the first fill, both groups come out expanded.
    EXPECT_EQ(Outline(Store), QStringList({"server:+", "  Doba běhu:10", "  sessions:3", "requests:+",
                                  "  Aplikační:5 za sekundu"}));
    const TVtNode Server = Store.GetFirst();
    const TVtNode Sessions = Store.Child(Server, 1);
    // A null parent means the root level, so this is the second root node.
    const TVtNode Requests = Store.Child(TVtNode(), 1);
    Store.SetExpanded(Requests, false);
    Store.SetFocusedNode(Sessions);
    Store.SetSelected(Sessions, true);

    // The same shape with new values: every node stays, the collapsed one too.
    FillStatistics(Store, *Statistics({"server", "  uptime=11|Doba běhu", "  sessions=4", "requests",
                                 "  app=9|Aplikační|9 za sekundu"}));
    EXPECT_EQ(Store.GetFirst(), Server);
    EXPECT_EQ(Store.Child(Server, 1), Sessions);
    EXPECT_EQ(Store.FocusedNode(), Sessions);
    EXPECT_TRUE(Store.Selected(Sessions));
    EXPECT_EQ(Outline(Store), QStringList({"server:+", "  Doba běhu:11", "  sessions:4", "requests:",
                                  "  Aplikační:9 za sekundu"}));

    // A child more under the collapsed group expands it; a group less goes from the end.
    FillStatistics(Store, *Statistics({"server", "  uptime=12|Doba běhu", "  sessions=4", "requests",
                                 "  app=9", "  map=1"}));
    // Its child count went from one to two, so it is expanded again; the first group keeps its
    // handles.
    EXPECT_TRUE(Store.Expanded(Requests));
    EXPECT_EQ(Store.Child(Server, 1), Sessions);
    // The missing group is removed from the end. Because "server" and its children stay in place,
    // the focus is still on Sessions. Without captions, column 0 falls back to the names.
    FillStatistics(Store, *Statistics({"server", "  uptime=12", "  sessions=4"}));
    EXPECT_EQ(Outline(Store), QStringList({"server:+", "  uptime:12", "  sessions:4"}));
    EXPECT_EQ(Store.FocusedNode(), Sessions);

    // A document without statistics empties the tree.
    FillStatistics(Store, *TXmlDocument::Create(QString()));
    EXPECT_EQ(Store.RootNodeCount(), 0u);
}

TEST_F(StatisticsTree, CutsItsTextsTo32Characters)
{
    const QString Forty = QStringLiteral("0123456789012345678901234567890123456789");
    // 31 single units plus a two-unit surrogate pair.
    const QString Emoji = QString(31, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80");  // 33 units
    FillStatistics(Store, *Statistics({"a|0123456789012345678901234567890123456789|0123456789012345678901234567890123456789",
                                 "b", "c"}));
    const TStatisticsNode& First = Store.NodeData<TStatisticsNode>(Store.GetFirst());
    EXPECT_EQ(First.Caption, Forty.left(32));
    EXPECT_EQ(First.Description, Forty.left(32));
    const auto Document = TXmlDocument::Create(QStringLiteral("statistics"));
    Document->GetDocumentElement()->WriteStr(QStringLiteral("e"), QString(), Emoji);
    FillStatistics(Store, *Document);
    // Cutting at 32 units would split the pair, so the whole character is dropped and 31 remain.
    EXPECT_EQ(Store.NodeData<TStatisticsNode>(Store.GetFirst()).Caption, QString(31, QLatin1Char('x')));
}

TEST(SslSettingsDocument, WritesTheDirectAddressAndReadsWithDefaults)
{
    const TSSLSettings Settings {true, QStringLiteral("C:\\ssl\\server.pem"), QStringLiteral("C:\\ssl\\key.txt"),
        QStringLiteral("tajné"), QStringLiteral("https://old:1")};
    // The address passed to the call replaces the record's DirectSSLUrl in the written document.
    const QString Text = SslSettingsToXml(Settings, QStringLiteral("https://gis.local:8443"));
    const auto Document = TXmlDocument::CreateFromXml(Text, false);
    const auto Root = Document->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("ssl-settings"));
    QStringList Names;
    for (int Index = 0; Index < Root->GetChildCount(); ++Index)
        Names.append(Root->GetChildNodes(Index)->GetName());
    // Five children, always in this order, and the active flag is written as "true".
    EXPECT_EQ(Names, QStringList({"ssl-active", "ssl-certificate", "ssl-privatekey", "ssl-password", "ssl-directsslurl"}));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("ssl-active"), 0, QString()), QStringLiteral("true"));

    TSSLSettings Read;
    ASSERT_TRUE(SslSettingsFromXml(Text, Read));
    EXPECT_TRUE(Read.Active);
    EXPECT_EQ(Read.SSLCertificate, Settings.SSLCertificate);
    EXPECT_EQ(Read.Password, Settings.Password);
    EXPECT_EQ(Read.DirectSSLUrl, QStringLiteral("https://gis.local:8443"));

    const auto Partial = TXmlDocument::Create(QStringLiteral("ssl-settings"));
    // "-1" also reads as active, and elements that are absent read as empty strings.
    Partial->GetDocumentElement()->WriteStr(QStringLiteral("ssl-active"), QStringLiteral("-1"));
    ASSERT_TRUE(SslSettingsFromXml(Partial->SaveToXml(), Read));
    EXPECT_TRUE(Read.Active);
    EXPECT_TRUE(Read.SSLPrivateKey.isEmpty());

    // What is no "ssl-settings" document is a failed read.
    EXPECT_FALSE(SslSettingsFromXml(QString(), Read));
    // An empty text, cut-off XML and a different root element all make the read return false.
    EXPECT_FALSE(SslSettingsFromXml(QStringLiteral("<?xml version=\"1.0\"?><ssl-settings><ssl-active>"), Read));
    EXPECT_FALSE(SslSettingsFromXml(TXmlDocument::Create(QStringLiteral("smtp-settings"))->SaveToXml(), Read));
}

TEST(ServerPageTexts, FileNamesAndStateColours)
{
    // The name part is what follows the last backslash, slash or colon; an empty path gives an
    // empty name.
    const std::pair<const char*, const char*> Parts[] = {
        {"C:\\ssl\\server.pem", "server.pem"}, {"/etc/ssl/key.txt", "key.txt"}, {"D:key.txt", "key.txt"},
        {"plain.pem", "plain.pem"}, {"", ""}};
    for (const auto& [Path, Name] : Parts) {
        SCOPED_TRACE(Path);
        EXPECT_EQ(ServerFileNamePart(QString::fromUtf8(Path)), QString::fromUtf8(Name));
    }

    const QString Suffix = QStringLiteral("_main.log");
    // Separators, reserved characters and control characters each become "_". A name with nothing
    // usable (" .. ") falls back to "server". The 300-character case is cut so the UTF-8 result
    // fits 255 bytes: 123 × 2 bytes + 9 bytes of "_main.log" = 255.
    const std::pair<QString, QString> Names[] = {
        {QStringLiteral("ALFA"), QStringLiteral("ALFA_main.log")},
        {QStringLiteral("Ukázkový server"), QStringLiteral("Ukázkový server_main.log")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd_main.log")},
        {QStringLiteral("a/b\\c:d*e?f\"g<h>i|j\x01"), QStringLiteral("a_b_c_d_e_f_g_h_i_j__main.log")},
        {QStringLiteral(" .. "), QStringLiteral("server_main.log")},
        {QString(300, QChar(0x10D)), QString(123, QChar(0x10D)) + Suffix},
    };
    for (const auto& [Name, Safe] : Names) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_EQ(SafeFileName(Name, Suffix), Safe);
        EXPECT_LE(SafeFileName(Name, Suffix).toUtf8().size(), 255);
    }

    // Run has its own value, error and suspend share another, and every other state, including the
    // out-of-range 17, gets a third.
    EXPECT_EQ(ServerStateColor(ssRun), 0xFF008000u);
    EXPECT_EQ(ServerStateColor(ssError), 0xFFFF0000u);
    EXPECT_EQ(ServerStateColor(ssSuspend), 0xFFFF0000u);
    for (TServerState Black : {ssStopped, ssStopping, ssStarting, TServerState(17)})
        EXPECT_EQ(ServerStateColor(Black), 0xFF000000u);
}

TEST(ServerLogFile, KeepsTheServersTextWithCrLfLineEnds)
{
    // The text is written as UTF-8. Each CR, LF or CRLF becomes one CRLF, a final CRLF is added
    // when missing, and empty text stays empty. For example, "a\r\rb\n\n" has four line ends, so
    // it gives four CRLFs.
    const std::pair<QString, QByteArray> Cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("a\r\nb\r\n"), QByteArray("a\r\nb\r\n")},
        {QStringLiteral("a\nb"), QByteArray("a\r\nb\r\n")},
        {QStringLiteral("a\r\rb\n\n"), QByteArray("a\r\n\r\nb\r\n\r\n")},
        {QStringLiteral("Žluťoučký kůň → ☃"), QStringLiteral("Žluťoučký kůň → ☃\r\n").toUtf8()},
    };
    for (const auto& [Text, Bytes] : Cases) {
        SCOPED_TRACE(Text.toStdString());
        EXPECT_EQ(LogFileBytes(Text), Bytes);
    }
}

namespace {

class ServerModel : public TPageFixture
{
protected:
    // Keeps only SSL writes and remote-access operations, which the tests expect over the direct
    // connection alone.
    std::vector<TJournalEntry> Reserved() const
    {
        std::vector<TJournalEntry> Found;
        for (const TJournalEntry& Entry : Server.Journal())
            if (Entry.Operation == QStringLiteral("SetSSLServerSettings")
                || Entry.Operation.startsWith(QStringLiteral("RemoteAccess")))
                Found.push_back(Entry);
        return Found;
    }
};

}  // namespace

TEST_F(ServerModel, SslSettingsGoOnlyOverTheDirectConnection)
{
    const TSSLSettings Settings {true, QStringLiteral("cert.pem"), QStringLiteral("key.txt"), QStringLiteral("heslo"), {}};
    {
        // Over a remote session, reading for edit and sending both return false, and nothing
        // reaches the server, not even the settings read.
        TlxServerModel Remote(OpenSession(lkRemote));
        TSSLSettings Read;
        EXPECT_FALSE(Remote.ReadSslForEdit(Read));
        EXPECT_FALSE(Remote.SendSsl(Settings, QStringLiteral("https://x")));
        EXPECT_TRUE(Reserved().empty());
        EXPECT_TRUE(Server.Calls(QStringLiteral("GetSSLServerSettings")).empty());
        // The remote session and connection are released before OpenSession below opens the direct
        // one.
        Session.reset();
        Connection->Disconnect();
        Connection.reset();
    }
    TlxServerModel Direct(OpenSession(lkDirect));
    // Whether the server keeps them is its own business: what counts here is what was sent.
    Direct.SendSsl(Settings, QStringLiteral("https://gis.local:8443"));
    const std::vector<TJournalEntry> Sent = Reserved();
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Session, skDirect);
    TSSLSettings Received;
    // The Settings argument is the XML document: the password goes in it, and the address given to
    // SendSsl fills the empty DirectSSLUrl.
    ASSERT_TRUE(SslSettingsFromXml(Sent[0].Arg(u"Settings").AsString(), Received));
    EXPECT_EQ(Received.Password, QStringLiteral("heslo"));
    EXPECT_EQ(Received.DirectSSLUrl, QStringLiteral("https://gis.local:8443"));
}

// A settings read that fails, or whose answer cannot be read, shows the SSL state as unknown:
// never "zakázáno", as if the server ran without SSL.
TEST_F(ServerModel, AnUnreadSslStateShowsAsUnknown)
{
    // Three ways the read can fail: a SOAP fault, a dropped answer, and stored text that is not
    // complete XML.
    const std::pair<const char*, std::function<void(TTestServer&)>> Failures[] = {
        {"fault",
            [](TTestServer& Loopback) {
                Loopback.InjectFault(QStringLiteral("GetSSLServerSettings"),
                    TTestFault::SoapFault(QStringLiteral("Nelze číst")));
            }},
        {"cut off",
            [](TTestServer& Loopback) {
                Loopback.InjectFault(QStringLiteral("GetSSLServerSettings"), TTestFault::Drop());
            }},
        {"damaged",
            [](TTestServer& Loopback) {
                Loopback.Edit([](TTestServerState& State) {
                    State.Settings.SslText = QStringLiteral("<ssl-settings><ssl-active>");
                });
            }},
    };
    // Inactive on the server, so a successful read shows "zakázáno", and a failed read must not
    // look the same.
    Server.Edit([](TTestServerState& State) { State.Settings.Ssl.Active = false; });
    TlxServerModel Model(OpenSession(lkDirect));
    for (const auto& [Name, Break] : Failures) {
        SCOPED_TRACE(Name);
        Break(Server);
        Model.Load();
        EXPECT_EQ(Model.View().SslState, QStringLiteral("nezjištěno"));
        EXPECT_TRUE(Model.View().SslCertificate.isEmpty());
        EXPECT_TRUE(Model.View().SslPrivateKey.isEmpty());
        // After each failure, the fault is cleared and the stored text restored. The next Load
        // must show the real state and the certificate's file name.
        Mend();
        Server.Edit([](TTestServerState& State) { State.Settings.SslText.reset(); });
        Model.Load();
        EXPECT_EQ(Model.View().SslState, QStringLiteral("zakázáno"));
        EXPECT_EQ(Model.View().SslCertificate, QStringLiteral("server.pem"));
    }
    // These failed loads show the state as unknown without raising a message.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ServerModel, AFailedOrUnreadableSettingsReadIsNoSettingsToEdit)
{
    TlxServerModel Model(OpenSession(lkDirect));
    // For each failure kind, reading for edit returns false and raises exactly one message
    // containing that failure's text.
    for (const TServerFailure& Failure : ServerFailures(QStringLiteral("GetSSLServerSettings"), QStringLiteral("Nelze číst"))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        TSSLSettings Read;
        EXPECT_FALSE(Model.ReadSslForEdit(Read));
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown));
        Mend();
    }
    Messages.clear();
    Server.InjectFault(QStringLiteral("GetSmtpSettings"), TTestFault::SoapFault(QStringLiteral("Nelze")));
    TSmtpSettings Smtp;
    EXPECT_FALSE(Model.ReadSmtpForEdit(Smtp));
    EXPECT_EQ(Messages, QStringList({ServerFault("GetSmtpSettings", QStringLiteral("Nelze"))}));
    Mend();
    // Once mended, the same model reads the SMTP settings. Neither read, failed or not, sends a
    // settings write.
    ASSERT_TRUE(Model.ReadSmtpForEdit(Smtp));
    EXPECT_EQ(Smtp.Host, QStringLiteral("smtp.mesto-ukazka.cz"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetSSLServerSettings")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetSmtpSettings")).empty());
}
