#pragma once
#include "console/soap/AscTypes.h"

#include <QList>
#include <QString>

// One client application of the server's application list (the result of GetLicenceList).
struct TLicenceItem
{
    QString LicName;  // the identifier that every LicName parameter expects
    TAppPlatforms AppPlatforms;  // from the sign list "app-platforms"
};

// The applications of an application list document in document order: one per child element
// "Licence" of the document element (names matched ignoring case), each with its "lic-name" and
// "app-platforms" (empty when missing). Other elements are not read. A document that does not
// load gives what was read of it (the XML model logs the fault). More applications than
// kApplicationListBound throw EListTooLarge (ServerLists.h) before any is read.
QList<TLicenceItem> ReadLicenceList(const QString& Document);

// The writing direction: a document "Licences" with one "Licence" per item in order, each with
// "lic-name" and "app-platforms" (the sign list of AppPlatforms), as the document's string form.
QString WriteLicenceList(const QList<TLicenceItem>& Items);
