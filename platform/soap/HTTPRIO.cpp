#include "platform/soap/HTTPRIO.h"

#include "foundation/Log.h"
#include "platform/soap/CurlTransport.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"
#include "platform/soap/SoapFailureLog.h"

#include <memory>
#include <typeinfo>
#include <utility>

namespace {

// The user's sentence names the operation and the status. The reason phrase is the server's own
// English word for the status: it goes to the log, once while the same failure of the operation
// lasts (the log of the transport that brought the answer keeps the record).
QString HttpErrorText(const TSoapHttpReply& Reply, const QString& Operation)
{
    const QString Text = QStringLiteral("Server odpověděl na volání %1 chybou HTTP %2.")
                             .arg(Operation)
                             .arg(Reply.StatusCode);
    QString Reason = QString::fromLatin1(Reply.ReasonPhrase).trimmed();
    if (Reason.isEmpty())
        return Text;
    // The peer's bytes reach a line of the log: no control character of theirs goes with them.
    for (QChar& Char : Reason)
        if (Char.unicode() < 0x20 || Char.unicode() == 0x7F)
            Char = QLatin1Char('?');
    const QString Status = QStringLiteral("%1 %2").arg(Reply.StatusCode).arg(Reason);
    const QString Line = Text + QStringLiteral(" Stav HTTP: ") + Status;
    if (Reply.FailureLog)
        Reply.FailureLog->Write(Operation, TSoapFailureLog::fkHttp, Status, Line);
    else
        WriteLog(mtWrn, Line);
    return Text;
}

// An answer that is no readable SOAP message fails naming the operation it answers; a text that
// names it already (a missing or unreadable parameter) stays as it is.
[[noreturn]] void ThrowUnreadable(const ESoapError& Error, const QString& Operation)
{
    const QString Prefix = QStringLiteral("Odpověď serveru na ") + Operation;
    if (Error.Message().startsWith(Prefix))
        throw Error;
    throw ESoapError(Prefix + QStringLiteral(": ") + Error.Message());
}

}  // namespace

THTTPRIO::THTTPRIO(std::shared_ptr<ISoapTransport> Transport)
    : FTransport(std::move(Transport))
{
    if (!FTransport)
        FTransport = std::make_shared<TCurlSoapTransport>();
}

TSoapValue THTTPRIO::Invoke(
    std::type_index Interface, const TSoapOperation& Operation, TSoapArgs& Args)
{
    const auto Info = InvRegistry().Find(Interface);
    if (!Info)
        throw ESoapError(QStringLiteral("THTTPRIO.Invoke: rozhraní není registrováno."));
    if (Info->InvokeOptions != 0)
        throw ESoapError(
            QStringLiteral("THTTPRIO.Invoke: rozhraní %1 se volá stylem document/literal, "
                           "který tento klient nepodporuje.")
                .arg(Info->Name));
    if (FURL.isEmpty())
        throw ESoapError(FWSDLLocation.isEmpty()
                ? QStringLiteral("THTTPRIO.Invoke: adresa serveru není zadána.")
                : QStringLiteral(
                    "THTTPRIO.Invoke: volání podle popisu služby WSDL není podporováno."));

    const QString OperationName = QString::fromLatin1(Operation.Name);
    TSoapHttpRequest Request;
    Request.Url = FURL;
    Request.SoapAction = InvRegistry().GetActionURI(Interface, OperationName).toUtf8();
    Request.Body = WriteSoapRequest(Info->Namespace, Operation, Args);
    Request.Operation = OperationName;

    // The answer is read into a copy of the arguments that the reader owns: the exchange may run
    // on another thread and outlive a caller that stopped waiting for it. Operation lives in the
    // interface's static table.
    auto Answered = std::make_shared<TSoapArgs>(Args);
    const TSoapReadLimits Limits = FReadLimits;
    TSoapValue Result = FTransport->Call(std::move(Request),
        [Answered, &Operation, OperationName, Limits](TSoapHttpReply&& Reply) {
            if (Reply.StatusCode != 200) {
                // A fault may come with any status; anything else that is not 200 is an HTTP
                // error.
                TSoapElement Entry;
                try {
                    Entry = Reply.Parse ? Reply.Parse->Finish() : ReadSoapBodyEntry(std::move(Reply.Body), Limits);
                } catch (const ESoapError&) {
                    throw ESoapHttpError(Reply.StatusCode, HttpErrorText(Reply, OperationName));
                }
                ThrowIfSoapFault(Entry, OperationName);
                throw ESoapHttpError(Reply.StatusCode, HttpErrorText(Reply, OperationName));
            }
            try {
                if (Reply.Parse)
                    return ReadSoapResponse(Reply.Parse->Finish(), Operation, *Answered);
                return ReadSoapResponse(std::move(Reply.Body), Operation, *Answered, Limits);
            } catch (const ESoapError& Error) {
                // The reader's own failures; a fault the server sent is told as it was read.
                if (typeid(Error) != typeid(ESoapError))
                    throw;
                ThrowUnreadable(Error, OperationName);
            }
        });
    Args = std::move(*Answered);
    return Result;
}
