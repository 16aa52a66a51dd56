/*
 * Checks the registry's text form against QSettings' INI format in both directions. What QSettings
 * writes, ParseRegistryText reads back unchanged. What RegistryText writes, both itself and
 * QSettings read back whole. A hand-written file with comments, blanks, escapes, line
 * continuations and a repeated key gives the same map from both readers.
 */
#include "platform/registry/RegistryText.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Keys and values that need the format's escapes: names with blanks, separators, percent signs
// and letters beyond ASCII, the control character the registry keeps for "\" in value names,
// values with quotes, commas, semicolons, line breaks, blanks at either end, a leading "@",
// control characters before hexadecimal digits, a NUL and characters beyond the BMP.
TRegistryValues AwkwardValues()
{
    return {
        {QStringLiteral("Software/Orvinel/Pelkor/Cfg/@"), QStringLiteral("key")},
        {QStringLiteral("Software/Orvinel/Pelkor/Cfg/Count"), QStringLiteral("dword:3")},
        {QStringLiteral("Software/Přímý přístup/a b;c=d,e\"f'g[h]#i%j"),
            QStringLiteral(" Příliš \"žluťoučký\", kůň; #úpěl = ďábelské\r\nódy\t[x] @ ")},
        {QStringLiteral("Software/Pages/Tree") + QChar(0x1C) + QStringLiteral("Width"), QStringLiteral("sz:1,2")},
        {QStringLiteral("Software/Emoji 😀/x"), QStringLiteral("sz:😀 ") + QChar(0x7F) + QChar(0x85) + QChar(0x2028)},
        {QStringLiteral("Software/Empty"), QString()},
        {QStringLiteral("Software/Hex"), QStringLiteral("sz:") + QChar(0x1B) + QStringLiteral("abc") + QChar(1) + QStringLiteral("7")},
        {QStringLiteral("Software/Nul"), QStringLiteral("a") + QChar(0) + QStringLiteral("0b")},
        {QStringLiteral("Software/At"), QStringLiteral("@at")},
        {QStringLiteral("Software/Backslash"), QStringLiteral("C:\\Data\\")},
        {QStringLiteral("General/Section"), QStringLiteral("general")},
        {QStringLiteral("Top"), QStringLiteral(";not a comment")},
    };
}

void ExpectSame(const TRegistryValues& Read, const TRegistryValues& Expected)
{
    // Comparing key lists first catches keys that are extra in Read, which the value loop over
    // Expected alone would never visit.
    EXPECT_EQ(Read.keys(), Expected.keys());
    for (auto Item = Expected.cbegin(); Item != Expected.cend(); ++Item) {
        // The trace names the key of each failing value, since several values differ only in
        // escaped characters.
        SCOPED_TRACE(Item.key().toStdString());
        EXPECT_EQ(Read.value(Item.key()), Item.value());
    }
}

}  // namespace

// The file stays readable both ways: what QSettings writes reads back whole, and what the
// registry writes QSettings reads whole.
TEST(RegistryText, ReadsWhatQSettingsWritesAndWritesWhatItReads)
{
    TScratchDir Scratch;
    const TRegistryValues Values = AwkwardValues();
    {
        // The inner block ends Settings' life, so QSettings writes the file before its bytes are
        // parsed.
        QSettings Settings(Scratch.File(QStringLiteral("qt.ini")), QSettings::IniFormat);
        for (auto Item = Values.cbegin(); Item != Values.cend(); ++Item)
            Settings.setValue(Item.key(), Item.value());
    }
    ExpectSame(ParseRegistryText(Scratch.Bytes(QStringLiteral("qt.ini"))), Values);

    // A lone surrogate survives our own file (QSettings would write a replacement character).
    TRegistryValues Ours = Values;
    // The key ends in a lone high surrogate and the value holds a lone low surrogate, so only
    // RegistryText's own escaping is exercised here, never QSettings' writer.
    Ours.insert(QStringLiteral("Software/Lone") + QChar(0xD800), QStringLiteral("x") + QChar(0xDC00) + QStringLiteral("y"));
    const QByteArray Text = RegistryText(Ours);
    ExpectSame(ParseRegistryText(Text), Ours);
    {
        // Closing the file at the end of this block puts the bytes on disk before QSettings opens
        // it.
        QFile File(Scratch.File(QStringLiteral("ours.ini")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    QSettings Settings(Scratch.File(QStringLiteral("ours.ini")), QSettings::IniFormat);
    TRegistryValues ReadByQt;
    for (const QString& Key : Settings.allKeys())
        ReadByQt.insert(Key, Settings.value(Key).toString());
    ExpectSame(ReadByQt, Ours);
}

TEST(RegistryText, ReadsCommentsBlanksAndEscapesAsQSettingsDoes)
{
    const char* const Text = "; a comment line\r\n"
                             "[Software]\r\n"
                             "  Plain  =  text with blanks inside   ; a comment\r\n"
                             "Quoted=\"  kept  \"  \r\n"
                             "Octal=\\101\\x42\\x43\r\n"
                             "List=a , b,\"c\"\r\n"
                             "Joined=first\\\r\nsecond\r\n"
                             "Wrapped=@String(inner)\r\n"
                             "NoEquals\r\n"
                             "Twice=1\r\n"
                             "Twice=2\r\n";
    // Traced from Text: surrounding blanks and the trailing "; a comment" fall away; quotes keep
    // inner blanks. Octal 101 is 65, "A", and \x42 and \x43 give "B" and "C". Unquoted commas
    // split a list, and a final backslash joins "second" to "first". @String(...) is unwrapped,
    // the line without "=" yields nothing, and the later Twice replaces the earlier.
    const TRegistryValues Expected = {
        {QStringLiteral("Software/Plain"), QStringLiteral("text with blanks inside")},
        {QStringLiteral("Software/Quoted"), QStringLiteral("  kept  ")},
        {QStringLiteral("Software/Octal"), QStringLiteral("ABC")},
        {QStringLiteral("Software/List"), QStringLiteral("a,b,c")},
        {QStringLiteral("Software/Joined"), QStringLiteral("firstsecond")},
        {QStringLiteral("Software/Wrapped"), QStringLiteral("inner")},
        {QStringLiteral("Software/Twice"), QStringLiteral("2")},
    };
    // The const char* text converts to the parser's input, so no file is needed for this side.
    ExpectSame(ParseRegistryText(Text), Expected);

    TScratchDir Scratch;
    {
        QFile File(Scratch.File(QStringLiteral("hand.ini")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }
    QSettings Settings(Scratch.File(QStringLiteral("hand.ini")), QSettings::IniFormat);
    TRegistryValues ReadByQt;
    for (const QString& Key : Settings.allKeys()) {
        const QVariant Value = Settings.value(Key);
        // QSettings returns List as a QStringList. Joining it with "," gives "a,b,c", the string
        // form the registry parser produces.
        ReadByQt.insert(Key, Value.typeId() == QMetaType::QStringList ? Value.toStringList().join(u',') : Value.toString());
    }
    ExpectSame(ReadByQt, Expected);
}
