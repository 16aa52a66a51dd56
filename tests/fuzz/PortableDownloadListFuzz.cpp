// Reads a portable download list from arbitrary bytes. A read ends with the list or a refusal
// (EStreamError, or EListTooLarge past the list's bounds), never with a crash, an exception of
// another kind or an allocation beyond the data; a list read is written and read again unchanged,
// and writes the same bytes again.
#include "console/soap/PortableServer.h"
#include "console/soap/ServerLists.h"

#include <cstddef>
#include <cstdint>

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
    TMemoryStream Written;
    PortableDownloadListToStream(Written, List);
    Written.SetPosition(0);
    const TPortableDownloadList Again = PortableDownloadListFromStream(&Written);
    TMemoryStream Rewritten;
    PortableDownloadListToStream(Rewritten, Again);
    if (!(Again == List) || Rewritten.Bytes() != Written.Bytes())
        __builtin_trap();
    return 0;
}
