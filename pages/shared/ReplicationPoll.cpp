/*
 * Reads a replication module's state answer and turns it into changes for its page.
 * ReadReplicationState parses the projects, the newest log lines, the last log line number and the
 * counters. TReplicationPoll::Read runs the query and the parse, turning every failure except a
 * dropped call into text, and Tick turns that result into a TReplicationTick through Apply.
 * FLogLine links the ticks: Apply stores each answer's line, LogFromLine asks from the next one,
 * and Disconnected and Reset set it to 0 so the whole log is read again. FLeftOutTold keeps a
 * repeated left-out message from being appended on every tick.
 */
#include "pages/shared/ReplicationPoll.h"

#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/LogCount.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "pages/shared/ImageTables.h"
#include "pages/shared/XmlFields.h"
#include "platform/soap/SoapError.h"

#include <array>
#include <limits>
#include <utility>

namespace {

const QString kLogEdiHeight = QStringLiteral("LogEdiHeight");

// Highest sensible memo height in pixels; anything else in the settings is ignored.
constexpr int kMaxLogEdiHeight = 10000;

}  // namespace

TReplicationCounters ReplicationCounters(const IXmlNode* LogCount)
{
    // A null element is replaced by an empty "logcount" element that Empty keeps alive, so every
    // counter reads as missing.
    std::shared_ptr<IXmlNode> Empty;
    if (LogCount == nullptr) {
        Empty = TXmlNode::Create(QStringLiteral("logcount"));
        LogCount = Empty.get();
    }
    TReplicationCounters Result;
    // The ordinals run from mtDbg down to mtSec. Each non-zero counter overwrites Color, so the
    // last non-zero kind in this order sets the colour, and mtDbg stays when all are zero.
    for (int Type = mtDbg; Type >= mtSec; --Type) {
        TLogCount Count = ReadLogCountField(*LogCount, MsgTypeSigns[std::size_t(Type)]);
        if (Count.TotalCount() > 0) {
            Result.Text = JoinStr(Result.Text,
                MsgTypeCaptions[std::size_t(Type)] + QLatin1Char(' ') + Count.AsString(),
                QStringLiteral(", "));
            Result.Color = TMsgType(Type);
        }
    }
    return Result;
}

QString ReplicationRateText(std::int64_t BytesPerSecond)
{
    if (BytesPerSecond <= 0)
        return QString();
    // For example, 1536 bytes per second divides to 1.5 before being formatted with one decimal.
    return FormatNumber(double(BytesPerSecond) / 1024.0, 1, true) + QStringLiteral(" KB/s");
}

int ReplicationRateImage(std::int64_t BytesPerSecond, std::int64_t Mode, bool Incoming)
{
    // By mode: client, server.
    static constexpr std::array<int, 2> IncomeImages = {599, 597};
    static constexpr std::array<int, 2> OutcomeImages = {598, 596};
    if (BytesPerSecond <= 0)
        return -1;
    // Mode indexes the two-entry table (client, then server), and Incoming picks which table.
    return TableImage(Incoming ? IncomeImages : OutcomeImages, Mode);
}

TReplicationState ReadReplicationState(const IXmlNode* Root)
{
    TReplicationState State;
    if (Root == nullptr) {
        State.Counters = ReplicationCounters(nullptr);
        return State;
    }
    // Collects the refused project names so that a single message names all of them.
    TLeftOutEntries LeftOut(TAnswerInReading::Current());
    for (std::shared_ptr<IXmlNode>& Project : ChildrenNamed(Root, QStringLiteral("Project"), kProjectListBound)) {
        if (!LeftOut.Refused(QStringLiteral("ProjectName"), Project->ReadStr(QStringLiteral("ProjectName"), 0, QString())))
            State.Projects.push_back(std::move(Project));
    }
    State.LeftOut = LeftOut.Message();
    // The newest lines, from the last one back.
    const QString LogName = QStringLiteral("log");
    std::vector<std::shared_ptr<IXmlNode>> Lines;
    // Walks from the last child backwards and stops after kMaxLogLines matches, so an oversized
    // answer costs at most that many lines. The reverse loop below restores document order.
    for (int Index = Root->GetChildCount() - 1;
         Index >= 0 && Lines.size() < std::size_t(TReplicationPoll::kMaxLogLines); --Index) {
        std::shared_ptr<IXmlNode> Child = Root->GetChildNodes(Index);
        if (Child != nullptr && Child->GetName().compare(LogName, Qt::CaseInsensitive) == 0)
            Lines.push_back(std::move(Child));
    }
    State.LogLines.reserve(qsizetype(Lines.size()));
    for (auto Line = Lines.rbegin(); Line != Lines.rend(); ++Line)
        State.LogLines.append(VarToStr((*Line)->GetValue()));
    // The next query asks from LogLine + 1, so the largest integer is no line number either.
    const std::int32_t LogLine = ReadIntegerField(*Root, QStringLiteral("logline"), 0);
    // For example, a "logline" of 2147483647 becomes 0, because LogFromLine would overflow when
    // adding 1; zero and negative values become 0 too.
    State.LogLine = LogLine > 0 && LogLine < std::numeric_limits<int>::max() ? int(LogLine) : 0;
    State.Counters = ReplicationCounters(Root->Find(QStringLiteral("logcount"), 0).get());
    return State;
}

TReplicationState ReadReplicationState(const QString& Text, const QString& Operation)
{
    return ReadAnswer(Text, Operation, [](const IXmlNode* Root) { return ReadReplicationState(Root); });
}

int ReadLogEdiHeight(TCustomIniFile& Ini, const QString& Section, int Current)
{
    const std::int32_t Height = Ini.ReadInteger(Section, kLogEdiHeight, Current);
    // A negative height, or one above 10000, keeps Current.
    return Height >= 0 && Height <= kMaxLogEdiHeight ? Height : Current;
}

void WriteLogEdiHeight(TCustomIniFile& Ini, const QString& Section, int Height)
{
    Ini.WriteInteger(Section, kLogEdiHeight, Height);
}

TReplicationPoll::TReplicationPoll(TReplicationFailurePolicy Policy, QString Operation)
    : FPolicy(Policy)
    , FOperation(std::move(Operation))
{
}

TReplicationTick TReplicationPoll::Tick(bool Connected, const TStateQuery& Query, const TRowsReader& ReadRows)
{
    if (!Connected)
        return Disconnected();
    const int From = LogFromLine();
    return Tick(Read(FOperation, [&] { return Query(From); }, ReadRows));
}

TReplicationTick TReplicationPoll::Disconnected()
{
    TReplicationTick Tick;
    Tick.TreeEnabled = false;
    Tick.ClearMemo = true;
    Tick.CounterText = QString();
    FLogLine = 0;
    return Tick;
}

TReplicationAnswer TReplicationPoll::Read(
    const QString& Operation, const std::function<QString()>& Query, const TRowsReader& ReadRows)
{
    TReplicationAnswer Answer;
    try {
        TReplicationState State = ReadReplicationState(Query(), Operation);
        if (ReadRows)
            DecodeAnswer(Operation, [&] { ReadRows(State.Projects); });
        Answer.State = std::move(State);
    } catch (const ECallDropped&) {
        throw;
    } catch (const Exception& Error) {
        Answer.Failure = Error.Message();
    } catch (const std::exception& Error) {
        Answer.Failure = QString::fromUtf8(Error.what());
    }
    return Answer;
}

TReplicationTick TReplicationPoll::Tick(TReplicationAnswer Answer)
{
    TReplicationTick Tick;
    if (Answer.State)
        return Apply(std::move(*Answer.State), std::move(Tick));

    Tick.TreeEnabled = false;
    Tick.MemoEnabled = false;
    Tick.ClearMemo = true;
    Tick.AppendLines.append(Answer.Failure);
    // With rfpEndTick, FLogLine stays and the next query asks from the same line. Otherwise the
    // empty state goes through Apply, which sets FLogLine to 0, clears FLeftOutTold and enables
    // the tree and memo again after the failure line.
    if (FPolicy == rfpEndTick)
        return Tick;
    return Apply(ReadReplicationState(static_cast<const IXmlNode*>(nullptr)), std::move(Tick));
}

TReplicationTick TReplicationPoll::Apply(TReplicationState State, TReplicationTick Tick)
{
    Tick.Projects = std::move(State.Projects);
    Tick.TreeEnabled = true;
    // Compared with what was told last, so the same message appears once. An answer with nothing
    // left out empties FLeftOutTold, so a later recurrence is told again.
    if (!State.LeftOut.isEmpty() && State.LeftOut != FLeftOutTold)
        Tick.AppendLines.append(State.LeftOut);
    FLeftOutTold = State.LeftOut;
    // A single answer longer than the memo brings only its newest lines (ReadReplicationState).
    Tick.AppendLines.append(State.LogLines);
    FLogLine = State.LogLine;
    Tick.CounterText = State.Counters.Text;
    Tick.CounterColor = State.Counters.Color;
    Tick.MemoEnabled = true;
    return Tick;
}
