#include "console/soap/AscCodecs.h"

#include "foundation/Tokens.h"

#include <QStringList>

namespace {

const QString kComma = QStringLiteral(",");

// The signs of the members that have one, in ordinal order.
template <class E, class TSet, std::size_t N>
QStringList SignsOf(const TSet& Members, const std::array<QString, N>& Signs)
{
    QStringList Items;
    for (std::size_t Ordinal = 0; Ordinal < N; ++Ordinal)
        if (Members.Contains(static_cast<E>(Ordinal)))
            Items.append(Signs[Ordinal]);
    return Items;
}

template <class E, class TSet, std::size_t N>
TSet MembersOf(const QString& Text, const std::array<QString, N>& Signs)
{
    TSet Members;
    for (std::size_t Ordinal = 0; Ordinal < N; ++Ordinal)
        if (TokenExists(Signs[Ordinal], Text, kComma))
            Members.Include(static_cast<E>(Ordinal));
    return Members;
}

}  // namespace

QString LayerSetToText(const TLayerSet& Layers)
{
    return SignsOf<TLayerType>(Layers, LayerSigns).join(kComma);
}

TLayerSet TextToLayerSet(const QString& Text)
{
    return MembersOf<TLayerType, TLayerSet>(Text, LayerSigns);
}

QString ModuleSetToText(const TAppModuleSet& Modules)
{
    if (Modules.IsEmpty())
        return QString();
    QStringList Items = SignsOf<TAppModule>(Modules, ModuleSigns);
    for (const QString& Sign : ModuleExtraSigns)
        Items.append(Sign);
    return Items.join(kComma);
}

TAppModuleSet TextToModuleSet(const QString& Text)
{
    return MembersOf<TAppModule, TAppModuleSet>(Text, ModuleSigns);
}

TAppPlatforms TextToAppPlatforms(const QString& Text)
{
    return MembersOf<TAppPlatform, TAppPlatforms>(Text, PlatformSigns);
}

bool IsPartialFile(TLayerType Layer, TidaFileType FileType)
{
    if (FileType == ftRas || FileType == ftDocumentPart)
        return true;
    if (FileType != ftPile)
        return false;
    return TLayerSet {ltDig, ltPar, ltGrf, ltRef, ltRas, ltDsp}.Contains(Layer);
}
