#include "data/IdaTableHeader.h"

#include "data/IdaCommaText.h"
#include "data/TidaDataSource.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"

#include <QStringList>

#include <limits>

namespace {

const QString kFileType = QStringLiteral("file-type");
const QString kVersion = QStringLiteral("version");
const QString kOwner = QStringLiteral("owner-public-id");
const QString kAppName = QStringLiteral("app-name");
const QString kCreated = QStringLiteral("created");
const QString kComment = QStringLiteral("comment");

}  // namespace

bool IsReservedTableStream(const QString& Name)
{
    return SameText(Name, kInfoTableStream) || SameText(Name, kDictTableStream);
}

QString TableInfoToText(const TidaTableInfo& Info)
{
    QStringList List;
    SetListValue(List, kFileType, QString::number(Info.FileType));
    SetListValue(List, kVersion, Info.Version.ToString());
    SetListValue(List, kOwner, QString::number(Info.Owner));
    SetListValue(List, kAppName, Info.AppName);
    SetListValue(List, kCreated, DateTimeToIso(Info.Created, true));
    SetListValue(List, kComment, Info.Comment);
    return ListToCommaText(List);
}

TidaTableInfo TextToTableInfo(const QString& Text)
{
    TidaTableInfo Info;
    if (Text.isEmpty())
        return Info;
    try {
        const QStringList List = CommaTextToList(Text);
        Info.FileType = static_cast<TidaFileType>(
            static_cast<std::uint8_t>(IntOrDefault(ListValue(List, kFileType), 0)));
        StrToVersion(Info.Version, ListValue(List, kVersion));
        std::uint64_t Owner = 0;
        if (ParseUInt64(ListValue(List, kOwner), Owner)
            && Owner <= std::numeric_limits<std::uint32_t>::max())
            Info.Owner = static_cast<std::uint32_t>(Owner);
        Info.AppName = ListValue(List, kAppName);
        Info.Created = IsoToDateTime(ListValue(List, kCreated));
        Info.Comment = ListValue(List, kComment);
    } catch (const std::exception&) {
        return TidaTableInfo();
    }
    return Info;
}

int FieldDataSize(const TidaField& Field)
{
    if (Field.Mode != fmData)
        return 0;
    if (Field.DataType == idaByteArray)
        return Field.DataSize;
    return Field.DataType < kIdaFieldTypeCount ? IdaFieldTypeSizes[Field.DataType] : 0;
}

TidaFieldsInfo FieldsInfoOf(const TidaFields& Fields)
{
    TidaFieldsInfo Infos;
    Infos.reserve(Fields.size());
    int Offset = 0;
    int Stored = 0;
    for (const TidaField& Field : Fields) {
        TidaFieldInfo Info;
        Info.Def = Field;
        Info.Index = static_cast<int>(Infos.size());
        Info.XmlName = XmlFieldName(Field.Name);
        if (Field.Mode == fmData) {
            Info.LogIndex = Stored++;
            Info.LogOffset = Offset;
            Info.LogSize = FieldDataSize(Field);
            Offset += Info.LogSize;
        } else {
            Info.LogIndex = Info.LogOffset = -1;
            Info.Ignore = true;
        }
        Infos.push_back(Info);
    }
    return Infos;
}

QString XmlFieldName(const QString& FieldName)
{
    QString Result = FieldName.toLower();
    for (QChar& Char : Result) {
        const char16_t Unit = Char.unicode();
        if ((Unit >= u'0' && Unit <= u'9') || (Unit >= u'a' && Unit <= u'z'))
            continue;
        Char = Unit == u'_' ? QLatin1Char('-') : QLatin1Char('_');
    }
    return Result;
}

QString DateTimeToSqlTimestamp(TDateTime Value)
{
    return QStringLiteral("TIMESTAMP '")
        + FormatDateTime(QStringLiteral("YYYY-MM-DD HH\":\"NN\":\"SS"), Value) + QLatin1Char('\'');
}

void CloseAndNil(std::shared_ptr<IidaDataSource>& Source)
{
    if (!Source)
        return;
    if (auto* Object = dynamic_cast<TidaDataObject*>(Source.get()))
        Object->Close();
    else
        WriteLog(mtErr, QStringLiteral("CloseAndNil: Source není potomek TidaDataObject"));
    Source.reset();
}

QByteArray BufferToBytes(const void* Buffer, int Count)
{
    if (Count <= 0 || !Buffer)
        return QByteArray();
    return QByteArray(static_cast<const char*>(Buffer), Count);
}
