#pragma once
#include "console/soap/AscTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

// The longest application identifier ("lic-name") that the console takes from the server, in
// characters. The identifier is a key: every call about the application sends it back, and the
// pages keep it in the settings, also as the name of a settings key (where names are kept to 255
// characters), so a longer one is refused where the list is read.
inline constexpr qsizetype kMaxLicNameLength = 255;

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
// Throws Exception, naming GetLicenceList and not the text, when the answer is no well-formed
// document (nothing of it is read), EListTooLarge (ServerLists.h) when it holds more
// applications than kApplicationListBound, before any is read, and EAnswerField (AnswerFields.h)
// when an identifier is longer than kMaxLicNameLength: nothing of the list is used then.
QList<TLicenceItem> ReadLicenceList(const QString& Document);

// The identifiers of Items, in their order.
QStringList LicNames(const QList<TLicenceItem>& Items);

// The writing direction: a document "Licences" with one "Licence" per item in order, each with
// "lic-name" and "app-platforms" (the sign list of AppPlatforms), as the document's string form.
QString WriteLicenceList(const QList<TLicenceItem>& Items);
