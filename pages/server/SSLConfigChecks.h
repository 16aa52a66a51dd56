#pragma once
#include <QString>

// The checks of the SSL settings before they are confirmed: GUI-free. The paths are those of
// the certificate and private key files on the machine of the direct local connection, where the
// console runs beside the server, so they are checked on this computer's file system (only
// whether a regular file is there; nothing is read).

// The box that a failed check points at.
enum TSSLConfigField : quint8 { sfNone, sfCertificate, sfPrivateKey, sfPassword };

struct TSSLConfigProblem
{
    TSSLConfigField Field = sfNone;  // sfNone: every check passed
    QString Notice;
};

// The first failing check of settings in use: an empty certificate path, private key path or
// password (blanks at both ends ignored), then no file under the certificate path or under the
// private key path (the texts as they stand). A password box holding the stored-password mask
// counts as filled.
TSSLConfigProblem CheckSSLConfig(const QString& Certificate, const QString& PrivateKey, const QString& Password);

// The file an open dialog for Path proposes: Path when a file exists there (the dialog starts in
// its folder), else none (the dialog starts where the SSL files were last picked).
QString SSLFileDialogPreset(const QString& Path);
