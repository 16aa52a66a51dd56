#include "console/soap/AscCodecs.h"

#include <gtest/gtest.h>

namespace {

const QString kExtras = QStringLiteral(
    "Nmea,Groups,ImportFF,CrossTest,Defs,AnalyseDb,PresetCreate,ViewManager,EnhancedControll,"
    "Location,Themes,LabelThemes");

TEST(AscCodecs, LayerSetsAsSignLists)
{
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
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        EXPECT_EQ(LayerSetToText(Case.Layers), Case.Text);
    }
}

TEST(AscCodecs, ModuleSetsEndWithTheExtraSigns)
{
    EXPECT_EQ(ModuleSetToText(TAppModuleSet()), QString());
    EXPECT_EQ(ModuleSetToText(TAppModuleSet {amArchive}), QStringLiteral("Archive,") + kExtras);
    EXPECT_EQ(ModuleSetToText(TAppModuleSet {amNone}), QStringLiteral(",") + kExtras);
    EXPECT_EQ(ModuleSetToText(TAppModuleSet {amDTM, amDravoUnsupported}),
        QStringLiteral("ReportTemplates,DTM,") + kExtras);
    TAppModuleSet Unnamed;
    Unnamed.Include(TAppModule(40));
    EXPECT_EQ(ModuleSetToText(Unnamed), kExtras);
}

TEST(AscCodecs, SignListsReadIgnoringCaseWithoutTrimming)
{
    EXPECT_EQ(TextToLayerSet(QStringLiteral("xxx,dig")), (TLayerSet {ltNone, ltDig}));
    EXPECT_EQ(TextToLayerSet(QStringLiteral(" DIG,grf,QQQ,")), (TLayerSet {ltGrf}));
    EXPECT_EQ(TextToLayerSet(QString()), TLayerSet());
    EXPECT_EQ(TextToModuleSet(QStringLiteral("archive,,Nmea,SQLQUERY")),
        (TAppModuleSet {amNone, amArchive, amSqlQuery}));
    EXPECT_EQ(TextToModuleSet(QStringLiteral("Archive,") + kExtras), (TAppModuleSet {amArchive}));
    EXPECT_EQ(TextToAppPlatforms(QStringLiteral("Portable,Mobile")),
        (TAppPlatforms {apPortable, apMobile}));
    EXPECT_EQ(TextToAppPlatforms(QStringLiteral("Portable, Mobile")), (TAppPlatforms {apPortable}));
    EXPECT_EQ(TextToAppPlatforms(QString()), TAppPlatforms());
}

TEST(AscCodecs, SignListsRoundTrip)
{
    const TAppModuleSet Modules {amNone, amISKN, amQrCode, amDTM};
    EXPECT_EQ(TextToModuleSet(ModuleSetToText(Modules)), Modules);
    const TLayerSet Layers {ltNone, ltSdw, ltWmt};
    EXPECT_EQ(TextToLayerSet(LayerSetToText(Layers)), Layers);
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
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Layer) * 1000 + int(Case.FileType));
        EXPECT_EQ(IsPartialFile(Case.Layer, Case.FileType), Case.Partial);
    }
}

}  // namespace
