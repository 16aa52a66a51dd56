/*
 * Turns the server's remote-access list answer into TRemoteUser records and derives the table's
 * cell texts, cell images and the database password digest from them. TRemoteAccessModel wraps
 * each remote-access server operation in FSession.Call, which hands each lambda the controller,
 * the session id and the auth text. Load first fetches the list text and only then parses it, so a
 * failed call never reaches the parser. The model keeps only a reference to the session and holds
 * no other state between calls.
 */
#include "pages/server/RemoteAccessModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "foundation/Hashes.h"
#include "pages/shared/XmlFields.h"

QList<TRemoteUser> RemoteUsersFromXml(const QString& Text)
{
    const QString Operation = QStringLiteral("RemoteAccessList");
    // LeftOut collects every user refused for its name, and its single message is told after the
    // whole document has been read.
    TLeftOutEntries LeftOut(Operation);
    QList<TRemoteUser> Read = ReadAnswer(Text, Operation, [&LeftOut](const IXmlNode* Root) {
        QList<TRemoteUser> Users;
        for (const auto& Element : ChildrenNamed(Root, QStringLiteral("remote-user"), kRemoteUserListBound)) {
            TRemoteUser User;
            User.UserName = Element->ReadStr(QStringLiteral("user-name"), 0, QString());
            // A refused name skips the user before any other element is read, so only that user is
            // dropped and the rest of the list is kept.
            if (LeftOut.Refused(QStringLiteral("user-name"), User.UserName))
                continue;
            User.Caption = Element->ReadStr(QStringLiteral("caption"), 0, QString());
            User.Permited = ReadBooleanField(*Element, QStringLiteral("permited"), false);
            User.CreateTime = ReadDateTimeField(*Element, QStringLiteral("create-time"));
            User.ConnectTime = ReadDateTimeField(*Element, QStringLiteral("connect-time"));
            User.ConnectAddress = Element->ReadStr(QStringLiteral("connect-address"), 0, QString());
            User.ConnectComputer = Element->ReadStr(QStringLiteral("connect-computer"), 0, QString());
            User.DbPassword = Element->ReadStr(QStringLiteral("db-password"), 0, QString());
            Users.append(User);
        }
        return Users;
    });
    // This is reached only when ReadAnswer returns, so if the document throws, nothing about
    // left-out users is told.
    TellLeftOut(LeftOut.Message());
    return Read;
}

QString RemoteUserCellText(const TRemoteUser& User, int Column)
{
    switch (Column) {
    case racUserName:
        return User.UserName;
    case racCaption:
        return User.Caption;
    case racDbAccess:
        return User.DbPassword;
    case racConnectAddress:
        return User.ConnectAddress;
    case racConnectComputer:
        return User.ConnectComputer;
    case racConnectTime:
        // Only the connection time is blanked for a value of 0 or less; CreateTime is formatted
        // whatever its value.
        return User.ConnectTime.Value <= 0 ? QString() : DateTimeToStr(User.ConnectTime);
    case racCreateTime:
        return DateTimeToStr(User.CreateTime);
    default:
        return QString();
    }
}

int RemoteUserCellImage(const TRemoteUser& User, int Column)
{
    if (Column != racDbAccess)
        return -1;
    // An empty DbPassword gives image 0 and any stored digest gives kDbAccessImage; all other
    // columns get -1.
    return User.DbPassword.isEmpty() ? 0 : kDbAccessImage;
}

std::optional<QString> DbPasswordDigest(const QString& UserName, const QString& Text)
{
    // The empty check comes before the length check, so an empty password clears access instead of
    // failing. For example, 5 characters give nothing, while user "ann" with "secret12" gives
    // Md5Hex("annsecret12").
    if (Text.isEmpty())
        return QString();
    if (Text.size() < kMinDbPasswordLength)
        return std::nullopt;
    return Md5Hex(UserName + Text);
}

TRemoteAccessModel::TRemoteAccessModel(const TlxSession& Session)
    : FSession(Session)
{
}

std::optional<QList<TRemoteUser>> TRemoteAccessModel::Load() const
{
    // An empty result means the call failed; the failure has already been shown by Call.
    const std::optional<QString> Text = FSession.Call(
        [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.RemoteAccessList(Id, Auth); });
    if (!Text)
        return std::nullopt;
    std::optional<QList<TRemoteUser>> Users;
    // Users is assigned only if RemoteUsersFromXml returns, so a document that throws inside
    // Guarded leaves Load returning nothing.
    TlxSession::Guarded([&] { Users = RemoteUsersFromXml(*Text); });
    return Users;
}

bool TRemoteAccessModel::Permit(const QString& UserName, bool Permit) const
{
    // The lambda returns nothing, so Call's result here is only the success flag.
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.SetRemoteAccessPermited(Id, Auth, UserName, Permit);
    });
}

std::optional<QString> TRemoteAccessModel::Add(const QString& UserName, const QString& Caption) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        // RemoteAccessAdd fills Password as an out-parameter, and returning it makes Call yield
        // the generated password wrapped in an optional.
        QString Password;
        Lumerix.RemoteAccessAdd(Id, Auth, UserName, Caption, Password);
        return Password;
    });
}

bool TRemoteAccessModel::Edit(const QString& UserName, const QString& Caption) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.RemoteAccessEdit(Id, Auth, UserName, Caption);
    });
}

bool TRemoteAccessModel::Delete(const QString& UserName) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.RemoteAccessDelete(Id, Auth, UserName);
    });
}

bool TRemoteAccessModel::SetDbPassword(const QString& UserName, const QString& HPassword) const
{
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        // HPassword is sent exactly as given, because the digest is made by the caller
        // (DbPasswordDigest), not here.
        Lumerix.RemoteAccessDbPassword(Id, Auth, UserName, HPassword);
    });
}
