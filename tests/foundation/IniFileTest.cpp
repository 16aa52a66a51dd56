/*
 * Checks the typed reads and writes that TCustomIniFile builds over plain strings, first through a
 * small map-backed subclass and then through the facade that TCfgStorage hands out. The facade
 * forwards values to its store in the store's own text forms. It refuses listing, erasing and
 * flushing, and logs one error line per refused call.
 */
#include "foundation/IniFile.h"

#include "foundation/CfgStorage.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// An INI file in a map, giving only what a derived class must; the typed operations are the
// base class's.
class TMapIniFile : public TCustomIniFile
{
public:
    using TCustomIniFile::ReadSections;
    // An ident that was never written yields Default unchanged.
    QString ReadString(
        const QString& Section, const QString& Ident, const QString& Default) override
    {
        // The std::map compares keys case-exactly, so finding "B" in ValueExists below must come
        // from the base class, not from this lookup.
        const auto Found = FValues.find({Section, Ident});
        return Found == FValues.end() ? Default : Found->second;
    }
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override
    {
        // A second write to the same section and ident overwrites the first.
        FValues[{Section, Ident}] = Value;
    }
    // Appends to Strings without clearing it, in the map's sorted ident order.
    void ReadSection(const QString& Section, QStringList& Strings) override
    {
        for (const auto& [Key, Value] : FValues) {
            if (Key.first == Section)
                Strings.append(Key.second);
        }
    }
    // Each section is listed once, since the map holds one entry per ident; the contains() check
    // drops the repeats, and the order stays sorted by section name.
    void ReadSections(QStringList& Strings) override
    {
        for (const auto& [Key, Value] : FValues) {
            if (!Strings.contains(Key.first))
                Strings.append(Key.first);
        }
    }
    // These four do nothing; the tests below never rely on them.
    void ReadSectionValues(const QString&, QStringList&) override { }
    void EraseSection(const QString&) override { }
    void DeleteKey(const QString&, const QString&) override { }
    void UpdateFile() override { }

private:
    // Ordered by section, then ident, so listings come out sorted: "A\\B", "A\\B\\C", "A\\D" sort
    // before "AB" because '\\' follows 'B'.
    std::map<std::pair<QString, QString>, QString> FValues;
};

// The section that most values go into.
const QString S = QStringLiteral("S");

}  // namespace

TEST(IniFile, BaseFormsOverStrings)
{
    TMapIniFile Ini;
    Ini.WriteBool(S, QStringLiteral("b"), true);
    Ini.WriteInteger(S, QStringLiteral("i"), -3);
    Ini.WriteInt64(S, QStringLiteral("l"), 1LL << 40);
    Ini.WriteFloat(S, QStringLiteral("f"), 0.5);
    Ini.WriteDate(S, QStringLiteral("d"), EncodeDateTime(2025, 3, 1, 10, 0, 0, 0));
    TMemoryStream Data(QByteArray("\x01\xAB", 2));
    Ini.WriteBinaryStream(S, QStringLiteral("x"), Data);
    // The base class stores a bool as "1".
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("b"), QString()), QStringLiteral("1"));
    // Binary data is stored as uppercase hex, two digits a byte, so two bytes give "01AB".
    EXPECT_EQ(Ini.ReadString(S, QStringLiteral("x"), QString()), QStringLiteral("01AB"));
    EXPECT_TRUE(Ini.ReadBool(S, QStringLiteral("b"), false));
    EXPECT_EQ(Ini.ReadInteger(S, QStringLiteral("i"), 0), -3);
    EXPECT_EQ(Ini.ReadInt64(S, QStringLiteral("l"), 0), 1LL << 40);
    EXPECT_EQ(Ini.ReadFloat(S, QStringLiteral("f"), 0), 0.5);
    // The time of day is dropped: 10:00 was written, and the date alone is read.
    EXPECT_EQ(Ini.ReadDate(S, QStringLiteral("d"), TDateTime()), EncodeDate(2025, 3, 1));
    // "0.5" is no integer, so the default 7 comes back.
    EXPECT_EQ(Ini.ReadInteger(S, QStringLiteral("f"), 7), 7);
    TMemoryStream Back;
    // Returns the number of bytes decoded.
    EXPECT_EQ(Ini.ReadBinaryStream(S, QStringLiteral("x"), Back), 2);
    EXPECT_EQ(Back.Bytes(), QByteArray("\x01\xAB", 2));
    Ini.WriteString(S, QStringLiteral("x"), QStringLiteral("0G"));
    // "0G" is no valid hex, so nothing is decoded and 0 is returned.
    EXPECT_EQ(Ini.ReadBinaryStream(S, QStringLiteral("x"), Back), 0);

    // The ident was written as "b", so this lookup matches regardless of case.
    EXPECT_TRUE(Ini.ValueExists(S, QStringLiteral("B")));
    EXPECT_TRUE(Ini.SectionExists(S));
    EXPECT_FALSE(Ini.SectionExists(QStringLiteral("T")));

    for (const char* Section : {"A\\B", "A\\B\\C", "A\\D", "AB"})
        Ini.WriteString(QString::fromUtf8(Section), QStringLiteral("k"), QStringLiteral("1"));
    QStringList Names;
    // The prefix "a" matches case-insensitively and takes only sections under "A\\", so "AB" and
    // "S" are left out.
    Ini.ReadSections(QStringLiteral("a"), Names);
    EXPECT_EQ(Names, QStringList({"A\\B", "A\\B\\C", "A\\D"}));
    QStringList Children;
    // With false, only direct children are listed, relative to "A": "B\\C" is left out.
    Ini.ReadSubSections(QStringLiteral("A"), Children, false);
    EXPECT_EQ(Children, QStringList({"B", "D"}));
    Children.clear();
    // With true, every descendant is listed, each relative to "A".
    Ini.ReadSubSections(QStringLiteral("A"), Children, true);
    EXPECT_EQ(Children, QStringList({"B", "B\\C", "D"}));
}

TEST(IniFile, FacadeForwardsValuesToItsStore)
{
    TCfgStorage Store;
    // The facade belongs to Store, and its values go to the store's text.
    TCustomIniFile& Ini = *Store.GetIniFileObject();
    EXPECT_TRUE(Ini.FileName().isEmpty());
    Ini.WriteBool(S, QStringLiteral("b"), true);
    Ini.WriteFloat(S, QStringLiteral("f"), 1.23456);
    Ini.WriteInt64(S, QStringLiteral("l"), -(1LL << 40));
    Ini.WriteDate(S, QStringLiteral("d"), EncodeDateTime(2025, 3, 1, 10, 0, 0, 0));
    // The store's own forms differ from the base class's: "True" rather than "1", the float kept
    // to three decimals (1.23456 gives "1.235"), and the date without its time.
    EXPECT_EQ(Store.ReadString(S, QStringLiteral("b"), QString()), QStringLiteral("True"));
    EXPECT_EQ(Store.ReadString(S, QStringLiteral("f"), QString()), QStringLiteral("1.235"));
    EXPECT_EQ(Store.ReadString(S, QStringLiteral("d"), QString()), QStringLiteral("2025-03-01"));
    EXPECT_EQ(Ini.ReadInt64(S, QStringLiteral("l"), 0), -(1LL << 40));
    EXPECT_TRUE(Ini.ValueExists(S, QStringLiteral("B")));
    EXPECT_FALSE(Ini.ValueExists(S, QStringLiteral("none")));

    Store.WriteString(S, QStringLiteral("one"), QStringLiteral("1"));
    // "1" is not the store's form of true, so the bool read yields the default; read as an
    // integer, the same text gives 1.
    EXPECT_FALSE(Ini.ReadBool(S, QStringLiteral("one"), false));
    EXPECT_EQ(Ini.ReadInteger(S, QStringLiteral("one"), 0), 1);

    const char Ten[] = "0123456789";
    Store.WriteData(S, QStringLiteral("data"), Ten, 10);
    TMemoryStream Target;
    // Bytes written with WriteData come back whole through the stream read, 10 of 10.
    EXPECT_EQ(Ini.ReadBinaryStream(S, QStringLiteral("data"), Target), 10);
    EXPECT_EQ(Target.Bytes(), QByteArray(Ten));
    TMemoryStream Empty;
    // A missing value gives 0 and leaves the stream empty.
    EXPECT_EQ(Ini.ReadBinaryStream(S, QStringLiteral("missing"), Empty), 0);
    EXPECT_EQ(Empty.GetSize(), 0);
    Ini.WriteBinaryStream(S, QStringLiteral("copy"), Target);
    // Copying through the stream stores the same text as WriteData did.
    EXPECT_EQ(Store.ReadString(S, QStringLiteral("copy"), QString()),
        Store.ReadString(S, QStringLiteral("data"), QString()));
}

TEST(IniFile, FacadeRefusesListingErasingAndFlushing)
{
    // Created before the store so that every error line is captured.
    TLogCapture Log;
    TCfgStorage Store;
    Store.WriteString(S, QStringLiteral("k"), QStringLiteral("v"));
    TCustomIniFile& Ini = *Store.GetIniFileObject();

    // SectionExists goes through ReadSection, which is refused, so it reports false even though
    // "k" exists.
    EXPECT_FALSE(Ini.SectionExists(S));
    EXPECT_EQ(Log.Take(),
        QStringList {QStringLiteral("ERR: TcfgIniFileWrapper: ReadSection not supported")});

    // The list starts filled, to show that the refused calls neither clear it nor add to it.
    QStringList Kept {QStringLiteral("kept")};
    Ini.ReadSection(S, Kept);
    Ini.ReadSections(Kept);
    // Both the prefix form of ReadSections and ReadSubSections are logged as ReadSections, which
    // makes three such lines below.
    Ini.ReadSections(S, Kept);
    Ini.ReadSubSections(S, Kept, true);
    Ini.ReadSectionValues(S, Kept);
    Ini.EraseSection(S);
    Ini.DeleteKey(S, QStringLiteral("k"));
    Ini.UpdateFile();
    EXPECT_EQ(Kept, QStringList {QStringLiteral("kept")});
    // EraseSection and DeleteKey left the store's text untouched.
    EXPECT_EQ(Store.GetText(), QStringLiteral("S|k=v\r\n"));
    EXPECT_EQ(Log.Take(),
        QStringList({"ERR: TcfgIniFileWrapper: ReadSection not supported",
            "ERR: TcfgIniFileWrapper: ReadSections not supported",
            "ERR: TcfgIniFileWrapper: ReadSections not supported",
            "ERR: TcfgIniFileWrapper: ReadSections not supported",
            "ERR: TcfgIniFileWrapper: ReadSectionValues not supported",
            "ERR: TcfgIniFileWrapper: EraseSection not supported",
            "ERR: TcfgIniFileWrapper: DeleteKey not supported",
            "ERR: TcfgIniFileWrapper: UpdateFile not supported"}));
}
