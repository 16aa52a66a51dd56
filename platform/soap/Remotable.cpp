/*
 * Defines the static descriptors of the built-in XML Schema types and the queries that walk a
 * descriptor's Base and Item chains. Every walk is capped at a fixed depth, so a cyclic table ends
 * instead of looping. The value classes name xs::Remotable as their base, so
 * DerivesFrom(xs::Remotable) holds for them.
 */
#include "platform/soap/Remotable.h"

#include <algorithm>
#include <cstring>

namespace {

// Instantiated for each built-in class to fill its descriptor's Create pointer.
template <class T> std::unique_ptr<TRemotable> Make()
{
    return std::make_unique<T>();
}

// Follows Item through nested arrays until it reaches a class (true) or any other kind or null
// (false); arrays nested deeper than 8 levels count as holding no objects.
bool IsObjectItem(const TTypeDescriptor* Type)
{
    // Bounded: descriptors are static data, but a table mistake must not loop.
    for (int Depth = 0; Type != nullptr && Depth < 8; ++Depth, Type = Type->Item) {
        if (Type->IsClass())
            return true;
        if (Type->Kind != TTypeKind::Array)
            return false;
    }
    return false;
}

}  // namespace

namespace xs {
// constinit forces constant initialisation, so these hold their values before any dynamic
// initialiser of another file reads them.
constinit const TTypeDescriptor String {"string", TTypeKind::String};
constinit const TTypeDescriptor Boolean {"boolean", TTypeKind::Boolean};
constinit const TTypeDescriptor Int64 {"long", TTypeKind::Int64};
constinit const TTypeDescriptor Double {"double", TTypeKind::Double};
constinit const TTypeDescriptor Variant {"anySimpleType", TTypeKind::Variant};
constinit const TTypeDescriptor Bytes {"base64Binary", TTypeKind::Bytes};
// The root of every class chain: it has no Base, so chain walks stop here.
constinit const TTypeDescriptor Remotable {
    "TRemotable", TTypeKind::Class, nullptr, nullptr, {}, {}, &Make<TRemotable>};
constinit const TTypeDescriptor Decimal {
    "TXSDecimal", TTypeKind::SimpleClass, &Remotable, nullptr, {}, {}, &Make<TXSDecimal>};
constinit const TTypeDescriptor Date {
    "TXSDate", TTypeKind::SimpleClass, &Remotable, nullptr, {}, {}, &Make<TXSDate>};
constinit const TTypeDescriptor DateTime {
    "TXSDateTime", TTypeKind::SimpleClass, &Remotable, nullptr, {}, {}, &Make<TXSDateTime>};
constinit const TTypeDescriptor Time {
    "TXSTime", TTypeKind::SimpleClass, &Remotable, nullptr, {}, {}, &Make<TXSTime>};
constinit const TTypeDescriptor Duration {
    "TXSDuration", TTypeKind::SimpleClass, &Remotable, nullptr, {}, {}, &Make<TXSDuration>};
}  // namespace xs

// The type itself counts as derived from itself, since the walk starts at this.
bool TTypeDescriptor::DerivesFrom(const TTypeDescriptor& Ancestor) const
{
    // Bounded by a depth far beyond any schema's, so a broken chain cannot loop.
    const TTypeDescriptor* Current = this;
    for (int Depth = 0; Current != nullptr && Depth < 256; ++Depth, Current = Current->Base)
        if (Current == &Ancestor)
            return true;
    return false;
}

std::vector<const TMemberDescriptor*> TTypeDescriptor::AllMembers() const
{
    std::vector<const TTypeDescriptor*> Chain;
    // Gathers this class and its bases up to the root, capped at 256 entries.
    for (const TTypeDescriptor* Current = this; Current != nullptr && Chain.size() < 256;
         Current = Current->Base)
        Chain.push_back(Current);
    std::vector<const TMemberDescriptor*> Ordered;
    // Root first, so base members come first: a base {A, B} under a class {B, C} gives A, the
    // class's B in the base's place, then C.
    for (auto Class = Chain.rbegin(); Class != Chain.rend(); ++Class) {
        for (const TMemberDescriptor& Member : (*Class)->Members) {
            auto Same = std::find_if(
                Ordered.begin(), Ordered.end(), [&Member](const TMemberDescriptor* Known) {
                    return std::strcmp(Known->Name, Member.Name) == 0;
                });
            if (Same != Ordered.end())
                *Same = &Member;
            else
                Ordered.push_back(&Member);
        }
    }
    return Ordered;
}

// Only the class's own Members are checked; members inherited from a base are not.
bool TTypeDescriptor::OwnsObjects() const
{
    for (const TMemberDescriptor& Member : Members)
        if (IsObjectItem(Member.Type))
            return true;
    return false;
}
