/*
 * Checks the XML codecs of transfer projects. A configuration is written by
 * TransferProjectCfgText, parsed back with Root and read with TransferProjectCfgFromXml, and it
 * must match the original both in value and in element order. The reading tests cover a null node,
 * an empty element, loosely spelled lists and out-of-range numbers. They also cover the readers
 * for project statistics and list rows, and the picture and caption lookups at and past the ends
 * of their ranges.
 */
#include "pages/transfer/TransferCodecs.h"

#include "foundation/DateTime.h"
#include "tests/pages/shared/CodecTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Presets ProjectName so a test can tell two cases apart: a null node leaves the configuration as
// it came in, while an empty element resets every field to TransferProjectCfgDefault.
TTransferProjectCfg ReadCfg(const IXmlNode* Node)
{
    TTransferProjectCfg Cfg;
    Cfg.ProjectName = QStringLiteral("před čtením");
    TransferProjectCfgFromXml(Node, Cfg);
    return Cfg;
}

// Gives each field a value of its own, so a field lost on the round trip shows up in the final
// equality check.
TTransferProjectCfg SampleCfg()
{
    TTransferProjectCfg Cfg;
    Cfg.ProjectName = QStringLiteral("Přenos <1>");
    Cfg.Active = true;
    Cfg.Mode = TTransferProjectMode::pmServer;
    Cfg.HPassword = 7260719;
    Cfg.DatabaseName = QStringLiteral("Data");
    Cfg.Tables = {QStringLiteral("A"), QStringLiteral("B")};
    Cfg.ConnectAddress = QStringLiteral("partner.example.cz");
    Cfg.ConnectPort = 9000;
    Cfg.ConnectTimeout = TTransferTimeout::ttQuick;
    Cfg.ConnectMode = TTransferConnectMode::cmAtTime;
    Cfg.ConnectInterval = 600;
    Cfg.ConnectTime = EncodeTime(23, 15, 0, 0);
    Cfg.ConnectDays = {Monday, Sunday};
    Cfg.Comment = QStringLiteral("pozn.");
    return Cfg;
}

TEST(TransferCodecs, ProjectCfgRoundTripsInWritingOrder)
{
    const TTransferProjectCfg Cfg = SampleCfg();
    const auto Read = Root(TransferProjectCfgText(Cfg));
    EXPECT_EQ(Read->GetName(), QStringLiteral("SyncProjectCfg"));
    // The expected order is the order the writer emits, not the order the fields are set above;
    // for example, ConnectTimeout comes after ConnectTime, not next to ConnectPort.
    EXPECT_EQ(ChildNames(*Read),
        QStringList({"ProjectName", "Active", "Mode", "HPassword", "DatabaseName", "Tables",
            "ConnectAddress", "ConnectPort", "ConnectMode", "ConnectInterval", "ConnectTime",
            "ConnectTimeout", "ConnectDays", "Comment"}));
    EXPECT_EQ(Read->ReadStr(QStringLiteral("Tables"), 0, QString()), QStringLiteral("A,B"));
    // Days are written as lowercase Czech abbreviations joined by a comma and a space: Monday as
    // po, Sunday as ne.
    EXPECT_EQ(Read->ReadStr(QStringLiteral("ConnectDays"), 0, QString()), QStringLiteral("po, ne"));
    // A time of day is written as a full date-time on the zero day 1899-12-30, so only the prefix
    // is compared and any suffix after the seconds is left open.
    EXPECT_TRUE(Read->ReadStr(QStringLiteral("ConnectTime"), 0, QString())
                    .startsWith(QStringLiteral("1899-12-30T23:15:00")));
    EXPECT_EQ(ReadCfg(Read.get()), Cfg);
}

TEST(TransferCodecs, MidnightAndNoDaysComeBackAsWritten)
{
    TTransferProjectCfg Cfg = SampleCfg();
    // A zero TDateTime is midnight and is written as an empty element; reading it must give back
    // midnight and no days, not the 2:00 and all-days defaults.
    Cfg.ConnectTime = TDateTime();
    Cfg.ConnectDays = TCzDays();
    Cfg.Tables.clear();
    const auto Read = Root(TransferProjectCfgText(Cfg));
    EXPECT_EQ(Read->ReadStr(QStringLiteral("ConnectTime"), 0, QStringLiteral("?")), QString());
    EXPECT_EQ(ReadCfg(Read.get()), Cfg);
}

TEST(TransferCodecs, ProjectCfgReadingDefaultsAndLenientLists)
{
    TTransferProjectCfg Unchanged;
    Unchanged.ProjectName = QStringLiteral("před čtením");
    // A null node changes nothing, while an empty element makes every missing value take its
    // default, such as all days and 2:00.
    EXPECT_EQ(ReadCfg(nullptr), Unchanged);
    EXPECT_EQ(ReadCfg(Element({}).get()), TransferProjectCfgDefault);
    EXPECT_EQ(TransferProjectCfgDefault.ConnectDays, TCzDays::All());
    EXPECT_EQ(TransferProjectCfgDefault.ConnectTime, EncodeTime(2, 0, 0, 0));

    // Element names match regardless of case, list items are trimmed and unknown day names
    // skipped; Mode 300, port -1, a non-numeric interval and 4294967296 (one past the 32-bit
    // unsigned range) fall back to pmClient, 8406, 3600 and 0.
    const TTransferProjectCfg Read = ReadCfg(Element({{"tables", " A , B,C "},
        {"ConnectDays", " PO,xx, ne ,St"}, {"Mode", "300"}, {"ConnectPort", "-1"},
        {"ConnectInterval", "x"}, {"HPassword", "4294967296"}, {"ConnectMode", "2"}})
                                                   .get());
    EXPECT_EQ(Read.Tables, QStringList({"A", "B", "C"}));
    EXPECT_EQ(Read.ConnectDays, (TCzDays {Monday, Wednesday, Sunday}));
    EXPECT_EQ(Read.Mode, TTransferProjectMode::pmClient);
    EXPECT_EQ(Read.ConnectPort, 8406);
    EXPECT_EQ(Read.ConnectInterval, 3600);
    EXPECT_EQ(Read.HPassword, 0U);
    EXPECT_EQ(Read.ConnectMode, TTransferConnectMode::cmAtTime);
    // A list of blanks only reads as no tables, not as one empty name.
    EXPECT_TRUE(ReadCfg(Element({{"Tables", "  "}}).get()).Tables.isEmpty());
}

TEST(TransferCodecs, StatReadsLastTimeAsADate)
{
    // Income takes a value past 32 bits, while LastTime keeps only its date, with the time of day
    // and the zone offset dropped.
    const TTransferProjectStat Stat = TransferProjectStatFromXml(Element({{"MsgCount", "5"},
        {"Income", "9000000000"}, {"Outcome", "12"}, {"LastTime", "2025-06-30T17:45:10+02:00"}})
                                                                   .get());
    EXPECT_EQ(Stat, (TTransferProjectStat {5, 9000000000LL, 12, EncodeDateTime(2025, 6, 30, 0, 0, 0, 0)}));
    EXPECT_EQ(TransferProjectStatFromXml(nullptr), TTransferProjectStat {});
    // A MsgCount past the 32-bit signed range gives the same empty statistics as a null node.
    EXPECT_EQ(TransferProjectStatFromXml(Element({{"MsgCount", "3000000000"}}).get()),
        TTransferProjectStat {});
}

TEST(TransferCodecs, ProjectRowAndRangeCheckedPictures)
{
    // Unlike the statistics above, the row reads an Outcome of 5000000000 as 0.
    const TTransferProjectRow Row = TransferProjectRowFromXml(
        Element({{"ProjectName", "P"}, {"Mode", "1"}, {"Active", "true"}, {"State", "7"},
            {"StateMsg", "?"}, {"ClientLastConnect", "2025-01-02T03:04:05"},
            {"Income", "1024"}, {"Outcome", "5000000000"}})
            .get());
    EXPECT_EQ(Row, (TTransferProjectRow {QStringLiteral("P"), 1, true, 7, QStringLiteral("?"),
                       EncodeDateTime(2025, 1, 2, 3, 4, 5, 0), 1024, 0}));
    // State 7 and mode 2 lie outside the picture tables and give -1, and timeout 3 has no caption
    // of its own, so it shows as its number in parentheses.
    EXPECT_EQ(TransferStateImage(Row.State), -1);
    EXPECT_EQ(TransferStateImage(1), 202);
    EXPECT_EQ(TransferProjectModeImage(Row.Mode), 503);
    EXPECT_EQ(TransferProjectModeImage(2), -1);
    EXPECT_EQ(TransferConnectModeCaption(0), QStringLiteral("Připojit pouze ručně"));
    EXPECT_EQ(TransferTimeoutCaption(3), QStringLiteral("(3)"));
}

}  // namespace
