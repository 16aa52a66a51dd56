#pragma once
#include "foundation/XmlNode.h"
#include "gis/base/MapCoord.h"

#include <QString>

#include <functional>
#include <memory>

// Texts of angles and map coordinates for display, the parsing of degree texts such as those of
// photograph metadata, and a map rectangle stored as an element of the program's XML model.
// Numbers use the program's format settings (decimal separator "." in the console). Pure
// functions, safe on any thread; nothing throws for bad input.

// Degree formats.
enum TDegreeFormat : int {
    dfDegrees,  // 49.500000°
    dfMinutes,  // 49° 30.0000'
    dfSeconds,  // 49° 30' 45.00''
};

// One angle in a degree format; an unknown format gives an empty text. Minutes and seconds that
// round up to 60 carry into the next unit (49.999999 in seconds is 50° 0' 0.00''); a negative
// angle is written with one leading minus sign.
QString FormatDegrees(double Value, int Kind);
// FormatText(Fmt, "N " + latitude, "E " + longitude), both in degree format Kind. Fmt comes
// from the program and takes two "%s".
QString FormatLatLon(double Lat, double Lon, int Kind, const QString& Fmt);
// A coordinate in display system 0 to 6 (CoordSystemCaptions): 0 to 3 S-JTSK as
// FormatText(Fmt, "Y " + Y + " m", "X " + X + " m") with 3, 2, 1 or 0 decimals and blank-grouped
// digits; 4 to 6 the WGS 84 position found by JtskToWgs84 in degree format System - 4. An
// unknown system gives an empty text.
QString FormatCoord(const TMapCoord& P, int System, const QString& Fmt);
// FormatCoord of both corners with "[%s, %s]", joined by " - ".
QString FormatRect(const TMapRect& R, int System);

// Decimal degrees of a degree text: a plain number, or degrees before "°", optionally minutes
// before "'" and then seconds before "''" or '"'; "." or "," as decimal separator. A part that
// is not a finite number, or text after the seconds (a hemisphere letter included), gives 0.
// Text after "°" without "'", and after the minutes without a seconds marker, is ignored.
// Minutes and seconds take the sign of the degrees ("-49°30'" is -49.5).
double ParseDegrees(const QString& Text);
// Whole: the integer part of Value; Minutes: its fractional part times 60.
void DegreesToDM(double Value, double& Whole, double& Minutes);
// Whole degrees, whole minutes and decimal seconds.
void DegreesToDMS(double Value, double& Degrees, double& Minutes, double& Seconds);

// The text of the error shown when a stored rectangle has another version.
inline const QString SXmlReadRectVersion = QStringLiteral("XmlReadRect: Neznámá verze XML dat");

// Shows an error message to the user; XmlReadRect writes an error line to the log when none is
// given.
using TShowError = std::function<void(const QString& Text)>;

// Appends to Node a child element Name with an empty value, caption Caption, description
// FormatRect(R, 0), the attributes ver="1" and format="JTSK", and the children "y1", "x1", "y2",
// "x2" holding P1.Y, P1.X, P2.Y, P2.X rounded to 3 decimals with "." and no grouping. Height and
// angle are not stored. Returns the new element (nullptr for a refused name).
std::shared_ptr<IXmlNode> XmlWriteRect(const std::shared_ptr<IXmlNode>& Node, const QString& Name,
    const TMapRect& R, const QString& Caption);
// The rectangle of the Index-th child element Name of Node: Default when there is none; Default
// and SXmlReadRectVersion shown through ShowError when its "ver" is not 1 (absent counts as 0).
// Corners missing or not finite numbers read as 0; the angle is 0 and the heights are Default's.
TMapRect XmlReadRect(const std::shared_ptr<IXmlNode>& Node, const QString& Name, int Index,
    const TMapRect& Default, const TShowError& ShowError = TShowError());
