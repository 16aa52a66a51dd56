#include "platform/soap/HTTPRIO.h"

#include "platform/soap/CurlTransport.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"

#include <memory>
#include <utility>

namespace {

QString HttpErrorText(const TSoapHttpReply& Reply)
{
    const QString Reason = QString::fromLatin1(Reply.ReasonPhrase).trimmed();
    if (Reason.isEmpty())
        return QStringLiteral("Server odpověděl chybou HTTP %1.").arg(Reply.StatusCode);
    return QStringLiteral("Server odpověděl chybou HTTP %1 (%2).")
        .arg(Reply.StatusCode)
        .arg(Reason);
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

    // The answer is read into a copy of the arguments that the reader owns: the exchange may run
    // on another thread and outlive a caller that stopped waiting for it. Operation lives in the
    // interface's static table.
    auto Answered = std::make_shared<TSoapArgs>(Args);
    const TSoapReadLimits Limits = FReadLimits;
    TSoapValue Result = FTransport->Call(std::move(Request),
        [Answered, &Operation, Limits](TSoapHttpReply&& Reply) {
            if (Reply.StatusCode != 200) {
                // A fault may come with any status; anything else that is not 200 is an HTTP
                // error.
                TSoapElement Entry;
                try {
                    Entry = ReadSoapBodyEntry(std::move(Reply.Body), Limits);
                } catch (const ESoapError&) {
                    throw ESoapHttpError(Reply.StatusCode, HttpErrorText(Reply));
                }
                ThrowIfSoapFault(Entry);
                throw ESoapHttpError(Reply.StatusCode, HttpErrorText(Reply));
            }
            return ReadSoapResponse(std::move(Reply.Body), Operation, *Answered, Limits);
        });
    Args = std::move(*Answered);
    return Result;
}
