/*
 * Checks how ReadPluginList turns plug-in list XML into TPluginItem values and how PluginListToXml
 * writes them back. Each child of the root element becomes one item in document order, whatever
 * its tag, and any child element it lacks leaves that field at its default. The table test and the
 * throw tests pin the text conversions: which ids, versions and flags are accepted, which fall
 * back to defaults, and which make the whole load throw.
 */
#include "pages/plugins/list/PluginList.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

// Wraps the given children in one element <x> under the root, so the reader sees exactly one
// plug-in whose fields are those children.
QString Document(const QString& Children)
{
    return QStringLiteral("<?xml version=\"1.0\"?><PluginList><x>") + Children
        + QStringLiteral("</x></PluginList>");
}

TPluginItem One(const QString& Children)
{
    const std::vector<TPluginItem> List = ReadPluginList(Document(Children));
    EXPECT_EQ(List.size(), 1u);
    // Hands back a default item when nothing was read, so the caller's field checks fail against
    // defaults instead of indexing an empty vector.
    return List.empty() ? TPluginItem() : List.front();
}

}  // namespace

TEST(PluginList, ReadsEveryChildOfTheRootInOrderWhateverItsName)
{
    const std::vector<TPluginItem> List = ReadPluginList(QStringLiteral(
        "<?xml version=\"1.0\"?><list><plugin><id>{6f1c2a40-8b3d-4e57-9a21-3c4d5e6f7a81}</id>"
        "<file-name>LxCadastre.dll</file-name><module-name>Katastr</module-name>"
        "<status>Spuštěn</status><version>2.10.5</version><auto-run>TRUE</auto-run>"
        "<active>1</active></plugin><other><module-name>Druhý</module-name></other></list>"));
    ASSERT_EQ(List.size(), 2u);
    // The id comes back braced and in upper case although the document holds it in lower case.
    EXPECT_EQ(PluginIdText(List[0].Id), QStringLiteral("{6F1C2A40-8B3D-4E57-9A21-3C4D5E6F7A81}"));
    EXPECT_EQ(List[0].FileName, QStringLiteral("LxCadastre.dll"));
    EXPECT_EQ(List[0].ModuleName, QStringLiteral("Katastr"));
    EXPECT_EQ(List[0].Status, QStringLiteral("Spuštěn"));
    // Only major and minor are kept: "2.10.5" shows as "2.10".
    EXPECT_EQ(PluginVersionText(List[0].Version), QStringLiteral("2.10"));
    EXPECT_TRUE(List[0].AutoRun);
    EXPECT_TRUE(List[0].Active);
    // Missing children take their defaults.
    EXPECT_EQ(List[1].ModuleName, QStringLiteral("Druhý"));
    EXPECT_EQ(PluginIdText(List[1].Id), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_TRUE(List[1].FileName.isEmpty());
    EXPECT_EQ(PluginVersionText(List[1].Version), QStringLiteral("0.0"));
    EXPECT_FALSE(List[1].AutoRun);
    EXPECT_FALSE(List[1].Active);
}

TEST(PluginList, AnEmptyTextIsNoPlugins)
{
    EXPECT_TRUE(ReadPluginList(QString()).empty());
    EXPECT_TRUE(ReadPluginList(QStringLiteral("<?xml version=\"1.0\"?><PluginList/>")).empty());
}

TEST(PluginList, FieldConversions)
{
    struct TCase
    {
        const char* Children;
        const char* Id;
        const char* Version;
        bool AutoRun;
        bool Active;
    };
    // Each row is the children of one plug-in with the expected id text, version text and flags:
    // an id that is not a braced UUID reads as the null id, a bare "3" becomes "3.0", and any
    // non-zero number, even 7 or -1, counts as true.
    const TCase Cases[] = {
        {"<id>nic</id>", "{00000000-0000-0000-0000-000000000000}", "0.0", false, false},
        {"<id>6f1c2a40-8b3d-4e57-9a21-3c4d5e6f7a81</id>", "{00000000-0000-0000-0000-000000000000}",
            "0.0", false, false},
        {"<version>3</version>", "{00000000-0000-0000-0000-000000000000}", "3.0", false, false},
        {"<version>2.10.5</version><auto-run>0</auto-run>",
            "{00000000-0000-0000-0000-000000000000}", "2.10", false, false},
        {"<auto-run>False</auto-run><active>TRUE</active>",
            "{00000000-0000-0000-0000-000000000000}", "0.0", false, true},
        {"<auto-run>7</auto-run><active>-1</active>", "{00000000-0000-0000-0000-000000000000}",
            "0.0", true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Children);
        const TPluginItem Item = One(QString::fromUtf8(Case.Children));
        EXPECT_EQ(PluginIdText(Item.Id), QString::fromLatin1(Case.Id));
        EXPECT_EQ(PluginVersionText(Item.Version), QString::fromLatin1(Case.Version));
        EXPECT_EQ(Item.AutoRun, Case.AutoRun);
        EXPECT_EQ(Item.Active, Case.Active);
    }
}

TEST(PluginList, AnUnreadableAutoRunOrDocumentFailsTheLoad)
{
    // auto-run takes only numbers and true or false in any case, so "ano" throws, while the same
    // text in active just reads as false in the next test.
    EXPECT_THROW(ReadPluginList(Document(QStringLiteral("<auto-run>ano</auto-run>"))), Exception);
    // A document cut off before its closing tags throws rather than yielding the items read so
    // far.
    EXPECT_THROW(
        ReadPluginList(QStringLiteral("<?xml version=\"1.0\"?><PluginList><x>")), Exception);
}

// Any other text of "active" is an inactive plug-in.
TEST(PluginList, AnActiveOfAnotherTextIsFalse)
{
    const std::vector<TPluginItem> Plugins
        = ReadPluginList(Document(QStringLiteral("<auto-run>true</auto-run><active>ano</active>")));
    ASSERT_EQ(Plugins.size(), 1U);
    EXPECT_TRUE(Plugins[0].AutoRun);
    EXPECT_FALSE(Plugins[0].Active);
}

TEST(PluginList, TheWrittenDocumentReadsBack)
{
    TPluginItem Item;
    Item.Id = QUuid::fromString(QLatin1String("{0B8E91D2-55A7-4F3C-B6E0-1D2C3B4A5968}"));
    // Markup characters here and quotes in the module name must be escaped by the writer for the
    // read-back to match.
    Item.FileName = QStringLiteral("Lx<&>.dll");
    Item.ModuleName = QStringLiteral("Export \"DXF\"");
    Item.Version.Make(1, 4);
    Item.AutoRun = true;
    Item.Status = QStringLiteral("Zastaven");
    TPluginItem Second;
    Second.Active = true;
    const std::vector<TPluginItem> List {Item, Second};
    // Compares whole items, so every field, including Status, the version made from 1 and 4 and
    // Second's defaults, must survive the round trip.
    EXPECT_EQ(ReadPluginList(PluginListToXml(List)), List);
}
