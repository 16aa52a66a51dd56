/*
 * Tests the codecs that turn the server's device-list and SMTP-settings XML into records and back.
 * Each test either parses literal text through Load or writes records into a new TXmlDocument,
 * then reads it with DeviceListFromXml or SmtpSettingsFromXml and compares every field. The cases
 * cover per-child order, empty lists, escaping and non-ASCII text surviving a save and reload, and
 * out-of-range values, some of which are kept and some refused with exact error texts.
 */
#include "console/soap/LumerixCodecs.h"

#include "console/soap/AnswerFields.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// Puts an XML declaration and CRLF before Body, so a test can write just the elements. Body is
// read as UTF-8, so literal characters such as ž reach the parser intact.
std::shared_ptr<IXmlDocument> Load(const char* Body)
{
    return TXmlDocument::CreateFromXml(
        QStringLiteral("<?xml version=\"1.0\"?>\r\n") + QString::fromUtf8(Body), false);
}

// One record comes from each child of <devices>, whatever its tag (device, other, third), in
// document order. Missing fields keep their defaults.
TEST(LumerixCodecs, DeviceListHasOneRecordPerChildInOrder)
{
    const auto Xml
        = Load("<DeviceList><devices>"
               "<device><State>1</State><DeviceId>A1</DeviceId><DeviceName>Tablet ž</DeviceName>"
               "<FirstConnectTime>2024-01-01T06:00:00</"
               "FirstConnectTime><LastConnectTime>2024-01-02T00:00:00</LastConnectTime>"
               "<UserId>5</UserId><UserName>novak</UserName><UserLock>true</"
               "UserLock><BindingIp>10.0.0.2</BindingIp>"
               "<VersionInfo>1.2</VersionInfo><BuildTime>2024-01-01T12:00:00</"
               "BuildTime><SystemInfo>Android</SystemInfo>"
               "<ModelInfo>X</ModelInfo></device>"
               "<other><State>2</State><DeviceId>B2</DeviceId></other>"
               "<third><State>7</State></third>"
               "</devices><max-portable-devices>5</max-portable-devices></DeviceList>");
    // Only the <devices> element is passed, so its sibling max-portable-devices never becomes a
    // record.
    const TDeviceRecs Devices
        = DeviceListFromXml(*Xml->GetDocumentElement()->Find(QStringLiteral("devices")));
    ASSERT_EQ(Devices.size(), 3);
    const TDeviceRec& First = Devices[0];
    // The test expects State 1 to read as dsOff and 2 as dsWaiting.
    EXPECT_EQ(First.State, dsOff);
    EXPECT_EQ(First.DeviceId, QStringLiteral("A1"));
    EXPECT_EQ(First.DeviceName, QStringLiteral("Tablet ž"));
    // Dates read as day counts whose fraction is the time of day. 06:00 is a quarter day, so
    // 2024-01-01T06:00:00 gives 45292.25, the next midnight gives 45293, and 12:00 gives 45292.5.
    EXPECT_EQ(First.FirstConnectTime, TDateTime(45292.25));
    EXPECT_EQ(First.LastConnectTime, TDateTime(45293));
    EXPECT_EQ(First.UserId, 5u);
    EXPECT_EQ(First.UserName, QStringLiteral("novak"));
    EXPECT_TRUE(First.UserLock);
    EXPECT_EQ(First.BindingIp, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(First.VersionInfo, QStringLiteral("1.2"));
    EXPECT_EQ(First.BuildTime, TDateTime(45292.5));
    EXPECT_EQ(First.SystemInfo, QStringLiteral("Android"));
    EXPECT_EQ(First.ModelInfo, QStringLiteral("X"));
    EXPECT_EQ(Devices[1].State, dsWaiting);
    EXPECT_EQ(Devices[1].DeviceId, QStringLiteral("B2"));
    // A state beyond the enumeration is kept as read, for the page to show as it is.
    EXPECT_EQ(CaptionText(DeviceStateCaptions, Devices[2].State), QStringLiteral("(7)"));
    // The third child carries only State, so absent fields fall back to false and empty, unlike
    // the malformed fields refused below.
    EXPECT_FALSE(Devices[2].UserLock);
    EXPECT_EQ(Devices[2].DeviceName, QString());

    // A state that is no byte, or a Boolean or date that is none, is never read as a default.
    for (const char* Device : {"<device><State>258</State></device>", "<device><State>abc</State></device>",
             "<device><State></State></device>", "<device><UserLock>maybe</UserLock></device>",
             "<device><UserId>-1</UserId></device>", "<device><BuildTime>dnes</BuildTime></device>"}) {
        // In order, the cases are: 258 does not fit a byte, abc and an empty State are no numbers,
        // maybe is no Boolean, -1 is no unsigned id and dnes is no date. Each must throw
        // EAnswerField.
        SCOPED_TRACE(Device);
        // The fragment is spliced into a wrapper and turned back into UTF-8 bytes, because Load
        // takes a char pointer.
        const auto Refused
            = Load(QStringLiteral("<DeviceList><devices>%1</devices></DeviceList>").arg(QLatin1String(Device)).toUtf8().constData());
        EXPECT_THROW(DeviceListFromXml(*Refused->GetDocumentElement()->Find(QStringLiteral("devices"))), EAnswerField);
    }
}

// An empty <devices/> is a valid answer and gives an empty list, not an error.
TEST(LumerixCodecs, EmptyDevicesElementGivesNoRecords)
{
    const auto Xml = Load("<DeviceList><devices/></DeviceList>");
    EXPECT_TRUE(
        DeviceListFromXml(*Xml->GetDocumentElement()->Find(QStringLiteral("devices"))).isEmpty());
}

// Writes three records, saves the document to text and parses it again. Markup characters, quotes,
// non-ASCII text, the largest 32-bit UserId (4294967295) and dates to the second must all survive
// the trip.
TEST(LumerixCodecs, DeviceListRoundTripThroughTheDocumentText)
{
    TDeviceRec Full;
    Full.State = dsWaiting;
    Full.DeviceId = QStringLiteral("35-209900 <1>");
    Full.DeviceName = QStringLiteral("Tablet terén & \"sklad\"");
    Full.FirstConnectTime = EncodeDateTime(2023, 11, 4, 9, 12, 0, 0);
    Full.LastConnectTime = EncodeDateTime(2024, 3, 4, 16, 40, 59, 0);
    Full.UserId = 4294967295u;
    Full.UserName = QStringLiteral("černý");
    Full.UserLock = true;
    Full.BindingIp = QStringLiteral("10.0.7.104");
    Full.VersionInfo = QStringLiteral("Lumerix Portable 4.10.3.118");
    Full.BuildTime = EncodeDateTime(2024, 3, 18, 14, 25, 0, 0);
    Full.SystemInfo = QStringLiteral("Android 13");
    Full.ModelInfo = QStringLiteral("Galaxy Tab Active4 Pro");
    TDeviceRec Outside;
    // A state outside the enumeration must be written as 7 and read back as 7.
    Outside.State = TDeviceState(7);  // as a server may send it
    // The default record checks that empty strings, zero dates and false also round-trip.
    const TDeviceRecs Devices {Full, Outside, TDeviceRec()};

    const auto Written = TXmlDocument::Create(QStringLiteral("DeviceList"));
    // Write adds the devices element with an empty Variant; DeviceListToXml then appends one child
    // per record.
    DeviceListToXml(
        *Written->GetDocumentElement()->Write(QStringLiteral("devices"), Variant()), Devices);
    const auto Xml = TXmlDocument::CreateFromXml(Written->SaveToXml(), false);
    const auto DevicesNode = Xml->GetDocumentElement()->Find(QStringLiteral("devices"));
    ASSERT_TRUE(DevicesNode);
    // The writer names every child device, so all three are counted under that name.
    EXPECT_EQ(DevicesNode->NameCount(QStringLiteral("device")), 3);
    const TDeviceRecs Read = DeviceListFromXml(*DevicesNode);
    ASSERT_EQ(Read.size(), 3);
    for (int Index = 0; Index < Read.size(); ++Index) {
        SCOPED_TRACE(Index);
        const TDeviceRec& Got = Read[Index];
        const TDeviceRec& Sent = Devices[Index];
        EXPECT_EQ(Got.State, Sent.State);
        EXPECT_EQ(Got.DeviceId, Sent.DeviceId);
        EXPECT_EQ(Got.DeviceName, Sent.DeviceName);
        EXPECT_EQ(Got.FirstConnectTime, Sent.FirstConnectTime);
        EXPECT_EQ(Got.LastConnectTime, Sent.LastConnectTime);
        EXPECT_EQ(Got.UserId, Sent.UserId);
        EXPECT_EQ(Got.UserName, Sent.UserName);
        EXPECT_EQ(Got.UserLock, Sent.UserLock);
        EXPECT_EQ(Got.BindingIp, Sent.BindingIp);
        EXPECT_EQ(Got.VersionInfo, Sent.VersionInfo);
        EXPECT_EQ(Got.BuildTime, Sent.BuildTime);
        EXPECT_EQ(Got.SystemInfo, Sent.SystemInfo);
        EXPECT_EQ(Got.ModelInfo, Sent.ModelInfo);
    }

    // Writing an empty list leaves the target element with no children.
    const auto Empty = TXmlDocument::Create(QStringLiteral("devices"));
    DeviceListToXml(*Empty->GetDocumentElement(), TDeviceRecs());
    EXPECT_EQ(Empty->GetDocumentElement()->GetChildCount(), 0);
}

TEST(LumerixCodecs, SmtpSettingsRoundTrip)
{
    // The host mixes markup characters and non-ASCII text to test escaping inside <host>.
    const TSmtpSettings Settings {QStringLiteral("smtp.město.cz <&>"), 465, utUseImplicitTLS};
    const QString Text = SmtpSettingsToXml(Settings);
    EXPECT_TRUE(Text.contains(QStringLiteral("<smtp-settings>"))) << Text.toStdString();
    // The indexOf comparisons fix the order host, port, use-tls, and show that utUseImplicitTLS is
    // written as 1.
    EXPECT_LT(
        Text.indexOf(QStringLiteral("<host>")), Text.indexOf(QStringLiteral("<port>465</port>")));
    EXPECT_LT(Text.indexOf(QStringLiteral("<port>")),
        Text.indexOf(QStringLiteral("<use-tls>1</use-tls>")));
    const TSmtpSettings Read = SmtpSettingsFromXml(Text);
    EXPECT_EQ(Read.Host, Settings.Host);
    EXPECT_EQ(Read.Port, 465);
    EXPECT_EQ(Read.UseTLS, utUseImplicitTLS);
}

TEST(LumerixCodecs, SmtpSettingsFromOutside)
{
    // Each case pairs raw answer text with the expected host, port and numeric mode.
    const struct
    {
        const char* Text;
        const char* Host;
        quint16 Port;
        int UseTLS;
    } Cases[] = {
        {"<?xml version=\"1.0\"?>\r\n<smtp-settings><use-tls>7</use-tls></smtp-settings>", "", 0, 7},
        {"<?xml version=\"1.0\"?>\r\n<SMTP-SETTINGS><HOST>h</HOST><Port>65535</Port></SMTP-SETTINGS>", "h", 65535, 0},
        {"", "", 0, 0},  // a server without SMTP settings
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TSmtpSettings Settings = SmtpSettingsFromXml(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Settings.Host, QString::fromUtf8(Case.Host));
        EXPECT_EQ(Settings.Port, Case.Port);
        // The mode is compared as int, because 7 need not be a named enumerator.
        EXPECT_EQ(int(Settings.UseTLS), Case.UseTLS);
    }
    // A port beyond a word, a mode beyond a byte or a cut-off document is refused, never cut.
    const struct
    {
        const char* Text;
        const char* Message;
    } Refused[] = {
        {"<?xml version=\"1.0\"?><smtp-settings><port>70000</port></smtp-settings>",
            "Odpověď serveru na GetSmtpSettings, pole port: Neplatná hodnota „70000“ typu Word."},
        {"<?xml version=\"1.0\"?><smtp-settings><use-tls>-1</use-tls></smtp-settings>",
            "Odpověď serveru na GetSmtpSettings, pole use-tls: Neplatná hodnota „-1“ typu Byte."},
        {"<smtp-settings><host>h</host><port>25", "Odpověď serveru na GetSmtpSettings není platný dokument XML."},
    };
    // Each refused text must throw an Exception whose Message matches exactly. The message names
    // GetSmtpSettings and the field and its type; the cut-off document gives the invalid-XML
    // sentence instead.
    for (const auto& Case : Refused) {
        SCOPED_TRACE(Case.Text);
        try {
            SmtpSettingsFromXml(QString::fromUtf8(Case.Text));
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
    }
}

}  // namespace
