/*
 * Tests the XML codecs of an update project: its configuration, its file table, and the captions
 * and image numbers of its enumerations. The configuration tests write a sample under each root
 * name, parse the text back through Root, and check the child order, the textual form of chosen
 * values and full equality after reading. Further tests feed hand-built elements through Element
 * to pin down defaults for absent children, case-insensitive child names and list trimming. They
 * also check that values a field cannot hold raise EAnswerField instead of falling back to a
 * default.
 */
#include "pages/update/UpdateCodecs.h"

#include "console/soap/AnswerFields.h"
#include "foundation/DateTime.h"
#include "tests/pages/shared/CodecTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fields are set away from their defaults (port 9100 against 8407, ping 600 against 900,
// aimImmediately against aimTime), and the texts carry "<", "&" and non-ASCII letters, so a round
// trip that dropped a field, an escape or an accent fails the equality below.
TUpdateProjectCfg SampleCfg()
{
    TUpdateProjectCfg Cfg;
    Cfg.Active = true;
    Cfg.Mode = TUpdateProjectMode::pmServer;
    Cfg.ProjectName = QStringLiteral("Aktualizace <města> & okolí");
    // 3000000000 lies above 2147483647, so it catches a hash written or read as a signed 32-bit
    // number.
    Cfg.HPassword = 3000000000U;
    Cfg.WorkDatabaseName = QStringLiteral("UpdateWork");
    Cfg.ServerUpdating = QStringLiteral("ano");
    Cfg.ActualVersion = 12;
    Cfg.ActualVersionDateTime = EncodeDateTime(2024, 3, 18, 14, 25, 7, 0);
    Cfg.ActualVersionComment = QStringLiteral("oprava tisku");
    Cfg.UploadVersion = 13;
    Cfg.UploadVersionDateTime = EncodeDateTime(2024, 4, 1, 8, 0, 0, 0);
    Cfg.UploadVersionComment = QStringLiteral("nové mapy");
    Cfg.UploadFiles = {QStringLiteral("a.exe"), QStringLiteral("b.dll")};
    Cfg.UploadDeleteFiles = {QStringLiteral("old.dll")};
    Cfg.ConnectPingInterval = 600;
    Cfg.ConnectAddress = QStringLiteral("update.example.cz");
    Cfg.ConnectPort = 9100;
    Cfg.ConnectTimeout = TUpdateTimeout::ttSlow;
    Cfg.AutoInstallMode = TUpdateAutoInstallMode::aimImmediately;
    Cfg.AutoInstallTime = EncodeTime(23, 30, 0, 0);
    // Two entries give two ProxyPath children, each holding a Proxy and a Path child.
    Cfg.ProxyPaths = {{QStringLiteral("BIN"), QStringLiteral("C:\\Lumerix\\bin")},
        {QStringLiteral("MAPY"), QStringLiteral("D:\\data\\mapy")}};
    Cfg.Comment = QStringLiteral("pozn.");
    return Cfg;
}

TEST(UpdateCodecs, ProjectCfgRoundTripsInWritingOrder)
{
    const TUpdateProjectCfg Cfg = SampleCfg();
    // Both roots carry the same body; only the root element's name differs.
    for (const QString& RootName : {kUpdateProjectAddRoot, kUpdateProjectCfgRoot}) {
        const auto Read = Root(UpdateProjectCfgText(Cfg, RootName));
        EXPECT_EQ(Read->GetName(), RootName);
        // The order is fixed: one ProxyPath child per proxy entry, 23 children here, with the
        // first ProxyPath at index 20 (Active 0 through AutoInstallTime 19).
        EXPECT_EQ(ChildNames(*Read),
            QStringList({"Active", "Mode", "ProjectName", "HPassword", "WorkDatabaseName",
                "ServerUpdating", "ActualVersion", "ActualVersionDateTime", "ActualVersionComment",
                "UploadVersion", "UploadVersionDateTime", "UploadVersionComment", "UploadFiles",
                "UploadDeleteFiles", "ConnectPingInterval", "ConnectAddress", "ConnectPort",
                "ConnectTimeout", "AutoInstallMode", "AutoInstallTime", "ProxyPath", "ProxyPath",
                "Comment"}));
        // The hash above 2147483647 goes as its unsigned value; lists joined by ";".
        EXPECT_EQ(
            Read->ReadStr(QStringLiteral("HPassword"), 0, QString()), QStringLiteral("3000000000"));
        EXPECT_EQ(Read->ReadStr(QStringLiteral("UploadFiles"), 0, QString()),
            QStringLiteral("a.exe;b.dll"));
        // Index 20 is the first ProxyPath from the list above; its Proxy comes before its Path.
        EXPECT_EQ(ChildNames(*Read->GetChildNodes(20)), QStringList({"Proxy", "Path"}));
        // Full struct equality shows that reading inverts writing for every field the operator
        // compares.
        EXPECT_EQ(UpdateProjectCfgFromXml(Read.get()), Cfg);
    }
}

TEST(UpdateCodecs, MidnightAndEmptyListsComeBackAsWritten)
{
    // A zero time, empty lists and pmClient must come back as written, not be replaced by defaults
    // such as the 2:00 install time.
    TUpdateProjectCfg Cfg = SampleCfg();
    Cfg.AutoInstallTime = TDateTime();
    Cfg.UploadFiles.clear();
    Cfg.ProxyPaths.clear();
    Cfg.Mode = TUpdateProjectMode::pmClient;
    EXPECT_EQ(
        UpdateProjectCfgFromXml(Root(UpdateProjectCfgText(Cfg, kUpdateProjectCfgRoot)).get()), Cfg);
}

TEST(UpdateCodecs, ProjectCfgDefaultsForMissingAndHostileChildren)
{
    // A null node and an element without children both read as the default configuration.
    EXPECT_EQ(UpdateProjectCfgFromXml(nullptr), UpdateProjectCfgDefault);
    EXPECT_EQ(UpdateProjectCfgFromXml(Element({}).get()), UpdateProjectCfgDefault);
    EXPECT_EQ(UpdateProjectCfgDefault.ConnectPort, 8407);
    EXPECT_EQ(UpdateProjectCfgDefault.AutoInstallTime, EncodeTime(2, 0, 0, 0));
    EXPECT_EQ(UpdateProjectCfgDefault.ConnectPingInterval, 900);
    EXPECT_EQ(UpdateProjectCfgDefault.AutoInstallMode, TUpdateAutoInstallMode::aimTime);

    // Enumerations beyond their values are kept, for the dialog to show and give back.
    const TUpdateProjectCfg Read = UpdateProjectCfgFromXml(Element(
        {{"mode", "2"}, {"ConnectTimeout", "3"}, {"AutoInstallMode", "255"}, {"uploadfiles", " a.exe ; b.dll;"},
            {"UploadDeleteFiles", "   "}})
            .get());
    // The lower-case "mode" and "uploadfiles" still reach their fields, so child names match
    // regardless of case; mode 2 lies past the two modes that have pictures, yet it is kept as
    // read.
    EXPECT_EQ(Read.Mode, TUpdateProjectMode(2));
    EXPECT_EQ(Read.ConnectTimeout, TUpdateTimeout(3));
    EXPECT_EQ(Read.AutoInstallMode, TUpdateAutoInstallMode(255));
    // The text is split on ";" and each item is trimmed; the trailing ";" yields a third, empty
    // item, which is kept.
    EXPECT_EQ(Read.UploadFiles, QStringList({"a.exe", "b.dll", ""}));
    // A value of blanks only gives an empty list, not one empty item.
    EXPECT_TRUE(Read.UploadDeleteFiles.isEmpty());
    // A value its field cannot hold is never read as the default.
    const std::pair<const char*, const char*> Refused[] = {{"ConnectPort", "70000"}, {"AutoInstallMode", "-1"},
        {"HPassword", "4294967296"}, {"ActualVersion", "x"}, {"ConnectPingInterval", "3000000000"}, {"Active", "ano"}};
    // Each pair stands alone in a node: 70000 is above 65535, -1 is negative, 4294967296 is one
    // past the unsigned 32-bit maximum, "x" is no number, 3000000000 is above the signed 32-bit
    // maximum, and "ano" is no boolean.
    for (const auto& [Name, Value] : Refused) {
        SCOPED_TRACE(Name);
        EXPECT_THROW(UpdateProjectCfgFromXml(Element({{Name, Value}}).get()), EAnswerField);
    }
}

TEST(UpdateCodecs, ProxyPathsWithoutPathReadAsEmptyPaths)
{
    // Neither ProxyPath child has children of its own; only the first then gets a Proxy.
    const auto Node = Element({{"ProxyPath", ""}, {"ProxyPath", ""}});
    Node->GetChildNodes(0)->WriteStr(QStringLiteral("Proxy"), QStringLiteral("BIN"));
    const TUpdateProjectCfg Read = UpdateProjectCfgFromXml(Node.get());
    // A missing Path reads as an empty string, and an entry with neither child reads as an empty
    // pair; neither entry is dropped.
    EXPECT_EQ(Read.ProxyPaths, (TProxyPaths {{QStringLiteral("BIN"), QString()}, {}}));
}

TEST(UpdateCodecs, FileTableRoundTripsWithTheSizeInSize)
{
    // A size of 5000000000 needs 64 bits, the first Crc lies above the signed 32-bit maximum, a
    // leap day checks the date part, and the deleted row carries zeros.
    const TUpdateRecs Recs = {
        {7, QStringLiteral("BIN"), QStringLiteral("lumerix.exe"), false, 5000000000LL, 0xFEDCBA98U,
            EncodeDateTime(2024, 2, 29, 23, 59, 59, 0)},
        {8, QStringLiteral("BIN"), QStringLiteral("starý.dll"), true, 0, 0, TDateTime()},
        {9, QStringLiteral("MAPY"), QStringLiteral("praha.grf"), false, 524288, 0x024A0126U,
            EncodeDateTime(2023, 1, 1, 0, 0, 1, 0)},
    };
    const auto Read = Root(UpdateProjectFilesText(Recs));
    // Each row writes its seven children in this fixed order.
    EXPECT_EQ(ChildNames(*Read->GetChildNodes(0)),
        QStringList({"Id", "Proxy", "FileName", "Delete", "Size", "Crc", "DateTime"}));
    EXPECT_EQ(UpdateProjectFilesFromXml(Read.get()), Recs);
    // A null node gives no rows.
    EXPECT_TRUE(UpdateProjectFilesFromXml(nullptr).empty());
}

TEST(UpdateCodecs, FileRowsOfOtherShapesAndHostileValues)
{
    // "Table" and "table" both count as rows and "Other" is skipped, so the five children give
    // four rows: children 0, 1, 3 and 4 become rows 0 to 3.
    const auto Node = Element({{"Table", ""}, {"table", ""}, {"Other", ""}, {"Table", ""}, {"Table", ""}});
    // A row that carries its size in "Name" only.
    Node->GetChildNodes(0)->WriteStr(QStringLiteral("Name"), QStringLiteral("1234"));
    // A "Name" that is no size gives 0.
    Node->GetChildNodes(4)->WriteStr(QStringLiteral("Name"), QStringLiteral("app.dll"));
    // "Size" wins over "Name".
    const auto Sized = Node->GetChildNodes(1);
    Sized->WriteStr(QStringLiteral("Name"), QStringLiteral("99"));
    Sized->WriteStr(QStringLiteral("Size"), QStringLiteral("5"));
    Sized->WriteStr(QStringLiteral("Delete"), QStringLiteral("true"));
    const TUpdateRecs Recs = UpdateProjectFilesFromXml(Node.get());
    ASSERT_EQ(Recs.size(), 4U);
    // Child 0 has only a "Name" holding a number, which becomes the size.
    EXPECT_EQ(Recs[0].Size, 1234);
    // Size 5 wins over Name 99, and "true" reads as Delete.
    EXPECT_EQ(Recs[1], (TUpdateRec {0, {}, {}, true, 5, 0, {}}));
    EXPECT_EQ(Recs[2], TUpdateRec {});
    // Child 4 has a "Name" that is not a number, so it reads as an all-default row with size 0.
    EXPECT_EQ(Recs[3], TUpdateRec {});
    // A value out of its range is refused, a negative size among them.
    const std::pair<const char*, const char*> Refused[]
        = {{"Size", "-5"}, {"Id", "3000000000"}, {"Crc", "-1"}, {"Delete", "snad"}};
    for (const auto& [Name, Value] : Refused) {
        SCOPED_TRACE(Name);
        const auto Rows = Element({{"Table", ""}});
        Rows->GetChildNodes(0)->WriteStr(QString::fromLatin1(Name), QString::fromLatin1(Value));
        EXPECT_THROW(UpdateProjectFilesFromXml(Rows.get()), EAnswerField);
    }
}

TEST(UpdateCodecs, CaptionsAndRangeCheckedPictures)
{
    // A caption is taken by the enumeration's number; a number past the known states gives the
    // number in parentheses, as (6) here.
    EXPECT_EQ(UpdateProjectModeCaption(0), QStringLiteral("klient"));
    EXPECT_EQ(UpdateTimeoutCaption(1), QStringLiteral("normální"));
    EXPECT_EQ(UpdateStateCaption(5), QStringLiteral("varování"));
    EXPECT_EQ(UpdateStateCaption(6), QStringLiteral("(6)"));
    // Picture lookups check the range: -1 and mode 2 both give -1 instead of reading out of
    // bounds.
    EXPECT_EQ(UpdateStateImage(2), 29);
    EXPECT_EQ(UpdateStateImage(-1), -1);
    EXPECT_EQ(UpdateProjectModeImage(1), 503);
    EXPECT_EQ(UpdateProjectModeImage(2), -1);
}

}  // namespace
