/*
 * Turns the text of the server's answers about databases into rows and names: ReadAnswer parses
 * the text for the named operation and a lambda reads its root, while TLeftOutEntries collects
 * entries refused by name or path, which are dropped from the result. The single-argument readers
 * tell the left-out message themselves; the two-argument list reader hands it to its caller.
 */
#include "pages/shared/DatabaseDocuments.h"

#include "console/PageFailures.h"
#include "pages/shared/XmlFields.h"

QList<TDatabaseRow> ReadDatabaseList(const QString& Text)
{
    QString LeftOut;
    QList<TDatabaseRow> Rows = ReadDatabaseList(Text, LeftOut);
    TellLeftOut(LeftOut);
    return Rows;
}

QList<TDatabaseRow> ReadDatabaseList(const QString& Text, QString& LeftOutMessage)
{
    const QString Operation = QStringLiteral("GetDatabaseList");
    TLeftOutEntries LeftOut(Operation);
    QList<TDatabaseRow> Rows = ReadAnswer(Text, Operation, [&LeftOut](const IXmlNode* Root) {
        // At most kDatabaseListBound "database" elements are read.
        const auto Elements = ChildrenNamed(Root, QStringLiteral("database"), kDatabaseListBound);
        QList<TDatabaseRow> Read;
        Read.reserve(qsizetype(Elements.size()));
        for (const auto& Element : Elements) {
            TDatabaseRow Row {Element->ReadStr(QStringLiteral("name"), 0, QString()),
                Element->ReadStr(QStringLiteral("disk-path"), 0, QString()),
                ReadBooleanField(*Element, QStringLiteral("exists"), false)};
            // The && stops at a refused name, so a row is refused at most once and its disk path,
            // also checked by NameFault against kMaxAnswerPathLength, is then never examined.
            if (!LeftOut.Refused(QStringLiteral("name"), Row.Name)
                && !LeftOut.Refused(QStringLiteral("disk-path"), Row.DiskPath, NameFault(Row.DiskPath, kMaxAnswerPathLength)))
                Read.append(Row);
        }
        return Read;
    });
    LeftOutMessage = LeftOut.Message();
    return Rows;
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
        // The table count stays text, "0" when the answer has none.
        Info.TableCount = Root->ReadStr(QStringLiteral("table-count"), 0, QStringLiteral("0"));
        Info.Size = ReadInt64Field(*Root, QStringLiteral("size"), 0);
        Info.DiskPath = Root->ReadStr(QStringLiteral("disk-path"), 0, QString());
        return Info;
    });
}

QStringList ReadTableNames(const QStringList& Names)
{
    // The count is checked against kTableListBound before any name is looked at.
    CheckListCount(Names.size(), kTableListBound);
    TLeftOutEntries LeftOut(QStringLiteral("DatabaseListTables"));
    QStringList Kept;
    Kept.reserve(Names.size());
    for (const QString& Name : Names) {
        if (!LeftOut.Refused(QStringLiteral("název tabulky"), Name))
            Kept.append(Name);
    }
    TellLeftOut(LeftOut.Message());
    return Kept;
}
