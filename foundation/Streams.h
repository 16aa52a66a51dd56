#pragma once
#include "foundation/Exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>

// Byte streams of the program: one abstract stream (read, write, seek, size, statistics, clone,
// copy) with an in-memory and a file implementation, the adapters that the record and document
// code expects, and the binary field forms of record streams (little-endian, no padding).
//
// Streams are held by std::shared_ptr where they are shared (the program's counted stream
// references); a routine that only borrows a stream for the call takes a reference, or a pointer
// where "no stream" is allowed. A stream belongs to one thread at a time.

// A stream operation failed, or a count read from a stream exceeds the data that remain.
class EStreamError : public Exception
{
public:
    using Exception::Exception;
};

enum TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

// Result codes of the statistics and clone operations.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

inline constexpr std::int32_t kStgTyStream = 2;
inline constexpr std::int32_t kLockWrite = 1;

// Statistics of a stream. Times count 100-nanosecond units since 1 January 1601, taken from the
// local time without conversion.
struct TStatStg
{
    std::int32_t Type = 0;
    std::int64_t Size = 0;
    std::int64_t ModificationTime = 0;
    std::int64_t CreationTime = 0;
    std::int64_t AccessTime = 0;
    std::int32_t LocksSupported = 0;
};

// The stream interface. Read and Write return the number of bytes done (fewer at the end of the
// data or on a failure); Seek returns the new position, or -1 when the position would be negative
// or the stream cannot seek (the position then stays).
class IStream
{
public:
    virtual ~IStream() = default;

    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
    virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
    // Cuts or extends (with zeros) the stream; the position stays. False on failure.
    virtual bool SetSize(std::int64_t NewSize) = 0;
    // Fills Stat (type stream, size, the current local time as all three times, write locks);
    // a missing Stat gives success and does nothing. E_UNEXPECTED on failure.
    virtual HRESULT Stat(TStatStg* Stat);
    // A new memory stream holding a copy of the whole content; both streams end at their ends.
    // E_UNEXPECTED on failure, and Result may then be partly filled.
    virtual HRESULT Clone(std::shared_ptr<IStream>& Result);

    // Copies up to Count bytes from the position of this stream to the position of Dest, in
    // blocks; returns the number of bytes written to Dest.
    std::int64_t CopyTo(IStream& Dest, std::int64_t Count);

    // Size by seeking to the end, the position restored.
    std::int64_t GetSize();
    std::int64_t GetPosition();
    bool SetPosition(std::int64_t Value);
};

// The class library's stream: the same interface.
using TStream = IStream;

// A stream in memory. Writing past the end extends it; a gap is filled with zeros.
class TMemoryStream : public IStream
{
public:
    TMemoryStream() = default;
    // A stream over a copy of Bytes (shared until either side changes), positioned at 0.
    explicit TMemoryStream(const QByteArray& Bytes);

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    bool SetSize(std::int64_t NewSize) override;

    // The whole content.
    const QByteArray& Bytes() const { return FData; }

private:
    QByteArray FData;
    std::int64_t FPosition = 0;
};

enum TFileMode : std::uint8_t {
    fmOpenRead,  // an existing file, read only
    fmOpenReadWrite,  // an existing file, read and write
    fmCreate,  // a new or emptied file, read and write (created 0600)
};

// A stream over a file of the file system. The file is closed with the stream.
class TFileStream : public IStream
{
public:
    // Throws EStreamError with the file name and the system's reason when the file cannot be
    // opened or created.
    TFileStream(const QString& FileName, TFileMode Mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Throws EStreamError when the file cannot be read (an I/O error is not the end of the file).
    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    bool SetSize(std::int64_t NewSize) override;

private:
    int FHandle = -1;
};

// A stream seen through the adapter interface, with direct access to the adapted stream.
class IStreamAdapter : public IStream
{
public:
    virtual std::shared_ptr<TStream> GetStream() const = 0;
};

// Passes every stream operation to another stream, which it keeps alive.
template <typename TBase> class TForwardingStream : public TBase
{
public:
    explicit TForwardingStream(std::shared_ptr<IStream> Stream)
        : FStream(std::move(Stream))
    {
    }

    std::int64_t Read(void* Buffer, std::int64_t Count) override
    {
        return FStream->Read(Buffer, Count);
    }
    std::int64_t Write(const void* Buffer, std::int64_t Count) override
    {
        return FStream->Write(Buffer, Count);
    }
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override
    {
        return FStream->Seek(Offset, Origin);
    }
    bool SetSize(std::int64_t NewSize) override { return FStream->SetSize(NewSize); }

protected:
    std::shared_ptr<IStream> FStream;
};

// Presents a stream as an adapter with direct access to the adapted stream.
class TStreamAdapter2 : public TForwardingStream<IStreamAdapter>
{
public:
    using TForwardingStream::TForwardingStream;

    HRESULT Stat(TStatStg* Stat) override;
    HRESULT Clone(std::shared_ptr<IStream>& Result) override;
    std::shared_ptr<TStream> GetStream() const override { return FStream; }
};

// Presents a counted stream reference as a plain stream object.
class TIStreamAdapter : public TForwardingStream<TStream>
{
public:
    using TForwardingStream::TForwardingStream;
};

// A new, empty memory stream behind an adapter.
std::shared_ptr<IStream> NewMemoryIStream();

// Field forms. Fixed-size fields that end early read as zeros. A count read from the stream is
// checked against the bytes that remain before anything is allocated: a negative count reads as
// 0, a count beyond the remaining data throws EStreamError (the position is then undefined).
void IStreamWriteBuffer(IStream& S, const void* Buffer, std::int64_t Count);
// Zero-fills Count bytes of Buffer, then reads up to Count bytes into it.
void IStreamReadBuffer(IStream& S, void* Buffer, std::int64_t Count);
void IStreamWriteWord(IStream& S, std::uint16_t Value);
std::uint16_t IStreamReadWord(IStream& S);
void IStreamWriteInteger(IStream& S, std::int32_t Value);
std::int32_t IStreamReadInteger(IStream& S);
// Byte count, then the text in the process's ANSI code page.
void IStreamWriteStr(IStream& S, const QString& Value);
// Every zero byte before the last one becomes a carriage return.
QString IStreamReadStr(IStream& S);
// Count of UTF-16 units, then the units little-endian.
void IStreamWriteUniStr(IStream& S, const QString& Value);
QString IStreamReadUniStr(IStream& S);
// 8-byte size, then the whole content of Source (read from its start, left at its end); size 0
// for a missing Source.
void IStreamWriteStream(IStream& S, IStream* Source);
// A new memory stream positioned at 0, or nullptr for a size of 0 or less.
std::shared_ptr<IStream> IStreamReadStream(IStream& S);

// 0 for a missing stream.
std::int64_t GetIStreamSize(IStream* S);
std::int64_t GetIStreamPosition(IStream& S);

// Compares by content in blocks of 5120 bytes, as unsigned bytes with a shorter equal prefix
// first: -1, 0 or 1. The same stream (or two missing ones) gives 0, a missing A -1, a missing B
// 1. Both positions are restored.
int CompareIStreams(IStream* A, IStream* B);
int CompareByteBuffers(const void* A, const void* B, std::int64_t LenA, std::int64_t LenB);

// Pointer steps in bytes over record buffers.
template <typename T> void IncPointer(T*& P, std::ptrdiff_t Count)
{
    P = reinterpret_cast<T*>(reinterpret_cast<char*>(P) + Count);
}
inline void* OffsetPointer(void* P, std::ptrdiff_t Count)
{
    return static_cast<char*>(P) + Count;
}
inline const void* OffsetPointer(const void* P, std::ptrdiff_t Count)
{
    return static_cast<const char*>(P) + Count;
}
