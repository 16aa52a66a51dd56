#pragma once
#include "foundation/Streams.h"

#include <cstdint>
#include <memory>

class TidaDataSet;

// How a blob stream of the dataset was asked for.
enum TBlobStreamMode : std::uint8_t { bmRead, bmWrite, bmReadWrite };

// Read access to a blob, picture or long-text field of the row that a TidaDataSet shows as its
// active row. The content is taken once, when the stream is made: a blob or picture field shares
// the record's stream (reading moves that stream's position), a text field becomes a new memory
// stream holding the text in the ANSI code page.
//
// Creation never raises for the cases it refuses (the dataset following a filter change, a mode
// other than bmRead, no active row, a field of another type): each is logged once as an error and
// leaves the stream without content. A stream without content reads and writes nothing, cannot
// seek (Seek gives -1) and has size 0. The dataset is read-only, so writing and setting the size
// are refused on every stream (0 bytes, false). One thread only, like its dataset.
class TidaBlobStream : public TStream
{
public:
    // Field is a column of DataSet; the dataset is only used while the stream is made.
    TidaBlobStream(TidaDataSet& DataSet, int Field, TBlobStreamMode Mode);

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    bool SetSize(std::int64_t NewSize) override;

private:
    void ObtainContent(TidaDataSet& DataSet);

    std::shared_ptr<IStream> FStream;  // the content; none when creation refused
    int FField;  // column of the dataset
    TBlobStreamMode FMode;
};
