/*
 * Turns angles and map coordinates into display text, and degree text back into numbers, and
 * stores a map rectangle in the XML model. FormatRect calls FormatCoord for each corner. For
 * systems 4 to 6, FormatCoord converts through JtskToWgs84 and then FormatLatLon and
 * FormatDegrees. ParseDegrees works the other way: it cuts the text at the degree, minute and
 * second markers and reads each part with ParsePart. XmlWriteRect and XmlReadRect are a pair that
 * must agree on the ver attribute and the four corner children. The file keeps no state.
 */
#include "gis/base/CoordTexts.h"

#include "foundation/FormatText.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "gis/base/Wgs84.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const QString kDegreeSign = QStringLiteral("°");

// Beyond this the integer split of minutes and seconds would overflow; such angles are written
// as decimal degrees.
constexpr double kLargestSplitAngle = 1e12;

// One number part of a degree text: "." or "," as separator; false for anything but a finite
// number.
bool ParsePart(const QString& Text, double& Value)
{
    // NaN is the fallback because 0 is a valid part, so only isfinite can tell that the text did
    // not parse.
    const double Parsed = StrDotToFloat(TrimText(Text), std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(Parsed))
        return false;
    Value = Parsed;
    return true;
}

// A coordinate read from a stored rectangle: 0 for anything but a finite number.
double ReadCorner(const std::shared_ptr<IXmlNode>& Element, const QString& Name)
{
    const double Value = StrDotToFloat(Element->ReadStr(Name, 0, QString()), 0);
    return std::isfinite(Value) ? Value : 0;
}

}  // namespace

QString FormatDegrees(double Value, int Kind)
{
    // The range check relies on the enum order dfDegrees < dfMinutes < dfSeconds.
    if (Kind < dfDegrees || Kind > dfSeconds)
        return QString();
    // This check must come before llround, whose result is unspecified for NaN or infinity.
    if (!std::isfinite(Value))
        return FloatToText(Value) + kDegreeSign;
    // 1e12 degrees times 600000 is 6e17, which still fits the int64 that llround returns.
    if (Kind == dfDegrees || std::fabs(Value) >= kLargestSplitAngle)
        return FormatText(QStringLiteral("%0.6f°"), {Value});

    // The angle is rounded once, in the smallest unit shown, and split from there, so that a
    // rounded 60 carries into the unit above.
    const double Magnitude = std::fabs(Value);
    // A unit is 1/10000 of a minute (60 × 10000 per degree) or 1/100 of a second (3600 × 100). For
    // example, 49.5 in minutes gives 29700000 units, which is 49 degrees and 300000 units, or
    // 30.0000'.
    const std::int64_t Units
        = Kind == dfMinutes ? std::llround(Magnitude * 600000) : std::llround(Magnitude * 360000);
    // The sign is tested after rounding, so -1e-9 in seconds (0.00036 units, rounded to 0) is
    // written without a minus.
    const QString Sign = Value < 0 && Units != 0 ? QStringLiteral("-") : QString();
    if (Kind == dfMinutes) {
        const long long Degrees = Units / 600000;
        const double Minutes = static_cast<double>(Units % 600000) / 10000;
        return Sign + FormatText(QStringLiteral("%d° %0.4f'"), {Degrees, Minutes});
    }
    const long long Degrees = Units / 360000;
    // 6000 units make one minute. For example, 49.5125 in seconds gives 17824500 units: 49
    // degrees, remainder 184500, which is 30 minutes and 4500 units, or 45.00''.
    const int Minutes = static_cast<int>(Units % 360000 / 6000);
    const double Seconds = static_cast<double>(Units % 6000) / 100;
    return Sign + FormatText(QStringLiteral("%d° %2d' %2.2f''"), {Degrees, Minutes, Seconds});
}

QString FormatLatLon(double Lat, double Lon, int Kind, const QString& Fmt)
{
    return FormatText(Fmt,
        {QStringLiteral("N ") + FormatDegrees(Lat, Kind),
            QStringLiteral("E ") + FormatDegrees(Lon, Kind)});
}

QString FormatCoord(const TMapCoord& P, int System, const QString& Fmt)
{
    if (System >= 0 && System <= 3) {
        const int Digits = 3 - System;
        return FormatText(Fmt,
            {QStringLiteral("Y ") + FormatNumber(P.Y, Digits, false) + QStringLiteral(" m"),
                QStringLiteral("X ") + FormatNumber(P.X, Digits, false) + QStringLiteral(" m")});
    }
    if (System >= 4 && System <= 6) {
        double Lat = 0, Lon = 0;
        JtskToWgs84(P, Lat, Lon);
        return FormatLatLon(Lat, Lon, System - 4, Fmt);
    }
    return QString();
}

QString FormatRect(const TMapRect& R, int System)
{
    const QString Corner = QStringLiteral("[%s, %s]");
    return FormatCoord(R.P1, System, Corner) + QStringLiteral(" - ")
        + FormatCoord(R.P2, System, Corner);
}

double ParseDegrees(const QString& Text)
{
    const qsizetype DegreeEnd = Text.indexOf(kDegreeSign);
    double Degrees = 0;
    if (DegreeEnd < 0)
        return ParsePart(Text, Degrees) ? Degrees : 0;
    if (!ParsePart(Text.left(DegreeEnd), Degrees))
        return 0;
    // Minutes and seconds count away from zero, as the degrees do.
    const double Sign = std::signbit(Degrees) ? -1 : 1;

    const QString AfterDegrees = Text.mid(DegreeEnd + 1);
    const qsizetype MinuteEnd = AfterDegrees.indexOf(QLatin1Char('\''));
    if (MinuteEnd < 0)
        return Degrees;
    double Minutes = 0;
    if (!ParsePart(AfterDegrees.left(MinuteEnd), Minutes))
        return 0;
    // The sign comes from std::signbit rather than a comparison, so "-0°30'" gives -0.5, not 0.5.
    double Result = Degrees + Sign * Minutes / 60;

    const QString AfterMinutes = AfterDegrees.mid(MinuteEnd + 1);
    const qsizetype Quotes = AfterMinutes.indexOf(QStringLiteral("''"));
    const qsizetype DoubleQuote = AfterMinutes.indexOf(QLatin1Char('"'));
    if (Quotes < 0 && DoubleQuote < 0)
        return Result;
    // The marker that starts later wins.
    const bool QuotesWin = Quotes > DoubleQuote;
    // An absent marker has index -1, so it always loses to a marker that is present.
    const qsizetype SecondEnd = QuotesWin ? Quotes : DoubleQuote;
    const qsizetype MarkerLength = QuotesWin ? 2 : 1;
    double Seconds = 0;
    // MarkerLength skips the whole marker, and anything left after it must be blank.
    if (!ParsePart(AfterMinutes.left(SecondEnd), Seconds)
        || !TrimText(AfterMinutes.mid(SecondEnd + MarkerLength)).isEmpty())
        return 0;
    return Result + Sign * Seconds / 3600;
}

void DegreesToDM(double Value, double& Whole, double& Minutes)
{
    Whole = std::trunc(Value);
    // trunc rounds toward zero, so -49.5 gives Whole -49 and Minutes -30, with both parts keeping
    // the sign.
    Minutes = (Value - Whole) * 60000 / 1000;
}

void DegreesToDMS(double Value, double& Degrees, double& Minutes, double& Seconds)
{
    double Fraction = 0;
    DegreesToDM(Value, Degrees, Fraction);
    // The second call splits the fractional minutes. For example, 49.5125 gives Degrees 49 and
    // Fraction 30.75, then Minutes 30 and Seconds 45.
    DegreesToDM(Fraction, Minutes, Seconds);
}

std::shared_ptr<IXmlNode> XmlWriteRect(const std::shared_ptr<IXmlNode>& Node, const QString& Name,
    const TMapRect& R, const QString& Caption)
{
    const std::shared_ptr<IXmlNode> Element
        = Node->Write(Name, Variant(QString()), Caption, FormatRect(R, 0));
    if (!Element)
        return nullptr;
    // XmlReadRect rejects any ver other than 1, so this value and that check must change together.
    Element->SetAttributes(QStringLiteral("ver"), 1);
    Element->SetAttributes(QStringLiteral("format"), QStringLiteral("JTSK"));
    Element->WriteFloat(QStringLiteral("y1"), R.P1.Y, 3);
    Element->WriteFloat(QStringLiteral("x1"), R.P1.X, 3);
    Element->WriteFloat(QStringLiteral("y2"), R.P2.Y, 3);
    Element->WriteFloat(QStringLiteral("x2"), R.P2.X, 3);
    return Element;
}

TMapRect XmlReadRect(const std::shared_ptr<IXmlNode>& Node, const QString& Name, int Index,
    const TMapRect& Default, const TShowError& ShowError)
{
    const std::shared_ptr<IXmlNode> Element = Node ? Node->Find(Name, Index) : nullptr;
    if (!Element)
        return Default;
    std::int64_t Version = 0;
    // An attribute that is absent or not an integer fails TryToInt64 and is refused just as
    // another version is.
    if (!Element->ReadAttribute(QStringLiteral("ver"), 0).TryToInt64(Version) || Version != 1) {
        if (ShowError)
            ShowError(SXmlReadRectVersion);
        else
            WriteLog(mtErr, SXmlReadRectVersion);
        return Default;
    }
    TMapRect Result = Default;
    Result.P1.Y = ReadCorner(Element, QStringLiteral("y1"));
    Result.P1.X = ReadCorner(Element, QStringLiteral("x1"));
    Result.P2.Y = ReadCorner(Element, QStringLiteral("y2"));
    Result.P2.X = ReadCorner(Element, QStringLiteral("x2"));
    Result.Angle = 0;
    return Result;
}
