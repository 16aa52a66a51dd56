// Feeds arbitrary bytes to the replication state reader and to every reader of the
// synchronisation documents, as the server's answers reach them (each byte one character). A
// read must end with a result or the reader's own error, never a crash; what the table reader
// gives must write a document that reads back to the same tables, and the reader's log line must
// leave room for the next query's line.
#include "foundation/Exception.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/XmlFields.h"
#include "pages/sync/SyncCodecs.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Text = QString::fromLatin1(
        reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    std::shared_ptr<IXmlNode> Root;
    try {
        Root = AnswerRoot(Text, QStringLiteral("fuzz"));
    } catch (const Exception&) {
        return 0;
    }
    const TReplicationState State = ReadReplicationState(Root.get());
    if (State.LogLine < 0 || State.LogLine == std::numeric_limits<int>::max())
        __builtin_trap();
    for (const auto& Project : State.Projects) {
        const TSyncProjectRow Row = SyncProjectRowFromXml(Project.get());
        SyncStateImage(Row.State);
        SyncProjectModeImage(Row.Mode);
    }
    TReplicationPoll Poll(rfpEndTick);
    Poll.Tick(true, [&Text](int) { return Text; });

    SyncProjectCfgFromXml(Root.get());
    SyncProjectServersFromXml(Root.get());
    SyncProjectStatFromXml(Root.get());
    SyncCommonCfgFromXml(Root.get());
    SyncServerLicencesFromXml(Root.get());

    const TSyncProjectTableRecs Tables = SyncProjectTablesFromXml(Root.get());
    const auto Again = AnswerRoot(SyncProjectTablesText(Tables), QStringLiteral("fuzz"));
    if (SyncProjectTablesFromXml(Again.get()) != Tables)
        __builtin_trap();
    return 0;
}
