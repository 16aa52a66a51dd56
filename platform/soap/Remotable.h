#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

class TRemotable;
struct TTypeDescriptor;

// Serialisation options of a remotable class.
enum TSerializationOption : quint8 { xoLiteralParam = 1 };

// What a registered type is.
enum class TTypeKind : quint8 {
    Class,  // a remotable class (a complex type or a global element)
    SimpleClass,  // a class derived from one of the XML Schema value classes
    Array,  // a dynamic array of Item
    Enumeration,  // values in ordinal order; Item names the enumeration a second name stands for
    String,  // text, or a second name of text
    Boolean,
    Int64,
    Double,
    Variant,
    Bytes,  // base64Binary
};

// Flags of a class member.
enum TMemberFlag : quint8 {
    mfOptional = 1,  // may be absent; has a specified flag, a setter that sets it and a stored test
    mfRepeated = 2,  // items written one after another under the member's name, no wrapper
    mfAttribute = 4,  // written as an attribute of the object's element
    mfText = 8,  // the text content of the object's element
    mfReference = 16,  // stands for a global element (or attribute) and bears its name
};

// One serialisable member of a class, in the order of the wire form.
struct TMemberDescriptor
{
    const char* Name;  // the identifier
    quint8 Flags;  // TMemberFlag bits
    const TTypeDescriptor* Type;
};

// The identity of a registered type. Several types may share one C++ type (two arrays of the same
// items, a string type beside text, a second name of an enumeration), so the registries and
// lookups go by descriptor, and each descriptor is one object with static storage.
struct TTypeDescriptor
{
    const char* Name;  // the identifier
    TTypeKind Kind;
    const TTypeDescriptor* Base = nullptr;  // classes: the parent class (TRemotable's at the root)
    const TTypeDescriptor* Item = nullptr;  // arrays: the item type; second names: the original
    std::span<const TMemberDescriptor> Members = {};  // classes: the class's own members
    std::span<const char* const> Values = {};  // enumerations: the value identifiers
    std::unique_ptr<TRemotable> (*Create)() = nullptr;  // classes: a new empty object

    bool IsClass() const { return Kind == TTypeKind::Class || Kind == TTypeKind::SimpleClass; }
    // A class's members in the order of the wire form: the base class's first. A member that a
    // class declares again keeps the place of the base's member of that name.
    std::vector<const TMemberDescriptor*> AllMembers() const;
    // True for this class and every class derived from it.
    bool DerivesFrom(const TTypeDescriptor& Ancestor) const;
    // Whether objects of the class own objects through members of their own: object members and
    // arrays of objects (or of arrays of objects).
    bool OwnsObjects() const;
};

// The descriptors of the values that members carry without a type of a binding.
namespace xs {
extern const TTypeDescriptor String;
extern const TTypeDescriptor Boolean;
extern const TTypeDescriptor Int64;
extern const TTypeDescriptor Double;
extern const TTypeDescriptor Variant;
extern const TTypeDescriptor Bytes;
extern const TTypeDescriptor Remotable;
extern const TTypeDescriptor Decimal;
extern const TTypeDescriptor Date;
extern const TTypeDescriptor DateTime;
extern const TTypeDescriptor Time;
extern const TTypeDescriptor Duration;
}  // namespace xs

// Base of every class whose objects travel in SOAP messages. An object owns the objects that its
// members hold; destroying it frees the whole tree below it. Not copyable.
class TRemotable
{
public:
    TRemotable() = default;
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;
    virtual ~TRemotable() = default;

    virtual const TTypeDescriptor& TypeDescriptor() const { return xs::Remotable; }
    quint8 SerializationOptions() const { return FSerializationOptions; }

protected:
    quint8 FSerializationOptions = 0;  // TSerializationOption bits
};

// The XML Schema value classes keep the lexical text of their value as it stands: a value read
// from a message is written back unchanged, whatever its precision or time zone.
class TXSValue : public TRemotable
{
public:
    const QString& LexicalText() const { return FLexicalText; }
    void SetLexicalText(QString Text) { FLexicalText = std::move(Text); }

private:
    QString FLexicalText;
};

// The value class of one XML Schema type.
template <const TTypeDescriptor& Descriptor> class TXSValueOf : public TXSValue
{
public:
    const TTypeDescriptor& TypeDescriptor() const override { return Descriptor; }
};

class TXSDecimal : public TXSValueOf<xs::Decimal>
{
};
class TXSDate : public TXSValueOf<xs::Date>
{
};
class TXSDateTime : public TXSValueOf<xs::DateTime>
{
};
class TXSTime : public TXSValueOf<xs::Time>
{
};
class TXSDuration : public TXSValueOf<xs::Duration>
{
};

// Byte content, written as base64Binary.
using TByteSOAPArray = QByteArray;
