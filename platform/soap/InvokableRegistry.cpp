/*
 * Keeps the registered interfaces in a vector guarded by one mutex, finds them by type with a
 * linear scan, and journals every registration call with a process-wide sequence number. Each
 * registration records the call before it looks at the entries, so a repeated call, or one for an
 * unregistered type, still shows in the journal. Find hands out a copy, so GetActionURI and other
 * callers read the entry after the lock is released.
 */
#include "platform/soap/InvokableRegistry.h"

#include <atomic>

namespace {

// Returns the first entry of that type, or null; the pointer is const exactly when the list is, so
// const members can use it too.
template <class TList>
auto FindEntry(TList& Interfaces, std::type_index Type) -> decltype(&Interfaces.front())
{
    for (auto& Entry : Interfaces)
        if (Entry.Type == Type)
            return &Entry;
    return nullptr;
}

}  // namespace

quint64 NextRegistrationSequence()
{
    // Shared by both registries and atomic, so concurrent calls get distinct numbers; the first
    // call gets 1.
    static std::atomic<quint64> Sequence {0};
    return ++Sequence;
}

// Every caller shown holds FLock; the sequence the call carries, 0 at each call site, is replaced
// here.
void TInvokableClassRegistry::Record(TRegistrationCall Call)
{
    Call.Sequence = NextRegistrationSequence();
    FJournal.push_back(std::move(Call));
}

// Takes no lock, since its callers already hold FLock; an unregistered type is named by its
// compiler-given name.
QString TInvokableClassRegistry::NameOf(std::type_index Type) const
{
    if (const auto* Entry = FindEntry(FInterfaces, Type))
        return Entry->Name;
    return QString::fromLatin1(Type.name());
}

void TInvokableClassRegistry::RegisterInterface(std::type_index Type, const QString& Name,
    const QUuid& Guid, const QString& Namespace, const QString& Encoding,
    const QString& Documentation, const QString& ExternalName)
{
    std::lock_guard Guard(FLock);
    Record({0, QStringLiteral("RegisterInterface"), Name,
        {Namespace, Encoding, Documentation, ExternalName}});
    // A second registration of the same type is journaled but leaves the first entry as it was.
    if (FindEntry(FInterfaces, Type) != nullptr)
        return;
    FInterfaces.push_back(TInvokableInterfaceInfo {
        Type, Name, Guid, Namespace, Encoding, Documentation, ExternalName, {}, 0, nullptr});
}

void TInvokableClassRegistry::RegisterInterface(std::type_index Type,
    const TInterfaceDescriptor& Descriptor, const QString& Namespace, const QString& Encoding,
    const QString& Documentation, const QString& ExternalName)
{
    // The delegated call takes and releases the lock; the lock is then taken again to attach the
    // descriptor, and only where none is attached yet, so the first descriptor stays.
    RegisterInterface(Type, QString::fromUtf8(Descriptor.Name),
        QUuid::fromString(QLatin1StringView(Descriptor.Guid)), Namespace, Encoding, Documentation,
        ExternalName);
    std::lock_guard Guard(FLock);
    if (auto* Entry = FindEntry(FInterfaces, Type);
        Entry != nullptr && Entry->Descriptor == nullptr)
        Entry->Descriptor = &Descriptor;
}

void TInvokableClassRegistry::RegisterDefaultSOAPAction(std::type_index Type, const QString& Action)
{
    std::lock_guard Guard(FLock);
    Record({0, QStringLiteral("RegisterDefaultSOAPAction"), NameOf(Type), {Action}});
    if (auto* Entry = FindEntry(FInterfaces, Type))
        Entry->DefaultSOAPAction = Action;
}

void TInvokableClassRegistry::RegisterInvokeOptions(std::type_index Type, TInvokeOption Option)
{
    std::lock_guard Guard(FLock);
    Record({0, QStringLiteral("RegisterInvokeOptions"), NameOf(Type),
        {Option == ioDocument ? QStringLiteral("ioDocument") : QStringLiteral("ioLiteral")}});
    // Options accumulate and are never cleared: ioDocument then ioLiteral leaves 3.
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
    // Find takes the lock itself, so this method must not hold it.
    const auto Info = Find(Type);
    if (!Info)
        return QString();
    // Namespace "urn:S" and operation "Get" give "urn:S#Get".
    if (Info->DefaultSOAPAction.isEmpty())
        return Info->Namespace + u'#' + OperationName;
    // A default of "urn:S/%operationName%" gives "urn:S/Get"; replace changes only this local
    // copy.
    QString Action = Info->DefaultSOAPAction;
    return Action.replace(QStringLiteral("%operationName%"), OperationName);
}

std::vector<TRegistrationCall> TInvokableClassRegistry::Journal() const
{
    std::lock_guard Guard(FLock);
    return FJournal;
}

TInvokableClassRegistry& InvRegistry()
{
    // Built on the first call; a function-local static is initialised once even when threads race.
    static TInvokableClassRegistry Registry;
    return Registry;
}
