#pragma once
#include "tests/server/LumerixControllerDispatch.h"

#include <QString>

struct TTestServerState;
struct TTestSession;

// The common base of the test server's areas. Each area of the server (tests/server/areas/) is a
// class that derives virtually from this one and overrides the operations it serves; the test
// controller (TestController.h) derives from every area, so that each operation has one final
// overrider, and an operation that two areas override does not compile. Operations that no area
// overrides answer the generated fault that they are not served.
//
// Every handler runs under the server's lock and reaches the whole state through State(): an area
// keeps its own records in its member of TTestServerState, and may read the others'.
//
// Serving an operation touches only its area's pair of files (each header lists its operations):
// the override in the area's class, with the generated signature (LumerixControllerDispatch.h);
// its body over the records in the area's .cpp, writing documents with the console's codecs; the
// records it needs in the area's state; sample records in the area's Seed<Area>Sample, which
// SeedSampleData already calls; tests beside them in areas/<Area>Test.cpp.
class TTestServant : public TLumerixControllerServant
{
public:
    // Ends the call with the server's fault carrying Text; the areas' helpers outside their
    // classes call it as TTestServant::Refuse.
    [[noreturn]] static void Refuse(const QString& Text);

protected:
    TTestServant() = default;

    // The state that the handlers serve; set once by the controller before the first call.
    TTestServerState& State() const { return *FServerState; }
    void AttachState(TTestServerState& Served) { FServerState = &Served; }

    // The session of the caller. The server checks the login before it dispatches an operation
    // that takes one, so inside such a handler the session exists.
    const TTestSession& Caller(TCID ClientId, const QString& Auth) const;

private:
    TTestServerState* FServerState = nullptr;
};
