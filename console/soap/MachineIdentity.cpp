/*
 * Derives this machine's identity for the direct local login: a serial taken from a machine-id
 * file, an ELF-hash identifier built from that serial, and an MD5 secret salted with the login
 * salt.
 */
#include "console/soap/MachineIdentity.h"

#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"

#include <QFile>
#include <QRegularExpression>

QString MachineSerialText()
{
    for (const char* Name : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile File(QString::fromLatin1(Name));
        if (!File.open(QIODevice::ReadOnly))
            continue;
        // Only the first 64 bytes are read; a file counts only if its trimmed text starts with
        // eight hexadecimal digits.
        const QString Text = QString::fromLatin1(File.read(64)).trimmed();
        static const QRegularExpression Hex(QStringLiteral("^[0-9a-fA-F]{8}"));
        if (Hex.match(Text).hasMatch())
            return Text.left(4).toUpper() + QLatin1Char('-') + Text.mid(4, 4).toUpper();
    }
    // When neither file qualifies, the identifier hashes the empty text.
    return QString();
}

QString MachineIdentifierOf(const QString& SerialText)
{
    return QStringLiteral("MW-%1").arg(StrElfHash(SerialText), 10, 10, QLatin1Char('0'));
}

QString MachineIdentifier()
{
    return MachineIdentifierOf(MachineSerialText());
}

QString DirectLocalSecret()
{
    return Md5Hex(LoginSalt() + MachineIdentifier());
}
