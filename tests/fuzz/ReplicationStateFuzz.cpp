// Feeds arbitrary bytes to the replication state reader and to every reader of the
// synchronisation documents, as the server's answers reach them (each byte one character). A
// read must end with a result or the reader's own error, never a crash; what the table reader
// gives must write a document that reads back to the same tables, and the reader's log line must
// leave room for the next query's line.
//
// The same bytes are read as a table-list file: it is refused with a message and no tables, or
// its tables write a file that reads back to the same tables. As a project's name they must give
// a proposed file name that stays a plain name of at most 255 bytes.
#include "foundation/Exception.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/XmlFields.h"
#include "pages/sync/SyncCodecs.h"
#include "pages/sync/SyncTableListFile.h"

#include <QByteArray>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

void CheckTableListFile(const QByteArray& Bytes)
{
    const TSyntReadResult File = ReadSyntBytes(Bytes);
    if (File.Ok == !File.Message.isEmpty() || (!File.Ok && !File.Tables.empty()))
        __builtin_trap();
    if (File.Ok) {
        const TSyntReadResult Again = ReadSyntText(SyntFileText(File.Tables));
        if (!Again.Ok || Again.Tables != File.Tables)
            __builtin_trap();
    }
    const QString Name = SyntFileName(QString::fromUtf8(Bytes));
    if (Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'))
        || Name.startsWith(QLatin1Char('.')) || !Name.endsWith(kSyntExtension)
        || Name.toUtf8().size() > 255 || !Name.isValidUtf16())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    CheckTableListFile(
        QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    const QString Text = QString::fromLatin1(
        reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    std::shared_ptr<IXmlNode> Root;
    try {
        Root = AnswerRoot(Text, QStringLiteral("fuzz"));
    } catch (const Exception&) {
        return 0;
    }
    TReplicationPoll Poll(rfpEndTick, QStringLiteral("SyncInfo"));
    Poll.Tick(true, [&Text](int) { return Text; },
        [](const auto& Projects) {
            for (const auto& Project : Projects)
                SyncProjectRowFromXml(Project.get());
        });
    // A reader refuses a value that does not fit its field with its own error.
    const auto Refused = [](auto&& Read) {
        try {
            Read();
            return false;
        } catch (const EAnswerField&) {
            return true;
        }
    };
    TReplicationState State;
    try {
        State = ReadReplicationState(Root.get());
    } catch (const EListTooLarge&) {
        return 0;
    } catch (const EAnswerField&) {
        return 0;
    }
    if (State.LogLine < 0 || State.LogLine == std::numeric_limits<int>::max())
        __builtin_trap();
    for (const auto& Project : State.Projects) {
        Refused([&] {
            const TSyncProjectRow Row = SyncProjectRowFromXml(Project.get());
            SyncStateImage(Row.State);
            SyncProjectModeImage(Row.Mode);
        });
    }

    Refused([&] { SyncProjectCfgFromXml(Root.get()); });
    Refused([&] { SyncProjectServersFromXml(Root.get()); });
    Refused([&] { SyncProjectStatFromXml(Root.get()); });
    Refused([&] { SyncCommonCfgFromXml(Root.get()); });
    Refused([&] { SyncServerLicencesFromXml(Root.get()); });

    TSyncProjectTableRecs Tables;
    if (Refused([&] { Tables = SyncProjectTablesFromXml(Root.get()); }))
        return 0;
    const auto Again = AnswerRoot(SyncProjectTablesText(Tables), QStringLiteral("fuzz"));
    if (SyncProjectTablesFromXml(Again.get()) != Tables)
        __builtin_trap();
    return 0;
}
