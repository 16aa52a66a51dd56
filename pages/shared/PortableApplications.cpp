/*
 * Turns the server's licence list into the choice of portable applications.
 * LoadPortableApplications fetches and parses the list through the session and reports skipped
 * entries; ChoosePortableApplication filters the list and picks the entry to select.
 */
#include "pages/shared/PortableApplications.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "foundation/TextRules.h"

TPortableApplicationChoice ChoosePortableApplication(
    const QList<TLicenceItem>& Licences, const QString& Stored)
{
    TPortableApplicationChoice Choice;
    for (const TLicenceItem& Licence : Licences) {
        if (!Licence.AppPlatforms.Contains(apPortable))
            continue;
        // There is no break, so a later case-insensitive match overwrites Selected and the last
        // match wins. The index is taken before the append, so it points at this entry.
        if (SameText(Licence.LicName, Stored))
            Choice.Selected = int(Choice.LicNames.size());
        Choice.LicNames.append(Licence.LicName);
    }
    if (Choice.LicNames.isEmpty())
        return Choice;
    // When Stored was not found among the portable ones, the first is chosen.
    if (Choice.Selected < 0)
        Choice.Selected = 0;
    Choice.ActiveLicName = Choice.LicNames[Choice.Selected];
    return Choice;
}

std::optional<TPortableApplicationChoice> LoadPortableApplications(
    const TlxSession& Session, const QString& Stored)
{
    QString LeftOut;
    const std::optional<QList<TLicenceItem>> Licences
        = Session.Call([&LeftOut](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
              return ReadLicenceList(Lumerix.GetLicenceList(ClientId, Auth), LeftOut);
          });
    // This runs whether or not the call succeeded, before the failure is returned.
    TellLeftOut(LeftOut);
    if (!Licences)
        return std::nullopt;
    return ChoosePortableApplication(*Licences, Stored);
}
