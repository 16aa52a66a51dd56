/*
 * Caption and picture look-ups of the synchronisation enumerations, passed on to CaptionText and
 * TableImage with the header's tables, together with the two membership tests of a table
 * permission.
 */
#include "pages/sync/SyncTypes.h"

#include "console/soap/EnumNames.h"

QString SyncStateCaption(std::int64_t State)
{
    return CaptionText(SyncStateCaptions, State);
}

int SyncStateImage(std::int64_t State)
{
    return TableImage(SyncStateImages, State);
}

QString SyncServerModeCaption(std::int64_t Mode)
{
    return CaptionText(SyncServerModeCaptions, Mode);
}

int SyncServerModeImage(std::int64_t Mode)
{
    return TableImage(SyncServerModeImages, Mode);
}

QString SyncProjectModeCaption(std::int64_t Mode)
{
    return CaptionText(SyncProjectModeCaptions, Mode);
}

int SyncProjectModeImage(std::int64_t Mode)
{
    return TableImage(SyncProjectModeImages, Mode);
}

QString SyncTimeoutCaption(std::int64_t Timeout)
{
    return CaptionText(SyncTimeoutCaptions, Timeout);
}

QString SyncTablePermitionKindCaption(std::int64_t Kind)
{
    return CaptionText(SyncTablePermitionKindCaptions, Kind);
}

bool TSyncTablePermition::Permited(std::uint32_t ServerId) const
{
    // Wrapping both the needle and the list in ";" matches whole identifiers only: for server 12,
    // ";12;" is not found in ";112;40;". An entry with blanks or leading zeros never matches.
    const QString Needle = QLatin1Char(';') + QString::number(ServerId) + QLatin1Char(';');
    const bool Listed = (QLatin1Char(';') + Servers + QLatin1Char(';')).contains(Needle);
    switch (Kind) {
    case stpkCommon:
        return true;
    case stpkGranted:
        return Listed;
    case stpkDenied:
        return !Listed;
    }
    return false;
}

bool TSyncTablePermition::ExclusivePermited(std::uint32_t ServerId) const
{
    // This is an exact text match: "12" is exclusive to server 12, but "12;", "012" or "12;12" are
    // not.
    return Kind == stpkGranted && Servers == QString::number(ServerId);
}
