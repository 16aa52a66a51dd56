#pragma once
#include "pages/users/ADMgr.h"
#include "tests/server/TestServer.h"

// A directory of a few users in one domain, with a failure switch for the listing.
class TFakeDirectory : public IADMgr
{
public:
    bool UserOpen() const override { return false; }
    QString Domain() const override { return FBound; }
    QString UserName() const override { return {}; }
    QString Password() const override { return {}; }
    bool Open(const QString& Domain) override
    {
        OpenedWith.append(Domain);
        FBound = Domain == ReachableDomain ? Domain : QString();
        return !FBound.isEmpty();
    }
    bool Open(const QString&, const QString&, const QString&) override { return false; }
    QStringList GetUsersName() override { return FBound.isEmpty() ? QStringList() : Users; }
    QStringList GetUsersPaths() override { return {}; }
    std::shared_ptr<IADUser> GetUserObj(const QString&) override { return nullptr; }
    QStringList GetGroupsName() override { return {}; }
    QStringList GetGroupsPaths() override { return {}; }
    std::shared_ptr<IADGroup> GetGroupObj(const QString&) override { return nullptr; }
    bool ContainsUser(const QString& LoginName) override
    {
        if (FailListing)
            throw EDirectoryError(QStringLiteral("Adresářová služba systému selhala"));
        return GetUsersName().contains(LoginName, Qt::CaseInsensitive);
    }
    bool ContainsGroup(const QString&) override { return false; }

    QString ReachableDomain = QStringLiteral("FIRMA");
    QStringList Users = {QStringLiteral("Novák"), QStringLiteral("<b>svoboda</b>")};
    bool FailListing = false;
    QStringList OpenedWith;

private:
    QString FBound;
};

// A copy of the server's user of that login name in that application; one with an empty login
// name when there is none.
inline TTestUser HeldUser(TTestServer& Server, const QString& Login, const QString& LicName)
{
    TTestUser Found;
    Server.Edit([&](const TTestServerState& State) {
        if (const TTestUser* User = State.Users.Find(Login, LicName))
            Found = *User;
    });
    return Found;
}
