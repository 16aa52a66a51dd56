/*
 * Stores strings and streams in 8-byte record slots as raw pointers to immutable, atomically
 * counted payloads. Each setter builds a payload that carries one reference and hands it to Store.
 * Store overwrites the slot and only then releases the previous payload, so a payload is freed
 * when its last slot lets go. Readers check the payload's Kind tag and return the empty text or no
 * stream on a mismatch. A process-wide counter tracks how many payloads are alive.
 */
#include "data/IdaRecordSlots.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<std::int64_t> PayloadCount {0};

// What a payload holds: tells its class without a dynamic cast (slots are read for every field
// of every record written or read).
enum class TidaPayloadKind : std::uint8_t { String, Stream };

// A counted payload; made with one reference.
class TidaSlotPayload
{
public:
    explicit TidaSlotPayload(TidaPayloadKind aKind)
        : Kind(aKind)
    {
        ++PayloadCount;
    }
    virtual ~TidaSlotPayload() { --PayloadCount; }
    TidaSlotPayload(const TidaSlotPayload&) = delete;
    TidaSlotPayload& operator=(const TidaSlotPayload&) = delete;

    void AddRef() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        // fetch_sub returns the count before decrementing, so 1 means this was the last reference;
        // acq_rel makes earlier uses visible before the delete.
        if (FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const TidaPayloadKind Kind;

private:
    std::atomic<std::int32_t> FRefCount {1};
};

class TidaStringPayload final : public TidaSlotPayload
{
public:
    explicit TidaStringPayload(const QString& aText)
        : TidaSlotPayload(TidaPayloadKind::String)
        , Text(aText)
    {
    }
    const QString Text;
};

class TidaStreamPayload final : public TidaSlotPayload
{
public:
    explicit TidaStreamPayload(std::shared_ptr<IStream> aStream)
        : TidaSlotPayload(TidaPayloadKind::Stream)
        , Stream(std::move(aStream))
    {
    }
    const std::shared_ptr<IStream> Stream;
};

TidaSlotPayload* Load(const void* Slot)
{
    TidaSlotPayload* Payload = nullptr;
    // Uses memcpy rather than a pointer cast because a slot may lie at any byte offset, where a
    // direct pointer load would be misaligned.
    std::memcpy(&Payload, Slot, sizeof(Payload));
    return Payload;
}

// Stores Payload (which brings its own reference) and drops the slot's previous reference.
void Store(void* Slot, TidaSlotPayload* Payload)
{
    TidaSlotPayload* Old = Load(Slot);
    // Zero-fills the whole slot first, so any bytes beyond the pointer are zero when a pointer is
    // narrower than kIdaSlotSize.
    std::memset(Slot, 0, kIdaSlotSize);
    std::memcpy(Slot, &Payload, sizeof(Payload));
    if (Old)
        Old->Release();
}

}  // namespace

void IdaSlotRelease(void* Slot)
{
    Store(Slot, nullptr);
}

void IdaSlotAssign(void* Dest, const void* Src)
{
    TidaSlotPayload* Payload = Load(Src);
    if (Payload)
        Payload->AddRef();  // before the old reference goes: Src may be Dest
    Store(Dest, Payload);
}

bool IdaSlotIsSet(const void* Slot)
{
    return Load(Slot) != nullptr;
}

QString IdaSlotString(const void* Slot)
{
    const TidaSlotPayload* Payload = Load(Slot);
    return Payload && Payload->Kind == TidaPayloadKind::String
        ? static_cast<const TidaStringPayload*>(Payload)->Text
        : QString();
}

void IdaSlotSetString(void* Slot, const QString& Text)
{
    // An empty text is stored as a null slot, so IdaSlotIsSet is false for it.
    Store(Slot, Text.isEmpty() ? nullptr : new TidaStringPayload(Text));
}

std::shared_ptr<IStream> IdaSlotStream(const void* Slot)
{
    const TidaSlotPayload* Payload = Load(Slot);
    return Payload && Payload->Kind == TidaPayloadKind::Stream
        ? static_cast<const TidaStreamPayload*>(Payload)->Stream
        : nullptr;
}

void IdaSlotSetStream(void* Slot, std::shared_ptr<IStream> Stream)
{
    Store(Slot, Stream ? new TidaStreamPayload(std::move(Stream)) : nullptr);
}

std::int64_t IdaSlotPayloadCount()
{
    return PayloadCount.load();
}
