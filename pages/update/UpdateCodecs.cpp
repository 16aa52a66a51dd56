/*
 * Converts update project configurations, file tables and module settings between their in-memory
 * types and XML nodes, and into whole document texts for the server. The writers emit one child
 * element per field, with proxy paths and file rows as repeated children. The readers start from
 * defaults and overwrite each field through the shared field readers, so the writers and readers
 * must use the same element names. File lists travel as one semicolon-joined string, which is
 * split and trimmed on reading.
 */
#include "pages/update/UpdateCodecs.h"

#include "foundation/TextRules.h"
#include "pages/shared/XmlFields.h"

#include <limits>

namespace {

// Text fields default to an empty string, so a missing element reads as empty rather than as the
// default configuration's text.
QString ReadText(const IXmlNode& Node, const QString& Name, const QString& Default = QString())
{
    return Node.ReadStr(Name, 0, Default);
}

// An enumeration read as its ordinal, a byte; one beyond the enumeration is kept as read.
template <class E> E ReadEnumField(const IXmlNode& Node, const QString& Name, E Default)
{
    // For example, 5 becomes E(5) even where E has only two values, so code that switches on these
    // enumerations can meet ordinals outside them.
    return E(ReadByteField(Node, Name, std::uint8_t(Default)));
}

}  // namespace

QString UpdateFileListText(const QStringList& Files)
{
    // Joined without escaping; the reader splits on every ';'.
    return Files.join(QLatin1Char(';'));
}

QStringList UpdateFileListFromText(const QString& Text)
{
    QStringList Files;
    // A blank text gives an empty list rather than one empty item. Otherwise every piece is
    // trimmed and kept, so "a; ;b" reads as "a", "", "b".
    if (TrimText(Text).isEmpty())
        return Files;
    for (const QString& File : Text.split(QLatin1Char(';')))
        Files.append(TrimText(File));
    return Files;
}

void UpdateProjectCfgToXml(IXmlNode& Node, const TUpdateProjectCfg& Cfg)
{
    Node.WriteBoolean(QStringLiteral("Active"), Cfg.Active);
    // Enumerations are written as their ordinal integers, which ReadEnumField reads back as bytes.
    Node.WriteInteger(QStringLiteral("Mode"), std::int64_t(Cfg.Mode));
    Node.WriteStr(QStringLiteral("ProjectName"), Cfg.ProjectName);
    // Only the password's hash is stored.
    Node.WriteInteger(QStringLiteral("HPassword"), Cfg.HPassword);
    Node.WriteStr(QStringLiteral("WorkDatabaseName"), Cfg.WorkDatabaseName);
    Node.WriteStr(QStringLiteral("ServerUpdating"), Cfg.ServerUpdating);
    Node.WriteInteger(QStringLiteral("ActualVersion"), Cfg.ActualVersion);
    Node.WriteDateTime(QStringLiteral("ActualVersionDateTime"), Cfg.ActualVersionDateTime);
    Node.WriteStr(QStringLiteral("ActualVersionComment"), Cfg.ActualVersionComment);
    Node.WriteInteger(QStringLiteral("UploadVersion"), Cfg.UploadVersion);
    Node.WriteDateTime(QStringLiteral("UploadVersionDateTime"), Cfg.UploadVersionDateTime);
    Node.WriteStr(QStringLiteral("UploadVersionComment"), Cfg.UploadVersionComment);
    Node.WriteStr(QStringLiteral("UploadFiles"), UpdateFileListText(Cfg.UploadFiles));
    Node.WriteStr(QStringLiteral("UploadDeleteFiles"), UpdateFileListText(Cfg.UploadDeleteFiles));
    Node.WriteInteger(QStringLiteral("ConnectPingInterval"), Cfg.ConnectPingInterval);
    Node.WriteStr(QStringLiteral("ConnectAddress"), Cfg.ConnectAddress);
    Node.WriteInteger(QStringLiteral("ConnectPort"), Cfg.ConnectPort);
    Node.WriteInteger(QStringLiteral("ConnectTimeout"), std::int64_t(Cfg.ConnectTimeout));
    Node.WriteInteger(QStringLiteral("AutoInstallMode"), std::int64_t(Cfg.AutoInstallMode));
    Node.WriteDateTime(QStringLiteral("AutoInstallTime"), Cfg.AutoInstallTime);
    // Each proxy path becomes its own ProxyPath child holding Proxy and Path; the reader collects
    // them with ChildrenNamed.
    for (const TProxyPath& Path : Cfg.ProxyPaths) {
        const auto Entry = Node.Write(QStringLiteral("ProxyPath"), Variant());
        Entry->WriteStr(QStringLiteral("Proxy"), Path.Proxy);
        Entry->WriteStr(QStringLiteral("Path"), Path.Path);
    }
    Node.WriteStr(QStringLiteral("Comment"), Cfg.Comment);
}

TUpdateProjectCfg UpdateProjectCfgFromXml(const IXmlNode* Node)
{
    // Every field starts at the default, so a null node gives the new-project configuration;
    // non-text fields that are missing keep the default, while text fields go through ReadText and
    // become empty.
    TUpdateProjectCfg Cfg = UpdateProjectCfgDefault;
    if (Node == nullptr)
        return Cfg;
    const TUpdateProjectCfg& Def = UpdateProjectCfgDefault;
    Cfg.Active = ReadBooleanField(*Node, QStringLiteral("Active"), Def.Active);
    Cfg.Mode = ReadEnumField(*Node, QStringLiteral("Mode"), Def.Mode);
    Cfg.ProjectName = ReadText(*Node, QStringLiteral("ProjectName"));
    Cfg.HPassword = ReadCardinalField(*Node, QStringLiteral("HPassword"), Def.HPassword);
    Cfg.WorkDatabaseName = ReadText(*Node, QStringLiteral("WorkDatabaseName"));
    Cfg.ServerUpdating = ReadText(*Node, QStringLiteral("ServerUpdating"));
    Cfg.ActualVersion = ReadIntegerField(*Node, QStringLiteral("ActualVersion"), Def.ActualVersion);
    Cfg.ActualVersionDateTime
        = ReadDateTimeField(*Node, QStringLiteral("ActualVersionDateTime"), Def.ActualVersionDateTime);
    Cfg.ActualVersionComment = ReadText(*Node, QStringLiteral("ActualVersionComment"));
    Cfg.UploadVersion = ReadIntegerField(*Node, QStringLiteral("UploadVersion"), Def.UploadVersion);
    Cfg.UploadVersionDateTime
        = ReadDateTimeField(*Node, QStringLiteral("UploadVersionDateTime"), Def.UploadVersionDateTime);
    Cfg.UploadVersionComment = ReadText(*Node, QStringLiteral("UploadVersionComment"));
    Cfg.UploadFiles = UpdateFileListFromText(ReadText(*Node, QStringLiteral("UploadFiles")));
    Cfg.UploadDeleteFiles
        = UpdateFileListFromText(ReadText(*Node, QStringLiteral("UploadDeleteFiles")));
    Cfg.ConnectPingInterval
        = ReadIntegerField(*Node, QStringLiteral("ConnectPingInterval"), Def.ConnectPingInterval);
    Cfg.ConnectAddress = ReadText(*Node, QStringLiteral("ConnectAddress"));
    Cfg.ConnectPort = ReadWordField(*Node, QStringLiteral("ConnectPort"), Def.ConnectPort);
    Cfg.ConnectTimeout
        = ReadEnumField(*Node, QStringLiteral("ConnectTimeout"), Def.ConnectTimeout);
    Cfg.AutoInstallMode
        = ReadEnumField(*Node, QStringLiteral("AutoInstallMode"), Def.AutoInstallMode);
    // Midnight is written as an empty element, which reads back as 0, not as the default.
    Cfg.AutoInstallTime
        = ReadDateTimeField(*Node, QStringLiteral("AutoInstallTime"), Def.AutoInstallTime);
    for (const auto& Entry : ChildrenNamed(Node, QStringLiteral("ProxyPath")))
        Cfg.ProxyPaths.push_back(
            {ReadText(*Entry, QStringLiteral("Proxy")), ReadText(*Entry, QStringLiteral("Path"))});
    Cfg.Comment = ReadText(*Node, QStringLiteral("Comment"));
    return Cfg;
}

void UpdateProjectFilesToXml(IXmlNode& Node, const TUpdateRecs& Recs)
{
    for (const TUpdateRec& Rec : Recs) {
        const auto Row = Node.Write(QStringLiteral("Table"), Variant());
        Row->WriteInteger(QStringLiteral("Id"), Rec.Id);
        Row->WriteStr(QStringLiteral("Proxy"), Rec.Proxy);
        Row->WriteStr(QStringLiteral("FileName"), Rec.FileName);
        Row->WriteBoolean(QStringLiteral("Delete"), Rec.Delete);
        Row->WriteInteger(QStringLiteral("Size"), Rec.Size);
        Row->WriteInteger(QStringLiteral("Crc"), Rec.Crc);
        Row->WriteDateTime(QStringLiteral("DateTime"), Rec.DateTime);
    }
}

namespace {

// The size of a file row: "Size" where the server sends it; otherwise, as the file table has
// always been read, the integer of "Name", whose text that is no size gives 0.
std::int64_t ReadFileSize(const IXmlNode& Row)
{
    // Sizes range from 0 to the largest int64, with 0 for a missing value.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    // Size takes precedence whenever it is present, even if Name also exists; an unfit Size
    // throws, with no fallback to Name.
    if (Row.Find(QStringLiteral("Size"), 0))
        return ReadRangeField(Row, QStringLiteral("Size"), 0, kLargest, 0);
    const QString Name = QStringLiteral("Name");
    // Only the Name fallback catches an unfit value: the rejected text is reported to UseFallback
    // with "0", and the row gets size 0. For example, a Name of "setup.exe" gives 0.
    try {
        return ReadRangeField(Row, Name, 0, kLargest, 0);
    } catch (const EAnswerField&) {
        UseFallback(Name, ReadText(Row, Name), QStringLiteral("0"));
        return 0;
    }
}

}  // namespace

TUpdateRecs UpdateProjectFilesFromXml(const IXmlNode* Node)
{
    TUpdateRecs Recs;
    // Rows are read in document order; any field that does not fit throws out of the loop, and no
    // list is returned.
    for (const auto& Row : ChildrenNamed(Node, QStringLiteral("Table"))) {
        TUpdateRec Rec;
        Rec.Id = ReadIntegerField(*Row, QStringLiteral("Id"), 0);
        Rec.Proxy = ReadText(*Row, QStringLiteral("Proxy"));
        Rec.FileName = ReadText(*Row, QStringLiteral("FileName"));
        Rec.Delete = ReadBooleanField(*Row, QStringLiteral("Delete"), false);
        Rec.Size = ReadFileSize(*Row);
        Rec.Crc = ReadCardinalField(*Row, QStringLiteral("Crc"), 0);
        Rec.DateTime = ReadDateTimeField(*Row, QStringLiteral("DateTime"));
        Recs.push_back(std::move(Rec));
    }
    return Recs;
}

TUpdateCommonCfg UpdateCommonCfgFromXml(const IXmlNode* Node)
{
    // Uses the shared replication reader with the update module's defaults.
    return ReplicationCommonCfgFromXml(Node, kUpdateCommonCfgDefault);
}

QString UpdateProjectCfgText(const TUpdateProjectCfg& Cfg, const QString& Root)
{
    // Root selects the add or the change document element; the body is the same for both.
    return DocumentText(Root, [&Cfg](IXmlNode& Node) { UpdateProjectCfgToXml(Node, Cfg); });
}

QString UpdateProjectFilesText(const TUpdateRecs& Recs)
{
    return DocumentText(
        kUpdateFilesRoot, [&Recs](IXmlNode& Node) { UpdateProjectFilesToXml(Node, Recs); });
}
