#include "pages/shared/ConnectionDatabase.h"

#include "data/TidaManager.h"
#include "tests/data/nexus/NexusTestFixture.h"

#include <QDir>

TEST(ConnectionFolderName, KeepsPlainNamesAndEncodesTheRest)
{
    struct TCase
    {
        const char* Name;
        const char* Folder;
    };
    const TCase Cases[] = {
        {"Přímý přístup", "_Přímý přístup"},
        {"server-1.example_cz", "_server-1.example_cz"},
        {"", "_"},
        {"a/b", "_a%2Fb"},
        {"..", "_.."},
        {"../../etc", "_..%2F..%2Fetc"},
        {"C:\\x", "_C%3A%5Cx"},
        {"50%", "_50%25"},
        {"a%2Fb", "_a%252Fb"},  // differs from "a/b"
        {"tab\there", "_tab%09here"},
        {"<b>", "_%3Cb%3E"},
        {"😀", "_%F0%9F%98%80"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(
            ConnectionFolderName(QString::fromUtf8(Case.Name)), QString::fromUtf8(Case.Folder));
    }
}

TEST(ConnectionFolderName, CutsLongNamesAndKeepsThemApart)
{
    const QString Long = QString(300, u'ř');
    const QString First = ConnectionFolderName(Long + u'a');
    const QString Second = ConnectionFolderName(Long + u'b');
    EXPECT_LE(First.toUtf8().size(), 200);
    EXPECT_NE(First, Second);
    EXPECT_TRUE(First.startsWith(QStringLiteral("_řřř")));
}

namespace {

class ConnectionDatabase : public TNexusFixture
{
};

}  // namespace

TEST_F(ConnectionDatabase, IsMadeOnceInItsOwnFolderOfTheProgramFolder)
{
    const auto Manager = std::make_shared<TidaManager>();
    ASSERT_TRUE(Manager->SessionAdd(std::shared_ptr<IidaSession>(Session)));
    Manager->SetDefaultSession(Session->GetName());
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        EXPECT_EQ(EnsureConnectionDatabase(*Manager, QStringLiteral("../pryč")),
            QStringLiteral("_..%2Fpryč"));
    }
    EXPECT_TRUE(Session->DatabaseExists(QStringLiteral("_..%2Fpryč")));
    EXPECT_TRUE(QDir(ProgramDataDirectory() + QStringLiteral("_..%2Fpryč")).exists());
}
