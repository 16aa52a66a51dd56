#include "foundation/PlainHint.h"

QString PlainHint(const QString& Text)
{
    // Qt takes a text for markup only when a tag opens in it or when it holds "&lt;".
    if (!Text.contains(QLatin1Char('<')) && !Text.contains(QLatin1Char('&')))
        return Text;
    return QStringLiteral("<p style='white-space:pre'>") + Text.toHtmlEscaped() + QStringLiteral("</p>");
}
