#pragma once
#include "foundation/DateTime.h"
#include "foundation/Streams.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TCfgStorage;

// An INI-like settings file addressed by section and identifier. Derived classes keep the values
// somewhere (a file, the registry, memory, a configuration store) and give at least the string
// and section operations; the typed operations below have default forms built on ReadString and
// WriteString:
//   integers decimal (read with "$"/"0x" hexadecimal, Default when the text is no number),
//   Booleans "1"/"0" (read: any integer other than 0 is true), floats in the 15-digit text with
//   ".", dates and times in ISO 8601 ("yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-ddThh:nn:ss"), binary
//   data as two upper-case hexadecimal digits per byte. An empty text reads as Default; an
//   unreadable one as Default, except for dates and times, which read as 0 with the ISO
//   parser's log line, and binary data, which reads as nothing.
// Section names may be nested by "\". A derived class that gives ReadSections(Strings) brings the
// other overload in with "using TCustomIniFile::ReadSections;". One thread at a time.
class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString& FileName = QString());
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default)
        = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value)
        = 0;
    virtual std::int32_t ReadInteger(
        const QString& Section, const QString& Ident, std::int32_t Default);
    virtual void WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value);
    virtual std::int64_t ReadInt64(
        const QString& Section, const QString& Ident, std::int64_t Default);
    virtual void WriteInt64(const QString& Section, const QString& Ident, std::int64_t Value);
    virtual bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    virtual void WriteBool(const QString& Section, const QString& Ident, bool Value);
    // Writes the stored bytes at Value's position; returns the number of bytes from that position
    // to the end of Value afterwards.
    virtual int ReadBinaryStream(const QString& Section, const QString& Name, TStream& Value);
    // Stores the whole content of Value.
    virtual void WriteBinaryStream(const QString& Section, const QString& Name, TStream& Value);
    virtual TDateTime ReadDate(const QString& Section, const QString& Name, TDateTime Default);
    virtual TDateTime ReadDateTime(const QString& Section, const QString& Name, TDateTime Default);
    virtual TDateTime ReadTime(const QString& Section, const QString& Name, TDateTime Default);
    virtual double ReadFloat(const QString& Section, const QString& Name, double Default);
    virtual void WriteDate(const QString& Section, const QString& Name, TDateTime Value);
    virtual void WriteDateTime(const QString& Section, const QString& Name, TDateTime Value);
    virtual void WriteTime(const QString& Section, const QString& Name, TDateTime Value);
    virtual void WriteFloat(const QString& Section, const QString& Name, double Value);
    // Whether ReadSection lists Ident (ignoring letter case).
    virtual bool ValueExists(const QString& Section, const QString& Ident);
    // Whether ReadSection lists anything.
    bool SectionExists(const QString& Section);

    // Appends the identifiers of a section to Strings.
    virtual void ReadSection(const QString& Section, QStringList& Strings) = 0;
    // Appends the names of all sections to Strings.
    virtual void ReadSections(QStringList& Strings) = 0;
    // Appends the full names of the sections below Section (beginning with Section + "\",
    // ignoring letter case).
    virtual void ReadSections(const QString& Section, QStringList& Strings);
    // Appends the names of the sections below Section relative to it: the direct children, or
    // with Recurse every descendant; each name once.
    virtual void ReadSubSections(const QString& Section, QStringList& Strings, bool Recurse);
    // Appends the lines identifier=value of a section to Strings.
    virtual void ReadSectionValues(const QString& Section, QStringList& Strings) = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    // Writes pending changes to where the values are kept.
    virtual void UpdateFile() = 0;

private:
    QString FFileName;
};

// Lets code written against TCustomIniFile read and write a configuration store, in the store's
// own text forms ("True"/"False", floats with "." and 3 decimals, ISO dates). The store owns the
// facade and outlives it. Listing, erasing and flushing are refused: they log an error line
// "TcfgIniFileWrapper: <operation> not supported" and change nothing, so SectionExists is always
// false and the section lists stay as they were.
class TcfgIniFileWrapper : public TCustomIniFile
{
public:
    // Owner: the store served, borrowed for the facade's whole life.
    explicit TcfgIniFileWrapper(TCfgStorage& Owner);

    QString ReadString(
        const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    std::int32_t ReadInteger(
        const QString& Section, const QString& Ident, std::int32_t Default) override;
    void WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value) override;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) override;
    void WriteBool(const QString& Section, const QString& Ident, bool Value) override;
    int ReadBinaryStream(const QString& Section, const QString& Name, TStream& Value) override;
    TDateTime ReadDate(const QString& Section, const QString& Name, TDateTime Default) override;
    TDateTime ReadDateTime(const QString& Section, const QString& Name, TDateTime Default) override;
    double ReadFloat(const QString& Section, const QString& Name, double Default) override;
    TDateTime ReadTime(const QString& Section, const QString& Name, TDateTime Default) override;
    void WriteBinaryStream(const QString& Section, const QString& Name, TStream& Value) override;
    void WriteDate(const QString& Section, const QString& Name, TDateTime Value) override;
    void WriteDateTime(const QString& Section, const QString& Name, TDateTime Value) override;
    void WriteFloat(const QString& Section, const QString& Name, double Value) override;
    void WriteTime(const QString& Section, const QString& Name, TDateTime Value) override;
    bool ValueExists(const QString& Section, const QString& Ident) override;

    using TCustomIniFile::ReadSections;
    void ReadSection(const QString& Section, QStringList& Strings) override;
    void ReadSections(QStringList& Strings) override;
    void ReadSectionValues(const QString& Section, QStringList& Strings) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void UpdateFile() override;

private:
    void Refuse(const char* Operation) const;

    TCfgStorage& FCfgStorage;
};
