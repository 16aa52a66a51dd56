#include "pages/plugins/list/PluginList.h"

#include "console/soap/ServerLists.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "foundation/XmlDocument.h"

#include <optional>

namespace {

// "true"/"false" in any letter case, or a whole number (0 false, other true); nothing else.
std::optional<bool> BooleanText(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    if (Trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (Trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool IsNumber = false;
    const qlonglong Number = Trimmed.toLongLong(&IsNumber);
    if (IsNumber)
        return Number != 0;
    return std::nullopt;
}

QString ChildText(const IXmlNode& Node, const QString& Name)
{
    return Node.ReadStr(Name, 0, QString());
}

TPluginItem ReadPlugin(const IXmlNode& Node)
{
    TPluginItem Item;
    Item.Id = StrToGuidDef(ChildText(Node, QStringLiteral("id")));
    Item.FileName = ChildText(Node, QStringLiteral("file-name"));
    Item.ModuleName = ChildText(Node, QStringLiteral("module-name"));
    Item.Status = ChildText(Node, QStringLiteral("status"));
    StrToVersion(Item.Version, ChildText(Node, QStringLiteral("version")));
    if (Node.Find(QStringLiteral("auto-run"))) {
        const QString AutoRun = ChildText(Node, QStringLiteral("auto-run"));
        const std::optional<bool> Value = BooleanText(AutoRun);
        if (!Value)
            throw Exception(
                QStringLiteral("\"%1\" není platná logická hodnota").arg(AutoRun.left(40)));
        Item.AutoRun = *Value;
    }
    Item.Active = BooleanText(ChildText(Node, QStringLiteral("active"))).value_or(false);
    return Item;
}

}  // namespace

QString PluginIdText(const QUuid& Id)
{
    return Id.toString(QUuid::WithBraces).toUpper();
}

QString PluginVersionText(const TVersion& Version)
{
    return QStringLiteral("%1.%2").arg(Version.Major).arg(Version.Minor);
}

std::vector<TPluginItem> ReadPluginList(const QString& Text)
{
    std::vector<TPluginItem> Plugins;
    if (Text.isEmpty())
        return Plugins;
    auto Document = TXmlDocument::Create(QString());
    if (!Document->LoadFromXml(Text, false))
        throw Exception(QStringLiteral("seznam pluginů není platný dokument XML"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    const int Count = Root ? Root->GetChildCount() : 0;
    CheckListCount(Count, kPluginListBound);
    Plugins.reserve(std::size_t(Count));
    for (int Index = 0; Index < Count; ++Index)
        Plugins.push_back(ReadPlugin(*Root->GetChildNodes(Index)));
    return Plugins;
}

QString PluginListToXml(const std::vector<TPluginItem>& Plugins)
{
    auto Document = TXmlDocument::Create(QStringLiteral("PluginList"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    for (const TPluginItem& Item : Plugins) {
        const std::shared_ptr<IXmlNode> Plugin = Root->Write(QStringLiteral("plugin"), Variant());
        Plugin->WriteStr(QStringLiteral("id"), PluginIdText(Item.Id));
        Plugin->WriteStr(QStringLiteral("file-name"), Item.FileName);
        Plugin->WriteStr(QStringLiteral("module-name"), Item.ModuleName);
        Plugin->WriteStr(QStringLiteral("status"), Item.Status);
        Plugin->WriteStr(QStringLiteral("version"), PluginVersionText(Item.Version));
        Plugin->WriteStr(QStringLiteral("auto-run"),
            Item.AutoRun ? QStringLiteral("true") : QStringLiteral("false"));
        Plugin->WriteStr(QStringLiteral("active"),
            Item.Active ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return Document->SaveToXml();
}
