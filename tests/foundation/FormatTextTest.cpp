/*
 * Checks FormatText against expected strings for each placeholder form. It also checks that a type
 * mismatch, an unknown or unfinished placeholder, or too few arguments throw EConvertError.
 */
#include "foundation/FormatText.h"

#include <gtest/gtest.h>

TEST(FormatText, PlaceholdersOfTheRunTime)
{
    // -1 shows as 32 bits in %x and %u unless passed as long long. 0.125 and 2.5 round up, -0.04
    // prints without a sign, and after %0:s a plain %s takes argument 1.
    const struct
    {
        QString Expected;
        QString Actual;
    } Cases[] = {
        {"a 12 b", FormatText("a %d b", {12})},
        {"-0012", FormatText("%.4d", {-12})},
        {"   42|42   |", FormatText("%5d|%-5d|", {42, 42})},
        {"FFFFFFFF ff", FormatText("%x %s", {-1, "ff"})},
        {"FFFFFFFFFFFFFFFF", FormatText("%x", {-1LL})},
        {"00FF", FormatText("%.4x", {255})},
        {"4294967295", FormatText("%u", {-1})},
        {"1234.50", FormatText("%f", {1234.5})},
        {"0.13 3", FormatText("%.2f %.0f", {0.125, 2.5})},
        {"-1.0", FormatText("%.1f", {-0.96})},
        {"0.0", FormatText("%.1f", {-0.04})},
        {"1 234 567.89", FormatText("%n", {1234567.891})},
        {"1.23450000000000E+003", FormatText("%e", {1234.5})},
        {"-1.50E-005", FormatText("%.3e", {-0.000015})},
        {"1E15 0.5", FormatText("%g %g", {1e15, 0.5})},
        {"abc|  ab", FormatText("%s|%4.2s", {"abc", "abc"})},
        {"b a b", FormatText("%1:s %0:s %s", {"a", "b"})},
        {"  x", FormatText("%*s", {3, "x"})},
        {"100%", FormatText("%d%%", {100})},
        {"Čeština", FormatText("%s", {QStringLiteral("Čeština")})},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Expected.toStdString());
        EXPECT_EQ(Case.Actual, Case.Expected);
    }
}

TEST(FormatText, MismatchesAreRefused)
{
    // "%5" has a width but no type letter, and a lone % has neither.
    const std::pair<const char*, TFormatArg> Cases[] = {
        {"%d", TFormatArg("x")},
        {"%d", TFormatArg(1.5)},
        {"%s", TFormatArg(1)},
        {"%f", TFormatArg("1.5")},
        {"%q", TFormatArg(1)},
        {"%", TFormatArg(1)},
        {"%5", TFormatArg(1)},
    };
    for (const auto& [Format, Arg] : Cases) {
        SCOPED_TRACE(Format);
        EXPECT_THROW(FormatText(Format, {Arg}), EConvertError);
    }
    // The second %s finds no argument left and throws.
    EXPECT_THROW(FormatText("%s %s", {"one"}), EConvertError);
}
