/*
 * Writes a string list as one comma-separated line, quoting entries where needed, and reads such a
 * line back. It also looks up, replaces or removes name=value entries by a name compared without
 * regard to letter case.
 */
#include "data/IdaCommaText.h"

#include "foundation/TextRules.h"

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

bool IsBlank(QChar Char)
{
    // Covers every code point up to and including the space, so control characters count as blanks
    // both when deciding on quotes and when splitting.
    return Char.unicode() <= 0x20;
}

bool NeedsQuotes(const QString& Entry)
{
    for (const QChar Char : Entry)
        if (IsBlank(Char) || Char == kQuote || Char == kComma)
            return true;
    return false;
}

void SkipBlanks(const QString& Text, qsizetype& Pos)
{
    while (Pos < Text.size() && IsBlank(Text[Pos]))
        ++Pos;
}

// Reads a quoted entry starting at the opening quote; Pos ends after the closing quote.
QString ReadQuoted(const QString& Text, qsizetype& Pos)
{
    QString Entry;
    ++Pos;
    while (Pos < Text.size()) {
        const QChar Char = Text[Pos++];
        if (Char != kQuote) {
            Entry.append(Char);
            continue;
        }
        // A quote followed by another quote stands for one quote, and any other quote closes the
        // entry. With no closing quote the loop stops at the end of the text and keeps the rest.
        if (Pos < Text.size() && Text[Pos] == kQuote) {
            Entry.append(kQuote);
            ++Pos;
            continue;
        }
        break;
    }
    return Entry;
}

}  // namespace

QString ListToCommaText(const QStringList& List)
{
    // Without this, a list of one empty entry would be written as the empty text, which reads back
    // as an empty list. Written as "", it reads back as one empty entry.
    if (List.size() == 1 && List.front().isEmpty())
        return QStringLiteral("\"\"");
    QString Result;
    for (qsizetype I = 0; I < List.size(); ++I) {
        if (I > 0)
            Result.append(kComma);
        const QString& Entry = List[I];
        if (NeedsQuotes(Entry)) {
            QString Doubled = Entry;
            Doubled.replace(kQuote, QStringLiteral("\"\""));
            Result.append(kQuote).append(Doubled).append(kQuote);
        } else {
            Result.append(Entry);
        }
    }
    return Result;
}

QStringList CommaTextToList(const QString& Text)
{
    QStringList List;
    qsizetype Pos = 0;
    SkipBlanks(Text, Pos);
    while (Pos < Text.size()) {
        if (Text[Pos] == kQuote) {
            List.append(ReadQuoted(Text, Pos));
        } else {
            const qsizetype Start = Pos;
            // An unquoted entry ends at a blank or a comma. So "a b" gives two entries, and "a,,b"
            // gives "a", an empty entry and "b".
            while (Pos < Text.size() && !IsBlank(Text[Pos]) && Text[Pos] != kComma)
                ++Pos;
            List.append(Text.mid(Start, Pos - Start));
        }
        SkipBlanks(Text, Pos);
        if (Pos < Text.size() && Text[Pos] == kComma) {
            // Only a comma that is the last character of the text adds the empty entry. "a, " with
            // a trailing blank gives just "a".
            if (Pos + 1 == Text.size())
                List.append(QString());
            ++Pos;
            SkipBlanks(Text, Pos);
        }
    }
    return List;
}

int ListIndexOfName(const QStringList& List, const QString& Name)
{
    for (qsizetype I = 0; I < List.size(); ++I) {
        const qsizetype Equal = List[I].indexOf(QLatin1Char('='));
        if (Equal >= 0 && AnsiSameText(List[I].left(Equal), Name))
            return static_cast<int>(I);
    }
    return -1;
}

QString ListValue(const QStringList& List, const QString& Name)
{
    const int Index = ListIndexOfName(List, Name);
    if (Index < 0)
        return QString();
    const QString& Entry = List[Index];
    // The value is everything after the first "=", so "Path=a=b" gives "a=b".
    return Entry.mid(Entry.indexOf(QLatin1Char('=')) + 1);
}

void SetListValue(QStringList& List, const QString& Name, const QString& Value)
{
    const int Index = ListIndexOfName(List, Name);
    if (Value.isEmpty()) {
        if (Index >= 0)
            List.removeAt(Index);
        return;
    }
    const QString Entry = Name + QLatin1Char('=') + Value;
    if (Index >= 0)
        List[Index] = Entry;
    else
        List.append(Entry);
}
