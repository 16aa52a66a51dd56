/*
 * Tests tADUser: how the comment (GECOS) field is split into full, first and last name and
 * telephone; the home directory and group list of system accounts; and dropping group names that
 * do not bind. The users are built straight over a TMemoryContainer, or bound through a tADMgr
 * opened on the local computer.
 */
#include "pages/users/ADMgr.h"
#include "tests/pages/users/DirectoryTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ADUser, TakesTheNamesAndTelephoneFromTheCommentField)
{
    struct TCase
    {
        const char* Gecos;
        const char* FullName;
        const char* FirstName;
        const char* LastName;
        const char* Telephone;
    };
    // The first comma-separated field is the full name and the third is the telephone. The first
    // name is every word but the last, joined by single spaces, and the last name is the last
    // word. The second case keeps the inner spaces in the full name but collapses them in "Jan
    // Maria". A one-word field gives only a last name. An empty first field gives no names, yet
    // still gives "777" as the telephone.
    const TCase Cases[] = {
        {"Jan Novák,B-204,+420 555 123 456,555 987,vedoucí", "Jan Novák", "Jan", "Novák",
            "+420 555 123 456"},
        {"  Jan  Maria   Nováková-Svobodová ,", "Jan  Maria   Nováková-Svobodová", "Jan Maria",
            "Nováková-Svobodová", ""},
        {"daemon", "daemon", "", "daemon", ""},
        {",B-204,777", "", "", "", "777"},
        {"", "", "", "", ""},
    };
    const auto Container = std::make_shared<TMemoryContainer>();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Gecos);
        // Each user is built straight over the container from an entry, with no manager involved.
        const tADUser User(Container, QStringLiteral("novak"),
            MemoryUser(QStringLiteral("novak"), QString::fromUtf8(Case.Gecos)));
        EXPECT_EQ(User.FullName(), QString::fromUtf8(Case.FullName));
        EXPECT_EQ(User.FirstName(), QString::fromUtf8(Case.FirstName));
        EXPECT_EQ(User.LastName(), QString::fromUtf8(Case.LastName));
        EXPECT_EQ(User.TelephoneNumber(), QString::fromUtf8(Case.Telephone));
    }
}

TEST(ADUser, SystemAccountsBelongToTheirPrimaryGroups)
{
    tADMgr Directory;
    ASSERT_TRUE(Directory.Open(LocalComputerName()));
    struct TCase
    {
        const char* Name;
        const char* Home;
        const char* Group;
        const char* NotGroup;
    };
    const TCase Cases[] = {
        {"root", "/root", "root", "daemon"},
        {"daemon", "/usr/sbin", "daemon", "root"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::shared_ptr<IADUser> User = Directory.GetUserObj(QString::fromUtf8(Case.Name));
        ASSERT_TRUE(User);
        EXPECT_EQ(User->HomeDirectory(), QString::fromUtf8(Case.Home));
        const QStringList Groups = NamesOf(User->GetUserGroups());
        // The first group must be the account's primary group, and the set comparison checks that
        // no group is listed twice.
        EXPECT_EQ(Groups.value(0), QString::fromUtf8(Case.Group));
        EXPECT_FALSE(Groups.contains(QString::fromUtf8(Case.NotGroup)));
        EXPECT_EQ(Groups.size(), QSet<QString>(Groups.cbegin(), Groups.cend()).size());
    }
}

TEST(ADUser, LeavesOutGroupsThatCannotBeBound)
{
    const auto Container = std::make_shared<TMemoryContainer>();
    Container->AddGroup(QStringLiteral("Účetní"), {QStringLiteral("novak")});
    Container->AddGroup(QStringLiteral("Mzdy"), {QStringLiteral("novak")});
    // "Zrušená" is listed for novak but is no group in the container. The expected result keeps
    // the listed order and leaves it out.
    Container->GroupsOfUser[QStringLiteral("novak")] = QStringList(
        {QStringLiteral("Mzdy"), QStringLiteral("Zrušená"), QStringLiteral("Účetní")});
    const tADUser User(Container, QStringLiteral("novak"), MemoryUser(QStringLiteral("novak")));
    EXPECT_EQ(NamesOf(User.GetUserGroups()),
        QStringList({QStringLiteral("Mzdy"), QStringLiteral("Účetní")}));
}

}  // namespace
