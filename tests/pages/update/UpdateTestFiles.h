#pragma once
#include <QByteArray>

#include <cstdint>

// Bytes that neither repeat nor compress to nothing: a pseudo-random walk over a small alphabet.
inline QByteArray UpdateTestBytes(qsizetype Size, std::uint32_t Seed)
{
    QByteArray Bytes(Size, Qt::Uninitialized);
    for (qsizetype Index = 0; Index < Size; ++Index) {
        Seed = Seed * 1664525U + 1013904223U;
        Bytes[Index] = char('A' + (Seed >> 24) % 23);
    }
    return Bytes;
}
