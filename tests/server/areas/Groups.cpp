/*
 * Serves the groups area of the test server from State().Groups. Groups are held as a flat list;
 * each group belongs to one application and is found by a case-insensitive name together with an
 * exact application identifier. Operations that name several applications first resolve all the
 * groups through GroupsIn, which refuses on the first missing one before anything is changed, and
 * only then read or change each group. Members are kept as login names and are checked against the
 * users area's logins of each application when they are listed or added. Two seeding helpers fill
 * a sample set of groups and a short user list that covers those groups' members.
 */
#include "tests/server/areas/Groups.h"

#include "foundation/TextRules.h"
#include "pages/shared/XmlFields.h"
#include "tests/server/TestServerState.h"

#include <QSet>

#include <algorithm>

namespace {

// Refuses a name that is empty or only white space, and one longer than 32 UTF-16 units: a
// 32-character name passes, a 33-character one does not.
void CheckGroupName(const QString& GroupName)
{
    if (GroupName.trimmed().isEmpty())
        TTestServant::Refuse(QStringLiteral("Jméno skupiny je prázdné."));
    if (GroupName.size() > 32)
        TTestServant::Refuse(QStringLiteral("Jméno skupiny je delší než 32 znaků."));
}

}  // namespace

// A linear scan that returns the first group of that application whose name matches by SameName.
// The pointer stays valid only until the list is changed.
TTestGroup* TTestGroupsState::Find(const QString& Name, const QString& LicName)
{
    for (TTestGroup& Group : Groups)
        if (Group.LicName == LicName && SameName(Group.Name, Name))
            return &Group;
    return nullptr;
}

// Reuses the non-const search; the result goes back as a pointer to const, so the cast gives
// callers no write access.
const TTestGroup* TTestGroupsState::Find(const QString& Name, const QString& LicName) const
{
    return const_cast<TTestGroupsState*>(this)->Find(Name, LicName);
}

// The first spelling met is the one listed. With the seeded groups, Správci, Odečty and Stavební
// úřad each appear once, although they live in several applications.
QString TTestGroupsArea::GroupList(TCID, const QString&)
{
    // Each name once, letter case ignored (SameName), in one pass: a large list stays quick.
    QStringList Names;
    QSet<QString> Seen;
    for (const TTestGroup& Group : State().Groups.Groups) {
        if (!Seen.contains(Group.Name.toCaseFolded())) {
            Seen.insert(Group.Name.toCaseFolded());
            Names.append(Group.Name);
        }
    }
    return DocumentText(QStringLiteral("Groups"), [&](IXmlNode& Root) {
        for (const QString& Name : Names)
            Root.WriteStr(QStringLiteral("group"), Name);
    });
}

// Lists every application with two attributes: Exists when the group is held in that application,
// and Licenced unless the application is in Unlicenced.
QString TTestGroupsArea::GroupLicList(TCID, const QString&, const QString& GroupName)
{
    const TTestServerState& Held = State();
    return DocumentText(QStringLiteral("Licences"), [&](IXmlNode& Root) {
        for (const TLicenceItem& Licence : Held.Applications.Licences) {
            auto Node = Root.WriteStr(QStringLiteral("Licence"), Licence.LicName);
            Node->WriteAttribute(QStringLiteral("Exists"),
                Held.Groups.Find(GroupName, Licence.LicName) != nullptr);
            Node->WriteAttribute(
                QStringLiteral("Licenced"), !Held.Groups.Unlicenced.contains(Licence.LicName));
        }
    });
}

// All checks come before the append, so a refused call leaves the groups unchanged; the new group
// starts with no members.
void TTestGroupsArea::GroupAdd(TCID, const QString&, const QString& GroupName,
    const QString& LicName, const QString& Description)
{
    TTestServerState& Held = State();
    CheckGroupName(GroupName);
    // The given licence names must resolve to exactly one application; the later checks use
    // LicName as given.
    const QStringList LicNames = SplitLicNames(Held, LicName);
    if (LicNames.size() != 1)
        Refuse(QStringLiteral("Skupinu lze založit jen v jedné aplikaci."));
    if (Held.Groups.Unlicenced.contains(LicName))
        Refuse(QStringLiteral("Licence aplikace %1 nezahrnuje skupiny.").arg(LicName));
    // A name that differs only in letter case counts as the existing group.
    if (Held.Groups.Find(GroupName, LicName))
        Refuse(QStringLiteral("Skupina %1 v aplikaci %2 již existuje.").arg(GroupName, LicName));
    Held.Groups.Groups.append({GroupName, LicName, Description, {}});
}

void TTestGroupsArea::GroupDelete(
    TCID, const QString&, const QString& GroupName, const QString& LicName)
{
    TTestGroupsState& Groups = State().Groups;
    // The pointer points into the list's storage, and subtracting constData gives its index;
    // nothing changes the list between the search and the removal.
    const TTestGroup* Group = Groups.Find(GroupName, LicName);
    if (!Group)
        Refuse(QStringLiteral("Skupina %1 v aplikaci %2 neexistuje.").arg(GroupName, LicName));
    Groups.Groups.removeAt(Group - Groups.Groups.constData());
}

namespace {

// The group in each listed application; a missing one is refused.
QList<TTestGroup*> GroupsIn(TTestServerState& State, const QString& GroupName, const QString& LicNames)
{
    // Refusing on a missing group before returning means callers change nothing unless every
    // listed application holds the group.
    QList<TTestGroup*> Result;
    for (const QString& LicName : SplitLicNames(State, LicNames)) {
        TTestGroup* Group = State.Groups.Find(GroupName, LicName);
        if (!Group)
            TTestServant::Refuse(QStringLiteral("Skupina %1 v aplikaci %2 neexistuje.").arg(GroupName, LicName));
        Result.append(Group);
    }
    return Result;
}

}  // namespace

void TTestGroupsArea::GroupSetDesctiption(TCID, const QString&, const QString& GroupName,
    const QString& LicNames, const QString& Description)
{
    // Through GroupsIn, either every listed group gets the description or, when one is missing,
    // none does.
    for (TTestGroup* Group : GroupsIn(State(), GroupName, LicNames))
        Group->Description = Description;
}

QString TTestGroupsArea::MembershipList(
    TCID, const QString&, const QString& GroupName, const QString& LicNames)
{
    TTestServerState& Held = State();
    const QList<TTestGroup*> Groups = GroupsIn(Held, GroupName, LicNames);
    // Every user of the listed applications, in the order first met; looked up by key, so that a
    // group of a hundred thousand members answers at once.
    QStringList Users;
    QSet<QString> Seen;
    // UsersOf and MembersOf run in step with Groups: entry i holds the NameKey keys of the users
    // of group i's application, and of that group's members.
    QList<QSet<QString>> UsersOf;
    QList<QSet<QString>> MembersOf;
    for (const TTestGroup* Group : Groups) {
        QSet<QString>& Known = UsersOf.emplace_back();
        for (const QString& User : Held.Users.LoginsOf(Group->LicName)) {
            const QString Key = NameKey(User);
            Known.insert(Key);
            if (!Seen.contains(Key)) {
                Seen.insert(Key);
                Users.append(User);
            }
        }
        QSet<QString>& Members = MembersOf.emplace_back();
        for (const QString& Member : Group->Members)
            Members.insert(NameKey(Member));
    }
    // Description carries the first group's text, and Equivalent is true only when every listed
    // group has the same text. For example, Správci across MESTO, VODA and UZEMNI_PLAN gives false
    // in the sample, because the last description differs.
    return DocumentText(QStringLiteral("Membership"), [&](IXmlNode& Root) {
        // When no group is listed, no Description element is written.
        if (!Groups.isEmpty()) {
            const QString First = Groups.first()->Description;
            const bool Equivalent = std::all_of(Groups.cbegin(), Groups.cend(),
                [&](const TTestGroup* Group) { return Group->Description == First; });
            Root.WriteStr(QStringLiteral("Description"), First)
                ->WriteAttribute(QStringLiteral("Equivalent"), Equivalent);
        }
        // The Users element is written even when it stays empty.
        auto UsersNode = Root.Write(QStringLiteral("Users"), QString());
        for (const QString& User : Users) {
            int UsersCount = 0;
            int MembersCount = 0;
            const QString Key = NameKey(User);
            // Example with the seeded groups and SetFewUsers: for Správci across the three
            // applications, novak is a user of all three and a member in MESTO and VODA, so
            // UsersCount is 3 and MembersCount is 2.
            for (qsizetype Index = 0; Index < Groups.size(); ++Index) {
                // A member whom the application no longer has does not count.
                if (!UsersOf[Index].contains(Key))
                    continue;
                ++UsersCount;
                MembersCount += MembersOf[Index].contains(Key);
            }
            auto Node = UsersNode->WriteStr(QStringLiteral("User"), User);
            Node->WriteAttribute(QStringLiteral("MembersCount"), MembersCount);
            Node->WriteAttribute(QStringLiteral("UsersCount"), UsersCount);
        }
    });
}

void TTestGroupsArea::MembershipAdd(TCID, const QString&, const QString& GroupName,
    const QString& LicNames, const QString& UserName)
{
    TTestServerState& Held = State();
    // The user becomes a member in each listed application that knows him.
    bool Known = false;
    // Applications that do not know the user are skipped; a login already among the members,
    // matched without letter case, is not added twice.
    for (TTestGroup* Group : GroupsIn(Held, GroupName, LicNames)) {
        if (!Held.Users.Find(UserName, Group->LicName))
            continue;
        Known = true;
        if (!Group->Members.contains(UserName, Qt::CaseInsensitive))
            Group->Members.append(UserName);
    }
    // Known is false only when no listed application knows the user; in that case nothing was
    // added, so the refusal leaves no partial change.
    if (!Known)
        Refuse(QStringLiteral("Uživatel %1 neexistuje.").arg(UserName));
}

void TTestGroupsArea::MembershipDelete(TCID, const QString&, const QString& GroupName,
    const QString& LicNames, const QString& UserName)
{
    // Removes every entry that SameName matches; a user who is not a member is no error.
    for (TTestGroup* Group : GroupsIn(State(), GroupName, LicNames))
        Group->Members.removeIf([&](const QString& Member) { return SameName(Member, UserName); });
}

// Clears Unlicenced, so groups are allowed in all three applications; every listed member is among
// that application's users in SetFewUsers.
void SeedGroupsSample(TTestServerState& State)
{
    const QString Mesto = QStringLiteral("MESTO");
    const QString Voda = QStringLiteral("VODA");
    const QString Plan = QStringLiteral("UZEMNI_PLAN");
    State.Groups.Unlicenced.clear();
    State.Groups.Groups = {
        {QStringLiteral("Správci"), Mesto, QStringLiteral("Správci aplikace"), {"novak"}},
        {QStringLiteral("Správci"), Voda, QStringLiteral("Správci aplikace"), {"novak", "dvorak"}},
        {QStringLiteral("Správci"), Plan, QStringLiteral("Správci územního plánu"), {"vesela"}},
        {QStringLiteral("Odečty"), Voda, QStringLiteral("Odečty vodoměrů"), {"kucera"}},
        {QStringLiteral("Stavební úřad"), Mesto, QStringLiteral("Referenti"), {"svobodova", "cerny"}},
        {QStringLiteral("Stavební úřad"), Plan, QStringLiteral("Referenti"), {"svobodova"}},
    };
}

// Replaces the users of the three applications; novak is in all three, so a membership list across
// them shares his row.
void SetFewUsers(TTestServerState& State)
{
    SetPlainUsers(State.Users,
        {
            {QStringLiteral("MESTO"), {"novak", "svobodova", "dvorak", "cerny", "prochazkova"}},
            {QStringLiteral("VODA"), {"novak", "dvorak", "kucera"}},
            {QStringLiteral("UZEMNI_PLAN"), {"novak", "svobodova", "vesela"}},
        });
}
