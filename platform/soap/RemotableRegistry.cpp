#include "platform/soap/RemotableRegistry.h"

const TRemotableTypeInfo* TRemotableTypeRegistry::Lookup(std::type_index Type) const
{
    for (const TRemotableTypeInfo& Info : FTypes)
        if (Info.Type == Type)
            return &Info;
    return nullptr;
}

bool TRemotableTypeRegistry::DerivesFrom(const TRemotableTypeInfo& Info, std::type_index Base) const
{
    const TRemotableTypeInfo* Current = &Info;
    // Bounded by the number of registrations, so a broken parent chain cannot loop.
    for (size_t Step = 0; Current != nullptr && Step <= FTypes.size(); ++Step) {
        if (Current->Type == Base)
            return true;
        if (!Current->Parent)
            return false;
        if (*Current->Parent == Base)
            return true;
        Current = Lookup(*Current->Parent);
    }
    return false;
}

void TRemotableTypeRegistry::RegisterXSClass(const TRemotableClass& Class, const QString& Namespace,
    const QString& Name, const QString& ExternalName, bool IsScalar,
    TObjMultiOptions MultiRefOption)
{
    std::lock_guard Guard(FLock);
    if (Lookup(Class.Type) != nullptr)
        return;
    TRemotableTypeInfo Info(Class.Type, Namespace, Name, ExternalName);
    Info.IsClass = true;
    Info.IsScalar = IsScalar;
    Info.MultiRefOption = MultiRefOption;
    Info.Parent = Class.Parent;
    Info.Create = Class.Create;
    FTypes.push_back(std::move(Info));
}

void TRemotableTypeRegistry::RegisterXSInfo(std::type_index Type, const QString& Namespace,
    const QString& Name, const QString& ExternalName)
{
    std::lock_guard Guard(FLock);
    if (Lookup(Type) != nullptr)
        return;
    FTypes.emplace_back(Type, Namespace, Name, ExternalName);
}

void TRemotableTypeRegistry::RegisterExternalPropName(
    std::type_index Type, const QString& InternalName, const QString& ExternalName)
{
    std::lock_guard Guard(FLock);
    if (auto* Info = const_cast<TRemotableTypeInfo*>(Lookup(Type)))
        Info->ExternalPropNames.insert(InternalName, ExternalName);
}

void TRemotableTypeRegistry::RegisterSerializeOptions(std::type_index Type, quint8 Options)
{
    std::lock_guard Guard(FLock);
    if (auto* Info = const_cast<TRemotableTypeInfo*>(Lookup(Type)))
        Info->SerializeOptions = Options;
}

std::optional<TRemotableTypeInfo> TRemotableTypeRegistry::Find(std::type_index Type) const
{
    std::lock_guard Guard(FLock);
    if (const TRemotableTypeInfo* Info = Lookup(Type))
        return *Info;
    return std::nullopt;
}

std::optional<TRemotableTypeInfo> TRemotableTypeRegistry::FindClass(const QString& Namespace,
    const QString& WireName, std::optional<std::type_index> DescendantOf) const
{
    std::lock_guard Guard(FLock);
    for (const TRemotableTypeInfo& Info : FTypes) {
        if (!Info.IsClass || Info.Namespace != Namespace || Info.WireName() != WireName)
            continue;
        if (DescendantOf && !DerivesFrom(Info, *DescendantOf))
            continue;
        return Info;
    }
    return std::nullopt;
}

QString TRemotableTypeRegistry::GetExternalPropName(
    std::type_index Type, const QString& InternalName) const
{
    std::lock_guard Guard(FLock);
    if (const TRemotableTypeInfo* Info = Lookup(Type))
        return Info->ExternalPropNames.value(InternalName, InternalName);
    return InternalName;
}

TRemotableTypeRegistry& RemTypeRegistry()
{
    static TRemotableTypeRegistry Registry;
    return Registry;
}
