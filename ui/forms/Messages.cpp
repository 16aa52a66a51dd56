#include "ui/forms/Messages.h"

#include "data/IdaErrors.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Tokens.h"

QString ApplicationTitle;

namespace {

thread_local TErrorMessageFilter* ErrorFilter = nullptr;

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
    const QString& Text, int CountDown, const TErrorMessageFilter* Filter = nullptr)
{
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

QString MessageText(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size() + Text.size() / 8);
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const QChar Unit = Text[At];
        switch (Unit.unicode()) {
        case '<': Result += QStringLiteral("&lt;"); break;
        case '>': Result += QStringLiteral("&gt;"); break;
        case '&': Result += QStringLiteral("&amp;"); break;
        case '\r':
            if (At + 1 < Text.size() && Text[At + 1] == QLatin1Char('\n'))
                ++At;
            Result += QStringLiteral("<br>");
            break;
        case '\n': Result += QStringLiteral("<br>"); break;
        default: Result += Unit;
        }
    }
    return Result;
}

QString MessageText(const std::exception& Error)
{
    if (const auto* Own = dynamic_cast<const Exception*>(&Error))
        return MessageText(Own->Message());
    return MessageText(QString::fromUtf8(Error.what()));
}

void SetMessagePresenter(TMessagePresenter NewPresenter) { Presenter() = std::move(NewPresenter); }

TErrorMessageFilter::TErrorMessageFilter(TDecide Decide, TLastingFailureLog* Failures)
    : FDecide(std::move(Decide))
    , FOwnFailures(Failures ? nullptr : std::make_unique<TLastingFailureLog>())
    , FFailures(Failures ? Failures : FOwnFailures.get())
    , FOuter(ErrorFilter)
{
    ErrorFilter = this;
}

bool TErrorMessageFilter::Pass(TMsgType Kind, const QString& Text) const
{
    const bool Shown = FDecide(Text);
    FFailures->Write(Kind, Text);
    return Shown;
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
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const QChar Unit = Text[At];
        const qsizetype End = Unit == QLatin1Char('<') ? Text.indexOf(QLatin1Char('>'), At) : -1;
        if (End >= 0) {
            const QStringView Tag = QStringView(Text).mid(At + 1, End - At - 1).trimmed();
            if (Tag.compare(u"br", Qt::CaseInsensitive) == 0 || Tag.compare(u"br/", Qt::CaseInsensitive) == 0)
                Untagged += QLatin1Char(' ');
            At = End;
        } else if (Unit == QLatin1Char('\r') || Unit == QLatin1Char('\n')) {
            Untagged += QLatin1Char(' ');
        } else {
            Untagged += Unit;
        }
    }
    return HtmlDecode(Untagged).simplified();
}

void MessageError(const QString& Fmt, std::initializer_list<TFormatArg> Args, int CountDown)
{
    Message(QStringLiteral("MessageError"), mtErr, dtERR, " - Chyba", Formatted(Fmt, Args), CountDown,
        ErrorFilter);
}

// message text: the caller's, as these routines take it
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

// message text: the caller's, as these routines take it
void MessageInfo(const QString& Text) { MessageInfo(Text, {}, 0); }

bool MessageQuestion(const QString& Fmt, std::initializer_list<TFormatArg> Args)
{
    return Question(Formatted(Fmt, Args));
}

bool MessageQuestion(const QString& Text) { return Question(Text); }

void MessageTableOpenError(const TIdaError& Error)
{
    MessageError(STableOpenError,
        {MessageText(Error.DatabaseName), HtmlEncode(Error.TableName),
            MessageText(IdaErrorText(Error))},
        0);
}

void MessageTableOpenError(const QString& DatabaseName, const QString& TableName,
    const TIdaError& Error)
{
    // The names are markup by contract; scripts/check-message-texts checks the callers.
    // message text: see above
    MessageError(STableOpenError, {DatabaseName, TableName, MessageText(IdaErrorText(Error))}, 0);
}
