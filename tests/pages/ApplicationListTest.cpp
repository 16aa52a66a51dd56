// Every page that reads the server's application list reads it through the one reader
// (ReadLicenceList), so that each treats a damaged list alike: the whole read fails with one
// message and nothing of the list is used.
#include "console/soap/ApplicationList.h"
#include "foundation/Exception.h"
#include "pages/applications/ApplicationsModel.h"
#include "pages/databases/DatabasesModel.h"
#include "pages/shared/PortableApplications.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
#include "tests/pages/PageFixture.h"

namespace {

const QString kDamaged = QStringLiteral("Odpověď serveru na GetLicenceList není platný dokument XML.");

class ApplicationListReaders : public TPageFixture
{
};

TEST_F(ApplicationListReaders, ReadADamagedListAlike)
{
    const TlxSession& Live = OpenSession(lkDirect);
    const struct
    {
        const char* Reader;
        std::function<bool()> Read;  // true when the reader used the list
    } Cases[] = {
        {"the applications page",
            [&] { return !TApplicationsModel(Live).Load(QStringLiteral("MESTO")).Licences.isEmpty(); }},
        {"the databases page moving its folder",
            [&] {
                return TDatabasesModel(Live).MoveRoot({}, QStringLiteral("D:\\Lumerix\\Data"),
                    QStringLiteral("E:\\Data"), [](const QString&) { return false; });
            }},
        {"the synchronisation project dialog",
            [&] {
                try {
                    return !TSyncProjectCfgDlg::ReadLicences(Live).isEmpty();
                } catch (const Exception& Error) {
                    Messages << Error.Message();
                    return false;
                }
            }},
        {"the portable applications' choice",
            [&] { return LoadPortableApplications(Live, QString()).has_value(); }},
    };
    // A list cut off after its first application.
    const QString Cut = WriteLicenceList({{QStringLiteral("MESTO"), {apPortable}},
        {QStringLiteral("VODA"), {apPortable}}})
                            .section(QStringLiteral("VODA"), 0, 0);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reader);
        Messages.clear();
        EXPECT_TRUE(Case.Read());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

        Server.InjectFault(QStringLiteral("GetLicenceList"), TTestFault::Answer(Cut));
        Server.ClearJournal();
        EXPECT_FALSE(Case.Read());
        Server.ClearFaults();
        EXPECT_EQ(Messages, QStringList {kDamaged});
        EXPECT_TRUE(Server.Calls(QStringLiteral("SetDatabaseRoot")).empty());
    }
}

}  // namespace
