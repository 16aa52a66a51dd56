/*
 * Checks ProgramDataDirectory against XDG_DATA_HOME and HOME inside a scratch directory, with the
 * executable path faked. An absolute XDG_DATA_HOME is used directly, while an unset or relative
 * one falls back to HOME/.local/share. In every case the returned folder ends in a slash and must
 * exist with mode 0700.
 */
#include "platform/system/ProgramFolders.h"

#include "foundation/ProgramPaths.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Sets an environment variable for the lifetime of the object.
class TEnvironment
{
public:
    // A null Value unsets the variable. FHadOld tells a variable set to empty apart from an unset
    // one, so the destructor restores either state exactly.
    TEnvironment(const char* Name, const QByteArray& Value)
        : FName(Name)
        , FOld(qgetenv(Name))
        , FHadOld(qEnvironmentVariableIsSet(Name))
    {
        if (Value.isNull())
            qunsetenv(Name);
        else
            qputenv(Name, Value);
    }
    ~TEnvironment()
    {
        if (FHadOld)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    QByteArray FOld;
    bool FHadOld;
};

unsigned Mode(const QString& Path)
{
    struct stat Info
    {
    };
    // lstat does not follow symbolic links. The result keeps the permission, setuid, setgid and
    // sticky bits, or is 0 when the path does not exist.
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0 ? (Info.st_mode & 07777) : 0;
}

}  // namespace

TEST(ProgramFolders, PerUserDataFolder)
{
    TScratchDir Scratch;
    SetModuleFileNameFunction([] { return QStringLiteral("/usr/bin/lumerix"); });
    const QByteArray Data = QFile::encodeName(Scratch.File(QStringLiteral("data/share")));
    const QByteArray Home = QFile::encodeName(Scratch.File(QStringLiteral("home")));
    const struct
    {
        QByteArray XdgDataHome;
        QString Expected;
    } Cases[] = {
        {Data, Scratch.File(QStringLiteral("data/share/lumerix/"))},
        {QByteArray(), Scratch.File(QStringLiteral("home/.local/share/lumerix/"))},
        {QByteArray("relative/share"), Scratch.File(QStringLiteral("home/.local/share/lumerix/"))},
    };
    const TEnvironment HomeVariable("HOME", Home);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.XdgDataHome.constData());
        const TEnvironment DataVariable("XDG_DATA_HOME", Case.XdgDataHome);
        EXPECT_EQ(ProgramDataDirectory(), Case.Expected);
        EXPECT_EQ(Mode(Case.Expected), 0700u);
    }
    SetModuleFileNameFunction(nullptr);
}
