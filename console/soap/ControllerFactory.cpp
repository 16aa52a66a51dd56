#include "console/soap/ControllerFactory.h"

#include "foundation/EventDelivery.h"
#include "platform/soap/CurlTransport.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <optional>
#include <typeinfo>
#include <utility>

void RegisterLumerixController()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        const std::type_index Type = typeid(LumerixController);
        InvRegistry().RegisterInterface(Type, QStringLiteral("LumerixController"),
            QUuid::fromString(QLatin1StringView(kControllerGuid)),
            QLatin1StringView(kControllerNamespace), QStringLiteral("utf-8"));
        InvRegistry().RegisterDefaultSOAPAction(Type, QLatin1StringView(kControllerSoapAction));
    });
}

namespace {

// The index of the operation that Request calls (its SOAP action's name after "#"); -1 for none.
int OperationOf(const TSoapHttpRequest& Request)
{
    const qsizetype Hash = Request.SoapAction.lastIndexOf('#');
    return Hash < 0 ? -1
                    : FindLumerixControllerOperation(
                        QString::fromLatin1(Request.SoapAction.mid(Hash + 1)));
}

TLumerixControllerCallKind KindOf(int Index)
{
    return Index < 0 ? ckAction : LumerixControllerOperations()[std::size_t(Index)].Kind;
}

// A query: it changes nothing on the server, so it may be sent again.
bool IsQuery(TLumerixControllerCallKind Kind)
{
    return Kind == ckPoll || Kind == ckRead;
}

// The operation that a server may answer while the rest of its work is held: its answer does not
// end an outage.
bool IsSessionCheck(int Index)
{
    static const int Check = FindLumerixControllerOperation(u"IsRunning");
    return Index == Check;
}

thread_local qint64 WaitedMs = 0;

// Adds the time from its making to its end to WaitedMs.
class TWaitClock
{
public:
    TWaitClock() { FClock.start(); }
    ~TWaitClock() { WaitedMs += FClock.elapsed(); }
    TWaitClock(const TWaitClock&) = delete;
    TWaitClock& operator=(const TWaitClock&) = delete;

private:
    QElapsedTimer FClock;
};

// The failure of one piece of work (see EControllerCallSkipped) and how often its calls met it.
struct TGate
{
    std::optional<ESoapTransportError> Failure;
    int Met = 0;
    std::function<void(int Number)> OnFailure;

    void Reset()
    {
        Failure.reset();
        Met = 0;
    }
    // The exception of a call that the failure stops: the failure itself for the first call of
    // a piece that started failed, EControllerCallSkipped after that.
    [[noreturn]] void Refuse()
    {
        const bool First = Meet() == 1;
        if (First)
            throw *Failure;
        throw EControllerCallSkipped(*Failure);
    }
    int Meet()
    {
        ++Met;
        if (OnFailure)
            OnFailure(Met);
        return Met;
    }
};

}  // namespace

// The HTTP transport of the proxies that CreateControllerProxy makes: libcurl's, with the limit of
// each call chosen by its operation's kind, the gates of the pieces of work in front of it, and the
// outage of a stuck server with its background query.
class TControllerTransport : public ISoapTransport
{
public:
    explicit TControllerTransport(const TCurlTransportOptions& Options)
        : FCurl(Options)
        , FOwnTimeoutMs(Options.TimeoutMs)
        , FOwnConnectTimeoutMs(Options.ConnectTimeoutMs)
    {
    }

    TSoapHttpReply Post(const TSoapHttpRequest& Request) override
    {
        if (FClosed)
            throw *FClosed;
        const int Index = OperationOf(Request);
        // The session's check is the window's own, asked whatever a piece of work met.
        TGate* Gate = IsSessionCheck(Index) ? nullptr : CurrentGate();
        if (Gate && Gate->Failure)
            Gate->Refuse();
        const TLumerixControllerCallKind Kind = KindOf(Index);
        if (IsQuery(Kind))
            FLastQuery = Request;
        TCurlTransportOptions Options = FCurl.Options();
        Options.TimeoutMs = LimitMs(Kind);
        Options.ConnectTimeoutMs = ConnectLimitMs(Kind);
        FCurl.SetOptions(Options);
        const TWaitClock Clock;
        try {
            TSoapHttpReply Reply = FCurl.Post(Request);
            if (FOutage && !IsSessionCheck(Index))
                EndOutage();
            return Reply;
        } catch (const ESoapTransportError& Error) {
            if (Error.Kind() == ESoapTransportError::tkTooLarge)
                throw;
            // A user's action stops at a time-out only: a failure that ends at once costs no wait,
            // and the action may try again (an upload sends a part anew).
            if (Gate && (Gate == &FBatchGate || Error.Kind() == ESoapTransportError::tkTimeout)) {
                Gate->Failure = Error;
                Gate->Meet();
            }
            if (Error.Kind() == ESoapTransportError::tkTimeout) {
                if (!FOutage)
                    FOutage = Error;
                if (IsQuery(Kind))
                    FProbeRequest = Request;
                else if (!FProbeRequest)
                    FProbeRequest = FLastQuery;
            }
            throw;
        }
    }

    // The limit of a call of that kind now.
    int LimitMs(TLumerixControllerCallKind Kind) const
    {
        int Limit = std::min(CallKindTimeoutMs(Kind), FOwnTimeoutMs);
        if (FCapMs > 0)
            Limit = std::min(Limit, FCapMs);
        return Limit;
    }
    int ConnectLimitMs(TLumerixControllerCallKind Kind) const
    {
        return std::min(FOwnConnectTimeoutMs, LimitMs(Kind));
    }

    bool Probing() const { return FOutage && FProbeRequest; }

    bool AnswersAgain()
    {
        if (FOutage && FProbeRequest) {
            if (!FProbe) {
                TCurlTransportOptions Options = FCurl.Options();
                Options.TimeoutMs = FOwnTimeoutMs;
                Options.ConnectTimeoutMs = FOwnConnectTimeoutMs;
                FProbe = std::make_unique<TCurlProbe>(*FProbeRequest, Options);
            }
            switch (FProbe->Poll()) {
            case TCurlProbe::psAnswered:
                EndOutage();
                break;
            case TCurlProbe::psFailed:
                FProbe.reset();  // sent anew at the next look
                break;
            case TCurlProbe::psPending:
                break;
            }
        }
        return std::exchange(FOutageEnded, false);
    }

    // The failure every call meets once the proxy's session is known lost.
    std::optional<ESoapTransportError> FClosed;
    // The limit of a TControllerCallTimeout; 0 for none.
    int FCapMs = 0;
    // The gate of the batches (how many live) and that of the current outermost delivery.
    int FBatches = 0;
    TGate FBatchGate;
    TGate FDeliveryGate;
    quint64 FDelivery = 0;  // the outermost delivery of FDeliveryGate
    // The outage going on.
    std::optional<ESoapTransportError> FOutage;

private:
    TGate* CurrentGate()
    {
        if (FBatches > 0)
            return &FBatchGate;
        const quint64 Delivery = OutermostDelivery();
        if (Delivery == 0)
            return nullptr;
        if (Delivery != FDelivery) {
            FDelivery = Delivery;
            FDeliveryGate.Reset();
        }
        return &FDeliveryGate;
    }

    void EndOutage()
    {
        FOutage.reset();
        FProbeRequest.reset();
        FProbe.reset();
        FOutageEnded = true;
    }

    TCurlSoapTransport FCurl;
    int FOwnTimeoutMs;
    int FOwnConnectTimeoutMs;
    std::optional<TSoapHttpRequest> FProbeRequest;  // the query that is asked again
    std::optional<TSoapHttpRequest> FLastQuery;  // the last query sent
    std::unique_ptr<TCurlProbe> FProbe;
    bool FOutageEnded = false;  // an outage ended since the last look
};

namespace {

int CallTimeoutMs = kCallTimeoutActionMs;

// The transport of Controller when it is a proxy of CreateControllerProxy over HTTP; RIO keeps it.
TControllerTransport* TransportOf(const LumerixController* Controller, std::shared_ptr<THTTPRIO>& RIO)
{
    const auto* Proxy = dynamic_cast<const TLumerixControllerProxy*>(Controller);
    if (!Proxy || !Proxy->RIO())
        return nullptr;
    auto* Transport = dynamic_cast<TControllerTransport*>(&Proxy->RIO()->Transport());
    if (Transport)
        RIO = Proxy->RIO();
    return Transport;
}

}  // namespace

qint64 ControllerWaitMs()
{
    return WaitedMs;
}

void SetControllerCallTimeoutMs(int Milliseconds)
{
    CallTimeoutMs = Milliseconds;
}

int ControllerCallTimeoutMs()
{
    return CallTimeoutMs;
}

int CallKindTimeoutMs(TLumerixControllerCallKind Kind)
{
    switch (Kind) {
    case ckQuick:
    case ckPoll:
        return kCallTimeoutQuickMs;
    case ckRead:
        return kCallTimeoutReadMs;
    case ckAction:
        return kCallTimeoutActionMs;
    case ckServerWork:
        return kCallTimeoutServerWorkMs;
    case ckDownloadBlock:
        return kCallTimeoutDownloadBlockMs;
    case ckUploadPart:
        return kCallTimeoutUploadPartMs;
    }
    return kCallTimeoutActionMs;
}

int ControllerCallLimitMs(const LumerixController* Controller, QStringView Operation)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->LimitMs(KindOf(FindLumerixControllerOperation(Operation))) : 0;
}

int ControllerConnectLimitMs(const LumerixController* Controller, QStringView Operation)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->ConnectLimitMs(KindOf(FindLumerixControllerOperation(Operation)))
                     : 0;
}

QString ControllerEndpointUrl(bool Https, const QString& Host, int Port)
{
    return (Https ? QStringLiteral("https://") : QStringLiteral("http://")) + Host + u':'
        + QString::number(Port) + QStringLiteral("/soap/AppServerController");
}

std::shared_ptr<LumerixController> CreateControllerProxy(
    bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO)
{
    RegisterLumerixController();
    QString Address = Addr;
    if (Address.isEmpty())
        Address = QStringLiteral("http://") + QSysInfo::machineHostName() + u':'
            + QString::number(kControllerDefaultPort)
            + (UseWSDL ? QStringLiteral("/wsdl/LumerixController")
                       : QStringLiteral("/soap/LumerixController"));
    if (!HTTPRIO) {
        TCurlTransportOptions Options;
        Options.TimeoutMs = CallTimeoutMs;
        Options.ConnectTimeoutMs = std::min(Options.ConnectTimeoutMs, CallTimeoutMs);
        HTTPRIO = std::make_shared<THTTPRIO>(std::make_shared<TControllerTransport>(Options));
    }
    if (UseWSDL) {
        HTTPRIO->SetWSDLLocation(Address);
        HTTPRIO->SetService(QLatin1StringView(kControllerService));
        HTTPRIO->SetPort(QLatin1StringView(kControllerPort));
    } else {
        HTTPRIO->SetURL(Address);
    }
    return std::make_shared<TLumerixControllerProxy>(std::move(HTTPRIO));
}

void CloseControllerProxy(const LumerixController* Controller, const ESoapTransportError& Error)
{
    std::shared_ptr<THTTPRIO> RIO;
    if (TControllerTransport* Transport = TransportOf(Controller, RIO))
        Transport->FClosed = Error;
}

TControllerCallTimeout::TControllerCallTimeout(
    const LumerixController* Controller, int Milliseconds)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    FCapMs = FTransport->FCapMs;
    FTransport->FCapMs = FCapMs > 0 ? std::min(FCapMs, Milliseconds) : Milliseconds;
}

TControllerCallTimeout::~TControllerCallTimeout()
{
    if (FTransport)
        FTransport->FCapMs = FCapMs;
}

TControllerCallBatch::TControllerCallBatch(const LumerixController* Controller,
    const ESoapTransportError* Failed, std::function<void(int Number)> OnFailure)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    TGate& Gate = FTransport->FBatchGate;
    if (FTransport->FBatches++ == 0)
        Gate.Reset();
    if (Failed && !Gate.Failure)
        Gate.Failure = *Failed;
    if (OnFailure && !Gate.OnFailure) {
        Gate.OnFailure = std::move(OnFailure);
        FOwnsOnFailure = true;
    }
}

TControllerCallBatch::~TControllerCallBatch()
{
    if (!FTransport)
        return;
    if (FOwnsOnFailure)
        FTransport->FBatchGate.OnFailure = nullptr;
    if (--FTransport->FBatches == 0)
        FTransport->FBatchGate.Reset();
}

std::optional<ESoapTransportError> ControllerOutage(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->FOutage : std::nullopt;
}

bool ControllerProbing(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport && Transport->Probing();
}

bool ControllerAnswersAgain(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport && Transport->AnswersAgain();
}
