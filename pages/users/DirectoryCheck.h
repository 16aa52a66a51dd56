#pragma once
#include "foundation/Markup.h"

#include <QString>

#include <memory>
#include <mutex>

class IADMgr;

// The outcome of the check that a user who logs in with the operating-system account exists in
// the directory.
enum TDirectoryCheck {
    dcSkipped,  // the domain's container did not open: the save goes on without asking
    dcFound,  // the login name is among the container's users
    dcMissing,  // it is not: the administrator is asked whether to save anyway
};

// Opens the container of Domain in Directory and looks for LoginName among its users, letter case
// ignored. EDirectoryError of the listing passes on to the caller, and the save does not happen.
TDirectoryCheck CheckDirectoryUser(
    IADMgr& Directory, const QString& Domain, const QString& LoginName);

// The question asked for dcMissing, in the message dialog's markup; the login name and the
// domain are shown as plain text whatever characters they hold.
TMarkup DirectoryQuestionText(const QString& LoginName, const QString& Domain);

// A user directory that saves ask from threads of their own, one at a time.
struct TSharedDirectory
{
    std::mutex Lock;  // held while a check uses Directory
    std::unique_ptr<IADMgr> Directory;
};

// What a save learns from the directory: the domain of the account that runs the console and
// whether LoginName is in it (CheckDirectoryUser).
struct TDirectoryAnswer
{
    QString Domain;
    TDirectoryCheck Found = dcSkipped;
};

// Looks LoginName up in the domain of the account that runs the console. The name service may ask
// a remote directory and take its time: inside a task the look-up runs on a thread of its own while
// the task waits, so that the window goes on meanwhile; elsewhere it runs at once. A task ended
// meanwhile gets ECallDropped at once, and the look-up ends by itself (Directory stays alive and
// locked until then). EDirectoryError of the listing passes on to the caller.
TDirectoryAnswer AskDirectory(std::shared_ptr<TSharedDirectory> Directory, QString LoginName);
