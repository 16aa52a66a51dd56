#include "foundation/PlainHint.h"

#include "foundation/DrawnText.h"

namespace {

const QString kOpening = QStringLiteral("<p style='white-space:pre'>");
const QString kClosing = QStringLiteral("</p>");

}  // namespace

QString PlainHint(const QString& Text)
{
    const QString Drawn = DrawnText(Text);
    // Qt takes a text for markup only when a tag opens in it or when it holds "&lt;".
    if (!Drawn.contains(QLatin1Char('<')) && !Drawn.contains(QLatin1Char('&')))
        return Drawn;
    return kOpening + Drawn.toHtmlEscaped() + kClosing;
}

QString PlainHintText(const QString& Hint)
{
    if (!Hint.startsWith(kOpening) || !Hint.endsWith(kClosing))
        return Hint;
    const QStringView Escaped = QStringView(Hint).sliced(
        kOpening.size(), Hint.size() - kOpening.size() - kClosing.size());
    // Within the paragraph, toHtmlEscaped leaves no "<": a text with one is no result of PlainHint.
    if (Escaped.contains(QLatin1Char('<')))
        return Hint;
    // "&amp;" last, so that an escaped "&" never joins what follows it into another entity.
    return Escaped.toString()
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}
