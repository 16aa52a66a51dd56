#pragma once
#include "console/soap/LumerixTypes.h"

#include <QList>
#include <QString>

#include <optional>

class TlxSession;

// The users of remote access as the remote access dialog shows and changes them: the list
// document, the cells of its rows and the server calls. GUI-free.

// Columns of the users' list.
enum TRemoteAccessColumn : quint8 {
    racUserName,
    racCaption,
    racDbAccess,
    racConnectAddress,
    racConnectComputer,
    racConnectTime,
    racCreateTime,
    racColumnCount,
};

inline constexpr int kDbAccessImage = 203;
inline constexpr int kMinDbPasswordLength = 8;

// The children named "remote-user" of the document element (any name), in document order:
// "user-name", "caption", "permited", "create-time", "connect-time", "connect-address",
// "connect-computer", "db-password". Missing elements give empty texts, false and 0; an empty text
// is an empty list. A user whose name cannot be sent back (TLeftOutEntries) is left out alone and
// told (TellLeftOut). An unreadable document throws Exception, a value that does not fit its field
// EAnswerField, more users than kRemoteUserListBound EListTooLarge. Main thread.
QList<TRemoteUser> RemoteUsersFromXml(const QString& Text);

// The text of a cell: the connection time is empty for a user who never connected (0 or less).
QString RemoteUserCellText(const TRemoteUser& User, int Column);
// The image of a cell: kDbAccessImage or 0 in the database access column, -1 elsewhere.
int RemoteUserCellImage(const TRemoteUser& User, int Column);

// The database password digest for Text: the lower-case hexadecimal MD5 of the user name followed
// by the password, the empty text for an empty password (no database access); nothing for a
// password shorter than kMinDbPasswordLength.
std::optional<QString> DbPasswordDigest(const QString& UserName, const QString& Text);

// The server calls of the dialog over the live session. Every call shows its failure with
// MessageError (TlxSession::Call) and reports it by its result; none throws.
class TRemoteAccessModel
{
public:
    // Session is borrowed and must outlive the model.
    explicit TRemoteAccessModel(const TlxSession& Session);

    // The users on the server; nothing after a failure (shown).
    std::optional<QList<TRemoteUser>> Load() const;
    bool Permit(const QString& UserName, bool Permit) const;
    // Creates the user; the password that the server generated for it, nothing after a failure.
    std::optional<QString> Add(const QString& UserName, const QString& Caption) const;
    bool Edit(const QString& UserName, const QString& Caption) const;
    bool Delete(const QString& UserName) const;
    bool SetDbPassword(const QString& UserName, const QString& HPassword) const;

private:
    const TlxSession& FSession;
};
