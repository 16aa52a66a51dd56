// Reads records in the binary record stream form from arbitrary bytes into a source with a field
// of every stream kind. A read ends with the record or a refusal, never with a crash, a huge
// allocation or a lost reference; a record read is written and read again unchanged.
#include "data/IdaRecordSlots.h"
#include "foundation/Streams.h"
#include "tests/data/TMemoryDataSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

TidaField Field(
    const char* Name, TidaFieldType Type, std::uint16_t Size = 0, TidaFieldMode Mode = fmData)
{
    return TidaField::Make(QString::fromUtf8(Name), QString(), Type, Size, Mode, QString());
}

TMemoryDataSource& Source()
{
    static TMemoryDataSource Fields({Field("Id", idaInt32), Field("Flag", idaBoolean),
        Field("When", idaDateTime), Field("Raw", idaByteArray, 5), Field("Name", idaUniString, 10),
        Field("Note", idaUniText), Field("Code", idaAnsiString, 10), Field("Memo", idaAnsiText),
        Field("Pic", idaBlob), Field("Photo", idaPicture), Field("Calc", idaInt32, 0, fmCalculated),
        Field("Char", idaUniChar), Field("Big", idaInt64)});
    return Fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryDataSource& Records = Source();
    const std::int64_t Payloads = IdaSlotPayloadCount();
    std::vector<std::uint8_t> Rec(static_cast<std::size_t>(Records.GetRecordSize()), 0);
    std::vector<std::uint8_t> Again(Rec.size(), 0);
    auto Stream = std::make_shared<TMemoryStream>(
        QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    while (
        Stream->GetPosition() < Stream->GetSize() && Records.RecordFromStream(Rec.data(), Stream)) {
        const std::shared_ptr<IStreamAdapter> Written = Records.RecordToStream(Rec.data(), true);
        Written->Seek(0, soBeginning);
        if (!Records.RecordFromStream(Again.data(), Written)
            || Records.RecordCompare(Rec.data(), Again.data(), true) != 0
            || Written->GetPosition() != Written->GetSize())
            __builtin_trap();
    }
    Records.RecordNull(Rec.data());
    Records.RecordNull(Again.data());
    if (IdaSlotPayloadCount() != Payloads)
        __builtin_trap();
    return 0;
}
