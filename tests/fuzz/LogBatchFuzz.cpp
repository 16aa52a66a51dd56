// Reads arbitrary bytes as a download batch of the server log. A read ends with the messages or a
// refusal, never with a crash, a huge allocation or a text longer than its field; the messages of
// a batch that is read are as many as its count says.
#include "pages/log/LumerixLogRec.h"
#include "pages/shared/DownloadBatch.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArrayView Batch(Data, static_cast<qsizetype>(Size));
    try {
        const TLumerixLogRecs1 Recs = ReadLogBatch(Batch);
        if (Size < 5 || Recs.size() != qFromLittleEndian<std::uint32_t>(Data + 1))
            __builtin_trap();
        for (const TLumerixLogRec& Rec : Recs) {
            if (Rec.Project.size() > TLumerixLogLXL::kProjectLength
                || Rec.Msg.size() > TLumerixLogLXL::kMsgLength
                || LogModuleName(Rec.Module).isEmpty() || LogMsgTypeSign(Rec.MsgType).isEmpty()
                || DateTimeToFullStr(Rec.Time).isEmpty())
                __builtin_trap();
        }
    } catch (const EDownloadBatchError&) {
    }
    return 0;
}
