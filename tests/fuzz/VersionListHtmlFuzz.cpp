// Makes the server's version list safe to lay out from arbitrary text. The result is always a
// fixed point (cleaning it again changes nothing), holds no more tables inside each other, no
// deeper nesting and no more elements than the bounds allow, and every element is closed.
#include "pages/about/VersionListHtml.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    const QString Clean = VersionListHtml(Text);
    if (VersionListHtml(Clean) != Clean)
        __builtin_trap();
    // The tags written: "<name ...>" or "</name>"; every other "<" is escaped.
    static const QRegularExpression Tag(QStringLiteral("<(/?)([a-z0-9]+)[^>]*>"));
    std::vector<QString> Open;
    int Tables = 0;
    int Elements = 0;
    qsizetype Tags = 0;
    for (const QRegularExpressionMatch& Match : Tag.globalMatch(Clean)) {
        ++Tags;
        const QString Name = Match.captured(2);
        if (Match.captured(1).isEmpty()) {
            ++Elements;
            if (Name == QLatin1String("br") || Name == QLatin1String("hr"))
                continue;
            Open.push_back(Name);
            Tables += Name == QLatin1String("table") ? 1 : 0;
            if (int(Open.size()) > kMaxVersionListDepth || Tables > kMaxVersionListTables)
                __builtin_trap();
        } else {
            if (Open.empty() || Open.back() != Name)
                __builtin_trap();
            Tables -= Name == QLatin1String("table") ? 1 : 0;
            Open.pop_back();
        }
    }
    if (!Open.empty() || Elements > kMaxVersionListElements
        || Clean.count(QLatin1Char('<')) != Tags)
        __builtin_trap();
    return 0;
}
