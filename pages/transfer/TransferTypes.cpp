/*
 * Maps the ordinals of the transfer enumerations and states to captions and picture numbers from
 * the tables in TransferTypes.h, through the shared CaptionText and TableImage lookups.
 */
#include "pages/transfer/TransferTypes.h"

#include "console/soap/EnumNames.h"
#include "pages/shared/ImageTables.h"

QString TransferProjectModeCaption(std::int64_t Mode)
{
    return CaptionText(TransferProjectModeCaptions, Mode);
}

QString TransferTimeoutCaption(std::int64_t Timeout)
{
    return CaptionText(TransferTimeoutCaptions, Timeout);
}

QString TransferConnectModeCaption(std::int64_t Mode)
{
    return CaptionText(TransferConnectModeCaptions, Mode);
}

int TransferProjectModeImage(std::int64_t Mode)
{
    return TableImage(TransferProjectModeImages, Mode);
}

int TransferStateImage(std::int64_t State)
{
    return TableImage(TransferStateImages, State);
}
