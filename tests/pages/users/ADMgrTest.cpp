#include "pages/users/ADMgr.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kMissingUser = QStringLiteral("lumerix-surely-missing-7f3a91");

TEST(SplitAccountName, SplitsEveryFormOfAnAccountName)
{
    struct TCase
    {
        const char* Text;
        const char* Domain;
        const char* Name;
    };
    const TCase Cases[] = {
        {"novak", "", "novak"},
        {"FIRMA\\novak", "FIRMA", "novak"},
        {"novak@firma.cz", "firma.cz", "novak"},
        {"WinNT://FIRMA/novak", "FIRMA", "novak"},
        {"winnt://FIRMA/PC01/novak", "FIRMA", "novak"},
        {"WinNT://FIRMA", "FIRMA", ""},
        {"", "", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TAccountName Account = SplitAccountName(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Account.Domain, QString::fromUtf8(Case.Domain));
        EXPECT_EQ(Account.Name, QString::fromUtf8(Case.Name));
    }
}

// The name service of the machine that runs the tests: root and its group exist everywhere.
class NssDirectory : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Directory.Open(Host)); }

    const QString Host = LocalComputerName();
    tADMgr Directory;
};

TEST_F(NssDirectory, FindsRootInEveryNameFormAndLetterCase)
{
    const QString Names[] = {
        QStringLiteral("root"),
        QStringLiteral("ROOT"),
        Host + QStringLiteral("\\root"),
        QStringLiteral("root@") + Host.toUpper(),
        QStringLiteral("WinNT://") + Host + QStringLiteral("/root"),
    };
    for (const QString& Name : Names) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_TRUE(Directory.ContainsUser(Name));
    }
}

TEST_F(NssDirectory, RefusesMissingUsersOtherDomainsAndNamesItCannotHold)
{
    const QString Names[] = {
        kMissingUser, QStringLiteral("JINA-DOMENA\\root"), QStringLiteral("root@jina.domena"),
        QString(), QStringLiteral("<b>root</b>"),
        QStringLiteral("ro") + QChar(0) + QStringLiteral("ot"),
        QStringLiteral("ro") + QChar(0x00AD) + QStringLiteral("ot"),  // soft hyphen
    };
    for (const QString& Name : Names) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_FALSE(Directory.ContainsUser(Name));
    }
}

TEST_F(NssDirectory, FindsGroupsByExactName)
{
    EXPECT_TRUE(Directory.ContainsGroup(QStringLiteral("root")));
    EXPECT_FALSE(Directory.ContainsGroup(kMissingUser));
    EXPECT_TRUE(Directory.GetGroupsName().contains(QStringLiteral("root")));
}

TEST_F(NssDirectory, ListsBareNamesOrNamesWithTheirPaths)
{
    const QStringList Names = Directory.GetUsersName();
    EXPECT_TRUE(Names.contains(QStringLiteral("root")));
    EXPECT_FALSE(Names.contains(kMissingUser));
    const QStringList Lines = Directory.GetUsersPaths();
    ASSERT_EQ(Lines.size(), Names.size());
    EXPECT_TRUE(Lines.contains(QStringLiteral("root=WinNT://") + Host + QStringLiteral("/root")));
}

TEST_F(NssDirectory, UnreachableDomainLeavesNothingBound)
{
    EXPECT_EQ(Directory.Domain(), Host);
    EXPECT_FALSE(Directory.Open(QStringLiteral("nedosazitelna-domena.invalid")));
    EXPECT_TRUE(Directory.Domain().isEmpty());
    EXPECT_TRUE(Directory.GetUsersName().isEmpty());
    EXPECT_TRUE(Directory.GetGroupsName().isEmpty());
    EXPECT_FALSE(Directory.ContainsUser(QStringLiteral("root")));
    EXPECT_FALSE(Directory.ContainsGroup(QStringLiteral("root")));
}

TEST(NssDirectoryOpen, NothingIsBoundBeforeOpenAndEmptyNamesDoNotOpen)
{
    tADMgr Directory;
    EXPECT_TRUE(Directory.GetUsersName().isEmpty());
    EXPECT_TRUE(Directory.GetUsersPaths().isEmpty());
    EXPECT_FALSE(Directory.ContainsUser(QStringLiteral("root")));
    EXPECT_FALSE(Directory.Open(QString()));
    EXPECT_FALSE(Directory.Open(QStringLiteral("WinNT://")));
}

TEST(NssDirectoryOpen, TheRunningAccountIsFoundInTheContainerOfItsOwnDomain)
{
    const passwd* Own = getpwuid(geteuid());
    ASSERT_NE(Own, nullptr);
    const QString OwnName = SplitAccountName(QString::fromUtf8(Own->pw_name)).Name;
    tADMgr Directory;
    ASSERT_TRUE(Directory.Open(CurrentAccountDomain()));
    EXPECT_TRUE(Directory.ContainsUser(OwnName));
    EXPECT_TRUE(Directory.Open(QStringLiteral("WinNT://") + LocalComputerName()));
}

}  // namespace
