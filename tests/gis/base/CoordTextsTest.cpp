/*
 * Checks the text conversions for map coordinates and angles. It covers FormatDegrees in three
 * forms, FormatCoord across display systems, FormatRect and FormatLatLon, ParseDegrees, the degree
 * splitters, and the XML round trip of a rectangle through XmlWriteRect and XmlReadRect. Systems 0
 * to 3 print Y and X in meters, with three down to zero decimals and a space between thousands.
 * Systems 4 to 6 print latitude and longitude in the three degree forms. The XML fixture collects
 * read errors through a callback into FErrors.
 */
#include "gis/base/CoordTexts.h"

#include "gis/base/Wgs84.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct DegreesCase
{
    double Value;
    int Kind;
    const char* Text;
};

TEST(CoordTexts, FormatsDegreesInEachForm)
{
    // In the seconds form, whole minutes are padded to two places, so 5 reads " 5"; seconds and
    // the minutes form are not padded. 14.9999986 is 53999.99496 seconds, which rounds to 59.99
    // and stays below the carry. -0.0000001 rounds to zero and loses its minus sign, while -0.5
    // keeps the sign on a zero degree. Kind 3 is no form and gives an empty string, and NaN prints
    // as NAN°.
    const DegreesCase Cases[] = {
        {49.5, dfDegrees, "49.500000°"},
        {49.5, dfMinutes, "49° 30.0000'"},
        {49.5125, dfSeconds, "49° 30' 45.00''"},
        {49.0833333333, dfSeconds, "49°  5' 0.00''"},
        // Rounded minutes and seconds of 60 carry into the unit above.
        {49.999999, dfSeconds, "50°  0' 0.00''"},
        {49.9999999, dfMinutes, "50° 0.0000'"},
        {14.9999986, dfSeconds, "14° 59' 59.99''"},
        // One sign for the whole angle.
        {-49.5125, dfSeconds, "-49° 30' 45.00''"},
        {-0.5, dfMinutes, "-0° 30.0000'"},
        {-0.0000001, dfSeconds, "0°  0' 0.00''"},
        {180, dfSeconds, "180°  0' 0.00''"},
        {-180, dfDegrees, "-180.000000°"},
        {90, dfMinutes, "90° 0.0000'"},
        {-90, dfSeconds, "-90°  0' 0.00''"},
        {49.5, 3, ""},
        {std::numeric_limits<double>::quiet_NaN(), dfSeconds, "NAN°"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Value << " kind " << C.Kind);
        EXPECT_EQ(FormatDegrees(C.Value, C.Kind), QString::fromUtf8(C.Text));
    }
}

struct CoordCase
{
    TMapCoord P;
    int System;
    const char* Text;
};

TEST(CoordTexts, FormatsCoordinatesInEveryDisplaySystem)
{
    // Prague holds Y and X in meters. Image is a WGS84 point that Wgs84ToJtsk turns into the same
    // plane, so systems 4 to 6 must convert it back to show 50.087 and 14.421.
    const TMapCoord Prague = TMapCoord::Make(742834.7654, 1043061.7587);
    TMapCoord Image;
    ASSERT_TRUE(Wgs84ToJtsk(50.087, 14.421, Image));
    // System 3 rounds to whole meters, turning 742834.765 into 742 835. Systems 7 and -1 are out
    // of range and give an empty string. The pattern's two %s take the two axis texts in order.
    const CoordCase Cases[] = {
        {Prague, 0, "[Y 742 834.765 m, X 1 043 061.759 m]"},
        {Prague, 1, "[Y 742 834.77 m, X 1 043 061.76 m]"},
        {Prague, 2, "[Y 742 834.8 m, X 1 043 061.8 m]"},
        {TMapCoord::Make(742834.765, 1043061.758), 3, "[Y 742 835 m, X 1 043 062 m]"},
        {TMapCoord::Make(-12.5, 0), 0, "[Y -12.5 m, X 0 m]"},
        {Image, 4, "[N 50.087000°, E 14.421000°]"},
        {Image, 5, "[N 50° 5.2200', E 14° 25.2600']"},
        {Image, 6, "[N 50°  5' 13.20'', E 14° 25' 15.60'']"},
        {Prague, 7, ""},
        {Prague, -1, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.P.Y << ", " << C.P.X << " system " << C.System);
        EXPECT_EQ(
            FormatCoord(C.P, C.System, QStringLiteral("[%s, %s]")), QString::fromUtf8(C.Text));
    }
}

TEST(CoordTexts, FormatsRectanglesAndPositions)
{
    TMapRect R;
    R.P1 = TMapCoord::Make(1, 2);
    R.P2 = TMapCoord::Make(1234.5, 4);
    // FormatRect joins the two corners with " - ". In system 3, 1234.5 prints as 1 234, so an
    // exact half does not round up here.
    EXPECT_EQ(FormatRect(R, 3), QStringLiteral("[Y 1 m, X 2 m] - [Y 1 234 m, X 4 m]"));
    // FormatLatLon puts N before the latitude and E before the longitude.
    EXPECT_EQ(FormatLatLon(50.5, 14.25, dfMinutes, QStringLiteral("%s / %s")),
        QStringLiteral("N 50° 30.0000' / E 14° 15.0000'"));
}

struct ParseCase
{
    const char* Text;
    double Value;
};

TEST(CoordTexts, ParsesDegreeTexts)
{
    // A comma works as the decimal point, and spaces around the text are ignored. Seconds may end
    // in two apostrophes or in a double quote. The overflowing 1e999 and nan both read as 0.
    const ParseCase Cases[] = {
        {"49.5", 49.5},
        {"49,5", 49.5},
        {" -16.25 ", -16.25},
        {"49°30'", 49.5},
        {"49° 30,5'", 49 + 30.5 / 60},
        {"49° 30' 36''", 49.51},
        {"49°30'36\"", 49.51},
        {"49°30'36,9''", 49.5 + 36.9 / 3600},
        {"49°", 49},
        {"180°", 180},
        {"-180", -180},
        {"90°0'0''", 90},
        {"-90°", -90},
        // Minutes and seconds take the sign of the degrees.
        {"-49°30'", -49.5},
        {"-0°30'36''", -0.51},
        // Text after the degrees without minutes, or after the minutes without seconds, is
        // ignored.
        {"49° N", 49},
        {"49°30' 36", 49.5},
        // Hemisphere letters, text after the seconds and parts that are no numbers give 0.
        {"49°30'36'' N", 0},
        {"49°30'36\"X", 0},
        {"N 49.5", 0},
        {"49.5 N", 0},
        {"49.5E", 0},
        {"abc", 0},
        {"", 0},
        {"49°abc'", 0},
        {"49°'", 0},
        {"49°30'x''", 0},
        {"1e999", 0},
        {"nan", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        // The tolerance of 1e-12 absorbs rounding in sums such as 49 + 30.5 / 60.
        EXPECT_NEAR(ParseDegrees(QString::fromUtf8(C.Text)), C.Value, 1e-12);
    }
}

TEST(CoordTexts, SplitsDegreesIntoMinutesAndSeconds)
{
    double Degrees = 0, Minutes = 0, Seconds = 0;
    // 49.51 splits into 49 degrees and 0.51 * 60 = 30.6 minutes, which gives 30 whole minutes and
    // 0.6 * 60 = 36 seconds.
    DegreesToDMS(49.51, Degrees, Minutes, Seconds);
    EXPECT_EQ(Degrees, 49);
    EXPECT_EQ(Minutes, 30);
    EXPECT_NEAR(Seconds, 36, 1e-6);

    double Whole = 0;
    // The sign is carried into both parts, so -16.25 gives -16 and -15 minutes; FormatDegrees
    // instead signs the whole angle once.
    DegreesToDM(-16.25, Whole, Minutes);
    EXPECT_EQ(Whole, -16);
    EXPECT_NEAR(Minutes, -15, 1e-9);
}

class XmlRect : public testing::Test
{
protected:
    // Each corner has a height. The default's heights of 7 and 8 differ from the written 5 and 6,
    // so a test can tell which source a height read back came from.
    XmlRect()
    {
        FRect.P1 = TMapCoord::Make(742834.7654, 1043061.7587, 5);
        FRect.P2 = TMapCoord::Make(-12.5, 0.1, 6);
        FRect.Angle = 45;
        FDefault.P1 = TMapCoord::Make(1, 2, 7);
        FDefault.P2 = TMapCoord::Make(3, 4, 8);
        FDefault.Angle = 30;
    }

    // Every read passes FDefault and gathers error texts in FErrors; Index picks which occurrence
    // of the Extent element is read.
    TMapRect Read(const std::shared_ptr<IXmlNode>& Node, int Index = 0)
    {
        return XmlReadRect(Node, QStringLiteral("Extent"), Index, FDefault,
            [this](const QString& Text) { FErrors.append(Text); });
    }

    std::shared_ptr<IXmlNode> FRoot = TXmlNode::Create(QStringLiteral("Cfg"));
    TMapRect FRect;
    TMapRect FDefault;
    QStringList FErrors;
};

TEST_F(XmlRect, WritesTheElementAndReadsItBackThroughTheTextForm)
{
    const auto Element
        = XmlWriteRect(FRoot, QStringLiteral("Extent"), FRect, QStringLiteral("Výřez"));
    ASSERT_TRUE(Element);
    // The element itself holds no value. The corners live in four children written with three
    // decimals and with trailing zeros dropped, as in 0.1.
    EXPECT_EQ(Element->GetValue().ToString(), QString());
    EXPECT_EQ(Element->GetCaption(), QStringLiteral("Výřez"));
    EXPECT_EQ(Element->GetDescription(), FormatRect(FRect, 0));
    // The attributes ver 1 and format JTSK mark the layout that XmlReadRect reads without error.
    EXPECT_EQ(Element->GetAttributes(QStringLiteral("ver")).ToString(), QStringLiteral("1"));
    EXPECT_EQ(Element->GetAttributes(QStringLiteral("format")).ToString(), QStringLiteral("JTSK"));
    const char* const Names[] = {"y1", "x1", "y2", "x2"};
    const char* const Values[] = {"742834.765", "1043061.759", "-12.5", "0.1"};
    ASSERT_EQ(Element->GetChildCount(), 4);
    for (int Index = 0; Index < 4; ++Index) {
        SCOPED_TRACE(Names[Index]);
        EXPECT_EQ(Element->GetChildNodes(Index)->GetName(), QString::fromLatin1(Names[Index]));
        EXPECT_EQ(Element->GetChildNodes(Index)->GetValue().ToString(),
            QString::fromLatin1(Values[Index]));
    }

    const auto Loaded = TXmlNode::Create(QString());
    // The rectangle is read back from the saved XML text, so the rounded values come back rather
    // than the in-memory ones.
    ASSERT_TRUE(Loaded->LoadFromXml(FRoot->SaveToXml()));
    const TMapRect Back = Read(Loaded);
    EXPECT_TRUE(FErrors.isEmpty());
    // Heights are not written and come from the default corners, yet Angle comes back as 0 rather
    // than the default 30.
    EXPECT_EQ(Back.P1, TMapCoord::Make(742834.765, 1043061.759, 7));
    EXPECT_EQ(Back.P2, TMapCoord::Make(-12.5, 0.1, 8));
    EXPECT_EQ(Back.Angle, 0);
}

TEST_F(XmlRect, AnotherVersionShowsTheErrorAndGivesTheDefault)
{
    // "ver" 2, a text, and no "ver" at all (read as 0).
    for (const Variant& Version : {Variant(2), Variant(QStringLiteral("x")), Variant()}) {
        SCOPED_TRACE(Version.ToString().toStdString());
        FRoot->ChildClear();
        FErrors.clear();
        // Without a version, the element is built by hand with only a y1 child, so it has no ver
        // attribute at all.
        if (Version.IsNull()) {
            FRoot->Write(QStringLiteral("Extent"), Variant(QString()))
                ->WriteFloat(QStringLiteral("y1"), 5, 3);
        } else {
            XmlWriteRect(FRoot, QStringLiteral("Extent"), FRect, QString())
                ->SetAttributes(QStringLiteral("ver"), Version);
        }
        const TMapRect Back = Read(FRoot);
        // Each unknown version reports exactly one error text and returns the whole default, Angle
        // included.
        EXPECT_EQ(FErrors, QStringList {QStringLiteral("XmlReadRect: Neznámá verze XML dat")});
        EXPECT_EQ(Back.P1, FDefault.P1);
        EXPECT_EQ(Back.P2, FDefault.P2);
        EXPECT_EQ(Back.Angle, FDefault.Angle);
    }
}

TEST_F(XmlRect, MissingElementsAndBadCornersFallBackQuietly)
{
    // With no Extent element the default comes back, and no error is reported.
    const TMapRect Missing = Read(FRoot, 0);
    EXPECT_EQ(Missing.Angle, FDefault.Angle);
    EXPECT_EQ(Missing.P1, FDefault.P1);

    const auto Element = XmlWriteRect(FRoot, QStringLiteral("Extent"), FRect, QString());
    Element->SetChildValues(QStringLiteral("y1"), 0, QStringLiteral("abc"));
    Element->SetChildValues(QStringLiteral("x1"), 0, QStringLiteral("1e999"));
    Element->SetChildValues(QStringLiteral("y2"), 0, QStringLiteral("5,25"));
    Element->Delete(QStringLiteral("x2"));
    // Bad corner texts do not fail the read. abc and the overflowing 1e999 read as 0, a decimal
    // comma is accepted, and the deleted x2 reads as 0. Heights still come from the default.
    const TMapRect Back = Read(FRoot, 0);
    EXPECT_TRUE(FErrors.isEmpty());
    EXPECT_EQ(Back.P1, TMapCoord::Make(0, 0, 7));
    EXPECT_EQ(Back.P2, TMapCoord::Make(5.25, 0, 8));
    // A second occurrence that does not exist.
    EXPECT_EQ(Read(FRoot, 1).P2, FDefault.P2);
}

}  // namespace
