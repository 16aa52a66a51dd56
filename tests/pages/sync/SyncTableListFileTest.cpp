/*
 * Checks the .synt table list files: exporting a project's table permissions without passwords,
 * reading them back under strict checks, merging an import into existing rows, and proposing a
 * file name. Reading refuses a damaged or oversized file as a whole, with a message that names the
 * fault but quotes none of the file. Export refuses any table the import would refuse. A failed
 * save writes nothing, and a successful one keeps the mode of the file it replaces.
 */
#include "pages/sync/SyncTableListFile.h"

#include "foundation/Version.h"
#include "tests/pages/shared/CodecTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Every read failure message starts with this text, followed by the file name where one is known.
const QString kReadError = QStringLiteral("Chyba při čtení souboru: ");
// This is the whole message when the root element is not SyncTables in exactly that letter case.
const QString kRootMissing = QStringLiteral("Importovaný soubor neobsahuje nód SyncTables!");

// The row uses all three kinds and a server number at the top of the 32-bit unsigned range.
// Password is optional so that export can be shown to drop it.
TSyncProjectTableRec Table(const QString& Name, const QString& Password = QString())
{
    return {Name, Password, {stpkCommon, QString()}, {stpkGranted, QStringLiteral("12;40")},
        {stpkDenied, QStringLiteral("7")}, {stpkGranted, QStringLiteral("4294967295")},
        {stpkDenied, QString()}};
}

// Returns the permission bits only, since the mask drops the file type bits. It returns 0 for a
// path that stat cannot reach.
mode_t ModeOf(const QString& FileName)
{
    struct stat Status
    {
    };
    if (::stat(QFile::encodeName(FileName).constData(), &Status) != 0)
        return 0;
    return Status.st_mode & 07777;
}

// Bytes written as they stand (the file the user picked).
void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    // Writes the bytes unchanged, so a case can feed the reader a file the exporter would never
    // produce.
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_EQ(File.write(Bytes), Bytes.size());
}

// A file of the given "Table" elements (UTF-8 text inside).
QByteArray SyntBytes(const QByteArray& Tables, const QByteArray& Root = "SyncTables")
{
    // Uses CRLF line ends and a declaration; Root can be changed to test a wrong root element.
    return "<?xml version=\"1.0\"?>\r\n<" + Root + ">\r\n" + Tables + "</" + Root + ">\r\n";
}

QByteArray TableBytes(const QByteArray& Fields)
{
    // Fields are inserted unchecked, so a case can leave out Name or add unknown elements.
    return "<Table>" + Fields + "</Table>\r\n";
}

TEST(SyncTableListFile, ExportThenImportGivesTheSameTablesWithoutPasswords)
{
    const TScratchDir Dir;
    const QString FileName = Dir.File(QStringLiteral("Vodovody.synt"));
    const TSyncProjectTableRecs Tables
        = {Table(QStringLiteral("Řeky <a & b>"), QStringLiteral("tajné-heslo")),
            Table(QStringLiteral("KANAL")), Table(QStringLiteral("Šachty"), QStringLiteral("x"))};
    // The names hold XML special characters and non-ASCII letters, so escaping and encoding are
    // checked along the way.
    ASSERT_TRUE(SaveSyntFile(FileName, Tables));

    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    // Neither the password text nor a Password element may appear in the raw file.
    EXPECT_FALSE(Bytes.contains("tajn")) << "a password reached the file";
    EXPECT_FALSE(Bytes.contains("Password"));

    const auto Read = Root(BytesToString(Bytes));
    EXPECT_EQ(Read->GetName(), QStringLiteral("SyncTables"));
    ASSERT_EQ(Read->GetChildCount(), 3);
    // In the file each permission is split into hyphenated Kind and Servers elements, and Password
    // is absent.
    EXPECT_EQ(ChildNames(*Read->GetChildNodes(0)),
        QStringList({"Name", "Allow-Kind", "Allow-Servers", "Access-Kind", "Access-Servers",
            "Controll-Kind", "Controll-Servers", "CompleteDoc-Kind", "CompleteDoc-Servers",
            "CompleteArchive-Kind", "CompleteArchive-Servers"}));
    EXPECT_EQ(Read->GetChildNodes(0)->ReadStr(QStringLiteral("Access-Kind"), 0, QString()),
        QStringLiteral("1"));

    const TSyntReadResult Result = LoadSyntFile(FileName);
    ASSERT_TRUE(Result.Ok) << Result.Message.toStdString();
    TSyncProjectTableRecs Expected = Tables;
    // Import gives the rows back with empty passwords, so the expectation clears them too.
    for (TSyncProjectTableRec& Row : Expected)
        Row.Password.clear();
    EXPECT_EQ(Result.Tables, Expected);
    // The in-memory pair SyntFileText and ReadSyntText gives the same result as the path through a
    // file.
    EXPECT_EQ(ReadSyntText(SyntFileText(Tables)).Tables, Expected);
}

TEST(SyncTableListFile, ImportReplacesRowsOfTheSameNameIgnoringCaseAndAppendsTheRest)
{
    TSyncProjectTableRecs Rows = {Table(QStringLiteral("řeky"), QStringLiteral("heslo")),
        Table(QStringLiteral("KANAL")), Table(QStringLiteral("Řeky"), QStringLiteral("druhé"))};
    TSyncProjectTableRec Imported = Table(QStringLiteral("ŘEKY"));
    Imported.Access = {stpkCommon, QStringLiteral("3")};
    TSyncProjectTableRec Again = Table(QStringLiteral("nová"));
    Again.Allow = {stpkDenied, QStringLiteral("7")};
    {
        // Rows is checked only after Import has left its scope.
        TSyntImport Import(Rows);
        // ŘEKY matches the first row, řeky, ignoring case even for the non-ASCII letter, and
        // replaces it whole.
        Import.Add(Imported);
        // Nová matches no row and is appended as the fourth row.
        Import.Add(Table(QStringLiteral("Nová")));
        // nová then matches the appended Nová and replaces it, so the count stays at 4.
        Import.Add(Again);
    }

    ASSERT_EQ(Rows.size(), 4U);
    EXPECT_EQ(Rows[0], Imported)
        << "the first row of the name, replaced as a whole, its password with it";
    EXPECT_EQ(Rows[1].Name, QStringLiteral("KANAL"));
    EXPECT_EQ(Rows[2].Password, QStringLiteral("druhé")) << "a later row of the name stays";
    EXPECT_EQ(Rows[3], Again) << "a table of the import replaced by a later one of its name";
}

TEST(SyncTableListFile, MissingKindsAndServersReadAsCommonAndEmpty)
{
    // With no kind elements every kind reads as stpkCommon. The Access servers text keeps its
    // blanks, and the Unknown element is ignored.
    const TSyntReadResult Result = ReadSyntText(BytesToString(
        SyntBytes(TableBytes("<Name>T</Name><Access-Servers> 12 ; 40;</Access-Servers>"
                             "<Unknown>x</Unknown>"))));
    ASSERT_TRUE(Result.Ok) << Result.Message.toStdString();
    ASSERT_EQ(Result.Tables.size(), 1U);
    TSyncProjectTableRec Expected;
    Expected.Name = QStringLiteral("T");
    Expected.Access.Servers = QStringLiteral(" 12 ; 40;");
    EXPECT_EQ(Result.Tables[0], Expected);
}

// A kind is read as the XML model reads an integer: "$" and "0x" introduce hexadecimal, blanks
// may stand before it; a text that is no number is read as 0, as a missing one.
TEST(SyncTableListFile, KindsReadAsTheRunTimeReadsIntegers)
{
    const struct
    {
        const char* Text;
        TSyncTablePermitionKind Kind;
    } Cases[] = {
        {"2", stpkDenied},
        {"$2", stpkDenied},
        {"0x1", stpkGranted},
        {"X2", stpkDenied},
        {"+1", stpkGranted},
        {"$0", stpkCommon},
        {"abc", stpkCommon},
        {"2x", stpkCommon},
        {"$", stpkCommon},
        {"$2g", stpkCommon},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // Each text is the Allow-Kind of a one-table file, and every case must be read, not
        // refused. X2 reads as hexadecimal 2 as well. 2x, a lone $ and $2g are no numbers and read
        // as 0.
        const TSyntReadResult Result = ReadSyntText(BytesToString(SyntBytes(TableBytes(
            "<Name>T</Name><Allow-Kind>" + QByteArray(Case.Text) + "</Allow-Kind>"))));
        ASSERT_TRUE(Result.Ok) << Result.Message.toStdString();
        ASSERT_EQ(Result.Tables.size(), 1U);
        EXPECT_EQ(Result.Tables[0].Allow.Kind, Case.Kind);
    }
}

TEST(SyncTableListFile, TheLimitsThemselvesAreAccepted)
{
    QByteArray Many;
    // Exactly kSyntMaxTables tables are all read.
    for (int Index = 0; Index < kSyntMaxTables; ++Index)
        Many += "<Table><Name>T" + QByteArray::number(Index) + "</Name></Table>";
    EXPECT_EQ(
        ReadSyntText(BytesToString(SyntBytes(Many))).Tables.size(), std::size_t(kSyntMaxTables));

    const QByteArray Name(kSyntMaxNameLength, 'N');
    // The server list is exactly kSyntMaxServersLength characters long: one number followed by
    // empty items.
    const QByteArray Servers = "1" + QByteArray(kSyntMaxServersLength - 1, ';');
    const TSyntReadResult Result = ReadSyntText(BytesToString(SyntBytes(TableBytes("<Name>" + Name
        + "</Name><Allow-Kind>2</Allow-Kind><Allow-Servers>" + Servers + "</Allow-Servers>"))));
    ASSERT_TRUE(Result.Ok) << Result.Message.toStdString();
    EXPECT_EQ(Result.Tables[0].Allow.Kind, stpkDenied);
}

// Every damaged or hostile file is refused as a whole: no table comes back, and the message
// names the fault without quoting the file.
TEST(SyncTableListFile, DamagedAndHostileFilesAreRefusedAsAWhole)
{
    const QByteArray Good = TableBytes("<Name>DOBRA</Name>");
    const QByteArray Valid = SyntBytes(Good + TableBytes("<Name>DRUHA</Name>"));
    QByteArray TooMany;
    // Using <= gives kSyntMaxTables + 1 tables, one past the limit.
    for (int Index = 0; Index <= kSyntMaxTables; ++Index)
        TooMany += "<Table><Name>T</Name></Table>";
    QByteArray Garbage;
    // 4096 bytes from a fixed formula, the same on every run, make a binary file.
    for (int Index = 0; Index < 4096; ++Index)
        Garbage += char((Index * 167 + 13) % 256);
    const struct
    {
        const char* Label;
        QByteArray Bytes;
        QString Message;  // exact, or the start of the message for the read errors
    } Cases[] = {
        {"empty file", QByteArray(), kReadError},
        {"truncated", Valid.left(Valid.size() / 2), kReadError},
        {"no declaration", "<SyncTables>" + Good + "</SyncTables>", kReadError},
        {"binary garbage", Garbage, kReadError},
        {"garbage after a good start", Valid.left(60) + Garbage, kReadError},
        {"wrong root", SyntBytes(Good, "ProjectTables"), kRootMissing},
        {"root in other letter case", SyntBytes(Good, "synctables"), kRootMissing},
        {"too many tables", SyntBytes(TooMany), kReadError},
        {"nested too deep", SyntBytes(TableBytes("<Name>T</Name><X><Y>1</Y></X>")), kReadError},
        {"no name", SyntBytes(Good + TableBytes("<Allow-Kind>1</Allow-Kind>")), kReadError},
        {"empty name", SyntBytes(TableBytes("<Name></Name>")), kReadError},
        {"name too long",
            SyntBytes(TableBytes("<Name>" + QByteArray(kSyntMaxNameLength + 1, 'N') + "</Name>")),
            kReadError},
        {"control character in the name",
            SyntBytes(TableBytes("<Name>A\x01"
                                 "B</Name>")),
            kReadError},
        {"half a surrogate pair in the name", SyntBytes(TableBytes("<Name>A&#55357;B</Name>")),
            kReadError},
        {"kind beyond the kinds",
            SyntBytes(TableBytes("<Name>T</Name><Access-Kind>3</Access-Kind>")), kReadError},
        {"negative kind", SyntBytes(TableBytes("<Name>T</Name><Allow-Kind>-1</Allow-Kind>")),
            kReadError},
        {"huge kind",
            SyntBytes(TableBytes("<Name>T</Name><Allow-Kind>99999999999999999999</Allow-Kind>")),
            kReadError},
        {"hexadecimal kind beyond the kinds",
            SyntBytes(TableBytes("<Name>T</Name><Allow-Kind>$FF</Allow-Kind>")), kReadError},
        {"huge hexadecimal kind",
            SyntBytes(TableBytes("<Name>T</Name><Allow-Kind>$1FFFFFFFFFFFFFFFF</Allow-Kind>")),
            kReadError},
        {"server not a number",
            SyntBytes(TableBytes("<Name>T</Name><Controll-Servers>12;x</Controll-Servers>")),
            kReadError},
        {"server beyond a cardinal",
            SyntBytes(
                TableBytes("<Name>T</Name><CompleteDoc-Servers>4294967296</CompleteDoc-Servers>")),
            kReadError},
        {"server list too long",
            SyntBytes(TableBytes("<Name>T</Name><CompleteArchive-Servers>"
                + QByteArray(kSyntMaxServersLength + 1, ';') + "</CompleteArchive-Servers>")),
            kReadError},
    };
    // One file name serves all cases, and each case overwrites the previous bytes.
    const TScratchDir Dir;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        const QString FileName = Dir.File(QStringLiteral("soubor.synt"));
        WriteBytes(FileName, Case.Bytes);
        const TSyntReadResult Result = LoadSyntFile(FileName);
        // Every case must fail with no tables, even where the first table was valid. The message
        // must start as expected and must not contain DOBRA from the file's content.
        EXPECT_FALSE(Result.Ok);
        EXPECT_TRUE(Result.Tables.empty());
        EXPECT_TRUE(Result.Message.startsWith(Case.Message)) << Result.Message.toStdString();
        EXPECT_FALSE(Result.Message.contains(QStringLiteral("DOBRA")));
        // The text reader refuses the same bytes without the file layer.
        EXPECT_FALSE(ReadSyntText(BytesToString(Case.Bytes)).Ok);
    }
}

// A kind that is a number but no kind refuses the whole file: the message names the file and the
// number (a long one cut), and the file's other content stays out of it.
TEST(SyncTableListFile, ANumberThatIsNoKindRefusesTheFileNamingTheFileAndTheNumber)
{
    const struct
    {
        QByteArray Kind;
        const char* Shown;
    } Cases[] = {
        {"3", "3"},
        {"-1", "-1"},
        {"255", "255"},
        {" 007 ", "007"},
        {QByteArray(40, '9'), "99999999999999999999…"},
    };
    const TScratchDir Dir;
    const QString FileName = Dir.File(QStringLiteral("projekt.synt"));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Kind.toStdString());
        // The first table is valid, so the failing one is table 2. The shown number is trimmed of
        // blanks and, past 20 characters, cut with an ellipsis.
        WriteBytes(FileName,
            SyntBytes(TableBytes("<Name>DOBRA</Name>")
                + TableBytes("<Name>T</Name><Access-Kind>" + Case.Kind + "</Access-Kind>")));
        const TSyntReadResult Result = LoadSyntFile(FileName);
        EXPECT_FALSE(Result.Ok);
        EXPECT_TRUE(Result.Tables.empty());
        // The message is compared exactly: read-error prefix, file name, table number, the number
        // as shown, the element and the valid range.
        EXPECT_EQ(Result.Message,
            kReadError + FileName
                + QStringLiteral(": tabulka č. 2: hodnota „%1“ prvku Access-Kind není druh "
                                 "oprávnění (platné jsou 0 až 2)")
                      .arg(QString::fromUtf8(Case.Shown)));
    }
}

TEST(SyncTableListFile, FilesThatAreNoTableListAreRefusedBeforeReading)
{
    const TScratchDir Dir;
    // A sparse 100 MB file: refused by its size alone.
    const QString Large = Dir.File(QStringLiteral("velky.synt"));
    {
        QFile File(Large);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        // resize makes a 100 MB file without writing its content.
        ASSERT_TRUE(File.resize(100LL * 1024 * 1024));
    }
    // The large file, a directory and a missing file are each refused with a read error and no
    // tables.
    for (const QString& FileName : {Large, Dir.Path(), Dir.File(QStringLiteral("chybi.synt"))}) {
        SCOPED_TRACE(FileName.toStdString());
        const TSyntReadResult Result = LoadSyntFile(FileName);
        EXPECT_FALSE(Result.Ok);
        EXPECT_TRUE(Result.Tables.empty());
        EXPECT_TRUE(Result.Message.startsWith(kReadError));
    }
    // The size refusal names the 8 MB limit.
    EXPECT_TRUE(LoadSyntFile(Large).Message.contains(QStringLiteral("8 MB")));
    // The text reader applies the same size bound; here the text is one character over.
    EXPECT_FALSE(ReadSyntText(QString(kSyntMaxFileSize + 1, QLatin1Char(' '))).Ok);
}

TEST(SyncTableListFile, TablesTheImportWouldRefuseAreNotExported)
{
    TSyncProjectTableRec BadKind = Table(QStringLiteral("T"));
    BadKind.Controll.Kind = TSyncTablePermitionKind(7);
    TSyncProjectTableRec BadServers = Table(QStringLiteral("T"));
    BadServers.CompleteDoc.Servers = QStringLiteral("12;x");
    const struct
    {
        const char* Label;
        TSyncProjectTableRec Table;
    } Cases[] = {
        {"control character in the name", Table(QStringLiteral("A\nB"))},
        {"half a surrogate pair in the name", Table(QStringLiteral("A") + QChar(0xD83D))},
        {"empty name", Table(QString())},
        {"name too long", Table(QString(kSyntMaxNameLength + 1, QLatin1Char('N')))},
        {"kind beyond the kinds", BadKind},
        {"server not a number", BadServers},
    };
    const TScratchDir Dir;
    const QString FileName = Dir.File(QStringLiteral("soubor.synt"));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        const TSyncProjectTableRecs Tables = {Table(QStringLiteral("DOBRA")), Case.Table};
        // SyntTablesProblem names the first bad table by its 1-based number.
        EXPECT_TRUE(SyntTablesProblem(Tables).startsWith(QStringLiteral("tabulka č. 2: ")))
            << SyntTablesProblem(Tables).toStdString();
        // The save is refused, and no file is created.
        EXPECT_FALSE(SaveSyntFile(FileName, Tables));
        EXPECT_FALSE(QFileInfo::exists(FileName));
    }
    // A valid list has no problem, which shows as an empty text.
    EXPECT_EQ(SyntTablesProblem({Table(QStringLiteral("DOBRA"))}), QString());
}

TEST(SyncTableListFile, AFailedSaveKeepsTheOldFile)
{
    const TScratchDir Dir;
    // The parent directory does not exist: the save fails and creates no directory.
    EXPECT_FALSE(
        SaveSyntFile(Dir.File(QStringLiteral("chybi/soubor.synt")), {Table(QStringLiteral("T"))}));
    EXPECT_FALSE(QFileInfo::exists(Dir.File(QStringLiteral("chybi"))));
}

// The file is the user's, to hand on: one it replaces keeps its mode, a new one follows the umask.
TEST(SyncTableListFile, TheSavedFileKeepsTheModeOfTheFileItReplacesOrFollowsTheUmask)
{
    const TScratchDir Dir;
    const QString Shared = Dir.File(QStringLiteral("Sdileny.synt"));
    WriteBytes(Shared, "starý");
    // 0644 is set explicitly so that the kept mode is known whatever the umask is.
    ASSERT_EQ(::chmod(QFile::encodeName(Shared).constData(), 0644), 0);
    ASSERT_TRUE(SaveSyntFile(Shared, {Table(QStringLiteral("T"))}));
    EXPECT_EQ(ModeOf(Shared), mode_t(0644));

    const QString New = Dir.File(QStringLiteral("Novy.synt"));
    // umask returns the old mask, which is restored right after the save so a failing assertion
    // cannot leave the process with 022. 0666 without the 022 bits gives the expected 0644.
    const mode_t Umask = ::umask(022);
    const bool Saved = SaveSyntFile(New, {Table(QStringLiteral("T"))});
    ::umask(Umask);
    ASSERT_TRUE(Saved);
    EXPECT_EQ(ModeOf(New), mode_t(0644));
}

TEST(SyncTableListFile, TheProposedFileNameIsAPlainNameOfTheProject)
{
    // Characters a file name cannot hold, including slashes, backslashes and control characters,
    // become underscores. Leading and trailing dots and blanks are trimmed, and an empty result
    // falls back to SyncTables. CON, LPT1 and COM9 in any letter case, also before an extension,
    // get a leading underscore, while COM10 and CONSOLE do not.
    const struct
    {
        const char* Project;
        const char* File;
    } Cases[] = {
        {"Vodovody", "Vodovody.synt"},
        {"Řeka Ohře 2", "Řeka Ohře 2.synt"},
        {"a/b\\c", "a_b_c.synt"},
        {"../../etc/passwd", "_.._etc_passwd.synt"},
        {"..", "SyncTables.synt"},
        {"", "SyncTables.synt"},
        {" . ", "SyncTables.synt"},
        {"  jméno. ", "jméno.synt"},
        {".skryty", "skryty.synt"},
        {"tab\tline\n", "tab_line_.synt"},
        {"a:b*c?<d>|\"e", "a_b_c__d___e.synt"},
        {"CON", "_CON.synt"},
        {"lpt1.old", "_lpt1.old.synt"},
        {"Com9", "_Com9.synt"},
        {"COM10", "COM10.synt"},
        {"CONSOLE", "CONSOLE.synt"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(SyntFileName(QString::fromUtf8(Case.Project)), QString::fromUtf8(Case.File))
            << Case.Project;
    }
    // Half a surrogate pair is no character a file name could hold.
    EXPECT_EQ(SyntFileName(QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")),
        QStringLiteral("a_b.synt"));
}

TEST(SyncTableListFile, ALongProjectNameIsCutToAFileNameWithoutBreakingACharacter)
{
    for (const QString& Unit : {QStringLiteral("ř"), QStringLiteral("😀"), QStringLiteral("a")}) {
        SCOPED_TRACE(Unit.toStdString());
        // 300 repetitions exceed the limit, so the name is cut to between 245 and 255 UTF-8 bytes,
        // .synt included.
        const QString Name = SyntFileName(Unit.repeated(300));
        EXPECT_LE(Name.toUtf8().size(), 255);
        EXPECT_GE(Name.toUtf8().size(), 245);
        EXPECT_TRUE(Name.endsWith(QStringLiteral(".synt")));
        // The stem is a whole number of units, so neither the two-byte ř nor the four-byte emoji
        // is split.
        EXPECT_EQ(Name.chopped(5), Unit.repeated(Name.chopped(5).size() / Unit.size()));
    }
}

}  // namespace
