#include "pages/about/VersionListHtml.h"

#include <QStringView>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The longest run of text without a break opportunity, and the break opportunity put in.
constexpr int kLongestRun = 64;
constexpr QChar kBreak(0x200B);

// What an attribute's value may be.
enum TValueKind {
    vkAlign,  // left, center, right, justify
    vkVAlign,  // top, middle, bottom, baseline
    vkWidth,  // pixels up to 2000 or a percentage up to 100
    vkSpacing,  // pixels up to 99
};

struct TAttribute
{
    const char* Name;
    TValueKind Kind;
};

const TAttribute kAttributes[] = {
    {"align", vkAlign},
    {"valign", vkVAlign},
    {"width", vkWidth},
    {"border", vkSpacing},
    {"cellspacing", vkSpacing},
    {"cellpadding", vkSpacing},
};

struct TElementRule
{
    const char* Name;
    bool Void;  // has no content and no closing tag
    bool Block;  // closes an open paragraph
    const char* Attributes;  // the attributes kept, separated by blanks
};

const TElementRule kElements[] = {
    {"html", false, false, ""},
    {"head", false, false, ""},
    {"title", false, false, ""},
    {"body", false, false, ""},
    {"h1", false, true, "align"},
    {"h2", false, true, "align"},
    {"h3", false, true, "align"},
    {"h4", false, true, "align"},
    {"h5", false, true, "align"},
    {"h6", false, true, "align"},
    {"p", false, true, "align"},
    {"br", true, false, ""},
    {"hr", true, true, "width"},
    {"b", false, false, ""},
    {"i", false, false, ""},
    {"u", false, false, ""},
    {"strong", false, false, ""},
    {"em", false, false, ""},
    {"pre", false, true, ""},
    {"table", false, true, "border cellspacing cellpadding width align"},
    {"caption", false, false, "align"},
    {"thead", false, false, ""},
    {"tbody", false, false, ""},
    {"tfoot", false, false, ""},
    {"tr", false, false, "align valign"},
    {"th", false, false, "align valign width"},
    {"td", false, false, "align valign width"},
    {"ul", false, true, ""},
    {"ol", false, true, ""},
    {"li", false, false, ""},
};

// An element that a new one closes when it is open, up to (not past) the nearest boundary.
struct TImplicitClose
{
    const char* Opened;  // the element being opened; "block" for every block element
    const char* Closed;  // the open elements it closes, separated by blanks
    const char* Boundary;  // the open elements it does not look past, separated by blanks
};

const TImplicitClose kImplicitCloses[] = {
    {"td", "td th", "table"},
    {"th", "td th", "table"},
    {"tr", "tr", "table"},
    {"thead", "thead tbody tfoot", "table"},
    {"tbody", "thead tbody tfoot", "table"},
    {"tfoot", "thead tbody tfoot", "table"},
    {"li", "li", "ul ol"},
    {"block", " p ", "td th li caption body html"},
};

// Whether Name is one of the names of List, separated by blanks.
bool InList(const char* List, QStringView Name)
{
    for (const char* At = List; *At != '\0';) {
        while (*At == ' ')
            ++At;
        const char* End = At;
        while (*End != '\0' && *End != ' ')
            ++End;
        if (End > At && Name == QLatin1String(At, End - At))
            return true;
        At = End;
    }
    return false;
}

const TElementRule* RuleOf(const QString& Name)
{
    for (const TElementRule& Rule : kElements)
        if (Name == QLatin1String(Rule.Name))
            return &Rule;
    return nullptr;
}

bool IsDigits(QStringView Text, qsizetype Longest)
{
    return !Text.isEmpty() && Text.size() <= Longest
        && std::all_of(Text.begin(), Text.end(),
            [](QChar Unit) { return Unit.isDigit() && Unit.unicode() < 128; });
}

// The value as written out, or a null text when the value is not allowed.
QString CheckedValue(TValueKind Kind, const QString& Value)
{
    const QString Lower = Value.trimmed().toLower();
    switch (Kind) {
    case vkAlign:
        return InList("left center right justify", Lower) ? Lower : QString();
    case vkVAlign:
        return InList("top middle bottom baseline", Lower) ? Lower : QString();
    case vkWidth:
        if (Lower.endsWith(QLatin1Char('%')))
            return IsDigits(QStringView(Lower).chopped(1), 3) && Lower.chopped(1).toInt() <= 100
                ? Lower
                : QString();
        return IsDigits(Lower, 4) && Lower.toInt() <= 2000 ? Lower : QString();
    case vkSpacing:
        return IsDigits(Lower, 2) ? Lower : QString();
    }
    return QString();
}

class TVersionListCleaner
{
public:
    explicit TVersionListCleaner(const QString& Text)
        : FText(Text)
    {
        FOut.reserve(Text.size() + Text.size() / 8);
    }

    QString Run()
    {
        qsizetype At = 0;
        while (At < FText.size()) {
            const QChar Unit = FText[At];
            if (Unit == QLatin1Char('<'))
                At = Markup(At);
            else if (Unit == QLatin1Char('&'))
                At = Entity(At);
            else {
                PlainText(Unit);
                ++At;
            }
        }
        while (!FOpen.empty())
            Close();
        return FOut;
    }

private:
    struct TTag
    {
        QString Name;  // lower case
        bool Closing = false;
        std::vector<std::pair<QString, QString>> Attributes;  // name in lower case, value
        qsizetype End = 0;  // after the ">"
    };

    // Counts a character of text shown; a run without a blank gets a break opportunity (a zero
    // width space) after every kLongestRun characters, since Qt's time to lay out a word
    // grows with the square of its length.
    void Shown(QChar Unit)
    {
        if (Unit.isSpace() || Unit == kBreak) {
            FRun = 0;
        } else if (!Unit.isLowSurrogate() && ++FRun > kLongestRun) {
            FOut += kBreak;
            FRun = 1;
        }
    }

    void PlainText(QChar Unit)
    {
        Shown(Unit);
        if (Unit == QLatin1Char('<'))
            FOut += QStringLiteral("&lt;");
        else if (Unit == QLatin1Char('>'))
            FOut += QStringLiteral("&gt;");
        else if (Unit == QLatin1Char('&'))
            FOut += QStringLiteral("&amp;");
        else
            FOut += Unit;
    }

    void PlainText(QStringView Text)
    {
        for (const QChar Unit : Text)
            PlainText(Unit);
    }

    // "&name;", "&#digits;"and"&#xhex;" stay; any other "&" is text. The position after it.
    qsizetype Entity(qsizetype At)
    {
        qsizetype End = At + 1;
        const auto Is = [&](qsizetype Index, auto Test) {
            return Index < FText.size() && Test(FText[Index]);
        };
        const auto Letter = [](QChar Unit) { return Unit.unicode() < 128 && Unit.isLetter(); };
        const auto Alnum
            = [](QChar Unit) { return Unit.unicode() < 128 && Unit.isLetterOrNumber(); };
        const auto Digit = [](QChar Unit) { return Unit.unicode() < 128 && Unit.isDigit(); };
        const auto Hex = [](QChar Unit) {
            return Unit.unicode() < 128
                && (Unit.isDigit() || QStringLiteral("abcdefABCDEF").contains(Unit));
        };
        bool Valid = false;
        if (Is(End, Letter)) {
            while (Is(End, Alnum) && End - At <= 32)
                ++End;
            Valid = true;
        } else if (Is(End, [](QChar Unit) { return Unit == QLatin1Char('#'); })) {
            ++End;
            const bool Hexadecimal = Is(End,
                [](QChar Unit) { return Unit == QLatin1Char('x') || Unit == QLatin1Char('X'); });
            if (Hexadecimal)
                ++End;
            const qsizetype Digits = End;
            while (Is(End, [&](QChar Unit) { return Hexadecimal ? Hex(Unit) : Digit(Unit); })
                && End - Digits < 7)
                ++End;
            Valid = End > Digits;
        }
        if (Valid && Is(End, [](QChar Unit) { return Unit == QLatin1Char(';'); })) {
            Shown(QLatin1Char('&'));
            FOut += QStringView(FText).mid(At, End + 1 - At);
            return End + 1;
        }
        PlainText(QLatin1Char('&'));
        return At + 1;
    }

    // A comment, a declaration, a processing instruction or a tag at At; the position after it.
    qsizetype Markup(qsizetype At)
    {
        const QStringView Rest = QStringView(FText).mid(At);
        if (Rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype End = FText.indexOf(QLatin1String("-->"), At + 4);
            if (End >= 0)
                return End + 3;
        } else if (Rest.startsWith(QLatin1String("<!")) || Rest.startsWith(QLatin1String("<?"))) {
            const qsizetype End = FText.indexOf(QLatin1Char('>'), At + 2);
            if (End >= 0)
                return End + 1;
        } else if (const std::optional<TTag> Tag = ReadTag(At)) {
            return Element(*Tag, At);
        }
        PlainText(QLatin1Char('<'));
        return At + 1;
    }

    // The tag at At: "<", an optional "/", a name of ASCII letters and digits, attributes (a name
    // with an optional value, quoted or not) and ">". Nothing when the text is no tag.
    std::optional<TTag> ReadTag(qsizetype At) const
    {
        TTag Tag;
        qsizetype Pos = At + 1;
        const qsizetype Size = FText.size();
        if (Pos < Size && FText[Pos] == QLatin1Char('/')) {
            Tag.Closing = true;
            ++Pos;
        }
        const qsizetype NameStart = Pos;
        while (Pos < Size && FText[Pos].unicode() < 128
            && (FText[Pos].isLetter() || (Pos > NameStart && FText[Pos].isDigit())))
            ++Pos;
        if (Pos == NameStart)
            return std::nullopt;
        Tag.Name = FText.mid(NameStart, Pos - NameStart).toLower();
        const auto Blank = [&](qsizetype Index) { return Index < Size && FText[Index].isSpace(); };
        for (;;) {
            while (Blank(Pos) || (Pos < Size && FText[Pos] == QLatin1Char('/')))
                ++Pos;
            if (Pos >= Size)
                return std::nullopt;
            if (FText[Pos] == QLatin1Char('>')) {
                Tag.End = Pos + 1;
                return Tag;
            }
            const qsizetype AttrStart = Pos;
            while (Pos < Size && !FText[Pos].isSpace()
                && !QStringLiteral("=>/\"'").contains(FText[Pos]))
                ++Pos;
            if (Pos == AttrStart)
                return std::nullopt;  // a quote where a name belongs
            QString Name = FText.mid(AttrStart, Pos - AttrStart).toLower();
            QString Value;
            while (Blank(Pos))
                ++Pos;
            if (Pos < Size && FText[Pos] == QLatin1Char('=')) {
                ++Pos;
                while (Blank(Pos))
                    ++Pos;
                if (Pos < Size
                    && (FText[Pos] == QLatin1Char('"') || FText[Pos] == QLatin1Char('\''))) {
                    const qsizetype End = FText.indexOf(FText[Pos], Pos + 1);
                    if (End < 0)
                        return std::nullopt;
                    Value = FText.mid(Pos + 1, End - Pos - 1);
                    Pos = End + 1;
                } else {
                    const qsizetype ValueStart = Pos;
                    while (Pos < Size && !FText[Pos].isSpace() && FText[Pos] != QLatin1Char('>'))
                        ++Pos;
                    Value = FText.mid(ValueStart, Pos - ValueStart);
                }
            }
            Tag.Attributes.emplace_back(std::move(Name), std::move(Value));
        }
    }

    // The tag Tag at At; the position after what it took.
    qsizetype Element(const TTag& Tag, qsizetype At)
    {
        const QStringView Written = QStringView(FText).mid(At, Tag.End - At);
        // What a browser does not show: links and meta data are dropped, a style sheet or a
        // script with its content up to its closing tag.
        if (InList("link meta", Tag.Name))
            return Tag.End;
        if (InList("style script", Tag.Name)) {
            if (Tag.Closing)
                return Tag.End;
            const qsizetype Closing
                = FText.indexOf(QStringLiteral("</") + Tag.Name, Tag.End, Qt::CaseInsensitive);
            const qsizetype End = Closing < 0 ? -1 : FText.indexOf(QLatin1Char('>'), Closing);
            if (End >= 0)
                return End + 1;
        }
        const TElementRule* Rule = RuleOf(Tag.Name);
        if (Rule == nullptr) {
            PlainText(Written);
            return Tag.End;
        }
        if (Tag.Closing) {
            // The nearest open element of that name closes with everything inside it; a
            // closing tag of nothing open is dropped.
            const auto Open = std::find(FOpen.rbegin(), FOpen.rend(), Tag.Name);
            if (Open != FOpen.rend())
                CloseDownTo(std::distance(Open, FOpen.rend()) - 1);
            return Tag.End;
        }
        for (const TImplicitClose& Implicit : kImplicitCloses)
            if (Tag.Name == QLatin1String(Implicit.Opened)
                || (Rule->Block && QLatin1String(Implicit.Opened) == QLatin1String("block")))
                CloseOpen(Implicit.Closed, Implicit.Boundary);
        const bool Table = Tag.Name == QLatin1String("table");
        if (FElements >= kMaxVersionListElements
            || (!Rule->Void && int(FOpen.size()) >= kMaxVersionListDepth)
            || (Table && FTables >= kMaxVersionListTables)) {
            PlainText(Written);
            return Tag.End;
        }
        ++FElements;
        FOut += QLatin1Char('<') + Tag.Name;
        for (const auto& Attribute : Tag.Attributes) {
            const QString& Name = Attribute.first;
            const QString& Value = Attribute.second;
            if (!InList(Rule->Attributes, Name))
                continue;
            const auto Known = std::find_if(std::begin(kAttributes), std::end(kAttributes),
                [&](const TAttribute& Each) { return Name == QLatin1String(Each.Name); });
            const QString Checked = CheckedValue(Known->Kind, Value);
            if (Checked.isNull())
                continue;
            FOut += QLatin1Char(' ') + Name + QStringLiteral("=\"") + Checked + QLatin1Char('"');
        }
        FOut += QLatin1Char('>');
        if (!Rule->Void) {
            FOpen.push_back(Tag.Name);
            FTables += Table ? 1 : 0;
        }
        return Tag.End;
    }

    // Closes the nearest open element named in Closed, with everything inside it, unless an
    // element named in Boundary is open nearer.
    void CloseOpen(const char* Closed, const char* Boundary)
    {
        for (qsizetype Index = qsizetype(FOpen.size()) - 1; Index >= 0; --Index) {
            if (InList(Closed, FOpen[std::size_t(Index)])) {
                CloseDownTo(Index);
                return;
            }
            if (InList(Boundary, FOpen[std::size_t(Index)]))
                return;
        }
    }

    // Closes the open elements from the innermost down to the one at Index.
    void CloseDownTo(qsizetype Index)
    {
        while (qsizetype(FOpen.size()) > Index)
            Close();
    }

    void Close()
    {
        FOut += QStringLiteral("</") + FOpen.back() + QLatin1Char('>');
        FTables -= FOpen.back() == QLatin1String("table") ? 1 : 0;
        FOpen.pop_back();
    }

    const QString& FText;
    QString FOut;
    std::vector<QString> FOpen;  // the open elements, the outermost first
    int FTables = 0;  // open tables
    int FElements = 0;  // elements written
    int FRun = 0;  // characters of text shown since the last blank or break opportunity
};

}  // namespace

QString VersionListHtml(const QString& Text)
{
    return TVersionListCleaner(Text).Run();
}
