#pragma once
#include <QString>
#include <QUuid>
#include <mutex>
#include <optional>
#include <typeindex>
#include <vector>

// Options of how the operations of an interface are invoked. Without options an interface is
// called in RPC style with SOAP encoding.
enum TInvokeOption : quint8 { ioDocument = 1, ioLiteral = 2 };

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
};

// The registry of invokable interfaces: the interfaces that can be called over SOAP, with their
// namespaces and SOAP actions. Interfaces register once at start-up; a second registration of
// the same type changes nothing. Safe to use from several threads.
class TInvokableClassRegistry
{
public:
    void RegisterInterface(std::type_index Type, const QString& Name, const QUuid& Guid,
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

private:
    mutable std::mutex FLock;
    std::vector<TInvokableInterfaceInfo> FInterfaces;  // in the order of registration
};

// The process's registry, created on first use.
TInvokableClassRegistry& InvRegistry();
