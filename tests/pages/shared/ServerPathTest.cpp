#include "pages/shared/ServerPath.h"

#include <gtest/gtest.h>

namespace {

struct TPathCase
{
    const char* Path;
    const char* Base;
    const char* Expected;
};

}  // namespace

TEST(ServerRelativePath, KeepsTheServersOwnPathRules)
{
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
    for (const TPathCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Path) + " against " + Case.Base);
        EXPECT_EQ(ServerRelativePath(QString::fromUtf8(Case.Path), QString::fromUtf8(Case.Base)).toStdString(),
            Case.Expected);
    }
}

TEST(ServerPathJoin, AddsTheSeparatorOfThePathsFormOnlyWhenMissing)
{
    const TPathCase Cases[] = {
        {"D:\\Data", "Voda", "D:\\Data\\Voda"},
        {"D:\\Data\\", "Voda", "D:\\Data\\Voda"},
        {"D:\\", "Voda", "D:\\Voda"},
        {"\\\\srv\\gis", "Voda", "\\\\srv\\gis\\Voda"},
        {"/srv/data", "Voda", "/srv/data/Voda"},
        {"/srv/data/", "Voda", "/srv/data/Voda"},
        {"/", "srv", "/srv"},
    };
    for (const TPathCase& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        EXPECT_EQ(ServerPathJoin(QString::fromUtf8(Case.Path), QString::fromUtf8(Case.Base)).toStdString(),
            Case.Expected);
    }
}

TEST(ServerFileName, IsTheTextAfterTheLastSeparator)
{
    const TPathCase Cases[] = {
        {"C:\\Certifikaty\\server.pem", "", "server.pem"},
        {"C:server.pem", "", "server.pem"},
        {"\\\\srv\\gis\\klic.key", "", "klic.key"},
        {"D:\\Data\\", "", ""},
        {"server.pem", "", "server.pem"},
        {"/etc/lumerix/server.pem", "", "server.pem"},
        {"/etc/lumerix/a:b.pem", "", "a:b.pem"},
        {"/etc/lumerix/", "", ""},
    };
    for (const TPathCase& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        EXPECT_EQ(ServerFileName(QString::fromUtf8(Case.Path)).toStdString(), Case.Expected);
    }
}

TEST(ServerPathDrive, IsTheDriveLetterOrTheShare)
{
    const TPathCase Cases[] = {
        {"D:\\Data", "", "D:"},
        {"d:", "", "d:"},
        {"\\\\srv\\gis\\Data", "", "\\\\srv\\gis"},
        {"\\\\srv\\gis", "", "\\\\srv\\gis"},
        {"\\Data", "", ""},
        {"/srv/data", "", ""},
        {"Data", "", ""},
    };
    for (const TPathCase& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        EXPECT_EQ(ServerPathDrive(QString::fromUtf8(Case.Path)).toStdString(), Case.Expected);
    }
}

TEST(IsSafeServerName, AcceptsOnlyAPlainNameThatStaysInItsFolder)
{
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
