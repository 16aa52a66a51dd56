/*
 * Serves the server page's statistics document and log from the shared test state, with values
 * that move with the server's clock. GetStatistics measures the whole seconds since CountingSince
 * once and writes each statistic tree through WriteStatistic. WriteStatistic adds PerSecond times
 * those seconds to a counter's Value, or asks Follows for a live count. LogShow appends a line for
 * each whole second since LogShownAt while LogLinePerSecond is set. LogClear zeroes every Value
 * and moves both marks to Now(), so the counters and the log start over together.
 */
#include "tests/server/areas/Server.h"

#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <cmath>

namespace {

// TDateTime counts days, so the difference is scaled to milliseconds and then cut to whole
// seconds: 2.5 seconds ago gives 2500 ms and so 2 s. A clock that went back, or no time at all,
// gives 0, never a negative count.
qint64 WholeSecondsSince(TDateTime Since)
{
    // Whole milliseconds first, so that a day fraction's rounding never loses a second.
    const qint64 Milliseconds = std::llround((Now().Value - Since.Value) * kMillisecondsPerDay);
    return Milliseconds > 0 ? Milliseconds / 1000 : 0;
}

void WriteStatistic(IXmlNode& Parent, const TTestStatistic& Statistic, const TTestServerState& Held,
    qint64 Seconds)
{
    // A node with children is always written as a group with an empty value, even if it has
    // Follows or a Value. Only leaves carry numbers, and Follows wins over the growing Value.
    // Example: uptime, 273645 growing by 1, reads 273655 ten seconds after counting started.
    std::shared_ptr<IXmlNode> Node;
    if (!Statistic.Children.empty())
        Node = Parent.WriteStr(Statistic.Name, QString(), Statistic.Caption, Statistic.Description);
    else if (Statistic.Follows)
        Node = Parent.WriteInteger(
            Statistic.Name, Statistic.Follows(Held), Statistic.Caption, Statistic.Description);
    else
        Node = Parent.WriteInteger(Statistic.Name, Statistic.Value + Statistic.PerSecond * Seconds,
            Statistic.Caption, Statistic.Description);
    // Children go under the node just written with the same Seconds, so the whole tree shows one
    // instant.
    for (const TTestStatistic& Child : Statistic.Children)
        WriteStatistic(*Node, Child, Held, Seconds);
}

void ResetStatistics(std::vector<TTestStatistic>& Statistics)
{
    // Only Value goes back to zero; PerSecond and Follows stay. A counter therefore grows again
    // from zero, and a followed count still reads the live state.
    for (TTestStatistic& Statistic : Statistics) {
        Statistic.Value = 0;
        ResetStatistics(Statistic.Children);
    }
}

}  // namespace

QString TTestServerPageArea::GetStatistics(TCID, const QString&)
{
    const TTestServerPageState& Served = State().ServerPage;
    // Measured once, so every counter in the document uses the same elapsed seconds.
    const qint64 Seconds = WholeSecondsSince(Served.CountingSince);
    const auto Document = TXmlDocument::Create(QStringLiteral("statistics"));
    for (const TTestStatistic& Statistic : Served.Statistics)
        WriteStatistic(*Document->GetDocumentElement(), Statistic, State(), Seconds);
    return Document->SaveToXml();
}

QString TTestServerPageArea::LogShow(TCID, const QString&)
{
    TTestServerPageState& Served = State().ServerPage;
    if (Served.LogLinePerSecond) {
        // The backlog is capped: after 100000 seconds only kMaxLogGrowth lines are added, and the
        // rest of that time is dropped.
        const qint64 Grown = std::min<qint64>(WholeSecondsSince(Served.LogShownAt), kMaxLogGrowth);
        const TDateTime At = Now();
        // Every new line has the same stamp At. Its count rises by 7 for each line already in the
        // log, so a four-line log gains lines that report 31, then 38.
        for (qint64 Line = 0; Line < Grown; ++Line)
            Served.Log.append(DateTimeToFullStr(At)
                + QStringLiteral("  Aplikační server: obslouženo %1 požadavků klientů.")
                      .arg(Served.Log.size() * 7 + 3));
        // The mark moves only when a line was added, so parts of a second add up across calls.
        // When lines are added, the fraction past the last whole second is dropped.
        if (Grown > 0)
            Served.LogShownAt = At;
    }
    QString Text;
    for (const QString& Line : Served.Log)
        Text += Line + QStringLiteral("\r\n");
    return Text;
}

void TTestServerPageArea::LogClear(TCID, const QString&)
{
    TTestServerPageState& Served = State().ServerPage;
    Served.Log.clear();
    // Moving both marks to Now() keeps the next LogShow and GetStatistics from counting time from
    // before the clear.
    Served.LogShownAt = Now();
    ResetStatistics(Served.Statistics);
    Served.CountingSince = Now();
}

std::vector<TTestStatistic> MakeStatistics(int Groups, int CountersPerGroup)
{
    std::vector<TTestStatistic> Statistics;
    for (int Group = 0; Group < Groups; ++Group) {
        TTestStatistic Node;
        Node.Name = QStringLiteral("group-%1").arg(Group);
        Node.Caption = QStringLiteral("Skupina %1").arg(Group + 1);
        // Names count from zero and captions from one. Example: group 1, counter 2 is named
        // counter-2, captioned Počítadlo 2.3 and described as 2 za sekundu; it starts at 1002 and
        // grows by 2 a second.
        for (int Counter = 0; Counter < CountersPerGroup; ++Counter) {
            TTestStatistic Child;
            Child.Name = QStringLiteral("counter-%1").arg(Counter);
            Child.Caption = QStringLiteral("Počítadlo %1.%2").arg(Group + 1).arg(Counter + 1);
            if (Counter % 3 == 2)
                Child.Description = QStringLiteral("%1 za sekundu").arg(Counter);
            Child.Value = qint64(Group) * 1000 + Counter;
            Child.PerSecond = Counter % 5;
            Node.Children.push_back(Child);
        }
        Statistics.push_back(Node);
    }
    return Statistics;
}

void SeedServerPageSample(TTestServerState& State)
{
    auto Counter = [](const char* Name, const QString& Caption, qint64 Value, qint64 PerSecond) {
        TTestStatistic Statistic;
        Statistic.Name = QString::fromLatin1(Name);
        Statistic.Caption = Caption;
        Statistic.Value = Value;
        Statistic.PerSecond = PerSecond;
        return Statistic;
    };
    auto Group = [](const char* Name, const QString& Caption, std::vector<TTestStatistic> Children) {
        TTestStatistic Statistic;
        Statistic.Name = QString::fromLatin1(Name);
        Statistic.Caption = Caption;
        Statistic.Children = std::move(Children);
        return Statistic;
    };
    TTestStatistic Uptime = Counter("uptime", QStringLiteral("Doba běhu [s]"), 273645, 1);
    TTestStatistic Memory = Counter("memory", QStringLiteral("Paměť databázového serveru"), 0, 0);
    Memory.Description = QStringLiteral("412 MB z 2 048 MB");
    TTestStatistic Sessions = Counter("sessions", QStringLiteral("Připojení klienti"), 0, 0);
    // Sessions reads the connected clients each time the document is written, so kicking a client
    // changes it at once and LogClear cannot zero it.
    Sessions.Follows = [](const TTestServerState& Held) { return qint64(Held.Clients.Connected.size()); };
    TTestStatistic Faults = Counter("soap-faults", QStringLiteral("Chybové odpovědi SOAP"), 3, 0);

    TTestServerPageState& Served = State.ServerPage;
    Served.Statistics = {
        Group("server", QStringLiteral("Server"), {Uptime, Sessions, Faults}),
        Group("requests", QStringLiteral("Požadavky"),
            {Counter("app", QStringLiteral("Aplikační server"), 1843221, 37),
                Counter("data", QStringLiteral("Databázový server"), 9921877, 214),
                Counter("map", QStringLiteral("Mapový server"), 402118, 9),
                Counter("wms", QStringLiteral("Wms/Wfs server"), 12044, 0),
                Counter("portable", QStringLiteral("Přenosný server"), 88310, 2)}),
        Group("databases", QStringLiteral("Databáze"),
            {Memory, Counter("open-tables", QStringLiteral("Otevřené tabulky"), 126, 0),
                Counter("transactions", QStringLiteral("Transakce"), 55012, 5)}),
    };
    Served.CountingSince = Now();
    Served.Log = {
        QStringLiteral("18.03.2024 14:25:10  Server Lumerix spuštěn jako služba."),
        QStringLiteral("18.03.2024 14:25:11  Databázový server naslouchá na portu 8404."),
        QStringLiteral("18.03.2024 14:25:11  Modul WMS je zastaven správcem."),
        QStringLiteral("18.03.2024 14:31:47  Připojen klient VODA (terén 12)."),
    };
    Served.LogLinePerSecond = true;
    // The seeded log grows from here, so the first LogShow adds lines only for the seconds since
    // seeding.
    Served.LogShownAt = Now();
}
