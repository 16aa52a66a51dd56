#pragma once
#include <bitset>
#include <cstddef>
#include <initializer_list>

// A set of the members of a small enumeration (or of byte values), as the program's set types:
// member N is bit N. Size is the number of possible members.
template <typename E, std::size_t Size> class TEnumSet
{
public:
    constexpr TEnumSet() = default;
    TEnumSet(std::initializer_list<E> Members)
    {
        for (const E Member : Members)
            Include(Member);
    }

    static TEnumSet All()
    {
        TEnumSet Result;
        Result.FBits.set();
        return Result;
    }

    static constexpr std::size_t Capacity() { return Size; }

    void Include(E Member) { FBits.set(Index(Member)); }
    void Exclude(E Member) { FBits.reset(Index(Member)); }
    bool Contains(E Member) const { return Index(Member) < Size && FBits.test(Index(Member)); }
    bool IsEmpty() const { return FBits.none(); }
    std::size_t Count() const { return FBits.count(); }
    void Clear() { FBits.reset(); }

    TEnumSet operator|(const TEnumSet& Other) const { return TEnumSet(FBits | Other.FBits); }
    TEnumSet operator&(const TEnumSet& Other) const { return TEnumSet(FBits & Other.FBits); }
    TEnumSet operator-(const TEnumSet& Other) const { return TEnumSet(FBits & ~Other.FBits); }
    bool operator==(const TEnumSet& Other) const { return FBits == Other.FBits; }

private:
    explicit TEnumSet(const std::bitset<Size>& Bits)
        : FBits(Bits)
    {
    }
    static std::size_t Index(E Member) { return static_cast<std::size_t>(Member); }

    std::bitset<Size> FBits;
};
