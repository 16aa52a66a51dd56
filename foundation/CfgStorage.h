#pragma once
#include "foundation/ArrayHelpers.h"
#include "foundation/DateTime.h"
#include "foundation/FormatText.h"
#include "foundation/HeapSortList.h"
#include "foundation/IniFile.h"
#include "foundation/Streams.h"
#include "foundation/Variant.h"
#include "foundation/Version.h"
#include "foundation/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>

// A point and a rectangle of 32-bit coordinates, as settings store them.
struct TPoint
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// Reading side of a configuration store: settings addressed by section and identifier, held as
// text, with typed readers. A reader answers a missing or unreadable value with its documented
// result and never throws for stored text, except ReadCardinal. Letter case of section and
// identifier does not matter.
class ICfgReadOnlyStorage
{
public:
    virtual ~ICfgReadOnlyStorage() = default;

    virtual int GetCount() const = 0;
    virtual QString GetItems(int Index) const = 0;
    virtual QString GetNames(int Index) const = 0;
    virtual bool KeyExists(const QString& Section, const QString& Ident) const = 0;
    // The stored text as a string variant; Default through its text form.
    virtual Variant Read(
        const QString& Section, const QString& Ident, const Variant& Default) const = 0;
    // The stored text, or Default; every pair of code-30 characters in the result (Default
    // included) comes back as CR LF.
    virtual QString ReadString(
        const QString& Section, const QString& Ident, const QString& Default) const = 0;
    // A new document whose root is named DefaultDocumentElementName, loaded from the stored
    // value when there is one. Faults are logged, never raised.
    virtual std::shared_ptr<IXmlDocument> ReadXml(const QString& Section, const QString& Ident,
        const QString& DefaultDocumentElementName) const = 0;
    // The number of bytes a binary value decodes to; 0 when missing or unreadable.
    virtual int GetDataSize(const QString& Section, const QString& Ident) const = 0;
    // Copies at most Len bytes of a binary value into pData; bytes beyond the value stay as they
    // were (all of them for a missing or unreadable value).
    virtual void ReadData(
        const QString& Section, const QString& Ident, void* pData, int Len) const = 0;
    // Writes a binary value at the stream's position; nothing for a missing stream.
    virtual void ReadData(const QString& Section, const QString& Ident, TStream* Strm) const = 0;
    // Writes a binary value at the start of Stream (which is not cut).
    virtual void ReadStream(
        const QString& Section, const QString& Ident, IStream& Stream) const = 0;
    // Replaces the items of List by the stored comma text.
    virtual void ReadList(
        const QString& Section, const QString& Ident, QStringList& List) const = 0;

    virtual std::uint8_t ReadByte(
        const QString& Section, const QString& Ident, std::uint8_t Default) const = 0;
    virtual std::uint16_t ReadWord(
        const QString& Section, const QString& Ident, std::uint16_t Default) const = 0;
    virtual std::int32_t ReadInteger(
        const QString& Section, const QString& Ident, std::int32_t Default) const = 0;
    // Throws EConvertError for a stored text that is not a whole number.
    virtual std::uint32_t ReadCardinal(
        const QString& Section, const QString& Ident, std::uint32_t Default) const = 0;
    virtual std::int64_t ReadInt64(
        const QString& Section, const QString& Ident, std::int64_t Default) const = 0;
    virtual bool ReadBoolean(const QString& Section, const QString& Ident, bool Default) const = 0;
    virtual TDateTime ReadDateTime(
        const QString& Section, const QString& Ident, TDateTime Default) const = 0;
    virtual TDateTime ReadDate(
        const QString& Section, const QString& Ident, TDateTime Default) const = 0;
    virtual TDateTime ReadTime(
        const QString& Section, const QString& Ident, TDateTime Default) const = 0;
    virtual double ReadFloat(
        const QString& Section, const QString& Ident, double Default) const = 0;
    virtual double ReadExtended(
        const QString& Section, const QString& Ident, double Default) const = 0;
    virtual TByteSet ReadByteSet(
        const QString& Section, const QString& Ident, const TByteSet& Default) const = 0;
    virtual TPoint ReadPoint(
        const QString& Section, const QString& Ident, TPoint Default) const = 0;
    virtual TRect ReadRect(const QString& Section, const QString& Ident, TRect Default) const = 0;
    virtual TByteDynArray ReadByteArray(
        const QString& Section, const QString& Ident, const TByteDynArray& Default) const = 0;
    virtual TWordDynArray ReadWordArray(
        const QString& Section, const QString& Ident, const TWordDynArray& Default) const = 0;
    virtual TIntegerDynArray ReadIntegerArray(
        const QString& Section, const QString& Ident, const TIntegerDynArray& Default) const = 0;
    virtual TDoubleDynArray ReadDoubleArray(
        const QString& Section, const QString& Ident, const TDoubleDynArray& Default) const = 0;
    virtual TStringDynArray ReadstringArray(
        const QString& Section, const QString& Ident, const TStringDynArray& Default) const = 0;
};

// A configuration store: the reading side plus writers, the INI text form, files and streams,
// and the section operations. Section names may be nested by "\" (Parent\Child); a section name
// must not hold "|" and an identifier must not hold "=".
class ICfgStorage : public ICfgReadOnlyStorage
{
public:
    // The INI-file facade of the store; it lives exactly as long as the store.
    virtual TCustomIniFile* GetIniFileObject() const = 0;

    // INI text: "[section]" headers, identifier=value lines, an empty line before every header
    // but the first; each line followed by CR LF.
    virtual QString GetIniText() const = 0;
    virtual void SetIniText(const QString& Value) = 0;
    // False, with the store unchanged, when FileName is empty or names no existing file. The file
    // is read in the encoding its byte-order mark names (UTF-8, UTF-16), else in the ANSI code
    // page. Throws EStreamError, with the store unchanged, when the file cannot be read.
    virtual bool LoadFromFile(const QString& FileName) = 0;
    // Replaces the store by the INI text of the bytes from the stream's position (code page 1250).
    virtual void LoadFromStream(IStream& Stream) = 0;
    // Removes duplicate keys, then replaces the file as a whole by the INI text in the ANSI code
    // page. Throws EStreamError when the file cannot be written; the old file then stays whole.
    virtual bool SaveToFile(const QString& FileName) = 0;
    // Removes duplicate keys; a new memory stream at position 0 holding the INI text (1250).
    virtual std::shared_ptr<IStreamAdapter> SaveToStream() = 0;
    // Merges two sorted stores key by key (ignoring case); Source wins on equal keys.
    virtual void Merge(const ICfgStorage& Source) = 0;
    // Keeps the entries of which Source holds an equal one (key and value, ignoring case).
    virtual void Intersection(const ICfgStorage& Source) = 0;

    // Stores the value's text form.
    virtual void Write(const QString& Section, const QString& Ident, const Variant& Value) = 0;
    // Stores Value with every line break (CR LF, or a lone CR or LF) as two code-30 characters.
    // In bulk-write mode the entry is appended without looking for the key; otherwise an entry of
    // the key is replaced (the key takes the caller's letter case) or a new one added.
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value)
        = 0;
    // Stores Len bytes as Base64; nothing (an older value stays) for no data or Len <= 0.
    virtual void WriteData(const QString& Section, const QString& Ident, const void* Data, int Len)
        = 0;
    // Stores the whole stream as Base64; nothing for a missing or empty stream.
    virtual void WriteData(const QString& Section, const QString& Ident, TStream* Strm) = 0;
    // Stores the document's string form as Base64 of its ANSI bytes; the empty text for a missing
    // document or root. Faults are logged, never raised.
    virtual void WriteXml(
        const QString& Section, const QString& Ident, const std::shared_ptr<IXmlDocument>& Xml)
        = 0;
    // Stores the whole stream (read from its start) as Base64; nothing for an empty stream.
    // Throws EStreamError for a stream above 2^31-1 bytes.
    virtual void WriteStream(const QString& Section, const QString& Ident, IStream& Stream) = 0;
    // Stores the list's comma text.
    virtual void WriteList(const QString& Section, const QString& Ident, const QStringList& List)
        = 0;

    virtual void WriteByte(const QString& Section, const QString& Ident, std::uint8_t Value) = 0;
    virtual void WriteWord(const QString& Section, const QString& Ident, std::uint16_t Value) = 0;
    virtual void WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value) = 0;
    virtual void WriteCardinal(const QString& Section, const QString& Ident, std::uint32_t Value)
        = 0;
    virtual void WriteInt64(const QString& Section, const QString& Ident, std::int64_t Value) = 0;
    // "True" or "False".
    virtual void WriteBoolean(const QString& Section, const QString& Ident, bool Value) = 0;
    // ISO 8601 with the machine's current offset from UTC.
    virtual void WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value) = 0;
    // ISO 8601 date of the whole days.
    virtual void WriteDate(const QString& Section, const QString& Ident, TDateTime Value) = 0;
    // The long time text of the program's format settings.
    virtual void WriteTime(const QString& Section, const QString& Ident, TDateTime Value) = 0;
    // Rounded to DecPlaces decimals (0..15), "." as separator, no trailing zeros.
    virtual void WriteFloat(
        const QString& Section, const QString& Ident, double Value, int DecPlaces = 3)
        = 0;
    // Rounded to 3 decimals.
    virtual void WriteExtended(const QString& Section, const QString& Ident, double Value) = 0;
    // Every member in rising order, each followed by ";".
    virtual void WriteByteSet(const QString& Section, const QString& Ident, const TByteSet& Value)
        = 0;
    // Integer entries Ident\X and Ident\Y.
    virtual void WritePoint(const QString& Section, const QString& Ident, TPoint Value) = 0;
    // Integer entries Ident\L, Ident\T, Ident\R and Ident\B.
    virtual void WriteRect(const QString& Section, const QString& Ident, TRect Value) = 0;
    // The elements joined by ";".
    virtual void WriteByteArray(
        const QString& Section, const QString& Ident, const TByteDynArray& Value)
        = 0;
    virtual void WriteWordArray(
        const QString& Section, const QString& Ident, const TWordDynArray& Value)
        = 0;
    virtual void WriteIntegerArray(
        const QString& Section, const QString& Ident, const TIntegerDynArray& Value)
        = 0;
    virtual void WriteDoubleArray(
        const QString& Section, const QString& Ident, const TDoubleDynArray& Value)
        = 0;
    virtual void WritestringArray(
        const QString& Section, const QString& Ident, const TStringDynArray& Value)
        = 0;

    virtual void Clear() = 0;
    // Appends the INI text's lines to List (after an empty line when List is not empty).
    virtual void GetStrings(QStringList& List) const = 0;
    // Replaces the store by the entries parsed from lines: each line is trimmed; empty lines,
    // lines beginning with ";" and lines before the first "[section]" header are skipped; blanks
    // around the first "=" go. Duplicate keys all stay.
    virtual void SetStrings(const QStringList& List) = 0;
    virtual void BeginWrite() = 0;
    virtual void EndWrite(bool IsSorted) = 0;

    // Appends the identifier=value lines of one section (name compared ignoring the case of A-Z).
    virtual void GetSection(const QString& SectionName, QStringList& List) const = 0;
    // Names, relative to SectionName, of the sections beginning with SectionName + "\" (exact
    // case) and then with Prefix; without Recurse only those holding no further "\". Each name
    // once, in store order.
    virtual TStringDynArray GetSubSections(
        const QString& SectionName, const QString& Prefix, bool Recurse) const = 0;
    // Whether the store holds an entry of the section or of a section below it (exact case).
    virtual bool ExistsSection(const QString& SectionName) const = 0;
    // Renames a section with the sections below it; the store is sorted afterwards.
    virtual void MoveSection(const QString& FromSection, const QString& ToSection) = 0;
    // Keeps only the entries of the section and the sections below it (exact case).
    virtual void ClipToSections(const QString& SectionPrefix) = 0;
    // Removes the entries of the section and the sections below it (exact case).
    virtual void DeleteSections(const QString& SectionPrefix) = 0;
};

// The configuration store: entries section + "|" + identifier + "=" + stored value in a sorted
// name-value list, so each value is one halving search away. Many values should be written in
// bulk-write mode (BeginWrite ... EndWrite), during which readers find nothing. Held by
// std::shared_ptr<ICfgStorage>. Not copyable; one thread at a time.
class TCfgStorage final : public THeapSortList, public ICfgStorage
{
public:
    TCfgStorage();
    ~TCfgStorage() override;

    int GetCount() const override { return THeapSortList::GetCount(); }
    QString GetItems(int Index) const override { return THeapSortList::GetItems(Index); }
    QString GetNames(int Index) const override { return THeapSortList::GetNames(Index); }
    void Clear() override { THeapSortList::Clear(); }
    void BeginWrite() override { THeapSortList::BeginWrite(); }
    void EndWrite(bool IsSorted) override { THeapSortList::EndWrite(IsSorted); }

    bool KeyExists(const QString& Section, const QString& Ident) const override;
    Variant Read(
        const QString& Section, const QString& Ident, const Variant& Default) const override;
    QString ReadString(
        const QString& Section, const QString& Ident, const QString& Default) const override;
    std::shared_ptr<IXmlDocument> ReadXml(const QString& Section, const QString& Ident,
        const QString& DefaultDocumentElementName) const override;
    int GetDataSize(const QString& Section, const QString& Ident) const override;
    void ReadData(
        const QString& Section, const QString& Ident, void* pData, int Len) const override;
    void ReadData(const QString& Section, const QString& Ident, TStream* Strm) const override;
    void ReadStream(const QString& Section, const QString& Ident, IStream& Stream) const override;
    void ReadList(const QString& Section, const QString& Ident, QStringList& List) const override;
    std::uint8_t ReadByte(
        const QString& Section, const QString& Ident, std::uint8_t Default) const override;
    std::uint16_t ReadWord(
        const QString& Section, const QString& Ident, std::uint16_t Default) const override;
    std::int32_t ReadInteger(
        const QString& Section, const QString& Ident, std::int32_t Default) const override;
    std::uint32_t ReadCardinal(
        const QString& Section, const QString& Ident, std::uint32_t Default) const override;
    std::int64_t ReadInt64(
        const QString& Section, const QString& Ident, std::int64_t Default) const override;
    bool ReadBoolean(const QString& Section, const QString& Ident, bool Default) const override;
    TDateTime ReadDateTime(
        const QString& Section, const QString& Ident, TDateTime Default) const override;
    TDateTime ReadDate(
        const QString& Section, const QString& Ident, TDateTime Default) const override;
    TDateTime ReadTime(
        const QString& Section, const QString& Ident, TDateTime Default) const override;
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const override;
    double ReadExtended(
        const QString& Section, const QString& Ident, double Default) const override;
    TByteSet ReadByteSet(
        const QString& Section, const QString& Ident, const TByteSet& Default) const override;
    TPoint ReadPoint(const QString& Section, const QString& Ident, TPoint Default) const override;
    TRect ReadRect(const QString& Section, const QString& Ident, TRect Default) const override;
    TByteDynArray ReadByteArray(
        const QString& Section, const QString& Ident, const TByteDynArray& Default) const override;
    TWordDynArray ReadWordArray(
        const QString& Section, const QString& Ident, const TWordDynArray& Default) const override;
    TIntegerDynArray ReadIntegerArray(const QString& Section, const QString& Ident,
        const TIntegerDynArray& Default) const override;
    TDoubleDynArray ReadDoubleArray(const QString& Section, const QString& Ident,
        const TDoubleDynArray& Default) const override;
    TStringDynArray ReadstringArray(const QString& Section, const QString& Ident,
        const TStringDynArray& Default) const override;

    TCustomIniFile* GetIniFileObject() const override { return FInternalIniFile.get(); }
    QString GetIniText() const override;
    void SetIniText(const QString& Value) override;
    bool LoadFromFile(const QString& FileName) override;
    void LoadFromStream(IStream& Stream) override;
    bool SaveToFile(const QString& FileName) override;
    std::shared_ptr<IStreamAdapter> SaveToStream() override;
    void Merge(const ICfgStorage& Source) override;
    void Intersection(const ICfgStorage& Source) override;

    void Write(const QString& Section, const QString& Ident, const Variant& Value) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    // FormatText(Fmt, Args), then WriteString. Fmt must come from the program.
    void WriteString(const QString& Section, const QString& Ident, const QString& Fmt,
        std::initializer_list<TFormatArg> Args);
    void WriteData(
        const QString& Section, const QString& Ident, const void* Data, int Len) override;
    void WriteData(const QString& Section, const QString& Ident, TStream* Strm) override;
    void WriteXml(const QString& Section, const QString& Ident,
        const std::shared_ptr<IXmlDocument>& Xml) override;
    void WriteStream(const QString& Section, const QString& Ident, IStream& Stream) override;
    void WriteList(const QString& Section, const QString& Ident, const QStringList& List) override;
    void WriteByte(const QString& Section, const QString& Ident, std::uint8_t Value) override;
    void WriteWord(const QString& Section, const QString& Ident, std::uint16_t Value) override;
    void WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value) override;
    void WriteCardinal(const QString& Section, const QString& Ident, std::uint32_t Value) override;
    void WriteInt64(const QString& Section, const QString& Ident, std::int64_t Value) override;
    void WriteBoolean(const QString& Section, const QString& Ident, bool Value) override;
    void WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value) override;
    void WriteDate(const QString& Section, const QString& Ident, TDateTime Value) override;
    void WriteTime(const QString& Section, const QString& Ident, TDateTime Value) override;
    void WriteFloat(
        const QString& Section, const QString& Ident, double Value, int DecPlaces = 3) override;
    void WriteExtended(const QString& Section, const QString& Ident, double Value) override;
    void WriteByteSet(const QString& Section, const QString& Ident, const TByteSet& Value) override;
    void WritePoint(const QString& Section, const QString& Ident, TPoint Value) override;
    void WriteRect(const QString& Section, const QString& Ident, TRect Value) override;
    void WriteByteArray(
        const QString& Section, const QString& Ident, const TByteDynArray& Value) override;
    void WriteWordArray(
        const QString& Section, const QString& Ident, const TWordDynArray& Value) override;
    void WriteIntegerArray(
        const QString& Section, const QString& Ident, const TIntegerDynArray& Value) override;
    void WriteDoubleArray(
        const QString& Section, const QString& Ident, const TDoubleDynArray& Value) override;
    void WritestringArray(
        const QString& Section, const QString& Ident, const TStringDynArray& Value) override;

    void GetStrings(QStringList& List) const override;
    void SetStrings(const QStringList& List) override;
    void GetSection(const QString& SectionName, QStringList& List) const override;
    TStringDynArray GetSubSections(
        const QString& SectionName, const QString& Prefix, bool Recurse) const override;
    bool ExistsSection(const QString& SectionName) const override;
    void MoveSection(const QString& FromSection, const QString& ToSection) override;
    void ClipToSections(const QString& SectionPrefix) override;
    void DeleteSections(const QString& SectionPrefix) override;

protected:
    QString ClassName() const override { return QStringLiteral("TCfgStorage"); }

private:
    // The decoded bytes of a Base64 value; empty for a missing or unreadable one.
    QByteArray ReadBytes(const QString& Section, const QString& Ident) const;
    // Keeps the entries inside (or outside) the tree of SectionPrefix, in their order.
    void KeepSections(const QString& SectionPrefix, bool Inside);
    // Makes Entries the store's entries.
    void ReplaceEntries(THeap&& Entries);

    std::unique_ptr<TCustomIniFile> FInternalIniFile;  // the facade; refers back to this store
};
