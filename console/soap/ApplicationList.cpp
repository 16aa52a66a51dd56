/*
 * Converts between the GetLicenceList answer document and a list of TLicenceItem records.
 * ReadLicenceList parses the answer through ReadAnswer, with a callback that walks the Licence
 * children and screens each name with TLeftOutEntries. LicNames takes the identifiers from such a
 * list, and WriteLicenceList builds the matching document back.
 */
#include "console/soap/ApplicationList.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/AscCodecs.h"
#include "console/soap/ServerLists.h"
#include "foundation/XmlDocument.h"

QList<TLicenceItem> ReadLicenceList(const QString& Document, QString& LeftOut)
{
    const QString Operation = QStringLiteral("GetLicenceList");
    // Collects the refused names while the callback runs; its message is copied to LeftOut only
    // after ReadAnswer returns, so when ReadAnswer throws, LeftOut keeps whatever the caller
    // passed in.
    TLeftOutEntries Refused(Operation);
    QList<TLicenceItem> Items = ReadAnswer(Document, Operation, [&Refused](const IXmlNode* Root) {
        const auto Nodes = ChildrenNamed(Root, QStringLiteral("Licence"), kApplicationListBound);
        QList<TLicenceItem> Read;
        Read.reserve(qsizetype(Nodes.size()));
        for (const auto& Node : Nodes) {
            const QString LicName = Node->ReadStr(QStringLiteral("lic-name"), 0, QString());
            // A refused item is skipped, so the result can be shorter than Nodes, while the items
            // that stay keep document order.
            if (Refused.Refused(QStringLiteral("lic-name"), LicName))
                continue;
            Read.append({LicName,
                TextToAppPlatforms(Node->ReadStr(QStringLiteral("app-platforms"), 0, QString()))});
        }
        return Read;
    });
    LeftOut = Refused.Message();
    return Items;
}

QStringList LicNames(const QList<TLicenceItem>& Items)
{
    QStringList Names;
    Names.reserve(Items.size());
    for (const TLicenceItem& Item : Items)
        Names << Item.LicName;
    return Names;
}

QString WriteLicenceList(const QList<TLicenceItem>& Items)
{
    const auto Xml = TXmlDocument::Create(QStringLiteral("Licences"));
    const auto Root = Xml->GetDocumentElement();
    for (const TLicenceItem& Item : Items) {
        const auto Licence = Root->Write(QStringLiteral("Licence"), Variant());
        Licence->WriteStr(QStringLiteral("lic-name"), Item.LicName);
        Licence->WriteStr(QStringLiteral("app-platforms"), AppPlatformsToText(Item.AppPlatforms));
    }
    return Xml->SaveToXml();
}
