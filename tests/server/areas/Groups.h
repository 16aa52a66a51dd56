#pragma once
#include "tests/server/TestServant.h"

#include <QList>
#include <QString>
#include <QStringList>

// The user groups of the server's applications and their members.
//
// Operations: GroupList, GroupLicList, GroupAdd, GroupDelete, GroupSetDesctiption, MembershipList,
// MembershipAdd, MembershipDelete.
//
// A group exists separately in each application; its members are among the users of that
// application (the users area's). Group and login names are compared without regard to letter
// case, application identifiers with it (as the server does).

struct TTestGroup
{
    QString Name;
    QString LicName;
    QString Description;
    QStringList Members;  // login names
};

struct TTestGroupsState
{
    QList<TTestGroup> Groups;
    // Applications whose licence does not cover groups.
    QStringList Unlicenced;

    // The group of that name in that application; null otherwise.
    TTestGroup* Find(const QString& Name, const QString& LicName);
    const TTestGroup* Find(const QString& Name, const QString& LicName) const;
};

class TTestGroupsArea : public virtual TTestServant
{
public:
    QString GroupList(TCID ClientID, const QString& Auth) override;
    QString GroupLicList(TCID ClientID, const QString& Auth, const QString& GroupName) override;
    void GroupAdd(TCID ClientID, const QString& Auth, const QString& GroupName,
        const QString& LicName, const QString& Description) override;
    void GroupDelete(TCID ClientID, const QString& Auth, const QString& GroupName,
        const QString& LicName) override;
    void GroupSetDesctiption(TCID ClientID, const QString& Auth, const QString& GroupName,
        const QString& LicNames, const QString& Description) override;
    QString MembershipList(TCID ClientID, const QString& Auth, const QString& GroupName,
        const QString& LicNames) override;
    void MembershipAdd(TCID ClientID, const QString& Auth, const QString& GroupName,
        const QString& LicNames, const QString& UserName) override;
    void MembershipDelete(TCID ClientID, const QString& Auth, const QString& GroupName,
        const QString& LicNames, const QString& UserName) override;
};

// A few groups across the three sample applications, with members among the sample users.
void SeedGroupsSample(TTestServerState& State);

// Replaces the users with a few plain ones that the sample groups' members are among, so that a
// test reads short member lists.
void SetFewUsers(TTestServerState& State);
