/*
 * Tests the update area through the sample-server fixture by calling the operations as a console
 * would and reading the held state back. The tests rely on the projects, files and log of the
 * sample state. They cover refused parts that leave an upload intact, plain-name checks on heads
 * and projects, and that only a release publishes. They also check configuration changes that keep
 * name and mode, and the log window of the state document.
 */
#include "tests/server/areas/Update.h"

#include "foundation/Base64.h"
#include "foundation/Hashes.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/UpdateCodecs.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

namespace {

using UpdateArea = TSampleServerTest;

const QString kProject = QStringLiteral("MESTO_PROGRAMY");

// One part as the console sends it: a zlib stream of the bytes in Base64.
QString PartText(const QByteArray& Bytes)
{
    // qCompress puts 4 bytes of length before its zlib stream; dropping them leaves the bare
    // stream that the server inflates.
    return EncodeBinToText(qCompress(Bytes).mid(4));
}

// The same chain as the server's, so Crc(Crc(0, A), B) is the checksum after parts A and B.
std::uint32_t Crc(std::uint32_t From, const QByteArray& Bytes)
{
    return Adler32Update(From, Bytes.constData(), int(Bytes.size()), 0);
}

TEST_F(UpdateArea, HostilePartsAreRefusedAndLeaveTheUploadAsItWas)
{
    const qint32 Id = FLumerix.UpdateFileAddHead(
        FId, FAuth, kProject, QStringLiteral("BIN"), QStringLiteral("a.dll"));
    const QByteArray First = QByteArrayLiteral("první část");
    QString Err;
    ASSERT_TRUE(FLumerix.UpdateFileAddPart(
        FId, FAuth, kProject, Id, 0, PartText(First), Crc(0, First), Err));

    const QByteArray Next = QByteArrayLiteral("druhá");
    const QString Good = PartText(Next);
    // The only checksum part 1 may carry: the chain through both parts, starting from 0.
    const std::uint32_t GoodCrc = Crc(Crc(0, First), Next);
    struct TCase
    {
        const char* Name;
        qint32 Part;
        QString Data;
        quint32 Crc;
    };
    // Each case breaks one rule. The empty part carries part 0's checksum under number 1, so the
    // retry shortcut does not apply. The oversized part compresses small enough to pass the text
    // limit and fails only in inflate.
    const TCase Cases[] = {
        {"part out of order", 2, Good, GoodCrc},
        {"checksum not chained", 1, Good, Crc(0, Next)},
        {"checksum from 1", 1, Good, Crc(Crc(1, First), Next)},
        {"no Base64", 1, QStringLiteral("eJx*"), GoodCrc},
        {"no zlib stream", 1, EncodeBinToText(Next), GoodCrc},
        {"bytes after the stream", 1, EncodeBinToText(qCompress(Next).mid(4) + "x"), GoodCrc},
        {"cut-off stream", 1, EncodeBinToText(qCompress(Next).mid(4).chopped(3)), GoodCrc},
        {"empty part", 1, QString(), Crc(0, First)},
        {"inflates beyond a part", 1, PartText(QByteArray(524289, 'x')),
            Crc(Crc(0, First), QByteArray(524289, 'x'))},
    };
    // Every refusal must leave the upload at part 1 with its chain intact, or the later steps
    // would fail.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Err.clear();
        EXPECT_FALSE(FLumerix.UpdateFileAddPart(
            FId, FAuth, kProject, Id, Case.Part, Case.Data, Case.Crc, Err));
        EXPECT_FALSE(Err.isEmpty());
    }
    // The part taken last, sent again, is not taken twice.
    EXPECT_TRUE(FLumerix.UpdateFileAddPart(
        FId, FAuth, kProject, Id, 0, PartText(First), Crc(0, First), Err));
    ASSERT_TRUE(FLumerix.UpdateFileAddPart(FId, FAuth, kProject, Id, 1, Good, GoodCrc, Err));

    // The size and the final checksum must match what arrived: neither less (a file grown
    // after its size was taken) nor more (a file cut short).
    EXPECT_THROW(
        FLumerix.UpdateFileAccept(FId, FAuth, kProject, Id, First.size(), GoodCrc, TDateTime()),
        ESoapFault);
    EXPECT_THROW(FLumerix.UpdateFileAccept(FId, FAuth, kProject, Id, First.size() + Next.size() + 1,
                     GoodCrc, TDateTime()),
        ESoapFault);
    EXPECT_THROW(FLumerix.UpdateFileAccept(FId, FAuth, kProject, Id, First.size() + Next.size(),
                     Crc(0, First), TDateTime()),
        ESoapFault);
    FLumerix.UpdateFileAccept(
        FId, FAuth, kProject, Id, First.size() + Next.size(), GoodCrc, TDateTime());
    // Id 4 because the sample's NextFileId is 4 and this was the first head.
    EXPECT_EQ(FServer.Edit(
                  [](TTestServerState& State) { return State.Update.FindFile(kProject, 4)->Data; }),
        First + Next);
}

TEST_F(UpdateArea, HeadsOnlyForPlainNamesOfServerProjects)
{
    // Path components, a drive prefix, an empty name and lengths one above each limit (121 and
    // 33).
    const std::pair<QString, QString> Refused[] = {
        {QStringLiteral("BIN"), QStringLiteral("../lumerix.exe")},
        {QStringLiteral("BIN"), QStringLiteral("C:\\a.dll")},
        {QStringLiteral("BIN"), QString()},
        {QStringLiteral("BIN"), QString(121, QLatin1Char('a'))},
        {QStringLiteral("A/B"), QStringLiteral("a.dll")},
        {QString(33, QLatin1Char('P')), QStringLiteral("a.dll")},
    };
    for (const auto& [Proxy, Name] : Refused) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_THROW(FLumerix.UpdateFileAddHead(FId, FAuth, kProject, Proxy, Name), ESoapFault);
    }
    EXPECT_THROW(FLumerix.UpdateFileAddHead(FId, FAuth, QStringLiteral("MESTO_KLIENT"),
                     QStringLiteral("BIN"), QStringLiteral("a.dll")),
        ESoapFault);
    // No refused head may leave an upload open.
    EXPECT_TRUE(Held().Update.Projects[kProject].Uploads.empty());
}

TEST_F(UpdateArea, OnlyTheReleasePublishesAndAnUnfinishedUploadNeverDoes)
{
    const TTestUpdateProject Before = Held().Update.Projects[kProject];
    const qint32 Unfinished = FLumerix.UpdateFileAddHead(
        FId, FAuth, kProject, QStringLiteral("BIN"), QStringLiteral("novy.dll"));
    // File 1 is only marked Delete, file 2 is dropped, and a second drop of file 2 is refused.
    FLumerix.UpdateFileRemove(FId, FAuth, kProject, 1);
    FLumerix.UpdateFileDelete(FId, FAuth, kProject, 2);
    EXPECT_THROW(FLumerix.UpdateFileDelete(FId, FAuth, kProject, 2), ESoapFault);
    TTestUpdateProject Project = Held().Update.Projects[kProject];
    EXPECT_EQ(Project.Released.size(), Before.Released.size());
    EXPECT_FALSE(Project.Released[0].Rec.Delete);
    EXPECT_FALSE(Project.Cfg.ServerUpdating.isEmpty());

    FLumerix.UpdateReleaseVersion(FId, FAuth, kProject, QStringLiteral("verze 4"));
    Project = Held().Update.Projects[kProject];
    EXPECT_EQ(Project.Cfg.ActualVersion, 4);
    EXPECT_EQ(Project.Cfg.ActualVersionComment, QStringLiteral("verze 4"));
    EXPECT_TRUE(Project.Cfg.ServerUpdating.isEmpty());
    // File 1 is kept with its Delete mark and file 3 unchanged, while file 2 no longer appears.
    ASSERT_EQ(Project.Released.size(), 2U);
    EXPECT_TRUE(Project.Released[0].Rec.Delete);
    EXPECT_EQ(Project.Released[1].Rec.FileName, QStringLiteral("katastr.grf"));
    // The unfinished upload survives the release untouched and can still be dropped afterwards.
    EXPECT_EQ(Project.Uploads.count(Unfinished), 1U);

    FLumerix.UpdateFileRemove(FId, FAuth, kProject, Unfinished);
    EXPECT_TRUE(Held().Update.Projects[kProject].Uploads.empty());
}

TEST_F(UpdateArea, ProjectsAreAddedOnlyWithSafeNewNamesAndKeepNameAndModeWhenChanged)
{
    TUpdateProjectCfg Cfg;
    Cfg.Mode = TUpdateProjectMode::pmServer;
    Cfg.WorkDatabaseName = QStringLiteral("UpdateMesto");
    // Empty, path-like, 33 characters long and already taken.
    for (const QString& Name : {QString(), QStringLiteral("../X"), QString(33, QLatin1Char('P')),
             QStringLiteral("MESTO_KLIENT")}) {
        Cfg.ProjectName = Name;
        EXPECT_THROW(FLumerix.UpdateProjectAdd(FId, FAuth, UpdateProjectCfgText(Cfg, kUpdateProjectAddRoot)),
            ESoapFault)
            << Name.toStdString();
    }
    Cfg.ProjectName = QStringLiteral("NOVY");
    Cfg.WorkDatabaseName.clear();
    EXPECT_THROW(FLumerix.UpdateProjectAdd(FId, FAuth, UpdateProjectCfgText(Cfg, kUpdateProjectAddRoot)), ESoapFault);
    EXPECT_THROW(FLumerix.UpdateProjectAdd(FId, FAuth, QStringLiteral("<a><b>")), ESoapFault);
    Cfg.WorkDatabaseName = QStringLiteral("UpdateMesto");
    FLumerix.UpdateProjectAdd(FId, FAuth, UpdateProjectCfgText(Cfg, kUpdateProjectAddRoot));

    TUpdateProjectCfg Changed = Cfg;
    // The changed name and mode must be ignored; only the comment is taken.
    Changed.ProjectName = QStringLiteral("JINY");
    Changed.Mode = TUpdateProjectMode::pmClient;
    Changed.Comment = QStringLiteral("poznámka");
    FLumerix.UpdateProjectSetCfg(FId, FAuth, QStringLiteral("NOVY"), UpdateProjectCfgText(Changed, kUpdateProjectCfgRoot));
    const TUpdateProjectCfg Stored = UpdateProjectCfgFromXml(
        AnswerRoot(FLumerix.UpdateProjectGetCfg(FId, FAuth, QStringLiteral("NOVY")), QStringLiteral("test")).get());
    EXPECT_EQ(Stored.ProjectName, QStringLiteral("NOVY"));
    EXPECT_EQ(Stored.Mode, TUpdateProjectMode::pmServer);
    EXPECT_EQ(Stored.Comment, QStringLiteral("poznámka"));

    FLumerix.UpdateProjectRemove(FId, FAuth, QStringLiteral("NOVY"));
    EXPECT_FALSE(Held().Update.Projects.contains(QStringLiteral("NOVY")));
    EXPECT_THROW(FLumerix.UpdateProjectRemove(FId, FAuth, QStringLiteral("NOVY")), ESoapFault);
}

TEST_F(UpdateArea, TheStateDocumentSendsTheLogFromTheLineAsked)
{
    const auto Root = AnswerRoot(FLumerix.UpdateInfo(FId, FAuth, 3), QStringLiteral("test"));
    EXPECT_EQ(ChildrenNamed(Root.get(), QStringLiteral("Project")).size(), 2U);
    const auto Lines = ChildrenNamed(Root.get(), QStringLiteral("log"));
    ASSERT_EQ(Lines.size(), 1U);
    EXPECT_TRUE(Lines[0]->GetValue().ToString().contains(QStringLiteral("verze 4")));
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("logline"), 0, -1), 3);
    FLumerix.UpdateInstallVersion(FId, FAuth, QStringLiteral("MESTO_KLIENT"));
    EXPECT_EQ(Held().Update.Projects[QStringLiteral("MESTO_KLIENT")].Cfg.ActualVersion, 4);
    // The installed version cleared UploadVersion, so a second install is refused.
    EXPECT_THROW(FLumerix.UpdateInstallVersion(FId, FAuth, QStringLiteral("MESTO_KLIENT")), ESoapFault);
}

}  // namespace
