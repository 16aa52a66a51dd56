#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

// The test programs' option --test-file (TestFileOption.h), run on this program itself: it holds
// a probe test of this file and one that stands for a test of another file of a batch.

namespace {

class TProbe : public testing::Test
{
public:
    void TestBody() override {}
};

TEST(TestFileOptionProbe, DISABLED_OfThisFile) {}

const bool kOtherFileProbe = [] {
    testing::RegisterTest("TestFileOptionProbe", "DISABLED_OfAnotherFile", nullptr, nullptr,
        "tests/support/AnotherFileTest.cpp", __LINE__, []() -> testing::Test* { return new TProbe; });
    return true;
}();

}  // namespace

TEST(TestFileOption, RunsOnlyTheNamedFilesTestsAndFailsWhenThereAreNone)
{
    ASSERT_TRUE(kOtherFileProbe);
    const QString Probes = QStringLiteral("--gtest_filter=TestFileOptionProbe.*");
    const QString Disabled = QStringLiteral("--gtest_also_run_disabled_tests");
    struct TCase
    {
        QStringList Arguments;
        int ExitCode;
        const char* Shown;
        const char* NotShown;
    };
    const TCase Cases[] = {
        {{QStringLiteral("--test-file=tests/support/TestFileOptionTest.cpp"), Probes, Disabled}, 0,
            "[  PASSED  ] 1 test.", "RUN      ] TestFileOptionProbe.DISABLED_OfAnotherFile"},
        {{QStringLiteral("--test-file=tests/support/AnotherFileTest.cpp"), Probes, Disabled}, 0,
            "OK ] TestFileOptionProbe.DISABLED_OfAnotherFile",
            "RUN      ] TestFileOptionProbe.DISABLED_OfThisFile"},
        // A file of no test of the program, also one whose name only ends alike.
        {{QStringLiteral("--test-file=tests/support/NoSuchTest.cpp"), Probes, Disabled}, 1,
            "--test-file=tests/support/NoSuchTest.cpp: no test of this program comes from that file",
            "[  PASSED  ]"},
        {{QStringLiteral("--test-file=FileOptionTest.cpp"), Probes, Disabled}, 1,
            "no test of this program comes from that file", "[  PASSED  ]"},
        // GoogleTest's own filter leaves none of the file's tests.
        {{QStringLiteral("--test-file=tests/support/TestFileOptionTest.cpp"), Probes}, 1,
            "the filter leaves none of that file's tests", "RUN      ]"},
    };
    for (const TCase& Case : Cases) {
        QProcess Child;
        Child.start(QCoreApplication::applicationFilePath(), Case.Arguments);
        ASSERT_TRUE(Child.waitForFinished(60000));
        const QString Output =
            QString::fromUtf8(Child.readAllStandardOutput() + Child.readAllStandardError());
        const std::string Shown = Case.Arguments.join(QLatin1Char(' ')).toStdString() + "\n" +
            Output.toStdString();
        EXPECT_EQ(Child.exitCode(), Case.ExitCode) << Shown;
        EXPECT_TRUE(Output.contains(QLatin1String(Case.Shown))) << Shown;
        EXPECT_FALSE(Output.contains(QLatin1String(Case.NotShown))) << Shown;
    }
}
