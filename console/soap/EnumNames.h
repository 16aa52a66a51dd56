#pragma once
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <iterator>

// The enumerations of the server vocabulary cross the wire by the names of their values. Each
// enumeration lists its values once, in an X-list macro, from which both the C++ enumerators and
// the names are made:
//
//     #define LX_SERVER_MODULES(X) X(smData) X(smApp)
//     enum TServerModule : quint8 { LX_SERVER_MODULES(LX_ENUMERATOR) };
//     LX_ENUM_TRAITS(TServerModule, LX_SERVER_MODULES)

template <class E> struct TEnumTraits;

#define LX_ENUMERATOR(Name) Name,
#define LX_ENUM_NAME(Name) #Name,
#define LX_ENUM_TRAITS(Type, List)                                                                 \
    template <> struct TEnumTraits<Type>                                                           \
    {                                                                                              \
        static constexpr const char* TypeName = #Type;                                             \
        static constexpr const char* Names[] = {List(LX_ENUM_NAME)};                               \
    };

// The number of values of the enumeration.
template <class E> constexpr int EnumCount()
{
    return int(std::size(TEnumTraits<E>::Names));
}

// Whether Value is one of the enumeration's values (a value read from the server may not be).
template <class E> constexpr bool EnumInRange(E Value)
{
    return qint64(Value) >= 0 && qint64(Value) < EnumCount<E>();
}

// The name of a value ("smData"); empty for a value outside the enumeration.
template <class E> QString EnumName(E Value)
{
    return EnumInRange(Value) ? QString::fromLatin1(TEnumTraits<E>::Names[qint64(Value)])
                              : QString();
}

// An entry of a caption table for an ordinal that may lie outside it: the caption, or the
// ordinal in brackets ("(7)") for an ordinal outside the table, so that a value from the server
// never indexes past a table.
template <std::size_t N> QString CaptionText(const std::array<QString, N>& Table, qint64 Ordinal)
{
    if (Ordinal >= 0 && Ordinal < qint64(N))
        return Table[std::size_t(Ordinal)];
    return QStringLiteral("(%1)").arg(Ordinal);
}

// An entry of a sign table; empty for an ordinal outside it.
template <std::size_t N> QString SignText(const std::array<QString, N>& Table, qint64 Ordinal)
{
    if (Ordinal >= 0 && Ordinal < qint64(N))
        return Table[std::size_t(Ordinal)];
    return QString();
}
