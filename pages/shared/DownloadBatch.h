#pragma once
#include "foundation/DateTime.h"
#include "foundation/Exception.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// The byte array in which the server delivers its log and its telemetry: one leading byte that the
// console steps over without looking at it, a signed 32-bit little-endian record count, then that
// many packed little-endian records of one fixed size, without padding. Bytes after the last
// counted record are not looked at.
//
// Everything here reads from the server's bytes: every count, length and value is checked against
// what is there, and a damaged batch is refused as a whole with EDownloadBatchError.

// A batch that cannot be read. The text says what is wrong, in terms of the batch's own bytes.
class EDownloadBatchError : public Exception
{
public:
    using Exception::Exception;
};

// The records of one batch, as views of the caller's bytes (which must stay alive and unchanged
// while the batch is used).
class TDownloadBatch
{
public:
    // Reads the header. Throws EDownloadBatchError when the batch is shorter than its header,
    // when its count is negative, or when fewer than Count × RecordSize bytes follow the header.
    // REQUIRES: RecordSize > 0.
    TDownloadBatch(QByteArrayView Batch, qsizetype RecordSize);

    int Count() const { return FCount; }
    // The bytes of record Index, 0 <= Index < Count().
    QByteArrayView Record(int Index) const;

    static constexpr qsizetype kHeaderSize = 5;

private:
    QByteArrayView FRecords;
    qsizetype FRecordSize;
    int FCount = 0;
};

// The records of a batch converted in order by Convert (a callable taking the record's bytes and
// returning a TRec). A damaged batch, or a record that Convert refuses with EDownloadBatchError,
// throws EDownloadBatchError whose text begins with Reader, ": " and, for a record, its position
// ("record 3: "); nothing of the batch is returned then.
template <typename TRec, typename TConvert>
std::vector<TRec> ReadDownloadBatch(
    const char* Reader, QByteArrayView Batch, qsizetype RecordSize, TConvert Convert);

// Reads the fields of one packed record in their order, each little-endian. A read past the
// record's end, a short string whose length byte exceeds its field, and a date-time that is no
// finite point between the years 100 and 9999 throw EDownloadBatchError naming the field.
class TPackedRecordReader
{
public:
    explicit TPackedRecordReader(QByteArrayView Record)
        : FRest(Record)
    {
    }

    std::uint8_t Byte(const char* Field);
    // A byte; any value other than 0 is true.
    bool Boolean(const char* Field);
    std::int32_t Int32(const char* Field);
    std::uint32_t UInt32(const char* Field);
    TDateTime DateTime(const char* Field);
    // A short string of at most Capacity characters: one length byte, then Capacity bytes of text
    // in the ANSI code page, of which the bytes beyond the length are ignored.
    QString ShortString(int Capacity, const char* Field);
    // The next Count bytes as they stand.
    QByteArrayView Bytes(qsizetype Count, const char* Field);

    // Bytes not read yet.
    qsizetype Remaining() const { return FRest.size(); }

private:
    QByteArrayView FRest;
};

[[noreturn]] void RethrowBatchError(
    const char* Reader, int Index, const EDownloadBatchError& Error);

template <typename TRec, typename TConvert>
std::vector<TRec> ReadDownloadBatch(
    const char* Reader, QByteArrayView Batch, qsizetype RecordSize, TConvert Convert)
{
    int Index = -1;  // the record being read; -1 while the header is
    try {
        const TDownloadBatch Records(Batch, RecordSize);
        std::vector<TRec> Result;
        Result.reserve(static_cast<std::size_t>(Records.Count()));
        for (Index = 0; Index < Records.Count(); ++Index)
            Result.push_back(Convert(Records.Record(Index)));
        return Result;
    } catch (const EDownloadBatchError& Error) {
        RethrowBatchError(Reader, Index, Error);
    }
}
