/*
 * Turns the enumeration sets of the vocabulary into comma-joined sign lists and back, reads and
 * writes the child elements of one client record, and decides whether a download file counts only
 * in part. The two templates below do the work for every set. SignsOf walks ordinals 0 to N-1 of a
 * sign table, and MembersOf tests the text once per table entry, so in either direction only
 * ordinals that have an entry in the table can take part.
 */
#include "console/soap/AscCodecs.h"

#include "console/soap/AnswerFields.h"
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

// Asks TokenExists once for each sign rather than splitting Text, so an item repeated in Text sets
// its member once, and an item that matches no sign adds nothing; for example "Map,Tool" read
// against PlatformSigns gives apMap and apTool.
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
    // An empty set writes nothing, not even ModuleExtraSigns, which are appended only after the
    // signs of at least one module.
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

QString AppPlatformsToText(const TAppPlatforms& Platforms)
{
    return SignsOf<TAppPlatform>(Platforms, PlatformSigns).join(kComma);
}

void ClientDataListFromXml(const IXmlNode& Node, TClientData& Data)
{
    Data.CID = ReadCardinalField(Node, QStringLiteral("cid"), 0);
    Data.LicName = Node.ReadStr(QStringLiteral("lic-name"), 0, QString());
    Data.AppName = Node.ReadStr(QStringLiteral("app-name"), 0, QString());
    Data.AppPlatform = TAppPlatform(ReadByteField(Node, QStringLiteral("app-platform"), 0));
    // AppVersion is reset first so that what Data held before does not carry into the parse below;
    // the default text "0.0" covers a missing element.
    Data.AppVersion = TVersion();
    StrToVersion(
        Data.AppVersion, Node.ReadStr(QStringLiteral("app-version"), 0, QStringLiteral("0.0")));
    Data.BindingIp = Node.ReadStr(QStringLiteral("binding-ip"), 0, QString());
    Data.DeviceId = Node.ReadStr(QStringLiteral("device-id"), 0, QString());
    Data.DeviceName = Node.ReadStr(QStringLiteral("device-name"), 0, QString());
    Data.VersionInfo = Node.ReadStr(QStringLiteral("version-info"), 0, QString());
    Data.BuildTime = ReadDateField(Node, QStringLiteral("build-time"));
    Data.ConnectTime = ReadDateTimeField(Node, QStringLiteral("connect-time"));
    Data.LoginTime = ReadDateTimeField(Node, QStringLiteral("login-time"));
    Data.LastReceive = ReadDateTimeField(Node, QStringLiteral("last-receive"));
    Data.UserID = ReadCardinalField(Node, QStringLiteral("user-id"), 0);
    Data.UserName = Node.ReadStr(QStringLiteral("user-name"), 0, QString());
}

void ClientDataListToXml(IXmlNode& Node, const TClientData& Data)
{
    Node.WriteInteger(QStringLiteral("cid"), Data.CID);
    Node.WriteStr(QStringLiteral("lic-name"), Data.LicName);
    Node.WriteStr(QStringLiteral("app-name"), Data.AppName);
    // The platform goes out as its integer ordinal, the form that ReadByteField reads back on the
    // other side.
    Node.WriteInteger(QStringLiteral("app-platform"), Data.AppPlatform);
    Node.WriteStr(QStringLiteral("app-version"), Data.AppVersion.ToString());
    Node.WriteStr(QStringLiteral("binding-ip"), Data.BindingIp);
    Node.WriteStr(QStringLiteral("device-id"), Data.DeviceId);
    Node.WriteStr(QStringLiteral("device-name"), Data.DeviceName);
    Node.WriteStr(QStringLiteral("version-info"), Data.VersionInfo);
    Node.WriteDate(QStringLiteral("build-time"), Data.BuildTime);
    Node.WriteDateTime(QStringLiteral("connect-time"), Data.ConnectTime);
    Node.WriteDateTime(QStringLiteral("login-time"), Data.LoginTime);
    Node.WriteDateTime(QStringLiteral("last-receive"), Data.LastReceive);
    Node.WriteInteger(QStringLiteral("user-id"), Data.UserID);
    Node.WriteStr(QStringLiteral("user-name"), Data.UserName);
}

bool IsPartialFile(TLayerType Layer, TidaFileType FileType)
{
    // Raster and document-part files count as partial whatever the layer; of the other file types
    // only ftPile depends on Layer.
    if (FileType == ftRas || FileType == ftDocumentPart)
        return true;
    if (FileType != ftPile)
        return false;
    // For example, a pile file of layer GRF is partial, while a pile file of layer STN is not.
    return TLayerSet {ltDig, ltPar, ltGrf, ltRef, ltRas, ltDsp}.Contains(Layer);
}
