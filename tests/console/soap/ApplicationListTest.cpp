/*
 * Checks ReadLicenceList, which turns the server's GetLicenceList answer text into TLicenceItem
 * values and reports refused identifiers through an out string. It also checks WriteLicenceList,
 * whose output text must read back to the same items. Helpers wrap bodies in an XML declaration
 * and read them expecting that nothing is left out. The tests cover element matching, empty and
 * damaged documents, identifier bounds, and round trips through both TXmlDocument and the writer.
 */
#include "console/soap/ApplicationList.h"

#include "foundation/Exception.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// Wraps Body as a whole answer text: an XML declaration before it and CRLF line ends around it,
// with Body decoded from UTF-8.
QString Document(const char* Body)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n") + QString::fromUtf8(Body)
        + QStringLiteral("\r\n");
}

// The list of Text, where nothing is left out.
QList<TLicenceItem> Read(const QString& Text)
{
    QString LeftOut;
    QList<TLicenceItem> Items = ReadLicenceList(Text, LeftOut);
    // Streams LeftOut into the failure, so a refused identifier shows its message instead of a
    // bare mismatch.
    EXPECT_TRUE(LeftOut.isEmpty()) << LeftOut.toStdString();
    return Items;
}

// Element and child names match without regard to case, and other sibling elements are skipped.
// Child order and unknown children do not matter, a missing app-platforms gives an empty set, and
// platform signs also match ignoring case ("map").
TEST(ApplicationList, ReadsLicenceElementsInDocumentOrder)
{
    const QList<TLicenceItem> Items = Read(Document(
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
    // An empty root, a root with only unrelated children and an empty string all read as no
    // applications without throwing, so an empty text is not taken for a damaged one.
    for (const QString& Text :
        {Document("<Licences/>"), Document("<Licences><x/></Licences>"), QString()}) {
        SCOPED_TRACE(Text.toStdString());
        EXPECT_TRUE(Read(Text).isEmpty());
    }
}

// A damaged answer is a failure of the whole read, never the applications read before the damage.
TEST(ApplicationList, ADamagedDocumentIsRefusedWhole)
{
    // Three damages: text cut inside a tag, an extra closing tag, and plain text that is no XML.
    // Each throws the one Exception message, even where a complete Licence came before the damage.
    for (const char* Body : {"<Licences><Licence><lic-name>MESTO</lic-name></Licence><Licence><lic-na",
             "<Licences><Licence><lic-name>MESTO</lic-name></Licence></Licence>", "MESTO"}) {
        SCOPED_TRACE(Body);
        try {
            Read(Document(Body));
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(),
                QStringLiteral("Odpověď serveru na GetLicenceList není platný dokument XML."));
        }
    }
}

// An identifier is a key that goes back to the server and into the settings: one that cannot be a
// name leaves out its application alone, the rest is read on, and one message names the
// operation, the field and the first value refused.
TEST(ApplicationList, AnIdentifierThatCannotBeANameLeavesOutItsApplicationAlone)
{
    // 255 characters is the longest identifier accepted. It ends every document, so a refusal
    // earlier in the list must not stop the read.
    const QByteArray Longest(255, 'L');
    const struct
    {
        const char* Label;
        QByteArray Bad;  // the "Licence" elements left out
        QString Told;
    } Cases[] = {
        {"256 characters", "<Licence><lic-name>" + QByteArray(256, 'M') + "</lic-name></Licence>",
            QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: Neplatná hodnota „%1“ "
                           "(platná má nejvýše 255 znaků). Položka je ze seznamu vynechána.")
                .arg(QString(64, QLatin1Char('M')))},
        {"a control character", "<Licence><lic-name>VO&#1;DA</lic-name></Licence>",
            QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: Neplatná hodnota „VO\uFFFDDA“ "
                           "(obsahuje znak U+0001, který název obsahovat nesmí). Položka je ze seznamu vynechána.")},
        {"a line break and a lone surrogate",
            "<Licence><lic-name>A&#10;B</lic-name></Licence><Licence><lic-name>C&#55296;</lic-name></Licence>",
            QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: Neplatná hodnota „A\uFFFDB“ "
                           "(obsahuje znak U+000A, který název obsahovat nesmí). Položek vynechaných ze seznamu: 2.")},
    };
    // The message quotes at most 64 characters of the value (the 256-character case shows 64 Ms)
    // and shows a forbidden character as U+FFFD while naming its code point. With two refusals it
    // names only the first and ends with their count instead of the single-item sentence.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        QString LeftOut;
        const QList<TLicenceItem> Items = ReadLicenceList(
            Document(("<Licences><Licence><lic-name>MESTO</lic-name></Licence>" + Case.Bad + "<Licence><lic-name>"
                + Longest + "</lic-name></Licence></Licences>")
                         .constData()),
            LeftOut);
        // Both valid neighbours survive in document order, whatever was refused between them.
        EXPECT_EQ(LicNames(Items), QStringList({QStringLiteral("MESTO"), QString::fromLatin1(Longest)}));
        EXPECT_EQ(LeftOut, Case.Told);
    }
}

TEST(ApplicationList, NamesTravelInTheStringFormOfTheDocument)
{
    // TXmlDocument escapes the angle brackets of the name when saving, and the reader must decode
    // them and keep the non-ASCII letters.
    const auto Xml = TXmlDocument::Create(QStringLiteral("Licences"));
    const auto Licence = Xml->GetDocumentElement()->Write(QStringLiteral("Licence"), Variant());
    Licence->WriteStr(QStringLiteral("lic-name"), QStringLiteral("Město <Ústí>"));
    Licence->WriteStr(QStringLiteral("app-platforms"), QStringLiteral("Portable,Mobile"));
    const QList<TLicenceItem> Items = Read(Xml->SaveToXml());
    ASSERT_EQ(Items.size(), 1);
    EXPECT_EQ(Items[0].LicName, QStringLiteral("Město <Ústí>"));
    EXPECT_EQ(Items[0].AppPlatforms, (TAppPlatforms {apPortable, apMobile}));
}

TEST(ApplicationList, WrittenListReadsBackInOrder)
{
    TAppPlatforms Unnamed {apPortable};
    // Value 7 has no platform sign, so the writer drops it and it reads back absent, as the last
    // check of this test shows.
    Unnamed.Include(TAppPlatform(7));
    const QList<TLicenceItem> Items {
        {QStringLiteral("MESTO"), {apMap, apIMap, apPortable}},
        {QStringLiteral("Územní <plán> & \"okolí\""), TAppPlatforms()},
        {QStringLiteral("VODA"), Unnamed},
    };
    const QString Text = WriteLicenceList(Items);
    // Platforms are written as signs in enumeration order, separated by commas without spaces.
    EXPECT_TRUE(Text.contains(QStringLiteral("<app-platforms>Map,IMap,Portable</app-platforms>")))
        << Text.toStdString();
    const QList<TLicenceItem> Back = Read(Text);
    ASSERT_EQ(Back.size(), 3);
    for (int Index = 0; Index < Back.size(); ++Index) {
        SCOPED_TRACE(Index);
        // Names holding markup characters, quotes and non-ASCII letters must come back unchanged
        // and in the written order.
        EXPECT_EQ(Back[Index].LicName, Items[Index].LicName);
    }
    EXPECT_EQ(Back[0].AppPlatforms, Items[0].AppPlatforms);
    EXPECT_TRUE(Back[1].AppPlatforms.IsEmpty());
    EXPECT_EQ(Back[2].AppPlatforms, (TAppPlatforms {apPortable}));
    // An empty list writes a text that reads as an empty list, not as a damaged document.
    EXPECT_TRUE(Read(WriteLicenceList({})).isEmpty());
}

}  // namespace
