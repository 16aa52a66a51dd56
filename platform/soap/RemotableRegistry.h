#pragma once
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <vector>

// Serialisation options of a remotable class.
enum TSerializationOption : quint8 { xoLiteralParam = 1 };

// How objects of a class may be written as multi-references.
enum TObjMultiOptions : quint8 { ocDefault, ocMultiRef, ocNoMultiRef };

// Base of every class whose objects travel in SOAP messages.
class TRemotable
{
public:
    virtual ~TRemotable() = default;

    quint8 SerializationOptions() const { return FSerializationOptions; }

protected:
    quint8 FSerializationOptions = 0;  // TSerializationOption bits
};

// A remotable class as the registry sees it: its type, its base class and how to make one.
struct TRemotableClass
{
    std::type_index Type;
    std::type_index Parent;
    std::function<std::unique_ptr<TRemotable>()> Create;
};

// The description of class T derived from TParent (TRemotable or another remotable class).
template <class T, class TParent = TRemotable> TRemotableClass RemotableClass()
{
    static_assert(std::is_base_of_v<TRemotable, T> && std::is_base_of_v<TParent, T>);
    return TRemotableClass {typeid(T), typeid(TParent), [] { return std::make_unique<T>(); }};
}

// One registration: a class, or another type (array, enumeration, named simple type).
struct TRemotableTypeInfo
{
    TRemotableTypeInfo(std::type_index TypeIndex, QString TypeNamespace, QString TypeName,
        QString TypeExternalName)
        : Type(TypeIndex)
        , Namespace(std::move(TypeNamespace))
        , Name(std::move(TypeName))
        , ExternalName(std::move(TypeExternalName))
    {
    }

    std::type_index Type;
    QString Namespace;
    QString Name;
    QString ExternalName;  // the wire name when it differs from Name
    bool IsClass = false;
    bool IsScalar = false;
    TObjMultiOptions MultiRefOption = ocDefault;
    std::optional<std::type_index> Parent;  // classes only
    std::function<std::unique_ptr<TRemotable>()> Create;  // classes only
    QHash<QString, QString> ExternalPropNames;  // member or value identifier -> wire text
    quint8 SerializeOptions = 0;  // TSerializationOption bits

    QString WireName() const { return ExternalName.isEmpty() ? Name : ExternalName; }
};

// The registry of remotable types: which class or type stands for which XML type of which
// namespace, and the wire names of members and enumeration values. Types register once at
// start-up; a second registration of a type changes nothing, and no registration checks whether
// its wire name is taken already. Safe to use from several threads.
class TRemotableTypeRegistry
{
public:
    void RegisterXSClass(const TRemotableClass& Class, const QString& Namespace,
        const QString& Name, const QString& ExternalName = {}, bool IsScalar = false,
        TObjMultiOptions MultiRefOption = ocDefault);
    void RegisterXSInfo(std::type_index Type, const QString& Namespace, const QString& Name,
        const QString& ExternalName = {});
    // Ignored for a type that is not registered.
    void RegisterExternalPropName(
        std::type_index Type, const QString& InternalName, const QString& ExternalName);
    void RegisterSerializeOptions(std::type_index Type, quint8 Options);

    // The registration of a type.
    std::optional<TRemotableTypeInfo> Find(std::type_index Type) const;
    // The first class registered under that namespace and wire name, in the order of
    // registration; with DescendantOf only among the classes derived from that class (the class
    // itself included).
    std::optional<TRemotableTypeInfo> FindClass(const QString& Namespace, const QString& WireName,
        std::optional<std::type_index> DescendantOf = std::nullopt) const;
    // The wire text of a member or enumeration value; InternalName when none is registered.
    QString GetExternalPropName(std::type_index Type, const QString& InternalName) const;

private:
    const TRemotableTypeInfo* Lookup(std::type_index Type) const;
    bool DerivesFrom(const TRemotableTypeInfo& Info, std::type_index Base) const;

    mutable std::mutex FLock;
    std::vector<TRemotableTypeInfo> FTypes;  // in the order of registration
};

// The process's registry, created on first use.
TRemotableTypeRegistry& RemTypeRegistry();
