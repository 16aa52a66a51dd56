#pragma once
#include <QString>

#include <cstdint>
#include <memory>

class IStream;

// The reference slots of a record buffer. String, text, blob and picture fields occupy 8 bytes
// that hold either zero (an empty reference: the empty text, no stream) or the address of a
// counted payload. Payloads never change once made; a slot that takes another slot's reference
// shares the payload and raises its count, and the payload is freed with its last reference.
// A buffer that holds references must be emptied (IdaSlotRelease of every such slot) or handed on
// by moving its bytes before it is discarded or zero-filled. Slots may lie at any byte offset.

inline constexpr int kIdaSlotSize = 8;
static_assert(sizeof(void*) <= kIdaSlotSize);

// Drops the slot's reference (freeing the payload with its last reference) and zero-fills it.
void IdaSlotRelease(void* Slot);
// Makes Dest share Src's reference; Dest's previous reference is dropped. Src and Dest may be the
// same slot.
void IdaSlotAssign(void* Dest, const void* Src);
// True when the slot holds a reference.
bool IdaSlotIsSet(const void* Slot);

// Text of a string slot ("" for an empty reference or a slot holding a stream).
QString IdaSlotString(const void* Slot);
// Puts a new reference to Text into the slot (an empty text empties it); the previous reference
// is dropped.
void IdaSlotSetString(void* Slot, const QString& Text);

// Stream of a blob slot (none for an empty reference or a slot holding a text).
std::shared_ptr<IStream> IdaSlotStream(const void* Slot);
// Puts a reference to Stream into the slot (no stream empties it); the previous reference is
// dropped.
void IdaSlotSetStream(void* Slot, std::shared_ptr<IStream> Stream);

// Number of payloads alive in the process (for tests of reference handling).
std::int64_t IdaSlotPayloadCount();
