#pragma once
#include "console/soap/LumerixController.h"

#include <QString>

#include <functional>
#include <memory>

class ESoapTransportError;
class THTTPRIO;

// The binding of the server's administration interface.
inline constexpr char kControllerNamespace[] = "urn:I_lxManager-LumerixController";
inline constexpr char kControllerSoapAction[] = "urn:I_lxManager-LumerixController#%operationName%";
inline constexpr char kControllerGuid[] = "{B56A1D55-A3ED-4152-BA6C-B7FB88E1DE20}";
inline constexpr char kControllerService[] = "LumerixControllerservice";
inline constexpr char kControllerPort[] = "LumerixControllerPort";
inline constexpr int kControllerDefaultPort = 8404;
// The time-outs of the calls of the server's administration interface, in milliseconds: how long
// a call may wait for its answer (the connection included) before it fails with the transport's
// "no answer in time" error. A limit never makes a call wait longer than the proxy's own
// (ControllerCallTimeoutMs(), which tests shorten).
//
// The login's calls, the once-a-second check of the live session and the logout.
inline constexpr int kCallTimeoutQuickMs = 5000;
// What a page reads when it is shown and on the timer's tick: the main window sets it around
// DoOnShow and DoOnUpdateControls.
inline constexpr int kCallTimeoutPageReadMs = 15000;
// Every other call, among them the user's actions: the proxy's own limit.
inline constexpr int kCallTimeoutActionMs = 60000;
// Calls that make the server do real work keep the long limit, also where a page does them inside
// its showing: moving the databases, archive maintenance,
inline constexpr int kCallTimeoutServerWorkMs = 60000;
// one block of a log or telemetry download,
inline constexpr int kCallTimeoutDownloadBlockMs = 60000;
// and one part of an upload (a portable package, a file of an update).
inline constexpr int kCallTimeoutUploadPartMs = 60000;

// The endpoint at which the console calls a server: "http://" or "https://", the host, ":",
// the port and "/soap/AppServerController".
QString ControllerEndpointUrl(bool Https, const QString& Host, int Port);

// The proxy's own limit: the time-out of a whole call of the HTTP transport that new proxies make
// for themselves, in milliseconds; kCallTimeoutActionMs unless set. Proxies already made keep
// theirs. Main thread.
void SetControllerCallTimeoutMs(int Milliseconds);
int ControllerCallTimeoutMs();
// The limits that a call of Controller has now, for the whole call and for making the connection;
// 0 for a controller that is no HTTP proxy of CreateControllerProxy.
int ControllerCallLimitMs(const LumerixController* Controller);
int ControllerConnectLimitMs(const LumerixController* Controller);

// A proxy of the interface. An empty Addr stands for port 8404 of this machine with the path
// "/soap/LumerixController" ("/wsdl/LumerixController" with UseWSDL). The proxy uses HTTPRIO when
// given, otherwise a new remote-interface object over HTTP of its own
// (with ControllerCallTimeoutMs()). Without UseWSDL Addr is the
// URL of the calls; with UseWSDL it is kept as the service description's location together with
// the service and port names, and calls fail, since this client binds only to a URL. The proxy
// lives as long as the returned reference.
std::shared_ptr<LumerixController> CreateControllerProxy(
    bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);

class TControllerTransport;

// From now on every call of Controller fails at once with Error, without calling: its session is
// known to be lost, and work that still holds the proxy stops at its next call. Only a proxy of
// CreateControllerProxy over HTTP is affected.
void CloseControllerProxy(const LumerixController* Controller, const ESoapTransportError& Error);

// While it lives, every call of Controller ends after Milliseconds at the latest, making the
// connection included, but never later than the proxy's own limit; the limit set before comes back
// when it ends. Scopes nest: an inner one may lengthen what an outer one shortened (a page's
// download inside its showing). Only a proxy of CreateControllerProxy over HTTP is affected;
// other controllers are left alone. One thread at a time, as the proxy's calls.
class TControllerCallTimeout
{
public:
    TControllerCallTimeout(const LumerixController* Controller, int Milliseconds);
    ~TControllerCallTimeout();
    TControllerCallTimeout(const TControllerCallTimeout&) = delete;
    TControllerCallTimeout& operator=(const TControllerCallTimeout&) = delete;

private:
    std::shared_ptr<THTTPRIO> FRIO;  // keeps the transport alive
    TControllerTransport* FTransport = nullptr;
    int FConnectTimeoutMs = 0;
    int FTimeoutMs = 0;
};

// The calls of one piece of the main window's work on a page (one re-show, one tick): while it
// lives they end within Milliseconds (as TControllerCallTimeout), and once one of them has failed
// on the transport (no connection, no answer in time, a broken connection; not a fault the server
// answered), every later one throws that same error at once, without calling. Failed makes the
// batch start failed (the session check's failure before a re-show). OnFailure is told of each
// failure the batch's calls meet, numbered from 1, on the thread of that call. Batches nest: an
// inner one shares the outer one's failure; the outermost one's end forgets it.
class TControllerCallBatch
{
public:
    TControllerCallBatch(const LumerixController* Controller, int Milliseconds,
        const ESoapTransportError* Failed = nullptr,
        std::function<void(int Number)> OnFailure = nullptr);
    ~TControllerCallBatch();
    TControllerCallBatch(const TControllerCallBatch&) = delete;
    TControllerCallBatch& operator=(const TControllerCallBatch&) = delete;

    // A call of the batch (or the failure it started with) got no answer in time.
    bool TimedOut() const;

private:
    TControllerCallTimeout FTimeout;
    std::shared_ptr<THTTPRIO> FRIO;
    TControllerTransport* FTransport = nullptr;
    bool FOwnsOnFailure = false;
};
