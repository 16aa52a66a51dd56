// Reads the binary field forms of record streams from arbitrary bytes. Every count is checked
// against the remaining data: a read ends with a value or EStreamError, never with a crash or a
// huge allocation.
#include "foundation/Streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    // The first byte picks the order of the field readers; the rest is the stream.
    const std::uint8_t Plan = Data[0];
    TMemoryStream Stream(
        QByteArray(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1)));
    for (int Step = 0; Stream.GetPosition() < Stream.GetSize() && Step < 64; ++Step) {
        try {
            switch ((Plan + Step * 7) % 6) {
            case 0:
                IStreamReadWord(Stream);
                break;
            case 1:
                IStreamReadInteger(Stream);
                break;
            case 2:
                IStreamReadStr(Stream);
                break;
            case 3:
                IStreamReadUniStr(Stream);
                break;
            case 4:
                if (const std::shared_ptr<IStream> Nested = IStreamReadStream(Stream))
                    IStreamReadStr(*Nested);
                break;
            default: {
                char Buffer[16];
                IStreamReadBuffer(Stream, Buffer, Plan % 17);
            }
            }
        } catch (const EStreamError&) {
            break;
        }
    }
    TMemoryStream Half(Stream.Bytes().left(Stream.Bytes().size() / 2));
    CompareIStreams(&Stream, &Half);
    return 0;
}
