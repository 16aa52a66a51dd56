// Every page that reads the server's application list reads it through the one reader
// (ReadLicenceList), so that each treats a damaged list alike: the whole read fails with one
// message and nothing of the list is used, nor sent back to the server.
#include "console/soap/ApplicationList.h"
#include "foundation/Exception.h"
#include "pages/applications/ApplicationsModel.h"
#include "pages/databases/DatabasesModel.h"
#include "pages/shared/PortableApplications.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
#include "tests/pages/PageFixture.h"

namespace {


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
    // An identifier is a key that the pages send back and keep in the settings: one of 10 MB is
    // refused where the list is read.
    const QString Huge(10 * 1024 * 1024, QLatin1Char('M'));
    const struct
    {
        const char* Damage;
        QString Answer;
        QString Told;
    } Damages[] = {
        {"a list cut off after its first application",
            WriteLicenceList({{QStringLiteral("MESTO"), {apPortable}}, {QStringLiteral("VODA"), {apPortable}}})
                .section(QStringLiteral("VODA"), 0, 0),
            QStringLiteral("Odpověď serveru na GetLicenceList není platný dokument XML.")},
        {"an identifier longer than its bound",
            WriteLicenceList({{Huge, {apPortable}}, {QStringLiteral("MESTO"), {apPortable}}}),
            QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: Neplatná hodnota „%1“ "
                           "(platná má nejvýše 255 znaků).")
                .arg(Huge.left(64))},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reader);
        Messages.clear();
        EXPECT_TRUE(Case.Read());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();

        for (const auto& Damage : Damages) {
            SCOPED_TRACE(Damage.Damage);
            Messages.clear();
            Server.InjectFault(QStringLiteral("GetLicenceList"), TTestFault::Answer(Damage.Answer));
            Server.ClearJournal();
            EXPECT_FALSE(Case.Read());
            Server.ClearFaults();
            EXPECT_EQ(Messages, QStringList {Damage.Told});
            EXPECT_TRUE(Server.Calls(QStringLiteral("SetDatabaseRoot")).empty());
            for (const TJournalEntry& Call : Server.Journal())
                for (const TSoapValue& Argument : Call.Args)
                    EXPECT_FALSE(Argument.Type() == stString && Argument.AsString().size() > kMaxLicNameLength)
                        << Call.Operation.toStdString();
        }
    }
}

}  // namespace
