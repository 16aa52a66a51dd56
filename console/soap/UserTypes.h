#pragma once
#include "console/soap/AscTypes.h"
#include "console/soap/EnumNames.h"
#include "foundation/DateTime.h"
#include "foundation/HistoryRec.h"

#include <QByteArray>
#include <QString>

// User and group records shared with the server.

// A person's name in four parts.
struct TUserName
{
    QString Prefix;  // titles before the name
    QString First;  // given names
    QString Last;  // surname
    QString Suffix;  // titles after the name

    // The display name: "Ing. Jan Novák, Ph.D."; empty parts leave no blanks or comma.
    QString FullName() const;
    // Fills the four parts from a display name. The first bracketed note is dropped; words
    // ending with "." are titles (before the name until a given name or surname is set, after it
    // then), a word ending with "," ends the surname, and the last plain word (or the one before
    // a last title) is the surname.
    void Decompose(const QString& Text);
    void Clear();
};

struct TUserDepartmentRec
{
    quint16 Number = 0;
    QString Name;
};

struct TUserContactRec
{
    QString Phone;
    QString Email;
};

struct TUserPropertiesRec
{
    bool Administrator = false;
    bool SystemLogin = false;
    quint8 ForcedPasswordLength = 0;
    quint16 PasswordsCount = 0;
    bool ChangePassword = false;
    quint16 DaysCount = 0;
    bool AccountLock = false;
    TDateTime LastChangePassword;
    quint8 WrongLoginCount = 0;
    TDateTime LastLoginTime;
    TAppPlatforms AppPlatforms;
};

struct TUserRec
{
    quint32 UserID = 0;
    QString LoginName;
    QString HPassword;  // password digest
    TUserName Name;
    quint32 PersonalNumber = 0;
    QString Description;
    TUserDepartmentRec Department;
    TUserContactRec Contact;
    TUserPropertiesRec Properties;
    QByteArray PasswordHistory;  // the content of the password history stream
    THistoryRec History;
};

#define LX_USER_INFO_KINDS(X) X(uikUser) X(uikGroup) X(uikServer) X(uikOwner) X(uikOperator)
enum TUserInfoKind : quint8 { LX_USER_INFO_KINDS(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TUserInfoKind, LX_USER_INFO_KINDS)

struct TUserInfoRec
{
    TUserInfoKind Kind = uikUser;
    quint32 ID = 0;
    QString Name;
    QString Description;
    quint32 Server = 0;
    quint32 Owner = 0;
    QString AppName;
    TDateTime CreateTime;
    TDateTime UpdateTime;
    TDateTime DeleteTime;
};
