#include "pages/users/DirectoryCheck.h"

#include "foundation/Tokens.h"
#include "pages/users/ADMgr.h"

TDirectoryCheck CheckDirectoryUser(
    IADMgr& Directory, const QString& Domain, const QString& LoginName)
{
    if (!Directory.Open(Domain))
        return dcSkipped;
    return Directory.ContainsUser(LoginName) ? dcFound : dcMissing;
}

TMarkup DirectoryQuestionText(const QString& LoginName, const QString& Domain)
{
    return "Uživatel se jménem \"" + MessageText(LoginName)
        + "\" má zaškrtnuto \"Přihlásit pomocí účtu operačního systému\", ale není obsažen v seznamu "
          "Active Directory domény "
        + MessageText(Domain) + ".<br>Přesto uložit?";
}
