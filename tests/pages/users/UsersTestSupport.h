#pragma once
#include "pages/users/ADMgr.h"
#include "tests/server/TestServer.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds a directory's look-up until the test opens the gate, a minute at most (only a hang waits
// that long). Any thread.
class TDirectoryGate
{
public:
    // Waits until the gate is open; on whichever thread the look-up runs.
    void Enter()
    {
        std::unique_lock Lock(FLock);
        FEntered = true;
        FOpenedInTime = FChanged.wait_for(Lock, std::chrono::minutes(1), [this] { return FOpen; });
    }
    void Open()
    {
        {
            const std::lock_guard Lock(FLock);
            FOpen = true;
        }
        FChanged.notify_all();
    }
    bool Entered() const
    {
        const std::lock_guard Lock(FLock);
        return FEntered;
    }
    // The look-up went on because the test opened the gate, not at the minute's end.
    bool OpenedInTime() const
    {
        const std::lock_guard Lock(FLock);
        return FOpenedInTime;
    }

private:
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
    bool FEntered = false;
    bool FOpenedInTime = false;
};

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
        if (Gate)
            Gate->Enter();
        if (FailListing)
            throw EDirectoryError(QStringLiteral("Adresářová služba systému selhala"));
        return GetUsersName().contains(LoginName, Qt::CaseInsensitive);
    }
    bool ContainsGroup(const QString&) override { return false; }

    QString ReachableDomain = QStringLiteral("FIRMA");
    QStringList Users = {QStringLiteral("Novák"), QStringLiteral("<b>svoboda</b>")};
    bool FailListing = false;
    QStringList OpenedWith;
    std::shared_ptr<TDirectoryGate> Gate;  // none: the look-up answers at once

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
