#pragma once
#include <QString>

#include <cstdint>

// The password field of a replication project's dialog: the server keeps only the hash of a
// project's password, so the field shows a mask for a set password and never the password.

// What a set password shows instead of itself; leaving it so keeps the stored hash.
inline const QString kProjectPasswordMask = QStringLiteral("*****");

// The text the field starts with: the mask for a set password (Stored not 0), else empty.
QString ProjectPasswordText(std::uint32_t Stored);
// The hash to store for the field's text: the stored one while the field still shows the mask,
// else the ELF hash of the text's ANSI bytes (0 for an empty text: no password).
std::uint32_t ProjectPasswordHash(const QString& Entered, std::uint32_t Stored);
