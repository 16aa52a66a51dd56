#pragma once
#include "foundation/Exception.h"
#include "platform/soap/RegistrationJournal.h"
#include "platform/soap/Remotable.h"

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>
#include <vector>

// How objects of a class may be written as multi-references.
enum TObjMultiOptions : quint8 { ocDefault, ocMultiRef, ocNoMultiRef };

// A registration that cannot be understood, such as a malformed external text.
class ERemotableRegistryError : public Exception
{
public:
    using Exception::Exception;
};

// The wire form of one member, from its external text "[Namespace="…", ExtName="…",
// ArrayItemName="…"]" (each option may be left out); an enumeration value's external text is
// the text written for the value and lands in ExtName.
struct TExternalPropInfo
{
    QString Namespace;  // qualifies the member's element or attribute; empty: the runtime's default
    QString ExtName;  // the wire name; empty: the identifier
    QString ArrayItemName;  // the name of each item element of an array member

    // Parses the bracketed form; text without brackets is a bare wire name. Throws
    // ERemotableRegistryError for an unknown option, a value without quotes or a missing "]".
    static TExternalPropInfo Parse(const QString& ExternalText);
};

// One registration: a class, or another type (array, enumeration, second-name or simple type).
struct TRemotableTypeInfo
{
    const TTypeDescriptor* Type = nullptr;
    QString Namespace;
    QString Name;
    QString ExternalName;  // the wire name when it differs from Name
    bool IsScalar = false;
    TObjMultiOptions MultiRefOption = ocDefault;
    QHash<QString, TExternalPropInfo> ExternalProps;  // member or value identifier -> wire form
    quint8 SerializeOptions = 0;  // TSerializationOption bits

    QString WireName() const { return ExternalName.isEmpty() ? Name : ExternalName; }
};

// The registry of remotable types: which class or type stands for which XML type of which
// namespace, and the wire forms of members and enumeration values. Types are told apart by
// their descriptors. Types register once at start-up; a second registration of a type changes
// nothing, and no registration checks whether its wire name is taken already. Every call is kept
// in the journal, in order. Safe to use from several threads.
class TRemotableTypeRegistry
{
public:
    void RegisterXSClass(const TTypeDescriptor& Class, const QString& Namespace,
        const QString& Name, const QString& ExternalName = {}, bool IsScalar = false,
        TObjMultiOptions MultiRefOption = ocDefault);
    void RegisterXSInfo(const TTypeDescriptor& Type, const QString& Namespace, const QString& Name,
        const QString& ExternalName = {});
    // Ignored for a type that is not registered; the first text registered for a member stays.
    // Throws ERemotableRegistryError for a malformed text of a class member.
    void RegisterExternalPropName(
        const TTypeDescriptor& Type, const QString& InternalName, const QString& ExternalText);
    void RegisterSerializeOptions(const TTypeDescriptor& Class, quint8 Options);

    // The registration of a type.
    std::optional<TRemotableTypeInfo> Find(const TTypeDescriptor& Type) const;
    // The first class registered under that namespace and wire name, in the order of
    // registration; with DescendantOf only among that class and the classes derived from it.
    std::optional<TRemotableTypeInfo> FindClass(const QString& Namespace, const QString& WireName,
        const TTypeDescriptor* DescendantOf = nullptr) const;
    // The wire form of a member or enumeration value; empty when none is registered.
    TExternalPropInfo GetExternalProp(
        const TTypeDescriptor& Type, const QString& InternalName) const;
    // The wire name of a member or the text of an enumeration value; InternalName when none is
    // registered.
    QString GetExternalPropName(const TTypeDescriptor& Type, const QString& InternalName) const;
    // Every call made, in order.
    std::vector<TRegistrationCall> Journal() const;

private:
    const TRemotableTypeInfo* Lookup(const TTypeDescriptor& Type) const;
    void Record(QString Operation, const TTypeDescriptor& Type, QStringList Arguments);

    mutable std::mutex FLock;
    std::vector<TRemotableTypeInfo> FTypes;  // in the order of registration
    std::vector<TRegistrationCall> FJournal;
};

// The process's registry, created on first use.
TRemotableTypeRegistry& RemTypeRegistry();
