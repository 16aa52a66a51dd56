#pragma once
#include "pages/users/settings/UserSettings.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>


// The users of the server's applications and their settings.
//
// Operations: UserList, UserLicList, UserAdd, UserDelete, UserClearPassword,
// UserClearPasswordHistory, UserGetSettings, UserSetSettings.
//
// A user exists separately in each application, with settings of its own there; login names are
// compared without regard to letter case, application identifiers with it (as the server does).
// A user is active in an application where its account is not locked. An application's licence
// may limit its number of users: a user who is not in a full application is not licensed there.
// The settings of a map platform are served only for applications whose licence has that
// platform. Changes are checked first and then stored everywhere, or nowhere.

struct TTestUser
{
    QString LoginName;
    QString LicName;
    TUserSettingValues Settings;
    bool HasPassword = true;  // false: a new one is set at the next login
    int PasswordHistory = 0;  // passwords kept in the history
};

struct TTestUsersState
{
    QList<TTestUser> Users;
    // The largest number of users of an application whose licence limits it.
    QMap<QString, int> MaxUsers;

    // The user of that login name in that application; null otherwise.
    TTestUser* Find(const QString& LoginName, const QString& LicName);
    const TTestUser* Find(const QString& LoginName, const QString& LicName) const;
    // The login names of an application's users, in the order held.
    QStringList LoginsOf(const QString& LicName) const;
};

class TTestUsersArea : public virtual TTestServant
{
public:
    QString UserList(TCID ClientID, const QString& Auth) override;
    QString UserLicList(TCID ClientID, const QString& Auth, const QString& UserName) override;
    void UserAdd(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& LicName, const QString& Settings) override;
    void UserDelete(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& LicName) override;
    void UserClearPassword(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& LicName) override;
    void UserClearPasswordHistory(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& LicName) override;
    QString UserGetSettings(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& LicNames) override;
    void UserSetSettings(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& LicNames, const QString& Settings) override;
};

// The application identifiers of a ";"-joined list, each once; an unknown one ends the call with
// the server's fault.
QStringList SplitLicNames(const TTestServerState& State, const QString& LicNames);

// Replaces the users with plain users (the login name as the name, no other setting) of the login
// names listed per application identifier.
void SetPlainUsers(TTestUsersState& Users, const QMap<QString, QStringList>& LoginsByApplication);

// A town's staff: a few dozen users across the three sample applications, some in several of them
// with settings that differ, the land-use plan's licence full.
void SeedUsersSample(TTestServerState& State);
