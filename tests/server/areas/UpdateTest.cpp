#include "tests/server/areas/Update.h"

#include "foundation/Base64.h"
#include "foundation/Hashes.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

namespace {

using UpdateArea = TSampleServerTest;

const QString kProject = QStringLiteral("MESTO_PROGRAMY");

// One part as the console sends it: a zlib stream of the bytes in Base64.
QString PartText(const QByteArray& Bytes)
{
    return EncodeBinToText(qCompress(Bytes).mid(4));
}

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
    const std::uint32_t GoodCrc = Crc(Crc(0, First), Next);
    struct TCase
    {
        const char* Name;
        qint32 Part;
        QString Data;
        quint32 Crc;
    };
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

    // The size and the final checksum must match what arrived.
    EXPECT_THROW(
        FLumerix.UpdateFileAccept(FId, FAuth, kProject, Id, First.size(), GoodCrc, TDateTime()),
        ESoapFault);
    EXPECT_THROW(FLumerix.UpdateFileAccept(FId, FAuth, kProject, Id, First.size() + Next.size(),
                     Crc(0, First), TDateTime()),
        ESoapFault);
    FLumerix.UpdateFileAccept(
        FId, FAuth, kProject, Id, First.size() + Next.size(), GoodCrc, TDateTime());
    EXPECT_EQ(FServer.Edit(
                  [](TTestServerState& State) { return State.Update.FindFile(kProject, 4)->Data; }),
        First + Next);
}

TEST_F(UpdateArea, HeadsOnlyForPlainNamesOfServerProjects)
{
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
    EXPECT_TRUE(Held().Update.Projects[kProject].Uploads.empty());
}

TEST_F(UpdateArea, OnlyTheReleasePublishesAndAnUnfinishedUploadNeverDoes)
{
    const TTestUpdateProject Before = Held().Update.Projects[kProject];
    const qint32 Unfinished = FLumerix.UpdateFileAddHead(
        FId, FAuth, kProject, QStringLiteral("BIN"), QStringLiteral("novy.dll"));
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
    ASSERT_EQ(Project.Released.size(), 2U);
    EXPECT_TRUE(Project.Released[0].Rec.Delete);
    EXPECT_EQ(Project.Released[1].Rec.FileName, QStringLiteral("katastr.grf"));
    EXPECT_EQ(Project.Uploads.count(Unfinished), 1U);

    FLumerix.UpdateFileRemove(FId, FAuth, kProject, Unfinished);
    EXPECT_TRUE(Held().Update.Projects[kProject].Uploads.empty());
}

}  // namespace
