/*
 * Table tests for the helpers that split, join and check server paths, which are texts in a
 * server's own form rather than local files. Each row gives an input, sometimes a second argument,
 * and the expected text; ExpectEach runs one rule over every row and traces the input. Paths with
 * a drive letter or a "\\\\" share use "\\" and ignore letter case. "/"-rooted paths use "/" and
 * keep letter case. A path in one form is never made relative to a base in the other.
 */
#include "pages/shared/ServerPath.h"

#include <gtest/gtest.h>

namespace {

// A rule over a path and a second argument (a base, a name), and its expected result.
struct TPathCase
{
    const char* Path;
    const char* Other;
    const char* Expected;
};

// A rule over a path alone.
struct TOneCase
{
    const char* Path;
    const char* Expected;
};

// N is deduced from the array, so any table size passes by reference; Rule takes a plain function
// taking (path, other).
template <size_t N>
void ExpectEach(QString (*Rule)(const QString&, const QString&), const TPathCase (&Cases)[N])
{
    for (const TPathCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Path) + " | " + Case.Other);
        // Compared as std::string, so a failure prints both texts.
        EXPECT_EQ(Rule(QString::fromUtf8(Case.Path), QString::fromUtf8(Case.Other)).toStdString(), Case.Expected);
    }
}

template <size_t N> void ExpectEach(QString (*Rule)(const QString&), const TOneCase (&Cases)[N])
{
    for (const TOneCase& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        EXPECT_EQ(Rule(QString::fromUtf8(Case.Path)).toStdString(), Case.Expected);
    }
}

}  // namespace

TEST(ServerRelativePath, KeepsTheServersOwnPathRules)
{
    // The base's last part counts as a folder only when it ends with a separator. Against
    // "D:\\Data", Data is the part that is dropped, so D:\\Data\\Parcely becomes Data\\Parcely.
    // Against "D:\\Data\\", D:\\Data becomes ..\\Data. A path on another drive, share or form
    // comes back unchanged.
    const TPathCase Cases[] = {
        // Drive letters.
        {"D:\\Data\\Parcely", "D:\\Data\\", "Parcely"},
        {"D:\\Data\\Parcely", "D:\\Data", "Data\\Parcely"},
        {"D:\\Jine\\Db", "D:\\Data\\", "..\\Jine\\Db"},
        {"D:\\Db", "D:\\Data\\A\\", "..\\..\\Db"},
        {"E:\\Db", "D:\\Data\\", "E:\\Db"},
        {"d:\\DATA\\Parcely", "D:\\data\\", "Parcely"},
        {"D:\\Data\\A\\B", "D:\\Data\\", "A\\B"},
        {"D:\\Data\\A\\", "D:\\Data\\", "A\\"},
        {"D:\\Data\\", "D:\\Data\\", ""},
        {"D:\\Data", "D:\\Data\\", "..\\Data"},
        {"", "D:\\Data\\", ""},
        // Network shares: the share belongs to the drive part.
        {"\\\\srv\\gis\\Data\\Voda", "\\\\srv\\gis\\Data\\", "Voda"},
        {"\\\\SRV\\GIS\\Data\\Voda", "\\\\srv\\gis\\", "Data\\Voda"},
        {"\\\\srv\\jiny\\Data\\Voda", "\\\\srv\\gis\\Data\\", "\\\\srv\\jiny\\Data\\Voda"},
        {"D:\\Data\\Voda", "\\\\srv\\gis\\Data\\", "D:\\Data\\Voda"},
        // "/"-rooted paths: "/" separates, case counts.
        {"/srv/lumerix/data/Parcely", "/srv/lumerix/data/", "Parcely"},
        {"/srv/lumerix/data/Parcely", "/srv/lumerix/data", "data/Parcely"},
        {"/srv/jine/Db", "/srv/lumerix/data/", "../../jine/Db"},
        {"/srv/Lumerix/data/Parcely", "/srv/lumerix/data/", "../../Lumerix/data/Parcely"},
        {"/srv/data/A/", "/srv/data/", "A/"},
        // Forms do not mix.
        {"/srv/data/Db", "D:\\srv\\data\\", "/srv/data/Db"},
        {"D:\\srv\\data\\Db", "/srv/data/", "D:\\srv\\data\\Db"},
    };
    ExpectEach(ServerRelativePath, Cases);
}

TEST(ServerPathJoin, AddsTheSeparatorOfThePathsFormOnlyWhenMissing)
{
    // Adds the path's own separator only when the path does not already end with one, so "/" plus
    // srv gives /srv.
    const TPathCase Cases[] = {
        {"D:\\Data", "Voda", "D:\\Data\\Voda"},
        {"D:\\Data\\", "Voda", "D:\\Data\\Voda"},
        {"D:\\", "Voda", "D:\\Voda"},
        {"\\\\srv\\gis", "Voda", "\\\\srv\\gis\\Voda"},
        {"/srv/data", "Voda", "/srv/data/Voda"},
        {"/srv/data/", "Voda", "/srv/data/Voda"},
        {"/", "srv", "/srv"},
    };
    ExpectEach(ServerPathJoin, Cases);
}

TEST(ServerFileName, IsTheTextAfterTheLastSeparator)
{
    // A colon ends a drive-letter prefix, as in C:server.pem, but inside a "/" path it is part of
    // the name. A trailing separator leaves an empty name.
    const TOneCase Cases[] = {
        {"C:\\Certifikaty\\server.pem", "server.pem"},
        {"C:server.pem", "server.pem"},
        {"\\\\srv\\gis\\klic.key", "klic.key"},
        {"D:\\Data\\", ""},
        {"server.pem", "server.pem"},
        {"/etc/lumerix/server.pem", "server.pem"},
        {"/etc/lumerix/a:b.pem", "a:b.pem"},
        {"/etc/lumerix/", ""},
    };
    ExpectEach(ServerFileName, Cases);
}

TEST(ServerPathDrive, IsTheDriveLetterOrTheShare)
{
    // A share's drive part is "\\\\server\\share", the whole prefix; "/" paths, rooted "\\" paths
    // and bare names have none.
    const TOneCase Cases[] = {
        {"D:\\Data", "D:"},
        {"d:", "d:"},
        {"\\\\srv\\gis\\Data", "\\\\srv\\gis"},
        {"\\\\srv\\gis", "\\\\srv\\gis"},
        {"\\Data", ""},
        {"/srv/data", ""},
        {"Data", ""},
    };
    ExpectEach(ServerPathDrive, Cases);
}

TEST(IsSafeServerName, AcceptsOnlyAPlainNameThatStaysInItsFolder)
{
    // kMaxServerNameLength characters pass and one more fails. Dots are refused only when they are
    // the whole name, so ..data passes. Any separator, colon or control character (tab, newline,
    // 0x7F) refuses the name.
    const struct
    {
        QString Name;
        bool Safe;
    } Cases[] = {
        {QStringLiteral("Parcely"), true},
        {QStringLiteral("Vodovody 2024"), true},
        {QStringLiteral("Účetní data"), true},
        {QStringLiteral("..data"), true},
        {QStringLiteral("a.b"), true},
        {QString(kMaxServerNameLength, u'x'), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("..\\Windows"), false},
        {QStringLiteral("../etc"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("C:"), false},
        {QStringLiteral("C:\\Windows"), false},
        {QStringLiteral("/etc"), false},
        {QStringLiteral("\\\\srv\\share"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QString(QChar(0x7F)), false},
        {QString(kMaxServerNameLength + 1, u'x'), false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        EXPECT_EQ(IsSafeServerName(Case.Name), Case.Safe);
    }
}
