/*
 * Checks how temp file entries are kept in one registry string value under the program's key. Each
 * entry joins its three parts with backslashes, and entries are comma separated, quoted when they
 * hold a blank. Adding appends even a duplicate, and removing drops the first entry that matches
 * ignoring letter case. Each test redirects the registry to a scratch file and compares the whole
 * stored value after every step.
 */
#include "data/IdaTempFiles.h"

#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The registry in a scratch file for each test.
class IdaTempFilesTest : public ::testing::Test
{
protected:
    // Each test gets a fresh registry file, and TearDown clears the file name again.
    void SetUp() override { SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini"))); }
    void TearDown() override { SetRegistryFileName(QString()); }

    // The stored value, or "(none)" when it is missing.
    static QString Stored()
    {
        TRegistry Registry;
        // A missing key and a missing value both give (none), which tells them apart from a value
        // that exists but is empty.
        if (!Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\") + ExeBaseName(), false)
            || !Registry.ValueExists(QStringLiteral("TempFiles")))
            return QStringLiteral("(none)");
        return Registry.ReadString(QStringLiteral("TempFiles"));
    }

private:
    TScratchDir FScratch;
};

}  // namespace

TEST_F(IdaTempFilesTest, EntriesAreAddedAndRemoved)
{
    struct TStep
    {
        const char* Action;
        std::function<void()> Run;
        const char* Expected;
    };
    // Removing from a missing value creates it empty. Removing the last entry also leaves an empty
    // value rather than none.
    const TStep Steps[] = {
        {"nothing yet", [] {}, "(none)"},
        {"remove from a missing value", [] { TempFileRemove("Lumerix", "Data", "tmp1"); }, ""},
        {"add", [] { TempFileAdd("Lumerix", "Data", "tmp0042"); }, "Lumerix\\Data\\tmp0042"},
        {"add a name with a blank", [] { TempFileAdd("Lumerix", "Data", "my tmp"); },
            "Lumerix\\Data\\tmp0042,\"Lumerix\\Data\\my tmp\""},
        {"add the same again", [] { TempFileAdd("Lumerix", "Data", "tmp0042"); },
            "Lumerix\\Data\\tmp0042,\"Lumerix\\Data\\my tmp\",Lumerix\\Data\\tmp0042"},
        {"remove one that is not listed", [] { TempFileRemove("Lumerix", "Data", "other"); },
            "Lumerix\\Data\\tmp0042,\"Lumerix\\Data\\my tmp\",Lumerix\\Data\\tmp0042"},
        {"remove ignoring letter case", [] { TempFileRemove("LUMERIX", "data", "TMP0042"); },
            "\"Lumerix\\Data\\my tmp\",Lumerix\\Data\\tmp0042"},
        {"remove the quoted one", [] { TempFileRemove("Lumerix", "Data", "my tmp"); },
            "Lumerix\\Data\\tmp0042"},
        {"remove the last", [] { TempFileRemove("Lumerix", "Data", "tmp0042"); }, ""},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Action);
        Step.Run();
        EXPECT_EQ(Stored(), QString::fromUtf8(Step.Expected));
    }
}
