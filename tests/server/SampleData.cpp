#include "tests/server/SampleData.h"

void SeedSampleData(TTestServerState& State, const QString& MachineIdentifier)
{
    State.MachineIdentifier = MachineIdentifier;
    State.ServerName = QStringLiteral("Ukázkový server Lumerix");
    State.ServerComputerName = QStringLiteral("GIS-SERVER");
    State.ServerVersionInfo = QStringLiteral("Lumerix aplikační server 4.10.3 (ukázková data)");
    State.ServerBuildTime = QStringLiteral("2024-03-18 14:22:05");
    State.ServerIsService = true;
    const std::array<TTestModuleState, 6> Modules {{
        {8404, ssRun, QString()},
        {8405, ssRun, QString()},
        {8406, ssRun, QString()},
        {8407, ssStopped, QStringLiteral("Modul WMS je zastaven správcem.")},
        {8408, ssRun, QString()},
        {8080, ssRun, QString()},
    }};
    State.Modules = Modules;
    State.VersionList = QStringLiteral(
        "<html><body style=\"font-family: Tahoma; font-size: 9pt\">"
        "<h3>Lumerix aplikační server</h3>"
        "<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">"
        "<tr><th align=\"left\">Modul</th><th align=\"left\">Verze</th><th align=\"left\">Sestaveno</th></tr>"
        "<tr><td>Aplikační server</td><td>4.10.3.118</td><td>18.03.2024 14:22</td></tr>"
        "<tr><td>Datový server</td><td>4.10.3.118</td><td>18.03.2024 14:20</td></tr>"
        "<tr><td>Mapový server</td><td>4.10.2.97</td><td>02.02.2024 09:41</td></tr>"
        "<tr><td>Server WMS</td><td>4.10.2.97</td><td>02.02.2024 09:43</td></tr>"
        "<tr><td>Server přenosných aplikací</td><td>4.10.3.118</td><td>18.03.2024 14:25</td></tr>"
        "<tr><td>Webový server</td><td>4.10.1.64</td><td>11.12.2023 16:05</td></tr>"
        "</table></body></html>");
    State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
    State.LicenceList = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<Licences>"
        "<Licence><lic-name>MESTO</lic-name><app-platforms>Map,IMap,Portable</app-platforms></"
        "Licence>"
        "<Licence><lic-name>VODA</lic-name><app-platforms>Map</app-platforms></Licence>"
        "</Licences>\r\n");
    State.ClientDataTable = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<Clients><client><cid>7</cid><lic-name>MESTO</lic-name>"
        "<app-name>Mapa "
        "města</app-name><app-platform>0</app-platform><app-version>4.10</app-version>"
        "<binding-ip>127.0.0.1</binding-ip><device-name>PC-01</device-name>"
        "<connect-time>2024-01-01T08:00:00</connect-time><login-time>2024-01-01T08:00:05</"
        "login-time>"
        "<last-receive>2024-01-01T08:10:00</last-receive><user-id>1</user-id><user-name>novak</"
        "user-name>"
        "<last-receive-interval>12</last-receive-interval></client></Clients>\r\n");
    State.DeviceLists.insert(QStringLiteral("MESTO"),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<DeviceList><devices><device><State>0</State>"
                       "<DeviceId>A1</DeviceId><DeviceName>Tablet</DeviceName><UserId>1</UserId>"
                       "<UserName>novak</UserName><UserLock>false</UserLock></device></devices>"
                       "<max-portable-devices>5</max-portable-devices></DeviceList>\r\n"));
    State.SmtpSettings = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<smtp-settings><host>smtp.example.org</host><port>25</port>"
        "<use-tls>0</use-tls></smtp-settings>\r\n");
}

