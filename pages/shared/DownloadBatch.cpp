/*
 * Parses the server's log and telemetry batches. TDownloadBatch checks the header and slices the
 * records. TPackedRecordReader reads one record's fields in order and refuses any that run past
 * its end or hold bad values. RethrowBatchError prefixes the reader and the record's position to
 * the text. ThrowUnreadableBatch turns that technical text into a log entry and a short user
 * message. The remaining helpers check record numbers and file counts before a download asks the
 * server for anything.
 */
#include "pages/shared/DownloadBatch.h"

#include "console/soap/AnswerFields.h"
#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The range of date-times that the program can show and store: 1 January 100 to the last
// millisecond of 31 December 9999.
constexpr double kMinDateTime = -657434.0;
// The upper bound is excluded: DateTime accepts values below it only.
constexpr double kMaxDateTime = 2958466.0;

QString FieldError(const char* Field, const QString& What)
{
    return QString::fromLatin1(Field) + QStringLiteral(": ") + What;
}

}  // namespace

TDownloadBatch::TDownloadBatch(QByteArrayView Batch, qsizetype RecordSize)
    : FRecordSize(RecordSize)
{
    // The header has 5 bytes: one skipped byte and a 4-byte count read from offset 1.
    if (Batch.size() < kHeaderSize)
        throw EDownloadBatchError(
            QStringLiteral("the batch has %1 bytes, fewer than the %2 bytes of its header")
                .arg(Batch.size())
                .arg(kHeaderSize));
    // The first byte is the server's own and is stepped over.
    const std::int32_t Count = qFromLittleEndian<std::int32_t>(Batch.data() + 1);
    if (Count < 0)
        throw EDownloadBatchError(QStringLiteral("the record count %1 is negative").arg(Count));
    const qsizetype Follow = Batch.size() - kHeaderSize;
    // Compared by division: Count × RecordSize may not fit.
    if (Count > Follow / RecordSize)
        throw EDownloadBatchError(
            QStringLiteral("the batch counts %1 records of %2 bytes, but only %3 bytes follow "
                           "its header")
                .arg(Count)
                .arg(RecordSize)
                .arg(Follow));
    FCount = Count;
    // Trailing bytes beyond the counted records are cut off here and never reach Record.
    FRecords = Batch.sliced(kHeaderSize, Count * RecordSize);
}

QByteArrayView TDownloadBatch::Record(int Index) const
{
    // Index is not checked here; callers keep it within 0 to Count() - 1.
    return FRecords.sliced(Index * FRecordSize, FRecordSize);
}

void RethrowBatchError(const char* Reader, int Index, const EDownloadBatchError& Error)
{
    // Index -1 marks a failure in the header and adds no position. Otherwise the position counts
    // from 1, so Index 2 gives "record 3: ".
    const QString Where = Index < 0 ? QString() : QStringLiteral("record %1: ").arg(Index + 1);
    throw EDownloadBatchError(
        QString::fromLatin1(Reader) + QStringLiteral(": ") + Where + Error.Message());
}

QByteArrayView TPackedRecordReader::Bytes(qsizetype Count, const char* Field)
{
    // The check comes before FRest moves, so a failed read leaves the reader where it was.
    if (Count > FRest.size())
        throw EDownloadBatchError(FieldError(Field, QStringLiteral("the record ends before it")));
    const QByteArrayView Result = FRest.first(Count);
    FRest = FRest.sliced(Count);
    return Result;
}

std::uint8_t TPackedRecordReader::Byte(const char* Field)
{
    return static_cast<std::uint8_t>(Bytes(1, Field).front());
}

bool TPackedRecordReader::Boolean(const char* Field)
{
    return Byte(Field) != 0;
}

std::int32_t TPackedRecordReader::Int32(const char* Field)
{
    return qFromLittleEndian<std::int32_t>(Bytes(4, Field).data());
}

std::uint32_t TPackedRecordReader::UInt32(const char* Field)
{
    return qFromLittleEndian<std::uint32_t>(Bytes(4, Field).data());
}

TDateTime TPackedRecordReader::DateTime(const char* Field)
{
    // The 8 bytes are taken as the bit pattern of a double, copied with memcpy rather than cast.
    const std::uint64_t Bits = qFromLittleEndian<std::uint64_t>(Bytes(8, Field).data());
    double Value = 0;
    static_assert(sizeof(Value) == sizeof(Bits));
    std::memcpy(&Value, &Bits, sizeof(Value));
    // NaN must be refused first, because every comparison with NaN is false and the range check
    // below would let it through.
    if (!std::isfinite(Value))
        throw EDownloadBatchError(
            FieldError(Field, QStringLiteral("the date-time is not a number")));
    if (Value < kMinDateTime || Value >= kMaxDateTime)
        throw EDownloadBatchError(FieldError(Field,
            QStringLiteral("the date-time %1 lies outside the years 100 to 9999")
                .arg(Value, 0, 'g', 17)));
    return TDateTime(Value);
}

QString TPackedRecordReader::ShortString(int Capacity, const char* Field)
{
    // The whole field of Capacity bytes is consumed whatever the length, so the next field starts
    // at the right place. The length is checked only after, so a record too short for the field
    // reports that first. With Capacity 20 and length 5, 21 bytes are read and the first 5 of the
    // text are decoded.
    const int Length = Byte(Field);
    const QByteArrayView Text = Bytes(Capacity, Field);
    if (Length > Capacity)
        throw EDownloadBatchError(FieldError(Field,
            QStringLiteral("the length %1 exceeds the field's %2 characters")
                .arg(Length)
                .arg(Capacity)));
    return AnsiDecode(Text.first(Length).toByteArray());
}

bool IsWireRecordNumber(std::int64_t From)
{
    // Both int32 bounds are included, so -2147483648 and 2147483647 can be asked for.
    return From >= std::numeric_limits<std::int32_t>::min() && From <= std::numeric_limits<std::int32_t>::max();
}

TMarkup RecordNumberOutOfRangeText(std::int64_t From)
{
    return TMarkup("Stahování nelze zahájit: číslo dalšího záznamu %1 je mimo rozsah čísel serveru.").Arg(From);
}

void ThrowUnreadableBatch(const QString& Operation, const EDownloadBatchError& Error)
{
    // The detailed reader text goes only to the log as a warning. The user gets just the
    // operation's name and a general note that the batch is damaged.
    const QString Where = QStringLiteral("Odpověď serveru na %1").arg(Operation);
    WriteLog(mtWrn, Where + QStringLiteral(": ") + Error.Message());
    throw Exception(Where + QStringLiteral(" nelze přečíst: dávka záznamů je poškozená."));
}

void CheckFileInfoCount(const QString& Operation, std::int32_t Count)
{
    // 0 passes as an empty file. Only negative counts are refused, through RefuseAnswerParameter
    // with the range 0 to the int32 maximum.
    if (Count < 0) {
        RefuseAnswerParameter(Operation, QStringLiteral("Count"), QString::number(Count),
            ExpectedRange(0, std::numeric_limits<std::int32_t>::max()));
    }
}
