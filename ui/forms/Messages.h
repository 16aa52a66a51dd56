#pragma once
#include "foundation/FormatText.h"
#include "foundation/Log.h"
#include "foundation/Markup.h"
#include "ui/forms/AniDialog.h"

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>

struct TIdaError;

// The one way the console tells its user something. Every routine writes the message to the log
// and, unless the calling thread is in silent mode, shows it in the message dialog titled with
// ApplicationTitle and the kind's suffix (" - Chyba", " - Varování", " - Informace",
// " - Potvrzení"). Texts are markup (TMarkup: the message dialog's mini-HTML, of the program's own
// texts and outside text encoded by MessageText); the log gets them as they stand. A routine
// given arguments formats Fmt with them (FormatMarkup; a mismatch throws EConvertError before
// anything is logged or shown); a routine given a text, or no arguments, uses the text as it
// stands, so a "%" in it is shown, never read as a placeholder. Outside the silent mode the
// routines show a modal window and belong to the main thread.

// A message text as plain text, for a place that shows text only (a list entry, the log): line
// breaks become blanks, the markup goes and entities become their characters (HtmlDecode).
QString MessagePlainText(const QString& Text);

// The application's title, before the dialog titles' suffixes; set by the program's start-up.
extern QString ApplicationTitle;

void MessageError(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args, int CountDown);
void MessageError(const TMarkup& Text);
void MessageWarning(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args, int CountDown);
// An error message that repeats one told already (the failure that stopped the rest of a piece of
// work): never shown, and logged as the active filter decides (so that the failure log of a lasting
// failure counts it rather than writing it again), without one written to the log.
void MessageErrorRepeated(const TMarkup& Text);
void MessageInfo(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args, int CountDown);
void MessageInfo(const TMarkup& Text);
// True unless the user declined. Answered questions are not logged; in silent mode the question
// is logged as an error ("Použití dotazu v tichém režimu. Dotaz:" and the question in double
// quotes) and the answer is False.
bool MessageQuestion(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args);
bool MessageQuestion(const TMarkup& Text);

// "The file could not be opened" for a data-access error: database name, table name (entity-
// encoded) and the error's text, all shown as text.
void MessageTableOpenError(const TIdaError& Error);
// The same with the given names, and the error's text shown as text.
void MessageTableOpenError(const TMarkup& DatabaseName, const TMarkup& TableName,
    const TIdaError& Error);

// While it lives, each error message of the calling thread (MessageError and the routines built
// on it) is first handed to Decide, which answers whether it is shown and how it is logged. Decide
// hears of every error message, also in silent mode. Filters nest: the innermost one decides. The
// messages of one lasting failure go to its TLastingFailureLog, which writes each distinct text
// once and counts the repeats, so that a failure told once is written once, also when it comes at
// every tick: the failure log that Decide names (one that its owner keeps across filters and ends
// when the failure does), or the filter's own, which ends with the filter. One thread.
class TErrorMessageFilter
{
public:
    // What becomes of one error message.
    struct TVerdict
    {
        bool Shown = true;  // shown (outside the silent mode), not only logged
        // The log of the lasting failure that writes the message; none: the filter's own.
        TLastingFailureLog* Failure = nullptr;
        // The message tells of no failure (of work the user dropped, say): it is written to the
        // log as information, as it stands, and never shown.
        bool NoFailure = false;
    };
    using TDecide = std::function<TVerdict(const QString& Text)>;
    explicit TErrorMessageFilter(TDecide Decide);
    ~TErrorMessageFilter();
    TErrorMessageFilter(const TErrorMessageFilter&) = delete;
    TErrorMessageFilter& operator=(const TErrorMessageFilter&) = delete;

    // Logs Text (Kind) as the verdict says; true when it is shown.
    bool Pass(TMsgType Kind, const QString& Text) const;

private:
    TDecide FDecide;
    mutable std::unique_ptr<TLastingFailureLog> FOwnFailures;  // made when a verdict names none
    TErrorMessageFilter* FOuter;
};

// What shows a message: ShowAniDialog unless a test replaced it. An empty function restores it.
// Text is the message's markup (TMarkup::Text).
using TMessagePresenter = std::function<TModalResult(
    TAniDialogType Kind, TMsgAlign Align, const QString& Title, const QString& Text, int CountDown)>;
void SetMessagePresenter(TMessagePresenter Presenter);
