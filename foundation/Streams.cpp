/*
 * Implements the program's byte streams. IStream's shared helpers (size and position by seeking,
 * block copy, statistics, clone into memory) work on any implementation through its Read, Write
 * and Seek. TMemoryStream keeps a QByteArray and its own position, and TFileStream wraps a POSIX
 * descriptor, retrying interrupted calls. TStreamAdapter2 forwards everything to a wrapped stream.
 * The field readers and writers lay values out little-endian, and they check counts read from a
 * stream against the bytes remaining before allocating. CompareIStreams compares two streams by
 * content and restores both positions.
 */
#include "foundation/Streams.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "foundation/TextRules.h"
#include "foundation/Version.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Largest block CopyTo moves at a time, which also caps its buffer.
constexpr std::int64_t kCopyBlock = 64 * 1024;
// Size of each of the two stack buffers used by CompareIStreams.
constexpr std::int64_t kCompareBlock = 5120;

// Local date and time as a count of 100 ns units since 1601-01-01.
std::int64_t LocalFileTime()
{
    // Now().Value is treated as days. Adding kEpochFileTimeDays moves the origin to 1601, and days
    // times milliseconds per day times 10000 gives 100 ns units, rounded half to even.
    return RoundHalfEven((Now().Value + kEpochFileTimeDays) * kMillisecondsPerDay * 10000.0);
}

std::int64_t Remaining(IStream& S)
{
    const std::int64_t Position = S.GetPosition();
    const std::int64_t Size = S.GetSize();
    // A failed seek (-1) or a position past the end counts as nothing left, so CheckedCount then
    // rejects any positive count.
    return Position < 0 || Size < Position ? 0 : Size - Position;
}

// Checks a count read from S before it is used to allocate or read.
std::int64_t CheckedCount(IStream& S, std::int64_t Count, std::int64_t UnitSize, const char* Where)
{
    if (Count <= 0)
        return 0;
    // Dividing the remaining bytes by UnitSize avoids overflowing Count * UnitSize. For example, 7
    // bytes left with UnitSize 2 allow at most 3 units, so a count of 4 throws.
    if (Count > Remaining(S) / UnitSize)
        throw EStreamError(std::string(Where) + ": count exceeds the remaining data");
    return Count;
}

}  // namespace

// IStream

HRESULT IStream::Stat(TStatStg* Stat)
{
    if (Stat == nullptr)
        return S_OK;
    // Exceptions from GetSize or the clock are turned into E_UNEXPECTED, since callers expect a
    // result code.
    try {
        *Stat = TStatStg();
        Stat->Type = kStgTyStream;
        Stat->Size = GetSize();
        Stat->ModificationTime = Stat->CreationTime = Stat->AccessTime = LocalFileTime();
        Stat->LocksSupported = kLockWrite;
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT IStream::Clone(std::shared_ptr<IStream>& Result)
{
    try {
        Result = NewMemoryIStream();
        const std::int64_t Size = GetSize();
        // Rewinding first copies the whole content whatever the current position; both streams are
        // left at their ends.
        Seek(0, soBeginning);
        return CopyTo(*Result, Size) == Size ? S_OK : E_UNEXPECTED;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

std::int64_t IStream::CopyTo(IStream& Dest, std::int64_t Count)
{
    std::int64_t Done = 0;
    // The buffer holds at most one block. A zero or negative Count gives an empty buffer, and the
    // loop then does not run.
    QByteArray Block(static_cast<qsizetype>(std::min(std::max<std::int64_t>(Count, 0), kCopyBlock)),
        Qt::Uninitialized);
    while (Done < Count) {
        const std::int64_t Want = std::min(Count - Done, kCopyBlock);
        const std::int64_t Got = Read(Block.data(), Want);
        if (Got <= 0)
            break;
        const std::int64_t Put = Dest.Write(Block.constData(), Got);
        Done += std::max<std::int64_t>(Put, 0);
        // A short write, or a short read meaning the source ended, stops the copy. Done counts
        // only what Dest accepted.
        if (Put != Got || Got != Want)
            break;
    }
    return Done;
}

std::int64_t IStream::GetSize()
{
    const std::int64_t Position = Seek(0, soCurrent);
    // A stream that cannot seek returns -1 here, which the clamp below turns into size 0.
    const std::int64_t Size = Seek(0, soEnd);
    Seek(Position, soBeginning);
    return std::max<std::int64_t>(Size, 0);
}

std::int64_t IStream::GetPosition()
{
    return Seek(0, soCurrent);
}

bool IStream::SetPosition(std::int64_t Value)
{
    // Seek returns -1 on failure, so comparing with Value tells whether the position was reached.
    return Seek(Value, soBeginning) == Value;
}

// TMemoryStream

TMemoryStream::TMemoryStream(const QByteArray& Bytes)
    : FData(Bytes)
{
}

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count)
{
    const std::int64_t Size = FData.size();
    // Reading at or past the end, which is possible after seeking beyond the size, gives 0 and
    // leaves the position.
    if (Count <= 0 || FPosition >= Size)
        return 0;
    const std::int64_t Done = std::min(Count, Size - FPosition);
    std::memcpy(Buffer, FData.constData() + FPosition, static_cast<std::size_t>(Done));
    FPosition += Done;
    return Done;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count)
{
    if (Count <= 0)
        return 0;
    // A write whose end would not fit in a qsizetype is refused as a whole.
    if (Count > std::numeric_limits<qsizetype>::max() - FPosition)
        return 0;
    const std::int64_t End = FPosition + Count;
    if (End > FData.size()) {
        // Capacity at least doubles, so repeated small writes do not reallocate each time. For
        // example, capacity 100 and End 120 reserve 200.
        if (End > FData.capacity())
            FData.reserve(
                static_cast<qsizetype>(std::max<std::int64_t>(End, FData.capacity() * 2)));
        const qsizetype OldSize = FData.size();
        FData.resize(static_cast<qsizetype>(End));
        // resize leaves new bytes uninitialized, so a gap left by seeking past the end is zeroed
        // here; the part being written is copied next.
        if (FPosition > OldSize)
            std::memset(FData.data() + OldSize, 0, static_cast<std::size_t>(FPosition - OldSize));
    }
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<std::size_t>(Count));
    FPosition = End;
    return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin)
{
    std::int64_t Base = 0;
    if (Origin == soCurrent)
        Base = FPosition;
    else if (Origin == soEnd)
        Base = FData.size();
    // A target below 0 or beyond the int64 range returns -1 and keeps the position. A position
    // past the end is allowed and only takes effect on the next write.
    if ((Offset < 0 && Base + Offset < 0)
        || (Offset > 0 && Offset > std::numeric_limits<std::int64_t>::max() - Base))
        return -1;
    FPosition = Base + Offset;
    return FPosition;
}

bool TMemoryStream::SetSize(std::int64_t NewSize)
{
    // Sizes above half the largest qsizetype are refused. The position is kept even if it is now
    // past the end.
    if (NewSize < 0 || NewSize > std::numeric_limits<qsizetype>::max() / 2)
        return false;
    const qsizetype OldSize = FData.size();
    FData.resize(static_cast<qsizetype>(NewSize));
    if (NewSize > OldSize)
        std::memset(FData.data() + OldSize, 0, static_cast<std::size_t>(NewSize - OldSize));
    return true;
}

// TFileStream

TFileStream::TFileStream(const QString& FileName, TFileMode Mode)
{
    // O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    int Flags = O_CLOEXEC;
    switch (Mode) {
    case fmOpenRead:
        Flags |= O_RDONLY;
        break;
    case fmOpenReadWrite:
        Flags |= O_RDWR;
        break;
    case fmCreate:
        Flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    const QByteArray Path = FileName.toLocal8Bit();
    // open is retried when a signal interrupts it.
    do {
        FHandle = ::open(Path.constData(), Flags, 0600);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0) {
        // The reason is read from errno at once, before building the message can change it.
        const char* Reason = std::strerror(errno);
        throw EStreamError(
            std::string(Mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"")
            + FileName.toStdString() + "\". " + Reason);
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count)
{
    std::int64_t Done = 0;
    // read may return fewer bytes than asked, so the loop continues until Count bytes are read or
    // the file ends; a short result therefore means end of file.
    while (Done < Count) {
        const ssize_t Got
            = ::read(FHandle, static_cast<char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0) {
            // A failed read must not look like the end of the file.
            throw EStreamError(QStringLiteral("Chyba při čtení souboru: %1")
                                   .arg(QString::fromLocal8Bit(std::strerror(errno)))
                                   .toStdString());
        }
        if (Got == 0)
            break;
        Done += Got;
    }
    return Done;
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count)
{
    std::int64_t Done = 0;
    while (Done < Count) {
        const ssize_t Put = ::write(
            FHandle, static_cast<const char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
        if (Put < 0 && errno == EINTR)
            continue;
        // Any failure other than EINTR, or a write of zero bytes, returns the count written so
        // far. Unlike Read, it does not throw.
        if (Put <= 0)
            break;
        Done += Put;
    }
    return Done;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin)
{
    const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
    // lseek returns -1 on failure, as the interface expects.
    return ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
}

bool TFileStream::SetSize(std::int64_t NewSize)
{
    // ftruncate keeps the file offset, and an extended part reads as zeros.
    return NewSize >= 0 && ::ftruncate(FHandle, static_cast<off_t>(NewSize)) == 0;
}

// TStreamAdapter2

HRESULT TStreamAdapter2::Stat(TStatStg* Stat)
{
    // The base implementations work through the forwarded Read and Seek, so the results describe
    // the wrapped stream.
    return IStream::Stat(Stat);
}

HRESULT TStreamAdapter2::Clone(std::shared_ptr<IStream>& Result)
{
    return IStream::Clone(Result);
}

std::shared_ptr<IStream> NewMemoryIStream()
{
    // The adapter lets callers reach the underlying TMemoryStream through GetStream.
    return std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>());
}

// Field forms

void IStreamWriteBuffer(IStream& S, const void* Buffer, std::int64_t Count)
{
    S.Write(Buffer, Count);
}

void IStreamReadBuffer(IStream& S, void* Buffer, std::int64_t Count)
{
    if (Count <= 0)
        return;
    // Zero-filling first makes a field that ends early read as zeros rather than leftover buffer
    // contents.
    std::memset(Buffer, 0, static_cast<std::size_t>(Count));
    S.Read(Buffer, Count);
}

void IStreamWriteWord(IStream& S, std::uint16_t Value)
{
    // Low byte first; for example, 0x1234 is written as the bytes 34 12.
    const unsigned char Bytes[2]
        = {static_cast<unsigned char>(Value & 0xFF), static_cast<unsigned char>(Value >> 8)};
    S.Write(Bytes, 2);
}

std::uint16_t IStreamReadWord(IStream& S)
{
    unsigned char Bytes[2];
    IStreamReadBuffer(S, Bytes, 2);
    return static_cast<std::uint16_t>(Bytes[0] | (Bytes[1] << 8));
}

void IStreamWriteInteger(IStream& S, std::int32_t Value)
{
    // The value is converted to unsigned so the shifts are defined for negatives. For example, -2
    // is written as FE FF FF FF.
    const auto Bits = static_cast<std::uint32_t>(Value);
    const unsigned char Bytes[4] = {static_cast<unsigned char>(Bits & 0xFF),
        static_cast<unsigned char>((Bits >> 8) & 0xFF),
        static_cast<unsigned char>((Bits >> 16) & 0xFF), static_cast<unsigned char>(Bits >> 24)};
    S.Write(Bytes, 4);
}

std::int32_t IStreamReadInteger(IStream& S)
{
    unsigned char Bytes[4];
    IStreamReadBuffer(S, Bytes, 4);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bytes[0])
        | (static_cast<std::uint32_t>(Bytes[1]) << 8) | (static_cast<std::uint32_t>(Bytes[2]) << 16)
        | (static_cast<std::uint32_t>(Bytes[3]) << 24));
}

namespace {

void WriteInt64(IStream& S, std::int64_t Value)
{
    const auto Bits = static_cast<std::uint64_t>(Value);
    unsigned char Bytes[8];
    for (int Index = 0; Index < 8; ++Index)
        Bytes[Index] = static_cast<unsigned char>((Bits >> (8 * Index)) & 0xFF);
    S.Write(Bytes, 8);
}

std::int64_t ReadInt64(IStream& S)
{
    unsigned char Bytes[8];
    IStreamReadBuffer(S, Bytes, 8);
    std::uint64_t Bits = 0;
    // The value is built from the last (most significant) byte down to the first.
    for (int Index = 7; Index >= 0; --Index)
        Bits = (Bits << 8) | Bytes[Index];
    return static_cast<std::int64_t>(Bits);
}

// Counts of the field forms are 32-bit; longer texts cannot be written.
std::int32_t FieldCount(qsizetype Size, const char* Where)
{
    // The 32-bit count prefix cannot describe more bytes or units than this.
    if (Size > std::numeric_limits<std::int32_t>::max())
        throw EStreamError(std::string(Where) + ": text too long");
    return static_cast<std::int32_t>(Size);
}

}  // namespace

void IStreamWriteStr(IStream& S, const QString& Value)
{
    const QByteArray Bytes = StringToBytes(Value);
    // The count is of bytes after conversion to the code page, not of characters.
    IStreamWriteInteger(S, FieldCount(Bytes.size(), "IStreamWriteStr"));
    if (!Bytes.isEmpty())
        S.Write(Bytes.constData(), Bytes.size());
}

QString IStreamReadStr(IStream& S)
{
    // Byte count from the 4-byte prefix. It is validated against the data left, so the read below
    // cannot run past the end.
    const std::int64_t Count = CheckedCount(S, IStreamReadInteger(S), 1, "IStreamReadStr");
    if (Count == 0)
        return QString();
    QByteArray Bytes(static_cast<qsizetype>(Count), '\0');
    S.Read(Bytes.data(), Count);
    return BytesToString(Bytes);
}

void IStreamWriteUniStr(IStream& S, const QString& Value)
{
    const std::int32_t Count = FieldCount(Value.size(), "IStreamWriteUniStr");
    IStreamWriteInteger(S, Count);
    if (Count == 0)
        return;
    // Two bytes per UTF-16 unit, low byte first. Characters outside the basic plane go out as
    // their two surrogate units.
    QByteArray Bytes(static_cast<qsizetype>(Count) * 2, Qt::Uninitialized);
    for (qsizetype Index = 0; Index < Count; ++Index) {
        const char16_t Unit = Value.at(Index).unicode();
        Bytes[2 * Index] = static_cast<char>(Unit & 0xFF);
        Bytes[2 * Index + 1] = static_cast<char>(Unit >> 8);
    }
    S.Write(Bytes.constData(), Bytes.size());
}

QString IStreamReadUniStr(IStream& S)
{
    // UnitSize 2 because each counted unit takes two bytes.
    const std::int64_t Count = CheckedCount(S, IStreamReadInteger(S), 2, "IStreamReadUniStr");
    if (Count == 0)
        return QString();
    QByteArray Bytes(static_cast<qsizetype>(Count) * 2, '\0');
    S.Read(Bytes.data(), Bytes.size());
    QString Result(static_cast<qsizetype>(Count), Qt::Uninitialized);
    const auto* Raw = reinterpret_cast<const unsigned char*>(Bytes.constData());
    for (qsizetype Index = 0; Index < Count; ++Index)
        Result[Index] = QChar(static_cast<char16_t>(Raw[2 * Index] | (Raw[2 * Index + 1] << 8)));
    return Result;
}

void IStreamWriteStream(IStream& S, IStream* Source)
{
    if (Source == nullptr) {
        WriteInt64(S, 0);
        return;
    }
    // The size is taken before rewinding because GetSize restores the current position. Copying
    // then starts at 0, so the content matches the prefix.
    const std::int64_t Size = GetIStreamSize(Source);
    WriteInt64(S, Size);
    Source->Seek(0, soBeginning);
    Source->CopyTo(S, Size);
}

std::shared_ptr<IStream> IStreamReadStream(IStream& S)
{
    // The 8-byte size is checked against the remaining data before any copying.
    const std::int64_t Size = CheckedCount(S, ReadInt64(S), 1, "IStreamReadStream");
    if (Size == 0)
        return nullptr;
    std::shared_ptr<IStream> Result = NewMemoryIStream();
    S.CopyTo(*Result, Size);
    // CopyTo leaves the new stream at its end, so it is rewound for the caller.
    Result->Seek(0, soBeginning);
    return Result;
}

std::int64_t GetIStreamSize(IStream* S)
{
    return S == nullptr ? 0 : S->GetSize();
}

std::int64_t GetIStreamPosition(IStream& S)
{
    return S.GetPosition();
}

int CompareIStreams(IStream* A, IStream* B)
{
    // Pointer identity covers the same stream and also two null pointers.
    if (A == B)
        return 0;
    if (A == nullptr)
        return -1;
    if (B == nullptr)
        return 1;
    // The positions are saved because comparing reads both streams from the start.
    const std::int64_t PositionA = A->GetPosition();
    const std::int64_t PositionB = B->GetPosition();
    A->Seek(0, soBeginning);
    B->Seek(0, soBeginning);
    char BlockA[kCompareBlock];
    char BlockB[kCompareBlock];
    int Result = 0;
    for (;;) {
        const std::int64_t GotA = A->Read(BlockA, kCompareBlock);
        const std::int64_t GotB = B->Read(BlockB, kCompareBlock);
        Result = CompareByteBuffers(BlockA, BlockB, GotA, GotB);
        // A block shorter than kCompareBlock means that stream has ended. For example, with A
        // holding 5130 bytes and B 5120, the second round reads 10 bytes from A and 0 from B,
        // giving 1.
        if (Result != 0 || GotA != kCompareBlock || GotB != kCompareBlock)
            break;
    }
    A->Seek(PositionA, soBeginning);
    B->Seek(PositionB, soBeginning);
    return Result;
}

int CompareByteBuffers(const void* A, const void* B, std::int64_t LenA, std::int64_t LenB)
{
    LenA = std::max<std::int64_t>(LenA, 0);
    LenB = std::max<std::int64_t>(LenB, 0);
    const std::int64_t Common = std::min(LenA, LenB);
    if (Common > 0) {
        // memcmp compares bytes as unsigned values.
        const int Order = std::memcmp(A, B, static_cast<std::size_t>(Common));
        if (Order != 0)
            return Order < 0 ? -1 : 1;
    }
    // With an equal common prefix, the shorter buffer orders first.
    return LenA < LenB ? -1 : LenA > LenB ? 1 : 0;
}
