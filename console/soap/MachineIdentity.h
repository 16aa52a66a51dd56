#pragma once
#include <QString>

// Who this machine is for the direct local login. Console and server compute the same values on
// the same machine, so a direct login works only against a server on this machine.

// The machine's serial text: the first eight hexadecimal digits of /etc/machine-id (or
// /var/lib/dbus/machine-id) in upper case, as two groups of four joined by "-" ("1234-ABCD");
// empty when neither file can be read.
QString MachineSerialText();

// "MW-" followed by the ELF hash of the serial's bytes in decimal, zero-padded to ten digits.
QString MachineIdentifierOf(const QString& SerialText);
// MachineIdentifierOf(MachineSerialText()).
QString MachineIdentifier();

// The secret of the direct local login: Md5Hex(LoginSalt() + MachineIdentifier()).
QString DirectLocalSecret();
