/*
 * Tests TApplicationData, the application settings the console saves to and loads from an
 * app-settings XML element. Fill gives the settings non-default values. SaveToXml writes them as
 * children in a fixed order with a version attribute. LoadFromXml reads them back, resets settings
 * the element lacks to their defaults, and refuses unreadable values with EAnswerField. Setters
 * drop ordinals that fit neither their sets nor their tables. The operations tested wait for the
 * object's lock, which the last test checks through the pause callback the constructor accepts.
 */
#include "console/soap/ApplicationData.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/AscCodecs.h"
#include "foundation/XmlDocument.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

// These module names follow the set's own modules in the saved enabled-app-modules text, as the
// round-trip test expects; the leading comma joins them to that list.
const QString kExtras = QStringLiteral(
    ",Nmea,Groups,ImportFF,CrossTest,Defs,AnalyseDb,PresetCreate,ViewManager,EnhancedControll,"
    "Location,Themes,LabelThemes");

std::shared_ptr<IXmlNode> Element(const char* Body)
{
    // Parsing from text lets each case use spellings the writer never produces, such as upper-case
    // element names or stray spaces.
    return TXmlDocument::CreateFromXml(QStringLiteral("<?xml version=\"1.0\"?>\r\n<app-settings>")
            + QString::fromUtf8(Body) + QStringLiteral("</app-settings>"),
        false)
        ->GetDocumentElement();
}

QStringList ChildNames(const IXmlNode& Node)
{
    QStringList Names;
    for (int Index = 0; Index < Node.GetChildCount(); ++Index)
        Names.append(Node.GetChildNodes(Index)->GetName());
    return Names;
}

QString Saved(TApplicationData& Data)
{
    const auto Document = TXmlDocument::Create(QStringLiteral("app-settings"));
    // Saving into a fresh document makes the result comparable with the text saved in the first
    // test.
    Data.SaveToXml(*Document->GetDocumentElement());
    return Document->SaveToXml();
}

// Every setting of the document set to a value other than its default.
void Fill(TApplicationData& Data)
{
    // The name holds < and &, so the round trip covers text that must be escaped in XML.
    Data.SetLicenceName(QStringLiteral("Město <Brno> & okolí"));
    Data.SetActive(false);
    Data.SetMaintenance(true);
    // 0x040A is saved as "4.10": the high byte is the major number and the low byte 0x0A, that is
    // 10, the minor one.
    Data.SetAppVersion(avkAsc, 0x040A);
    Data.SetAppVersionTest(avkAsc, false);
    Data.SetAppVersionAutoUpdate(avkAsc, true);
    Data.SetAppVersion(avkApp, 0x0203);
    Data.SetAppVersionTest(avkApp, true);
    Data.SetAppVersionAutoUpdate(avkApp, false);
    Data.SetAppVersionInfo(QStringLiteral("sestavení 17"));
    Data.SetAppBuildTime(EncodeDate(2024, 2, 29));
    Data.SetAppLastConnectTime(EncodeDateTime(2024, 3, 1, 8, 15, 30, 0));
    Data.SetNextUploadTime(EncodeDateTime(2024, 3, 2, 23, 59, 59, 0));
    Data.SetAppTitle(QStringLiteral("Pasport"));
    Data.SetWndTitle(QStringLiteral("Pasport – okno"));
    Data.SetDefaultAppTableName(QStringLiteral("Grafika"));
    Data.SetCfgDbName(QStringLiteral("SysDb"));
    Data.SetDbProxy(ltDig, QStringLiteral("DigDb"));
    Data.SetDbProxy(ltBSU, QStringLiteral("BsuDb"));
    // Three layers, saved as the text DIG,GRF,WMT.
    Data.SetEnabledLayers(TLayerSet {ltDig, ltGrf, ltWmt});
    Data.SetEnabledAppModules(TAppModuleSet {amArchive, amDTM});
    Data.SetAppModuleProxy(amWCE, QStringLiteral("PkuDb"));
    Data.SetAppModuleProxy(amDTM, QStringLiteral("DtmDb"));
    Data.SetArchiveAutoCleaning(true);
    // 04:30 as a fraction of a day, saved as 04:30:00.
    Data.SetArchiveAutoTime(EncodeTime(4, 30, 0, 0));
    Data.SetArchiveActDurability(720);
    Data.SetArchiveDocDurability(30);
}

TEST(ApplicationData, SavesTheDocumentInOrderAndReadsItBackUnchanged)
{
    TApplicationData Data;
    Fill(Data);
    const auto Document = TXmlDocument::Create(QStringLiteral("app-settings"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    Data.SaveToXml(*Root);

    // The version travels as an attribute of the root, beside the ordered children.
    EXPECT_EQ(Root->GetAttributes(QStringLiteral("version")).ToString(), QStringLiteral("2"));
    // archive-last-support-time is written although Fill never sets it, so this list is every
    // child SaveToXml writes, in its fixed order.
    EXPECT_EQ(ChildNames(*Root),
        QStringList({"licence-name", "active", "maintenance", "app-version-asc", "app-version-app",
            "app-version-info", "app-build-time", "app-last-connect-time", "next-upload-time",
            "app-title", "wnd-title", "default-app-table-name", "cfg-db-name", "db-proxy-mapping",
            "enabled-layers", "enabled-app-modules", "app-modules-proxy", "archive-auto-cleaning",
            "archive-auto-time", "archive-act-durability-days", "archive-doc-durability-days",
            "archive-last-support-time"}));
    const std::shared_ptr<IXmlNode> Asc = Root->Find(QStringLiteral("app-version-asc"));
    EXPECT_EQ(ChildNames(*Asc), QStringList({"version", "test", "autoupdate"}));
    EXPECT_EQ(Asc->ReadStr(QStringLiteral("version"), 0, QString()), QStringLiteral("4.10"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("app-build-time"), 0, QString()),
        QStringLiteral("2024-02-29"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("archive-auto-time"), 0, QString()),
        QStringLiteral("04:30:00"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("enabled-layers"), 0, QString()),
        QStringLiteral("DIG,GRF,WMT"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("enabled-app-modules"), 0, QString()),
        QStringLiteral("Archive,DTM") + kExtras);

    // One proxy child per layer and module that can have a database of its own.
    QStringList LayersWithProxy;
    // The expected proxy children are the layers whose LayerProxyGroups entry is non-empty, named
    // by LayerSigns in ordinal order.
    for (int Layer = 0; Layer < kLayerCount; ++Layer)
        if (!LayerProxyGroups[std::size_t(Layer)].isEmpty())
            LayersWithProxy.append(LayerSigns[std::size_t(Layer)]);
    EXPECT_EQ(ChildNames(*Root->Find(QStringLiteral("db-proxy-mapping"))), LayersWithProxy);
    EXPECT_FALSE(LayersWithProxy.contains(QStringLiteral("SGF")));
    const std::shared_ptr<IXmlNode> Modules = Root->Find(QStringLiteral("app-modules-proxy"));
    // Eleven module proxy children are written, although only two proxies were set.
    EXPECT_EQ(Modules->GetChildCount(), 11);
    EXPECT_EQ(Modules->ReadStr(QStringLiteral("WCE"), 0, QString()), QStringLiteral("PkuDb"));

    // Through the text form into a new object: the same values, and the same document again.
    const QString Text = Document->SaveToXml();
    TApplicationData Read;
    // Parsing the saved text into a new object checks values as read back, not as still held in
    // memory.
    Read.LoadFromXml(*TXmlDocument::CreateFromXml(Text, false)->GetDocumentElement());
    EXPECT_EQ(Read.GetLicenceName(), Data.GetLicenceName());
    EXPECT_FALSE(Read.GetActive());
    EXPECT_TRUE(Read.GetMaintenance());
    EXPECT_EQ(Read.GetAppVersion(avkAsc), 0x040A);
    EXPECT_EQ(Read.GetAppVersion(avkApp), 0x0203);
    EXPECT_FALSE(Read.GetAppVersionTest(avkAsc));
    EXPECT_FALSE(Read.GetAppVersionAutoUpdate(avkApp));
    EXPECT_EQ(Read.GetAppLastConnectTime(), Data.GetAppLastConnectTime());
    EXPECT_EQ(Read.GetDbProxy(ltBSU), QStringLiteral("BsuDb"));
    EXPECT_EQ(Read.GetAppModuleProxy(amDTM), QStringLiteral("DtmDb"));
    EXPECT_TRUE(Read.GetEnabledLayers() == Data.GetEnabledLayers());
    EXPECT_TRUE(Read.GetEnabledAppModules() == Data.GetEnabledAppModules());
    // The time is a fraction of a day held as a double, so it is compared with a tolerance.
    EXPECT_NEAR(Read.GetArchiveAutoTime().Value, Data.GetArchiveAutoTime().Value, 1e-9);
    EXPECT_EQ(Read.GetArchiveActDurability(), 720);
    // Saving what was read gives the same text, so no setting is lost or reformatted in the round
    // trip.
    EXPECT_EQ(Saved(Read), Text);
}

TEST(ApplicationData, AnEmptyElementGivesTheDefaultsAndGainsTheVersionAndProxyElements)
{
    TApplicationData Data;
    // The object is filled first, so every default checked below must come from LoadFromXml
    // resetting the value, not from a fresh object.
    Fill(Data);
    // ForceCleaning is outside the document, so loading must leave it set.
    Data.SetArchiveForceCleaning(true);
    const auto Root = Element("");
    // Loading also writes into the element: it adds the version and proxy containers when they are
    // absent, as the last check shows.
    Data.LoadFromXml(*Root);

    EXPECT_TRUE(Data.GetActive());
    EXPECT_FALSE(Data.GetMaintenance());
    for (const TAppVersionKind Kind : {avkAsc, avkApp}) {
        SCOPED_TRACE(int(Kind));
        EXPECT_EQ(Data.GetAppVersion(Kind), 0);
        EXPECT_TRUE(Data.GetAppVersionTest(Kind));
        EXPECT_TRUE(Data.GetAppVersionAutoUpdate(Kind));
    }
    EXPECT_FALSE(Data.GetArchiveAutoCleaning());
    // The default auto time of 23/24 of a day is 23:00.
    EXPECT_NEAR(Data.GetArchiveAutoTime().Value, 23.0 / 24.0, 1e-9);
    EXPECT_EQ(Data.GetArchiveActDurability(), 360);
    EXPECT_EQ(Data.GetArchiveDocDurability(), 90);
    EXPECT_EQ(Data.GetLicenceName(), QString());
    EXPECT_EQ(Data.GetCfgDbName(), QString());
    EXPECT_EQ(Data.GetDbProxy(ltDig), QString());
    EXPECT_EQ(Data.GetAppModuleProxy(amWCE), QString());
    EXPECT_TRUE(Data.GetEnabledLayers().IsEmpty());
    EXPECT_TRUE(Data.GetEnabledAppModules().IsEmpty());
    EXPECT_EQ(Data.GetAppBuildTime(), TDateTime());
    EXPECT_EQ(Data.GetNextUploadTime(), TDateTime());
    EXPECT_TRUE(Data.GetArchiveForceCleaning());  // not part of the document

    // Only the four container elements are added; plain settings are not written back during a
    // load.
    EXPECT_EQ(ChildNames(*Root),
        QStringList(
            {"app-version-asc", "app-version-app", "db-proxy-mapping", "app-modules-proxy"}));
}

TEST(ApplicationData, ValuesAreReadOverTheirDefaultsAndUnreadableOnesRefused)
{
    using TGet = std::function<QString(TApplicationData&)>;
    const TGet Active = [](TApplicationData& Data) { return QString::number(Data.GetActive()); };
    const TGet Maintenance
        = [](TApplicationData& Data) { return QString::number(Data.GetMaintenance()); };
    const TGet AscVersion = [](TApplicationData& Data) {
        // The word is shown as major.minor, so "4.10.7" reads as 4.10 and "x.y" as 0.0 instead of
        // being refused.
        return TVersion::FromWord(Data.GetAppVersion(avkAsc)).ToString();
    };
    const TGet AscTest
        = [](TApplicationData& Data) { return QString::number(Data.GetAppVersionTest(avkAsc)); };
    const TGet ActDays
        = [](TApplicationData& Data) { return QString::number(Data.GetArchiveActDurability()); };
    const TGet DocDays
        = [](TApplicationData& Data) { return QString::number(Data.GetArchiveDocDurability()); };
    const TGet Layers
        = [](TApplicationData& Data) { return LayerSetToText(Data.GetEnabledLayers()); };
    const TGet Modules
        = [](TApplicationData& Data) { return ModuleSetToText(Data.GetEnabledAppModules()); };
    const TGet SgfProxy = [](TApplicationData& Data) { return Data.GetDbProxy(ltSgfX); };
    const TGet DigProxy = [](TApplicationData& Data) { return Data.GetDbProxy(ltDig); };
    const TGet AutoTime = [](TApplicationData& Data) {
        // Hours of the day to three places: 22:30:00 is 0.9375 of a day, times 24 gives 22.500.
        return QString::number(Data.GetArchiveAutoTime().Value * 24, 'f', 3);
    };
    const TGet BuildTime
        = [](TApplicationData& Data) { return QString::number(Data.GetAppBuildTime().Value); };
    // Each row loads one element into a fresh object and reads one setting as text. Element names
    // match regardless of case (ACTIVE, dig), and "-1" reads as true. <x/> gives the default 360,
    // while -5 is kept as read. In the layer text, unknown, empty and space-prefixed names are
    // dropped, so only DIG remains. An unreadable time reads as 0, and 2024-02-29 reads as day
    // serial 45351.
    const struct
    {
        const char* Body;
        TGet Get;
        const char* Expected;
    } Cases[] = {
        {"<ACTIVE>False</ACTIVE>", Active, "0"},
        {"<maintenance>-1</maintenance>", Maintenance, "1"},
        {"<app-version-asc><version>4</version></app-version-asc>", AscVersion, "4.0"},
        {"<app-version-asc><version>4.10.7</version></app-version-asc>", AscVersion, "4.10"},
        {"<app-version-asc><version>x.y</version></app-version-asc>", AscVersion, "0.0"},
        {"<app-version-asc><test>0</test></app-version-asc>", AscTest, "0"},
        {"<archive-act-durability-days/>", ActDays, "360"},
        {"<archive-doc-durability-days>-5</archive-doc-durability-days>", DocDays, "-5"},
        {"<enabled-layers>dig, GRF,XYZ,</enabled-layers>", Layers, "DIG"},
        {"<enabled-app-modules>archive,Nmea,Themes</enabled-app-modules>", Modules,
            "Archive,Nmea,Groups,ImportFF,CrossTest,Defs,AnalyseDb,PresetCreate,ViewManager,"
            "EnhancedControll,Location,Themes,LabelThemes"},
        {"<db-proxy-mapping><SGF>Sdilena</SGF></db-proxy-mapping>", SgfProxy, "zůstává"},
        {"<db-proxy-mapping><dig>Mapa</dig></db-proxy-mapping>", DigProxy, "Mapa"},
        {"<archive-auto-time>22:30:00</archive-auto-time>", AutoTime, "22.500"},
        {"<archive-auto-time>pozdě</archive-auto-time>", AutoTime, "0.000"},
        {"<app-build-time>2024-02-29</app-build-time>", BuildTime, "45351"},
    };
    const TLogCapture Log;  // unreadable dates and times are logged by the XML model
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Body);
        TApplicationData Data;
        // Both proxies are set before loading: the Dig one must give way to the loaded value,
        // while the SgfX one must survive because SGF has no proxy element.
        Data.SetDbProxy(ltSgfX, QStringLiteral("zůstává"));
        Data.SetDbProxy(ltDig, QStringLiteral("zmizí"));
        Data.LoadFromXml(*Element(Case.Body));
        EXPECT_EQ(Case.Get(Data), QString::fromUtf8(Case.Expected));
    }
    // A value that is no value of its field is never read as the default.
    for (const char* Body : {"<active>maybe</active>", "<app-version-asc><test>?</test></app-version-asc>",
             "<archive-act-durability-days>abc</archive-act-durability-days>",
             "<archive-act-durability-days>99999999999</archive-act-durability-days>",
             "<archive-doc-durability-days></archive-doc-durability-days>",
             "<app-build-time>2024-13-45</app-build-time>"}) {
        SCOPED_TRACE(Body);
        TApplicationData Data;
        // Each body is refused. The bodies are a word for a Boolean, text and the out-of-range
        // 99999999999 for a day count, an empty open-close pair (unlike the <x/> form that took
        // the default above), and an impossible date (unlike the unreadable time, which read as
        // 0).
        EXPECT_THROW(Data.LoadFromXml(*Element(Body)), EAnswerField);
    }
}

TEST(ApplicationData, OrdinalsOutsideTheVocabularyAreNeitherReadNorStored)
{
    TApplicationData Data;
    // Layer 40 lies beyond the set's 32 bits, and the setters below ignore both it and module 70.
    const auto Layer40 = static_cast<TLayerType>(40);
    const auto Layer30 = static_cast<TLayerType>(30);
    const auto Module70 = static_cast<TAppModule>(70);
    Data.SetEnabledLayer(Layer40, true);
    Data.SetEnabledLayer(Layer30, true);  // in the set's 32 bits, though no layer has it
    Data.SetEnabledAppModule(Module70, true);
    Data.SetDbProxy(Layer40, QStringLiteral("X"));
    Data.SetAppModuleProxy(Module70, QStringLiteral("X"));
    Data.SetAppVersion(static_cast<TAppVersionKind>(5), 0x0101);
    EXPECT_FALSE(Data.GetEnabledLayer(Layer40));
    // Layer 30 is stored and counted although it names no layer.
    EXPECT_TRUE(Data.GetEnabledLayer(Layer30));
    EXPECT_EQ(Data.GetEnabledLayers().Count(), 1u);
    EXPECT_TRUE(Data.GetEnabledAppModules().IsEmpty());
    EXPECT_EQ(Data.GetDbProxy(Layer40), QString());
    EXPECT_EQ(Data.GetAppModuleProxy(Module70), QString());
    // Version kind 5 is dropped, so it reads as 0.
    EXPECT_EQ(Data.GetAppVersion(static_cast<TAppVersionKind>(5)), 0);
    Data.SetEnabledLayer(ltDig, true);
    // Clearing a bit that was set leaves it clear, so only bit 30 remains.
    Data.SetEnabledLayer(ltDig, false);
    EXPECT_FALSE(Data.GetEnabledLayer(ltDig));
    EXPECT_EQ(LayerSetToText(Data.GetEnabledLayers()), QString());  // bit 30 has no sign
}

// While the main thread holds the object's lock, a second thread calls one operation. The
// waiting thread's first pause for the lock tells the main thread that it waits; only after the
// release can the call complete. An operation that does not take the lock completes at once and
// is caught by the Done flag, so a missing lock fails the test instead of hanging it.
TEST(ApplicationData, EveryOperationWaitsForTheObjectsLock)
{
    using TOperation = std::function<void(TApplicationData&)>;
    // A fresh element for each call, since LoadFromXml adds children to the one it is given.
    const auto Node = [] { return Element("<licence-name>B</licence-name>"); };
    const struct
    {
        const char* Name;
        TOperation Call;
    } Cases[] = {
        {"SetLicenceName", [](TApplicationData& Data) { Data.SetLicenceName("B"); }},
        {"GetCfgDbName", [](TApplicationData& Data) { (void)Data.GetCfgDbName(); }},
        {"SetDbProxy", [](TApplicationData& Data) { Data.SetDbProxy(ltDig, "B"); }},
        {"GetEnabledLayer", [](TApplicationData& Data) { (void)Data.GetEnabledLayer(ltDig); }},
        {"SetEnabledAppModules",
            [](TApplicationData& Data) { Data.SetEnabledAppModules({amArchive}); }},
        {"GetAppModuleProxy", [](TApplicationData& Data) { (void)Data.GetAppModuleProxy(amPE); }},
        {"SetNextUploadTime", [](TApplicationData& Data) { Data.SetNextUploadTime(TDateTime(1)); }},
        {"SetAppVersion", [](TApplicationData& Data) { Data.SetAppVersion(avkApp, 0x0102); }},
        {"GetAppVersionAutoUpdate",
            [](TApplicationData& Data) { (void)Data.GetAppVersionAutoUpdate(avkAsc); }},
        {"SetArchiveAutoTime", [](TApplicationData& Data) { Data.SetArchiveAutoTime(TTime(0.5)); }},
        {"GetArchiveForceCleaning",
            [](TApplicationData& Data) { (void)Data.GetArchiveForceCleaning(); }},
        {"SaveToXml", [](TApplicationData& Data) { Data.SaveToXml(*Element("")); }},
        {"LoadFromXml", [&](TApplicationData& Data) { Data.LoadFromXml(*Node()); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Set by whichever comes first: the caller's first pause for the lock or its completion.
        std::promise<void> Waiting;
        std::once_flag WaitingSignalled;
        // call_once stops set_value from running twice, which would throw, since the hook may
        // pause many times and completion signals as well.
        const auto SignalWaiting
            = [&] { std::call_once(WaitingSignalled, [&] { Waiting.set_value(); }); };
        // The constructor's callback runs while the lock is awaited; here it reports the wait and
        // yields so the waiting thread does not hold the processor.
        TApplicationData Data([&](int) {
            SignalWaiting();
            std::this_thread::yield();
        });
        std::atomic<bool> Done {false};
        // The main thread holds the lock before the caller starts, so any operation that takes it
        // must wait.
        Data.Lock().Acquire(QStringLiteral("Test"));
        std::thread Caller([&] {
            Case.Call(Data);
            // Done is set before the signal, so an operation that did not wait is seen as finished
            // as soon as the main thread wakes.
            Done = true;
            SignalWaiting();
        });
        Waiting.get_future().wait();
        // Still false: the caller is blocked inside the operation, not finished.
        EXPECT_FALSE(Done.load());
        // Releasing lets the blocked call finish; join waits for it before Done is checked again.
        Data.Lock().Release();
        Caller.join();
        EXPECT_TRUE(Done.load());
    }
}

}  // namespace
