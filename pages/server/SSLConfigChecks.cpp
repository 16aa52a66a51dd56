/*
 * Checks the SSL settings in a fixed order and returns the first problem, with the box to point at
 * and its notice, or an empty problem when every check passes. It also proposes the start file for
 * the open dialog from a path.
 */
#include "pages/server/SSLConfigChecks.h"

#include "foundation/TextRules.h"

#include <QFileInfo>

namespace {

// The empty path is rejected before QFileInfo is asked; isFile is false for a folder or a missing
// path.
bool IsFile(const QString& Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

}  // namespace

TSSLConfigProblem CheckSSLConfig(const QString& Certificate, const QString& PrivateKey, const QString& Password)
{
    if (TrimText(Certificate).isEmpty())
        return {sfCertificate,
            QStringLiteral("Pro použití zabezpečeného spojení musí být zadaná cesta k souboru SSL certifikátu!")};
    if (TrimText(PrivateKey).isEmpty())
        return {sfPrivateKey,
            QStringLiteral("Pro použití zabezpečeného spojení musí být zadaná cesta k souboru s privátním klíčem!")};
    if (TrimText(Password).isEmpty())
        return {sfPassword, QStringLiteral("Pro použití zabezpečeného spojení musí být zadané SSL heslo!")};
    // The file checks run only once all three boxes are filled, and they use the untrimmed texts.
    if (!IsFile(Certificate))
        return {sfCertificate, QStringLiteral("Cesta k souboru SSL certifikátu není platná!")};
    if (!IsFile(PrivateKey))
        return {sfPrivateKey, QStringLiteral("Cesta k souboru s privátním klíčem není platná!")};
    return {};
}

QString SSLFileDialogPreset(const QString& Path)
{
    return IsFile(Path) ? QFileInfo(Path).absoluteFilePath() : QString();
}
