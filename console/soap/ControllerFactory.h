#pragma once
#include "console/soap/LumerixController.h"

#include <QString>
#include <memory>

class THTTPRIO;
class TCurlSoapTransport;

// The binding of the server's administration interface.
inline constexpr char kControllerNamespace[] = "urn:I_lxManager-LumerixController";
inline constexpr char kControllerSoapAction[] = "urn:I_lxManager-LumerixController#%operationName%";
inline constexpr char kControllerGuid[] = "{B56A1D55-A3ED-4152-BA6C-B7FB88E1DE20}";
inline constexpr char kControllerService[] = "LumerixControllerservice";
inline constexpr char kControllerPort[] = "LumerixControllerPort";
inline constexpr int kControllerDefaultPort = 8404;
// The time-out of the short calls that must never hold the window long: the login's calls and
// the once-a-second check of the live session.
inline constexpr int kControllerQuickCallTimeoutMs = 5000;

// The endpoint at which the console calls a server: "http://" or "https://", the host, ":",
// the port and "/soap/AppServerController".
QString ControllerEndpointUrl(bool Https, const QString& Host, int Port);

// The time-out of a whole call of the HTTP transport that new proxies make for themselves, in
// milliseconds; 60000 unless set. Proxies already made keep theirs. Main thread.
void SetControllerCallTimeoutMs(int Milliseconds);
int ControllerCallTimeoutMs();

// A proxy of the interface. An empty Addr stands for port 8404 of this machine with the path
// "/soap/LumerixController" ("/wsdl/LumerixController" with UseWSDL). The proxy uses HTTPRIO when
// given, otherwise a new remote-interface object over HTTP of its own
// (with ControllerCallTimeoutMs()). Without UseWSDL Addr is the
// URL of the calls; with UseWSDL it is kept as the service description's location together with
// the service and port names, and calls fail, since this client binds only to a URL. The proxy
// lives as long as the returned reference.
std::shared_ptr<LumerixController> CreateControllerProxy(
    bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);

// While it lives, every call of Controller ends after Milliseconds at the latest, making the
// connection included (never later than the proxy's own time-outs); they come back when it ends.
// Only a proxy of CreateControllerProxy over HTTP is affected; other controllers are left alone.
class TControllerCallTimeout
{
public:
    TControllerCallTimeout(const LumerixController* Controller, int Milliseconds);
    ~TControllerCallTimeout();
    TControllerCallTimeout(const TControllerCallTimeout&) = delete;
    TControllerCallTimeout& operator=(const TControllerCallTimeout&) = delete;

private:
    std::shared_ptr<THTTPRIO> FRIO;  // keeps the transport alive
    TCurlSoapTransport* FTransport = nullptr;
    int FConnectTimeoutMs = 0;
    int FTimeoutMs = 0;
};
