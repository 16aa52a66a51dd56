/*
 * Checks whether a login name is among the users of a domain's container. It builds the question
 * for a missing name, and runs the check away from the window's thread while holding the shared
 * directory's lock.
 */
#include "pages/users/DirectoryCheck.h"

#include "foundation/Task.h"
#include "foundation/Tokens.h"
#include "pages/shared/OffThread.h"
#include "pages/users/ADMgr.h"
#include "platform/soap/SoapError.h"


TDirectoryCheck CheckDirectoryUser(
    IADMgr& Directory, const QString& Domain, const QString& LoginName)
{
    // A container that does not open gives dcSkipped, so the save goes on without a question.
    if (!Directory.Open(Domain))
        return dcSkipped;
    return Directory.ContainsUser(LoginName) ? dcFound : dcMissing;
}

TMarkup DirectoryQuestionText(const QString& LoginName, const QString& Domain)
{
    // MessageText keeps the name and domain as plain text inside the markup.
    return "Uživatel se jménem „" + MessageText(LoginName)
        + "“ má zaškrtnuto „Přihlásit pomocí účtu operačního systému“, ale není obsažen v seznamu "
          "Active Directory domény "
        + MessageText(Domain) + ".<br>Přesto uložit?";
}

TDirectoryAnswer AskDirectory(std::shared_ptr<TSharedDirectory> Directory, QString LoginName)
{
    // The lambda owns its shared_ptr and its own copy of the name, so the directory outlives a
    // caller that has gone.
    const auto Ask = [Directory = std::move(Directory), LoginName = std::move(LoginName)] {
        // The lock lets only one check at a time use the single IADMgr.
        const std::lock_guard<std::mutex> Held(Directory->Lock);
        TDirectoryAnswer Answer;
        Answer.Domain = CurrentAccountDomain();
        Answer.Found = CheckDirectoryUser(*Directory->Directory, Answer.Domain, LoginName);
        return Answer;
    };
    // The look-up runs on a thread of its own while the task gives the window's thread back.
    return AwaitOffThread(Ask);
}
