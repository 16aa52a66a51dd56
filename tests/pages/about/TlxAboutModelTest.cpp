/*
 * Tests the about page's model: VersionLines, built from the program's version and build time, and
 * LoadVersionList, which asks the server for its version list, returns it for display and writes
 * it to VersionInfoFileName. The fixture removes that file before and after each test, so each
 * check sees only what that test's loads wrote. Connected loads ask once per call and replace the
 * file. With no login nothing is asked or written. A failed query empties the file and shows one
 * message. An overlong list is cut for display but saved whole.
 */
#include "pages/about/TlxAboutModel.h"

#include "foundation/ProgramPaths.h"
#include "tests/pages/PageFixture.h"

#include <QFile>

namespace {

// The parameter is the login kind, so the connected test runs once per kind listed in the
// instantiation below.
class AboutModel : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        QFile::remove(TlxAboutModel::VersionInfoFileName());
    }
    void TearDown() override
    {
        QFile::remove(TlxAboutModel::VersionInfoFileName());
        TPageFixture::TearDown();
    }

    QString ServerVersionList()
    {
        return Server.Edit([](TTestServerState& State) { return State.VersionList; });
    }

    static QByteArray SavedFile()
    {
        QFile File(TlxAboutModel::VersionInfoFileName());
        // A missing file reads as a marker text, so the checks that expect an empty file cannot
        // pass when no file was written at all.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(no file)");
    }
};

}  // namespace

TEST(AboutVersionLines, ComeFromTheProgramsVersionAndBuild)
{
    // The build time that the program hands down at its start.
    SetProgramBuildTime(QStringLiteral("2026-03-18 14:22"));
    const TlxAboutModel::TVersionLines Lines = TlxAboutModel::VersionLines();
    // Resets the build time so that later tests do not see the planted one.
    SetProgramBuildTime(QString());
    EXPECT_TRUE(Lines.Version.startsWith(QStringLiteral("verze 4.10."))) << Lines.Version.toStdString();
    EXPECT_TRUE(Lines.Version.contains(QStringLiteral("    (platforma: Linux ")));
    EXPECT_EQ(Lines.Build, QStringLiteral("sestaveno 2026-03-18 14:22"));
    EXPECT_EQ(Lines.FileDescription, QStringLiteral("Lumerix ovládací centrum"));
}

TEST_P(AboutModel, ConnectedAsksTheServerAndSavesItsVersionList)
{
    const TlxSession& Live = OpenSession(GetParam());
    const std::optional<QString> Shown = TlxAboutModel(Live).LoadVersionList();
    ASSERT_TRUE(Shown.has_value());
    EXPECT_EQ(*Shown, ServerVersionList());
    EXPECT_TRUE(Shown->contains(QStringLiteral("Mapový server")));
    EXPECT_EQ(SavedFile(), ServerVersionList().toUtf8());
    // The saved file must grant no read permission to the group or to others.
    EXPECT_EQ(QFile(TlxAboutModel::VersionInfoFileName()).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::Permissions());
    EXPECT_EQ(Server.Calls(QStringLiteral("VersionList")).size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Every load asks again and replaces the file.
    Server.Edit([](TTestServerState& State) { State.VersionList = QStringLiteral("<p>nová</p>"); });
    EXPECT_EQ(TlxAboutModel(Live).LoadVersionList(), QStringLiteral("<p>nová</p>"));
    EXPECT_EQ(SavedFile(), QByteArray("<p>nová</p>"));
}

// The empty prefix leaves the suite name as is, and LoginKindName names each run by its login
// kind.
INSTANTIATE_TEST_SUITE_P(, AboutModel, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(AboutModel, NotConnectedAsksNothingAndWritesNoFile)
{
    const TlxSession& Live = OpenSession(lkNone);
    EXPECT_FALSE(TlxAboutModel(Live).LoadVersionList().has_value());
    EXPECT_FALSE(QFile::exists(TlxAboutModel::VersionInfoFileName()));
    EXPECT_TRUE(Server.Journal().empty());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(AboutModel, FailedQueryIsShownAndLeavesAnEmptyListAndFile)
{
    const TlxSession& Live = OpenSession(lkRemote);
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("VersionList"), QStringLiteral("Verze nelze zjistit"))) {
        SCOPED_TRACE(Failure.Name);
        // Earlier content is planted before each failure, so the empty file checked after the load
        // proves that the failure cleared it.
        QFile Earlier(TlxAboutModel::VersionInfoFileName());
        ASSERT_TRUE(Earlier.open(QIODevice::WriteOnly));
        Earlier.write("earlier list");
        Earlier.close();
        Messages.clear();
        Failure.Break(Server);

        EXPECT_EQ(TlxAboutModel(Live).LoadVersionList(), QString());
        EXPECT_EQ(SavedFile(), QByteArray());
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
        // Mend undoes the broken server, so the next failure starts from a working one.
        Mend();
    }
}

TEST_F(AboutModel, OverlongListIsCutWithANoteAndSavedWhole)
{
    // Over the bound by a little, through the real transport.
    const QString Long = QStringLiteral("<p>") + QString(TlxAboutModel::kMaxShownChars, u'v');
    Server.Edit([&](TTestServerState& State) { State.VersionList = Long; });
    const std::optional<QString> Shown = TlxAboutModel(OpenSession(lkDirect)).LoadVersionList();
    ASSERT_TRUE(Shown.has_value());
    const QString Note = QString::fromUtf8(TlxAboutModel::kCutNote);
    EXPECT_TRUE(Shown->startsWith(Note + QStringLiteral("<p>vvv")));
    // The first kMaxShownChars characters are shown behind the note, which cuts off the last three
    // v's.
    EXPECT_EQ(Shown->size(), Note.size() + TlxAboutModel::kMaxShownChars);
    EXPECT_EQ(SavedFile().size(), Long.size());
}

TEST(AboutShownText, KeepsAListUpToTheBoundAndNeverSplitsACharacter)
{
    const qsizetype Bound = TlxAboutModel::kMaxShownChars;
    const QString Note = QString::fromUtf8(TlxAboutModel::kCutNote);
    const QString AtBound(Bound, u'a');
    // A list of exactly kMaxShownChars characters comes back unchanged, with no note.
    EXPECT_EQ(TlxAboutModel::ShownText(AtBound), AtBound);

    // A pair of surrogates across the bound goes as a whole.
    QString Split = QString(Bound - 1, u'a') + QString::fromUtf8("😀") + QStringLiteral("b");
    // The emoji is a surrogate pair at positions Bound-1 and Bound, so keeping Bound characters
    // would split it. The cut drops the whole pair and the b, which leaves Bound-1 a's behind the
    // note.
    const QString Cut = TlxAboutModel::ShownText(Split);
    EXPECT_EQ(Cut, Note + QString(Bound - 1, u'a'));
}
