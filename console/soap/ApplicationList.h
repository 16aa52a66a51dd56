#pragma once
#include "console/soap/AscTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// One client application of the server's application list (the result of GetLicenceList).
struct TLicenceItem
{
    QString LicName;  // the identifier that every LicName parameter expects
    TAppPlatforms AppPlatforms;  // from the sign list "app-platforms"
};

// The applications of an application list document (the answer of GetLicenceList) in document
// order: one per child element "Licence" of the document element (names matched ignoring case),
// each with its "lic-name" and "app-platforms" (empty when missing). Other elements are not read;
// an empty answer holds no application. The one reader of the list: every page reads it here.
// The identifier is a key: every call about the application sends it back, and the pages keep it
// in the settings, also as the name of a settings key; an application whose identifier cannot be
// a name (TLeftOutEntries) is left out alone, and LeftOut gets the message that tells it (empty
// when none was). Throws Exception, naming GetLicenceList and not the text, when the answer is no
// well-formed document (nothing of it is read), and EListTooLarge (ServerLists.h) when it holds
// more applications than kApplicationListBound, before any is read.
QList<TLicenceItem> ReadLicenceList(const QString& Document, QString& LeftOut);

// The identifiers of Items, in their order.
QStringList LicNames(const QList<TLicenceItem>& Items);

// The writing direction: a document "Licences" with one "Licence" per item in order, each with
// "lic-name" and "app-platforms" (the sign list of AppPlatforms), as the document's string form.
QString WriteLicenceList(const QList<TLicenceItem>& Items);
