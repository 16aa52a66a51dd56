#pragma once
#include "foundation/Log.h"
#include "foundation/XmlNode.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCustomIniFile;

// The live state of a replication module (synchronisation, transfer, update) as its page polls
// it every second: the state document, the running log and the message counters, without the
// page's controls. The page applies what a tick returns to its tree, log memo and counter label.

// What a page does after its state query failed.
enum TReplicationFailurePolicy : std::uint8_t {
    rfpEndTick,  // the tick ends there: log line, counter label and colour keep their values
    rfpContinueEmpty,  // the tick goes on with an empty document (no rows, log line 0, no counters)
};

// What a replication page does besides the common pattern.
struct TReplicationPageCfg
{
    QString ClassName;  // the page's settings section
    TReplicationFailurePolicy AfterFailedQuery;
    bool UpdateOnShow;  // showing the page runs a tick at once
    QString StateQuery;  // the operation that answers the module's state, for messages
};

inline const TReplicationPageCfg SyncReplicationPage
    = {QStringLiteral("TlxSetupSynchronization"), rfpEndTick, true, QStringLiteral("SyncInfo")};
inline const TReplicationPageCfg TransferReplicationPage
    = {QStringLiteral("TlxSetupTransfer"), rfpContinueEmpty, false, QStringLiteral("TransferInfo")};
inline const TReplicationPageCfg UpdateReplicationPage
    = {QStringLiteral("TlxSetupUpdate"), rfpEndTick, false, QStringLiteral("UpdateInfo")};

// The message counters under the log: the non-zero counters from "Ladění" up to "Bezpečnost",
// joined by ", ", in the colour of the most severe of them (mtDbg, grey, when there is none).
struct TReplicationCounters
{
    QString Text;
    TMsgType Color = mtDbg;
    bool operator==(const TReplicationCounters&) const = default;
};

// The counters of a "logcount" element; a null element counts as all counters cleared. Reads
// the clock (TLogCount brings the weeks up to date).
TReplicationCounters ReplicationCounters(const IXmlNode* LogCount);

// A byte rate as the pages show it: Value / 1024 with one decimal and " KB/s"; empty for 0 or
// less.
QString ReplicationRateText(std::int64_t BytesPerSecond);
// The picture of a rate cell of a project in Mode (0 client, 1 server) while bytes flow
// (BytesPerSecond above 0), for the incoming or the outgoing rate; -1 for none or another mode.
int ReplicationRateImage(std::int64_t BytesPerSecond, std::int64_t Mode, bool Incoming);

// One state document as read.
struct TReplicationState
{
    std::vector<std::shared_ptr<IXmlNode>> Projects;  // the "Project" children, in order
    // The message that tells the projects left out (a "ProjectName" that cannot be sent back,
    // TLeftOutEntries); empty when none was.
    QString LeftOut;
    // The texts of the last TReplicationPoll::kMaxLogLines "log" children, in order; older lines,
    // which no page would keep, are not read.
    QStringList LogLines;
    int LogLine = 0;  // "logline"; 0 when missing, negative or past the last asked line
    TReplicationCounters Counters;  // of "logcount"
};

// Reads a state document's root (its name is not looked at); a null root reads as empty. More
// projects than kProjectListBound throw EListTooLarge (console/soap/ServerLists.h); a "logline"
// or a counter that is no integer throws EAnswerField (console/soap/AnswerFields.h). A project
// whose name cannot be sent back is left out alone (LeftOut).
TReplicationState ReadReplicationState(const IXmlNode* Root);
// Reads the text of the answer to the state query Operation ("SyncInfo"). An empty or broken text
// throws Exception, a refused field EAnswerField, each naming Operation.
TReplicationState ReadReplicationState(const QString& Text, const QString& Operation);

// The memo's height in the page's settings section ("LogEdiHeight"); Current when missing or not
// a sensible height.
int ReadLogEdiHeight(TCustomIniFile& Ini, const QString& Section, int Current);
void WriteLogEdiHeight(TCustomIniFile& Ini, const QString& Section, int Height);

// What a tick changes on the page. Fields left empty stay as they are.
struct TReplicationTick
{
    std::vector<std::shared_ptr<IXmlNode>> Projects;  // the tree's rows (always set again)
    std::optional<bool> TreeEnabled;
    std::optional<bool> MemoEnabled;
    bool ClearMemo = false;  // before AppendLines
    QStringList AppendLines;
    std::optional<QString> CounterText;
    std::optional<TMsgType> CounterColor;
};

// A state query's answer as read off the window's thread: the state, or the failure's text.
struct TReplicationAnswer
{
    std::optional<TReplicationState> State;
    QString Failure;
};

// The poll of one page: keeps the number of the last log line received and turns each answer
// into a tick. Main thread, but for Read.
class TReplicationPoll
{
public:
    // The most lines the log memo keeps; older lines are dropped first. A server that sends
    // more lines cannot grow the page without end.
    static constexpr int kMaxLogLines = 20000;

    // Asks the module's state from the log line given on; throws on failure.
    using TStateQuery = std::function<QString(int LogFromLine)>;
    // Reads the page's rows from the projects of an answer; throws EAnswerField for a field it
    // cannot read.
    using TRowsReader = std::function<void(const std::vector<std::shared_ptr<IXmlNode>>& Projects)>;

    // Operation is the state query, for the messages of a failed answer.
    TReplicationPoll(TReplicationFailurePolicy Policy, QString Operation);

    // The last log line received; 0 for none.
    int LogLine() const { return FLogLine; }
    // The line the next query asks from.
    int LogFromLine() const { return FLogLine + 1; }
    // Forgets the log line (page shown, counters reset): the next tick reads the whole log.
    void Reset() { FLogLine = 0; }

    // One tick: while not connected the page is emptied and nothing is asked; otherwise Query is
    // called and its answer read, its projects by ReadRows when given. A query or document
    // failure, a field of the answer that cannot be read among them, is shown as the memo's only
    // line and handled by the page's failure policy (the log line stays then, so no line of the
    // failed answer is lost); nothing is thrown. Projects left out of an answer are told by a
    // line of the memo, once while the same are left out.
    TReplicationTick Tick(bool Connected, const TStateQuery& Query, const TRowsReader& ReadRows = {});
    // The same in two steps: Read asks Query (from the line LogFromLine() gave) and reads its
    // answer to the state query Operation, its projects by ReadRows when given, on any thread;
    // Tick turns what it read into the tick.
    static TReplicationAnswer Read(const QString& Operation, const std::function<QString()>& Query,
        const TRowsReader& ReadRows = {});
    TReplicationTick Tick(TReplicationAnswer Answer);
    // The tick of a page that is not connected: emptied, the log forgotten.
    TReplicationTick Disconnected();

private:
    // The tick after a successful read of State (also the empty document after a failure).
    TReplicationTick Apply(TReplicationState State, TReplicationTick Tick);

    TReplicationFailurePolicy FPolicy;
    QString FOperation;
    int FLogLine = 0;
    QString FLeftOutTold;  // the projects left out that the memo told last; told again only when it changes
};
