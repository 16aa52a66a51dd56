#pragma once
#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"
#include "data/TidaValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>

// A reference-counted object of the data-access layer whose one virtual operation is Close.
class TidaDataObject
{
public:
    virtual ~TidaDataObject() = default;
    virtual void Close() = 0;
};

// The abstract record source behind IidaDataSource: every open table and query result is one.
// It keeps the descriptions of the source's fields and indices (filled by the back end when it
// opens the source), the applied named filters, the last error with the switch that turns errors
// into exceptions, and an optional stored procedure for field values. It implements every
// operation on record buffers; navigation, reading, ranges, filters and bookmarks are the back
// end's.
//
// Record buffers: GetRecordSize bytes owned by the caller, laid out by FFields without gaps.
// String, text, blob and picture fields hold 8-byte counted references (data/IdaRecordSlots.h);
// a zero-filled buffer is the null record. A buffer holding references must be emptied with
// RecordNull or RecordNullDynFields, or handed on with RecordMove, before it is discarded.
//
// Misuse that only a programming error can cause (an index out of bounds) raises EIndexError,
// whose text begins with the class and operation; back-end failures are stored in
// FLastError and raised as EidaException only when the source is switched to exceptions
// (CheckLastError). One thread only.
//
// IidaDataSource is a virtual base, so a table or query class derives from this class and from
// IidaTable or IidaQuery and gets one data-source part whose operations are these.
class TidaDataSource : public TidaDataObject, public virtual IidaDataSource
{
public:
    // Stores the database (held for the source's lifetime), the name and the password.
    TidaDataSource(
        std::shared_ptr<IidaDatabase> Database, const QString& Name, const QString& Password);
    // Frees the dataset, then calls this class's Close; a back end ends its own state in its own
    // destructor.
    ~TidaDataSource() override;
    TidaDataSource(const TidaDataSource&) = delete;
    TidaDataSource& operator=(const TidaDataSource&) = delete;

    // Called by whoever raised the database's reference count for this source, once the source
    // is open; from then on Close releases that reference, once. A source whose opening failed
    // never got here and releases nothing.
    void DatabaseReferenced();

    // Releases the hold on the database (ReferenceClose), once.
    void Close() override;

    // Structure and identity.
    QString GetName() override;
    QString GetPassword() override;
    TIdaFullName GetFullName() override;
    std::shared_ptr<IidaDatabase> GetDatabase() override;
    int GetFieldCount() override;
    int GetIndexCount() override;
    TidaField GetFields(int Index) override;
    TidaIndex GetIndices(int Index) override;
    TidaFields GetFieldDefs() override;
    TidaIndices GetIndexDefs() override;
    TidaFieldsInfo GetFieldsInfo() override;
    TidaIndicesInfo GetIndicesInfo() override;
    int GetRecordSize() override;
    QString GetActiveIndex() override;
    QString GetPrimaryIndexName() override;
    // Name of key field FieldIndex of index Index; "" for Index -1.
    QString GetIndexFields(int Index, int FieldIndex) override;
    // 0 for Index -1.
    int GetIndexFieldCount(int Index) override;
    // Position of the first field or index of that name (ignoring the case of A-Z), or -1.
    int FieldIndex(const QString& FieldName) override;
    int IndexIndex(const QString& IndexName) override;
    // SetActiveIndex with the first primary index's name, or with "" when there is none.
    void ActivatePrimaryIndex() override;
    QString GetFieldCaption(int Index) override;
    void SetFieldCaption(int Index, const QString& Value) override;

    // Errors.
    TIdaError GetLastError() override;
    QString GetLastErrorText() override;
    bool GetExceptionOnError() override;
    void SetExceptionOnError(bool Value) override;

    // The applied filters.
    bool HasFilters() override;
    int GetFilterCount() override;
    TidaFilter GetFilters(int Index) override;
    TidaFilters GetFilterDefs() override;

    TidaStoredProcedure GetStoredProc() override;
    void SetStoredProc(const TidaStoredProcedure& Value) override;

    // The dataset over this source, made on the first call and owned by the source; every call
    // binds it again (a model reset) and clears the last error. It follows the filter list.
    TidaDataSet* GetDataSet() override;

    // Values. The overloads by name look the field up with FieldIndex, so an unknown name
    // behaves as index -1.
    // The stored value; null outside the field list and for fields without storage.
    TidaValue GetTrueValue(const void* Rec, int Field) override;
    TidaValue GetTrueValue(const void* Rec, const QString& Field) override;
    // GetTrueValue passed through the stored procedure when one is set.
    TidaValue GetValue(const void* Rec, int Field) override;
    TidaValue GetValue(const void* Rec, const QString& Field) override;
    TidaValue GetValueDef(const void* Rec, const QString& Field, const TidaValue& Default) override;
    // The Czech display text of GetValue.
    QString GetValueAsString(const void* Rec, int Field) override;
    QString GetValueAsString(const void* Rec, const QString& Field) override;
    // Writes Value into the field, never past the field's bytes. Conversion failures raise
    // EVariantError; a byte array longer than the field is refused the same way.
    void SetValue(void* Rec, int Field, const TidaValue& Value) override;
    void SetValue(void* Rec, const QString& Field, const TidaValue& Value) override;
    // The stored value in its XML text form: floats with "." and up to 10 decimals, dates in
    // ISO 8601 with the local offset, byte arrays and streams as Base64; null on failure.
    TidaValue GetXMLValue(const void* Rec, int Field) override;
    TidaValue GetXMLValue(const void* Rec, const QString& Field) override;
    // Reads Value from its XML text form by the field's type and writes it with SetValue; a
    // failed conversion empties the field.
    void SetXMLValue(void* Rec, int Field, const TidaValue& Value) override;
    void SetXMLValue(void* Rec, const QString& Field, const TidaValue& Value) override;

    // Record buffers.
    void RecordNull(void* Rec) override;
    bool RecordIsNull(const void* Rec) override;
    void RecordNullField(void* Rec, int Field) override;
    void RecordNullField(void* Rec, const QString& Field) override;
    void RecordNullDynFields(void* Rec) override;
    // Field by field; strings are shared always, texts, blobs and pictures only WithBlobs (else
    // Dest's are emptied). Dest's previous references are released as they are overwritten.
    void RecordCopy(const void* Src, void* Dest, bool WithBlobs) override;
    // Moves the bytes to Dest and zero-fills Src; references change owner without being counted.
    // Dest must hold no references (they would be lost).
    void RecordMove(void* Src, void* Dest) override;
    TValueRelationship FieldCompare(
        const void* Rec1, const void* Rec2, int FieldIndex, bool CaseSensitive) override;
    // The first difference of the fields in order, calculated fields skipped.
    TValueRelationship RecordCompare(
        const void* Rec1, const void* Rec2, bool CaseSensitive) override;
    // Compares the key fields of the named index ("" = the active index) with its case flag.
    // An index that does not exist raises a plain exception.
    TValueRelationship RecordCompareIndexFields(
        const void* Rec1, const void* Rec2, const QString& IndexName) override;
    // Zero-fills the whole buffer (Rec must hold no references), then writes value i into key
    // field i of the named index ("" = the active index); an unknown index leaves it empty.
    void RecordSetIndexFields(
        void* Rec, std::initializer_list<TidaValue> Values, const QString& IndexName) override;
    void RecordSetIndexFields(
        void* Rec, const TidaValues& Values, const QString& IndexName) override;
    // Reads RecCount records into consecutive buffers with RecordsRead until all are read, a read
    // fails or a read brings no record. True when every record was read.
    bool RecordsReadAll(
        void* Recs, int RecCount, bool WithBlobs, TidaTableReadingDirection Direction) override;

    // Record conversions. The XML document "record" of the stored fields (data/IdaTableHeader.h);
    // with SaveCaptions a table's root also gets its file type's description as caption and its
    // header's version as the attribute "version".
    std::shared_ptr<IXmlDocument> RecordToXML(
        const void* Rec, bool WithBlobs, bool SaveCaptions) override;
    // The same document as text, built directly: <?xml version="1.0"?>, the root, one
    // <name caption="" desc="" code="3to4">value</name> per field (attributes only where they
    // apply; desc is the display text with the stored procedure), </record>; no line breaks.
    // Texts are escaped and then carried as UTF-8 bytes, one ANSI character per byte.
    QString RecordToXMLText(const void* Rec, bool WithBlobs, bool SaveCaptions) override;
    void RecordFromXML(void* Rec, const std::shared_ptr<IXmlDocument>& Xml) override;
    // The stream form holds the stored fields in order: texts as a 4-byte
    // count and the UTF-16 units or ANSI bytes, blobs and pictures as an 8-byte size and the
    // content, every other type as its bytes in the buffer; without blobs, texts are written empty
    // and blobs with size 0.
    std::shared_ptr<IStreamAdapter> RecordToStream(const void* Rec, bool WithBlobs) override;
    // Appends the stream form at Data's position (nothing without a stream).
    void RecordToStream(
        const void* Rec, const std::shared_ptr<IStream>& Data, bool WithBlobs) override;
    // Reads the stream form from Data's position into the stored fields of Rec (calculated fields
    // keep their content). A stream that ends before the record is complete, or holds a count
    // beyond its end, is refused: false with idaTblCannotReadBlob, the fields read so far stay.
    bool RecordFromStream(void* Rec, const std::shared_ptr<IStream>& Data) override;
    // "name=display text" (or the caption with UseCaptions) of every field, each line ending in
    // CR LF.
    QString RecordToText(const void* Rec, bool UseCaptions) override;
    // Sets the value named by each field's name in Strings to its display text (an empty text
    // removes the entry).
    void RecordInfo(const void* Rec, QStringList& Strings);
    // The XML value texts of the key fields of the last primary index, joined by ";"; empty
    // without a primary index.
    QString GetRecordPrimaryFields(const void* Rec) override;
    // Splits Value at ";" and sets key field i of the last primary index from token i by its XML
    // value text; the first failure ends it silently.
    void SetRecordPrimaryFields(void* Rec, const QString& Value) override;

    // Back-end operations that the base leaves abstract besides those of IidaDataSource.
    virtual std::uint32_t GetTimeout() = 0;
    virtual void SetTimeout(std::uint32_t Value) = 0;

protected:
    // With exceptions switched on and a stored error, raises EidaException for it; otherwise
    // true when there is no stored error. Back-end operations end with it.
    bool CheckLastError();

    // Appends a filter; a name already present (ignoring case) raises a plain exception and
    // leaves the list unchanged. The back end calls it once the filter is in force; the dataset
    // then resets.
    void FilterInfoAdd(const TidaFilterInfo& Info);
    // "*" empties the list; any other name removes every entry of that name (ignoring case). The
    // back end calls it once the filter is lifted; the dataset resets when the list changed.
    void FilterInfoRemove(const QString& Name);
    // The first description of that name (ignoring case), or nullptr.
    const TidaFieldInfo* FindFieldInfo(const QString& Name) const;
    const TidaIndexInfo* FindIndexInfo(const QString& Name) const;
    const TidaFilterInfo* FindFilterInfo(const QString& Name) const;
    // Some data field is a blob, picture or long text.
    bool HasBlobFields() const;
    // Some field is calculated.
    bool HasCalculatedFields() const;

    QString FName;
    QString FPassword;
    std::shared_ptr<IidaDatabase> FDatabase;
    TidaFieldsInfo FFields;  // in record order
    TidaIndicesInfo FIndices;
    TidaFiltersInfo FFilters;  // in order of application
    QString FActiveIndex;  // "" = none
    TIdaError FLastError;
    bool FExceptionOnError = false;
    TidaStoredProcedure FStoredProc;

private:
    const TidaFieldInfo* StoredField(int Field) const;
    TValueRelationship CompareField(
        const TidaFieldInfo& Info, const void* Rec1, const void* Rec2, bool CaseSensitive) const;
    void NullField(const TidaFieldInfo& Info, void* Rec) const;
    const TidaIndexInfo& IndexOrActive(const QString& IndexName, const char* Operation);

    bool FHoldsDatabase = false;  // the database counts this source until Close
    std::unique_ptr<TidaDataSet> FDataSet;  // made on the first GetDataSet
};

// Value primitives over one field description, shared by the data sources and the routines over
// field lists.
// The stored value of the field in Rec; null for a field without storage.
TidaValue IdaFieldRead(const TidaFieldInfo& Info, const void* Rec);
// Writes Value by the rules of TidaDataSource::SetValue (no storage: nothing; null: emptied).
void IdaFieldWrite(const TidaFieldInfo& Info, void* Rec, const TidaValue& Value);
// The Czech display text of a value of a field of type Type.
QString IdaDisplayText(TidaFieldType Type, const TidaValue& Value);
