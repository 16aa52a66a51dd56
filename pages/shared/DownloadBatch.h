#pragma once
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/Markup.h"

#include <QByteArrayView>
#include <QString>

#include <algorithm>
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

// The record numbers that a download keeps in its local table. A download asks the server for
// the records from a number on; the server's file numbers its records below its Count. Of a
// batch it keeps, in the batch's order, the records numbered from From on and below Below (the
// file's Count), each past the one kept before it: a repeated record, one that goes back and one
// beyond the file's bound are left out, so that the newest kept record is where the next
// download starts. Answers how many were appended to Kept.
template <typename TRec>
std::size_t AppendRising(
    const std::vector<TRec>& Batch, std::int64_t From, std::int64_t Below, std::vector<TRec>& Kept)
{
    const std::size_t Before = Kept.size();
    for (const TRec& Rec : Batch)
        if (Rec.Number >= From && Rec.Number < Below
            && (Kept.size() == Before || Rec.Number > Kept.back().Number))
            Kept.push_back(Rec);
    return Kept.size() - Before;
}

// Whether every record of Batch is numbered from Below (the file's Count) on: records written
// after the download began, which the next download brings, not a server that does not advance.
template <typename TRec>
bool AllPastBound(const std::vector<TRec>& Batch, std::int64_t Below)
{
    return std::all_of(
        Batch.begin(), Batch.end(), [Below](const TRec& Rec) { return Rec.Number >= Below; });
}

// Whether From can be asked for: the download operations take a signed 32-bit number.
bool IsWireRecordNumber(std::int64_t From);
// The message of a download that cannot start because the next number, From, cannot be asked
// for (a local table that holds a record numbered beyond every number of the server's file).
TMarkup RecordNumberOutOfRangeText(std::int64_t From);
// The Count of a file's information (LogFileInfo, TelemetryFileInfo: Operation): the number the
// next record gets. Throws Exception naming Operation for one below 0, which no file has: it is
// never read as an empty file.
void CheckFileInfoCount(const QString& Operation, std::int32_t Count);
// A batch of the answer to Operation (LogDownload, TelemetryDownload) that Error refused, as the
// user is told of it: throws Exception "Odpověď serveru na <Operation> nelze přečíst: dávka
// záznamů je poškozená.". The reader's own words, of the batch's bytes and records, go to the
// log. Any thread.
[[noreturn]] void ThrowUnreadableBatch(const QString& Operation, const EDownloadBatchError& Error);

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
