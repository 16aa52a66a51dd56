/*
 * Converts the server's plug-in list between XML text and TPluginItem values, and formats ids and
 * versions as the server and the tree use them. ReadPluginList passes the text to ReadAnswer,
 * which hands over the document element. Each of its children is read by ReadPlugin, whose flags
 * go through ReadFlag and BooleanText. PluginListToXml writes the same element names with "true"
 * or "false" flags, in the form ReadPluginList reads.
 */
#include "pages/plugins/list/PluginList.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/ServerLists.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "foundation/XmlDocument.h"

#include <optional>

namespace {

// "true"/"false" in any letter case, or a whole number (0 false, other true); nothing else.
std::optional<bool> BooleanText(const QString& Text)
{
    // Examples: " TRUE " gives true, "2" and "-1" give true, "0" gives false, and "yes" gives no
    // value.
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
    // Reads the first child named Name, with an empty QString as the default.
    return Node.ReadStr(Name, 0, QString());
}

// What a flag of the list holds that is no BooleanText.
enum TOddFlag {
    ofRefused,  // fails the list (EAnswerField)
    ofFalse,  // reads as false (logged once)
};

// A flag of the list: false when missing (or without content).
bool ReadFlag(const IXmlNode& Node, const QString& Name, TOddFlag Odd)
{
    // A present but empty element counts as missing, so <active/> gives false without being
    // logged.
    const std::shared_ptr<IXmlNode> Child = Node.Find(Name, 0);
    if (!Child || Child->GetValue().IsNull())
        return false;
    const QString Text = ChildText(Node, Name);
    const std::optional<bool> Value = BooleanText(Text);
    if (Value)
        return *Value;
    // For ofRefused this refuses the answer with EAnswerField, as the header states; the fallback
    // below is for ofFalse.
    if (Odd == ofRefused)
        RefuseAnswerField(Name, Text, ExpectedType(QStringLiteral("Boolean")));
    UseFallback(Name, Text, QStringLiteral("false"));
    return false;
}

TPluginItem ReadPlugin(const IXmlNode& Node)
{
    TPluginItem Item;
    // A text that is no GUID gives the all-zero GUID, so several such plug-ins share one Id.
    Item.Id = StrToGuidDef(ChildText(Node, QStringLiteral("id")));
    Item.FileName = ChildText(Node, QStringLiteral("file-name"));
    Item.ModuleName = ChildText(Node, QStringLiteral("module-name"));
    Item.Status = ChildText(Node, QStringLiteral("status"));
    StrToVersion(Item.Version, ChildText(Node, QStringLiteral("version")));
    // A malformed "auto-run" fails the whole list, while a malformed "active" only reads as false.
    Item.AutoRun = ReadFlag(Node, QStringLiteral("auto-run"), ofRefused);
    // A state of the plug-in that is no flag ("running") is an inactive one.
    Item.Active = ReadFlag(Node, QStringLiteral("active"), ofFalse);
    return Item;
}

}  // namespace

QString PluginIdText(const QUuid& Id)
{
    // QUuid's braced form is lower case; toUpper gives the upper-case form the server uses.
    return Id.toString(QUuid::WithBraces).toUpper();
}

QString PluginVersionText(const TVersion& Version)
{
    // Example: Major 2 and Minor 10 give "2.10", not "2.1".
    return QStringLiteral("%1.%2").arg(Version.Major).arg(Version.Minor);
}

std::vector<TPluginItem> ReadPluginList(const QString& Text)
{
    // An empty text is the server's word for no plug-ins: an empty document.
    return ReadAnswer(Text, QStringLiteral("PluginList"), [](const IXmlNode* Root) {
        std::vector<TPluginItem> Plugins;
        const int Count = Root->GetChildCount();
        // The count is checked before reserve, so an oversized list throws before anything is
        // allocated or read.
        CheckListCount(Count, kPluginListBound);
        Plugins.reserve(std::size_t(Count));
        for (int Index = 0; Index < Count; ++Index)
            Plugins.push_back(ReadPlugin(*Root->GetChildNodes(Index)));
        return Plugins;
    });
}

QString PluginListToXml(const std::vector<TPluginItem>& Plugins)
{
    auto Document = TXmlDocument::Create(QStringLiteral("PluginList"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    for (const TPluginItem& Item : Plugins) {
        // Each item becomes a "plugin" element with an empty value, whose fields are child
        // elements.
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
