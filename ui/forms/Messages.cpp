/*
 * Each message routine formats its markup and hands it to Message or Question, which log it and
 * show it through the replaceable presenter or ShowAniDialog. Error messages first go to the
 * calling thread's innermost TErrorMessageFilter, which both logs them and decides whether they
 * are shown. Filters form a per-thread stack: a constructor pushes, the destructor restores
 * FOuter. MessagePlainText strips the markup for places that show only text.
 */
#include "ui/forms/Messages.h"

#include "data/IdaErrors.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Task.h"
#include "foundation/Tokens.h"

QString ApplicationTitle;

namespace {

// The innermost live filter of the calling thread; null when none is in scope.
thread_local TErrorMessageFilter* ErrorFilter = nullptr;
// A filter stands for the code in its scope: each task of the window's thread has its own, and a
// task started inside a filter's scope (which it may outlive) begins with none.
[[maybe_unused]] const bool FilterOfEachTask = RegisterTaskLocal(ErrorFilter, TTaskLocalStart::Empty);

// Made on first use; while it is empty, Present falls back to ShowAniDialog.
TMessagePresenter& Presenter()
{
    static TMessagePresenter Current;
    return Current;
}

TModalResult Present(TAniDialogType Kind, const QString& Title, const QString& Text, int CountDown)
{
    if (Presenter()) {
        return Presenter()(Kind, maLeft, Title, Text, CountDown);
    }
    bool Checked = false;
    return ShowAniDialog(Kind, maLeft, Title, Text, CountDown, false, false, Checked);
}

// With a filter, the filter does the logging and its verdict decides whether the message is shown;
// without one, the text is logged as LogKind and shown unless in silent mode.
void Message(const QString& Routine, TMsgType LogKind, TAniDialogType Kind, const char* Suffix,
    const TMarkup& Markup, int CountDown, const TErrorMessageFilter* Filter = nullptr)
{
    const QString& Text = Markup.Text();
    TraceEnter(Routine);
    bool Shown = true;
    if (Filter)
        Shown = Filter->Pass(LogKind, Text);
    else
        WriteLog(LogKind, Text);
    if (Shown && !SilentMode) {
        Present(Kind, ApplicationTitle + QString::fromUtf8(Suffix), Text, CountDown);
    }
    TraceLeave(Routine);
}

// Any result but mrCancel counts as consent; in silent mode nothing is shown and the answer is
// false.
bool Question(const TMarkup& Markup)
{
    const QString& Text = Markup.Text();
    TraceEnter(QStringLiteral("MessageQuestion"));
    bool Result = false;
    if (SilentMode) {
        WriteLog(mtErr, QStringLiteral("Použití dotazu v tichém režimu. Dotaz:„%1“").arg(Text));
    } else {
        Result = Present(dtQST, ApplicationTitle + QStringLiteral(" - Potvrzení"), Text, 0) != mrCancel;
    }
    TraceLeave(QStringLiteral("MessageQuestion"));
    return Result;
}

}  // namespace

void SetMessagePresenter(TMessagePresenter NewPresenter) { Presenter() = std::move(NewPresenter); }

// Pushes this filter as the innermost one; the destructor pops it by restoring FOuter, so filters
// must end in the reverse order they began.
TErrorMessageFilter::TErrorMessageFilter(TDecide Decide)
    : FDecide(std::move(Decide))
    , FOuter(ErrorFilter)
{
    ErrorFilter = this;
}

// A NoFailure verdict skips every failure log; otherwise the log the verdict names writes the
// text, or else the filter's own, made on the first such message.
bool TErrorMessageFilter::Pass(TMsgType Kind, const QString& Text) const
{
    const TVerdict Verdict = FDecide(Text);
    if (Verdict.NoFailure) {
        WriteLog(mtInf, Text);
        return false;
    }
    TLastingFailureLog* Failure = Verdict.Failure;
    if (!Failure) {
        if (!FOwnFailures)
            FOwnFailures = std::make_unique<TLastingFailureLog>();
        Failure = FOwnFailures.get();
    }
    Failure->Write(Kind, Text);
    return Verdict.Shown;
}

TErrorMessageFilter::~TErrorMessageFilter()
{
    ErrorFilter = FOuter;
}

QString MessagePlainText(const QString& Text)
{
    // The tags go (a line break becomes a blank), then the entities are decoded as the message
    // renderer decodes them; a "<" without a later ">" is text, as the renderer shows it.
    QString Untagged;
    Untagged.reserve(Text.size());
    // Example: "1<2 and 3>2" becomes "12", because the "<" finds a later ">" and everything
    // between goes; "a < b" keeps its "<".
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const QChar Unit = Text[At];
        const qsizetype End = Unit == QLatin1Char('<') ? Text.indexOf(QLatin1Char('>'), At) : -1;
        if (End >= 0) {
            const QStringView Tag = QStringView(Text).mid(At + 1, End - At - 1).trimmed();
            if (Tag.compare(u"br", Qt::CaseInsensitive) == 0 || Tag.compare(u"br/", Qt::CaseInsensitive) == 0)
                Untagged += QLatin1Char(' ');
            // Skips to the ">"; the loop's increment then steps past it.
            At = End;
        } else if (Unit == QLatin1Char('\r') || Unit == QLatin1Char('\n')) {
            Untagged += QLatin1Char(' ');
        } else {
            Untagged += Unit;
        }
    }
    // simplified trims and folds runs of blanks, so "a\r\nb" (first "a  b") ends as "a b".
    return HtmlDecode(Untagged).simplified();
}

void MessageError(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageError"), mtErr, dtERR, " - Chyba", FormatMarkup(Fmt, Args), CountDown,
        ErrorFilter);
}

void MessageError(const TMarkup& Text) { MessageError(Text, {}, 0); }

// Unlike MessageError, it never calls Present and never traces; only the filter or the log hears
// it.
void MessageErrorRepeated(const TMarkup& Text)
{
    if (ErrorFilter)
        ErrorFilter->Pass(mtErr, Text.Text());
    else
        WriteLog(mtErr, Text.Text());
}

void MessageWarning(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageWarning"), mtWrn, dtWRN, " - Varování", FormatMarkup(Fmt, Args),
        CountDown);
}

void MessageInfo(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageInfo"), mtInf, dtINF, " - Informace", FormatMarkup(Fmt, Args), CountDown);
}

void MessageInfo(const TMarkup& Text) { MessageInfo(Text, {}, 0); }

bool MessageQuestion(const TMarkup& Fmt, std::initializer_list<TMarkupArg> Args)
{
    return Question(FormatMarkup(Fmt, Args));
}

bool MessageQuestion(const TMarkup& Text) { return Question(Text); }

void MessageTableOpenError(const TIdaError& Error)
{
    // Both names go through MessageText, so markup characters in them are shown as text.
    MessageTableOpenError(MessageText(Error.DatabaseName), MessageText(Error.TableName), Error);
}

void MessageTableOpenError(const TMarkup& DatabaseName, const TMarkup& TableName,
    const TIdaError& Error)
{
    MessageError(STableOpenError, {DatabaseName, TableName, MessageText(IdaErrorText(Error))}, 0);
}
