/*
 * Implements the 1-based searches, separator-delimited token lists and HTML entity conversion that
 * the header describes. Each token function splits the text anew through Tokens, which returns
 * views into the caller's string, so those views live only as long as that string. LastPos and
 * PosFrom convert Qt's 0-based index, which is -1 when nothing is found, to the 1-based result by
 * adding one, so "not found" becomes 0. HtmlEncode and HtmlDecode return their argument unchanged
 * when it needs no work.
 */
#include "foundation/Tokens.h"

#include "foundation/TextRules.h"

#include <QStringView>

#include <vector>

namespace {

// The text up to its first character U+0000.
QStringView UpToNul(const QString& Text)
{
    // A missing U+0000 gives -1, so the whole text is kept.
    const qsizetype Nul = Text.indexOf(QChar(0));
    return Nul < 0 ? QStringView(Text) : QStringView(Text).left(Nul);
}

// Cuts S at each Sep from the left. "a;b;" gives "a" and then "b", and the empty rest ends the
// loop, so no empty last token is added. ";a" gives "" and "a". An empty Sep gives -1 at once, so
// the whole text is one token.
std::vector<QStringView> Tokens(const QString& S, const QString& Sep)
{
    std::vector<QStringView> Result;
    QStringView Rest(S);
    while (!Rest.isEmpty()) {
        const qsizetype Next = Sep.isEmpty() ? -1 : Rest.indexOf(Sep);
        if (Next < 0) {
            Result.push_back(Rest);
            break;
        }
        Result.push_back(Rest.left(Next));
        // Skips the separator itself, so a separator of several characters is consumed whole.
        Rest = Rest.mid(Next + Sep.size());
    }
    return Result;
}

}  // namespace

int LastPos(const QString& SubStr, const QString& S)
{
    const QStringView Sub = UpToNul(SubStr);
    if (Sub.isEmpty())
        return 0;
    // lastIndexOf is 0-based and -1 on no match, so adding one gives the 1-based result. For
    // example, "ab" in "xabab" is found at index 3 and gives 4.
    return static_cast<int>(UpToNul(S).lastIndexOf(Sub) + 1);
}

int PosFrom(const QString& SubStr, const QString& S, int Start)
{
    const QStringView Sub = UpToNul(SubStr);
    // A Start just past the end is still searched and finds nothing, which gives 0.
    if (Sub.isEmpty() || Start > S.size())
        return 0;
    // Start 3 searches from index 2; a Start of 0 or below searches from the beginning.
    return static_cast<int>(UpToNul(S).indexOf(Sub, Start < 1 ? 0 : Start - 1) + 1);
}

QString JoinStr(const QString& A, const QString& B, const QString& Sep)
{
    if (A.isEmpty() || B.isEmpty())
        return A + B;
    return A + Sep + B;
}

int TokenCount(const QString& S, const QString& Sep)
{
    return static_cast<int>(Tokens(S, Sep).size());
}

QString GetToken(const QString& S, int Index, const QString& Sep)
{
    const std::vector<QStringView> List = Tokens(S, Sep);
    // A negative Index is rejected before the cast to size_t, so it cannot wrap to a huge
    // position.
    if (Index < 0 || static_cast<std::size_t>(Index) >= List.size())
        return QString();
    return List[static_cast<std::size_t>(Index)].toString();
}

QString DeleteToken(const QString& S, int Index, const QString& Sep)
{
    const std::vector<QStringView> List = Tokens(S, Sep);
    QString Result;
    bool First = true;
    for (std::size_t Position = 0; Position < List.size(); ++Position) {
        // The Index >= 0 test keeps a negative Index, whose cast could wrap, from ever matching a
        // position, so then every token is kept.
        if (static_cast<std::size_t>(Index) == Position && Index >= 0)
            continue;
        if (!First)
            Result += Sep;
        Result += List[Position];
        First = false;
    }
    return Result;
}

bool TokenExists(const QString& Token, const QString& S, const QString& Sep)
{
    for (const QStringView Item : Tokens(S, Sep)) {
        // Stops at the first token that compares equal; an empty S has no tokens and gives false.
        if (AnsiSameText(Token, Item.toString()))
            return true;
    }
    return false;
}

QString HtmlEncode(const QString& Text)
{
    qsizetype Plain = 0;
    // Counts the leading run that needs no escaping, so unchanged text returns without building a
    // new string.
    for (const QChar Unit : Text) {
        const char16_t Code = Unit.unicode();
        if (Code < 32 || Code == '"' || Code == '&' || Code == '<' || Code == '>')
            break;
        ++Plain;
    }
    if (Plain == Text.size())
        return Text;
    QString Result;
    Result.reserve(Text.size() + 16);
    // For example, "a<b" copies "a", then the loop appends "&lt;" and "b".
    Result.append(QStringView(Text).left(Plain));
    for (qsizetype Index = Plain; Index < Text.size(); ++Index) {
        const char16_t Code = Text.at(Index).unicode();
        switch (Code) {
        case '"':
            Result += QLatin1String("&quot;");
            break;
        case '&':
            Result += QLatin1String("&amp;");
            break;
        case '<':
            Result += QLatin1String("&lt;");
            break;
        case '>':
            Result += QLatin1String("&gt;");
            break;
        default:
            if (Code < 32)
                Result += QLatin1String("&#") + QString::number(Code) + QLatin1Char(';');
            else
                Result += QChar(Code);
        }
    }
    return Result;
}

QString HtmlDecode(const QString& Text)
{
    qsizetype Amp = Text.indexOf(QLatin1Char('&'));
    if (Amp < 0)
        return Text;
    QString Result;
    Result.reserve(Text.size());
    qsizetype Position = 0;
    while (Amp >= 0) {
        const qsizetype Semicolon = Text.indexOf(QLatin1Char(';'), Amp);
        if (Semicolon < 0)
            break;
        Result.append(QStringView(Text).mid(Position, Amp - Position));
        const QStringView Entity = QStringView(Text).mid(Amp, Semicolon - Amp + 1);
        if (Entity == QLatin1String("&nbsp;"))
            Result += QLatin1Char(' ');
        else if (Entity == QLatin1String("&lt;"))
            Result += QLatin1Char('<');
        else if (Entity == QLatin1String("&gt;"))
            Result += QLatin1Char('>');
        else if (Entity == QLatin1String("&quot;"))
            Result += QLatin1Char('"');
        else if (Entity == QLatin1String("&amp;"))
            Result += QLatin1Char('&');
        else if (Entity.startsWith(QLatin1String("&#"))) {
            std::int32_t Code = 0;
            // The digits lie between "&#" and ";", so "&#65;" parses 65 and gives 'A'.
            if (!ParseInt(Entity.mid(2, Entity.size() - 3).toString(), Code))
                Code = 0;
            Result += QChar(static_cast<char16_t>(Code & 0xFFFF));
        } else {
            // An unknown entity keeps its name and ';' but loses the '&', so "&foo;" becomes
            // "@foo;".
            Result += QLatin1Char('@');
            Result.append(Entity.mid(1));
        }
        Position = Semicolon + 1;
        // Searching continues after the entity, so a decoded '&' from "&amp;" is never read as the
        // start of a new entity.
        Amp = Text.indexOf(QLatin1Char('&'), Position);
    }
    Result.append(QStringView(Text).mid(Position));
    return Result;
}
