#pragma once
#include "foundation/DateTime.h"
#include "pages/users/ADDirectory.h"

#include <QString>

#include <memory>
#include <vector>

class IADUser;
class IADGroup;

// Lists of directory objects, each held by whoever keeps it.
using IADUsers = std::vector<std::shared_ptr<IADUser>>;
using IADGroups = std::vector<std::shared_ptr<IADGroup>>;

// One user of a directory container, as IADMgr::GetUserObj binds it. The account's record is read
// when the object is bound; only GetUserGroups asks the directory again.
//
// Where the values come from: the full name is the first comma-separated item of the account's
// comment (GECOS) field, split into first and last name at its last blank; the telephone number is
// the third item (the work telephone); the home directory is the account's own. The name service
// holds nothing else of what a Windows directory keeps: the times of logins and password changes,
// the expiry, the state of the account and its password rules, the description, division,
// department, employee id and e-mail address give 0, false or an empty text. (The shadow database,
// which holds password ageing, is not read: it holds the password hashes and only root may read
// it.)
class IADUser
{
public:
    virtual ~IADUser() = default;

    virtual TDateTime LastLogin() const = 0;
    virtual TDateTime LastLogoff() const = 0;
    virtual TDateTime LastFailedLogin() const = 0;
    virtual TDateTime PasswordLastChanged() const = 0;
    virtual TDateTime AccountExpirationDate() const = 0;
    virtual QString Description() const = 0;
    virtual QString Division() const = 0;
    virtual QString Department() const = 0;
    virtual QString EmployeeID() const = 0;
    virtual QString FullName() const = 0;
    // The full name but its last word; empty for a name of one word.
    virtual QString FirstName() const = 0;
    // The last word of the full name.
    virtual QString LastName() const = 0;
    virtual QString TelephoneNumber() const = 0;
    virtual QString EmailAddress() const = 0;
    // Always "???????": a property no directory answers, kept in its place.
    virtual QString Placeholder() const = 0;
    virtual QString HomeDirectory() const = 0;
    virtual bool AccountDisabled() const = 0;
    virtual bool IsAccountLocked() const = 0;
    virtual int PasswordMinimumLength() const = 0;
    virtual bool PasswordRequired() const = 0;
    virtual bool CannotChangePassword() const = 0;
    // The name the user was bound with.
    virtual QString LogName() const = 0;
    // "WinNT://" + the container's name + "/" + the account's name as the directory writes it.
    virtual QString ADsPath() const = 0;
    // The groups the user belongs to: its primary group, then the others, each once. A group that
    // cannot be bound is left out. EDirectoryError when the directory fails.
    virtual IADGroups GetUserGroups() const = 0;
};

// A user bound in a container of a directory; keeps the container.
class tADUser : public IADUser
{
public:
    tADUser(std::shared_ptr<IADContainer> Container, QString LogName, TADUserEntry Entry);

    TDateTime LastLogin() const override { return {}; }
    TDateTime LastLogoff() const override { return {}; }
    TDateTime LastFailedLogin() const override { return {}; }
    TDateTime PasswordLastChanged() const override { return {}; }
    TDateTime AccountExpirationDate() const override { return {}; }
    QString Description() const override { return {}; }
    QString Division() const override { return {}; }
    QString Department() const override { return {}; }
    QString EmployeeID() const override { return {}; }
    QString FullName() const override { return FFullName; }
    QString FirstName() const override;
    QString LastName() const override;
    QString TelephoneNumber() const override;
    QString EmailAddress() const override { return {}; }
    QString Placeholder() const override { return QStringLiteral("???????"); }
    QString HomeDirectory() const override { return FEntry.HomeDirectory; }
    bool AccountDisabled() const override { return false; }
    bool IsAccountLocked() const override { return false; }
    int PasswordMinimumLength() const override { return 0; }
    bool PasswordRequired() const override { return false; }
    bool CannotChangePassword() const override { return false; }
    QString LogName() const override { return FLogName; }
    QString ADsPath() const override;
    IADGroups GetUserGroups() const override;

private:
    std::shared_ptr<IADContainer> FContainer;
    QString FLogName;
    TADUserEntry FEntry;
    QString FFullName;  // the first item of the comment field, without surrounding blanks
};
