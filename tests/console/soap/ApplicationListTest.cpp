#include "console/soap/ApplicationList.h"

#include "foundation/Exception.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

QString Document(const char* Body)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n") + QString::fromUtf8(Body)
        + QStringLiteral("\r\n");
}

TEST(ApplicationList, ReadsLicenceElementsInDocumentOrder)
{
    const QList<TLicenceItem> Items = ReadLicenceList(Document(
        "<Licences>"
        "<Licence><lic-name>MESTO</lic-name><app-platforms>Map,Portable</app-platforms></Licence>"
        "<Other><lic-name>NE</lic-name></Other>"
        "<licence><app-platforms>map</app-platforms><lic-name>VODA</lic-name></licence>"
        "<LICENCE><LIC-NAME>PLYN</LIC-NAME><extra>x</extra></LICENCE>"
        "</Licences>"));
    ASSERT_EQ(Items.size(), 3);
    EXPECT_EQ(Items[0].LicName, QStringLiteral("MESTO"));
    EXPECT_EQ(Items[0].AppPlatforms, (TAppPlatforms {apMap, apPortable}));
    EXPECT_EQ(Items[1].LicName, QStringLiteral("VODA"));
    EXPECT_EQ(Items[1].AppPlatforms, (TAppPlatforms {apMap}));
    EXPECT_EQ(Items[2].LicName, QStringLiteral("PLYN"));
    EXPECT_TRUE(Items[2].AppPlatforms.IsEmpty());
}

TEST(ApplicationList, DocumentsWithoutApplicationsGiveAnEmptyList)
{
    for (const QString& Text :
        {Document("<Licences/>"), Document("<Licences><x/></Licences>"), QString()}) {
        SCOPED_TRACE(Text.toStdString());
        EXPECT_TRUE(ReadLicenceList(Text).isEmpty());
    }
}

// A damaged answer is a failure of the whole read, never the applications read before the damage.
TEST(ApplicationList, ADamagedDocumentIsRefusedWhole)
{
    for (const char* Body : {"<Licences><Licence><lic-name>MESTO</lic-name></Licence><Licence><lic-na",
             "<Licences><Licence><lic-name>MESTO</lic-name></Licence></Licence>", "MESTO"}) {
        SCOPED_TRACE(Body);
        try {
            ReadLicenceList(Document(Body));
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(),
                QStringLiteral("Odpověď serveru na GetLicenceList není platný dokument XML."));
        }
    }
}

TEST(ApplicationList, NamesTravelInTheStringFormOfTheDocument)
{
    const auto Xml = TXmlDocument::Create(QStringLiteral("Licences"));
    const auto Licence = Xml->GetDocumentElement()->Write(QStringLiteral("Licence"), Variant());
    Licence->WriteStr(QStringLiteral("lic-name"), QStringLiteral("Město <Ústí>"));
    Licence->WriteStr(QStringLiteral("app-platforms"), QStringLiteral("Portable,Mobile"));
    const QList<TLicenceItem> Items = ReadLicenceList(Xml->SaveToXml());
    ASSERT_EQ(Items.size(), 1);
    EXPECT_EQ(Items[0].LicName, QStringLiteral("Město <Ústí>"));
    EXPECT_EQ(Items[0].AppPlatforms, (TAppPlatforms {apPortable, apMobile}));
}

TEST(ApplicationList, WrittenListReadsBackInOrder)
{
    TAppPlatforms Unnamed {apPortable};
    Unnamed.Include(TAppPlatform(7));
    const QList<TLicenceItem> Items {
        {QStringLiteral("MESTO"), {apMap, apIMap, apPortable}},
        {QStringLiteral("Územní <plán> & \"okolí\""), TAppPlatforms()},
        {QStringLiteral("VODA"), Unnamed},
    };
    const QString Text = WriteLicenceList(Items);
    EXPECT_TRUE(Text.contains(QStringLiteral("<app-platforms>Map,IMap,Portable</app-platforms>")))
        << Text.toStdString();
    const QList<TLicenceItem> Read = ReadLicenceList(Text);
    ASSERT_EQ(Read.size(), 3);
    for (int Index = 0; Index < Read.size(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Read[Index].LicName, Items[Index].LicName);
    }
    EXPECT_EQ(Read[0].AppPlatforms, Items[0].AppPlatforms);
    EXPECT_TRUE(Read[1].AppPlatforms.IsEmpty());
    EXPECT_EQ(Read[2].AppPlatforms, (TAppPlatforms {apPortable}));
    EXPECT_TRUE(ReadLicenceList(WriteLicenceList({})).isEmpty());
}

}  // namespace
