/*
 * Keeps the process's remotable-type registrations in a vector guarded by one mutex, found by
 * descriptor address, together with a journal of every registration call. Each Register method
 * takes the lock, journals its call through Record, then adds or changes an entry. Find,
 * FindClass, GetExternalProp and Journal take the lock and return copies. Lookup and Record expect
 * the caller to hold FLock. RegisterExternalPropName and RegisterSerializeOptions change only a
 * type that RegisterXSClass or RegisterXSInfo has registered already.
 */
#include "platform/soap/RemotableRegistry.h"

namespace {

QString BoolText(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

QString MultiRefText(TObjMultiOptions Option)
{
    switch (Option) {
    case ocMultiRef:
        return QStringLiteral("ocMultiRef");
    case ocNoMultiRef:
        return QStringLiteral("ocNoMultiRef");
    case ocDefault:
        break;
    }
    // ocDefault breaks out to here, as does any value outside the three named ones.
    return QStringLiteral("ocDefault");
}

// [[noreturn]] lets Parse go on after each check as if the text were well-formed.
[[noreturn]] void Malformed(const QString& Text, const QString& Why)
{
    throw ERemotableRegistryError(QStringLiteral("Chybný externí název „%1“: %2").arg(Text, Why));
}

}  // namespace

TExternalPropInfo TExternalPropInfo::Parse(const QString& ExternalText)
{
    TExternalPropInfo Info;
    // Text without a leading "[" is a bare wire name even if it ends with "]"; an empty text gives
    // an empty ExtName.
    if (!ExternalText.startsWith(u'[')) {
        Info.ExtName = ExternalText;
        return Info;
    }
    if (!ExternalText.endsWith(u']'))
        Malformed(ExternalText, QStringLiteral("chybí „]“"));
    // Body drops the brackets: for [ExtName="a", Namespace="n"] it starts at E, with "=" at 7, the
    // opening quote at 8, the closing one at 10, so the value is "a" and Pos moves on to the comma
    // at 11.
    const QStringView Body = QStringView(ExternalText).mid(1, ExternalText.size() - 2);
    qsizetype Pos = 0;
    while (Pos < Body.size()) {
        // Commas and spaces between options are skipped in any number, so [, ExtName="a",,] parses
        // too, and "[]" gives an empty info.
        while (Pos < Body.size() && (Body[Pos] == u' ' || Body[Pos] == u','))
            ++Pos;
        if (Pos >= Body.size())
            break;
        // The key is whatever stands between Pos and the first "=", trimmed; a value ends at its
        // next quote, so it cannot hold a quote itself.
        const qsizetype Equals = Body.indexOf(u'=', Pos);
        if (Equals < 0 || Equals + 1 >= Body.size() || Body[Equals + 1] != u'"')
            Malformed(ExternalText, QStringLiteral("hodnota volby není v uvozovkách"));
        const qsizetype Close = Body.indexOf(u'"', Equals + 2);
        if (Close < 0)
            Malformed(ExternalText, QStringLiteral("chybí koncová uvozovka"));
        const QStringView Key = Body.mid(Pos, Equals - Pos).trimmed();
        const QString Value = Body.mid(Equals + 2, Close - Equals - 2).toString();
        // A key given twice keeps its last value.
        if (Key == u"Namespace")
            Info.Namespace = Value;
        else if (Key == u"ExtName")
            Info.ExtName = Value;
        else if (Key == u"ArrayItemName")
            Info.ArrayItemName = Value;
        else
            Malformed(ExternalText, QStringLiteral("neznámá volba „%1“").arg(Key.toString()));
        Pos = Close + 1;
        // Anything but a comma right after a closing quote is refused, a space included.
        if (Pos < Body.size() && Body[Pos] != u',')
            Malformed(ExternalText, QStringLiteral("volby nejsou odděleny čárkou"));
    }
    return Info;
}

const TRemotableTypeInfo* TRemotableTypeRegistry::Lookup(const TTypeDescriptor& Type) const
{
    // Matches by descriptor address, not by name. The pointer returned points into FTypes and is
    // good only until the next push_back.
    for (const TRemotableTypeInfo& Info : FTypes)
        if (Info.Type == &Type)
            return &Info;
    return nullptr;
}

void TRemotableTypeRegistry::Record(
    QString Operation, const TTypeDescriptor& Type, QStringList Arguments)
{
    FJournal.push_back(TRegistrationCall {NextRegistrationSequence(), std::move(Operation),
        QString::fromUtf8(Type.Name), std::move(Arguments)});
}

void TRemotableTypeRegistry::RegisterXSClass(const TTypeDescriptor& Class, const QString& Namespace,
    const QString& Name, const QString& ExternalName, bool IsScalar,
    TObjMultiOptions MultiRefOption)
{
    std::lock_guard Guard(FLock);
    // Journaled before the duplicate check, so a repeated registration shows in Journal though it
    // changes nothing.
    Record(QStringLiteral("RegisterXSClass"), Class,
        {Namespace, Name, ExternalName, BoolText(IsScalar), MultiRefText(MultiRefOption)});
    if (Lookup(Class) != nullptr)
        return;
    TRemotableTypeInfo Info;
    Info.Type = &Class;
    Info.Namespace = Namespace;
    Info.Name = Name;
    Info.ExternalName = ExternalName;
    Info.IsScalar = IsScalar;
    Info.MultiRefOption = MultiRefOption;
    FTypes.push_back(std::move(Info));
}

void TRemotableTypeRegistry::RegisterXSInfo(const TTypeDescriptor& Type, const QString& Namespace,
    const QString& Name, const QString& ExternalName)
{
    std::lock_guard Guard(FLock);
    Record(QStringLiteral("RegisterXSInfo"), Type, {Namespace, Name, ExternalName});
    if (Lookup(Type) != nullptr)
        return;
    // IsScalar and MultiRefOption keep their defaults here.
    TRemotableTypeInfo Info;
    Info.Type = &Type;
    Info.Namespace = Namespace;
    Info.Name = Name;
    Info.ExternalName = ExternalName;
    FTypes.push_back(std::move(Info));
}

void TRemotableTypeRegistry::RegisterExternalPropName(
    const TTypeDescriptor& Type, const QString& InternalName, const QString& ExternalText)
{
    // An enumeration value's text is taken as it stands, brackets and all.
    TExternalPropInfo Prop;
    // The text is parsed before the lock is taken, so a malformed one throws without being
    // journaled, even for a type that is not registered.
    if (Type.Kind == TTypeKind::Enumeration)
        Prop.ExtName = ExternalText;
    else
        Prop = TExternalPropInfo::Parse(ExternalText);
    std::lock_guard Guard(FLock);
    Record(QStringLiteral("RegisterExternalPropName"), Type, {InternalName, ExternalText});
    // The entry Lookup returns belongs to FTypes, which this non-const member may change; an
    // unregistered type is journaled but gets nothing.
    if (auto* Info = const_cast<TRemotableTypeInfo*>(Lookup(Type));
        Info != nullptr && !Info->ExternalProps.contains(InternalName))
        Info->ExternalProps.insert(InternalName, Prop);
}

void TRemotableTypeRegistry::RegisterSerializeOptions(const TTypeDescriptor& Class, quint8 Options)
{
    std::lock_guard Guard(FLock);
    // The journal names xoLiteralParam and shows any other value as its number.
    Record(QStringLiteral("RegisterSerializeOptions"), Class,
        {Options == xoLiteralParam ? QStringLiteral("xoLiteralParam") : QString::number(Options)});
    // Unlike the other registrations, a later call replaces the options set before.
    if (auto* Info = const_cast<TRemotableTypeInfo*>(Lookup(Class)))
        Info->SerializeOptions = Options;
}

std::optional<TRemotableTypeInfo> TRemotableTypeRegistry::Find(const TTypeDescriptor& Type) const
{
    std::lock_guard Guard(FLock);
    // A copy, so no pointer into FTypes outlives the lock.
    if (const TRemotableTypeInfo* Info = Lookup(Type))
        return *Info;
    return std::nullopt;
}

std::optional<TRemotableTypeInfo> TRemotableTypeRegistry::FindClass(
    const QString& Namespace, const QString& WireName, const TTypeDescriptor* DescendantOf) const
{
    std::lock_guard Guard(FLock);
    for (const TRemotableTypeInfo& Info : FTypes) {
        // Matches on WireName, which is ExternalName when set and Name otherwise; registrations of
        // types that are not classes are passed over.
        if (!Info.Type->IsClass() || Info.Namespace != Namespace || Info.WireName() != WireName)
            continue;
        if (DescendantOf != nullptr && !Info.Type->DerivesFrom(*DescendantOf))
            continue;
        return Info;
    }
    return std::nullopt;
}

TExternalPropInfo TRemotableTypeRegistry::GetExternalProp(
    const TTypeDescriptor& Type, const QString& InternalName) const
{
    std::lock_guard Guard(FLock);
    if (const TRemotableTypeInfo* Info = Lookup(Type))
        return Info->ExternalProps.value(InternalName);
    return {};
}

QString TRemotableTypeRegistry::GetExternalPropName(
    const TTypeDescriptor& Type, const QString& InternalName) const
{
    // A member registered as [Namespace="n"] has an empty ExtName too, and so also gets
    // InternalName.
    const QString Name = GetExternalProp(Type, InternalName).ExtName;
    return Name.isEmpty() ? InternalName : Name;
}

std::vector<TRegistrationCall> TRemotableTypeRegistry::Journal() const
{
    std::lock_guard Guard(FLock);
    return FJournal;
}

TRemotableTypeRegistry& RemTypeRegistry()
{
    // A function-local static is initialised once, on first call, even when several threads call
    // at once.
    static TRemotableTypeRegistry Registry;
    return Registry;
}
