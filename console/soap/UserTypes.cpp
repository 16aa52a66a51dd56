/*
 * Builds a display name from the four parts of TUserName and splits a display name back into them
 * word by word. The trailing full stop or comma of each word decides whether it is a title or the
 * surname.
 */
#include "console/soap/UserTypes.h"

#include "foundation/TextRules.h"

#include <QStringList>

namespace {

void AppendWord(QString& Target, const QString& Word)
{
    // Joins with a single blank, so an empty Target never gets a leading blank.
    Target = Target.isEmpty() ? Word : Target + u' ' + Word;
}

bool IsTitleEnd(const QString& Word)
{
    return Word.endsWith(u'.') || Word.endsWith(QStringLiteral(".,"));
}

}  // namespace

QString TUserName::FullName() const
{
    QString Result = Prefix;
    for (const QString* Part : {&First, &Last})
        if (!Part->isEmpty())
            AppendWord(Result, *Part);
    // The ", " is added only when something comes before Suffix: Last "Novák" with Suffix "Ph.D."
    // gives "Novák, Ph.D.".
    if (!Suffix.isEmpty())
        Result = Result.isEmpty() ? Suffix : Result + QStringLiteral(", ") + Suffix;
    return Result;
}

void TUserName::Decompose(const QString& Text)
{
    QString Rest = Text;
    const qsizetype Open = Rest.indexOf(u'(');
    if (Open >= 0) {
        // Close is searched from the start of the text, so a ")" that comes before the "(" leaves
        // the text unchanged.
        const qsizetype Close = Rest.indexOf(u')');
        if (Close >= Open)
            Rest.remove(Open, Close - Open + 1);
    }
    QStringList Words;
    for (const QString& Piece : TrimText(Rest).split(u' ')) {
        const QString Word = TrimText(Piece);
        if (!Word.isEmpty())
            Words.append(Word);
    }
    // Example: "Jan Novák Ph.D." gives First "Jan". "Novák" becomes Last because the next word is
    // the last one and ends with ".". "Ph.D." becomes Suffix.
    Clear();
    for (qsizetype Index = 0; Index < Words.size(); ++Index) {
        const QString& Word = Words[Index];
        if (Word.endsWith(u'.')) {
            AppendWord(First.isEmpty() && Last.isEmpty() ? Prefix : Suffix, Word);
        } else if (Word.endsWith(u',')) {
            if (!Last.isEmpty())
                AppendWord(Suffix, Word);
            else
                Last = Word.left(Word.indexOf(u','));
        } else if (Index == Words.size() - 1
            || (Index == Words.size() - 2 && IsTitleEnd(Words[Index + 1]))) {
            if (Last.isEmpty())
                Last = Word;
            else
                Suffix = Word;
        } else {
            AppendWord(First, Word);
        }
    }
}

void TUserName::Clear()
{
    Prefix.clear();
    First.clear();
    Last.clear();
    Suffix.clear();
}
