#include "pages/users/DirectoryCheck.h"

#include "foundation/Task.h"
#include "foundation/Tokens.h"
#include "pages/users/ADMgr.h"
#include "platform/soap/SoapError.h"

#include <exception>
#include <thread>

TDirectoryCheck CheckDirectoryUser(
    IADMgr& Directory, const QString& Domain, const QString& LoginName)
{
    if (!Directory.Open(Domain))
        return dcSkipped;
    return Directory.ContainsUser(LoginName) ? dcFound : dcMissing;
}

TMarkup DirectoryQuestionText(const QString& LoginName, const QString& Domain)
{
    return "Uživatel se jménem „" + MessageText(LoginName)
        + "“ má zaškrtnuto „Přihlásit pomocí účtu operačního systému“, ale není obsažen v seznamu "
          "Active Directory domény "
        + MessageText(Domain) + ".<br>Přesto uložit?";
}

TDirectoryAnswer AskDirectory(std::shared_ptr<TSharedDirectory> Directory, QString LoginName)
{
    const auto Ask = [Directory = std::move(Directory), LoginName = std::move(LoginName)] {
        const std::lock_guard<std::mutex> Held(Directory->Lock);
        TDirectoryAnswer Answer;
        Answer.Domain = CurrentAccountDomain();
        Answer.Found = CheckDirectoryUser(*Directory->Directory, Answer.Domain, LoginName);
        return Answer;
    };
    if (!TaskMayWait())
        return Ask();
    struct TOutcome
    {
        TDirectoryAnswer Answer;
        std::exception_ptr Error;
    };
    // Written by the look-up's thread before it wakes the task, read by the task after.
    const auto Outcome = std::make_shared<TOutcome>();
    SuspendTask([&Ask, &Outcome](std::function<void()> Wake) {
        std::thread([Ask, Outcome, Wake = std::move(Wake)] {
            try {
                Outcome->Answer = Ask();
            } catch (...) {
                Outcome->Error = std::current_exception();
            }
            Wake();
        }).detach();
    });
    if (TaskCancelled())
        throw ECallDropped();
    if (Outcome->Error)
        std::rethrow_exception(Outcome->Error);
    return Outcome->Answer;
}
