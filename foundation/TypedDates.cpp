/*
 * Parses dates and times as a user types them, using the separators and the short date format from
 * FormatSettings(). ParseTypedDateTime splits the text at its first blank and passes the two
 * halves to ParseTypedDate and ParseTypedTime. Each function writes to Value only after
 * TryEncodeDate or TryEncodeTime has accepted the numbers.
 */
#include "foundation/TypedDates.h"

#include "foundation/TextRules.h"

#include <QStringList>

bool ParseTypedDate(const QString& Text, TDateTime& Value)
{
    const QString Format = FormatSettings().ShortDateFormat.toLower();
    QString Order;
    // Keeps each of d, m and y once, in order of first appearance, so "dd.mm.yyyy" gives "dmy".
    for (const QChar C : Format) {
        if ((C == QLatin1Char('d') || C == QLatin1Char('m') || C == QLatin1Char('y'))
            && !Order.contains(C))
            Order.append(C);
    }
    const QStringList Parts = Text.trimmed().split(FormatSettings().DateSeparator);
    if (Order.size() != 3 || Parts.size() < 2 || Parts.size() > 3)
        return false;
    int Day = 0;
    int Month = 0;
    int Year = 0;
    int Unused = 0;
    // The current year is the default, used when the year is left out and as the century base for
    // a short year.
    DecodeDate(Today(), Year, Unused, Unused);
    qsizetype Part = 0;
    for (const QChar C : Order) {
        // With two parts the year has no part, so Part advances only for the day and the month.
        if (C == QLatin1Char('y') && Parts.size() == 2)
            continue;
        const QString Digits = Parts[Part++].trimmed();
        bool Ok = false;
        const int Number = Digits.toInt(&Ok);
        if (!Ok || Number < 0)
            return false;
        if (C == QLatin1Char('d'))
            Day = Number;
        else if (C == QLatin1Char('m'))
            Month = Number;
        else
            Year = Digits.size() <= 2 ? Year / 100 * 100 + Number : Number;
    }
    TDateTime Result;
    if (!TryEncodeDate(Year, Month, Day, Result))
        return false;
    Value = Result;
    return true;
}

bool ParseTypedTime(const QString& Text, TDateTime& Value)
{
    const QStringList Parts = Text.trimmed().split(FormatSettings().TimeSeparator);
    if (Parts.size() > 3)
        return false;
    int Values[3] = {0, 0, 0};
    // Parts left out stay 0, so "8" means 8:00:00. Empty text splits to one empty part, which
    // fails toInt.
    for (qsizetype N = 0; N < Parts.size(); ++N) {
        bool Ok = false;
        Values[N] = Parts[N].trimmed().toInt(&Ok);
        if (!Ok)
            return false;
    }
    TDateTime Result;
    if (!TryEncodeTime(Values[0], Values[1], Values[2], 0, Result))
        return false;
    Value = Result;
    return true;
}

bool ParseTypedDateTime(const QString& Text, TDateTime& Value)
{
    const QString Trimmed = Text.trimmed();
    const qsizetype Blank = Trimmed.indexOf(QLatin1Char(' '));
    TDateTime Date;
    TDateTime Time;
    if (!ParseTypedDate(Blank < 0 ? Trimmed : Trimmed.left(Blank), Date))
        return false;
    if (Blank >= 0 && !ParseTypedTime(Trimmed.mid(Blank + 1), Time))
        return false;
    // The time is counted in the same direction as the day's sign, so day -1 with a time of 0.25
    // gives -1.25.
    Value = TDateTime(Date.Value + (Date.Value < 0 ? -Time.Value : Time.Value));
    return true;
}
