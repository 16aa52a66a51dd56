#include "console/soap/CallFate.h"

#include "console/soap/ControllerFactory.h"
#include "platform/soap/SoapError.h"

namespace {

// How the transport says that a request went out before its connection failed.
constexpr char16_t kFateWords[] = u"není známo, zda jej server provedl";
// How UnknownFateText says it.
constexpr char16_t kOwnFateWords[] = u"Není známo, zda server požadavek ";

bool SaysFateUnknown(const QString& Text)
{
    return Text.contains(QStringView(kFateWords)) || Text.contains(QStringView(kOwnFateWords));
}

}  // namespace

bool CallFateUnknown(const std::exception& Error)
{
    // Stopped before it was sent, although its text repeats the failure that stopped it.
    if (dynamic_cast<const EControllerCallSkipped*>(&Error))
        return false;
    // The server answered that it refused.
    if (dynamic_cast<const ESoapFault*>(&Error) || dynamic_cast<const ESoapHttpError*>(&Error))
        return false;
    if (const auto* Transport = dynamic_cast<const ESoapTransportError*>(&Error)) {
        switch (Transport->Kind()) {
        case ESoapTransportError::tkConnect:
            return false;
        case ESoapTransportError::tkTooLarge:  // an answer came, too long to read
        case ESoapTransportError::tkRefused:
        case ESoapTransportError::tkDropped:  // the caller stopped waiting for it
            return true;
        default:
            return SaysFateUnknown(Transport->Message());
        }
    }
    // Any other failure of the SOAP layer is an answer that came and could not be read.
    return dynamic_cast<const ESoapError*>(&Error) != nullptr;
}

QString UnknownFateText(const std::exception& Error, const QString& Operation)
{
    const QString Text = ExceptionText(Error);
    if (SaysFateUnknown(Text))
        return Text;
    return Text + QStringLiteral(" Není známo, zda server požadavek %1 provedl.").arg(Operation);
}
