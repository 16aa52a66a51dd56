/*
 * Checks the sample server's users and settings through the test server's operations. The first
 * test counts the sample's distinct logins and checks every setting, every member of a group and
 * the user list. The second sends settings documents that must be refused for a bad value or a
 * missing user, then one that must be stored in both applications. It also checks that a setting
 * not marked Changed is never stored.
 */
#include "tests/server/areas/Users.h"

#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

namespace {

using UsersSample = TSampleServerTest;

TEST_F(UsersSample, EveryUserAndEveryGroupMemberIsWhereTheSampleSaysAndValid)
{
    // A copy, so later calls cannot change what is checked.
    const TTestServerState State = Held();
    QStringList Logins;
    for (const TTestUser& User : State.Users.Users) {
        SCOPED_TRACE((User.LoginName + QLatin1Char('/') + User.LicName).toStdString());
        EXPECT_TRUE(State.Applications.Find(User.LicName));
        for (int Index = 0; Index < usCount; ++Index)
            EXPECT_TRUE(IsValidUserSetting(TUserSetting(Index), User.Settings[Index])) << Index;
        // Logins are compared by exact spelling here, while UserList folds case; both must give
        // 30.
        if (!Logins.contains(User.LoginName))
            Logins.append(User.LoginName);
    }
    EXPECT_EQ(Logins.size(), 30);
    for (const TTestGroup& Group : State.Groups.Groups)
        for (const QString& Member : Group.Members)
            EXPECT_TRUE(State.Users.Find(Member, Group.LicName)) << Member.toStdString();
    const auto List = TXmlDocument::CreateFromXml(FLumerix.UserList(FId, FAuth), false);
    EXPECT_EQ(List->GetDocumentElement()->NameCount(QStringLiteral("user")), 30);
}

TEST_F(UsersSample, SettingsAreStoredEverywhereOrNowhere)
{
    const QString Login = QStringLiteral("svobodova");
    const QString Both = QStringLiteral("MESTO;UZEMNI_PLAN");
    // Builds a document that changes the personal number and carries a description marked
    // unchanged, which must never be stored.
    auto Settings = [](const QString& PersonalNumber) {
        auto Doc = TXmlDocument::Create(QString::fromLatin1(kUserSettingsRoot));
        auto Root = Doc->GetDocumentElement();
        WriteUserSetting(*Root, usPersonalNumber, {PersonalNumber})
            ->WriteAttribute(QString::fromLatin1(kChangedAttribute), true);
        WriteUserSetting(*Root, usDescription, {QStringLiteral("neuloží se")})
            ->WriteAttribute(QString::fromLatin1(kChangedAttribute), false);
        return Doc->GetText();
    };
    const struct
    {
        const char* Name;
        QString LicNames;
        QString PersonalNumber;
        const char* Fault;
    } Refused[] = {
        {"not digits", Both, QStringLiteral("12a"), "Hodnota PersonalNumber není přípustná."},
        {"too long", Both, QStringLiteral("1234567890"), "Hodnota PersonalNumber není přípustná."},
        {"user missing in one", QStringLiteral("MESTO;VODA"), QStringLiteral("1"),
            "Uživatel svobodova v aplikaci VODA neexistuje."},
    };
    // Each refused call must throw; reaching ADD_FAILURE means it was stored or ignored without a
    // fault.
    for (const auto& Case : Refused) {
        SCOPED_TRACE(Case.Name);
        try {
            FLumerix.UserSetSettings(FId, FAuth, Login, Case.LicNames, Settings(Case.PersonalNumber));
            ADD_FAILURE() << "no fault";
        } catch (const ESoapFault& Fault) {
            EXPECT_EQ(Fault.FaultString(), QString::fromUtf8(Case.Fault));
        }
    }
    // Taken after the refused calls: the personal number still being the seeded 10200 + 37 × 2 =
    // 10274 shows they stored nothing in MESTO.
    const TTestServerState Before = Held();
    EXPECT_EQ(Before.Users.Find(Login, QStringLiteral("MESTO"))->Settings[usPersonalNumber].Text,
        QStringLiteral("10274"));

    FLumerix.UserSetSettings(FId, FAuth, Login, Both, Settings(QStringLiteral("777")));
    const auto Merged = TXmlDocument::CreateFromXml(FLumerix.UserGetSettings(FId, FAuth, Login, Both), false);
    const auto Number = FindUserSetting(*Merged->GetDocumentElement(), usPersonalNumber);
    ASSERT_TRUE(Number);
    EXPECT_EQ(Number->GetValue().ToString(), QStringLiteral("777"));
    // Equivalent is true only if both applications now hold 777.
    EXPECT_EQ(Number->ReadAttribute(QString::fromLatin1(kEquivalentAttribute), Variant()).ToString(),
        QStringLiteral("True"));
    // The description, sent with Changed false, must be unchanged in the second application too.
    EXPECT_EQ(Held().Users.Find(Login, QStringLiteral("UZEMNI_PLAN"))->Settings[usDescription],
        Before.Users.Find(Login, QStringLiteral("UZEMNI_PLAN"))->Settings[usDescription]);
}

}  // namespace
