#pragma once
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "foundation/Variant.h"
#include "foundation/XmlArena.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

// The program's own XML element model: every settings document, list and record that the console
// exchanges with its server. An element has a name, at most one text value (Null = no content),
// ordered children, ordered attributes, and a caption and a description written as the attributes
// "caption" and "desc". Children are addressed by name and occurrence; there are no namespaces,
// comments or mixed content. The text format is in XmlText.h.
//
// Nodes are reference counted (std::shared_ptr); a child may belong to several parents. The
// elements read from one text share one arena (XmlArena.h): a node handed out keeps that arena,
// and so its whole document, alive; so does a node of one read document added to an element of
// another (two read documents that hold nodes of each other stay until one lets go of them).
// Nodes are used by one thread at a time. No operation throws for
// bad data: refused names and unreadable values are logged and give nullptr, the default or 0.

// How a string value is stored in element text.
enum TXmlCode : std::uint8_t {
    xcNone,  // the text itself
    xc3to4,  // Base64 of the text's bytes, marked by code="3to4"
};

struct TXmlAttribute
{
    QString Name;
    Variant Value;
};
using TXmlAttributes = std::vector<TXmlAttribute>;

class IXmlNode;
using TXmlNodes = std::vector<std::shared_ptr<IXmlNode>>;

// Name comparisons: Find (and everything built on it) ignores letter case by the Czech rules;
// Delete, NameCount and attribute lookups ignore the case of A-Z only. A name holding "\" is
// refused by Write and Find with an error line in the log.
class IXmlNode
{
public:
    virtual ~IXmlNode() = default;

    // The first attribute of that name; Null when there is none (caption and desc are not
    // attributes here).
    virtual Variant GetAttributes(const QString& AttribName) const = 0;
    virtual Variant GetAttributesDef(const QString& AttribName, const Variant& Default) const = 0;
    virtual QString GetCaption() const = 0;
    virtual QString GetDescription() const = 0;
    virtual QString GetName() const = 0;
    virtual Variant GetValue() const = 0;
    virtual int GetChildCount() const = 0;
    // nullptr outside 0 .. GetChildCount() - 1.
    virtual std::shared_ptr<IXmlNode> GetChildNodes(int Index) const = 0;
    // The value of Find(Name, Index); Null when there is no such child.
    virtual Variant GetChildValues(const QString& Name, int Index) const = 0;
    // Replaces the value of the first attribute of that name (its stored name stays) or appends
    // a new attribute.
    virtual void SetAttributes(const QString& AttribName, const Variant& Value) = 0;
    virtual void SetCaption(const QString& Value) = 0;
    virtual void SetDescription(const QString& Value) = 0;
    virtual void SetName(const QString& Value) = 0;
    virtual void SetValue(const Variant& Value) = 0;
    // Sets the value of Find(Name, Index), or appends one new child with that name and value.
    virtual void SetChildValues(const QString& Name, int Index, const Variant& Value) = 0;
    // The node and its subtree in the string form (SaveToXml), and its replacement (LoadFromXml).
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& Value) = 0;
    // When set, the writer encodes this element's own tag, attributes and text in the ANSI code
    // page instead of UTF-8; children keep their own flag.
    virtual bool GetNoCoding() const = 0;
    virtual void SetNoCoding(bool Value) = 0;

    // Writes the element and its subtree at an indentation level (two blanks each).
    virtual void WriteData(IStream& Data, int Level) const = 0;
    // Reads one element and its subtree from the stream's position into this node; with
    // aNoCoding element text is read in the ANSI code page. False, with an error line in the
    // log, for a malformed or truncated element; what was read stays.
    virtual bool ReadData(IStream& Data, bool aNoCoding) = 0;
    // Bytes that WriteData at level 0 writes.
    virtual int DataLength() const = 0;
    // A deep copy through the text form: values become strings, NoCoding is not kept.
    virtual std::shared_ptr<IXmlNode> Duplicate() const = 0;
    // Appends Node as the last child (nothing for nullptr).
    virtual void Add(std::shared_ptr<IXmlNode> Node) = 0;
    // Appends a new child and returns it; nullptr for a name holding "\".
    virtual std::shared_ptr<IXmlNode> Write(const QString& Name, const Variant& Value,
        const QString& Caption = QString(), const QString& Description = QString(),
        bool aNoCoding = false)
        = 0;

    // Typed writers: each appends one child whose value is the text shown and returns it.
    // Text itself, or with xc3to4 Base64 of its ANSI bytes and code="3to4"; nullptr for other
    // codes.
    virtual std::shared_ptr<IXmlNode> WriteStr(const QString& Name, const QString& Value,
        const QString& Caption = QString(), const QString& Description = QString(),
        TXmlCode Code = xcNone)
        = 0;
    // As WriteStr; xc3to4 takes the UTF-16LE bytes.
    virtual std::shared_ptr<IXmlNode> WriteUniStr(const QString& Name, const QString& Value,
        const QString& Caption = QString(), const QString& Description = QString(),
        TXmlCode Code = xcNone)
        = 0;
    virtual std::shared_ptr<IXmlNode> WriteInteger(const QString& Name, std::int64_t Value,
        const QString& Caption = QString(), const QString& Description = QString())
        = 0;
    // FloatToStrDot with DecPlaces decimals, no padding.
    virtual std::shared_ptr<IXmlNode> WriteFloat(const QString& Name, double Value, int DecPlaces,
        const QString& Caption = QString(), const QString& Description = QString())
        = 0;
    // ISO 8601 with the machine's offset; empty below one millisecond.
    virtual std::shared_ptr<IXmlNode> WriteDateTime(const QString& Name, TDateTime Value,
        const QString& Caption = QString(), const QString& Description = QString())
        = 0;
    virtual std::shared_ptr<IXmlNode> WriteDate(const QString& Name, TDateTime Value,
        const QString& Caption = QString(), const QString& Description = QString())
        = 0;
    virtual std::shared_ptr<IXmlNode> WriteTime(const QString& Name, TDateTime Value,
        const QString& Caption = QString(), const QString& Description = QString())
        = 0;
    // "true" / "false".
    virtual std::shared_ptr<IXmlNode> WriteBoolean(const QString& Name, bool Value,
        const QString& Caption = QString(), const QString& Description = QString())
        = 0;

    // The Index-th child of that name (from 0), or nullptr.
    virtual std::shared_ptr<IXmlNode> Find(const QString& Name, int Index = 0) const = 0;
    // Removes the Index-th child of that name; true when one was removed.
    virtual bool Delete(const QString& Name, int Index = 0) = 0;
    // Find, appending children of that name until the Index-th exists; nullptr for a negative
    // Index or a refused name.
    virtual std::shared_ptr<IXmlNode> GetNode(const QString& Name, int Index = 0) = 0;
    virtual int NameCount(const QString& Name) const = 0;
    // The value of Find(Name, Index); Default when there is no such child or its value is Null.
    virtual Variant Read(const QString& Name, int Index, const Variant& Default) const = 0;

    // Typed readers: Default for a missing child or a Null value (the date and time readers cut
    // Default to what their writer form keeps). Unparsable numbers and Booleans give Default;
    // unreadable dates and times 0 and an error line.
    virtual QString ReadStr(const QString& Name, int Index, const QString& Default) const = 0;
    virtual QString ReadUniStr(const QString& Name, int Index, const QString& Default) const = 0;
    virtual std::int64_t ReadInteger(
        const QString& Name, int Index, std::int64_t Default) const = 0;
    // Accepts "," or "." as separator.
    virtual double ReadFloat(const QString& Name, int Index, double Default) const = 0;
    // Ignores the offset written after the seconds.
    virtual TDateTime ReadDateTime(const QString& Name, int Index, TDateTime Default) const = 0;
    virtual TDateTime ReadDate(const QString& Name, int Index, TDateTime Default) const = 0;
    virtual TDateTime ReadTime(const QString& Name, int Index, TDateTime Default) const = 0;
    // "true"/"-1" and "false"/"0", ignoring letter case.
    virtual bool ReadBoolean(const QString& Name, int Index, bool Default) const = 0;

    // SetAttributes.
    virtual void WriteAttribute(const QString& Name, const Variant& Value) = 0;
    // GetAttributes, or Default when it is Null.
    virtual Variant ReadAttribute(const QString& Name, const Variant& Default) const = 0;
    // Removes all children; the rest stays.
    virtual void ChildClear() = 0;
    // The string form of one element without a declaration; false for empty or broken text.
    virtual bool LoadFromXml(const QString& Text) = 0;
    virtual QString SaveToXml() const = 0;
};

// The element node. Use it through IXmlNode (the default arguments stand there).
class TXmlNode final : public IXmlNode
{
public:
    explicit TXmlNode(const QString& NodeName = QString());
    ~TXmlNode() override;
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;
    static std::shared_ptr<IXmlNode> Create(const QString& NodeName);

    Variant GetAttributes(const QString& AttribName) const override;
    Variant GetAttributesDef(const QString& AttribName, const Variant& Default) const override;
    QString GetCaption() const override;
    QString GetDescription() const override;
    QString GetName() const override { return Name(); }
    Variant GetValue() const override { return FValue.Value(); }
    int GetChildCount() const override { return static_cast<int>(FNodes.size()); }
    std::shared_ptr<IXmlNode> GetChildNodes(int Index) const override;
    Variant GetChildValues(const QString& Name, int Index) const override;
    void SetAttributes(const QString& AttribName, const Variant& Value) override;
    void SetCaption(const QString& Value) override;
    void SetDescription(const QString& Value) override;
    void SetName(const QString& Value) override;
    void SetValue(const Variant& Value) override { FValue.Set(Value); }
    void SetChildValues(const QString& Name, int Index, const Variant& Value) override;
    QString GetText() const override { return SaveToXml(); }
    void SetText(const QString& Value) override { LoadFromXml(Value); }
    bool GetNoCoding() const override { return FNoCoding; }
    void SetNoCoding(bool Value) override { FNoCoding = Value; }

    void WriteData(IStream& Data, int Level) const override;
    bool ReadData(IStream& Data, bool aNoCoding) override;
    int DataLength() const override;
    std::shared_ptr<IXmlNode> Duplicate() const override;
    void Add(std::shared_ptr<IXmlNode> Node) override;
    std::shared_ptr<IXmlNode> Write(const QString& Name, const Variant& Value,
        const QString& Caption, const QString& Description, bool aNoCoding) override;

    std::shared_ptr<IXmlNode> WriteStr(const QString& Name, const QString& Value,
        const QString& Caption, const QString& Description, TXmlCode Code) override;
    std::shared_ptr<IXmlNode> WriteUniStr(const QString& Name, const QString& Value,
        const QString& Caption, const QString& Description, TXmlCode Code) override;
    std::shared_ptr<IXmlNode> WriteInteger(const QString& Name, std::int64_t Value,
        const QString& Caption, const QString& Description) override;
    std::shared_ptr<IXmlNode> WriteFloat(const QString& Name, double Value, int DecPlaces,
        const QString& Caption, const QString& Description) override;
    std::shared_ptr<IXmlNode> WriteDateTime(const QString& Name, TDateTime Value,
        const QString& Caption, const QString& Description) override;
    std::shared_ptr<IXmlNode> WriteDate(const QString& Name, TDateTime Value,
        const QString& Caption, const QString& Description) override;
    std::shared_ptr<IXmlNode> WriteTime(const QString& Name, TDateTime Value,
        const QString& Caption, const QString& Description) override;
    std::shared_ptr<IXmlNode> WriteBoolean(const QString& Name, bool Value, const QString& Caption,
        const QString& Description) override;

    std::shared_ptr<IXmlNode> Find(const QString& Name, int Index) const override;
    bool Delete(const QString& Name, int Index) override;
    std::shared_ptr<IXmlNode> GetNode(const QString& Name, int Index) override;
    int NameCount(const QString& Name) const override;
    Variant Read(const QString& Name, int Index, const Variant& Default) const override;

    QString ReadStr(const QString& Name, int Index, const QString& Default) const override;
    QString ReadUniStr(const QString& Name, int Index, const QString& Default) const override;
    std::int64_t ReadInteger(const QString& Name, int Index, std::int64_t Default) const override;
    double ReadFloat(const QString& Name, int Index, double Default) const override;
    TDateTime ReadDateTime(const QString& Name, int Index, TDateTime Default) const override;
    TDateTime ReadDate(const QString& Name, int Index, TDateTime Default) const override;
    TDateTime ReadTime(const QString& Name, int Index, TDateTime Default) const override;
    bool ReadBoolean(const QString& Name, int Index, bool Default) const override;

    void WriteAttribute(const QString& Name, const Variant& Value) override;
    Variant ReadAttribute(const QString& Name, const Variant& Default) const override;
    void ChildClear() override { FNodes.clear(); }
    bool LoadFromXml(const QString& Text) override;
    QString SaveToXml() const override;

private:
    friend class TXmlTextWriter;
    friend class TXmlTextReader;
    friend class TXmlArena;

    struct TAttribute
    {
        QString Name;
        TXmlText Value;
    };
    // What few elements have: a caption, a description, attributes, and the arenas of the
    // elements read into this one.
    struct TExtra
    {
        explicit TExtra(std::pmr::memory_resource* Memory)
            : Attributes(Memory)
        {
        }
        TXmlText Caption;
        TXmlText Description;
        std::pmr::vector<TAttribute> Attributes;  // in the order of writing
        std::vector<std::shared_ptr<TXmlArena>> Loaded;
    };

    // An element of the arena, its lists in the arena's memory.
    explicit TXmlNode(TXmlArena& Arena);

    const QString& Name() const { return FSharedName != nullptr ? *FSharedName : FName; }
    std::pmr::memory_resource* Memory() const { return FNodes.get_allocator().resource(); }
    TExtra& Extra();
    const TAttribute* FindAttribute(const QString& Name) const;
    // Keeps the arena of the elements about to be read into this one.
    void KeepArena(std::shared_ptr<TXmlArena> Arena);
    // A child as it is handed out: children of one arena hold each other without ownership, a
    // child handed out owns its arena.
    static std::shared_ptr<IXmlNode> Handed(const std::shared_ptr<IXmlNode>& Child);
    static std::shared_ptr<IXmlNode> Unowned(TXmlNode* Child);
    // The name of a child, of this class or another.
    static const QString& NameOf(const IXmlNode& Child, QString& Scratch);

    // The text of a coded string child, or Default when missing; Utf16 picks the byte form.
    QString ReadCodedStr(const QString& Name, int Index, const QString& Default, bool Utf16) const;
    std::shared_ptr<IXmlNode> WriteCodedStr(const QString& Name, const QString& Value,
        const QString& Caption, const QString& Description, TXmlCode Code, bool Utf16);

    TXmlArena* FArena = nullptr;  // the arena the node lives in, if any
    const QString* FSharedName = nullptr;  // a name kept by an arena, else FName
    QString FName;
    TXmlText FValue;  // Null = no content
    std::pmr::vector<std::shared_ptr<IXmlNode>> FNodes;
    TExtra* FExtra = nullptr;  // in the memory of FNodes
    bool FNoCoding = false;
};
