/*
 * Turns the text of a record filter into a SQLite WHERE fragment with bound values, and supplies
 * the LIKE matching that fragment calls. NxTokenize splits the text into tokens; comments and
 * backtick or bracket quoting are read only when Statement is set. TParser builds a tree of TNode
 * conditions from the tokens and resolves field names through the dictionary. TEmitter walks the
 * tree, writing SQL into the condition and moving every literal into its bind list.
 * NxRegisterFunctions installs nx_like, nx_ci and a replacement of SQLite's like on a connection.
 */
#include "platform/nexus/NxFilter.h"

#include "foundation/DateTime.h"

#include <QDate>
#include <QRegularExpression>

#include <sqlite3.h>
#include <unicode/uchar.h>

#include <cmath>
#include <optional>

namespace {

// Caps the parser's recursion, so a long run of "(" or NOT ends in a syntax error instead of ever
// deeper calls.
constexpr int kMaxDepth = 100;  // nesting of parentheses and NOT in a filter
// A Unicode noncharacter, not expected in stored text. nx_ci puts it in front of a pattern, and
// Like strips it off again and ignores letter case.
constexpr char16_t kIgnoreCaseMark = 0xFDD0;  // leads a LIKE pattern that ignores letter case
// Subtracting it from QDate::toJulianDay makes the first day of year 1 day 1. For example, Julian
// day 2451545 becomes 730120.
constexpr qint64 kFirstJulianDay = 1721425;  // the Julian day before 1 January 0001

TnxResult SyntaxError(const QString& What, int Position)
{
    // Positions are counted from 1 in messages: an error at index 0 reads "at position 1".
    return {nxeSqlSyntax, QStringLiteral("%1 at position %2.").arg(What).arg(Position + 1)};
}

bool IsWordStart(QChar Char)
{
    return Char.isLetter() || Char == u'_';
}

bool IsWordPart(QChar Char)
{
    // A "$" may continue a word but cannot start one, so "a$b" is one word while "$x" is a
    // parameter.
    return Char.isLetterOrNumber() || Char == u'_' || Char == u'$';
}

// Reads a quoted item that ends with Close, a doubled Close standing for one; false when the
// text ends first.
bool ReadQuoted(const QString& Text, int& Position, QChar Close, QString& Value)
{
    // Skips the opening quote. On success Position ends just past the closing quote, so 'it''s'
    // yields the value it's.
    ++Position;
    while (Position < Text.size()) {
        if (Text[Position] == Close) {
            if (Position + 1 < Text.size() && Text[Position + 1] == Close) {
                Value += Close;
                Position += 2;
                continue;
            }
            ++Position;
            return true;
        }
        Value += Text[Position++];
    }
    return false;
}

}  // namespace

// On success, a final token with empty text and the default kind marks the end of the text. On
// error, Tokens keeps the tokens read before it.
TnxResult NxTokenize(const QString& Text, bool Statement, std::vector<TnxToken>& Tokens)
{
    Tokens.clear();
    int Position = 0;
    const int Size = int(Text.size());
    // Returns a null QChar past the end, which is neither space, digit nor letter, so lookahead
    // needs no bounds checks.
    auto At
        = [&](int Offset) { return Position + Offset < Size ? Text[Position + Offset] : QChar(); };
    while (true) {
        while (Position < Size && Text[Position].isSpace())
            ++Position;
        // Comments are recognised only in statements. In a filter, "--" is two minus symbols.
        if (Statement && At(0) == u'-' && At(1) == u'-') {
            while (Position < Size && Text[Position] != u'\n')
                ++Position;
            continue;
        }
        if (Statement && At(0) == u'/' && At(1) == u'*') {
            const int Close = int(Text.indexOf(QLatin1String("*/"), Position + 2));
            if (Close < 0)
                return SyntaxError(QStringLiteral("Unterminated comment"), Position);
            Position = Close + 2;
            continue;
        }
        TnxToken Token;
        Token.Start = Position;
        if (Position >= Size) {
            Token.End = Position;
            Tokens.push_back(Token);
            return {};
        }
        const QChar Char = Text[Position];
        if (Char == u'\'') {
            Token.Kind = nxtkString;
            if (!ReadQuoted(Text, Position, u'\'', Token.Text))
                return SyntaxError(QStringLiteral("Unterminated string"), Token.Start);
        } else if (Char == u'"' || (Statement && (Char == u'`' || Char == u'['))) {
            Token.Kind = nxtkQuotedName;
            const QChar Close = Char == u'[' ? QChar(u']') : Char;
            if (!ReadQuoted(Text, Position, Close, Token.Text))
                return SyntaxError(QStringLiteral("Unterminated name"), Token.Start);
        } else if (Char.isDigit() || (Char == u'.' && At(1).isDigit())) {
            Token.Kind = nxtkNumber;
            while (At(0).isDigit())
                ++Position;
            if (At(0) == u'.') {
                ++Position;
                while (At(0).isDigit())
                    ++Position;
            }
            // The exponent is taken only if a digit follows the e, directly or after a sign. In
            // "2e" the e is not consumed and is then caught as a malformed number.
            if ((At(0) == u'e' || At(0) == u'E')
                && (At(1).isDigit() || ((At(1) == u'+' || At(1) == u'-') && At(2).isDigit()))) {
                Position += 2;
                while (At(0).isDigit())
                    ++Position;
            }
            // A number that runs into a letter, "_" or "$", such as "12abc" or "1e5x", is refused
            // instead of being split in two.
            if (IsWordPart(At(0)))
                return SyntaxError(QStringLiteral("Malformed number"), Token.Start);
            Token.Text = Text.mid(Token.Start, Position - Token.Start);
        } else if (IsWordStart(Char)) {
            Token.Kind = nxtkWord;
            while (IsWordPart(At(0)))
                ++Position;
            Token.Text = Text.mid(Token.Start, Position - Token.Start);
        } else if (Char == u'?'
            || ((Char == u':' || Char == u'@' || Char == u'$') && IsWordPart(At(1)))) {
            // A parameter is "?" on its own, or ":", "@" or "$" followed by a word character. A
            // lone ":" is not in the symbol table and fails.
            Token.Kind = nxtkParameter;
            ++Position;
            while (IsWordPart(At(0)))
                ++Position;
            Token.Text = Text.mid(Token.Start, Position - Token.Start);
        } else {
            // The two-character symbols are listed first, so "<=" is not read as "<" followed by
            // "=".
            static const char* const kSymbols[] = {"<>", "!=", "<=", ">=", "==", "||", "<<", ">>",
                "(", ")", ",", ";", ".", "=", "<", ">", "+", "-", "*", "/", "%", "&", "|", "~"};
            for (const char* Symbol : kSymbols) {
                const QLatin1String Candidate(Symbol);
                if (QStringView(Text).mid(Position).startsWith(Candidate)) {
                    Token.Kind = nxtkSymbol;
                    Token.Text = Candidate;
                    Position += int(Candidate.size());
                    break;
                }
            }
            if (Token.Kind != nxtkSymbol)
                return SyntaxError(
                    QStringLiteral("Unexpected character \"%1\"").arg(Char), Token.Start);
        }
        Token.End = Position;
        Tokens.push_back(std::move(Token));
    }
}

bool NxDateLiteralValue(
    TnxDateLiteral Kind, const QString& Text, TnxFieldType Target, TnxValue& Value)
{
    // A four-digit year, then month and day of one or two digits. An optional time follows after a
    // space or "T", with optional seconds and up to three digits of fraction; surrounding blanks
    // are allowed.
    static const QRegularExpression DateTime(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?\s*$)"));
    static const QRegularExpression TimeOnly(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?\s*$)"));
    qint64 Days = 0;
    int First = 1;  // the group of the hours
    QRegularExpressionMatch Match;
    if (Kind == nxdlTime) {
        Match = TimeOnly.match(Text);
        if (!Match.hasMatch())
            return false;
    } else {
        Match = DateTime.match(Text);
        if (!Match.hasMatch())
            return false;
        const QDate Date(
            Match.captured(1).toInt(), Match.captured(2).toInt(), Match.captured(3).toInt());
        if (!Date.isValid())
            return false;
        // The day count is taken only for DATE and TIMESTAMP literals; a TIME literal keeps Days
        // at 0.
        Days = Date.toJulianDay() - kFirstJulianDay;
        First = 4;
    }
    const int Hours = Match.captured(First).toInt();
    const int Minutes = Match.captured(First + 1).toInt();
    const int Seconds = Match.captured(First + 2).toInt();
    const QString Fraction = Match.captured(First + 3);
    // The fraction is padded on the right, so ".5" is 500 ms and ".25" is 250 ms.
    const int Milliseconds = Fraction.isEmpty() ? 0 : Fraction.leftJustified(3, u'0').toInt();
    // QDate has already checked month and day; here hours, minutes and seconds are checked, so
    // "24:00" is refused.
    if (Hours > 23 || Minutes > 59 || Seconds > 59)
        return false;
    // Example: 1:02:03.5 gives ((1*60+2)*60+3)*1000+500 = 3723500 milliseconds.
    const qint64 DayMs = ((qint64(Hours) * 60 + Minutes) * 60 + Seconds) * 1000 + Milliseconds;
    // The target type picks the unit. A Date target gets days (unless the literal is a TIME), a
    // Time target or any TIME literal gets milliseconds into the day, and every other target gets
    // Days times kMillisecondsPerDay plus the time of day, as a double.
    if (Target == nxtDate && Kind != nxdlTime)
        Value = Days;
    else if (Target == nxtTime || Kind == nxdlTime)
        Value = DayMs;
    else
        Value = double(Days) * kMillisecondsPerDay + double(DayMs);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Filters

namespace {

// One side of a condition: a field number, a literal value, or NULL. It can also be a date
// literal, kept as text until the type of the field it is compared with is known.
struct TOperand
{
    enum TKind : quint8 { okField, okValue, okDate, okNull };
    TKind Kind = okValue;
    int FieldNo = -1;
    TnxValue Value;
    bool Boolean = false;  // TRUE or FALSE
    TnxDateLiteral DateKind = nxdlTimestamp;
    QString DateText;
    // Where the operand's token starts in the filter text.
    int Position = 0;
};

// A node of the filter tree. OR and AND nodes hold Children; NOT holds one child; the rest hold
// Operands. Negated serves NOT LIKE, NOT BETWEEN, NOT IN and IS NOT NULL.
struct TNode
{
    enum TKind : quint8 {
        nkOr,
        nkAnd,
        nkNot,
        nkTrue,
        nkFalse,
        nkBooleanField,
        nkCompare,
        nkLike,
        nkIsNull,
        nkBetween,
        nkIn,
    };
    TKind Kind = nkTrue;
    std::vector<TNode> Children;
    std::vector<TOperand> Operands;  // compared operands; for LIKE: text, pattern, escape
    QByteArray Operator;
    bool Negated = false;
    bool IgnoreCase = false;
};

// A recursive-descent parser. OR binds loosest, then AND, then NOT, then a single comparison or a
// parenthesised group. It reads FTokens by index; the first error is kept in FError while every
// level returns false.
class TParser
{
public:
    TParser(const std::vector<TnxToken>& Tokens, const TnxDataDictionary& Dictionary)
        : FTokens(Tokens)
        , FDictionary(Dictionary)
    {
    }

    TnxResult Parse(TNode& Root)
    {
        if (!ParseOr(Root))
            return FError;
        // Anything left over after a complete condition, such as a stray ")", is an error.
        if (Current().Kind != nxtkEnd) {
            return SyntaxError(
                QStringLiteral("Unexpected \"%1\"").arg(Current().Text), Current().Start);
        }
        return {};
    }

private:
    const TnxToken& Current() const { return FTokens[FIndex]; }
    const TnxToken& Peek(size_t Ahead) const
    {
        // Clamps to the final end token, so looking past the end reads that token.
        return FTokens[std::min(FIndex + Ahead, FTokens.size() - 1)];
    }
    bool IsWord(const TnxToken& Token, const char* Word) const
    {
        return Token.Kind == nxtkWord
            && Token.Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const TnxToken& Token, const char* Symbol) const
    {
        return Token.Kind == nxtkSymbol && Token.Text == QLatin1String(Symbol);
    }
    bool AcceptWord(const char* Word)
    {
        if (!IsWord(Current(), Word))
            return false;
        ++FIndex;
        return true;
    }
    // Keeps only the first error, so the exact message from the innermost failure is the one
    // reported.
    bool Fail(const TnxResult& Error)
    {
        if (FError.Ok())
            FError = Error;
        return false;
    }
    bool Expected(const QString& What)
    {
        const TnxToken& Token = Current();
        const QString Found
            = Token.Kind == nxtkEnd ? QStringLiteral("the end") : u'"' + Token.Text + u'"';
        Fail(SyntaxError(What + QStringLiteral(" expected, found ") + Found, Token.Start));
        return false;
    }

    // Parses one Part and, while Separator follows, adds each further Part to one flat node of
    // Kind. Example: "a=1 OR b=2 OR c=3" gives one nkOr node with three children, while "a=1"
    // alone makes no OR or AND node at all.
    bool ParseList(
        TNode& Node, TNode::TKind Kind, const char* Separator, bool (TParser::*Part)(TNode&))
    {
        TNode First;
        if (!(this->*Part)(First))
            return false;
        if (!IsWord(Current(), Separator)) {
            Node = std::move(First);
            return true;
        }
        Node = TNode();
        Node.Kind = Kind;
        Node.Children.push_back(std::move(First));
        while (AcceptWord(Separator)) {
            TNode Next;
            if (!(this->*Part)(Next))
                return false;
            Node.Children.push_back(std::move(Next));
        }
        return true;
    }

    bool ParseOr(TNode& Node) { return ParseList(Node, TNode::nkOr, "OR", &TParser::ParseAnd); }
    bool ParseAnd(TNode& Node) { return ParseList(Node, TNode::nkAnd, "AND", &TParser::ParseNot); }

    // Counts nesting depth; going past kMaxDepth fails. A successful caller lowers FDepth again.
    bool Deeper()
    {
        if (++FDepth > kMaxDepth)
            return Fail(SyntaxError(QStringLiteral("Too deeply nested"), Current().Start));
        return true;
    }

    bool ParseNot(TNode& Node)
    {
        // A leading NOT negates a whole condition and may repeat, as in "NOT NOT a=1". A NOT after
        // an operand is handled in ParsePrimary instead.
        if (!IsWord(Current(), "NOT"))
            return ParsePrimary(Node);
        ++FIndex;
        if (!Deeper())
            return false;
        Node = TNode();
        Node.Kind = TNode::nkNot;
        Node.Children.emplace_back();
        const bool Parsed = ParseNot(Node.Children.back());
        --FDepth;
        return Parsed;
    }

    bool ParsePrimary(TNode& Node)
    {
        if (IsSymbol(Current(), "(")) {
            ++FIndex;
            // The group's own ParseOr resets nothing, so the depth check covers every nested "(".
            if (!Deeper() || !ParseOr(Node))
                return false;
            --FDepth;
            if (!IsSymbol(Current(), ")"))
                return Expected(QStringLiteral("\")\""));
            ++FIndex;
            return true;
        }
        TOperand Left;
        if (!ParseOperand(Left))
            return false;
        Node = TNode();
        const TnxToken& Next = Current();
        // Each symbol is compared whole, because the tokenizer already joined the two-character
        // ones. "==" and "!=" are rewritten to the SQL "=" and "<>".
        static const char* const kComparisons[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
        for (const char* Comparison : kComparisons) {
            if (IsSymbol(Next, Comparison)) {
                ++FIndex;
                Node.Kind = TNode::nkCompare;
                Node.Operator = Comparison;
                if (Node.Operator == "==")
                    Node.Operator = "=";
                if (Node.Operator == "!=")
                    Node.Operator = "<>";
                Node.Operands.push_back(std::move(Left));
                Node.Operands.emplace_back();
                return ParseOperand(Node.Operands.back());
            }
        }
        // A NOT after an operand is consumed only when LIKE, BETWEEN or IN follows it. Otherwise
        // it stays in place, and the parse later stops at it.
        if (IsWord(Next, "NOT")
            && (IsWord(Peek(1), "LIKE") || IsWord(Peek(1), "BETWEEN") || IsWord(Peek(1), "IN"))) {
            ++FIndex;
            Node.Negated = true;
        }
        Node.Operands.push_back(std::move(Left));
        if (AcceptWord("LIKE"))
            return ParseLike(Node);
        if (AcceptWord("BETWEEN")) {
            Node.Kind = TNode::nkBetween;
            Node.Operands.resize(3);
            if (!ParseOperand(Node.Operands[1]))
                return false;
            if (!AcceptWord("AND"))
                return Expected(QStringLiteral("AND"));
            return ParseOperand(Node.Operands[2]);
        }
        if (AcceptWord("IN"))
            return ParseIn(Node);
        // Handles IS NULL and IS NOT NULL; the NOT there sets Negated.
        if (AcceptWord("IS")) {
            Node.Kind = TNode::nkIsNull;
            Node.Negated = AcceptWord("NOT");
            if (!AcceptWord("NULL"))
                return Expected(QStringLiteral("NULL"));
            return true;
        }
        if (Node.Negated)
            return Expected(QStringLiteral("LIKE, BETWEEN or IN"));
        // An operand standing alone: TRUE, FALSE or a Boolean field.
        const TOperand& Alone = Node.Operands.front();
        // A lone TRUE or FALSE becomes a constant node; its Value holds 1 or 0 as qint64.
        if (Alone.Boolean) {
            Node.Kind = std::get<qint64>(Alone.Value) != 0 ? TNode::nkTrue : TNode::nkFalse;
            return true;
        }
        // An operand standing alone must be a Boolean field. A field such as "Price" on its own is
        // refused as a missing comparison.
        if (Alone.Kind == TOperand::okField
            && FDictionary.Field(Alone.FieldNo).Type == nxtBoolean) {
            Node.Kind = TNode::nkBooleanField;
            return true;
        }
        return Expected(QStringLiteral("A comparison"));
    }

    // The operands become text, pattern and, with ESCAPE, the escape character. IGNORE CASE sets
    // the flag passed to nx_ci-free matching in nx_like.
    bool ParseLike(TNode& Node)
    {
        Node.Kind = TNode::nkLike;
        Node.Operands.emplace_back();
        if (!ParseOperand(Node.Operands.back()))
            return false;
        if (AcceptWord("ESCAPE")) {
            // Only a literal string of exactly one character is accepted as the escape; this is
            // checked at parse time.
            if (Current().Kind != nxtkString || Current().Text.size() != 1)
                return Expected(QStringLiteral("A one-character string after ESCAPE"));
            TOperand Escape;
            Escape.Value = Current().Text;
            Escape.Position = Current().Start;
            Node.Operands.push_back(std::move(Escape));
            ++FIndex;
        }
        if (AcceptWord("IGNORE")) {
            if (!AcceptWord("CASE"))
                return Expected(QStringLiteral("CASE"));
            Node.IgnoreCase = true;
        }
        return true;
    }

    // The values follow the tested operand, so Operands[0] is what is tested and Operands[1..]
    // form the list. An empty list "()" fails because a value is expected.
    bool ParseIn(TNode& Node)
    {
        Node.Kind = TNode::nkIn;
        if (!IsSymbol(Current(), "("))
            return Expected(QStringLiteral("\"(\""));
        ++FIndex;
        for (;;) {
            Node.Operands.emplace_back();
            if (!ParseOperand(Node.Operands.back()))
                return false;
            if (!IsSymbol(Current(), ","))
                break;
            ++FIndex;
        }
        if (!IsSymbol(Current(), ")"))
            return Expected(QStringLiteral("\")\""));
        ++FIndex;
        return true;
    }

    // The caller has already consumed any sign token. A number without a dot or exponent is tried
    // as a 64-bit integer first; if it overflows, for example 9223372036854775808, it falls back
    // to a double. A value such as 1e999 that is infinite as a double is refused.
    bool ParseNumber(TOperand& Operand, bool Negative)
    {
        const QString Text = Current().Text;
        bool Converted = false;
        if (!Text.contains(u'.') && !Text.contains(u'e') && !Text.contains(u'E')) {
            const qint64 Integer = Text.toLongLong(&Converted);
            if (Converted)
                Operand.Value = Negative ? -Integer : Integer;
        }
        if (!Converted) {
            const double Real = Text.toDouble(&Converted);
            if (!Converted || !std::isfinite(Real))
                return Fail(SyntaxError(QStringLiteral("Number out of range"), Current().Start));
            Operand.Value = Negative ? -Real : Real;
        }
        ++FIndex;
        return true;
    }

    // Resets Operand and records where it starts. On success the token index points past the
    // operand.
    bool ParseOperand(TOperand& Operand)
    {
        const TnxToken& Token = Current();
        Operand = TOperand();
        Operand.Position = Token.Start;
        switch (Token.Kind) {
        case nxtkString:
            Operand.Value = Token.Text;
            ++FIndex;
            return true;
        case nxtkNumber:
            return ParseNumber(Operand, false);
        case nxtkQuotedName:
            return ResolveField(Operand, Token.Text);
        case nxtkSymbol:
            // A sign is taken only directly before a number, so "-5" is a literal while "-Price"
            // is an error.
            if ((Token.Text == QLatin1String("-") || Token.Text == QLatin1String("+"))
                && Peek(1).Kind == nxtkNumber) {
                ++FIndex;
                return ParseNumber(Operand, Token.Text == QLatin1String("-"));
            }
            return Expected(QStringLiteral("A field or a value"));
        case nxtkWord:
            break;
        default:
            return Expected(QStringLiteral("A field or a value"));
        }
        static const std::pair<const char*, TnxDateLiteral> kDates[]
            = {{"TIMESTAMP", nxdlTimestamp}, {"DATE", nxdlDate}, {"TIME", nxdlTime}};
        for (const auto& [Word, Kind] : kDates) {
            // TIMESTAMP, DATE or TIME followed by a string is a date literal. It is checked now as
            // a date-time, so a bad one fails while parsing, but it is converted only when
            // emitted, once the compared field's type is known.
            if (IsWord(Token, Word) && Peek(1).Kind == nxtkString) {
                Operand.Kind = TOperand::okDate;
                Operand.DateKind = Kind;
                Operand.DateText = Peek(1).Text;
                TnxValue Check;
                if (!NxDateLiteralValue(Kind, Operand.DateText, nxtDateTime, Check))
                    return Fail(SyntaxError(
                        QStringLiteral("Invalid date or time '%1'").arg(Operand.DateText),
                        Peek(1).Start));
                FIndex += 2;
                return true;
            }
        }
        if (IsWord(Token, "TRUE") || IsWord(Token, "FALSE")) {
            Operand.Value = qint64(IsWord(Token, "TRUE") ? 1 : 0);
            Operand.Boolean = true;
            ++FIndex;
            return true;
        }
        if (IsWord(Token, "NULL")) {
            Operand.Kind = TOperand::okNull;
            ++FIndex;
            return true;
        }
        // These keywords cannot be used as bare field names. A field named like one must be
        // written in double quotes, which goes straight to ResolveField.
        static const char* const kReserved[]
            = {"AND", "OR", "NOT", "LIKE", "ESCAPE", "IGNORE", "IS", "BETWEEN", "IN"};
        for (const char* Word : kReserved) {
            if (IsWord(Token, Word))
                return Expected(QStringLiteral("A field or a value"));
        }
        return ResolveField(Operand, Token.Text);
    }

    bool ResolveField(TOperand& Operand, const QString& Name)
    {
        // A negative number means the dictionary knows no such field. Current() is still the name
        // token, so the reported position is the name's.
        const int FieldNo = FDictionary.FieldByName(Name);
        if (FieldNo < 0) {
            return Fail(TnxResult(nxeUnknownField,
                QStringLiteral("\"%1\" at position %2.").arg(Name).arg(Current().Start + 1)));
        }
        Operand.Kind = TOperand::okField;
        Operand.FieldNo = FieldNo;
        ++FIndex;
        return true;
    }

    const std::vector<TnxToken>& FTokens;
    const TnxDataDictionary& FDictionary;
    size_t FIndex = 0;
    int FDepth = 0;
    TnxResult FError;
};

// Writes the tree as SQL into Condition.Sql. Fields are written through the Column callback, and
// literals as "?" with the value appended to Binds, so the n-th "?" in the text takes the n-th
// bind.
class TEmitter
{
public:
    TEmitter(const TnxDataDictionary& Dictionary,
        const std::function<QByteArray(int FieldNo)>& Column, TnxCondition& Condition)
        : FDictionary(Dictionary)
        , FColumn(Column)
        , FCondition(Condition)
    {
    }

    void Emit(const TNode& Node)
    {
        QByteArray& Sql = FCondition.Sql;
        switch (Node.Kind) {
        case TNode::nkOr:
        case TNode::nkAnd:
            // Every compound is wrapped in parentheses, so the SQL keeps the tree's grouping.
            Sql += '(';
            for (size_t Child = 0; Child < Node.Children.size(); ++Child) {
                if (Child > 0)
                    Sql += Node.Kind == TNode::nkOr ? " OR " : " AND ";
                Emit(Node.Children[Child]);
            }
            Sql += ')';
            return;
        case TNode::nkNot:
            Sql += "NOT (";
            Emit(Node.Children.front());
            Sql += ')';
            return;
        case TNode::nkTrue:
            Sql += '1';
            return;
        case TNode::nkFalse:
            Sql += '0';
            return;
        case TNode::nkBooleanField:
            // A Boolean field is true when it is not 0. A null field makes the expression null,
            // which WHERE treats as false.
            Sql += '(' + FColumn(Node.Operands.front().FieldNo) + " <> 0)";
            return;
        default:
            break;
        }
        // The type of a field among the operands gives date literals their unit.
        TnxFieldType Context = nxtDateTime;
        for (const TOperand& Operand : Node.Operands) {
            if (Operand.Kind == TOperand::okField) {
                Context = FDictionary.Field(Operand.FieldNo).Type;
                break;
            }
        }
        const QByteArray Not = Node.Negated ? "NOT " : "";
        switch (Node.Kind) {
        case TNode::nkCompare:
            Sql += '(';
            Operand(Node.Operands[0], Context);
            Sql += ' ' + Node.Operator + ' ';
            Operand(Node.Operands[1], Context);
            Sql += ')';
            return;
        case TNode::nkLike:
            // LIKE becomes a call to nx_like with text, pattern, the escape or NULL, and 1 or 0
            // for IGNORE CASE; NOT is placed in front of the call.
            Sql += '(' + Not + "nx_like(";
            Operand(Node.Operands[0], Context);
            Sql += ", ";
            Operand(Node.Operands[1], Context);
            Sql += ", ";
            if (Node.Operands.size() > 2)
                Operand(Node.Operands[2], Context);
            else
                Sql += "NULL";
            Sql += Node.IgnoreCase ? ", 1))" : ", 0))";
            return;
        case TNode::nkIsNull:
            Sql += '(';
            Operand(Node.Operands[0], Context);
            Sql += Node.Negated ? " IS NOT NULL)" : " IS NULL)";
            return;
        case TNode::nkBetween:
            Sql += '(';
            Operand(Node.Operands[0], Context);
            Sql += ' ' + Not + "BETWEEN ";
            Operand(Node.Operands[1], Context);
            Sql += " AND ";
            Operand(Node.Operands[2], Context);
            Sql += ')';
            return;
        case TNode::nkIn:
            Sql += '(';
            Operand(Node.Operands[0], Context);
            Sql += ' ' + Not + "IN (";
            for (size_t Index = 1; Index < Node.Operands.size(); ++Index) {
                if (Index > 1)
                    Sql += ", ";
                Operand(Node.Operands[Index], Context);
            }
            Sql += "))";
            return;
        default:
            return;
        }
    }

private:
    void Operand(const TOperand& Operand, TnxFieldType Context)
    {
        switch (Operand.Kind) {
        case TOperand::okField:
            FCondition.Sql += FColumn(Operand.FieldNo);
            return;
        case TOperand::okNull:
            FCondition.Sql += "NULL";
            return;
        case TOperand::okDate: {
            TnxValue Value;
            // The literal already passed the same check while parsing, so the result of the
            // conversion is not tested again here.
            NxDateLiteralValue(Operand.DateKind, Operand.DateText, Context, Value);
            Bind(std::move(Value));
            return;
        }
        case TOperand::okValue:
            Bind(Operand.Value);
            return;
        }
    }

    void Bind(TnxValue Value)
    {
        FCondition.Binds.push_back(std::move(Value));
        // The "?" is written in the same step as the value is appended, which keeps Binds in the
        // order of the placeholders.
        FCondition.Sql += '?';
    }

    const TnxDataDictionary& FDictionary;
    const std::function<QByteArray(int FieldNo)>& FColumn;
    TnxCondition& FCondition;
};

}  // namespace

TnxResult NxTranslateFilter(const QString& Text, const TnxDataDictionary& Dictionary,
    const std::function<QByteArray(int FieldNo)>& Column, TnxCondition& Condition)
{
    // Condition is reset first, so it stays empty when any step fails.
    Condition = TnxCondition();
    std::vector<TnxToken> Tokens;
    if (TnxResult Result = NxTokenize(Text, false, Tokens); !Result.Ok())
        return Result;
    // A single token can only be the end token, so the filter is empty or blank.
    if (Tokens.size() == 1)
        return SyntaxError(QStringLiteral("Empty filter"), 0);
    for (const TnxToken& Token : Tokens) {
        // Parameter tokens are refused wherever they appear, before parsing starts.
        if (Token.Kind == nxtkParameter)
            return SyntaxError(QStringLiteral("Parameters are not allowed"), Token.Start);
    }
    TNode Root;
    TParser Parser(Tokens, Dictionary);
    if (TnxResult Result = Parser.Parse(Root); !Result.Ok())
        return Result;
    // SQL is written only after the whole filter has parsed without error.
    TEmitter(Dictionary, Column, Condition).Emit(Root);
    return {};
}

// ---------------------------------------------------------------------------------------------
// LIKE

namespace {

struct TPatternItem
{
    enum TKind : quint8 { piChar, piOne, piAny };
    TKind Kind;
    char32_t Char;
};

// Folds each code point with ICU's default case folding when Fold is set. toStdU32String joins
// surrogate pairs into single code points, so "_" matches one character even outside the Basic
// Multilingual Plane.
std::u32string CodePoints(const QString& Text, bool Fold)
{
    std::u32string Result;
    Result.reserve(size_t(Text.size()));
    for (const char32_t Char : Text.toStdU32String())
        Result.push_back(Fold ? char32_t(u_foldCase(UChar32(Char), U_FOLD_CASE_DEFAULT)) : Char);
    return Result;
}

}  // namespace

bool NxLikeMatch(const QString& Text, const QString& Pattern, char16_t Escape, bool IgnoreCase)
{
    const std::u32string Chars = CodePoints(Text, IgnoreCase);
    const std::u32string PatternChars = CodePoints(Pattern, IgnoreCase);
    // The escape is folded like the pattern, so it still matches inside a folded pattern.
    const char32_t EscapeChar = Escape == 0
        ? 0
        : (IgnoreCase ? char32_t(u_foldCase(Escape, U_FOLD_CASE_DEFAULT)) : Escape);
    std::vector<TPatternItem> Items;
    for (size_t Index = 0; Index < PatternChars.size(); ++Index) {
        const char32_t Char = PatternChars[Index];
        // An escaped character is always literal: with escape "\" the pattern "50\%" matches only
        // "50%".
        if (EscapeChar != 0 && Char == EscapeChar) {
            if (++Index == PatternChars.size())
                return false;  // an escape must be followed by the character it escapes
            Items.push_back({TPatternItem::piChar, PatternChars[Index]});
        } else if (Char == U'%') {
            Items.push_back({TPatternItem::piAny, 0});
        } else if (Char == U'_') {
            Items.push_back({TPatternItem::piOne, 0});
        } else {
            Items.push_back({TPatternItem::piChar, Char});
        }
    }
    // Matches greedily, backtracking to the last "%". Star remembers that item and StarPosition
    // where its text ends. On a mismatch, the "%" takes one more character and matching resumes
    // after it. Example: "abcbd" against "a%bd" first fails at "c", then the "%" grows to "bc",
    // and "bd" matches.
    size_t Position = 0;
    size_t Item = 0;
    std::optional<size_t> Star;
    size_t StarPosition = 0;
    while (Position < Chars.size()) {
        if (Item < Items.size() && Items[Item].Kind == TPatternItem::piAny) {
            Star = Item++;
            StarPosition = Position;
        } else if (Item < Items.size()
            && (Items[Item].Kind == TPatternItem::piOne || Items[Item].Char == Chars[Position])) {
            ++Item;
            ++Position;
        } else if (Star) {
            Item = *Star + 1;
            Position = ++StarPosition;
        } else {
            return false;
        }
    }
    // Trailing "%" items match empty text, so "abc" matches "abc%%".
    while (Item < Items.size() && Items[Item].Kind == TPatternItem::piAny)
        ++Item;
    return Item == Items.size();
}

namespace {

QString ValueText(sqlite3_value* Value)
{
    // sqlite3_value_bytes16 is called after text16, so it gives the byte size of that UTF-16 text;
    // halving it gives the number of QChars.
    const void* Text = sqlite3_value_text16(Value);
    return QString(static_cast<const QChar*>(Text), sqlite3_value_bytes16(Value) / 2);
}

// Match(text, pattern, escape, ignore-case) shared by nx_like and like.
void Like(sqlite3_context* Context, sqlite3_value* Text, sqlite3_value* Pattern,
    sqlite3_value* Escape, bool IgnoreCase)
{
    // A null text or pattern gives a null result, as SQL's own LIKE does.
    if (sqlite3_value_type(Text) == SQLITE_NULL || sqlite3_value_type(Pattern) == SQLITE_NULL) {
        sqlite3_result_null(Context);
        return;
    }
    char16_t EscapeChar = 0;
    if (Escape != nullptr && sqlite3_value_type(Escape) != SQLITE_NULL) {
        const QString EscapeText = ValueText(Escape);
        // The three-argument like() can receive any expression as its escape, so the
        // single-character rule is checked again at run time.
        if (EscapeText.size() != 1) {
            sqlite3_result_error(Context, "ESCAPE expression must be a single character", -1);
            return;
        }
        EscapeChar = EscapeText.front().unicode();
    }
    QString PatternText = ValueText(Pattern);
    // A pattern made by nx_ci carries the mark, which switches on case folding even for a plain
    // LIKE, for example Name LIKE nx_ci('ab%').
    if (PatternText.startsWith(QChar(kIgnoreCaseMark))) {
        PatternText.remove(0, 1);
        IgnoreCase = true;
    }
    sqlite3_result_int(Context, NxLikeMatch(ValueText(Text), PatternText, EscapeChar, IgnoreCase));
}

void NxLikeFunction(sqlite3_context* Context, int, sqlite3_value** Arguments)
{
    // The arguments are the text, the pattern, the escape (NULL when there is none) and the
    // ignore-case flag, in the order TEmitter writes them.
    Like(Context, Arguments[0], Arguments[1], Arguments[2], sqlite3_value_int(Arguments[3]) != 0);
}

void LikeFunction(sqlite3_context* Context, int Count, sqlite3_value** Arguments)
{
    // SQLite evaluates "X LIKE Y" as like(Y, X), so the pattern comes first and is swapped back
    // here. Replacing like makes a plain LIKE case-sensitive unless its pattern carries the nx_ci
    // mark.
    Like(Context, Arguments[1], Arguments[0], Count > 2 ? Arguments[2] : nullptr, false);
}

void IgnoreCaseFunction(sqlite3_context* Context, int, sqlite3_value** Arguments)
{
    if (sqlite3_value_type(Arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(Context);
        return;
    }
    const QString Marked = QChar(kIgnoreCaseMark) + ValueText(Arguments[0]);
    // SQLITE_TRANSIENT makes SQLite copy the text, since Marked is destroyed when the function
    // returns.
    sqlite3_result_text16(Context, Marked.utf16(), int(Marked.size() * 2), SQLITE_TRANSIENT);
}

}  // namespace

int NxRegisterFunctions(sqlite3* Db)
{
    // Every function takes UTF-16 text and is declared deterministic and innocuous to SQLite.
    constexpr int Flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const struct
    {
        const char* Name;
        int Arguments;
        void (*Function)(sqlite3_context*, int, sqlite3_value**);
    } Functions[] = {
        {"nx_like", 4, NxLikeFunction},
        {"like", 2, LikeFunction},
        {"like", 3, LikeFunction},
        {"nx_ci", 1, IgnoreCaseFunction},
    };
    // Stops at the first failure and returns SQLite's code; the functions registered before it
    // stay registered.
    for (const auto& Function : Functions) {
        const int Rc = sqlite3_create_function_v2(Db, Function.Name, Function.Arguments, Flags,
            nullptr, Function.Function, nullptr, nullptr, nullptr);
        if (Rc != SQLITE_OK)
            return Rc;
    }
    return SQLITE_OK;
}
