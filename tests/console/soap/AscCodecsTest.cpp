/*
 * Exercises the codecs between enumeration sets and comma-separated sign lists for layers, modules
 * and platforms. It also covers the reader and writer of a client's data as child elements of one
 * XML element, and IsPartialFile. Writers emit signs in table order and drop values outside their
 * tables, while readers match signs ignoring case but not spaces and skip unknown signs. The
 * client-data tests pass values through a document's saved text and back, and pin which fields the
 * reader overwrites, keeps or refuses.
 */
#include "console/soap/AscCodecs.h"

#include "console/soap/AnswerFields.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// The module extra signs that ModuleSetToText appends after any non-empty set; TextToModuleSet
// skips them again when reading.
const QString kAscExtras = QStringLiteral(
    "Nmea,Groups,ImportFF,CrossTest,Defs,AnalyseDb,PresetCreate,ViewManager,EnhancedControll,"
    "Location,Themes,LabelThemes");

TEST(AscCodecs, LayerSetsAsSignLists)
{
    // Values 29 and 31 lie past the 29 layer signs (kLayerCount), so only DIG is written for this
    // set.
    TLayerSet WithHighBits {ltDig};
    WithHighBits.Include(TLayerType(29));
    WithHighBits.Include(TLayerType(31));
    const struct
    {
        TLayerSet Layers;
        QString Text;
    } Cases[] = {
        {TLayerSet(), QString()},
        {TLayerSet {ltNone}, QStringLiteral("XXX")},
        {TLayerSet {ltGrf, ltDig}, QStringLiteral("DIG,GRF")},
        {TLayerSet {ltWmt, ltSgfX, ltBSU}, QStringLiteral("SGF,BSU,WMT")},
        {WithHighBits, QStringLiteral("DIG")},
    };
    // The written order follows the sign table, not the order in a set's braces: {ltGrf, ltDig}
    // writes DIG,GRF. ltNone writes XXX and ltSgfX writes SGF.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        EXPECT_EQ(LayerSetToText(Case.Layers), Case.Text);
    }
}

TEST(AscCodecs, ModuleSetsEndWithTheExtraSigns)
{
    // An empty set writes nothing, not even the extras.
    EXPECT_EQ(ModuleSetToText(TAppModuleSet()), QString());
    EXPECT_EQ(ModuleSetToText(TAppModuleSet {amArchive}), QStringLiteral("Archive,") + kAscExtras);
    // amNone's sign is empty, so its set writes a leading comma before the extras.
    EXPECT_EQ(ModuleSetToText(TAppModuleSet {amNone}), QStringLiteral(",") + kAscExtras);
    // amDravoUnsupported writes ReportTemplates, and it comes before DTM because output follows
    // the table.
    EXPECT_EQ(ModuleSetToText(TAppModuleSet {amDTM, amDravoUnsupported}),
        QStringLiteral("ReportTemplates,DTM,") + kAscExtras);
    TAppModuleSet Unnamed;
    Unnamed.Include(TAppModule(40));
    // Module 40 is past the 38 entries, so it writes no sign; the set is still non-empty, so the
    // extras come, with no leading comma.
    EXPECT_EQ(ModuleSetToText(Unnamed), kAscExtras);
}

TEST(AscCodecs, SignListsReadIgnoringCaseWithoutTrimming)
{
    EXPECT_EQ(TextToLayerSet(QStringLiteral("xxx,dig")), (TLayerSet {ltNone, ltDig}));
    // " DIG" keeps its space and matches nothing, QQQ is unknown, and the trailing empty entry
    // adds nothing, which leaves only ltGrf.
    EXPECT_EQ(TextToLayerSet(QStringLiteral(" DIG,grf,QQQ,")), (TLayerSet {ltGrf}));
    EXPECT_EQ(TextToLayerSet(QString()), TLayerSet());
    // For modules an empty entry is amNone's empty sign, Nmea is an extra and skipped, and
    // SQLQUERY matches ignoring case.
    EXPECT_EQ(TextToModuleSet(QStringLiteral("archive,,Nmea,SQLQUERY")),
        (TAppModuleSet {amNone, amArchive, amSqlQuery}));
    EXPECT_EQ(
        TextToModuleSet(QStringLiteral("Archive,") + kAscExtras), (TAppModuleSet {amArchive}));
    EXPECT_EQ(TextToAppPlatforms(QStringLiteral("Portable,Mobile")),
        (TAppPlatforms {apPortable, apMobile}));
    // " Mobile" keeps its space and matches nothing, since entries are not trimmed.
    EXPECT_EQ(TextToAppPlatforms(QStringLiteral("Portable, Mobile")), (TAppPlatforms {apPortable}));
    EXPECT_EQ(TextToAppPlatforms(QString()), TAppPlatforms());
}

TEST(AscCodecs, PlatformSetsAsSignLists)
{
    TAppPlatforms WithHighBit {apMobile, apMap};
    WithHighBit.Include(TAppPlatform(7));
    // Bit 7 has no sign and is dropped, and Map comes before Mobile whatever the brace order.
    EXPECT_EQ(AppPlatformsToText(WithHighBit), QStringLiteral("Map,Mobile"));
    EXPECT_EQ(AppPlatformsToText(TAppPlatforms()), QString());
    const TAppPlatforms All {apMap, apIMap, apPortable, apTool, apShare, apService, apMobile};
    EXPECT_EQ(
        AppPlatformsToText(All), QStringLiteral("Map,IMap,Portable,Tool,Share,Service,Mobile"));
    EXPECT_EQ(TextToAppPlatforms(AppPlatformsToText(All)), All);
}

TEST(AscCodecs, SignListsRoundTrip)
{
    // amNone survives the round trip because its empty sign is written and read as an empty entry.
    const TAppModuleSet Modules {amNone, amISKN, amQrCode, amDTM};
    EXPECT_EQ(TextToModuleSet(ModuleSetToText(Modules)), Modules);
    const TLayerSet Layers {ltNone, ltSdw, ltWmt};
    EXPECT_EQ(TextToLayerSet(LayerSetToText(Layers)), Layers);
}

TEST(AscCodecs, ClientDataFromItsElement)
{
    // cid holds the largest 32-bit unsigned value, and app-name carries an escaped ampersand.
    const auto Xml = TXmlDocument::CreateFromXml(
        QStringLiteral(
            "<?xml version=\"1.0\"?>\r\n<client><cid>4294967295</cid><lic-name>MESTO</lic-name>"
            "<app-name>Mapa &amp; "
            "plán</app-name><app-platform>2</app-platform><app-version>4.10</app-version>"
            "<binding-ip>10.0.0.1</binding-ip><device-id>D1</device-id><device-name>PC</"
            "device-name>"
            "<version-info>4.10.3</version-info><build-time>2024-01-01</build-time>"
            "<connect-time>2024-01-01T06:00:00</"
            "connect-time><login-time>2024-01-01T12:00:00+01:00</login-time>"
            "<last-receive>2024-01-02T00:00:00</last-receive><user-id>17</"
            "user-id><user-name>novak</user-name>"
            "</client>"),
        false);
    TClientData Data;
    // SystemInfo and ClientVersion have no element, so the reader must leave these preset values
    // alone.
    Data.SystemInfo = QStringLiteral("kept");
    Data.ClientVersion.Make(1, 2);
    ClientDataListFromXml(*Xml->GetDocumentElement(), Data);
    EXPECT_EQ(Data.CID, 4294967295u);
    EXPECT_EQ(Data.LicName, QStringLiteral("MESTO"));
    EXPECT_EQ(Data.AppName, QStringLiteral("Mapa & plán"));
    // app-platform is read as a number: 2 is the third platform sign (Map, IMap, Portable).
    EXPECT_EQ(Data.AppPlatform, apPortable);
    // app-version 4.10 packs the major part into the high byte and the minor into the low one: 4
    // becomes 0x04 and 10 becomes 0x0A.
    EXPECT_EQ(Data.AppVersion.ToWord(), 0x040A);
    EXPECT_EQ(Data.BindingIp, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(Data.DeviceId, QStringLiteral("D1"));
    EXPECT_EQ(Data.DeviceName, QStringLiteral("PC"));
    EXPECT_EQ(Data.VersionInfo, QStringLiteral("4.10.3"));
    // Times are TDateTime day counts with the time of day as the fraction, so 06:00 is .25 and
    // 12:00 is .5. The +01:00 of login-time does not move it: the clock time is kept as written.
    EXPECT_EQ(Data.BuildTime, TDateTime(45292));
    EXPECT_EQ(Data.ConnectTime, TDateTime(45292.25));
    EXPECT_EQ(Data.LoginTime, TDateTime(45292.5));
    EXPECT_EQ(Data.LastReceive, TDateTime(45293));
    EXPECT_EQ(Data.UserID, 17u);
    EXPECT_EQ(Data.UserName, QStringLiteral("novak"));
    EXPECT_EQ(Data.SystemInfo, QStringLiteral("kept"));
    EXPECT_EQ(Data.ClientVersion.ToWord(), 0x0102);
}

TEST(AscCodecs, ClientDataDefaultsAndPlatformsFromOutside)
{
    const auto Read = [](const char* Children) {
        const auto Xml = TXmlDocument::CreateFromXml(
            QStringLiteral("<?xml version=\"1.0\"?>\r\n<client>%1</client>").arg(QString::fromUtf8(Children)), false);
        TClientData Data;
        // LicName is preset so that a missing lic-name can be seen to reset it.
        Data.LicName = QStringLiteral("old");
        ClientDataListFromXml(*Xml->GetDocumentElement(), Data);
        return Data;
    };
    // Every field absent from the element is reset to its default. A platform number with no sign
    // is kept as it is, and its caption falls back to "(9)".
    const TClientData Data = Read("<app-platform>9</app-platform>");
    EXPECT_EQ(Data.CID, 0u);
    EXPECT_EQ(Data.LicName, QString());
    EXPECT_EQ(Data.AppVersion.ToWord(), 0);
    EXPECT_EQ(Data.ConnectTime, TDateTime());
    EXPECT_EQ(CaptionText(PlatformCaptions, Data.AppPlatform), QStringLiteral("(9)"));
    // An identifier or a number that is none of its field is refused, never read as 0 or cut.
    for (const char* Children : {"<cid>x</cid>", "<cid>-1</cid>", "<cid>4294967296</cid>", "<user-id>abc</user-id>",
             "<app-platform>256</app-platform>", "<connect-time>včera</connect-time>"}) {
        // The cases are not a number, negative, one past the 32-bit maximum, a platform of 256
        // beyond a byte, and a time that cannot be parsed; each throws EAnswerField.
        SCOPED_TRACE(Children);
        EXPECT_THROW(Read(Children), EAnswerField);
    }
}

TEST(AscCodecs, ClientDataRoundTripThroughTheDocumentText)
{
    TClientData Data;
    Data.CID = 4294967295u;
    // Non-ASCII letters, markup characters and quotes must survive the saved text.
    Data.LicName = QStringLiteral("MĚSTO");
    Data.AppName = QStringLiteral("Mapa <města> & \"okolí\"");
    Data.AppPlatform = TAppPlatform(9);  // as a server may send it
    Data.AppVersion.Make(4, 10);
    Data.DeviceId = QStringLiteral("35-2099");
    Data.BindingIp = QStringLiteral("10.0.1.21");
    Data.DeviceName = QStringLiteral("PC-PODATELNA");
    Data.VersionInfo = QStringLiteral("4.10.3.118");
    Data.BuildTime = EncodeDate(2024, 3, 18);
    Data.ConnectTime = EncodeDateTime(2024, 3, 19, 7, 42, 0, 0);
    Data.LoginTime = EncodeDateTime(2024, 3, 19, 7, 42, 15, 0);
    Data.LastReceive = EncodeDateTime(2024, 12, 31, 23, 59, 59, 0);
    Data.UserID = 12;
    Data.UserName = QStringLiteral("nováková");
    // SystemInfo is not written, so it reads back empty.
    Data.SystemInfo = QStringLiteral("not written");
    const auto Written = TXmlDocument::Create(QStringLiteral("client"));
    ClientDataListToXml(*Written->GetDocumentElement(), Data);

    // Parsing the saved text, rather than reading the written tree, also checks escaping.
    const auto Xml = TXmlDocument::CreateFromXml(Written->SaveToXml(), false);
    TClientData Read;
    ClientDataListFromXml(*Xml->GetDocumentElement(), Read);
    EXPECT_EQ(Read.CID, Data.CID);
    EXPECT_EQ(Read.LicName, Data.LicName);
    EXPECT_EQ(Read.AppName, Data.AppName);
    EXPECT_EQ(Read.AppPlatform, Data.AppPlatform);
    EXPECT_EQ(Read.AppVersion, Data.AppVersion);
    EXPECT_EQ(Read.DeviceId, Data.DeviceId);
    EXPECT_EQ(Read.BindingIp, Data.BindingIp);
    EXPECT_EQ(Read.DeviceName, Data.DeviceName);
    EXPECT_EQ(Read.VersionInfo, Data.VersionInfo);
    EXPECT_EQ(Read.BuildTime, Data.BuildTime);
    EXPECT_EQ(Read.ConnectTime, Data.ConnectTime);
    EXPECT_EQ(Read.LoginTime, Data.LoginTime);
    EXPECT_EQ(Read.LastReceive, Data.LastReceive);
    EXPECT_EQ(Read.UserID, Data.UserID);
    EXPECT_EQ(Read.UserName, Data.UserName);
    EXPECT_EQ(Read.SystemInfo, QString());
    // Each element once, in the order of the reader; the build time as a date alone.
    const auto Root = Xml->GetDocumentElement();
    const char* const Names[] = {"cid", "lic-name", "app-name", "app-platform", "app-version",
        "binding-ip", "device-id", "device-name", "version-info", "build-time", "connect-time",
        "login-time", "last-receive", "user-id", "user-name"};
    // Exactly one element per field, so both the count and the order are checked.
    ASSERT_EQ(Root->GetChildCount(), int(std::size(Names)));
    for (int Index = 0; Index < Root->GetChildCount(); ++Index)
        EXPECT_EQ(Root->GetChildNodes(Index)->GetName(), QLatin1StringView(Names[Index]));
    // build-time is written as a date alone, although BuildTime is a TDateTime.
    EXPECT_EQ(
        Root->ReadStr(QStringLiteral("build-time"), 0, QString()), QStringLiteral("2024-03-18"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("app-version"), 0, QString()), QStringLiteral("4.10"));
}

TEST(AscCodecs, PartialFiles)
{
    const struct
    {
        TLayerType Layer;
        TidaFileType FileType;
        bool Partial;
    } Cases[] = {
        {ltStn, ftRas, true},
        {ltNone, ftDocumentPart, true},
        {ltDig, ftPile, true},
        {ltDsp, ftPile, true},
        {ltStn, ftPile, false},
        {ltGrf, ftGrf, false},
        {ltRas, ftUndetermined, false},
    };
    // The rows show that the file type alone does not decide: ftPile is partial for ltDig and
    // ltDsp but not for ltStn, and ftGrf and ftUndetermined are not partial with the layers given.
    for (const auto& Case : Cases) {
        // Packs the layer and the file type into one traced number, so a failing row can be told
        // apart.
        SCOPED_TRACE(int(Case.Layer) * 1000 + int(Case.FileType));
        EXPECT_EQ(IsPartialFile(Case.Layer, Case.FileType), Case.Partial);
    }
}

}  // namespace
