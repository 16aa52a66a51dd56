#pragma once
#include "tests/server/SampleData.h"
#include "platform/soap/SoapError.h"
#include "tests/server/TestLogin.h"

#include <gtest/gtest.h>

#include <functional>

// A test fixture: the sample server (SeedSampleData, direct login for kSampleMachineId) and a
// console logged in to it through the real SOAP layer as the sample's remote user "admin". Each
// area's tests read what it serves of the sample through the console's own codecs with it.
class TSampleServerTest : public testing::Test
{
protected:
    static constexpr char16_t kSampleMachineId[] = u"MW-0123456789";

    TSampleServerTest()
    {
        FServer.Edit([](TTestServerState& State) {
            SeedSampleData(State, QString::fromUtf16(kSampleMachineId));
        });
    }

    // A copy of the server's state.
    TTestServerState Held()
    {
        return FServer.Edit([](const TTestServerState& State) { return State; });
    }

    // The server's own fault text of Call; empty when it succeeded.
    static QString FaultOf(const std::function<void()>& Call)
    {
        try {
            Call();
        } catch (const ESoapFault& Fault) {
            return Fault.FaultString();
        }
        return QString();
    }

    TTestServer FServer;
    TTestLogin FLogin {FServer};
    LumerixController& FLumerix = *FLogin.Lumerix;
    const TCID FId = FLogin.ClientId;
    const QString FAuth = FLogin.Auth;
};
