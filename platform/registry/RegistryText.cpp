/*
 * Converts a map of key paths to string values into INI text and back, following the reading and
 * writing rules of QSettings' INI format. RegistryText groups keys by their first "/" segment,
 * puts the keys without a section first under "[General]", and escapes names with EscapedKey and
 * values with EscapedValue. ParseRegistryText walks the text with NextLine, tracks the current
 * section from "[...]" lines, and decodes each "key=value" pair with UnescapedKey and
 * UnescapedValue. The escapes each writer emits are the ones the matching reader decodes.
 */
#include "platform/registry/RegistryText.h"

#include "foundation/Utf8.h"

#include <QList>
#include <QStringList>

#include <cstring>

namespace {

// Compared case-insensitively, so that a real first segment named "General" in any case is written
// with a "%" and is not merged with the keys that have no section when the file is read.
const QString kGeneral = QStringLiteral("General");

bool IsPlainKeyChar(char16_t Unit)
{
    return (Unit >= u'a' && Unit <= u'z') || (Unit >= u'A' && Unit <= u'Z') || (Unit >= u'0' && Unit <= u'9')
        || Unit == u'-' || Unit == u'.' || Unit == u'_';
}

bool IsHexDigit(char16_t Unit)
{
    return (Unit >= u'0' && Unit <= u'9') || (Unit >= u'a' && Unit <= u'f') || (Unit >= u'A' && Unit <= u'F');
}

// Returns -1 for a non-digit. Callers use that to end a run of digits, and with Digit >= Base to
// hold octal escapes to 0-7.
int HexValue(char Digit)
{
    if (Digit >= '0' && Digit <= '9')
        return Digit - '0';
    if (Digit >= 'a' && Digit <= 'f')
        return Digit - 'a' + 10;
    if (Digit >= 'A' && Digit <= 'F')
        return Digit - 'A' + 10;
    return -1;
}

bool IsBlank(char Char)
{
    return Char == ' ' || Char == '\t';
}

bool IsSpace(char Char)
{
    return Char == ' ' || Char == '\t' || Char == '\n' || Char == '\r' || Char == '\v' || Char == '\f';
}

// Pads with zeros to at least Width digits and never cuts the number; Unit 0xE9 with Width 4 gives
// "00E9".
QByteArray Hex(char16_t Unit, int Width)
{
    return QByteArray::number(Unit, 16).toUpper().rightJustified(Width, '0');
}

// A section or key name; "/" becomes "\".
QByteArray EscapedKey(const QString& Key)
{
    QByteArray Out;
    // Works on UTF-16 units, so a character above U+FFFF becomes two "%U" escapes, one for each
    // surrogate. For example, " " gives "%20" and "é" gives "%E9".
    for (const QChar Char : Key) {
        const char16_t Unit = Char.unicode();
        if (Unit == u'/')
            Out += '\\';
        else if (IsPlainKeyChar(Unit))
            Out += char(Unit);
        else if (Unit <= 0xFF)
            Out += '%' + Hex(Unit, 2);
        else
            Out += "%U" + Hex(Unit, 4);
    }
    return Out;
}

// Appends the UTF-8 bytes of the code point Code (not a surrogate).
void AppendUtf8(QByteArray& Out, char32_t Code)
{
    char Bytes[4];
    Out.append(Bytes, EncodeUtf8(Code, Bytes));
}

QByteArray EscapedValue(const QString& Value)
{
    // Indexed by Unit - 7: code 7 gives "a", 9 gives "t" and 13 gives "r".
    static constexpr char kEscapeLetters[] = "abtnvfr";  // codes 7 to 13
    // Doubling a leading "@" keeps the reader from taking the value for an "@" form;
    // UnescapedValue removes one "@" from "@@".
    const QString Text = Value.startsWith(u'@') ? u'@' + Value : Value;
    QByteArray Out = "\"";
    Out.reserve(Text.size() + 2);
    bool AfterNumber = false;  // a hexadecimal digit now would lengthen the escape before it
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const QChar Char = Text.at(At);
        const char16_t Unit = Char.unicode();
        bool Number = false;
        // A valid pair is written as one code point in four-byte UTF-8. A lone surrogate cannot be
        // encoded and falls to the "\x" branch below.
        if (Char.isHighSurrogate() && At + 1 < Text.size() && Text.at(At + 1).isLowSurrogate()) {
            AppendUtf8(Out, QChar::surrogateToUcs4(Char, Text.at(At + 1)));
            ++At;
        } else if (Unit == u'"' || Unit == u'\\') {
            Out += '\\';
            Out += char(Unit);
        } else if (Unit >= 7 && Unit <= 13) {
            Out += '\\';
            Out += kEscapeLetters[Unit - 7];
        } else if (Unit == 0) {
            Out += "\\0";
            Number = true;
        } else if (Unit < 0x20 || Char.isSurrogate() || (AfterNumber && IsHexDigit(Unit))) {
            Out += "\\x" + QByteArray::number(Unit, 16);
            Number = true;
        } else {
            AppendUtf8(Out, Unit);
        }
        AfterNumber = Number;
    }
    return Out + '"';
}

// Reverses EscapedKey: "\" becomes "/", and "%XX" or "%UXXXX" becomes one UTF-16 unit. A "%"
// without enough hexadecimal digits after it stays a literal character, along with the text that
// follows it.
QString UnescapedKey(QByteArrayView Key)
{
    QString Out;
    qsizetype At = 0;
    while (At < Key.size()) {
        const char Char = Key[At];
        if (Char == '\\') {
            Out += u'/';
            ++At;
            continue;
        }
        if (Char == '%') {
            const bool Wide = At + 1 < Key.size() && Key[At + 1] == 'U';
            const qsizetype Digits = Wide ? 4 : 2;
            const qsizetype First = At + (Wide ? 2 : 1);
            // Starts at -1 when too few characters remain, so the digit loop does not run and the
            // "%" is kept as text.
            int Unit = First + Digits <= Key.size() ? 0 : -1;
            for (qsizetype Digit = First; Unit >= 0 && Digit < First + Digits; ++Digit)
                Unit = HexValue(Key[Digit]) < 0 ? -1 : Unit * 16 + HexValue(Key[Digit]);
            if (Unit >= 0) {
                Out += QChar(char16_t(Unit));
                At = First + Digits;
                continue;
            }
        }
        // Anything else stands as it is (text in UTF-8).
        qsizetype End = At + 1;
        while (End < Key.size() && Key[End] != '\\' && Key[End] != '%')
            ++End;
        Out += QString::fromUtf8(Key.sliced(At, End - At));
        At = End;
    }
    return Out;
}

// Limit protects blanks that came from escapes or stand before the last escape; only trailing
// blanks of plain text are removed.
void ChopTrailingBlanks(QString& Text, qsizetype Limit)
{
    while (Text.size() > Limit && (Text.back() == u' ' || Text.back() == u'\t'))
        Text.chop(1);
}

// A value as QSettings reads it: quotes, escapes, and commas that make a list.
QString UnescapedValue(QByteArrayView Text)
{
    // Parts collects the list items ended by unquoted commas; Part is the item being built.
    QStringList Parts;
    QString Part;
    bool InQuotes = false;
    bool Quoted = false;  // the present part has quotes: its blanks stay
    qsizetype Limit = 0;  // blanks before this position are never chopped
    qsizetype At = 0;
    // Skips blanks at the start of an item or after a closing quote, and marks the present length
    // as the limit for chopping.
    const auto SkipBlanks = [&] {
        while (At < Text.size() && IsBlank(Text[At]))
            ++At;
        Limit = Part.size();
    };
    SkipBlanks();
    while (At < Text.size()) {
        const char Char = Text[At];
        if (Char == '\\') {
            ++At;
            if (At >= Text.size())
                break;
            const char Code = Text[At++];
            static constexpr char kCodes[] = "abfnrtv\"?'\\";
            static constexpr char kChars[] = "\a\b\f\n\r\t\v\"?'\\";
            // std::strchr would match the terminator for '\0', so that code is excluded. The
            // match's index picks the character, so "n" gives '\n'.
            if (const char* Found = Code != '\0' ? std::strchr(kCodes, Code) : nullptr) {
                Part += QChar(char16_t(kChars[Found - kCodes]));
            } else if (Code == 'x' || (Code >= '0' && Code <= '7')) {
                const int Base = Code == 'x' ? 16 : 8;
                char16_t Unit = Code == 'x' ? 0 : char16_t(Code - '0');
                bool Any = Code != 'x';
                while (At < Text.size()) {
                    const int Digit = HexValue(Text[At]);
                    if (Digit < 0 || Digit >= Base)
                        break;
                    Unit = char16_t(Unit * Base + Digit);
                    Any = true;
                    ++At;
                }
                if (Any)
                    Part += QChar(Unit);
            } else if (Code == '\r' || Code == '\n') {
                // A line break after a backslash joins the lines.
                if (At < Text.size() && (Text[At] == '\r' || Text[At] == '\n') && Text[At] != Code)
                    ++At;
            }
            // Blanks produced by an escape, such as "\t", must survive the final chop. An escape
            // letter that is not known is dropped along with its backslash.
            Limit = Part.size();
        } else if (Char == '"') {
            ++At;
            Quoted = true;
            InQuotes = !InQuotes;
            if (!InQuotes)
                SkipBlanks();
        } else if (Char == ',' && !InQuotes) {
            if (!Quoted)
                ChopTrailingBlanks(Part, Limit);
            Parts.append(Part);
            Part.clear();
            Quoted = false;
            ++At;
            SkipBlanks();
        } else {
            // A plain run ends at the next backslash, quote or comma and is decoded from UTF-8 in
            // one piece.
            qsizetype End = At + 1;
            while (End < Text.size() && Text[End] != '\\' && Text[End] != '"' && Text[End] != ',')
                ++End;
            Part += QString::fromUtf8(Text.sliced(At, End - At));
            At = End;
        }
    }
    if (!Quoted)
        ChopTrailingBlanks(Part, Limit);
    // List items are joined with ","; for example, a, b gives "a,b". The "@" forms below apply
    // only to a single item.
    if (!Parts.isEmpty()) {
        Parts.append(Part);
        return Parts.join(u',');
    }
    // "@String(x)" gives "x": the eight leading characters and the final ")" are dropped.
    if (Part.startsWith(QLatin1String("@String(")) && Part.endsWith(u')'))
        return Part.mid(8, Part.size() - 9);
    if (Part.startsWith(QLatin1String("@@")))
        return Part.mid(1);
    return Part;
}

// The next line of Text from Pos on, as QSettings finds it: line breaks inside quotes or after a
// backslash do not end it, and ";" outside quotes does (the rest is a comment). Start and End
// bound the line; Equals is the position of its first "=", or -1. False at the end of the text.
bool NextLine(QByteArrayView Text, qsizetype& Pos, qsizetype& Start, qsizetype& End, qsizetype& Equals)
{
    bool InQuotes = false;
    Equals = -1;
    Start = Pos;
    // Skips blank lines and leading whitespace before the line's text.
    while (Start < Text.size() && IsSpace(Text[Start]))
        ++Start;
    qsizetype At = Start;
    while (At < Text.size()) {
        const char Char = Text[At++];
        if (Char == '=') {
            if (Equals < 0)
                Equals = At - 1;
        } else if (Char == '\n' || Char == '\r') {
            if (!InQuotes) {
                --At;
                break;
            }
        } else if (Char == '\\') {
            if (At < Text.size()) {
                const char Next = Text[At++];
                if (At < Text.size() && ((Next == '\n' && Text[At] == '\r') || (Next == '\r' && Text[At] == '\n')))
                    ++At;
            }
        } else if (Char == '"') {
            InQuotes = !InQuotes;
        } else if (Char == ';') {
            // ";" as the line's first character begins a comment. The scan skips to the next text
            // and goes on there in the same call, so several comment lines in a row are passed
            // over.
            if (At == Start + 1) {
                // A comment line.
                while (At < Text.size() && Text[At] != '\n' && Text[At] != '\r')
                    ++At;
                while (At < Text.size() && IsSpace(Text[At]))
                    ++At;
                Start = At;
                Equals = -1;
            } else if (!InQuotes) {
                --At;
                break;
            }
        }
    }
    // A comment after the line's text is a comment line of the next call.
    Pos = At;
    End = At;
    // False once only whitespace or comments remain.
    return End > Start;
}

}  // namespace

QByteArray RegistryText(const TRegistryValues& Values)
{
    // The keys without "/" first, then each section in the order of the keys.
    QList<QString> Sections;
    QMap<QString, QList<std::pair<QString, QString>>> Keys;
    for (auto Item = Values.cbegin(); Item != Values.cend(); ++Item) {
        // Only the first "/" splits the path, so "a/b/c" goes in section "a" with key "b/c",
        // written "b\c".
        const qsizetype Slash = Item.key().indexOf(u'/');
        const QString Section = Slash < 0 ? QString() : Item.key().left(Slash);
        if (!Keys.contains(Section))
            Sections.append(Section);
        Keys[Section].append({Slash < 0 ? Item.key() : Item.key().mid(Slash + 1), Item.value()});
    }
    // The keys without a section move to the front, whatever their place in the map's order.
    if (Keys.contains(QString())) {
        Sections.removeAll(QString());
        Sections.prepend(QString());
    }
    QByteArray Out;
    for (const QString& Section : Sections) {
        if (!Out.isEmpty())
            Out += '\n';
        if (Section.isEmpty())
            Out += "[General]\n";
        else if (Section.compare(kGeneral, Qt::CaseInsensitive) == 0)
            Out += "[%" + EscapedKey(Section) + "]\n";
        else
            Out += '[' + EscapedKey(Section) + "]\n";
        for (const auto& [Key, Value] : Keys[Section])
            Out += EscapedKey(Key) + '=' + EscapedValue(Value) + '\n';
    }
    return Out;
}

TRegistryValues ParseRegistryText(QByteArrayView Text)
{
    TRegistryValues Values;
    QString Section;  // with its "/", empty in "[General]"
    qsizetype Pos = 0, Start = 0, End = 0, Equals = -1;
    while (NextLine(Text, Pos, Start, End, Equals)) {
        const QByteArrayView Line = Text.sliced(Start, End - Start);
        // Line is never empty here, because NextLine returns true only when End > Start. A line
        // without "]" takes the rest of the line as its name.
        if (Line.front() == '[') {
            const qsizetype Close = Line.indexOf(']');
            QByteArrayView Name = Line.sliced(1, (Close < 0 ? Line.size() : Close) - 1).trimmed();
            if (Name.compare(QByteArrayView("general"), Qt::CaseInsensitive) == 0) {
                Section.clear();
                continue;
            }
            // "%General" keeps its letters as written, without unescaping.
            if (Name.size() == 8 && Name.front() == '%' && Name.sliced(1).compare(QByteArrayView("general"), Qt::CaseInsensitive) == 0)
                Section = QString::fromLatin1(Name.sliced(1)) + u'/';
            else
                Section = UnescapedKey(Name) + u'/';
            continue;
        }
        if (Equals < 0)
            continue;
        // The key is the trimmed text before the line's first "=", and the value is everything
        // after that "=".
        const QByteArrayView Key = Text.sliced(Start, Equals - Start).trimmed();
        if (Key.isEmpty())
            continue;
        // insert replaces an existing entry, so of two equal keys the later one counts.
        Values.insert(Section + UnescapedKey(Key), UnescapedValue(Text.sliced(Equals + 1, End - Equals - 1)));
    }
    return Values;
}
