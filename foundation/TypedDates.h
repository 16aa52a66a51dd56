#pragma once
#include "foundation/DateTime.h"

#include <QString>

// Dates and times as a user types them, by the program's format settings (FormatSettings()).
// Each gives false, with Value unchanged, for a text that is none.

// Day, month and year in the order of the short date format, separated by the date separator;
// the year may be left out (this year, by Today()) and a year of one or two digits lies in this
// century.
bool ParseTypedDate(const QString& Text, TDateTime& Value);
// Hours, and optionally minutes and seconds, separated by the time separator.
bool ParseTypedTime(const QString& Text, TDateTime& Value);
// A date, optionally followed by a blank and a time; before day 0 the time counts backwards, as
// the serial's fraction does.
bool ParseTypedDateTime(const QString& Text, TDateTime& Value);
