/*
 * Turns outside text and exceptions into markup by escaping, and formats markup through FormatText
 * with arguments already restricted to numbers and markup.
 */
#include "foundation/Markup.h"

#include "foundation/Exception.h"

#include <vector>


TMarkup MessageText(const QString& Text)
{
    QString Result;
    // Reserves an eighth more for the longer entities.
    Result.reserve(Text.size() + Text.size() / 8);
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const QChar Unit = Text[At];
        switch (Unit.unicode()) {
        case '<': Result += QStringLiteral("&lt;"); break;
        case '>': Result += QStringLiteral("&gt;"); break;
        case '&': Result += QStringLiteral("&amp;"); break;
        case '\r':
            // A CR directly followed by LF is one break: "a\r\nb" becomes "a<br>b".
            if (At + 1 < Text.size() && Text[At + 1] == QLatin1Char('\n'))
                ++At;
            Result += QStringLiteral("<br>");
            break;
        case '\n': Result += QStringLiteral("<br>"); break;
        default: Result += Unit;
        }
    }
    return TMarkup(std::move(Result));
}

TMarkup MessageText(const std::exception& Error)
{
    // The program's own exceptions supply Message rather than what().
    if (const auto* Own = dynamic_cast<const Exception*>(&Error))
        return MessageText(Own->Message());
    return MessageText(QString::fromUtf8(Error.what()));
}

TMarkup FormatMarkup(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args)
{
    // Without arguments, a "%" in Fmt stays as it is.
    if (Args.size() == 0)
        return Fmt;
    std::vector<TFormatArg> List;
    List.reserve(Args.size());
    for (const TMarkupArg& Arg : Args)
        List.push_back(Arg.Arg());
    return TMarkup(FormatText(Fmt.Text(), List));
}
