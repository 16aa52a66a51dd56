#pragma once
#include "console/soap/ApplicationList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TlxSession;

// The portable applications of the server's application list, as the pages that work on one
// portable application at a time offer them, and the one chosen.
struct TPortableApplicationChoice
{
    QStringList LicNames;  // the portable applications in the order of the list
    int Selected = -1;  // index into LicNames; -1 when there is none
    QString ActiveLicName;  // LicNames[Selected], empty when there is none
};

// The applications whose platforms include the portable one, in list order; Stored (matched
// ignoring ASCII case, the last match winning) is chosen when offered, else the first one.
TPortableApplicationChoice ChoosePortableApplication(
    const QList<TLicenceItem>& Licences, const QString& Stored);

// The server's application list through Session, chosen from as ChoosePortableApplication does;
// nothing when the call failed or the document is damaged (the failure shown).
std::optional<TPortableApplicationChoice> LoadPortableApplications(
    const TlxSession& Session, const QString& Stored);
