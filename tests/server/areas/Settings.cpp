#include "tests/server/areas/Settings.h"

#include "console/soap/LumerixCodecs.h"
#include "tests/server/TestServerState.h"

QString TTestSettingsArea::GetSmtpSettings()
{
    return SmtpSettingsToXml(State().Settings.Smtp);
}

void TTestSettingsArea::SetSmtpSettings(TCID, const QString&, const QString& Settings)
{
    State().Settings.Smtp = SmtpSettingsFromXml(Settings);
}

void SeedSettingsSample(TTestServerState& State)
{
    State.Settings.Smtp = {QStringLiteral("smtp.mesto-ukazka.cz"), 587, utUseRequireTLS};
}
