// Builds the portable page's download tree from a download list read from arbitrary bytes. Every
// list the reader takes becomes a tree without a crash: one table node per named table, every other
// node holding the sum of the sizes below it (never negative, stopping at the largest Int64),
// offered tables counted in the totals (Default part of Used), and every cell has a text.
#include "console/soap/ServerLists.h"
#include "pages/portable/TlxPortableModel.h"
#include "platform/vtree/VtNodeStore.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

std::int64_t Saturated(std::int64_t Sum, std::int64_t More)
{
    return More > std::numeric_limits<std::int64_t>::max() - Sum
        ? std::numeric_limits<std::int64_t>::max()
        : Sum + More;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Input(
        QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    TPortableDownloadList List;
    try {
        List = PortableDownloadListFromStream(&Input);
    } catch (const EStreamError&) {
        return 0;
    } catch (const EListTooLarge&) {
        return 0;
    }
    TVtNodeStore Nodes;
    TlxPortableModel::BuildTree(Nodes, List);
    const TlxPortableModel::TTotals Totals = TlxPortableModel::UpdateSize(Nodes);

    // A table without a name gives no table node (it stays an empty row of its section).
    qsizetype Named = 0;
    std::int64_t Offered = 0;
    for (const TPortableDownloadSection& Section : List)
        for (const TPortableDownloadTable& Table : Section.Tables) {
            if (Table.TableName.isEmpty())
                continue;
            ++Named;
            if (Table.Use)
                Offered = Saturated(Offered, Table.Size);
        }
    qsizetype TableNodes = 0;
    for (TVtNode Node = Nodes.GetFirst(); Node; Node = Nodes.GetNext(Node)) {
        const TPortableNodeRec& Each = Nodes.NodeData<TPortableNodeRec>(Node);
        if (Each.IsTable()) {
            ++TableNodes;
        } else {
            std::int64_t Below = 0;
            for (TVtNode Child = Nodes.GetFirstChild(Node); Child;
                 Child = Nodes.GetNextSibling(Child))
                Below = Saturated(Below, Nodes.NodeData<TPortableNodeRec>(Child).Size);
            if (Each.Size != Below)
                __builtin_trap();
        }
        if (Each.Size < 0)
            __builtin_trap();
        for (int Column = 0; Column < pcColumnCount; ++Column)
            TlxPortableModel::CellText(Each, Column);
        TlxPortableModel::NodeName(Each);
    }
    if (TableNodes != Named || Totals.Used != Offered || Totals.Default < 0
        || Totals.Default > Totals.Used)
        __builtin_trap();
    return 0;
}
