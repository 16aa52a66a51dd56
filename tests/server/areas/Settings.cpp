#include "tests/server/areas/Settings.h"

#include "console/soap/LumerixCodecs.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

QString TTestSettingsArea::GetSmtpSettings()
{
    return SmtpSettingsToXml(State().Settings.Smtp);
}

void TTestSettingsArea::SetSmtpSettings(TCID, const QString&, const QString& Settings)
{
    TXmlDocument Document {QString()};
    if (!Document.LoadFromXml(Settings, false)
        || Document.GetDocumentElement()->GetName().compare(
               QStringLiteral("smtp-settings"), Qt::CaseInsensitive)
            != 0)
        Refuse(QStringLiteral("Nastavení SMTP není platný dokument „smtp-settings“."));
    State().Settings.Smtp = SmtpSettingsFromXml(Settings);
}

void SeedSettingsSample(TTestServerState& State)
{
    State.Settings.Smtp = {QStringLiteral("smtp.mesto-ukazka.cz"), 587, utUseRequireTLS};
}
