#pragma once
#include "foundation/DateTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class IXmlNode;

// Message counts of the current calendar week and the two weeks before, with the time of the
// last message. A plain value without protection. Every operation that reads the counts first
// brings them up to the current week of the clock (Now).
struct TLogCount
{
    std::array<std::int32_t, 3> FWeek {};  // [0] the current week, [1] and [2] the ones before
    // Week key of FWeek[0]: ISO week-year * 100 + ISO week number.
    std::int32_t FUpdate = 0;
    TDateTime FLastTime;  // of the last Add; 0 means never

    // All counts and the last time 0, the key that of the current week.
    void Null();
    // Shifts the counts by the number of weeks elapsed since FUpdate (at most three; none when
    // the clock stands before FUpdate) and sets FUpdate to the current week.
    void Update();
    // Update, then Count more messages in the current week, the last one now.
    void Add(std::int32_t Count);
    // The week-by-week sum of C1 and C2, each brought up to date first (they stay unchanged); the
    // key is C1's, the last time the later one.
    void Sum(const TLogCount& C1, const TLogCount& C2);
    // Update, then the three counts summed.
    std::int32_t TotalCount();
    // "-" when the total is 0, else the counts with grouped thousands and the time since the last
    // message: "3-0-12 (5 min)".
    QString AsString();

    // XML form: when the total is not 0, appends to XN one child Name holding the children
    // "Week0", "Week1", "Week2", "Update" (integers) and "LastTime" (ISO 8601 with the local
    // offset); a total of 0 writes nothing.
    void Write(IXmlNode& XN, const QString& Name);
    // The reverse from the first child Name of XN (missing fields 0); the stored key is kept as it
    // is. Without such a child the record becomes Null.
    void Read(const IXmlNode& XN, const QString& Name);

    // Text form "w0\w1\w2\key\iso": counts and key in decimal, the last time in ISO 8601 with the
    // local offset (empty when never). Not updated first.
    QString Write() const;
    // The reverse. A text of other than five parts leaves the record Null; a part that is no
    // integer gives 0; an unreadable time gives 0 (logged).
    void Read(const QString& Value);

    // The same fields, as they stand (not updated first).
    bool operator==(const TLogCount&) const = default;
};
