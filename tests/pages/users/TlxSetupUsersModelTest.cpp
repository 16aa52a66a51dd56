/*
 * Tests TlxSetupUsersModel over the page fixture's test server and a TFakeDirectory. A model is
 * opened for a login kind and loaded; a user is focused, applications are selected, and the editor
 * shows settings merged across them. The tests cover saving, including server failures and the
 * directory check, adding a user by ticking applications, untick and delete runs reported through
 * progress windows, and clearing passwords. Every progress window the model opens is a
 * TRecordingWindow, which writes into RunLines and can cancel the run.
 */
#include "pages/users/TlxSetupUsersModel.h"

#include "pages/users/DirectoryCheck.h"

#include "foundation/XmlDocument.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/users/UsersTestSupport.h"
#include "ui/reports/Progress.h"

namespace {

// The progress window of a run, writing the run's lines into Lines; while Interrupt is set, the
// user interrupts the run at its first step.
class TRecordingWindow : public TProgressWindow
{
public:
    // Keeps references to the fixture's members, so a window must not outlive the fixture.
    TRecordingWindow(QStringList& Lines, const bool& Interrupt)
        : FLines(Lines)
        , FInterrupt(Interrupt)
    {
    }
    void ProgressInit(TProgressMode, std::int64_t Count, const QString& Caption, const TMarkup&) override
    {
        // The first line of a run reads "init <Count> <Caption>".
        FLines.append(QStringLiteral("init %1 ").arg(Count) + Caption);
    }
    void ProgressDone() override { FLines.append(QStringLiteral("done")); }
    void ProgressMessage(const QString& LogText) override { FLines.append(LogText); }
    void ProgressIncrement(std::int64_t, bool) override
    {
        // Each step cancels the run while Interrupt is set, so the run stops at the first step it
        // reports.
        if (FInterrupt)
            ProgressCancel();
    }

private:
    QStringList& FLines;
    const bool& FInterrupt;
};

using TModel = TlxSetupUsersModel;

class UsersModel : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // Every window the model creates writes into the same RunLines, so a test sees each run in
        // order.
        SetProgressWindowFactory([this] { return std::make_unique<TRecordingWindow>(RunLines, Interrupt); });
    }
    void TearDown() override
    {
        // The factory is reset before the fixture tears down, so later code does not create
        // windows that point into a destroyed fixture.
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    // A model over a login of Kind with a directory that knows Known in this account's domain.
    std::unique_ptr<TModel> Open(TLoginKind Kind, QStringList Known = {})
    {
        // The fake directory can be opened only in this account's domain, and holds the users in
        // Known.
        auto Directory = std::make_unique<TFakeDirectory>();
        Directory->ReachableDomain = CurrentAccountDomain();
        Directory->Users = std::move(Known);
        // The model takes ownership of the directory. The raw pointer stays valid only while the
        // returned model lives.
        FDirectory = Directory.get();
        auto Model = std::make_unique<TModel>(OpenSession(Kind), std::move(Directory));
        // LoadAll reads the server's user list before the model is handed to the test.
        Model->LoadAll();
        return Model;
    }

    static QStringList AppLines(const TModel& Model)
    {
        QStringList Result;
        // Each line is the licence name, then " x" if the user exists there or " -" if not, then "
        // off" when unlicensed, then " active" and " sel" when those flags are set.
        for (const TModel::TUserApp& App : Model.Apps())
            Result.append(App.LicName + (App.Exists ? QStringLiteral(" x") : QStringLiteral(" -"))
                + (App.Licenced ? QString() : QStringLiteral(" off"))
                + (App.Active ? QStringLiteral(" active") : QString())
                + (App.Selected ? QStringLiteral(" sel") : QString()));
        return Result;
    }
    static int AppIndex(const TModel& Model, const QString& LicName)
    {
        for (int Index = 0; Index < Model.Apps().size(); ++Index)
            if (Model.Apps()[Index].LicName == LicName)
                return Index;
        // Returns -1 when the model lists no such application.
        return -1;
    }
    // The settings that the editor marks changed, by key.
    static QStringList Marked(const TModel& Model)
    {
        QStringList Keys;
        // Walks all usCount settings and names each changed one by its key from UserSettingFields.
        for (int Index = 0; Index < usCount; ++Index)
            if (Model.Editor()[TUserSetting(Index)].Changed)
                Keys.append(QString::fromLatin1(UserSettingFields[Index].Key));
        return Keys;
    }
    TTestUser HeldUser(const QString& Login, const QString& LicName)
    {
        return ::HeldUser(Server, Login, LicName);
    }
    bool Exists(const QString& Login, const QString& LicName)
    {
        // A lookup that finds no user returns an empty login name.
        return !HeldUser(Login, LicName).LoginName.isEmpty();
    }
    QString LastArg(const QString& Operation, const char* Name) const
    {
        const std::vector<TJournalEntry> Calls = Server.Calls(Operation);
        // "(no call)" is returned when there was no such call, so a comparison fails with a
        // readable value.
        return Calls.empty() ? QStringLiteral("(no call)")
                             : Calls.back().Arg(QString::fromLatin1(Name)).AsString();
    }
    // The settings of the last call of Operation marked "Changed", as "element=value".
    QStringList SentChanges(const QString& Operation) const
    {
        // Parses the Settings argument of the last call and keeps only children whose Changed
        // attribute reads "True".
        const auto Doc = TXmlDocument::CreateFromXml(LastArg(Operation, "Settings"), false);
        const auto Root = Doc->GetDocumentElement();
        QStringList Result;
        for (int Index = 0; Index < Root->GetChildCount(); ++Index) {
            const auto Child = Root->GetChildNodes(Index);
            if (Child->ReadAttribute(QStringLiteral("Changed"), Variant()).ToString() == QStringLiteral("True"))
                Result.append(Child->GetName() + QLatin1Char('=') + Child->GetValue().ToString());
        }
        return Result;
    }

    QStringList RunLines;
    bool Interrupt = false;
    TFakeDirectory* FDirectory = nullptr;
    // The three licence names the test server holds.
    const QString Mesto = QStringLiteral("MESTO");
    const QString Voda = QStringLiteral("VODA");
    const QString Plan = QStringLiteral("UZEMNI_PLAN");
};

}  // namespace

TEST_P(UsersModel, ShowsTheServersUsersApplicationsAndMergedSettings)
{
    const auto Model = Open(GetParam());
    // The test server holds 30 users; none is focused yet, so a user can be added but none deleted
    // or edited.
    ASSERT_EQ(Model->Users().size(), 30);
    EXPECT_EQ(Model->Users().first(), QStringLiteral("benesova"));
    EXPECT_TRUE(Model->FocusedUser().isEmpty());
    EXPECT_EQ(Model->EditorCaption(), QStringLiteral("uživatel"));
    EXPECT_TRUE(Model->CanAdd());
    EXPECT_FALSE(Model->CanDelete());
    EXPECT_FALSE(Model->CanEdit());

    Model->FocusUser(QStringLiteral("novak"));
    EXPECT_EQ(AppLines(*Model),
        QStringList({QStringLiteral("MESTO x active sel"), QStringLiteral("UZEMNI_PLAN x active sel"),
            QStringLiteral("VODA x active sel")}));
    // Focusing reads the settings of all three applications in one call, with the names joined by
    // ';'.
    EXPECT_EQ(LastArg(QStringLiteral("UserGetSettings"), "LicNames"),
        QStringLiteral("MESTO;UZEMNI_PLAN;VODA"));
    EXPECT_EQ(Model->EditorCaption(), QStringLiteral("uživatel novak"));
    const TUserEditor& Editor = Model->Editor();
    EXPECT_EQ(Editor[usName].Value.Text, QStringLiteral("Jan Novák"));
    // Equivalent means all selected applications hold the same value. novak is administrator in
    // only one of them, so that setting is not equivalent.
    EXPECT_TRUE(Editor[usName].Equivalent);
    // Administrator in one application only; no application shares or runs the tool.
    EXPECT_TRUE(Editor[usAdministrator].Value.Checked);
    EXPECT_FALSE(Editor[usAdministrator].Equivalent);
    EXPECT_FALSE(Editor[usShare].Enabled);
    EXPECT_FALSE(Editor[usTool].Enabled);
    EXPECT_EQ(Editor[usForcedPassword].Value.Number, 12);
    EXPECT_TRUE(Marked(*Model).isEmpty()) << Marked(*Model).join(',').toStdString();
    EXPECT_TRUE(Model->CanEdit());

    // With only VODA selected, the merge is redone over that one application, so the values agree.
    Model->SelectApps({Voda});
    EXPECT_FALSE(Model->Editor()[usAdministrator].Value.Checked);
    EXPECT_TRUE(Model->Editor()[usAdministrator].Equivalent);

    // Černý is only in the town's application; the land-use plan's licence is full.
    Model->FocusUser(QStringLiteral("cerny"));
    EXPECT_EQ(AppLines(*Model),
        QStringList({QStringLiteral("MESTO x active sel"), QStringLiteral("UZEMNI_PLAN - off"),
            QStringLiteral("VODA -")}));
    // Settings are requested only for the one application cerny exists in.
    EXPECT_EQ(LastArg(QStringLiteral("UserGetSettings"), "LicNames"), Mesto);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Each parameterised test runs once for a direct login and once for a remote one.
INSTANTIATE_TEST_SUITE_P(, UsersModel, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(UsersModel, NotConnectedShowsNothingAndAsksNothing)
{
    const auto Model = Open(lkNone);
    EXPECT_TRUE(Model->Users().isEmpty());
    EXPECT_FALSE(Model->UsersEnabled());
    EXPECT_FALSE(Model->CanAdd());
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserList")).empty());
}

TEST_F(UsersModel, ASaveIsMarkedStoredOnlyOnceTheServerTookIt)
{
    const auto Model = Open(lkRemote);
    const QString Login = QStringLiteral("svobodova");
    Model->FocusUser(Login);
    TUserEditor& Editor = Model->Editor();
    Editor.SetText(usPhone, QStringLiteral("+420 777 000 111"));
    Editor.SetCompanion(usDays, false);
    // The phone and the companion switch of Days mark two settings changed.
    ASSERT_EQ(Marked(*Model), QStringList({QStringLiteral("Phone"), QStringLiteral("Days")}));

    // Each failure variant is injected into UserSetSettings with Break; Mend restores the server
    // after the save.
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("UserSetSettings"), QStringLiteral("Nastavení nelze uložit"))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        // A failed save shows one message, keeps both marks, and leaves the server holding its old
        // 90 days.
        EXPECT_EQ(Model->Save(), TModel::srFailed);
        Mend();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown));
        // Still marked: a second save sends them again.
        EXPECT_EQ(Marked(*Model), QStringList({QStringLiteral("Phone"), QStringLiteral("Days")}));
        EXPECT_FALSE(Model->Editor()[usPhone].Equivalent);
        EXPECT_EQ(HeldUser(Login, Mesto).Settings[usDays].Number, 90);
    }

    Messages.clear();
    EXPECT_EQ(Model->Save(), TModel::srSaved);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The save goes to the applications svobodova exists in, MESTO and UZEMNI_PLAN.
    EXPECT_EQ(LastArg(QStringLiteral("UserSetSettings"), "LicNames"), QStringLiteral("MESTO;UZEMNI_PLAN"));
    // Only the two marked settings are sent, under their XML element names. Switching the
    // companion off stores 0 days.
    EXPECT_EQ(SentChanges(QStringLiteral("UserSetSettings")),
        QStringList({QStringLiteral("Contact_Phone=+420 777 000 111"),
            QStringLiteral("Properties_DaysCount=0")}));
    EXPECT_TRUE(Marked(*Model).isEmpty());
    EXPECT_TRUE(Model->Editor()[usPhone].Equivalent);
    for (const QString& LicName : {Mesto, Plan}) {
        const TTestUser Held = HeldUser(Login, LicName);
        EXPECT_EQ(Held.Settings[usPhone].Text, QStringLiteral("+420 777 000 111"));
        EXPECT_EQ(Held.Settings[usDays].Number, 0);
        // The password setting was not touched, so the server still holds 5.
        EXPECT_EQ(Held.Settings[usPasswords].Number, 5);
    }
    // Read again, the server's state is what the editor shows.
    Model->LoadUserSettings();
    EXPECT_EQ(Model->Editor()[usPhone].Value.Text, QStringLiteral("+420 777 000 111"));
    EXPECT_TRUE(Model->Editor()[usPhone].Equivalent);
}

TEST_F(UsersModel, ASaveNeedsANameAndAsksAboutAUserTheDirectoryLacks)
{
    const auto Model = Open(lkDirect, {QStringLiteral("HAJEK")});
    Model->FocusUser(QStringLiteral("novak"));
    Model->Editor().SetText(usName, QString());
    // An empty name stops the save before the directory or the server is asked.
    EXPECT_EQ(Model->Save(), TModel::srNoName);
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Není zadáno jméno uživatele")}));
    Model->Editor().SetText(usName, QStringLiteral("Jan Novák ml."));

    // Novák logs in with the system account, and the directory does not know him.
    Messages.clear();
    Answer = mrCancel;
    // With the question cancelled, the save is declined. The directory was opened once, with the
    // account's domain, and nothing was sent.
    EXPECT_EQ(Model->Save(), TModel::srDeclined);
    EXPECT_EQ(Messages, QStringList({DirectoryQuestionText(QStringLiteral("novak"), CurrentAccountDomain()).Text()}));
    EXPECT_EQ(FDirectory->OpenedWith, QStringList({CurrentAccountDomain()}));
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserSetSettings")).empty());

    FDirectory->FailListing = true;
    Messages.clear();
    // A listing failure ends the save as failed with its own message, not with the question.
    EXPECT_EQ(Model->Save(), TModel::srFailed);
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Adresářová služba systému selhala")}));
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserSetSettings")).empty());
    FDirectory->FailListing = false;

    Answer = mrYes;
    // Answering yes saves despite the directory.
    EXPECT_EQ(Model->Save(), TModel::srSaved);
    EXPECT_EQ(HeldUser(QStringLiteral("novak"), Voda).Settings[usName].Text, QStringLiteral("Jan Novák ml."));

    // Hájek is in the directory (letter case aside): no question; nor for a closed container.
    Messages.clear();
    // hajek matches the directory's "HAJEK" regardless of case. SetChanged marks a setting so that
    // there is something to save.
    Model->FocusUser(QStringLiteral("hajek"));
    Model->Editor().SetChanged(usEmail, true);
    EXPECT_EQ(Model->Save(), TModel::srSaved);
    // From here, the account's domain no longer opens, so the check is skipped and no question is
    // asked.
    FDirectory->ReachableDomain = QStringLiteral("JINDE");
    Model->FocusUser(QStringLiteral("cermakova"));
    EXPECT_EQ(Model->Save(), TModel::srSaved);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UsersModel, AnAddedUserComesIntoBeingWhenAnApplicationIsTicked)
{
    const auto Model = Open(lkDirect);
    const QString Name = QStringLiteral("hruby");
    // Adding only puts the user into the list and focuses him. No UserAdd is sent, and the editor
    // stays disabled until he exists somewhere.
    ASSERT_TRUE(Model->AddUser(Name));
    EXPECT_EQ(Model->FocusedUser(), Name);
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserAdd")).empty());
    EXPECT_EQ(AppLines(*Model),
        QStringList({QStringLiteral("MESTO -"), QStringLiteral("UZEMNI_PLAN - off"),
            QStringLiteral("VODA -")}));
    EXPECT_FALSE(Model->Editor()[usName].Enabled);
    EXPECT_FALSE(Model->CanEdit());

    // The duplicate check ignores letter case.
    EXPECT_FALSE(Model->AddUser(QStringLiteral("NOVAK")));
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Uživatel se jménem NOVAK již existuje!")}));
    Messages.clear();

    // Ticking MESTO creates the user there through UserAdd, with no password.
    Model->TickApp(Name, Mesto, true);
    EXPECT_EQ(LastArg(QStringLiteral("UserAdd"), "LicName"), Mesto);
    ASSERT_TRUE(Exists(Name, Mesto));
    EXPECT_FALSE(HeldUser(Name, Mesto).HasPassword);
    // The load deselected the unticked applications; selected again, the town shows his settings.
    EXPECT_EQ(AppLines(*Model).first(), QStringLiteral("MESTO x"));
    Model->SelectApps({Mesto});
    EXPECT_TRUE(Model->Editor()[usName].Enabled);
    EXPECT_EQ(Model->EditorCaption(), QStringLiteral("uživatel hruby"));

    // The server refuses: the tick shows what it holds.
    Model->TickApp(Name, Plan, true);
    EXPECT_FALSE(Model->Apps()[AppIndex(*Model, Plan)].Exists);
    EXPECT_EQ(Messages, QStringList({ServerFault("UserAdd", QStringLiteral("Licence aplikace UZEMNI_PLAN nepovoluje dalšího uživatele."))}));
    // With UserDelete failing, unticking MESTO leaves the user there and the editor enabled.
    Server.InjectFault(QStringLiteral("UserDelete"), TTestFault::SoapFault(QStringLiteral("ne")));
    Model->TickApp(Name, Mesto, false);
    Mend();
    EXPECT_TRUE(Exists(Name, Mesto));
    EXPECT_TRUE(Model->Apps()[AppIndex(*Model, Mesto)].Exists);
    EXPECT_TRUE(Model->Editor()[usName].Enabled);

    Model->TickApp(Name, Mesto, false);
    EXPECT_FALSE(Exists(Name, Mesto));
    EXPECT_FALSE(Model->Editor()[usName].Enabled);
    EXPECT_FALSE(Model->CanEdit());
    // Only in the list: a reload drops him.
    Model->LoadAll();
    EXPECT_FALSE(Model->Users().contains(Name));
}

// A tick names the user and the application it was given for, and acts only while the model
// shows both: a tick for another user (it would create him with the shown user's settings) or for
// an application the user is not listed in changes nothing.
TEST_F(UsersModel, ATickForAUserOrApplicationNotShownChangesNothing)
{
    const auto Model = Open(lkRemote);
    Model->FocusUser(QStringLiteral("novak"));
    const QStringList Before = AppLines(*Model);
    const struct
    {
        const char* Login;
        const char* LicName;
    } Cases[] = {{"kucera", "MESTO"}, {"novak", "NEZNAMA"}, {"", "MESTO"}};
    Server.ClearJournal();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Login);
        Model->TickApp(QString::fromLatin1(Case.Login), QString::fromLatin1(Case.LicName), true);
    }
    EXPECT_TRUE(Server.Journal().empty());
    EXPECT_FALSE(Exists(QStringLiteral("kucera"), QStringLiteral("MESTO")));
    EXPECT_EQ(AppLines(*Model), Before);
}

TEST_F(UsersModel, DeleteRemovesTheUserFromEveryApplication)
{
    const auto Model = Open(lkRemote);
    const QString Login = QStringLiteral("pospisilova");
    Model->FocusUser(Login);
    // Cancelling the confirmation sends no delete.
    Answer = mrCancel;
    Model->DeleteUser();
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserDelete")).empty());
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Odebrat uživatele pospisilova?")}));

    // A failure in one application keeps the user in the list.
    Answer = mrYes;
    // The fault hits only the first UserDelete, MESTO's. UZEMNI_PLAN's delete then succeeds, so
    // the run logs init, the fault, the removal and done.
    Server.InjectFault(QStringLiteral("UserDelete"), TTestFault::SoapFault(QStringLiteral("zamčeno")).Times(1));
    Model->DeleteUser();
    EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), 2u);
    EXPECT_EQ(RunLines.size(), 4) << RunLines.join('\n').toStdString();
    EXPECT_EQ(RunLines[0], QStringLiteral("init 3 Odebírání uživatele"));
    EXPECT_TRUE(RunLines[1].contains(QStringLiteral("zamčeno")));
    EXPECT_TRUE(RunLines[2].endsWith(QStringLiteral("Uživatel odebrán z UZEMNI_PLAN")));
    EXPECT_EQ(Model->FocusedUser(), Login);
    EXPECT_EQ(AppLines(*Model),
        QStringList({QStringLiteral("MESTO x active sel"), QStringLiteral("UZEMNI_PLAN -"),
            QStringLiteral("VODA -")}));

    // Interrupted after the first application: the user stays in the list.
    Interrupt = true;
    // The run is cancelled at its first step, after the MESTO delete, so the user stays in the
    // list and keeps the focus.
    Model->DeleteUser();
    Interrupt = false;
    EXPECT_FALSE(Exists(Login, Mesto));
    EXPECT_EQ(Model->FocusedUser(), Login);
    EXPECT_TRUE(Model->Users().contains(Login));

    // This run makes one more delete call; once the user is gone, the focus moves on to
    // prochazkova.
    Model->DeleteUser();
    EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), 3u);
    EXPECT_FALSE(Model->Users().contains(Login));
    EXPECT_EQ(Model->FocusedUser(), QStringLiteral("prochazkova"));
    EXPECT_EQ(Model->EditorCaption(), QStringLiteral("uživatel prochazkova"));
}

TEST_F(UsersModel, ClearingThePasswordShowsWhatTheServerChanged)
{
    const auto Model = Open(lkDirect);
    const QString Login = QStringLiteral("pokorny");  // no password rules, in the water works only
    Model->FocusUser(Login);
    ASSERT_EQ(Model->Editor()[usForcedPassword].Value.Number, 0);

    // Every application refuses: the editor stays as it was.
    Server.InjectFault(QStringLiteral("UserClearPassword"), TTestFault::SoapFault(QStringLiteral("ne")));
    Model->ClearPassword();
    Mend();
    EXPECT_FALSE(Model->Editor()[usChangePassword].Value.Checked);
    // The run logs init, one error line and done.
    EXPECT_EQ(RunLines, QStringList({QStringLiteral("init 1 Mazání hesla"), RunLines.value(1), QStringLiteral("done")}));
    EXPECT_TRUE(RunLines.value(1).contains(QStringLiteral("ne")));

    RunLines.clear();
    Model->ClearPassword();
    EXPECT_EQ(RunLines,
        QStringList({QStringLiteral("init 1 Mazání hesla"),
            QStringLiteral("vymazáno heslo uživatele v licenci VODA"), QStringLiteral("done")}));
    const TTestUser Held = HeldUser(Login, Voda);
    EXPECT_FALSE(Held.HasPassword);
    EXPECT_TRUE(Held.Settings[usChangePassword].Checked);
    // After the password is cleared, the server forces a change and sets the value to 8; the
    // editor then shows the server's values with nothing marked.
    EXPECT_EQ(Held.Settings[usForcedPassword].Number, 8);
    // The editor shows the same, nothing left to store.
    EXPECT_TRUE(Model->Editor()[usChangePassword].Value.Checked);
    EXPECT_EQ(Model->Editor()[usForcedPassword].Value.Number, 8);
    EXPECT_TRUE(Marked(*Model).isEmpty()) << Marked(*Model).join(',').toStdString();

    Model->FocusUser(QStringLiteral("novak"));
    ASSERT_GT(HeldUser(QStringLiteral("novak"), Mesto).PasswordHistory, 0);
    RunLines.clear();
    Model->ClearPasswordHistory();
    // Clearing the history runs over all three applications: init, three result lines and done,
    // five lines in all.
    EXPECT_EQ(RunLines.size(), 5) << RunLines.join('\n').toStdString();
    EXPECT_EQ(RunLines[1], QStringLiteral("vymazána historie hesel uživatele v licenci MESTO"));
    for (const QString& LicName : {Mesto, Plan, Voda})
        EXPECT_EQ(HeldUser(QStringLiteral("novak"), LicName).PasswordHistory, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
