/*
 * Exercises the portable operations on the seeded town application, reading answers back through
 * the console's XML and download-list codecs. The fixture wraps the upload calls for the town, and
 * AdlerOf computes the checksum a client would send. The upload test runs its refused cases in
 * order on one server, so some rely on the state the case before them left.
 */
#include "tests/server/areas/Portable.h"

#include "foundation/Base64.h"
#include "foundation/Hashes.h"
#include "foundation/Streams.h"
#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

#include <functional>

namespace {

class PortableSample : public TSampleServerTest
{
protected:
    const QString kTown = QStringLiteral("MESTO");

    // Read from a fresh copy of the held state on each call, so it shows the package as it stands
    // after the last operation.
    TTestApkPackage Package() { return Held().Portable.ByApplication.value(kTown).Package; }

    void Part(const QString& Name, const QByteArray& Bytes)
    {
        FLumerix.PortableApkPackageUploadPart(FId, FAuth, kTown, Name, EncodeBinToText(Bytes));
    }
    void Accept(const QString& Name, qint64 Size, quint32 Crc)
    {
        // Every accept sends version 7 and comment "c"; the final check of the upload test expects
        // that version.
        FLumerix.PortableApkPackageUploadAccept(FId, FAuth, kTown, Name, Size, Crc, 7, QStringLiteral("c"));
    }
};

std::uint32_t AdlerOf(const QByteArray& Bytes)
{
    // An empty array gives 1 without a call, matching the server's Adler32Of, whose loop does not
    // run for no bytes.
    return Bytes.isEmpty() ? 1 : Adler32Update(1, Bytes.constData(), int(Bytes.size()), 0);
}

}  // namespace

TEST_F(PortableSample, SettingsAndListReadBackThroughTheConsolesCodecs)
{
    const auto Xml = TXmlDocument::CreateFromXml(FLumerix.GetPortableAppSettings(FId, FAuth, kTown), false);
    const auto Root = Xml->GetDocumentElement();
    EXPECT_TRUE(Root->ReadBoolean(QStringLiteral("Active"), 0, false));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("ApkFileName"), 0, QString()), QStringLiteral("lumerix-mesto.apk"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("ApkVersion"), 0, QString()), QStringLiteral("41003"));

    const auto Stream = DecodeTextToNewIStream(FLumerix.GetPortableDownloadList(FId, FAuth, kTown));
    EXPECT_EQ(PortableDownloadListFromStream(Stream.get()), SamplePortableDownloadList());
    // The identifier differs from the seeded "MESTO" only in case, and the test expects a refusal.
    EXPECT_TRUE(FaultOf([&] { FLumerix.GetPortableDownloadList(FId, FAuth, QStringLiteral("mesto")); })
                    .contains(QStringLiteral("na serveru není")));
}

TEST_F(PortableSample, OnlyAnAcceptedWholeUploadReplacesThePackage)
{
    const TTestApkPackage Before = Package();
    const QString Name = QStringLiteral("new.apk");
    // 300003 bytes, more than one part may carry, so sending them whole is refused, while the
    // final upload splits them at 262144.
    const QByteArray Bytes = QByteArray(300000, 'x') + QByteArray("end");
    const struct
    {
        const char* Name;
        std::function<void()> Upload;
    } Refused[] = {
        {"a part before the start", [&] { Part(Name, Bytes); }},
        {"a part of another name",
            [&] {
                FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
                Part(QStringLiteral("other.apk"), Bytes);
            }},
        {"a part larger than a part may be",
            [&] {
                FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
                Part(Name, Bytes);
            }},
        {"a part that is no Base64",
            [&] {
                FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
                FLumerix.PortableApkPackageUploadPart(FId, FAuth, kTown, Name, QStringLiteral("%%%%"));
            }},
        {"a wrong size",
            [&] {
                FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
                Part(Name, Bytes.left(1000));
                Accept(Name, 999, AdlerOf(Bytes.left(1000)));
            }},
        {"a size beyond what arrived (a file cut short)",
            [&] {
                FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
                Part(Name, Bytes.left(1000));
                Accept(Name, 1001, AdlerOf(Bytes.left(1000)));
            }},
        {"a wrong checksum",
            [&] {
                FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
                Part(Name, Bytes.left(1000));
                Accept(Name, 1000, AdlerOf(Bytes.left(1000)) + 1);
            }},
        {"an accept after a refused one",
            [&] { Accept(Name, 1000, AdlerOf(Bytes.left(1000))); }},
        {"a name with a folder",
            [&] { FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, QStringLiteral("../x.apk")); }},
    };
    // Each case must fault and leave the published package's bytes and name as seeded. "An accept
    // after a refused one" relies on the checksum case's accept having dropped the upload.
    for (const auto& Case : Refused) {
        SCOPED_TRACE(Case.Name);
        EXPECT_FALSE(FaultOf(Case.Upload).isEmpty());
        EXPECT_EQ(Package().Bytes, Before.Bytes);
        EXPECT_EQ(Package().FileName, Before.FileName);
    }

    FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
    // 262144 bytes, exactly the part limit, then the remaining 3859.
    Part(Name, Bytes.left(262144));
    Part(Name, Bytes.mid(262144));
    Accept(Name, Bytes.size(), AdlerOf(Bytes));
    EXPECT_EQ(Package().Bytes, Bytes);
    EXPECT_EQ(Package().FileName, Name);
    EXPECT_EQ(Package().Version, 7u);
}

TEST_F(PortableSample, FlagsAndUseChangeTheSectionsOfThatPath)
{
    // The path differs in case from the section "voz\\kanal" and still sets List[1]'s flags.
    FLumerix.SetPortableDownloadListSettings(FId, FAuth, kTown, ltGrf, QStringLiteral("VOZ\\Kanal"), false, true);
    FLumerix.SetPortableDownloadListTableUse(
        FId, FAuth, kTown, ltGrf, QStringLiteral("zelen"), QStringLiteral("stromy.grf"), true);
    // A folder's path names no section: nothing changes.
    FLumerix.SetPortableDownloadListSettings(FId, FAuth, kTown, ltGrf, QString(), true, true);
    const TPortableDownloadList List = Held().Portable.ByApplication.value(kTown).DownloadList;
    EXPECT_FALSE(List[1].Default);
    EXPECT_TRUE(List[1].ReadOnly);
    EXPECT_TRUE(List[3].Tables[0].Use);
    EXPECT_FALSE(List[3].Default);
    // The path exists only in the graphic layer, so the digital-map layer has no such section and
    // the call is refused.
    EXPECT_FALSE(FaultOf([&] {
        FLumerix.SetPortableDownloadListTableUse(
            FId, FAuth, kTown, ltDig, QStringLiteral("zelen"), QStringLiteral("Stromy.grf"), true);
    }).isEmpty());
}

TEST_F(PortableSample, DeletingThePackageAlsoDropsAnUnfinishedUpload)
{
    const QString Name = QStringLiteral("half.apk");
    const QByteArray Bytes(1000, 'h');
    FLumerix.PortableApkPackageUploadStart(FId, FAuth, kTown, Name);
    Part(Name, Bytes);
    FLumerix.PortableDeleteApkPackage(FId, FAuth, kTown);
    EXPECT_TRUE(Package().FileName.isEmpty());
    EXPECT_FALSE(Held().Portable.ByApplication.value(kTown).Upload.has_value());
    // The delete dropped the upload, so accepting the bytes sent before is refused and no package
    // appears.
    EXPECT_FALSE(FaultOf([&] { Accept(Name, Bytes.size(), AdlerOf(Bytes)); }).isEmpty());
    EXPECT_TRUE(Package().FileName.isEmpty());
}
