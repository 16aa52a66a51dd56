#pragma once
#include "data/TidaBlobStream.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class TidaDataSource;

// Types of the dataset's columns.
enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftAutoInc,
    ftBlob,
    ftWideString,
    ftLargeint
};

enum TDataSetState : std::uint8_t {
    dsInactive,  // no source bound
    dsBrowse,
    dsFilter  // following a filter change of the source (between the model's reset signals)
};

// One column of the dataset: a field of the source that has a dataset type.
struct TFieldDef
{
    QString Name;  // the source field's name
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int SourceField = -1;  // position of the field in the source's field list
    bool Calculated = false;  // its value comes from the source's stored procedure
    QString DisplayLabel;  // the field's caption, or its name when it has none
    Qt::Alignment Alignment;  // numbers to the right, everything else to the left
};

// A read-only table model over a data source, for item views. Columns are the source's fields
// that have a dataset type (in field order, with their display labels and alignment); rows are the
// source's records in its current order, range and filters, counted by GetRecordCount when the
// dataset opens or follows a filter change.
//
// Rows are read on demand: the dataset keeps one window of consecutive rows, each a record buffer
// of the source followed by the row's bookmark, and reads a new window when asked for a row
// outside it, positioning the source's cursor from its first or last record or from a bookmark of
// the previous window, whichever is nearer. Reading moves the source's cursor, which the dataset
// shares with every other user of the source.
//
// Roles: Qt::DisplayRole gives the source's display text of the value; Qt::EditRole the value in
// the form of the column's type (GetFieldData); Qt::TextAlignmentRole the column's alignment, also
// for the header, whose Qt::DisplayRole is the display label.
//
// The source is borrowed: it must stay alive while bound (a source owns the dataset it hands out
// and frees it first). Model calls never raise; a row that cannot be read shows no data. One
// thread only.
class TidaDataSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TidaDataSet(QObject* Parent = nullptr);
    ~TidaDataSet() override;
    TidaDataSet(const TidaDataSet&) = delete;
    TidaDataSet& operator=(const TidaDataSet&) = delete;

    TidaDataSource* DataSource() const { return FDataSource; }
    // Closes the dataset, binds it to Source (nullptr leaves it closed), takes the source's record
    // and bookmark sizes, moves the source's cursor one record back and opens again, as one model
    // reset. The source's ExceptionOnError is off meanwhile and restored afterwards. An exception
    // while opening leaves the dataset closed and is raised again.
    void SetDataSource(TidaDataSource* Source);

    // The bound source tells its dataset that its filters changed: the model resets (state dsFilter
    // meanwhile) and shows the rows that the source gives now.
    void FilterChanged();

    TDataSetState State() const { return FState; }
    bool IsCursorOpen() const { return FCursorOpen; }
    bool CanModify() const { return false; }
    // The source's GetRecordCount while open, else -1.
    int RecordCount() const;
    // The source's GetRecordSize while open, else 0.
    int RecordSize() const;
    const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }

    // The active row: the row that blob streams read; the first row after opening, -1 for none.
    int ActiveRow() const { return FActiveRow; }
    // Makes Row (or -1 for none) the active row, reading it when needed. A row that cannot be
    // read raises "TidaDataSet.GetRecord: invalid record" and the active row stays.
    void SetActiveRow(int Row);
    // The source record of the active row, read when needed; nullptr when there is no active row
    // or it cannot be read. Valid until the dataset reads another window or closes.
    const void* ActiveBuffer() const;

    // The source's current record with its blobs (RecordRead).
    bool GetCurrentRecord(void* Buffer);
    // The value of a column of a row in the form of the column's type: texts (an ftString text
    // passes through the ANSI code page) up to their first zero character, 16-, 32- and 64-bit
    // integers, Booleans, doubles, and date-times rounded to whole milliseconds. Invalid for a
    // null value, for byte arrays and blobs, and for a row that cannot be read.
    QVariant GetFieldData(int Row, int Column) const;
    // The bookmark of a row; empty when the row cannot be read.
    QByteArray GetBookmark(int Row) const;
    // Whether the source can go to the record of Bookmark; the source's cursor moves there.
    bool BookmarkValid(const QByteArray& Bookmark);
    // A stream on a column of the active row (see TidaBlobStream). Column must be a column.
    std::unique_ptr<TidaBlobStream> CreateBlobStream(int Column, TBlobStreamMode Mode);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(
        int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    void Open();
    void Close();
    // The buffer of Row (record, then bookmark), reading its window when needed; nullptr when
    // the row cannot be read.
    std::uint8_t* RowBuffer(int Row) const;
    void ReadWindow(int Start) const;
    bool PositionAt(int Row, const QByteArray& Anchor, int AnchorRow) const;
    bool ReadRow(int Slot) const;
    void ReleaseWindow() const;
    QVariant FieldValue(const std::uint8_t* Buffer, const TFieldDef& Def) const;

    TidaDataSource* FDataSource = nullptr;  // borrowed
    bool FCursorOpen = false;
    TDataSetState FState = dsInactive;
    int FRecordLength = 0;  // the source's record size
    int FBookmarkSize = 0;
    int FOffsetBookmark = 0;  // of the bookmark in a row buffer
    int FRecordBufferSize = 0;  // record and bookmark
    std::vector<TFieldDef> FFieldDefs;
    int FRowCount = 0;  // the source's record count when opened or reset
    int FActiveRow = -1;

    // The window of rows read from the source.
    mutable std::vector<std::uint8_t> FBuffers;  // kWindowRows row buffers
    mutable std::vector<bool> FRowRead;  // per window slot: the buffer holds the row
    mutable int FWindowStart = -1;  // first row of the window; -1 when nothing is read
};
