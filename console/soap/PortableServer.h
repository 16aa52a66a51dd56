#pragma once
#include "console/soap/AscTypes.h"
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "foundation/Version.h"
#include "foundation/XmlNode.h"
#include "platform/soap/SoapAnswerWatch.h"

#include <QList>
#include <QString>

#include <cstdint>

// The records of the server's portable module that cross the wire: the portable server settings
// (an XML element) and the download list of a portable application (a binary stream that the
// server sends as Base64 text).

// The port of a portable server whose settings name none.
inline constexpr std::uint16_t kDefaultPortableServerPort = 8408;

struct TPortableServerSettings
{
    bool Active = false;  // the portable server is to run
    std::uint16_t Port = kDefaultPortableServerPort;
    QString HPassword;  // lower-case hexadecimal MD5 digest of the access password; empty: none
};

// One file of a download-list section.
struct TPortableDownloadTable
{
    bool Use = false;  // offered for download
    QString TableName;
    TidaFileType FileType = ftUndetermined;  // as read; may lie outside TidaFileType
    TVersion Version;
    std::int64_t Size = 0;  // bytes
    TDateTime Time;  // time stamp of the file, within the calendar (years 1 to 9999)

    bool operator==(const TPortableDownloadTable&) const = default;
};
using TPortableDownloadTables = QList<TPortableDownloadTable>;

// One section of an application's download list.
struct TPortableDownloadSection
{
    TLayerType Layer = ltNone;  // always a value of TLayerType
    QString Section;  // key path, parts separated by "\"; may be empty
    QString SectionName;  // caption path, part for part beside Section
    QString DatabaseName;
    bool Default = false;  // downloaded by default
    bool ReadOnly = false;  // downloaded read-only
    TPortableDownloadTables Tables;

    bool operator==(const TPortableDownloadSection&) const = default;
};
// The sections in stream order.
using TPortableDownloadList = QList<TPortableDownloadSection>;

// The most parts a section's key path may have in a download list that is read; the tree of the
// portable page holds a level per part below the layer's folder.
inline constexpr int kMaxPortableSectionDepth = 64;

// Writes the children "Active", "HPassword" and "Port" into Node, in this order.
void PortableServerSettingsToXml(IXmlNode& Node, const TPortableServerSettings& Settings);
// Reads them from Node: a missing value gives false, the empty text or 8408; a value that does not
// fit its field (a port beyond a word) throws EAnswerField (AnswerFields.h).
TPortableServerSettings PortableServerSettingsFromXml(const IXmlNode& Node);

// Reads a download list from the position of Stream to the end of the list; no stream, or one
// with nothing left to read, gives the empty list. The stream (little-endian, no padding): the
// version byte 0 and the signed 32-bit section count; per section the layer byte, the texts
// Section, SectionName and DatabaseName, the bytes Default and ReadOnly (0 false, other true) and
// the signed 32-bit table count; per table the byte Use, the text TableName, two bytes of file type
// (the low byte is the type), two bytes of version (Minor, then Major), the signed 64-bit size and
// the time as a double. A text is a signed 32-bit count of UTF-16 units and the units. Bytes after
// the list are not read.
//
// Throws EStreamError for an unknown version ("neznámá verze tabulky stahovaných souborů (1)")
// and for a damaged list: data ending early, a negative count, a count or text length that the
// remaining data cannot hold, a layer outside TLayerType, a key path of more than
// kMaxPortableSectionDepth parts, a negative size, a time that is no calendar date. Throws
// EListTooLarge (ServerLists.h) for more sections than kPortableSectionBound, and as soon as the
// sections and their files come to more than kPortableNodeBound, before they are read further.
// Nothing is allocated beyond what the data can hold.
TPortableDownloadList PortableDownloadListFromStream(IStream* Stream);
// The watch of the answer of GetPortableDownloadList (ServerLists.h): the list's stream arrives as
// Base64 text, whose first bytes are the version and the count of sections; an answer that says
// more sections than kPortableSectionBound is refused as soon as those bytes have come. An answer
// laid out otherwise is left to PortableDownloadListFromStream.
std::shared_ptr<ISoapAnswerWatch> PortableDownloadListWatch();
// Writes List in that form (version 0) at the position of Stream.
void PortableDownloadListToStream(IStream& Stream, const TPortableDownloadList& List);
