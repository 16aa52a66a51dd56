/*
 * Checks the codecs that turn synchronisation settings, table permission lists, server lists,
 * statistics and project rows into XML and back. Writers are checked by parsing their text with
 * Root and comparing element names, order and values; readers are fed elements built by hand with
 * Element or TXmlNode. Readers take a null node as an empty list or the default value. A value
 * that does not fit its field throws EAnswerField rather than being cut or replaced by the
 * default. Tests that read time-dependent fields pin the clock with SetNowFunction and clear it at
 * their end.
 */
#include "pages/sync/SyncCodecs.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/ServerLists.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/LogCount.h"
#include "foundation/XmlDocument.h"
#include "tests/pages/shared/CodecTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each field carries an edge value, so a round trip shows that none is cut or altered: XML special
// characters and non-ASCII letters to be escaped, a comment with a line break, the largest 32-bit
// unsigned HPassword and the largest port.
TSyncProjectCfg SampleCfg()
{
    TSyncProjectCfg Cfg;
    Cfg.Active = true;
    Cfg.Mode = pmServer;
    Cfg.ProjectName = QStringLiteral("Vodovody <a & b>");
    Cfg.HPassword = 4294967295U;
    Cfg.LicName = QStringLiteral("KANAL");
    Cfg.WorkDatabaseName = QStringLiteral("Pracovní");
    Cfg.Comment = QStringLiteral("řádek 1\nřádek 2");
    Cfg.ConnectPingInterval = 15;
    Cfg.ConnectErrorInterval = 90;
    Cfg.ConnectAddress = QStringLiteral("partner.example.cz");
    Cfg.ConnectPort = 65535;
    Cfg.ConnectTimeout = ttSlow;
    return Cfg;
}

TSyncProjectTableRec SampleTable(const QString& Name)
{
    // The password holds a semicolon, and the permissions mix all three kinds with an empty server
    // text, a single server and a semicolon list.
    return {Name, QStringLiteral("tajné;heslo"), {stpkCommon, QString()},
        {stpkGranted, QStringLiteral("12;40")}, {stpkDenied, QStringLiteral("7")},
        {stpkGranted, QStringLiteral("3")}, {stpkDenied, QString()}};
}

TEST(SyncCodecs, ProjectCfgRoundTripsThroughTheDocumentInWritingOrder)
{
    const TSyncProjectCfg Cfg = SampleCfg();
    // The written text is parsed back rather than compared as a string, so quoting and whitespace
    // choices of the writer do not matter.
    const QString Text = SyncProjectCfgText(Cfg);
    const auto Read = Root(Text);
    EXPECT_EQ(Read->GetName(), QStringLiteral("SyncProjectCfg"));
    EXPECT_EQ(ChildNames(*Read),
        QStringList({"Active", "Mode", "ProjectName", "HPassword", "LicName", "WorkDatabaseName",
            "Comment", "ConnectPingInterval", "ConnectErrorInterval", "ConnectAddress",
            "ConnectPort", "ConnectTimeout"}));
    // Booleans are written as the word true, and HPassword as its full unsigned decimal, not as a
    // negative 32-bit number.
    EXPECT_EQ(Read->ReadStr(QStringLiteral("Active"), 0, QString()), QStringLiteral("true"));
    EXPECT_EQ(Read->ReadStr(QStringLiteral("HPassword"), 0, QString()),
        QStringLiteral("4294967295"));
    // Comparing the whole struct proves that every field comes back unchanged, the escaped
    // characters and the line break included.
    EXPECT_EQ(SyncProjectCfgFromXml(Read.get()), Cfg);
}

TEST(SyncCodecs, ProjectCfgDefaultsForMissingAndRefusesUnfittingValues)
{
    // Both a null node and an element with no children give SyncProjectCfgDefault, field for
    // field.
    EXPECT_EQ(SyncProjectCfgFromXml(nullptr), SyncProjectCfgDefault);
    EXPECT_EQ(SyncProjectCfgFromXml(Element({}).get()), SyncProjectCfgDefault);
    TSyncProjectCfg Expected = SyncProjectCfgDefault;
    Expected.ProjectName = QStringLiteral("Velká");
    // Element names are matched regardless of letter case: PROJECTNAME fills ProjectName while
    // every other field keeps its default.
    EXPECT_EQ(SyncProjectCfgFromXml(Element({{"PROJECTNAME", "Velká"}}).get()), Expected);
    // A value within the byte but outside the enumeration stays, for the range-checked lookups.
    EXPECT_EQ(SyncProjectCfgFromXml(Element({{"Mode", "7"}}).get()).Mode, TSyncProjectMode(7));
    // A value the field cannot hold is never read as its default nor cut.
    const std::pair<const char*, const char*> Refused[] = {{"Active", "možná"}, {"Mode", "256"},
        {"HPassword", "-1"}, {"ConnectPingInterval", "abc"}, {"ConnectErrorInterval", "3000000000"},
        {"ConnectPort", "65536"}, {"ConnectTimeout", "-2"}};
    // Each refused value is tried alone in its own element, so the throw can only come from that
    // field. The cases are a non-boolean word, a byte overflow, a negative unsigned value,
    // non-digits, a value past a 32-bit int, a port of 65536 and a negative timeout.
    for (const auto& [Name, Value] : Refused) {
        SCOPED_TRACE(Name);
        EXPECT_THROW(SyncProjectCfgFromXml(Element({{Name, Value}}).get()), EAnswerField);
    }
}

TEST(SyncCodecs, ProjectTablesRoundTripWithTheSeparatorCaptionOnControllServersOnly)
{
    const TSyncProjectTableRecs Tables
        = {SampleTable(QStringLiteral("VODOVOD")), SampleTable(QStringLiteral("Kanál"))};
    const QString Text = SyncProjectTablesText(Tables);
    const auto Read = Root(Text);
    EXPECT_EQ(Read->GetName(), QStringLiteral("ProjectTables"));
    // ASSERT stops the test here so the child reads below never index past the end.
    ASSERT_EQ(Read->GetChildCount(), 2);
    const auto Table = Read->GetChildNodes(0);
    EXPECT_EQ(ChildNames(*Table),
        QStringList({"Name", "Password", "AllowKind", "AllowServers", "AccessKind",
            "AccessServers", "ControllKind", "ControllServers", "CompleteDocKind",
            "CompleteDocServers", "CompleteArchiveKind", "CompleteArchiveServers"}));
    // Only ControllServers carries the comma caption; every other child, the kinds included, has
    // none. The streamed name tells which child failed.
    for (int Index = 0; Index < Table->GetChildCount(); ++Index) {
        const auto Child = Table->GetChildNodes(Index);
        EXPECT_EQ(Child->GetCaption(),
            Child->GetName() == QStringLiteral("ControllServers") ? QStringLiteral(",")
                                                                  : QString())
            << Child->GetName().toStdString();
    }
    // One caption per table, so two tables give exactly two occurrences in the raw text.
    EXPECT_EQ(Text.count(QStringLiteral("caption=\",\"")), 2);
    // stpkGranted is written as its number, 1.
    EXPECT_EQ(Table->ReadStr(QStringLiteral("AccessKind"), 0, QString()), QStringLiteral("1"));
    EXPECT_EQ(SyncProjectTablesFromXml(Read.get()), Tables);
}

TEST(SyncCodecs, EmptyTableListsAndHostileKinds)
{
    // An empty list leaves the parent without children, and reading that parent or a null node
    // gives an empty list.
    auto Empty = TXmlNode::Create(QStringLiteral("ProjectTables"));
    SyncProjectTablesToXml(*Empty, {});
    EXPECT_EQ(Empty->GetChildCount(), 0);
    EXPECT_TRUE(SyncProjectTablesFromXml(Empty.get()).empty());
    EXPECT_TRUE(SyncProjectTablesFromXml(nullptr).empty());

    // Other is skipped, the lowercase table element is still taken as a table, and the empty Table
    // gives a default record, so two records result.
    const auto Read = Root(QStringLiteral("<?xml version=\"1.0\"?><ProjectTables>"
                                          "<Other/><table><Name>A</Name><ControllKind>9</ControllKind>"
                                          "</table><Table/></ProjectTables>"));
    const TSyncProjectTableRecs Tables = SyncProjectTablesFromXml(Read.get());
    ASSERT_EQ(Tables.size(), 2U);
    EXPECT_EQ(Tables[0].Name, QStringLiteral("A"));
    EXPECT_EQ(Tables[0].Allow.Kind, stpkCommon);
    // Kind 9 is outside the enumeration but fits a byte, so it is kept as it is. Permited then
    // answers false for it instead of failing.
    EXPECT_EQ(Tables[0].Controll.Kind, TSyncTablePermitionKind(9));
    EXPECT_FALSE(Tables[0].Controll.Permited(1));
    EXPECT_EQ(Tables[1], TSyncProjectTableRec {});
    // 300 overflows the byte and x is no number, so the read of the whole list throws.
    for (const char* Kind : {"<AllowKind>300</AllowKind>", "<AccessKind>x</AccessKind>"}) {
        SCOPED_TRACE(Kind);
        EXPECT_THROW(SyncProjectTablesFromXml(
                         Root(QStringLiteral("<?xml version=\"1.0\"?><ProjectTables><Table>%1</Table></ProjectTables>").arg(QLatin1String(Kind))).get()),
            EAnswerField);
    }
}

TEST(SyncCodecs, ProjectServersReadEveryFieldAndAMissingModeIsClient)
{
    // The clock is pinned so any reading that depends on the current time repeats exactly. It is
    // unpinned at the end so later tests see the real clock.
    SetNowFunction([] { return TDateTime(46000.5); });
    auto Answer = TXmlNode::Create(QStringLiteral("Servers"));
    Answer->WriteDateTime(QStringLiteral("ServerTime"), TDateTime(46000.25));
    auto Server = Answer->Write(QStringLiteral("Server"), Variant());
    Server->WriteInteger(QStringLiteral("Mode"), smSingle);
    // 4000000000 exceeds a signed 32-bit integer, which checks that ServerId is read as unsigned.
    Server->WriteInteger(QStringLiteral("ServerId"), 4000000000LL);
    Server->WriteStr(QStringLiteral("ServerName"), QStringLiteral("Brno"));
    Server->WriteStr(QStringLiteral("ServerVersion"), QStringLiteral("4.10"));
    Server->WriteInteger(QStringLiteral("Establish"), 17);
    Server->WriteDateTime(QStringLiteral("EstablishTime"), TDateTime(45000.5));
    Server->WriteInteger(QStringLiteral("LastAction"), 123456);
    TLogCount Errors;
    // The log count is cleared before Add, so its total reads back as exactly 3.
    Errors.Null();
    Errors.Add(3);
    Errors.Write(*Server, QStringLiteral("Errors"));
    Server->WriteDateTime(QStringLiteral("LastPink"), TDateTime(45999.75));
    Server->WriteInteger(QStringLiteral("ConnectPingInterval"), 30);
    Server->WriteStr(QStringLiteral("Comment"), QStringLiteral("pobočka"));
    Server->WriteDateTime(QStringLiteral("ConnectTime"), TDateTime(45999.5));
    Server->WriteInteger(QStringLiteral("ConnectCount"), 2);
    // This second server has only a name, which shows that a missing Mode reads as smClient.
    Answer->Write(QStringLiteral("Server"), Variant())
        ->WriteStr(QStringLiteral("ServerName"), QStringLiteral("Ostrava"));

    // The declaration is put before the saved tree so that Root parses a whole document.
    const auto Read = Root(QStringLiteral("<?xml version=\"1.0\"?>") + Answer->SaveToXml());
    EXPECT_EQ(SyncServerTimeFromXml(Read.get()), TDateTime(46000.25));
    TSyncServersInfo Servers = SyncProjectServersFromXml(Read.get());
    ASSERT_EQ(Servers.size(), 2U);
    EXPECT_EQ(Servers[0].Mode, smSingle);
    EXPECT_EQ(Servers[0].ServerId, 4000000000U);
    EXPECT_EQ(Servers[0].ServerName, QStringLiteral("Brno"));
    EXPECT_EQ(Servers[0].ServerVersion, QStringLiteral("4.10"));
    EXPECT_EQ(Servers[0].Establish, 17);
    EXPECT_EQ(Servers[0].EstablishTime, TDateTime(45000.5));
    EXPECT_EQ(Servers[0].LastAction, 123456);
    EXPECT_EQ(Servers[0].Errors.TotalCount(), 3);
    // Warnings were never written, so their total reads as zero.
    EXPECT_EQ(Servers[0].Warnings.TotalCount(), 0);
    EXPECT_EQ(Servers[0].LastPink, TDateTime(45999.75));
    EXPECT_EQ(Servers[0].ConnectPingInterval, 30);
    EXPECT_EQ(Servers[0].Comment, QStringLiteral("pobočka"));
    EXPECT_EQ(Servers[0].ConnectTime, TDateTime(45999.5));
    EXPECT_EQ(Servers[0].ConnectCount, 2);
    EXPECT_EQ(Servers[1].Mode, smClient);
    EXPECT_EQ(Servers[1].ServerName, QStringLiteral("Ostrava"));
    // A null node gives no servers and a zero TDateTime.
    EXPECT_TRUE(SyncProjectServersFromXml(nullptr).empty());
    EXPECT_EQ(SyncServerTimeFromXml(nullptr), TDateTime());
    SetNowFunction(nullptr);
}

TEST(SyncCodecs, ProjectStatReadsEveryCounterAndDefaultsToZero)
{
    // Values are given as texts with ISO dates. Income lies above the 32-bit range and Outcome is
    // negative, which shows that both are read as signed 64-bit numbers.
    const auto Answer = Element({{"StartTime", "2025-03-01T08:00:00"},
        {"LastSyncTime", "2025-03-02T09:30:00"}, {"ActionCount", "1"}, {"ActionPartCount", "2"},
        {"RequestWaitingCount", "3"}, {"RequestWaitingPartCount", "4"},
        {"RequestSendCount", "5"}, {"RequestSendPartCount", "6"}, {"MsgCount", "7"},
        {"Income", "9000000000"}, {"Outcome", "-1"}, {"LastTime", "2025-03-02T10:00:00"}});
    const TSyncProjectStat Stat = SyncProjectStatFromXml(Answer.get());
    EXPECT_EQ(Stat.StartTime, EncodeDateTime(2025, 3, 1, 8, 0, 0, 0));
    EXPECT_EQ(Stat.LastSyncTime, EncodeDateTime(2025, 3, 2, 9, 30, 0, 0));
    EXPECT_EQ(Stat.LastTime, EncodeDateTime(2025, 3, 2, 10, 0, 0, 0));
    EXPECT_EQ((std::vector<int> {Stat.ActionCount, Stat.ActionPartCount, Stat.RequestWaitingCount,
                  Stat.RequestWaitingPartCount, Stat.RequestSendCount, Stat.RequestSendPartCount,
                  Stat.MsgCount}),
        (std::vector<int> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Stat.Income, 9000000000LL);
    EXPECT_EQ(Stat.Outcome, -1);
    // A null node gives a stat with every member at its default.
    EXPECT_EQ(SyncProjectStatFromXml(nullptr), TSyncProjectStat {});
    // 99999999999 does not fit the int counter, so the read throws rather than wrapping.
    EXPECT_THROW(SyncProjectStatFromXml(Element({{"ActionCount", "99999999999"}}).get()), EAnswerField);
}

TEST(SyncCodecs, ServerListTakesTheIdentifierAndNameFromTheirPlacesInServerId)
{
    struct TCase
    {
        const char* ServerId;
        std::uint32_t Id;
        const char* Name;
    };
    // Server_Id is read by position: three leading characters, ten digits as the identifier, one
    // separator character, then the name. A shorter text leaves the missing parts 0 or empty.
    // Digits beyond the 32-bit unsigned range, a sign or letters give identifier 0, while the name
    // is still taken.
    const TCase Cases[] = {
        {"SRV0000000012-Praha centrum", 12, "Praha centrum"},
        {"SRV0000000012", 12, ""},
        {"SRV4294967295 Max", 4294967295U, "Max"},
        {"AB", 0, ""},
        {"", 0, ""},
        // An identifier that is no number of a server is 0.
        {"SRV9999999999 Víc než kardinál", 0, "Víc než kardinál"},
        {"SRV-000000005 Záporný", 0, "Záporný"},
        {"SRVabcdefghij Jméno", 0, "Jméno"},
    };
    auto Answer = TXmlNode::Create(QStringLiteral("ServerList"));
    for (const TCase& Case : Cases) {
        auto Server = Answer->Write(QStringLiteral("Server"), Variant());
        Server->WriteStr(QStringLiteral("Server_Id"), QString::fromUtf8(Case.ServerId));
        Server->WriteStr(QStringLiteral("customer_name"), QStringLiteral("Vlastník"));
        // comment gets the raw Server_Id, so the expected record can show that the text was copied
        // unchanged into its last field.
        Server->WriteStr(QStringLiteral("comment"), QString::fromUtf8(Case.ServerId));
    }
    const TSyncServerLicences Licences = SyncServerLicencesFromXml(Answer.get());
    ASSERT_EQ(Licences.size(), std::size(Cases));
    for (std::size_t Index = 0; Index < std::size(Cases); ++Index) {
        const TCase& Case = Cases[Index];
        // The expected record holds the identifier, the name, an empty third field (no element is
        // written for it), customer_name and comment.
        EXPECT_EQ(Licences[Index],
            (TSyncServerLicence {Case.Id, QString::fromUtf8(Case.Name), QString(),
                QStringLiteral("Vlastník"), QString::fromUtf8(Case.ServerId)}))
            << Case.ServerId;
    }
    EXPECT_TRUE(SyncServerLicencesFromXml(nullptr).empty());
}

TEST(SyncCodecs, ProjectRowKeepsStateAndModeNumbersForTheRangeCheckedLookups)
{
    SetNowFunction([] { return TDateTime(46000.5); });
    // State 9 has no entry in the state table but is kept as a number, and SyncStateImage gives -1
    // for it.
    auto Project = Element({{"ProjectName", "Vodovody"}, {"Mode", "1"}, {"State", "9"},
        {"StateMsg", "neznámý"}, {"TimeMsg", "5 min"}, {"StatActionCount", "10"},
        {"StatRequestWaitingCount", "11"}, {"StatRequestSendCount", "12"},
        {"Income", "2048"}, {"Outcome", "5000000000"}, {"Comment", "pozn."}});
    TLogCount Warnings;
    Warnings.Null();
    Warnings.Add(4);
    // Warnings are written by TLogCount in its own layout, so the row reads exactly what a log
    // count produces.
    Warnings.Write(*Project, QStringLiteral("Warnings"));
    TSyncProjectRow Row = SyncProjectRowFromXml(Project.get());
    EXPECT_EQ(Row.ProjectName, QStringLiteral("Vodovody"));
    // Mode 1 reads as pmServer.
    EXPECT_EQ(Row.Mode, pmServer);
    EXPECT_EQ(Row.State, 9);
    EXPECT_EQ(SyncStateImage(Row.State), -1);
    EXPECT_EQ(Row.StateMsg, QStringLiteral("neznámý"));
    EXPECT_EQ(Row.TimeMsg, QStringLiteral("5 min"));
    EXPECT_EQ(Row.StatActionCount, 10);
    EXPECT_EQ(Row.StatRequestWaitingCount, 11);
    EXPECT_EQ(Row.StatRequestSendCount, 12);
    EXPECT_EQ(Row.Warnings.TotalCount(), 4);
    EXPECT_EQ(Row.Errors.TotalCount(), 0);
    EXPECT_EQ(Row.Income, 2048);
    // An Outcome above 32 bits is kept whole.
    EXPECT_EQ(Row.Outcome, 5000000000LL);
    EXPECT_EQ(Row.Comment, QStringLiteral("pozn."));
    // A number beyond a byte is no state at all, neither a wrapped one (256 is not "stopped") nor
    // the default: the row is refused.
    for (const auto& Field : {std::pair {"State", "257"}, std::pair {"Mode", "-1"}, std::pair {"Income", "x"}}) {
        SCOPED_TRACE(Field.first);
        EXPECT_THROW(SyncProjectRowFromXml(Element({Field}).get()), EAnswerField);
    }
    // A null node gives a row with an empty name.
    EXPECT_EQ(SyncProjectRowFromXml(nullptr).ProjectName, QString());
    SetNowFunction(nullptr);
}

TEST(SyncCodecs, BrokenAnswerIsAClearErrorWithoutTheAnswersText)
{
    // The document breaks off inside Port. The error must say the answer is no valid XML document
    // without quoting any of its text.
    try {
        Root(QStringLiteral("<?xml version=\"1.0\"?><SyncCommonCfg><Port>tajné"));
        FAIL() << "no error";
    } catch (const Exception& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("není platný dokument XML")));
        EXPECT_FALSE(Error.Message().contains(QStringLiteral("tajné")));
    }
    // An empty answer is no settings to edit, though it is an empty document.
    EXPECT_THROW(EditedAnswerRoot(QString(), QStringLiteral("SyncCommonGetCfg")), Exception);
    EXPECT_EQ(Root(QString())->GetChildCount(), 0);
}

}  // namespace

// Each list of the synchronisation is read up to its bound; one item more refuses the list with
// a message that names it and its bound.
TEST(SyncCodecs, EveryListIsReadUpToItsBoundAndRefusedPastIt)
{
    // Servers and licences are both read from Server items and share kSyncServerListBound, while
    // tables have their own bound. Read wraps each reader so that it returns only the count.
    const struct
    {
        const char* Name;
        const char* Root;
        const char* Item;
        const TListBound& Bound;
        std::function<qsizetype(const IXmlNode*)> Read;
        const char* Told;
    } Cases[] = {
        {"servers", "Servers", "Server", kSyncServerListBound,
            [](const IXmlNode* Node) { return qsizetype(SyncProjectServersFromXml(Node).size()); },
            "Seznam serverů synchronizace je příliš velký: má více než 20 000 serverů."},
        {"licences", "Servers", "Server", kSyncServerListBound,
            [](const IXmlNode* Node) { return qsizetype(SyncServerLicencesFromXml(Node).size()); },
            "Seznam serverů synchronizace je příliš velký: má více než 20 000 serverů."},
        {"tables", "ProjectTables", "Table", kSyncTableListBound,
            [](const IXmlNode* Node) { return qsizetype(SyncProjectTablesFromXml(Node).size()); },
            "Seznam tabulek synchronizace je příliš velký: má více než 20 000 tabulek."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Builds a root holding Count empty item elements; for example, Count 2 for tables gives
        // ProjectTables with two empty Table elements.
        const auto Document = [&Case](int Count) {
            return Root(QStringLiteral("<?xml version=\"1.0\"?><%1>%2</%1>")
                            .arg(QLatin1String(Case.Root), QStringLiteral("<%1/>").arg(QLatin1String(Case.Item)).repeated(Count)));
        };
        // Exactly Limit items are all read.
        EXPECT_EQ(Case.Read(Document(Case.Bound.Limit).get()), Case.Bound.Limit);
        try {
            // One item past the limit must throw EListTooLarge; reaching the next line means the
            // list was taken.
            Case.Read(Document(Case.Bound.Limit + 1).get());
            ADD_FAILURE() << "taken";
        } catch (const EListTooLarge& Error) {
            // The message is compared whole, the bound included as written.
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Told));
        }
    }
}
