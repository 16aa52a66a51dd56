/*
 * Finds, reads and writes name=value entries of a string list in place; ListValue and SetListValue
 * both find the entry through ListIndexOfName, so only the first entry of a name is ever read or
 * changed.
 */
#include "data/IdaNameValues.h"

#include "foundation/TextRules.h"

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
    // The value is everything after the first "=", so "a=b=c" gives "b=c".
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
