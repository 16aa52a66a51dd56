#pragma once
#include <QString>

// The salt of the login digest, shared with the server: a GUID text in braces, 38 characters.
// The value must be the one the server uses; it is a setting of the process whose default is
// kDefaultLoginSalt. Safe to use from several threads.
inline constexpr char kDefaultLoginSalt[] = "{00000000-0000-0000-0000-000000000000}";

QString LoginSalt();
void SetLoginSalt(const QString& Salt);
