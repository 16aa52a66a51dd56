#include "ui/forms/Messages.h"

#include "data/IdaErrors.h"
#include "foundation/Log.h"
#include "foundation/Tokens.h"

QString ApplicationTitle;

namespace {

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

QString Formatted(const QString& Fmt, std::initializer_list<TFormatArg> Args)
{
    return Args.size() == 0 ? Fmt : FormatText(Fmt, Args);
}

void Message(const QString& Routine, TMsgType LogKind, TAniDialogType Kind, const char* Suffix,
    const QString& Text, int CountDown)
{
    TraceEnter(Routine);
    WriteLog(LogKind, Text);
    if (!SilentMode) {
        Present(Kind, ApplicationTitle + QString::fromUtf8(Suffix), Text, CountDown);
    }
    TraceLeave(Routine);
}

bool Question(const QString& Text)
{
    TraceEnter(QStringLiteral("MessageQuestion"));
    bool Result = false;
    if (SilentMode) {
        WriteLog(mtErr, QStringLiteral("Použití dotazu v tichém režimu. Dotaz:\"%1\"").arg(Text));
    } else {
        Result = Present(dtQST, ApplicationTitle + QStringLiteral(" - Potvrzení"), Text, 0) != mrCancel;
    }
    TraceLeave(QStringLiteral("MessageQuestion"));
    return Result;
}

}  // namespace

void SetMessagePresenter(TMessagePresenter NewPresenter) { Presenter() = std::move(NewPresenter); }

void MessageError(const QString& Fmt, std::initializer_list<TFormatArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageError"), mtErr, dtERR, " - Chyba", Formatted(Fmt, Args), CountDown);
}

void MessageError(const QString& Text) { MessageError(Text, {}, 0); }

void MessageWarning(const QString& Fmt, std::initializer_list<TFormatArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageWarning"), mtWrn, dtWRN, " - Varování", Formatted(Fmt, Args),
        CountDown);
}

void MessageInfo(const QString& Fmt, std::initializer_list<TFormatArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageInfo"), mtInf, dtINF, " - Informace", Formatted(Fmt, Args), CountDown);
}

void MessageInfo(const QString& Text) { MessageInfo(Text, {}, 0); }

bool MessageQuestion(const QString& Fmt, std::initializer_list<TFormatArg> Args)
{
    return Question(Formatted(Fmt, Args));
}

bool MessageQuestion(const QString& Text) { return Question(Text); }

void MessageTableOpenError(const TIdaError& Error)
{
    MessageError(STableOpenError, {Error.DatabaseName, HtmlEncode(Error.TableName), IdaErrorText(Error)}, 0);
}

void MessageTableOpenError(const QString& DatabaseName, const QString& TableName,
    const TIdaError& Error)
{
    MessageError(STableOpenError, {DatabaseName, TableName, IdaErrorText(Error)}, 0);
}
