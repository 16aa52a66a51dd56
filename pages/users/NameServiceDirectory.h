#pragma once
#include "pages/users/ADDirectory.h"

#include <QString>

#include <memory>

// The machine's user directory: the system's name service (NSS: local users and whatever sssd or
// winbind serve from LDAP or Active Directory), its passwd and group databases.
//
// A container binds for this computer's host name or for the domain of the account that runs the
// console; any other domain cannot be reached. In a domain container a name is looked up as it
// is written, then as "name@domain" and "domain\name", the forms sssd and winbind answer to. The
// groups of this computer's container are local groups (type 4), those of a domain global ones
// (type 2). A group's user members are the users it lists and the users whose primary group it
// is, the latter as far as the name service enumerates its users (sssd and winbind usually do not
// enumerate theirs). Groups do not nest. Groups have no description.
//
// Names are decoded as UTF-8 and come back as the name service gives them: outside text, never
// markup or a format; a name with a NUL character is never found. Records are read with the
// reentrant calls into a buffer that grows up to 16 MiB; an enumeration stops with
// EDirectoryError past 262 144 entries rather than run on through a huge directory. Enumerations
// are serialised across the process, so containers may be used on several threads.
std::shared_ptr<IADDirectory> NameServiceDirectory();

// This computer's host name without its DNS domain.
QString LocalComputerName();
// The domain of the account that runs the console: the domain part of its name when the name
// service qualifies it ("name@domain" from sssd, "DOMAIN\name" from winbind), else this computer's
// name, as for a local account.
QString CurrentAccountDomain();
