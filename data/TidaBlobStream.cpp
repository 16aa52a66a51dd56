/*
 * Gives read-only stream access to one field of a dataset's active row. The constructor fetches
 * the content once through ObtainContent; Read and Seek then forward to it, and Write and SetSize
 * refuse.
 */
#include "data/TidaBlobStream.h"

#include "data/TidaDataSet.h"
#include "data/TidaDataSource.h"
#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"

TidaBlobStream::TidaBlobStream(TidaDataSet& DataSet, int Field, TBlobStreamMode Mode)
    : FField(Field)
    , FMode(Mode)
{
    ObtainContent(DataSet);
}

void TidaBlobStream::ObtainContent(TidaDataSet& DataSet)
{
    if (DataSet.State() == dsFilter) {
        WriteLog(mtErr, QStringLiteral("TidaBlobStream: FDataset.State = dsFilter"));
        return;
    }
    if (FMode != bmRead) {
        WriteLog(mtErr, QStringLiteral("TidaBlobStream: Not yet supported"));
        return;
    }
    const void* Buffer = DataSet.ActiveBuffer();
    if (!Buffer) {
        WriteLog(mtErr, QStringLiteral("TidaBlobStream: aBuffer = nil"));
        return;
    }
    TidaDataSource& Source = *DataSet.DataSource();
    // FField counts dataset columns, which skip source fields without a dataset type, so the
    // source's field number comes from the column's SourceField.
    const int Field = DataSet.FieldDefs().at(FField).SourceField;
    const TidaFieldType Type = Source.GetFields(Field).DataType;
    switch (Type) {
    case idaBlob:
    case idaPicture: {
        const TidaValue Value = Source.GetValue(Buffer, Field);
        // the record's own stream, shared
        FStream = Value.IsNull() ? NewMemoryIStream() : Value.AsStream();
        break;
    }
    case idaUniText:
    case idaAnsiText:
        FStream = std::make_shared<TStreamAdapter2>(
            std::make_shared<TMemoryStream>(AnsiEncode(Source.GetValue(Buffer, Field).AsString())));
        break;
    default:
        WriteLogFmt(mtErr, QStringLiteral("TidaBlobStream: field type not supported (%s)"),
            {IdaFieldTypeNames[Type]});
        return;
    }
    // For a shared record stream this rewind also moves the record's own position, so each new
    // stream starts reading at byte 0.
    FStream->Seek(0, soBeginning);
}

std::int64_t TidaBlobStream::Read(void* Buffer, std::int64_t Count)
{
    return FStream ? FStream->Read(Buffer, Count) : 0;
}

std::int64_t TidaBlobStream::Write(const void*, std::int64_t)
{
    return 0;  // the dataset is read-only; the content may be the record's own stream
}

std::int64_t TidaBlobStream::Seek(std::int64_t Offset, TSeekOrigin Origin)
{
    return FStream ? FStream->Seek(Offset, Origin) : -1;
}

bool TidaBlobStream::SetSize(std::int64_t)
{
    return false;  // read-only, as Write
}
