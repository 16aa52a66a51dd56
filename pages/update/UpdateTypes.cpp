/*
 * Each function passes its ordinal, together with one of the header's caption or picture tables,
 * to CaptionText or TableImage.
 */
#include "pages/update/UpdateTypes.h"

#include "console/soap/EnumNames.h"
#include "pages/shared/ImageTables.h"

QString UpdateProjectModeCaption(std::int64_t Mode)
{
    return CaptionText(UpdateProjectModeCaptions, Mode);
}

QString UpdateTimeoutCaption(std::int64_t Timeout)
{
    return CaptionText(UpdateTimeoutCaptions, Timeout);
}

QString UpdateStateCaption(std::int64_t State)
{
    return CaptionText(UpdateStateCaptions, State);
}

int UpdateProjectModeImage(std::int64_t Mode)
{
    return TableImage(UpdateProjectModeImages, Mode);
}

int UpdateStateImage(std::int64_t State)
{
    return TableImage(UpdateStateImages, State);
}
