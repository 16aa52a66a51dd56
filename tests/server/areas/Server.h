#pragma once
#include "foundation/DateTime.h"
#include "tests/server/TestServant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the server page watches: the statistics that the server counts and the text log it keeps.
//
// Operations: GetStatistics, LogShow, LogClear.

// One element of the statistics document: a counter, or a group of counters when it has
// children. A counter's value grows by PerSecond for every second since the counting started,
// unless it counts something the server holds (Follows).
struct TTestStatistic
{
    QString Name;
    QString Caption;  // the attribute "caption"; none when empty
    QString Description;  // the attribute "desc"; none when empty
    qint64 Value = 0;
    qint64 PerSecond = 0;
    // When set, the counter's value is this count of the server's state at the time of asking.
    std::function<qint64(const TTestServerState&)> Follows;
    std::vector<TTestStatistic> Children;
};

struct TTestServerPageState
{
    // The children of the document element "statistics".
    std::vector<TTestStatistic> Statistics;
    TDateTime CountingSince;  // when the counters were last set; Now() of the server
    // The server log, one line per entry. While LogLinePerSecond is set, the log grows by a line
    // for every second since it was last shown (at most kMaxLogGrowth lines at once).
    QStringList Log;
    bool LogLinePerSecond = false;
    TDateTime LogShownAt;
};

class TTestServerPageArea : public virtual TTestServant
{
public:
    static constexpr int kMaxLogGrowth = 100;

    QString GetStatistics(TCID ClientID, const QString& Auth) override;
    // The log's lines, each ended by CR LF.
    QString LogShow(TCID ClientID, const QString& Auth) override;
    // Empties the log and sets every counter back to zero.
    void LogClear(TCID ClientID, const QString& Auth) override;
};

// A statistics tree of Groups groups with CountersPerGroup counters each, with captions,
// descriptions on every third counter and values that grow; for tests and measurements.
std::vector<TTestStatistic> MakeStatistics(int Groups, int CountersPerGroup);

// The sample server's statistics (requests, sessions, databases, modules) and a log that grows;
// the count of connected clients is that of the clients area.
void SeedServerPageSample(TTestServerState& State);
