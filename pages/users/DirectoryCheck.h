#pragma once
#include "foundation/Markup.h"

#include <QString>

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
