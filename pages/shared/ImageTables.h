#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// An entry of a table of image-list indexes for an ordinal that may come from the server: the
// index, or -1 (no picture) for an ordinal outside the table.
template <std::size_t N> int TableImage(const std::array<int, N>& Table, std::int64_t Ordinal)
{
    return Ordinal >= 0 && Ordinal < std::int64_t(N) ? Table[std::size_t(Ordinal)] : -1;
}
