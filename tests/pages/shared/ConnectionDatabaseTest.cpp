/*
 * Tests how a connection's name becomes the name of its local database and folder, and that
 * EnsureConnectionDatabase makes that database in its own folder under ProgramDataDirectory. The
 * first tests call ConnectionFolderName on fixed tables of names. The fixture tests first register
 * the fixture's Session with a fresh TidaManager as its default session. They then call
 * EnsureConnectionDatabase and inspect the session and the file system.
 */
#include "pages/shared/ConnectionDatabase.h"

#include "data/TidaManager.h"
#include "tests/data/nexus/NexusTestFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

TEST(ConnectionFolderName, KeepsPlainNamesAndEncodesTheRest)
{
    // One connection name and the exact folder name expected for it.
    struct TCase
    {
        const char16_t* Name;
        const char16_t* Folder;
    };
    // Rules the table shows: every folder starts with "_" and lowercase letters stay. An ASCII
    // capital becomes % and two hex digits ("P" gives "%50"), and other capitals and surrogates
    // become %u and four hex digits ("Ř" gives "%u0158"). "/", ":", "\\", "%", tab and angle
    // brackets take %XX, a trailing blank becomes "%20", and the empty name gives "_" alone.
    const TCase Cases[] = {
        {u"přímý přístup", u"_přímý přístup"},
        {u"Přímý přístup", u"_%50římý přístup"},
        {u"Řeka", u"_%u0158eka"},
        {u"server-1.example_cz", u"_server-1.example_cz"},
        {u"", u"_"},
        {u"a/b", u"_a%2Fb"},
        {u"..", u"_.."},
        {u"../../etc", u"_..%2F..%2Fetc"},
        {u"c:\\x", u"_c%3A%5Cx"},
        {u"50%", u"_50%25"},
        {u"a%2fb", u"_a%252fb"},  // differs from "a/b"
        {u"tab\there", u"_tab%09here"},
        {u"<b>", u"_%3Cb%3E"},
        {u"a b ", u"_a b%20"},  // the engine takes no name that ends in a blank
        {u"😀", u"_%uD83D%uDE00"},
    };
    // SCOPED_TRACE puts the name into any failure message, so a failing row can be told apart.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QString::fromUtf16(Case.Name).toStdString());
        EXPECT_EQ(ConnectionFolderName(QString::fromUtf16(Case.Name)), QString::fromUtf16(Case.Folder));
    }
}

// The engine compares database names ignoring letter case: names that differ in case only, and
// lone surrogates, must not meet there.
TEST(ConnectionFolderName, DistinctNamesStayDistinctIgnoringCase)
{
    // Names the engine could fold together: ASCII and non-ASCII case pairs, letters with special
    // case mappings, lone and paired surrogates, and "%41" beside "A", whose capital is itself
    // encoded as "%41".
    const QString Names[] = {
        QStringLiteral("localhost"),
        QStringLiteral("LocalHost"),
        QStringLiteral("LOCALHOST"),
        QStringLiteral("ř"),
        QStringLiteral("Ř"),
        QStringLiteral("ß"),
        QString(QChar(0x1E9E)),  // capital sharp s
        QStringLiteral("k"),
        QStringLiteral("K"),
        QString(QChar(0x212A)),  // Kelvin sign
        QString(QChar(0xD800)),
        QString(QChar(0xDBFF)),
        QString(QChar(0xDC00)),
        QString(QChar(0xD800)) + QChar(0xDC00),
        QStringLiteral("%41"),
        QStringLiteral("A"),
        QStringLiteral("a"),
    };
    for (const QString& First : Names) {
        for (const QString& Second : Names) {
            // Skips only the comparison of an entry with itself, by address; every other ordered
            // pair is compared.
            if (&First == &Second)
                continue;
            SCOPED_TRACE(First.toStdString() + " / " + Second.toStdString());
            // The comparison ignores case as the engine does, so folders that differ in case alone
            // would fail here.
            EXPECT_NE(ConnectionFolderName(First).compare(ConnectionFolderName(Second), Qt::CaseInsensitive), 0);
        }
    }
}

// Long names must be cut to a size the engine takes, yet two names that differ only past the cut
// must still get different folders.
TEST(ConnectionFolderName, CutsLongNamesAndKeepsThemApart)
{
    for (const QChar Char : {QChar(u'ř'), QChar(u'R'), QChar(u'x')}) {
        SCOPED_TRACE(QString(Char).toStdString());
        // 300 copies of one character and then a differing last letter, so the difference lies
        // beyond any cut.
        const QString Long = QString(300, Char);
        const QString First = ConnectionFolderName(Long + u'a');
        const QString Second = ConnectionFolderName(Long + u'b');
        EXPECT_LE(First.size(), 128);
        // Both limits are checked. 128 characters of "ř" would be 256 bytes in UTF-8, while each
        // "R" is encoded as three characters ("%52"), so which limit binds depends on the
        // character.
        EXPECT_LE(First.toUtf8().size(), 200);
        EXPECT_NE(First, Second);
        // The cut keeps the start of the encoded name, so the folder still begins as the encoding
        // of a short run of the same character does.
        EXPECT_TRUE(First.startsWith(ConnectionFolderName(QString(3, Char)))) << First.toStdString();
    }
}

namespace {

// The fixture tests reuse TNexusFixture, which supplies the Session and Dir used below.
class ConnectionDatabase : public TNexusFixture
{
};

}  // namespace

namespace {

// The folder a database lives in, read from the session's description of it.
QString PathOf(IidaSession& Session, const QString& Database)
{
    QStringList Info;
    Session.DatabaseInfo(Database, Info);
    // The first line of the info starts with "PATH="; mid(5) drops those five characters, and a
    // missing line gives an empty path.
    return Info.value(0).mid(5);  // after "PATH="
}

}  // namespace

// A second call with the same name must return the same database rather than fail or make another.
TEST_F(ConnectionDatabase, IsMadeOnceInItsOwnFolderOfTheProgramFolder)
{
    const auto Manager = std::make_shared<TidaManager>();
    ASSERT_TRUE(Manager->SessionAdd(std::shared_ptr<IidaSession>(Session)));
    Manager->SetDefaultSession(Session->GetName());
    // Round 0 creates the database and round 1 finds it; both must return the same encoded name.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        EXPECT_EQ(EnsureConnectionDatabase(*Manager, QStringLiteral("../pryč")), QStringLiteral("_..%2Fpryč"));
    }
    EXPECT_TRUE(Session->DatabaseExists(QStringLiteral("_..%2Fpryč")));
    // The "/" of "../pryč" is encoded, so the folder is a single entry inside the program folder,
    // not a path that leads out of it.
    EXPECT_TRUE(QDir(ProgramDataDirectory() + QStringLiteral("_..%2Fpryč")).exists());

    // Connections whose names differ in letter case only get a database and a folder each.
    const QString Direct = EnsureConnectionDatabase(*Manager, QStringLiteral("localhost"));
    const QString Saved = EnsureConnectionDatabase(*Manager, QStringLiteral("LocalHost"));
    EXPECT_NE(Direct.compare(Saved, Qt::CaseInsensitive), 0);
    EXPECT_NE(PathOf(*Session, Direct), PathOf(*Session, Saved));
    // The capitals of "LocalHost" become "%4C" and "%48", so its folder differs from that of
    // "localhost" even ignoring case.
    EXPECT_TRUE(PathOf(*Session, Saved).endsWith(QStringLiteral("/_%4Cocal%48ost")));
}

TEST_F(ConnectionDatabase, TakesOverTheFolderAnEarlierVersionMade)
{
    // The earlier version kept the letters of the name as they stood.
    const QString Earlier = ProgramDataDirectory() + QStringLiteral("_Ukázkový server");
    // A folder named with the unencoded name, holding one table file, as the earlier version left
    // it.
    ASSERT_TRUE(QDir().mkpath(Earlier));
    QFile Table(Earlier + QStringLiteral("/Lumerix_log.nx1"));
    ASSERT_TRUE(Table.open(QIODevice::WriteOnly));
    Table.close();

    const auto Manager = std::make_shared<TidaManager>();
    ASSERT_TRUE(Manager->SessionAdd(std::shared_ptr<IidaSession>(Session)));
    Manager->SetDefaultSession(Session->GetName());
    // The same connection name must now find that folder and move it under the encoded name.
    const QString Database = EnsureConnectionDatabase(*Manager, QStringLiteral("Ukázkový server"));
    EXPECT_EQ(Database, QStringLiteral("_%55kázkový server"));
    const QString Folder = PathOf(*Session, Database);
    EXPECT_EQ(QFileInfo(Folder).fileName(), Database);
    EXPECT_TRUE(QFileInfo::exists(Folder + QStringLiteral("/Lumerix_log.nx1")));
    // The old folder is gone, so the data was moved, not copied.
    EXPECT_FALSE(QFileInfo::exists(Earlier));
}

// The connection's folder is the user's own, as the program's folder around it: made 0700 (one
// an earlier run left open to others is narrowed), and the tables made there are 0600.
TEST_F(ConnectionDatabase, ItsFolderAndTablesArePrivate)
{
    const QString Folder = ProgramDataDirectory() + ConnectionFolderName(QStringLiteral("Brno"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    // The folder is opened to others first, so the test shows that an existing folder is narrowed
    // too, not only a new one.
    ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0755), 0);
    const auto Manager = std::make_shared<TidaManager>();
    ASSERT_TRUE(Manager->SessionAdd(std::shared_ptr<IidaSession>(Session)));
    Manager->SetDefaultSession(Session->GetName());
    const QString Database = EnsureConnectionDatabase(*Manager, QStringLiteral("Brno"));
    struct stat Status
    {
    };
    // lstat reports on the folder itself, not on what a link would point to; 07777 keeps the
    // permission bits and drops the file type.
    ASSERT_EQ(::lstat(QFile::encodeName(Folder).constData(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, 0700u);

    const auto Opened = Session->DatabaseOpen(Database);
    ASSERT_TRUE(Opened);
    TnxDataDictionary Dictionary;
    // One wide-string field of width 20 is enough for TableBuild to write a table file into the
    // folder.
    Dictionary.AddField(QStringLiteral("Msg"), {}, nxtWideString, 20, 0, false);
    ASSERT_EQ(dynamic_cast<IidaNexusDatabase*>(Opened.get())
                  ->GetNexusDatabase()
                  ->TableBuild(false, QStringLiteral("Log"), {}, Dictionary),
        nxeOk);
    const QStringList Files = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Hidden and system files are listed too, so any other file made in the folder fails this
    // check.
    EXPECT_EQ(Files, QStringList {QStringLiteral("Log.nxs")});
    for (const QString& File : Files) {
        ASSERT_EQ(::lstat(QFile::encodeName(Folder + u'/' + File).constData(), &Status), 0);
        EXPECT_EQ(Status.st_mode & 07777, 0600u) << File.toStdString();
    }
}

// A link in the place of the connection's folder is refused in Czech and left as it is: no
// database is made through it.
TEST_F(ConnectionDatabase, ALinkInPlaceOfItsFolderIsRefusedAndLeftAsItIs)
{
    // A real directory outside the program folder, used as the link's target; it must stay empty.
    const QString Elsewhere = Dir.File(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(Elsewhere));
    const QString Folder = ProgramDataDirectory() + ConnectionFolderName(QStringLiteral("Brno"));
    // The connection's folder path is taken by a symbolic link before any manager exists.
    ASSERT_TRUE(QFile::link(Elsewhere, Folder));
    const auto Manager = std::make_shared<TidaManager>();
    ASSERT_TRUE(Manager->SessionAdd(std::shared_ptr<IidaSession>(Session)));
    Manager->SetDefaultSession(Session->GetName());
    // EnsureConnectionDatabase must throw; if it returns, the link was followed and the test
    // fails.
    try {
        EnsureConnectionDatabase(*Manager, QStringLiteral("Brno"));
        ADD_FAILURE() << "the link was followed";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(),
            QStringLiteral("Místní databázi připojení nelze použít: Adresář %1: je symbolický odkaz, ne adresář")
                .arg(Folder));
    }
    // No database was registered, the link still points where it did, and nothing was written
    // through it.
    EXPECT_FALSE(Session->DatabaseExists(ConnectionFolderName(QStringLiteral("Brno"))));
    EXPECT_TRUE(QFileInfo(Folder).isSymLink());
    EXPECT_EQ(QFileInfo(Folder).symLinkTarget(), Elsewhere);
    EXPECT_TRUE(QDir(Elsewhere).isEmpty());
}
