/*
 * Keeps an in-memory store of users, one record per login name and application, and answers the
 * user operations of a test server from it. Each operation checks its whole input through Refuse,
 * which ends the call with a fault, before it changes anything, so a refused call leaves the store
 * as it was. Users are matched across applications by SameName, with the application identifier
 * compared exactly. Settings move as "UserSettings" XML documents that ReadSettings parses and
 * DocumentText writes. SeedUsersSample and SetPlainUsers replace the store wholesale for tests.
 */
#include "tests/server/areas/Users.h"

#include "foundation/TextRules.h"
#include "foundation/Variant.h"
#include "foundation/XmlDocument.h"
#include "pages/shared/XmlFields.h"
#include "tests/server/TestServerState.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

void CheckLoginName(const QString& LoginName)
{
    // A name of only spaces counts as empty; the length limit counts QString code units, not the
    // trimmed name.
    if (LoginName.trimmed().isEmpty())
        TTestServant::Refuse(QStringLiteral("Přihlašovací jméno je prázdné."));
    if (LoginName.size() > 32)
        TTestServant::Refuse(QStringLiteral("Přihlašovací jméno je delší než 32 znaků."));
}

// The user in each listed application; a missing one, or none listed, is refused. One pass over
// the users: a call may list every application of a server at the list's bound.
QList<TTestUser*> UsersIn(TTestServerState& State, const QString& LoginName, const QString& LicNames)
{
    // Refusals for unknown identifiers happen here, before the emptiness check, so "X;;" with X
    // unknown reports X rather than a missing application.
    const QStringList Listed = SplitLicNames(State, LicNames);
    if (Listed.isEmpty())
        TTestServant::Refuse(QStringLiteral("Není zadána aplikace."));
    QHash<QString, TTestUser*> ByApplication;
    // Only the first user met per application is kept, so a second record that SameName also
    // matches is never returned.
    for (TTestUser& User : State.Users.Users)
        if (SameName(User.LoginName, LoginName) && !ByApplication.contains(User.LicName))
            ByApplication.insert(User.LicName, &User);
    QList<TTestUser*> Result;
    // The result follows the order of the list, not the order of the store. Every listed
    // application must have the user before any pointer is used, so a caller that changes users
    // after this call never changes only some of them.
    for (const QString& LicName : Listed) {
        TTestUser* User = ByApplication.value(LicName);
        if (!User)
            TTestServant::Refuse(QStringLiteral("Uživatel %1 v aplikaci %2 neexistuje.").arg(LoginName, LicName));
        Result.append(User);
    }
    return Result;
}

// The platforms of each application's licence, by identifier.
QHash<QString, TAppPlatforms> PlatformsByApplication(const TTestServerState& State)
{
    QHash<QString, TAppPlatforms> Platforms;
    // Where two licences share an identifier, the first one's platforms win.
    for (const TLicenceItem& Licence : State.Applications.Licences)
        if (!Platforms.contains(Licence.LicName))
            Platforms.insert(Licence.LicName, Licence.AppPlatforms);
    return Platforms;
}

// The map platform whose setting Setting is; nullopt for the other settings.
std::optional<TAppPlatform> PlatformOf(TUserSetting Setting)
{
    switch (Setting) {
    case usGis:
        return apMap;
    case usShare:
        return apShare;
    case usWeb:
        return apIMap;
    case usPortable:
        return apPortable;
    case usTool:
        return apTool;
    default:
        return std::nullopt;
    }
}

bool Serves(
    const QHash<QString, TAppPlatforms>& Platforms, const QString& LicName, TUserSetting Setting)
{
    const std::optional<TAppPlatform> Platform = PlatformOf(Setting);
    const auto Licence = Platforms.constFind(LicName);
    // A setting with no platform is always served. A platform setting is served only when the
    // application has a licence and that licence holds the platform: for example usWeb with a
    // licence lacking apIMap, or with no licence at all, is not served.
    return !Platform || (Licence != Platforms.cend() && Licence->Contains(*Platform));
}

// One setting to store, as read from a settings document.
struct TSettingChange
{
    TUserSetting Setting;
    TUserSettingValue Value;
};

// The settings of a "UserSettings" document, those marked "Changed" only when OnlyChanged; a
// value that cannot be stored is refused.
QList<TSettingChange> ReadSettings(const QString& Text, bool OnlyChanged)
{
    // The empty root name is replaced by whatever root the loaded text has.
    auto Doc = TXmlDocument::Create(QString());
    if (!Doc->LoadFromXml(Text, false))
        TTestServant::Refuse(QStringLiteral("Nastavení uživatele není platný dokument XML."));
    const auto Root = Doc->GetDocumentElement();
    QList<TSettingChange> Result;
    // Settings are visited in enum order, and those with no element in the document are skipped,
    // so an absent setting is never changed.
    for (int Index = 0; Index < usCount; ++Index) {
        const auto Setting = TUserSetting(Index);
        const auto Element = FindUserSetting(*Root, Setting);
        if (!Element)
            continue;
        bool Changed = false;
        // With OnlyChanged, an element is taken only when its Changed attribute reads as a boolean
        // that is true; a missing attribute, an unreadable one or false skips it, even if its
        // value is invalid.
        if (OnlyChanged
            && !(Element->ReadAttribute(QString::fromLatin1(kChangedAttribute), Variant())
                     .TryToBool(Changed)
                && Changed))
            continue;
        const TUserSettingValue Value = ReadUserSetting(*Element, Setting);
        // Any invalid value refuses the whole document before the result is returned, so callers
        // store no setting from it.
        if (!IsValidUserSetting(Setting, Value))
            TTestServant::Refuse(QStringLiteral("Hodnota %1 není přípustná.")
                      .arg(QString::fromLatin1(UserSettingFields[Setting].Element)));
        Result.append({Setting, Value});
    }
    return Result;
}

}  // namespace

QStringList SplitLicNames(const TTestServerState& State, const QString& LicNames)
{
    QSet<QString> Known;
    for (const TLicenceItem& Licence : State.Applications.Licences)
        Known.insert(Licence.LicName);
    QStringList Result;
    QSet<QString> Taken;
    // Empty parts are dropped, so an empty string gives an empty list. The first unknown part
    // refuses the call even if others are known. Repeats keep their first position: "A;B;A" gives
    // A, B.
    for (const QString& Part : LicNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!Known.contains(Part))
            TTestServant::Refuse(QStringLiteral("Aplikace %1 neexistuje.").arg(Part));
        if (!Taken.contains(Part)) {
            Taken.insert(Part);
            Result.append(Part);
        }
    }
    return Result;
}

TTestUser* TTestUsersState::Find(const QString& LoginName, const QString& LicName)
{
    // Returns a pointer into Users, valid only until the list is next changed.
    for (TTestUser& User : Users)
        if (User.LicName == LicName && SameName(User.LoginName, LoginName))
            return &User;
    return nullptr;
}

const TTestUser* TTestUsersState::Find(const QString& LoginName, const QString& LicName) const
{
    // The non-const overload only reads, so casting const away here changes nothing.
    return const_cast<TTestUsersState*>(this)->Find(LoginName, LicName);
}

QStringList TTestUsersState::LoginsOf(const QString& LicName) const
{
    QStringList Result;
    for (const TTestUser& User : Users)
        if (User.LicName == LicName)
            Result.append(User.LoginName);
    return Result;
}

QString TTestUsersArea::UserList(TCID, const QString&)
{
    // Each name once, letter case ignored (SameName), in one pass: a large list stays quick.
    QStringList Names;
    QSet<QString> Seen;
    for (const TTestUser& User : State().Users.Users)
        if (!Seen.contains(User.LoginName.toCaseFolded())) {
            Seen.insert(User.LoginName.toCaseFolded());
            Names.append(User.LoginName);
        }
    // The names keep the spelling of their first record and the store's order.
    return DocumentText(QStringLiteral("Users"), [&](IXmlNode& Root) {
        for (const QString& Name : Names)
            Root.WriteStr(QStringLiteral("user"), Name);
    });
}

QString TTestUsersArea::UserLicList(TCID, const QString&, const QString& UserName)
{
    const TTestServerState& Held = State();
    // The user and the number of users of each application, in one pass over the users.
    QHash<QString, const TTestUser*> Found;
    QHash<QString, qsizetype> Count;
    // Count covers every user of an application, whatever the name; an application with no users
    // reads as 0 below.
    for (const TTestUser& User : Held.Users.Users) {
        ++Count[User.LicName];
        if (SameName(User.LoginName, UserName) && !Found.contains(User.LicName))
            Found.insert(User.LicName, &User);
    }
    return DocumentText(QStringLiteral("Licences"), [&](IXmlNode& Root) {
        for (const TLicenceItem& Licence : Held.Applications.Licences) {
            const TTestUser* User = Found.value(Licence.LicName);
            const auto Limit = Held.Users.MaxUsers.constFind(Licence.LicName);
            // An application is full only when it has a limit: with a limit of 3 and 3 users it is
            // full, and with no entry in MaxUsers it never is.
            const bool Full
                = Limit != Held.Users.MaxUsers.cend() && Count.value(Licence.LicName) >= *Limit;
            auto Node = Root.WriteStr(QStringLiteral("Licence"), Licence.LicName);
            Node->WriteAttribute(QStringLiteral("Exists"), User != nullptr);
            // A user who already exists is licensed even in a full application; anyone else is
            // licensed only where there is room.
            Node->WriteAttribute(QStringLiteral("Licenced"), User != nullptr || !Full);
            Node->WriteAttribute(
                QStringLiteral("Active"), User != nullptr && !User->Settings[usLockAccount].Checked);
        }
    });
}

void TTestUsersArea::UserAdd(TCID, const QString&, const QString& UserName,
    const QString& LicName, const QString& Settings)
{
    TTestServerState& Held = State();
    CheckLoginName(UserName);
    const QStringList LicNames = SplitLicNames(Held, LicName);
    // Several identifiers, or none, are refused here.
    if (LicNames.size() != 1)
        Refuse(QStringLiteral("Uživatele lze založit jen v jedné aplikaci."));
    if (Held.Users.Find(UserName, LicName))
        Refuse(QStringLiteral("Uživatel %1 v aplikaci %2 již existuje.").arg(UserName, LicName));
    // -1 marks an application without a limit. Checking the limit after the duplicate check
    // reports an existing user as existing even when the application is full.
    const int Limit = Held.Users.MaxUsers.value(LicName, -1);
    if (Limit >= 0 && Held.Users.LoginsOf(LicName).size() >= Limit)
        Refuse(QStringLiteral("Licence aplikace %1 nepovoluje dalšího uživatele.").arg(LicName));
    TTestUser User;
    User.LoginName = UserName;
    User.LicName = LicName;
    User.HasPassword = false;
    // Every setting present in the document is stored, Changed or not; the others keep the
    // defaults of TUserSettingValues.
    for (const TSettingChange& Change : ReadSettings(Settings, false))
        User.Settings[Change.Setting] = Change.Value;
    // Appended only after every check and the settings read have passed, so a refusal adds
    // nothing.
    Held.Users.Users.append(User);
}

void TTestUsersArea::UserDelete(
    TCID, const QString&, const QString& UserName, const QString& LicName)
{
    TTestUsersState& Users = State().Users;
    const TTestUser* User = Users.Find(UserName, LicName);
    if (!User)
        Refuse(QStringLiteral("Uživatel %1 v aplikaci %2 neexistuje.").arg(UserName, LicName));
    // The index is the pointer's distance from the list's start; nothing changes the list between
    // Find and here, so the pointer still points into it.
    Users.Users.removeAt(User - Users.Users.constData());
}

void TTestUsersArea::UserClearPassword(
    TCID, const QString&, const QString& UserName, const QString& LicName)
{
    // Every listed application must have the user before any is changed.
    for (TTestUser* User : UsersIn(State(), UserName, LicName)) {
        // The user sets a new password, of the usual minimum length, at the next login.
        User->HasPassword = false;
        User->Settings[usChangePassword].Checked = true;
        // A forced length already set, for example 12, is kept; only 0 is raised to 8.
        if (User->Settings[usForcedPassword].Number == 0)
            User->Settings[usForcedPassword].Number = 8;
    }
}

void TTestUsersArea::UserClearPasswordHistory(
    TCID, const QString&, const QString& UserName, const QString& LicName)
{
    for (TTestUser* User : UsersIn(State(), UserName, LicName))
        User->PasswordHistory = 0;
}

QString TTestUsersArea::UserGetSettings(
    TCID, const QString&, const QString& UserName, const QString& LicNames)
{
    TTestServerState& Held = State();
    // UsersIn refuses an empty list, so Users.first() below always exists.
    const QList<TTestUser*> Users = UsersIn(Held, UserName, LicNames);
    const QHash<QString, TAppPlatforms> Platforms = PlatformsByApplication(Held);
    return DocumentText(QString::fromLatin1(kUserSettingsRoot), [&](IXmlNode& Root) {
        for (int Index = 0; Index < usCount; ++Index) {
            const auto Setting = TUserSetting(Index);
            // A setting is written when at least one listed application serves it.
            const bool Served = std::any_of(Users.cbegin(), Users.cend(),
                [&](const TTestUser* User) { return Serves(Platforms, User->LicName, Setting); });
            if (!Served)
                continue;
            // The value shown is the first listed user's. Equivalent compares all listed users,
            // including those whose application does not serve the setting.
            const TUserSettingValue& First = Users.first()->Settings[Setting];
            const bool Equivalent = std::all_of(Users.cbegin(), Users.cend(),
                [&](const TTestUser* User) { return User->Settings[Setting] == First; });
            WriteUserSetting(Root, Setting, First)
                ->WriteAttribute(QString::fromLatin1(kEquivalentAttribute), Equivalent);
        }
    });
}

void TTestUsersArea::UserSetSettings(TCID, const QString&, const QString& UserName,
    const QString& LicNames, const QString& Settings)
{
    // Both the users and the whole document are checked before the first store, so a refusal in
    // either leaves every listed user unchanged.
    const QList<TTestUser*> Users = UsersIn(State(), UserName, LicNames);
    const QList<TSettingChange> Changes = ReadSettings(Settings, true);
    // Each change goes to each listed user, whether or not that user's application serves the
    // setting.
    for (TTestUser* User : Users)
        for (const TSettingChange& Change : Changes)
            User->Settings[Change.Setting] = Change.Value;
}

void SetPlainUsers(TTestUsersState& Users, const QMap<QString, QStringList>& LoginsByApplication)
{
    Users.Users.clear();
    // Clearing MaxUsers lifts every licence limit.
    Users.MaxUsers.clear();
    // Users are added in the map's key order, then in the list's order within each application.
    for (auto Each = LoginsByApplication.cbegin(); Each != LoginsByApplication.cend(); ++Each) {
        for (const QString& Login : Each.value()) {
            TTestUser User;
            User.LoginName = Login;
            User.LicName = Each.key();
            User.Settings[usName].Text = Login;
            Users.Users.append(User);
        }
    }
}

namespace {

// A sample department with its password rules; 0 in a count means no such rule.
struct TSampleDepartment
{
    const char* Number;
    const char* Name;
    int PasswordLength;  // the department's password rules
    int PasswordsCount;
    int DaysCount;
};

// Indexed by TSampleUser::Department, so the order of these rows matters.
const TSampleDepartment SampleDepartments[] = {
    {"110", "Odbor správy majetku", 8, 5, 90},
    {"120", "Stavební úřad", 8, 5, 90},
    {"130", "Odbor územního plánování", 8, 0, 0},
    {"210", "Vodárna", 6, 0, 0},
    {"220", "Kanalizace", 0, 0, 0},
    {"300", "Informatika", 12, 10, 30},
};

// A sample person, with one record made for each application letter in Apps.
struct TSampleUser
{
    const char* Login;
    const char* Name;
    int Department;  // index into SampleDepartments
    const char* Description;
    const char* Apps;  // the applications: M(ESTO), V(ODA), U(ZEMNI_PLAN)
    bool Administrator = false;
    bool Locked = false;
    bool SystemLogin = false;
};

// Sample number n is the row's 1-based position here; settings derived from it, such as the
// personal number, change if rows move.
const TSampleUser SampleUsers[] = {
    {"novak", "Jan Novák", 5, "Správce systému", "MVU", true, false, true},
    {"svobodova", "Eva Svobodová", 1, "Vedoucí stavebního úřadu", "MU"},
    {"dvorak", "Petr Dvořák", 3, "Vedoucí vodárny", "MV"},
    {"cerny", "Tomáš Černý", 1, "Referent", "M"},
    {"prochazkova", "Lenka Procházková", 0, "Evidence majetku", "M"},
    {"kucera", "Martin Kučera", 3, "Odečty vodoměrů", "V"},
    {"vesela", "Jana Veselá", 2, "Vedoucí odboru", "U", true},
    {"horak", "Jiří Horák", 0, "Pozemky", "M"},
    {"nemcova", "Marie Němcová", 0, "Budovy", "M"},
    {"pokorny", "Pavel Pokorný", 4, "Mistr kanalizace", "V"},
    {"marek", "Josef Marek", 4, "Údržba sítě", "V"},
    {"pospisilova", "Hana Pospíšilová", 1, "Referentka", "MU"},
    {"hajek", "Lukáš Hájek", 5, "Správce sítě", "MV", true, false, true},
    {"jelinek", "Jakub Jelínek", 3, "Technik", "V"},
    {"kralova", "Petra Králová", 2, "Urbanistka", "U"},
    {"ruzicka", "Miroslav Růžička", 1, "Referent", "M"},
    {"benesova", "Zuzana Benešová", 0, "Nájmy", "M"},
    {"fiala", "Václav Fiala", 3, "Technik", "V", false, true},
    {"sedlacek", "Karel Sedláček", 4, "Technik", "V"},
    {"dolezalova", "Alena Doležalová", 2, "Referentka", "UM"},
    {"zeman", "Roman Zeman", 1, "Referent", "M"},
    {"kolarova", "Ivana Kolářová", 0, "Evidence majetku", "M"},
    {"navratil", "Milan Navrátil", 3, "Dispečer", "VM"},
    {"cermakova", "Jitka Čermáková", 5, "Podpora uživatelů", "M", false, false, true},
    {"urban", "David Urban", 1, "Referent", "M"},
    {"vanek", "Ondřej Vaněk", 4, "Technik", "V"},
    {"blazkova", "Kateřina Blažková", 2, "Referentka", "U"},
    {"kriz", "Jan Kříž", 0, "Archiv", "M", false, true},
    {"kovarova", "Lucie Kovářová", 3, "Fakturace vody", "V"},
    {"konecny", "Stanislav Konečný", 5, "Zástupce správce", "MVU", true},
};

// The settings of a sample user in one application; the second and further applications of a
// user differ in a few of them, as they do where the applications are kept by different people.
TUserSettingValues SampleSettings(const TSampleUser& Sample, int Number, const TLicenceItem& Licence,
    bool FirstApplication)
{
    // Department is an index into SampleDepartments and must stay below its six rows.
    const TSampleDepartment& Department = SampleDepartments[Sample.Department];
    const QString Login = QString::fromLatin1(Sample.Login);
    TUserSettingValues Settings;
    // Administrator is set only in the user's first application.
    Settings[usAdministrator].Checked = Sample.Administrator && FirstApplication;
    Settings[usName].Text = QString::fromUtf8(Sample.Name);
    // For the second sample, svobodova, this gives 10200 + 37 × 2 = 10274.
    Settings[usPersonalNumber].Text = QString::number(10'200 + 37 * Number);
    Settings[usDescription].Text = QString::fromUtf8(Sample.Description);
    Settings[usDepartmentNumber].Text = QString::fromLatin1(Department.Number);
    Settings[usDepartmentName].Text = QString::fromUtf8(Department.Name);
    // Only the first application gets the fixed-line number; the further ones get a differing
    // mobile number.
    Settings[usPhone].Text = FirstApplication
        ? QStringLiteral("+420 585 120 %1").arg(300 + Number)
        : QStringLiteral("+420 603 55%1").arg(1000 + 7 * Number);
    // The login followed by a fixed domain.
    Settings[usEmail].Text = Login + QStringLiteral("@mesto-lumerix.cz");
    Settings[usLockAccount].Checked = Sample.Locked;
    Settings[usSystemLogin].Checked = Sample.SystemLogin;
    Settings[usForcedPassword].Number = Department.PasswordLength;
    Settings[usPasswords].Number = Department.PasswordsCount;
    Settings[usDays].Number = Department.DaysCount;
    // For example, the fourth sample, cerny in department 1 (length 8), must change the password,
    // while a sample in department 4 (length 0) never must.
    Settings[usChangePassword].Checked = Department.PasswordLength > 0 && Number % 4 == 0;
    Settings[usGis].Checked = Licence.AppPlatforms.Contains(apMap);
    Settings[usShare].Checked = false;
    Settings[usWeb].Checked = Licence.AppPlatforms.Contains(apIMap);
    // Portable is set only where the licence has that platform and n is a multiple of 3.
    Settings[usPortable].Checked = Licence.AppPlatforms.Contains(apPortable) && Number % 3 == 0;
    Settings[usTool].Checked = false;
    return Settings;
}

}  // namespace

void SeedUsersSample(TTestServerState& State)
{
    const QMap<QChar, QString> Applications = {
        {QLatin1Char('M'), QStringLiteral("MESTO")},
        {QLatin1Char('V'), QStringLiteral("VODA")},
        {QLatin1Char('U'), QStringLiteral("UZEMNI_PLAN")},
    };
    State.Users.Users.clear();
    int Number = 0;
    for (const TSampleUser& Sample : SampleUsers) {
        // Counted before the applications are looked up, so a sample with no known application
        // still uses up its number.
        ++Number;
        bool First = true;
        for (const QChar Sign : QString::fromLatin1(Sample.Apps)) {
            const TLicenceItem* Licence = State.Applications.Find(Applications.value(Sign));
            // A letter whose application the server does not have adds no record and leaves First
            // unchanged.
            if (!Licence)
                continue;
            TTestUser User;
            User.LoginName = QString::fromLatin1(Sample.Login);
            User.LicName = Licence->LicName;
            User.Settings = SampleSettings(Sample, Number, *Licence, First);
            // Half the department's history count, rounded down: 5 gives 2, 10 gives 5.
            User.PasswordHistory = User.Settings[usPasswords].Number / 2;
            State.Users.Users.append(User);
            First = false;
        }
    }
    // The land-use plan is licensed for as many users as it has.
    const QString Plan = QStringLiteral("UZEMNI_PLAN");
    // Replaces MaxUsers wholly, so only the land-use plan is limited, to the count it has now,
    // which makes it full.
    State.Users.MaxUsers = {{Plan, int(State.Users.LoginsOf(Plan).size())}};
}
