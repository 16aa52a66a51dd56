#pragma once
#include "platform/soap/RegistrationJournal.h"

#include <QString>
#include <QUuid>
#include <mutex>
#include <optional>
#include <span>
#include <typeindex>
#include <vector>

struct TTypeDescriptor;

// Base of every interface that can be called over SOAP.
class IInvokable
{
public:
    virtual ~IInvokable() = default;
};

// Options of how the operations of an interface are invoked. Without options an interface is
// called in RPC style with SOAP encoding.
enum TInvokeOption : quint8 { ioDocument = 1, ioLiteral = 2 };

// One operation of an interface: its parameter and result, for interfaces whose operations take
// one request object and return one response object.
struct TOperationDescriptor
{
    const char* Name;
    const char* ParameterName;
    const TTypeDescriptor* Parameter;
    const TTypeDescriptor* Result;
};

// An interface as its binding declares it: name, identifier and operations in order.
struct TInterfaceDescriptor
{
    const char* Name;
    const char* Guid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::span<const TOperationDescriptor> Operations;
};

// What the registry knows of one invokable interface.
struct TInvokableInterfaceInfo
{
    std::type_index Type;
    QString Name;
    QUuid Guid;
    QString Namespace;
    QString Encoding;
    QString Documentation;
    QString ExternalName;  // the wire name of the interface; Name when empty
    QString DefaultSOAPAction;  // "%operationName%" stands for the operation's name
    quint8 InvokeOptions = 0;  // TInvokeOption bits
    const TInterfaceDescriptor* Descriptor = nullptr;  // with the operations, where one is given

    QString WireName() const { return ExternalName.isEmpty() ? Name : ExternalName; }
};

// The registry of invokable interfaces: the interfaces that can be called over SOAP, with their
// namespaces and SOAP actions. Interfaces register once at start-up; a second registration of
// the same type changes nothing. Every call is kept in the journal, in order. Safe to use from
// several threads.
class TInvokableClassRegistry
{
public:
    void RegisterInterface(std::type_index Type, const QString& Name, const QUuid& Guid,
        const QString& Namespace, const QString& Encoding, const QString& Documentation = {},
        const QString& ExternalName = {});
    // The same for an interface with a descriptor, which gives its name, identifier and
    // operations.
    void RegisterInterface(std::type_index Type, const TInterfaceDescriptor& Descriptor,
        const QString& Namespace, const QString& Encoding, const QString& Documentation = {},
        const QString& ExternalName = {});
    // Ignored for an interface that is not registered.
    void RegisterDefaultSOAPAction(std::type_index Type, const QString& Action);
    void RegisterInvokeOptions(std::type_index Type, TInvokeOption Option);

    std::optional<TInvokableInterfaceInfo> Find(std::type_index Type) const;
    // The SOAP action of one operation: the default action with "%operationName%" replaced by
    // the operation's name; the namespace, "#" and the name when no default action is registered.
    // Empty for an interface that is not registered.
    QString GetActionURI(std::type_index Type, const QString& OperationName) const;
    // Every call made, in order.
    std::vector<TRegistrationCall> Journal() const;

private:
    void Record(TRegistrationCall Call);
    QString NameOf(std::type_index Type) const;

    mutable std::mutex FLock;
    std::vector<TInvokableInterfaceInfo> FInterfaces;  // in the order of registration
    std::vector<TRegistrationCall> FJournal;
};

// The process's registry, created on first use.
TInvokableClassRegistry& InvRegistry();
