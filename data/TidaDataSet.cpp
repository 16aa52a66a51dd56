#include "data/TidaDataSet.h"

#include "data/TidaDataSource.h"
#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Rows kept in the window. Reading a window costs one positioning of the source's cursor and,
// per row, one read, one bookmark and one step.
constexpr int kWindowRows = 64;

// The dataset type of each source field type, in type order; ftUnknown: no column. Size -1
// stands for the field's DataSize.
struct TDataSetType
{
    TFieldType Type;
    int Size;
};
constexpr std::array<TDataSetType, kIdaFieldTypeCount> kDataSetTypes = {{
    {ftUnknown, 0},  // idaUnknown
    {ftAutoInc, 0},  // idaAutoInc
    {ftBoolean, 0},  // idaBoolean
    {ftWord, 0},  // idaByte
    {ftWord, 0},  // idaWord16
    {ftInteger, 0},  // idaWord32
    {ftSmallint, 0},  // idaInt8
    {ftSmallint, 0},  // idaInt16
    {ftInteger, 0},  // idaInt32
    {ftLargeint, 0},  // idaInt64
    {ftFloat, 0},  // idaSingle
    {ftFloat, 0},  // idaDouble
    {ftFloat, 0},  // idaExtended
    {ftDate, 0},  // idaDate
    {ftTime, 0},  // idaTime
    {ftDateTime, 0},  // idaDateTime
    {ftUnknown, 0},  // idaUnused1
    {ftBytes, -1},  // idaByteArray
    {ftUnknown, 0},  // idaUnused2
    {ftBlob, 0},  // idaBlob
    {ftUnknown, 0},  // idaUnused3
    {ftBlob, 0},  // idaPicture
    {ftWideString, 1},  // idaUniChar
    {ftWideString, -1},  // idaUniString
    {ftWideString, 0},  // idaUniText
    {ftString, 1},  // idaAnsiChar
    {ftString, -1},  // idaAnsiString
    {ftString, 0},  // idaAnsiText
}};

bool IsNumeric(TFieldType Type)
{
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// Texts of the field data end at their first zero character.
QString UpToZero(const QString& Text)
{
    const qsizetype Zero = Text.indexOf(QChar(0));
    return Zero < 0 ? Text : Text.left(Zero);
}

// Switches a source's exceptions off for the lifetime of the object.
class TExceptionsOff
{
public:
    explicit TExceptionsOff(TidaDataSource& Source)
        : FSource(Source)
        , FWas(Source.GetExceptionOnError())
    {
        FSource.SetExceptionOnError(false);
    }
    ~TExceptionsOff() { FSource.SetExceptionOnError(FWas); }
    TExceptionsOff(const TExceptionsOff&) = delete;
    TExceptionsOff& operator=(const TExceptionsOff&) = delete;

private:
    TidaDataSource& FSource;
    bool FWas;
};

}  // namespace

TidaDataSet::TidaDataSet(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

TidaDataSet::~TidaDataSet()
{
    ReleaseWindow();
}

void TidaDataSet::SetDataSource(TidaDataSource* Source)
{
    beginResetModel();
    Close();
    FDataSource = Source;
    if (Source) {
        const TExceptionsOff Guard(*Source);
        try {
            FRecordLength = Source->GetRecordSize();
            FBookmarkSize = std::max(Source->GetBookmarkSize(), 0);
            FOffsetBookmark = FRecordLength;
            FRecordBufferSize = FRecordLength + FBookmarkSize;
            Source->Prior();
            Open();
        } catch (...) {
            Close();
            endResetModel();
            throw;
        }
    }
    endResetModel();
}

void TidaDataSet::FilterChanged()
{
    if (!FCursorOpen)
        return;
    FState = dsFilter;
    beginResetModel();
    ReleaseWindow();
    try {
        FRowCount = std::max(FDataSource->GetRecordCount(), 0);
    } catch (const std::exception&) {
        FRowCount = 0;
    }
    FActiveRow = FRowCount > 0 ? 0 : -1;
    endResetModel();
    FState = dsBrowse;
}

void TidaDataSet::Open()
{
    for (const TidaFieldInfo& Info : FDataSource->GetFieldsInfo()) {
        const TDataSetType Mapped = kDataSetTypes.at(Info.Def.DataType);
        if (Mapped.Type == ftUnknown)
            continue;
        TFieldDef Def;
        Def.DataType = Mapped.Type;
        Def.Size = Mapped.Size < 0 ? Info.Def.DataSize : Mapped.Size;
        Def.Name = Info.Def.Name;
        Def.SourceField = Info.Index;
        Def.Calculated = Info.Def.Mode == fmCalculated;
        // the caption of the first source field of that name
        const QString Caption = FDataSource->GetFieldCaption(FDataSource->FieldIndex(Def.Name));
        Def.DisplayLabel = Caption.isEmpty() ? Def.Name : Caption;
        Def.Alignment
            = (IsNumeric(Def.DataType) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        FFieldDefs.push_back(Def);
    }
    FRowCount = std::max(FDataSource->GetRecordCount(), 0);
    FBuffers.assign(static_cast<std::size_t>(kWindowRows) * FRecordBufferSize, 0);
    FRowRead.assign(kWindowRows, false);
    FWindowStart = -1;
    FActiveRow = FRowCount > 0 ? 0 : -1;
    FCursorOpen = true;
    FState = dsBrowse;
}

void TidaDataSet::Close()
{
    ReleaseWindow();
    FBuffers.clear();
    FRowRead.clear();
    FFieldDefs.clear();
    FRowCount = 0;
    FActiveRow = -1;
    FCursorOpen = false;
    FState = dsInactive;
}

int TidaDataSet::RecordCount() const
{
    return FCursorOpen ? FDataSource->GetRecordCount() : -1;
}

int TidaDataSet::RecordSize() const
{
    return FCursorOpen ? FDataSource->GetRecordSize() : 0;
}

void TidaDataSet::SetActiveRow(int Row)
{
    if (Row != -1 && !RowBuffer(Row))
        throw std::runtime_error("TidaDataSet.GetRecord: invalid record");
    FActiveRow = Row;
}

const void* TidaDataSet::ActiveBuffer() const
{
    return FActiveRow < 0 ? nullptr : RowBuffer(FActiveRow);
}

bool TidaDataSet::GetCurrentRecord(void* Buffer)
{
    return FCursorOpen && FDataSource->RecordRead(Buffer, true);
}

QVariant TidaDataSet::GetFieldData(int Row, int Column) const
{
    if (Column < 0 || Column >= static_cast<int>(FFieldDefs.size()))
        return QVariant();
    const std::uint8_t* Buffer = RowBuffer(Row);
    if (!Buffer)
        return QVariant();
    try {
        return FieldValue(Buffer, FFieldDefs[Column]);
    } catch (const std::exception&) {
        return QVariant();
    }
}

QVariant TidaDataSet::FieldValue(const std::uint8_t* Buffer, const TFieldDef& Def) const
{
    const TidaValue Value = Def.Calculated ? FDataSource->GetValue(Buffer, Def.SourceField)
                                           : FDataSource->GetTrueValue(Buffer, Def.SourceField);
    if (Value.IsNull())
        return QVariant();
    switch (Def.DataType) {
    case ftString:
        return UpToZero(AnsiDecode(AnsiEncode(Value.AsString())));
    case ftWideString:
        return UpToZero(Value.AsString());
    case ftSmallint:
        return static_cast<int>(static_cast<std::int16_t>(Value.AsInt64()));
    case ftWord:
        return static_cast<unsigned>(static_cast<std::uint16_t>(Value.AsInt64()));
    case ftInteger:
    case ftAutoInc:
        return static_cast<int>(static_cast<std::int32_t>(Value.AsInt64()));
    case ftLargeint:
        return static_cast<qlonglong>(Value.AsInt64());
    case ftBoolean:
        return Value.AsBool();
    case ftFloat:
        return Value.AsDouble();
    case ftDate:
    case ftTime:
    case ftDateTime:
        return ToQDateTime(Value.AsDateTime());  // to whole milliseconds
    default:
        return QVariant();
    }
}

QByteArray TidaDataSet::GetBookmark(int Row) const
{
    const std::uint8_t* Buffer = RowBuffer(Row);
    if (!Buffer)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(Buffer + FOffsetBookmark), FBookmarkSize);
}

bool TidaDataSet::BookmarkValid(const QByteArray& Bookmark)
{
    if (!FCursorOpen || Bookmark.isEmpty())
        return false;
    try {
        return FDataSource->SetToBookmark(Bookmark.left(FBookmarkSize));
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<TidaBlobStream> TidaDataSet::CreateBlobStream(int Column, TBlobStreamMode Mode)
{
    if (Column < 0 || Column >= static_cast<int>(FFieldDefs.size()))
        throw EIndexError(
            QStringLiteral("TidaDataSet.CreateBlobStream: Index out of bounds (%1)").arg(Column));
    return std::make_unique<TidaBlobStream>(*this, Column, Mode);
}

// Model ---------------------------------------------------------------------------------------

int TidaDataSet::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : FRowCount;
}

int TidaDataSet::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FFieldDefs.size());
}

QVariant TidaDataSet::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.column() >= static_cast<int>(FFieldDefs.size()))
        return QVariant();
    const TFieldDef& Def = FFieldDefs[Index.column()];
    try {
        switch (Role) {
        case Qt::DisplayRole: {
            const std::uint8_t* Buffer = RowBuffer(Index.row());
            if (!Buffer)
                return QVariant();
            return FDataSource->GetValueAsString(Buffer, Def.SourceField);
        }
        case Qt::EditRole:
            return GetFieldData(Index.row(), Index.column());
        case Qt::TextAlignmentRole:
            return Def.Alignment.toInt();
        default:
            return QVariant();
        }
    } catch (...) {
        return QVariant();  // nothing may leave a model call
    }
}

QVariant TidaDataSet::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Section >= 0
        && Section < static_cast<int>(FFieldDefs.size())) {
        if (Role == Qt::DisplayRole)
            return FFieldDefs[Section].DisplayLabel;
        if (Role == Qt::TextAlignmentRole)
            return FFieldDefs[Section].Alignment.toInt();
    }
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TidaDataSet::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Window --------------------------------------------------------------------------------------

std::uint8_t* TidaDataSet::RowBuffer(int Row) const
{
    if (!FCursorOpen || Row < 0 || Row >= FRowCount)
        return nullptr;
    if (FWindowStart < 0 || Row < FWindowStart || Row >= FWindowStart + kWindowRows)
        ReadWindow(Row / kWindowRows * kWindowRows);
    const int Slot = Row - FWindowStart;
    if (!FRowRead[Slot])
        return nullptr;
    return FBuffers.data() + static_cast<std::ptrdiff_t>(Slot) * FRecordBufferSize;
}

void TidaDataSet::ReadWindow(int Start) const
{
    // The read row of the old window nearest to Start serves as a starting point.
    int AnchorRow = -1;
    QByteArray Anchor;
    if (FWindowStart >= 0) {
        for (int Slot = 0; Slot < kWindowRows; ++Slot) {
            const int Row = FWindowStart + Slot;
            if (FRowRead[Slot]
                && (AnchorRow < 0 || std::abs(Row - Start) < std::abs(AnchorRow - Start)))
                AnchorRow = Row;
        }
        if (AnchorRow >= 0)
            Anchor = GetBookmark(AnchorRow);
    }
    ReleaseWindow();
    FWindowStart = Start;
    const int Count = std::min(kWindowRows, FRowCount - Start);
    try {
        if (!PositionAt(Start, Anchor, AnchorRow))
            return;
        for (int Slot = 0; Slot < Count; ++Slot) {
            // false at the end of the data: the remaining rows stay unread
            if (Slot > 0 && !FDataSource->Next())
                break;
            if (!ReadRow(Slot))
                break;
        }
    } catch (const std::exception&) {
        // a failed fetch leaves the remaining rows of the window unread
    }
}

bool TidaDataSet::PositionAt(int Row, const QByteArray& Anchor, int AnchorRow) const
{
    const int FromFirst = Row;
    const int FromLast = FRowCount - 1 - Row;
    if (AnchorRow >= 0 && std::abs(Row - AnchorRow) < std::min(FromFirst, FromLast)) {
        // Going to a bookmark keeps whether the cursor stands on a record or between two; settling
        // it first makes it stand on the bookmarked record itself.
        FDataSource->Move(0);
        if (FDataSource->SetToBookmark(Anchor))
            return FDataSource->Move(Row - AnchorRow);
    }
    if (FromFirst <= FromLast) {
        FDataSource->First();  // before the first record; Move steps onto it, then on
        return FDataSource->Move(Row);
    }
    // Counted from the end with the source's present count, so that records added or removed
    // at the end since the dataset opened do not shift the rows before them.
    const int Count = FDataSource->GetRecordCount();
    if (Row >= Count)
        return false;
    FDataSource->Last();
    return FDataSource->Move(Row - (Count - 1));
}

bool TidaDataSet::ReadRow(int Slot) const
{
    std::uint8_t* Buffer = FBuffers.data() + static_cast<std::ptrdiff_t>(Slot) * FRecordBufferSize;
    if (!FDataSource->RecordRead(Buffer, true))
        return false;
    QByteArray Bookmark;
    // a bookmark of another size than the source announced cannot be stored with the row
    if (!FDataSource->GetBookmark(Bookmark) || Bookmark.size() != FBookmarkSize)
        return false;
    if (FBookmarkSize > 0)
        std::memcpy(Buffer + FOffsetBookmark, Bookmark.constData(), FBookmarkSize);
    FRowRead[Slot] = true;
    return true;
}

void TidaDataSet::ReleaseWindow() const
{
    // every slot, read or not: a failed read may have left references behind
    if (FDataSource && !FBuffers.empty()) {
        for (int Slot = 0; Slot < kWindowRows; ++Slot) {
            std::uint8_t* Buffer
                = FBuffers.data() + static_cast<std::ptrdiff_t>(Slot) * FRecordBufferSize;
            FDataSource->RecordNull(Buffer);
            std::memset(Buffer + FOffsetBookmark, 0, FBookmarkSize);
        }
    }
    std::fill(FRowRead.begin(), FRowRead.end(), false);
    FWindowStart = -1;
}
