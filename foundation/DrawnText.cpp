/*
 * Shortens over-long text to kMaxDrawnText units, ellipsis last, never splitting a surrogate pair.
 */
#include "foundation/DrawnText.h"

QString DrawnText(const QString& Text)
{
    if (Text.size() <= kMaxDrawnText)
        return Text;
    qsizetype Kept = kMaxDrawnText - 1;
    if (Text.at(Kept - 1).isHighSurrogate())
        --Kept;
    return Text.left(Kept) + QChar(0x2026);
}
