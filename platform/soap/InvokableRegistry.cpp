#include "platform/soap/InvokableRegistry.h"

namespace {

template <class TList>
auto FindEntry(TList& Interfaces, std::type_index Type) -> decltype(&Interfaces.front())
{
    for (auto& Entry : Interfaces)
        if (Entry.Type == Type)
            return &Entry;
    return nullptr;
}

}  // namespace

void TInvokableClassRegistry::RegisterInterface(std::type_index Type, const QString& Name,
    const QUuid& Guid, const QString& Namespace, const QString& Encoding,
    const QString& Documentation, const QString& ExternalName)
{
    std::lock_guard Guard(FLock);
    if (FindEntry(FInterfaces, Type) != nullptr)
        return;
    FInterfaces.push_back(TInvokableInterfaceInfo {
        Type, Name, Guid, Namespace, Encoding, Documentation, ExternalName, {}, 0});
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(std::type_index Type, const QString& Action)
{
    std::lock_guard Guard(FLock);
    if (auto* Entry = FindEntry(FInterfaces, Type))
        Entry->DefaultSOAPAction = Action;
}

void TInvokableClassRegistry::RegisterInvokeOptions(std::type_index Type, TInvokeOption Option)
{
    std::lock_guard Guard(FLock);
    if (auto* Entry = FindEntry(FInterfaces, Type))
        Entry->InvokeOptions |= Option;
}

std::optional<TInvokableInterfaceInfo> TInvokableClassRegistry::Find(std::type_index Type) const
{
    std::lock_guard Guard(FLock);
    if (const auto* Entry = FindEntry(FInterfaces, Type))
        return *Entry;
    return std::nullopt;
}

QString TInvokableClassRegistry::GetActionURI(
    std::type_index Type, const QString& OperationName) const
{
    const auto Info = Find(Type);
    if (!Info)
        return QString();
    if (Info->DefaultSOAPAction.isEmpty())
        return Info->Namespace + u'#' + OperationName;
    QString Action = Info->DefaultSOAPAction;
    return Action.replace(QStringLiteral("%operationName%"), OperationName);
}

TInvokableClassRegistry& InvRegistry()
{
    static TInvokableClassRegistry Registry;
    return Registry;
}
