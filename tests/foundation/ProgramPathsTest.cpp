/*
 * Tests the program's path helpers: names derived from the module file, the build version reported
 * for the program's own file, the per-user temporary folder, unique temporary file names, and file
 * sizes looked up by wildcard. The fixture points TMPDIR at a scratch folder and restores both
 * TMPDIR and XDG_RUNTIME_DIR afterwards. UseModule swaps in a fake module file name through
 * SetModuleFileNameFunction, and TearDown resets that function to nullptr so later tests see the
 * real executable again.
 */
#include "foundation/ProgramPaths.h"

#include "ProgramVersion.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates or truncates Name and writes Data. ASSERT_TRUE can only return from this void helper, so
// a failed open ends the helper while the calling test goes on.
void WriteFile(const QString& Name, const QByteArray& Data)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Data);
}

// Returns the permission and special bits of Path itself, since lstat does not follow links. It
// returns 0 when the path is missing, so a missing folder never passes a check for 0700.
unsigned Mode(const QString& Path)
{
    struct stat Info
    {
    };
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0 ? (Info.st_mode & 07777) : 0;
}

}  // namespace

class ProgramPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // qgetenv gives a null array for an unset variable, so TearDown can tell unset from empty
        // and restore exactly what was there.
        FOldTmpDir = qgetenv("TMPDIR");
        FOldRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
        // ProgramTempDirectory makes its shared-folder fallbacks under TMPDIR, so pointing it at
        // the scratch folder keeps them inside that folder.
        qputenv("TMPDIR", QFile::encodeName(FScratch.Path()));
    }
    void TearDown() override
    {
        SetModuleFileNameFunction(nullptr);
        if (FOldTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", FOldTmpDir);
        if (FOldRuntimeDir.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", FOldRuntimeDir);
    }
    void UseModule(const QString& FileName)
    {
        // FileName is captured by value, so the fake name outlives the caller's string.
        SetModuleFileNameFunction([FileName] { return FileName; });
    }

    TScratchDir FScratch;
    QByteArray FOldTmpDir;
    QByteArray FOldRuntimeDir;
};

TEST_F(ProgramPathsTest, NamesFromTheModuleFile)
{
    const struct
    {
        const char* Module;
        const char* BaseName;
        const char* Directory;
        const char* Library;
    } Cases[] = {
        {"/opt/X/console.exe", "console", "/opt/X/", "/opt/X/console.dll"},
        {"/usr/bin/lumerix", "lumerix", "/usr/bin/", "/usr/bin/lumerix.dll"},
        {"/opt/v4.10/lumerix", "lumerix", "/opt/v4.10/", "/opt/v4.10/lumerix.dll"},
    };
    // Each case swaps the module name. The /opt/v4.10 case shows that a dot in a directory is not
    // taken for an extension: ChangeModuleFileExt appends .dll to lumerix there, while console.exe
    // has its extension replaced.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Module);
        UseModule(QString::fromUtf8(Case.Module));
        EXPECT_EQ(ExeBaseName(), QString::fromUtf8(Case.BaseName));
        EXPECT_EQ(ExeDirectory(), QString::fromUtf8(Case.Directory));
        EXPECT_EQ(ChangeModuleFileExt(QStringLiteral(".dll")), QString::fromUtf8(Case.Library));
    }
    // With the real module function restored, the running test binary itself is the module.
    SetModuleFileNameFunction(nullptr);
    EXPECT_TRUE(QFileInfo(ModuleFileName()).isExecutable());
    EXPECT_EQ(ExeBaseName(), QStringLiteral("foundation_ProgramPathsTest"));
}

TEST_F(ProgramPathsTest, OwnExecutableCarriesTheBuildVersion)
{
    // The file holds one byte of data, yet it gets the build version because it is the module. The
    // other file, with the same content, gets NullFileVersion, so the version follows the module
    // path.
    const QString Own = FScratch.File(QStringLiteral("console"));
    WriteFile(Own, "x");
    UseModule(Own);
    const TFileVersion Version = GetFileVersion(Own);
    EXPECT_EQ(Version.Major, 4);
    EXPECT_EQ(Version.Minor, 10);
    EXPECT_EQ(Version,
        (TFileVersion {kProgramVersionMajor, kProgramVersionMinor, kProgramVersionRelease,
            kProgramVersionBuild}));
    const QString Other = FScratch.File(QStringLiteral("other"));
    WriteFile(Other, "x");
    EXPECT_EQ(GetFileVersion(Other), NullFileVersion);
    // A missing file also yields NullFileVersion rather than an exception.
    EXPECT_EQ(GetFileVersion(FScratch.File(QStringLiteral("missing"))), NullFileVersion);
}

// The temporary folder lies in the user's runtime folder when there is one of the user's own.
TEST_F(ProgramPathsTest, ProgramTempDirectoryLiesInTheUsersRuntimeFolder)
{
    UseModule(QStringLiteral("/opt/X/console"));
    const QString Runtime = FScratch.File(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkdir(Runtime));
    // A 0700 mode makes the runtime folder the user's own, which is the condition for it to be
    // used.
    ASSERT_EQ(::chmod(QFile::encodeName(Runtime).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime));
    // The expected path is the runtime folder, then the module base name, then a trailing slash,
    // e.g. <scratch>/run/console/.
    const QString Expected = Runtime + QStringLiteral("/console/");
    EXPECT_EQ(ProgramTempDirectory(), Expected);
    EXPECT_EQ(Mode(Expected), 0700u);
    // An existing folder of the user's keeps being used, narrowed to 0700.
    ::chmod(QFile::encodeName(Expected).constData(), 0755);
    EXPECT_EQ(ProgramTempDirectory(), Expected);
    EXPECT_EQ(Mode(Expected), 0700u);
}

// Without a runtime folder of the user's own (none, one others may enter, one whose folder of the
// program is taken), the program makes a folder of a new name for the run in the shared temporary
// folder, whatever stands at the name the program used to take there: a link, a file or another
// user's folder.
TEST_F(ProgramPathsTest, ProgramTempDirectoryIsMadeFreshWhenNoRuntimeFolderServes)
{
    UseModule(QStringLiteral("/opt/X/console"));
    // This is the name the program would take in the shared folder: base name, dash, effective
    // uid, e.g. console-1000 for uid 1000.
    const QString Taken
        = FScratch.Path() + QStringLiteral("/console-") + QString::number(::geteuid());
    // A runtime folder others may enter (0755), which must be passed over.
    const QString Open = FScratch.File(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(Open));
    ::chmod(QFile::encodeName(Open).constData(), 0755);
    // A private runtime folder whose console entry is a link to another folder, so the program's
    // folder there is taken.
    const QString Planted = FScratch.File(QStringLiteral("planted"));
    ASSERT_TRUE(QDir().mkpath(Planted + QStringLiteral("/elsewhere")));
    ::chmod(QFile::encodeName(Planted).constData(), 0700);
    ASSERT_TRUE(
        QFile::link(Planted + QStringLiteral("/elsewhere"), Planted + QStringLiteral("/console")));
    const struct
    {
        const char* Name;
        QByteArray Runtime;  // empty: not set
        std::function<void()> Take;
    } Cases[] = {
        {"a link", QByteArray(), [&] { ASSERT_TRUE(QFile::link(FScratch.Path(), Taken)); }},
        {"a file", QFile::encodeName(Open), [&] { WriteFile(Taken, "x"); }},
        {"another user's folder", QFile::encodeName(Planted),
            [&] {
                // Running as root, the folder is handed to another uid so it is not the user's
                // own.
                ASSERT_TRUE(QDir().mkdir(Taken));
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(QFile::encodeName(Taken).constData(), 65534, 65534), 0);
                }
            }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Clears what the previous case left at Taken: remove handles a file or link,
        // removeRecursively handles a folder.
        QFile::remove(Taken);
        QDir(Taken).removeRecursively();
        Case.Take();
        if (Case.Runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", Case.Runtime);
        const QString Folder = ProgramTempDirectory();
        // The fresh folder is Taken plus a dash and a suffix, so the taken name itself is never
        // used.
        EXPECT_TRUE(Folder.startsWith(Taken + QLatin1Char('-'))) << Folder.toStdString();
        EXPECT_EQ(Mode(Folder), 0700u);
        EXPECT_EQ(ProgramTempDirectory(), Folder);  // the same for the rest of the run
        // A folder removed meanwhile is made again under a new name.
        ASSERT_TRUE(QDir().rmdir(Folder));
        const QString Again = ProgramTempDirectory();
        EXPECT_NE(Again, Folder);
        EXPECT_EQ(Mode(Again), 0700u);
    }
    // The link target stays an empty folder, so nothing was created through the planted link.
    EXPECT_TRUE(QFileInfo(Planted + QStringLiteral("/elsewhere")).isDir());
    EXPECT_TRUE(QDir(Planted + QStringLiteral("/elsewhere")).isEmpty());
    qunsetenv("XDG_RUNTIME_DIR");
}

// When no folder can be made at all, the program's temporary files fail with a Czech message,
// and only they.
TEST_F(ProgramPathsTest, ProgramTempDirectoryThatCannotBeMadeSaysSoInCzech)
{
    UseModule(QStringLiteral("/opt/X/console"));
    qunsetenv("XDG_RUNTIME_DIR");
    // With no runtime folder and TMPDIR naming a folder that does not exist, no folder can be
    // made. Any other exception type escapes the catch and fails the test.
    qputenv("TMPDIR", QFile::encodeName(FScratch.File(QStringLiteral("missing"))));
    try {
        ProgramTempDirectory();
        ADD_FAILURE() << "no error";
    } catch (const EProgramPathError& Error) {
        EXPECT_TRUE(
            Error.Message().startsWith(QStringLiteral("Chyba při zakládání dočasného adresáře")))
            << Error.Message().toStdString();
    }
}

TEST_F(ProgramPathsTest, UniqueTempFileNameCreatesFilesAndStopsWhenAllAreTaken)
{
    const QString Dir = FScratch.File(QStringLiteral("t"));
    ASSERT_TRUE(QDir().mkdir(Dir));
    // An empty extension defaults to .tmp. The name is the prefix plus four digits, and the file
    // is created on the spot with mode 0600.
    const QString First = UniqueTempFileName(Dir, QStringLiteral("img"), QString());
    EXPECT_TRUE(QFileInfo::exists(First));
    EXPECT_EQ(Mode(First), 0600u);
    EXPECT_TRUE(QFileInfo(First).fileName().contains(QRegularExpression("^img\\d{4}\\.tmp$")))
        << First.toStdString();
    EXPECT_EQ(QFileInfo(First).absolutePath(), Dir);

    // A prefix or extension holding a path separator, and an empty directory, are each refused
    // with EProgramPathError.
    EXPECT_THROW(UniqueTempFileName(Dir, QStringLiteral("../x"), QString()), EProgramPathError);
    EXPECT_THROW(
        UniqueTempFileName(Dir, QStringLiteral("x"), QStringLiteral("/.htm")), EProgramPathError);
    EXPECT_THROW(UniqueTempFileName(QString(), QStringLiteral("x"), QString()), EProgramPathError);

    // Takes all 10000 four-digit names from p0000 to p9999, then frees p4711 alone.
    for (int Number = 0; Number < 10000; ++Number)
        if (Dir + QStringLiteral("/p%1.htm").arg(Number, 4, 10, QLatin1Char('0')) != First)
            WriteFile(Dir + QStringLiteral("/p%1.htm").arg(Number, 4, 10, QLatin1Char('0')), "");
    ::unlink(QFile::encodeName(Dir + QStringLiteral("/p4711.htm")).constData());
    // With one name free the call finds it, so the search covers the whole four-digit range.
    EXPECT_EQ(UniqueTempFileName(Dir, QStringLiteral("p"), QStringLiteral(".htm")),
        Dir + QStringLiteral("/p4711.htm"));
    // The previous call created p4711, so every name is now taken and the call throws
    // EProgramPathError.
    EXPECT_THROW(
        UniqueTempFileName(Dir, QStringLiteral("p"), QStringLiteral(".htm")), EProgramPathError);
}

TEST_F(ProgramPathsTest, FileSizeByNameWithWildcards)
{
    WriteFile(FScratch.File(QStringLiteral("package.apk")), QByteArray(1234, 'x'));
    QDir().mkdir(FScratch.File(QStringLiteral("folder")));
    // ? and * match the single .apk file. A missing name, a pattern with no match and a folder
    // each give 0.
    const struct
    {
        const char* Name;
        std::int64_t Size;
    } Cases[] = {
        {"package.apk", 1234},
        {"*.apk", 1234},
        {"packag?.apk", 1234},
        {"missing.apk", 0},
        {"*.none", 0},
        {"folder", 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(FileSizeByName(FScratch.File(QString::fromUtf8(Case.Name))), Case.Size);
    }
}
