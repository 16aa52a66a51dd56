#include "foundation/WholeFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

TEST(WholeFile, ReplacesTheFileAndLeavesNothingBeside)
{
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("registry.ini"));
    for (const QByteArray& Text : {QByteArray("první\n"), QByteArray(100000, 'x'), QByteArray()}) {
        QString Error;
        ASSERT_TRUE(WriteFileWhole(Name, Text, &Error)) << Error.toStdString();
        EXPECT_EQ(Scratch.Bytes(QStringLiteral("registry.ini")), Text);
        EXPECT_EQ(QFile::permissions(Name) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        EXPECT_EQ(QDir(Scratch.Path()).entryList(QDir::Files), QStringList {QStringLiteral("registry.ini")});
    }

    // A symbolic link in the file's place is replaced; its target stays as it was.
    const QString Target = Scratch.File(QStringLiteral("target"));
    ASSERT_TRUE(WriteFileWhole(Target, "cíl"));
    ASSERT_TRUE(QFile::remove(Name));
    ASSERT_TRUE(QFile::link(Target, Name));
    ASSERT_TRUE(WriteFileWhole(Name, "nový"));
    EXPECT_FALSE(QFileInfo(Name).isSymLink());
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("registry.ini")), QByteArray("nový"));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("target")), QByteArray("cíl"));
}

TEST(WholeFile, AFileThatCannotBeWrittenIsToldAndChangesNothing)
{
    TScratchDir Scratch;
    QString Error;
    const QString Missing = Scratch.File(QStringLiteral("chybí/registry.ini"));
    EXPECT_FALSE(WriteFileWhole(Missing, "x", &Error));
    EXPECT_EQ(Error, QStringLiteral("Soubor „%1“ nelze uložit: složka neexistuje.").arg(Missing));
    EXPECT_TRUE(QDir(Scratch.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // A write that fails part way (here at a file size limit) names the file, not the
    // temporary one beside it, and leaves the file as it was.
    const QString Name = Scratch.File(QStringLiteral("registry.ini"));
    ASSERT_TRUE(WriteFileWhole(Name, "starý"));
    rlimit Old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    Small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool Written = WriteFileWhole(Name, QByteArray(100000, 'x'), &Error);
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    EXPECT_FALSE(Written);
    EXPECT_EQ(
        Error, QStringLiteral("Soubor „%1“ nelze uložit: soubor by byl příliš velký.").arg(Name));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("registry.ini")), QByteArray("starý"));
    EXPECT_EQ(
        QDir(Scratch.Path()).entryList(QDir::Files), QStringList {QStringLiteral("registry.ini")});
}

// Only a regular file is read, and a pipe or a device in its place is not waited on.
TEST(WholeFile, ReadsARegularFileOnly)
{
    TScratchDir Scratch;
    const QString Regular = Scratch.File(QStringLiteral("regular"));
    ASSERT_TRUE(WriteFileWhole(Regular, "obsah"));
    ASSERT_TRUE(QFile::link(Regular, Scratch.File(QStringLiteral("link"))));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(Scratch.File(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(Scratch.Path()).mkdir(QStringLiteral("folder")));
    const struct
    {
        QString Name;
        qint64 Limit;
        TReadWholeResult Result;
        const char* Error;  // after the quoted name
    } Cases[] = {
        {Regular, 5, rwRead, ""},
        {Scratch.File(QStringLiteral("missing")), 5, rwMissing, " neexistuje."},
        {Regular, 4, rwTooLarge, " je příliš velký (5 bajtů, nejvýše 4)."},
        {Scratch.File(QStringLiteral("link")), 5, rwNotRegular,
            " není obyčejný soubor, ale symbolický odkaz."},
        {Scratch.File(QStringLiteral("pipe")), 5, rwNotRegular,
            " není obyčejný soubor, ale roura."},
        {Scratch.File(QStringLiteral("folder")), 5, rwNotRegular,
            " není obyčejný soubor, ale složka."},
        {QStringLiteral("/dev/zero"), 5, rwNotRegular, " není obyčejný soubor, ale zařízení."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        QByteArray Bytes("dříve");
        QString Error = QStringLiteral("dříve");
        EXPECT_EQ(ReadFileWhole(Case.Name, Case.Limit, Bytes, &Error), Case.Result);
        if (Case.Result == rwRead) {
            EXPECT_EQ(Bytes, QByteArray("obsah"));
            EXPECT_TRUE(Error.isEmpty());
        } else {
            EXPECT_EQ(Bytes, QByteArray("dříve"));
            EXPECT_EQ(Error,
                QStringLiteral("Soubor „") + Case.Name + QStringLiteral("“")
                    + QString::fromUtf8(Case.Error));
        }
    }
}

// The mode each kind of file gets: a private file 0600 whatever the umask and whatever it
// replaces; an export the permissions of the regular file it replaces, a new one 0666 less the
// umask.
TEST(WholeFile, APrivateFileIs0600AndAnExportKeepsTheModeOfTheFileItReplaces)
{
    constexpr int kNone = -1;  // no file there before
    const struct
    {
        const char* Name;
        TWholeFileMode Mode;
        mode_t Umask;
        int Before;
        mode_t After;
    } Cases[] = {
        {"private, new, umask 000", wmPrivate, 0000, kNone, 0600},
        {"private over 0644, umask 000", wmPrivate, 0000, 0644, 0600},
        {"private, new, umask 0277", wmPrivate, 0277, kNone, 0600},
        {"export over 0644, umask 077", wmExport, 0077, 0644, 0644},
        {"export over 0600, umask 022", wmExport, 0022, 0600, 0600},
        {"export over 04775, umask 022", wmExport, 0022, 04775, 0775},
        {"export, new, umask 022", wmExport, 0022, kNone, 0644},
        {"export, new, umask 027", wmExport, 0027, kNone, 0640},
        {"export, new, umask 000", wmExport, 0000, kNone, 0666},
    };
    TScratchDir Scratch;
    const QString Target = Scratch.File(QStringLiteral("cíl"));
    ASSERT_TRUE(WriteFileWhole(Target, "cíl"));
    const mode_t Umask = ::umask(0);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Name = Scratch.File(QStringLiteral("sestava.htm"));
        const QByteArray Path = QFile::encodeName(Name);
        QFile::remove(Name);
        ::umask(0);
        if (Case.Before != kNone) {
            ASSERT_TRUE(WriteFileWhole(Name, "starý"));
            ASSERT_EQ(::chmod(Path.constData(), mode_t(Case.Before)), 0);
        }
        ::umask(Case.Umask);
        QString Error;
        const bool Written = WriteFileWhole(Name, "nový", &Error, nullptr, Case.Mode);
        ::umask(0);
        ASSERT_TRUE(Written) << Error.toStdString();
        struct stat Status
        {
        };
        ASSERT_EQ(::lstat(Path.constData(), &Status), 0);
        EXPECT_TRUE(S_ISREG(Status.st_mode));
        EXPECT_EQ(Status.st_mode & 07777, Case.After) << std::oct << (Status.st_mode & 07777);
        EXPECT_EQ(Scratch.Bytes(QStringLiteral("sestava.htm")), QByteArray("nový"));
    }
    ::umask(Umask);
}

namespace {

struct stat StatusOf(const QString& Name)
{
    struct stat Status
    {
    };
    if (::lstat(QFile::encodeName(Name).constData(), &Status) != 0)
        Status.st_mode = 0;
    return Status;
}

// A group of this process other than the one its files are made with: any other for root, else
// one of the user's other groups; nothing when the user has one group only.
std::optional<gid_t> AnotherGroup()
{
    if (::geteuid() == 0)
        return ::getegid() == 50 ? 51 : 50;
    gid_t Groups[256];
    const int Count = ::getgroups(256, Groups);
    for (int Index = 0; Index < Count; ++Index) {
        if (Groups[Index] != ::getegid())
            return Groups[Index];
    }
    return std::nullopt;
}

// While it lives, the calling thread may not give a file a group it is not in, as a user without
// privileges may not (root's CAP_CHOWN is off). Active() is false when that cannot be done.
class TNoChownPrivilege
{
public:
    TNoChownPrivilege()
    {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &FHeader, FOld) != 0)
            return;
        __user_cap_data_struct New[2] = {FOld[0], FOld[1]};
        New[0].effective &= ~(1u << CAP_CHOWN);
        FActive = ::syscall(SYS_capset, &FHeader, New) == 0;
    }
    ~TNoChownPrivilege()
    {
        if (FActive)
            ::syscall(SYS_capset, &FHeader, FOld);
    }
    TNoChownPrivilege(const TNoChownPrivilege&) = delete;
    TNoChownPrivilege& operator=(const TNoChownPrivilege&) = delete;

    bool Active() const { return FActive; }

private:
    __user_cap_header_struct FHeader {};
    __user_cap_data_struct FOld[2] {};
    bool FActive = false;
};

}  // namespace

// An export keeps the group of the file it replaces, and with it the group's permissions.
TEST(WholeFile, AnExportKeepsTheGroupOfTheFileItReplaces)
{
    const std::optional<gid_t> Group = AnotherGroup();
    if (!Group)
        GTEST_SKIP() << "the user is in one group only";
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("sestava.htm"));
    const QByteArray Path = QFile::encodeName(Name);
    ASSERT_TRUE(WriteFileWhole(Name, "starý"));
    ASSERT_EQ(::chown(Path.constData(), uid_t(-1), *Group), 0);
    ASSERT_EQ(::chmod(Path.constData(), 0664), 0);
    QString Error;
    ASSERT_TRUE(WriteFileWhole(Name, "nový", &Error, nullptr, wmExport)) << Error.toStdString();
    const struct stat Status = StatusOf(Name);
    EXPECT_EQ(Status.st_gid, *Group);
    EXPECT_EQ(Status.st_mode & 07777, mode_t(0664)) << std::oct << (Status.st_mode & 07777);
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("sestava.htm")), QByteArray("nový"));
}

// A group that this process may not give a file is not kept, and its permissions then go no
// further than everyone else's: the export opens the file to no one the old file was closed to.
TEST(WholeFile, AnExportThatCannotKeepTheGroupOpensTheFileToNoOneNew)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of a group the user is not in is made by root only";
    const gid_t Group = ::getegid() == 50 ? 51 : 50;
    const struct
    {
        mode_t Before;
        mode_t After;
    } Cases[] = {
        {0664, 0644},
        {0660, 0600},
        {0640, 0600},
        {0604, 0604},
        {0674, 0644},
        {0666, 0666},
    };
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("sestava.htm"));
    const QByteArray Path = QFile::encodeName(Name);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Before));
        ASSERT_TRUE(WriteFileWhole(Name, "starý"));
        ASSERT_EQ(::chown(Path.constData(), uid_t(-1), Group), 0);
        ASSERT_EQ(::chmod(Path.constData(), Case.Before), 0);
        bool Written = false;
        QString Error;
        {
            const TNoChownPrivilege Unprivileged;
            ASSERT_TRUE(Unprivileged.Active());
            Written = WriteFileWhole(Name, "nový", &Error, nullptr, wmExport);
        }
        ASSERT_TRUE(Written) << Error.toStdString();
        const struct stat Status = StatusOf(Name);
        EXPECT_EQ(Status.st_gid, ::getegid());
        EXPECT_EQ(Status.st_mode & 07777, Case.After) << std::oct << (Status.st_mode & 07777);
    }
}

// An export over a link (or a chain of them) replaces the file the link names, beside that file,
// keeping its mode; the links stay. A link to no file yet makes that file.
TEST(WholeFile, AnExportOverALinkWritesTheFileItNames)
{
    TScratchDir Scratch;
    ASSERT_TRUE(QDir(Scratch.Path()).mkdir(QStringLiteral("data")));
    const QString Target = Scratch.File(QStringLiteral("data/cíl.htm"));
    ASSERT_TRUE(WriteFileWhole(Target, "starý"));
    ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0640), 0);
    const QString Link = Scratch.File(QStringLiteral("odkaz.htm"));
    const QString Chain = Scratch.File(QStringLiteral("odkaz na odkaz.htm"));
    ASSERT_EQ(::symlink("data/cíl.htm", QFile::encodeName(Link).constData()), 0);  // relative
    ASSERT_TRUE(QFile::link(Link, Chain));  // absolute

    for (const QString& Name : {Link, Chain}) {
        SCOPED_TRACE(Name.toStdString());
        QString Error;
        const QByteArray Text = QFile::encodeName(Name);
        ASSERT_TRUE(WriteFileWhole(Name, Text, &Error, nullptr, wmExport)) << Error.toStdString();
        EXPECT_EQ(Scratch.Bytes(QStringLiteral("data/cíl.htm")), Text);
        EXPECT_EQ(StatusOf(Target).st_mode & 07777, mode_t(0640));
        EXPECT_TRUE(QFileInfo(Link).isSymLink());
        EXPECT_TRUE(QFileInfo(Chain).isSymLink());
        EXPECT_EQ(QDir(Scratch.Path() + QStringLiteral("/data")).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("cíl.htm")});
    }

    const QString Dangling = Scratch.File(QStringLiteral("nový.htm"));
    ASSERT_EQ(::symlink("data/nový.htm", QFile::encodeName(Dangling).constData()), 0);
    ASSERT_TRUE(WriteFileWhole(Dangling, "vytvořený", nullptr, nullptr, wmExport));
    EXPECT_TRUE(QFileInfo(Dangling).isSymLink());
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("data/nový.htm")), QByteArray("vytvořený"));
}

// In a folder that everyone may write to and that keeps its files' owners (as /tmp), a link of
// another user is not followed (the system would not follow it either): the export fails, names
// the file and changes nothing.
TEST(WholeFile, AnExportDoesNotFollowAnotherUsersLinkInASharedFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user is made by root only";
    TScratchDir Scratch;
    const QString Target = Scratch.File(QStringLiteral("soukromý.txt"));
    ASSERT_TRUE(WriteFileWhole(Target, "tajné"));
    const QString Shared = Scratch.File(QStringLiteral("sdílená"));
    ASSERT_TRUE(QDir(Scratch.Path()).mkdir(QStringLiteral("sdílená")));
    ASSERT_EQ(::chmod(QFile::encodeName(Shared).constData(), 01777), 0);
    const QString Link = Shared + QStringLiteral("/sestava.htm");
    const QByteArray LinkPath = QFile::encodeName(Link);
    ASSERT_EQ(::symlink(QFile::encodeName(Target).constData(), LinkPath.constData()), 0);
    ASSERT_EQ(::lchown(LinkPath.constData(), 65534, 65534), 0);
    QString Error;
    EXPECT_FALSE(WriteFileWhole(Link, "podvržené", &Error, nullptr, wmExport));
    EXPECT_EQ(Error,
        QStringLiteral("Soubor „%1“ nelze uložit: odkaz jiného uživatele ve sdílené složce se "
                       "nesleduje.")
            .arg(Link));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("soukromý.txt")), QByteArray("tajné"));
    EXPECT_TRUE(QFileInfo(Link).isSymLink());

    // The user's own link there is followed.
    ASSERT_EQ(::lchown(LinkPath.constData(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(WriteFileWhole(Link, "vlastní", &Error, nullptr, wmExport)) << Error.toStdString();
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("soukromý.txt")), QByteArray("vlastní"));
}

// A new file of the console's own is made once, 0600, and a failure leaves nothing behind and
// says in Czech why.
TEST(WholeFile, ANewFileIsWrittenOnlyWhereNoneIs)
{
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("Report1.htm"));
    const mode_t Umask = ::umask(0);
    QString Error;
    const bool Written = WriteNewFile(Name, "obsah", &Error);
    ::umask(Umask);
    ASSERT_TRUE(Written) << Error.toStdString();
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("Report1.htm")), QByteArray("obsah"));
    struct stat Status
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(Name).constData(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 07777, mode_t(0600));

    // Neither a file nor a link in its place is written.
    EXPECT_FALSE(WriteNewFile(Name, "jiný", &Error));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("Report1.htm")), QByteArray("obsah"));
    const QString Link = Scratch.File(QStringLiteral("odkaz.htm"));
    ASSERT_TRUE(QFile::link(Name, Link));
    EXPECT_FALSE(WriteNewFile(Link, "jiný", &Error));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("Report1.htm")), QByteArray("obsah"));

    // A write that fails part way (a size limit, as a full disk) leaves no file.
    const QString Large = Scratch.File(QStringLiteral("img1.png"));
    {
        const TFileSizeLimit Limit(1000);
        EXPECT_FALSE(WriteNewFile(Large, QByteArray(100000, 'x'), &Error));
    }
    EXPECT_EQ(Error, QStringLiteral("Soubor „%1“ nelze uložit: soubor by byl příliš velký.").arg(Large));
    EXPECT_FALSE(QFileInfo::exists(Large));
}

// What a write stopped part way left beside a file goes; every other name beside it stays (the
// lock file, a name of another length or with other characters, a link, a folder).
TEST(WholeFile, TheLeftoverTemporaryFilesOfAFileGoAndNothingElse)
{
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("secrets"));
    ASSERT_TRUE(WriteFileWhole(Name, "a=b\n"));
    QStringList Left;
    SetWholeFileStepWatcher([&Left, &Scratch](TWholeFileStep Step, const QString&) {
        if (Step == wsFilled)
            Left = QDir(Scratch.Path()).entryList(QDir::Files);
    });
    ASSERT_TRUE(WriteFileWhole(Name, "c=d\n"));
    SetWholeFileStepWatcher({});
    Left.removeAll(QStringLiteral("secrets"));
    ASSERT_EQ(Left.size(), 1);  // the temporary file, as a stop there leaves it
    ASSERT_TRUE(WriteFileWhole(Scratch.File(Left[0]), "a=b\n"));
    ASSERT_TRUE(WriteFileWhole(Scratch.File(QStringLiteral("secrets.Ab3xY9")), "e=f\n"));

    const QStringList Kept = {"secrets", "secrets.lock", "secrets.Ab3xY9z", "secrets.Ab3x-9", "secrets2.Ab3xY9",
        "other.Ab3xY9"};
    for (const QString& Each : Kept) {
        if (!QFile::exists(Scratch.File(Each))) {
            ASSERT_TRUE(WriteFileWhole(Scratch.File(Each), "x"));
        }
    }
    ASSERT_TRUE(QFile::link(Scratch.File(QStringLiteral("other.Ab3xY9")), Scratch.File(QStringLiteral("secrets.link01"))));
    ASSERT_TRUE(QDir().mkdir(Scratch.File(QStringLiteral("secrets.folder"))));

    EXPECT_EQ(RemoveLeftoverTemporaries(Name), 2);
    QStringList Expected = Kept;
    Expected << "secrets.link01" << "secrets.folder";
    Expected.sort();
    EXPECT_EQ(QDir(Scratch.Path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        Expected);
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("secrets")), "c=d\n");
}

// An export stopped part way (a kill) leaves its temporary file among the user's files: the next
// export to that folder removes it, and nothing else: neither a user's file of any name, nor the
// temporary file of an export still being written, nor a link or a folder.
TEST(WholeFile, AnExportRemovesWhatAnExportStoppedPartWayLeftAndNothingElse)
{
    TScratchDir Scratch;
    const QString Report = Scratch.File(QStringLiteral("zpráva.csv"));
    QString Left;
    QByteArray LeftBytes;
    SetWholeFileStepWatcher([&](TWholeFileStep Step, const QString&) {
        if (Step != wsFilled)
            return;
        for (const QString& Name : QDir(Scratch.Path()).entryList(QDir::Files | QDir::Hidden)) {
            if (Name != QStringLiteral("zpráva.csv"))
                Left = Name;
        }
        LeftBytes = Scratch.Bytes(Left);
    });
    ExportFileWhole(Report, "a;b\n");
    SetWholeFileStepWatcher({});
    // What a stop there leaves: the temporary file, whole.
    ASSERT_FALSE(Left.isEmpty());
    EXPECT_TRUE(Left.startsWith(QStringLiteral(".zpráva.csv."))) << Left.toStdString();
    EXPECT_TRUE(Left.endsWith(QStringLiteral(".lumerix-export"))) << Left.toStdString();
    ASSERT_TRUE(WriteFileWhole(Scratch.File(Left), LeftBytes));

    // The user's files, named as the console's own temporary files are or nearly so; another
    // export's, held while it is written; a link and a folder of such names.
    const QStringList Users = {"zpráva.csv.Ab3xY9", ".zpráva.csv.Ab3xY9",
        "zpráva.csv.Ab3xY9.lumerix-export", ".zpráva.csv.Ab3x-9.lumerix-export",
        ".zpráva.csv.Ab3xY9.lumerix-exports", ".Ab3xY9.lumerix-export"};
    for (const QString& Name : Users)
        ASSERT_TRUE(WriteFileWhole(Scratch.File(Name), "uživatel"));
    const QString Held = Scratch.File(QStringLiteral(".jiná.csv.Zz9Zz9.lumerix-export"));
    ASSERT_TRUE(WriteFileWhole(Held, "rozepsaný"));
    const int Writer = ::open(QFile::encodeName(Held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Writer, 0);
    ASSERT_EQ(::flock(Writer, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(QFile::link(Scratch.File(QStringLiteral("zpráva.csv.Ab3xY9")),
        Scratch.File(QStringLiteral(".odkaz.csv.Ab3xY9.lumerix-export"))));
    ASSERT_TRUE(QDir().mkdir(Scratch.File(QStringLiteral(".složka.csv.Ab3xY9.lumerix-export"))));

    ExportFileWhole(Scratch.File(QStringLiteral("jiná.csv")), "c;d\n");
    ::close(Writer);
    QStringList Expected = Users;
    Expected << "zpráva.csv"
             << "jiná.csv"
             << ".jiná.csv.Zz9Zz9.lumerix-export"
             << ".odkaz.csv.Ab3xY9.lumerix-export"
             << ".složka.csv.Ab3xY9.lumerix-export";
    Expected.sort();
    EXPECT_EQ(QDir(Scratch.Path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::Name),
        Expected);
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("jiná.csv")), "c;d\n");
}

// A name as long as the system takes still exports: the temporary file's name repeats only its
// first bytes, cut where a character begins.
TEST(WholeFile, AnExportToANameOfTheLongestLengthIsWritten)
{
    TScratchDir Scratch;
    const QString Name = QString(124, QChar(u'ř')) + QStringLiteral(".csv");  // 252 bytes
    ASSERT_EQ(Name.toUtf8().size(), 252);
    QString Left;
    SetWholeFileStepWatcher([&](TWholeFileStep Step, const QString&) {
        if (Step == wsFilled)
            Left = QDir(Scratch.Path()).entryList(QDir::Files | QDir::Hidden).join(u'|');
    });
    ExportFileWhole(Scratch.File(Name), "a;b\n");
    SetWholeFileStepWatcher({});
    EXPECT_EQ(Scratch.Bytes(Name), "a;b\n");
    EXPECT_TRUE(Left.startsWith(u'.' + QString(100, QChar(u'ř')) + u'.')) << Left.toStdString();
}
