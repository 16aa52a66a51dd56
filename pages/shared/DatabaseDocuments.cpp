#include "pages/shared/DatabaseDocuments.h"

#include "pages/shared/XmlFields.h"

QList<TDatabaseRow> ReadDatabaseList(const QString& Text)
{
    return ReadAnswer(Text, QStringLiteral("GetDatabaseList"), [](const IXmlNode* Root) {
        const auto Elements = ChildrenNamed(Root, QStringLiteral("database"), kDatabaseListBound);
        QList<TDatabaseRow> Rows;
        Rows.reserve(qsizetype(Elements.size()));
        for (const auto& Element : Elements)
            Rows.append({Element->ReadStr(QStringLiteral("name"), 0, QString()),
                Element->ReadStr(QStringLiteral("disk-path"), 0, QString()),
                ReadBooleanField(*Element, QStringLiteral("exists"), false)});
        return Rows;
    });
}

QStringList ReadDatabaseNames(const QString& Text)
{
    QStringList Names;
    for (const TDatabaseRow& Row : ReadDatabaseList(Text))
        Names << Row.Name;
    return Names;
}

TDatabaseInfo ReadDatabaseInfo(const QString& Text)
{
    return ReadAnswer(Text, QStringLiteral("GetDatabaseInfo"), [](const IXmlNode* Root) {
        TDatabaseInfo Info;
        Info.Name = Root->ReadStr(QStringLiteral("name"), 0, QString());
        Info.TableCount = Root->ReadStr(QStringLiteral("table-count"), 0, QStringLiteral("0"));
        Info.Size = ReadInt64Field(*Root, QStringLiteral("size"), 0);
        Info.DiskPath = Root->ReadStr(QStringLiteral("disk-path"), 0, QString());
        return Info;
    });
}
