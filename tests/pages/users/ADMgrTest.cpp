/*
 * Tests how tADMgr parses account names and how it binds users and groups. It is checked against
 * the local name service and against in-memory directories. Against the name service it must
 * accept every name form and letter case, refuse other domains and malformed names, and drop its
 * binding when an Open fails. Against a TMemoryDirectory whose lookups match case exactly, it must
 * find names through lower- and upper-case forms or a single listing, and must keep answering when
 * that listing fails.
 */
#include "pages/users/ADMgr.h"
#include "tests/pages/users/DirectoryTestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// A user name that no directory used by the tests holds.
const QString kMissingUser = QStringLiteral("lumerix-surely-missing-7f3a91");

TEST(SplitAccountName, SplitsEveryFormOfAnAccountName)
{
    struct TCase
    {
        const char* Text;
        const char* Domain;
        const char* Name;
        bool Qualified;
    };
    const TCase Cases[] = {
        {"novak", "", "novak", false},
        {"FIRMA\\novak", "FIRMA", "novak", true},
        {"novak@firma.cz", "firma.cz", "novak", true},
        {"WinNT://FIRMA/novak", "FIRMA", "novak", true},
        {"winnt://FIRMA/PC01/novak", "FIRMA", "novak", true},
        {"WinNT://FIRMA", "FIRMA", "", true},
        {"", "", "", false},
        // An empty domain part is still one: the name is not the bare account.
        {"\\novak", "", "novak", true},
        {"novak@", "", "novak", true},
        {"WinNT:///novak", "", "novak", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TAccountName Account = SplitAccountName(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Account.Domain, QString::fromUtf8(Case.Domain));
        EXPECT_EQ(Account.Name, QString::fromUtf8(Case.Name));
        EXPECT_EQ(Account.Qualified, Case.Qualified);
    }
}

// The name service of the machine that runs the tests: root and its group exist everywhere.
class NssDirectory : public testing::Test
{
protected:
    // Every test in this fixture starts with the local computer's container open.
    void SetUp() override { ASSERT_TRUE(Directory.Open(Host)); }

    const QString Host = LocalComputerName();
    tADMgr Directory;
};

TEST_F(NssDirectory, FindsRootInEveryNameFormAndLetterCase)
{
    // Each form names root on this host; the "@" form gives the host name in upper case.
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
    // A name with an empty domain part is refused, as are an empty name, markup, an embedded NUL
    // and an invisible soft hyphen inside "root".
    const QString Names[] = {
        kMissingUser, QStringLiteral("JINA-DOMENA\\root"), QStringLiteral("root@jina.domena"),
        // An empty domain part names no container, not this one.
        QStringLiteral("\\root"), QStringLiteral("root@"), QStringLiteral("WinNT:///root"),
        QString(), QStringLiteral("<b>root</b>"),
        QStringLiteral("ro") + QChar(0) + QStringLiteral("ot"),
        QStringLiteral("ro") + QChar(0x00AD) + QStringLiteral("ot"),  // soft hyphen
    };
    for (const QString& Name : Names) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_FALSE(Directory.ContainsUser(Name));
    }
}

TEST_F(NssDirectory, FindsGroupsInAnyLetterCase)
{
    for (const QString& Name : {QStringLiteral("root"), QStringLiteral("ROOT"),
             QStringLiteral("Root"), QStringLiteral("WinNT://") + Host + QStringLiteral("/rOOT")}) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_TRUE(Directory.ContainsGroup(Name));
    }
    EXPECT_FALSE(Directory.ContainsGroup(kMissingUser));
    // The group names are listed bare, without a domain or path.
    EXPECT_TRUE(Directory.GetGroupsName().contains(QStringLiteral("root")));
}

TEST_F(NssDirectory, ListsBareNamesOrNamesWithTheirPaths)
{
    struct TCase
    {
        const char* Kind;
        QStringList Names;
        QStringList Lines;
    };
    // Each list is read once, when the case table is built.
    const TCase Cases[] = {
        {"users", Directory.GetUsersName(), Directory.GetUsersPaths()},
        {"groups", Directory.GetGroupsName(), Directory.GetGroupsPaths()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Kind);
        EXPECT_TRUE(Case.Names.contains(QStringLiteral("root")));
        EXPECT_TRUE(Case.Names.contains(QStringLiteral("daemon")));
        EXPECT_FALSE(Case.Names.contains(kMissingUser));
        ASSERT_EQ(Case.Lines.size(), Case.Names.size());
        for (qsizetype Index = 0; Index < Case.Names.size(); ++Index) {
            EXPECT_EQ(Case.Lines[Index],
                Case.Names[Index] + QStringLiteral("=WinNT://") + Host + QLatin1Char('/')
                    + Case.Names[Index]);
        }
    }
}

TEST_F(NssDirectory, BindsUsersAndGroupsInAnyLetterCase)
{
    const std::shared_ptr<IADUser> Root = Directory.GetUserObj(QStringLiteral("ROOT"));
    ASSERT_TRUE(Root);
    // LogName keeps the spelling the user was asked for, while the path uses the directory's own
    // spelling.
    EXPECT_EQ(Root->LogName(), QStringLiteral("ROOT"));
    EXPECT_EQ(Root->ADsPath(), QStringLiteral("WinNT://") + Host + QStringLiteral("/root"));
    const std::shared_ptr<IADGroup> Group = Directory.GetGroupObj(QStringLiteral("daemon"));
    ASSERT_TRUE(Group);
    // A group takes its name from the directory, whatever case was asked for.
    EXPECT_EQ(Group->Name(), QStringLiteral("daemon"));

    const QString Unbound[] = {QString(), kMissingUser, QStringLiteral("JINA-DOMENA\\root")};
    for (const QString& Name : Unbound) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_FALSE(Directory.GetUserObj(Name));
        EXPECT_FALSE(Directory.GetGroupObj(Name));
    }
    const std::shared_ptr<IADGroup> Upper = Directory.GetGroupObj(QStringLiteral("DAEMON"));
    ASSERT_TRUE(Upper);
    EXPECT_EQ(Upper->Name(), QStringLiteral("daemon"));
}

// A failed Open drops the container opened before it. The domain becomes empty and every list and
// lookup comes back empty or no.
TEST_F(NssDirectory, UnreachableDomainLeavesNothingBound)
{
    const std::shared_ptr<IADUser> Bound = Directory.GetUserObj(QStringLiteral("root"));
    EXPECT_EQ(Directory.Domain(), Host);
    EXPECT_FALSE(Directory.Open(QStringLiteral("nedosazitelna-domena.invalid")));
    EXPECT_TRUE(Directory.Domain().isEmpty());
    EXPECT_TRUE(Directory.GetUsersName().isEmpty());
    EXPECT_TRUE(Directory.GetGroupsPaths().isEmpty());
    EXPECT_FALSE(Directory.ContainsUser(QStringLiteral("root")));
    EXPECT_FALSE(Directory.ContainsGroup(QStringLiteral("root")));
    EXPECT_FALSE(Directory.GetUserObj(QStringLiteral("root")));
    EXPECT_FALSE(Directory.GetGroupObj(QStringLiteral("root")));
    // An object bound before keeps its own container.
    ASSERT_TRUE(Bound);
    // Groups can still be read through the object bound before, because it holds its own
    // container.
    EXPECT_FALSE(Bound->GetUserGroups().empty());
}

TEST_F(NssDirectory, RefusesABindWithCredentials)
{
    // Opening with a user name and password fails, and it leaves neither a domain nor the
    // credentials stored.
    EXPECT_FALSE(Directory.Open(Host, QStringLiteral("root"), QStringLiteral("tajne-heslo")));
    EXPECT_FALSE(Directory.UserOpen());
    EXPECT_TRUE(Directory.Domain().isEmpty());
    EXPECT_TRUE(Directory.UserName().isEmpty());
    EXPECT_TRUE(Directory.Password().isEmpty());
    EXPECT_TRUE(Directory.GetUsersName().isEmpty());
}

// Before any Open, every list is empty and every lookup fails. An empty name, or a path prefix
// with no domain, does not open.
TEST(NssDirectoryOpen, NothingIsBoundBeforeOpenAndEmptyNamesDoNotOpen)
{
    tADMgr Directory;
    EXPECT_TRUE(Directory.GetUsersName().isEmpty());
    EXPECT_TRUE(Directory.GetUsersPaths().isEmpty());
    EXPECT_TRUE(Directory.GetGroupsName().isEmpty());
    EXPECT_FALSE(Directory.ContainsUser(QStringLiteral("root")));
    EXPECT_FALSE(Directory.GetUserObj(QStringLiteral("root")));
    EXPECT_FALSE(Directory.GetGroupObj(QStringLiteral("root")));
    EXPECT_FALSE(Directory.Open(QString()));
    EXPECT_FALSE(Directory.Open(QStringLiteral("WinNT://")));
}

TEST(NssDirectoryOpen, ListsTheGroupsOfAContainerWithoutBindingIt)
{
    tADMgr Directory;
    // GetADObjects reads the groups of the container named by a path without binding it, so Domain
    // stays empty. An unreachable or empty path throws instead of returning an empty list.
    EXPECT_TRUE(Directory.GetADObjects(QStringLiteral("WinNT://") + LocalComputerName())
                    .contains(QStringLiteral("root")));
    EXPECT_TRUE(Directory.Domain().isEmpty());
    EXPECT_THROW(Directory.GetADObjects(QStringLiteral("WinNT://nedosazitelna-domena.invalid")),
        EDirectoryError);
    EXPECT_THROW(Directory.GetADObjects(QString()), EDirectoryError);
}

// A working container is bound first, then made to fail. After that, binding answers with null,
// ContainsUser throws, and Open fails and leaves no domain.
TEST(DirectoryFailure, OpenAndBindingAnswerWithNothing)
{
    const auto Source = std::make_shared<TMemoryDirectory>();
    Source->Container->Users.push_back(MemoryUser(QStringLiteral("novak")));
    Source->Container->AddGroup(QStringLiteral("Účetní"));
    tADMgr Directory(Source);
    ASSERT_TRUE(Directory.Open(QStringLiteral("firma")));
    // The container matches case exactly, yet "NOVAK" binds through its lower-case form.
    ASSERT_TRUE(Directory.GetUserObj(QStringLiteral("NOVAK")));

    Source->Container->Fail = true;
    EXPECT_FALSE(Directory.GetUserObj(QStringLiteral("novak")));
    EXPECT_FALSE(Directory.GetGroupObj(QStringLiteral("Účetní")));
    EXPECT_THROW(Directory.ContainsUser(QStringLiteral("novak")), EDirectoryError);
    EXPECT_FALSE(Directory.Open(QStringLiteral("FIRMA")));
    EXPECT_TRUE(Directory.Domain().isEmpty());
}

// A directory whose own lookups match letter case exactly: a name in another case is found by its
// lower- or upper-case form, else among the listed names, which the container reads once however
// many names it is asked for.
TEST(DirectoryLetterCase, NamesInAnotherCaseAreFoundListingTheDirectoryAtMostOnce)
{
    const auto Source = std::make_shared<TMemoryDirectory>();
    TMemoryContainer& Container = *Source->Container;
    for (const char* Name : {"novak", "Svoboda", "REDITEL"})
        Container.Users.push_back(MemoryUser(QString::fromUtf8(Name)));
    Container.AddGroup(QStringLiteral("Účetní"), {QStringLiteral("Svoboda")});
    tADMgr Directory(Source);
    ASSERT_TRUE(Directory.Open(QStringLiteral("FIRMA")));

    // Each name is found without listing: "NOVAK" and "FIRMA\Novak" through "novak", and "reditel"
    // through "REDITEL". That is why Listings stays 0.
    for (const char* Name : {"NOVAK", "reditel", "FIRMA\\Novak"}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(Directory.ContainsUser(QString::fromUtf8(Name)));
    }
    EXPECT_EQ(Container.Listings, 0);
    // For "SVOBODA", both the lower-case "svoboda" and the upper-case form miss, so the names are
    // listed once and "Svoboda" is found. The path takes the directory's spelling.
    const std::shared_ptr<IADUser> Found = Directory.GetUserObj(QStringLiteral("SVOBODA"));
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->ADsPath(), QStringLiteral("WinNT://FIRMA/Svoboda"));
    // "sVOBODA" is found in the listing already read. The two "nikdo" names miss without a second
    // listing, and the "@jina.domena" form is refused for its domain. Only the first name starts
    // with 's', so only it is expected true.
    for (const char* Name : {"sVOBODA", "nikdo", "nikdo-jiny", "Svoboda@jina.domena"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Directory.ContainsUser(QString::fromUtf8(Name)), Name[0] == 's');
    }
    EXPECT_EQ(Container.Listings, 1);

    // "účetní" misses in lower and upper case, so the group names are listed once, bringing
    // Listings to 2. The membership tests match "Svoboda" in any case and add no further listing.
    const std::shared_ptr<IADGroup> Group = Directory.GetGroupObj(QStringLiteral("účetní"));
    ASSERT_TRUE(Group);
    EXPECT_EQ(Group->Name(), QStringLiteral("Účetní"));
    EXPECT_TRUE(Group->IsMember(QStringLiteral("SVOBODA"), false));
    EXPECT_TRUE(Group->IsMember(*Found, false));
    EXPECT_FALSE(Group->IsMember(QStringLiteral("novak"), true));
    EXPECT_EQ(Container.Listings, 2);
}

// A directory larger than one enumeration may read: names are still looked up, and a name it
// does not hold is an answer, not a failure.
TEST(DirectoryLetterCase, ADirectoryTooLargeToListStillAnswersLookups)
{
    const auto Source = std::make_shared<TMemoryDirectory>();
    TMemoryContainer& Container = *Source->Container;
    // The loop adds kADMaxListed + 1 users (indexes 0 to kADMaxListed), one more than a listing
    // may read, so a listing of users throws.
    Container.Users.reserve(std::size_t(kADMaxListed) + 2);
    for (int Index = 0; Index <= kADMaxListed; ++Index)
        Container.Users.push_back(MemoryUser(QStringLiteral("u%1").arg(Index)));
    tADMgr Directory(Source);
    ASSERT_TRUE(Directory.Open(QStringLiteral("FIRMA")));
    // Listing every user overflows the limit and fails.
    EXPECT_THROW(Directory.GetUsersName(), EDirectoryError);
    // "U7" is found through its lower-case form and the last user by an exact lookup, so neither
    // needs a listing.
    EXPECT_TRUE(Directory.ContainsUser(QStringLiteral("U7")));
    EXPECT_TRUE(Directory.ContainsUser(QStringLiteral("u%1").arg(kADMaxListed)));
    // Both missing names get a no instead of an error.
    EXPECT_FALSE(Directory.ContainsUser(kMissingUser));
    EXPECT_FALSE(Directory.ContainsUser(QStringLiteral("nikdo")));
    // One listing comes from GetUsersName and one from the missing names; the second missing name
    // does not start another.
    EXPECT_EQ(Container.Listings, 2);  // the whole list once, the names once
}

TEST(NssDirectoryOpen, TheRunningAccountIsFoundInTheContainerOfItsOwnDomain)
{
    // getpwuid for the effective user id gives this process's account. Its name may carry a
    // domain, so SplitAccountName keeps only the account part.
    const passwd* Own = getpwuid(geteuid());
    ASSERT_NE(Own, nullptr);
    const QString OwnName = SplitAccountName(QString::fromUtf8(Own->pw_name)).Name;
    tADMgr Directory;
    // The directory opens the running account's own domain and finds the account there; reopening
    // the local computer by path then succeeds too.
    ASSERT_TRUE(Directory.Open(CurrentAccountDomain()));
    EXPECT_TRUE(Directory.ContainsUser(OwnName));
    EXPECT_TRUE(Directory.Open(QStringLiteral("WinNT://") + LocalComputerName()));
}

}  // namespace
