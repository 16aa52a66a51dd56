/*
 * Tests the INI text form of TCfgStorage, which holds "section|key=value" entries in sorted order.
 * GetIniText and SaveToFile write them as bracketed sections with CRLF lines and code page 1250
 * bytes. SetIniText, LoadFromFile and LoadFromStream parse such text back, replacing what the
 * store held. Other tests cover section queries and edits (subsection lists, move, delete, clip)
 * and combining stores with Merge and Intersection. File tests work in scratch directories and
 * compare the bytes on disk.
 */
#include "foundation/CfgStorage.h"

#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Lists the entries by index so tests compare the whole content, order included.
QStringList Entries(const TCfgStorage& Store)
{
    QStringList Result;
    for (int Index = 0; Index < Store.GetCount(); ++Index)
        Result.append(Store.GetItems(Index));
    return Result;
}

// A store holding the entries as they stand, sorted.
std::shared_ptr<TCfgStorage> StoreOf(const QStringList& Items)
{
    auto Store = std::make_shared<TCfgStorage>();
    for (const QString& Item : Items)
        Store->Add(Item);
    return Store;
}

QByteArray FileBytes(const QString& FileName)
{
    QFile File(FileName);
    // An unopenable file yields a marker no expected content equals, so the comparison fails
    // rather than matching empty bytes.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    // A failed ASSERT returns from this helper only, not from the calling test.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    ASSERT_EQ(File.write(Bytes), Bytes.size());
}

}  // namespace

TEST(CfgIniText, WritesSectionsWithEmptyLinesBetween)
{
    auto Store = StoreOf({"A|x=1", "A|y=2", "B\\C|z=3"});
    // Sections are separated by an empty line, and each line, the last included, ends with CRLF.
    EXPECT_EQ(Store->GetIniText(), QStringLiteral("[A]\r\nx=1\r\ny=2\r\n\r\n[B\\C]\r\nz=3\r\n"));

    QStringList List {QStringLiteral("earlier")};
    // GetStrings appends to the list instead of replacing it, and puts an empty line before each
    // section header, the first one included, unlike GetIniText.
    Store->GetStrings(List);
    EXPECT_EQ(List, QStringList({"earlier", "", "[A]", "x=1", "y=2", "", "[B\\C]", "z=3"}));

    // Entries of the empty section that come first get no header.
    EXPECT_EQ(
        StoreOf({"|top=0", "a|k=1"})->GetIniText(), QStringLiteral("top=0\r\n[a]\r\nk=1\r\n"));
    EXPECT_EQ(TCfgStorage().GetIniText(), QString());
}

TEST(CfgIniText, ParsesTrimmedLines)
{
    // Blanks around keys and values are trimmed, but not inside brackets, so "[ S ]" keeps them.
    // Lines outside a named section, lines after "[]" and lines starting with ";" are dropped.
    // Lines without "=", a bare "[" and duplicate keys are kept as entries, and a CR alone also
    // ends a line.
    const struct
    {
        const char* Text;
        QStringList Entries;
    } Cases[] = {
        {"[S]\r\n  x = 1  \r\n", {"S|x=1"}},
        {"[S]\nx= a b \n", {"S|x=a b"}},
        {"[S]\r=v\rplain\r", {"S|=v", "S|plain"}},
        {"before=1\n[S]\n;comment=2\nk=3\n[]\nafter=4\n", {"S|k=3"}},
        {"[ S ]\nk=1\n", {" S |k=1"}},
        {"[S]\nk=1\nk=2\n", {"S|k=1", "S|k=2"}},
        {"[S]\n[\nk=1\n", {"S|[", "S|k=1"}},
        {"", {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TCfgStorage Store;
        // The old entry is written first, so each expected list also shows that SetIniText drops
        // prior content.
        Store.WriteString(QStringLiteral("old"), QStringLiteral("k"), QStringLiteral("v"));
        Store.SetIniText(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Entries(Store), Case.Entries);
    }
}

TEST(CfgIniText, SavedFileIsByteExactAndLoadsBackEqual)
{
    TLogCapture Log;
    TScratchDir Dir;
    const QString FileName = Dir.File(QStringLiteral("nastaveni.ini"));
    TCfgStorage Store;
    Store.WriteString(
        QStringLiteral("Připojení"), QStringLiteral("Server"), QStringLiteral("Žďár"));
    Store.WriteString(QStringLiteral("Připojení"), QStringLiteral("Poznámka"),
        QStringLiteral("řádek 1\nřádek 2"));
    Store.WriteInteger(QStringLiteral("Okno\\Pozice"), QStringLiteral("Left"), 20);
    // The bulk write appends a second Left entry beside the first. EndWrite(false) sorts the
    // entries and logs the duplicate, yet the saved file holds Left=20 once.
    Store.BeginWrite();
    Store.WriteInteger(QStringLiteral("Okno\\Pozice"), QStringLiteral("Left"), 20);
    Store.EndWrite(false);
    EXPECT_TRUE(Store.SaveToFile(FileName));

    // The expected bytes are code page 1250 with sections in sorted order. The line break inside
    // the value is stored as two 0x1E bytes, so the value stays on one line.
    const QByteArray Expected = "[Okno\\Pozice]\r\n"
                                "Left=20\r\n"
                                "\r\n"
                                "[P\xF8ipojen\xED]\r\n"
                                "Pozn\xE1mka=\xF8\xE1\x64\x65k 1\x1E\x1E\xF8\xE1\x64\x65k 2\r\n"
                                "Server=\x8E\xEF\xE1r\r\n";
    EXPECT_EQ(FileBytes(FileName), Expected);
    EXPECT_EQ(Log.Take(),
        QStringList {
            QStringLiteral("ERR: Duplicita v tříděném seznamu u položky Okno\\Pozice|Left")});

    TCfgStorage Loaded;
    EXPECT_TRUE(Loaded.LoadFromFile(FileName));
    EXPECT_EQ(Entries(Loaded), Entries(Store));
    // Section and key are matched without letter case, and the two 0x1E bytes come back as CRLF.
    EXPECT_EQ(Loaded.ReadString(QStringLiteral("připojení"), QStringLiteral("poznámka"), QString()),
        QStringLiteral("řádek 1\r\nřádek 2"));
}

TEST(CfgIniText, LoadsFilesByTheirByteOrderMark)
{
    TScratchDir Dir;
    const QString FileName = Dir.File(QStringLiteral("a.ini"));
    const struct
    {
        const char* Label;
        QByteArray Bytes;
    } Cases[] = {
        {"ANSI", QByteArray("[\x8E]\r\nk=\xE8\r\n")},
        {"UTF-8", QByteArray("\xEF\xBB\xBF[\xC5\xBD]\nk=\xC4\x8D\n")},
        {"UTF-16 LE", QByteArray("\xFF\xFE[\0}\x01]\0\n\0k\0=\0\x0D\x01", 16)},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0[\x01}\0]\0\n\0k\0=\x01\x0D", 16)},
    };
    // Each case holds the same section and entry: once in code page 1250 without a mark, and once
    // each behind a UTF-8, UTF-16 LE and UTF-16 BE byte order mark. All must load as the same
    // entry.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        WriteFile(FileName, Case.Bytes);
        TCfgStorage Store;
        ASSERT_TRUE(Store.LoadFromFile(FileName));
        EXPECT_EQ(Entries(Store), QStringList {QStringLiteral("Ž|k=č")});
    }
}

TEST(CfgIniText, MissingFilesLeaveTheStoreAndFailedSavesTheOldFile)
{
    TScratchDir Dir;
    auto Store = StoreOf({"S|k=1"});
    // An empty name, a missing file and a directory each return false and leave the existing entry
    // in place.
    EXPECT_FALSE(Store->LoadFromFile(QString()));
    EXPECT_FALSE(Store->LoadFromFile(Dir.File(QStringLiteral("missing.ini"))));
    EXPECT_FALSE(Store->LoadFromFile(Dir.Path()));
    EXPECT_EQ(Entries(*Store), QStringList {QStringLiteral("S|k=1")});

    EXPECT_THROW(Store->SaveToFile(Dir.File(QStringLiteral("no/such/folder.ini"))), EStreamError);
    // A saved file is readable by its user only, even where an older one was not.
    TScratchDir Other;
    const QString Open = Other.File(QStringLiteral("open.ini"));
    {
        QFile Old(Open);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(Open, QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(Store->SaveToFile(Open));
    // The mask keeps the owner, group and other bits of Qt's permission flags, so the group and
    // other read rights of the old file must be gone.
    EXPECT_EQ(QFile::permissions(Open) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The file system refuses the new text part way: the old file stays as it was, and no
    // temporary file is left behind.
    const QString FileName = Dir.File(QStringLiteral("old.ini"));
    WriteFile(FileName, "[S]\r\nk=0\r\n");
    // 2000 extra entries make the text far larger than the 4096-byte limit set below, so the write
    // fails part way.
    for (int Index = 0; Index < 2000; ++Index)
        Store->WriteInteger(QStringLiteral("S"), QStringLiteral("k%1").arg(Index), Index);
    rlimit Old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    rlimit Small = Old;
    Small.rlim_cur = 4096;
    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // ending the process. The limit and the handler are restored before the checks below.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    EXPECT_THROW(Store->SaveToFile(FileName), EStreamError);
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldHandler);
    EXPECT_EQ(FileBytes(FileName), QByteArray("[S]\r\nk=0\r\n"));
    EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files), QStringList {QStringLiteral("old.ini")});
}

TEST(CfgIniText, StreamsHoldCodePage1250)
{
    auto Store = StoreOf({"Č|k=ž", "Č|k2=1"});
    // The returned stream is rewound to 0 and holds the code page 1250 text.
    const auto Stream = Store->SaveToStream();
    const QByteArray Expected("[\xC8]\r\nk=\x9E\r\nk2=1\r\n");
    EXPECT_EQ(Stream->GetPosition(), 0);
    ASSERT_EQ(Stream->GetSize(), Expected.size());
    QByteArray Bytes(Expected.size(), '\0');
    Stream->Read(Bytes.data(), Bytes.size());
    EXPECT_EQ(Bytes, Expected);

    // Loading reads from the stream's position on.
    TMemoryStream Source(QByteArray("junk\r\n[\xC8]\r\nk=\x9E\r\n"));
    // Offset 6 skips "junk\r\n", and the old entry written below is gone after loading.
    Source.Seek(6, soBeginning);
    TCfgStorage Loaded;
    Loaded.WriteString(QStringLiteral("old"), QStringLiteral("k"), QStringLiteral("v"));
    Loaded.LoadFromStream(Source);
    EXPECT_EQ(Entries(Loaded), QStringList {QStringLiteral("Č|k=ž")});
}

TEST(CfgIniText, SectionLists)
{
    // Results come in store order, where a backslash sorts before "|" (A\B\C|k before A\B|k).
    auto Store = StoreOf({"A\\B|k=1", "A\\B\\C|k=2", "A\\D|k=3", "a\\e|k=4", "A|own=5", "X|k=6"});
    // GetSubSections matches the section with letter case, so "A" does not list "e" from "a\e".
    // Without Recurse only direct children are named; with it, paths relative to the section. A
    // prefix narrows the names, and an empty or unknown section gives nothing.
    const struct
    {
        const char* Section;
        const char* Prefix;
        bool Recurse;
        QStringList Expected;
    } Cases[] = {
        {"A", "", false, {"B", "D"}},
        {"A", "", true, {"B\\C", "B", "D"}},
        {"A", "B", true, {"B\\C", "B"}},
        {"A\\B", "", false, {"C"}},
        {"a", "", false, {"e"}},
        {"", "", true, {}},
        {"Z", "", true, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Section);
        SCOPED_TRACE(Case.Prefix);
        EXPECT_EQ(Store->GetSubSections(QString::fromUtf8(Case.Section),
                      QString::fromUtf8(Case.Prefix), Case.Recurse),
            Case.Expected);
    }
    // A child is named only when it holds entries itself, so "A\X\Y" alone gives no "X" under "A".
    EXPECT_TRUE(StoreOf({"A\\X\\Y|k=1"})->GetSubSections("A", "", false).isEmpty());

    QStringList Lines {QStringLiteral("kept")};
    // GetSection matches without letter case ("a\b" finds A\B) and appends key=value lines after
    // the list's content.
    Store->GetSection(QStringLiteral("a\\b"), Lines);
    EXPECT_EQ(Lines, QStringList({"kept", "k=1"}));

    // A section exists when only its subsections hold entries. ExistsSection compares with letter
    // case, as "x" shows.
    EXPECT_TRUE(StoreOf({"A\\B|k=1"})->ExistsSection(QStringLiteral("A")));
    EXPECT_TRUE(Store->ExistsSection(QStringLiteral("X")));
    EXPECT_FALSE(Store->ExistsSection(QStringLiteral("x")));
    EXPECT_FALSE(Store->ExistsSection(QStringLiteral("Y")));
}

TEST(CfgIniText, SectionTreesMoveClipAndDelete)
{
    const QStringList Tree {"A|a=1", "A\\B|b=2", "AB|c=3"};
    auto Moved = StoreOf(Tree);
    // The tree under A moves, but "AB" does not, since it only shares the prefix. The renamed
    // entries are sorted again, so "AB" now comes first.
    Moved->MoveSection(QStringLiteral("A"), QStringLiteral("Z"));
    EXPECT_EQ(Entries(*Moved), QStringList({"AB|c=3", "Z\\B|b=2", "Z|a=1"}));
    EXPECT_EQ(Moved->ReadInteger(QStringLiteral("z\\b"), QStringLiteral("b"), 0), 2);
    // Moving a section that does not exist changes nothing.
    Moved->MoveSection(QStringLiteral("missing"), QStringLiteral("A"));
    EXPECT_EQ(Moved->GetCount(), 3);

    auto Deleted = StoreOf(Tree);
    // A and A\B go, but AB stays; ClipToSections below keeps exactly that tree.
    Deleted->DeleteSections(QStringLiteral("A"));
    EXPECT_EQ(Entries(*Deleted), QStringList({"AB|c=3"}));

    auto Clipped = StoreOf(Tree);
    Clipped->ClipToSections(QStringLiteral("A"));
    EXPECT_EQ(Entries(*Clipped), QStringList({"A\\B|b=2", "A|a=1"}));
    EXPECT_EQ(Clipped->ReadInteger(QStringLiteral("A"), QStringLiteral("a"), 0), 1);
}

TEST(CfgIniText, MergeAndIntersection)
{
    auto Target = StoreOf({"S|k=1", "S|n=5"});
    // Source entries replace target ones with the same key regardless of letter case, taking the
    // source's spelling K. New keys are added and the rest stay.
    Target->Merge(*StoreOf({"S|K=2", "S|m=1"}));
    EXPECT_EQ(Entries(*Target), QStringList({"S|K=2", "S|m=1", "S|n=5"}));

    auto Kept = StoreOf({"S|k=1", "S|m=2", "T|x=1"});
    // Only entries whose key exists in the other store, compared without letter case, with the
    // same value are kept, in this store's spelling. m differs in value, so it goes.
    Kept->Intersection(*StoreOf({"s|K=1", "S|m=3", "U|y=1"}));
    EXPECT_EQ(Entries(*Kept), QStringList({"S|k=1"}));

    // A source out of order still leaves this store in order.
    TCfgStorage Unsorted;
    // The bulk write is never ended, so the merged source stays out of order.
    Unsorted.BeginWrite();
    Unsorted.WriteInteger(QStringLiteral("S"), QStringLiteral("z"), 1);
    Unsorted.WriteInteger(QStringLiteral("S"), QStringLiteral("a"), 2);
    auto Sorted = StoreOf({"S|m=3"});
    Sorted->Merge(Unsorted);
    EXPECT_EQ(Sorted->ReadInteger(QStringLiteral("S"), QStringLiteral("a"), 0), 2);
    EXPECT_EQ(Sorted->ReadInteger(QStringLiteral("S"), QStringLiteral("z"), 0), 1);
    EXPECT_EQ(Sorted->ReadInteger(QStringLiteral("S"), QStringLiteral("m"), 0), 3);
}
