/*
 * Converts string lists to and from three text forms: lines split on CR, LF or CR LF and joined
 * with CR LF, comma text with double-quoted items, and the bytes of a text file decoded by their
 * byte-order mark. SplitTextLines and JoinTextLines are each other's inverse for lines without
 * breaks. SetCommaText reads what GetCommaText writes. The helpers in the anonymous namespace hold
 * the character tests and the UTF-16 decoding.
 */
#include "foundation/StringListText.h"

#include "foundation/AnsiCodePage.h"

namespace {

// Blanks for comma text are U+0001..U+0020; NUL is not one, since SetCommaText has already cut the
// text at its first NUL.
bool IsBlank(QChar Char)
{
    return Char.unicode() >= 1 && Char.unicode() <= 0x20;
}

// An empty item needs no quotes here, so GetCommaText writes it as nothing between two commas.
bool NeedsQuotes(const QString& Item)
{
    for (const QChar Char : Item) {
        if (Char.unicode() <= 0x20 || Char == QLatin1Char('"') || Char == QLatin1Char(','))
            return true;
    }
    return false;
}

QString Utf16FromBytes(const QByteArray& Bytes, qsizetype Start, bool BigEndian)
{
    QString Result;
    Result.reserve((Bytes.size() - Start) / 2);
    // Index + 1 < size stops before an odd last byte, which is dropped; each pair of bytes becomes
    // one UTF-16 unit, and surrogate pairs pass through as two units.
    for (qsizetype Index = Start; Index + 1 < Bytes.size(); Index += 2) {
        const auto First = static_cast<unsigned char>(Bytes.at(Index));
        const auto Second = static_cast<unsigned char>(Bytes.at(Index + 1));
        Result.append(QChar(BigEndian ? (First << 8 | Second) : (Second << 8 | First)));
    }
    return Result;
}

}  // namespace

QStringList SplitTextLines(const QString& Text)
{
    QStringList Lines;
    const qsizetype Size = Text.size();
    qsizetype Start = 0;
    while (Start < Size) {
        qsizetype End = Start;
        while (End < Size && Text.at(End) != QLatin1Char('\r') && Text.at(End) != QLatin1Char('\n'))
            ++End;
        Lines.append(Text.mid(Start, End - Start));
        // CR LF counts as one break, while a lone CR or LF is one break each: "a\r\nb\n" gives
        // "a", "b", and "a\n\nb" gives "a", "", "b".
        if (End + 1 < Size && Text.at(End) == QLatin1Char('\r')
            && Text.at(End + 1) == QLatin1Char('\n'))
            ++End;
        // A break that is the text's last character brings Start to Size, so no empty line follows
        // it.
        Start = End + 1;
    }
    return Lines;
}

QString JoinTextLines(const QStringList& Lines)
{
    QString Result;
    for (const QString& Line : Lines) {
        Result += Line;
        Result += QStringLiteral("\r\n");
    }
    return Result;
}

QString GetCommaText(const QStringList& List)
{
    // Without this, a single empty item would give an empty text, which SetCommaText reads back as
    // no items at all.
    if (List.size() == 1 && List.first().isEmpty())
        return QStringLiteral("\"\"");
    QString Result;
    for (qsizetype Index = 0; Index < List.size(); ++Index) {
        if (Index > 0)
            Result += QLatin1Char(',');
        const QString& Item = List.at(Index);
        if (NeedsQuotes(Item)) {
            QString Quoted = Item;
            Quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            Result += QLatin1Char('"') + Quoted + QLatin1Char('"');
        } else {
            Result += Item;
        }
    }
    return Result;
}

void SetCommaText(QStringList& List, const QString& Text)
{
    List.clear();
    // The text ends at a NUL character.
    const qsizetype Nul = Text.indexOf(QChar(0));
    const qsizetype Size = Nul < 0 ? Text.size() : Nul;
    qsizetype Pos = 0;
    auto SkipBlanks = [&] {
        while (Pos < Size && IsBlank(Text.at(Pos)))
            ++Pos;
    };
    SkipBlanks();
    while (Pos < Size) {
        QString Item;
        if (Text.at(Pos) == QLatin1Char('"')) {
            ++Pos;
            // An unclosed quote takes the rest of the text as the item.
            while (Pos < Size) {
                if (Text.at(Pos) == QLatin1Char('"')) {
                    if (Pos + 1 < Size && Text.at(Pos + 1) == QLatin1Char('"')) {
                        Item += QLatin1Char('"');
                        Pos += 2;
                        continue;
                    }
                    ++Pos;
                    break;
                }
                Item += Text.at(Pos++);
            }
        } else {
            const qsizetype Start = Pos;
            // An unquoted item ends at a blank or a comma, so "a b" gives two items.
            while (Pos < Size && Text.at(Pos).unicode() > 0x20 && Text.at(Pos) != QLatin1Char(','))
                ++Pos;
            Item = Text.mid(Start, Pos - Start);
        }
        List.append(Item);
        SkipBlanks();
        if (Pos < Size && Text.at(Pos) == QLatin1Char(',')) {
            // Only a comma that is the text's last character adds an empty item: 'a,"b""c",' gives
            // a, b"c and an empty item, but "a, " with a blank after the comma gives only a.
            if (Pos + 1 == Size)
                List.append(QString());
            ++Pos;
            SkipBlanks();
        }
    }
}

QString DecodeTextFileBytes(const QByteArray& Bytes)
{
    // The byte-order mark is skipped: three bytes for UTF-8, two for either UTF-16.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
    if (Bytes.startsWith("\xFF\xFE"))
        return Utf16FromBytes(Bytes, 2, false);
    if (Bytes.startsWith("\xFE\xFF"))
        return Utf16FromBytes(Bytes, 2, true);
    return AnsiDecode(Bytes);
}
