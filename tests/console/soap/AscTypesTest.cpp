/*
 * Checks the sign, caption and group tables that map layers, modules, platforms and states to
 * text. It also checks the helpers that look values up in them without reading past a table's end.
 */
#include "console/soap/AscTypes.h"

#include "console/soap/DeviceTypes.h"
#include "console/soap/LumerixTypes.h"

#include <gtest/gtest.h>

namespace {

// Every row of the tables is filled: a table shorter than its enumeration would leave empty
// entries at its end.
TEST(AscTypes, TablesEndWithTheirLastValues)
{
    EXPECT_EQ(PlatformSigns.back(), QStringLiteral("Mobile"));
    EXPECT_EQ(PlatformCaptions.back(), QStringLiteral("mobilní"));
    EXPECT_EQ(LayerSigns.back(), QStringLiteral("WMT"));
    EXPECT_EQ(LayerCaptions.back(), QStringLiteral("WMTS"));
    EXPECT_EQ(LayerProxyGroups[ltBSU], QStringLiteral("Sys"));
    EXPECT_EQ(ModuleSigns.back(), QStringLiteral("DTM"));
    EXPECT_EQ(ModuleCaptions.back(), QStringLiteral("Digitální technická mapa"));
    EXPECT_EQ(ModuleProxyGroups.back(), QStringLiteral("Dat"));
    EXPECT_TRUE(ModuleLayers.back().Contains(ltGrf));
    EXPECT_EQ(ModuleExtraSigns.back(), QStringLiteral("LabelThemes"));
    // These are the counts the table-end checks rely on; 0x040A is interface version 4.10, with
    // the major part in the high byte and the minor in the low.
    EXPECT_EQ(kLayerCount, 29);
    EXPECT_EQ(kModuleCount, 38);
    EXPECT_EQ(EnumCount<TAscMsgType>(), 15);
    EXPECT_EQ(kInterfaceVersion.ToWord(), 0x040A);
}

TEST(AscTypes, ValuesOutsideATableNeverIndexPastIt)
{
    // Out-of-range values, including negative ones, give their number in parentheses as a caption,
    // and an empty sign or enum name.
    EXPECT_EQ(CaptionText(DeviceStateCaptions, dsWaiting), QStringLiteral("Čeká na povolení"));
    EXPECT_EQ(CaptionText(DeviceStateCaptions, TDeviceState(7)), QStringLiteral("(7)"));
    EXPECT_EQ(CaptionText(SmtpUseTLSCaptions, TSmtpUseTLS(255)), QStringLiteral("(255)"));
    EXPECT_EQ(CaptionText(PlatformCaptions, -1), QStringLiteral("(-1)"));
    EXPECT_EQ(SignText(LayerSigns, 29), QString());
    EXPECT_EQ(EnumName(smWeb), QStringLiteral("smWeb"));
    EXPECT_EQ(EnumName(TServerModule(6)), QString());
}

}  // namespace
