#pragma once
#include <QtGlobal>

// The nesting of event deliveries on the calling thread, kept by the application object (every
// event it delivers is counted while its handlers run). An event delivered while another one's
// handler is still on the stack (from a dialog's loop, a message box, a progress run's step or
// processEvents) is nested: the depth then is above 1. Code that runs outside every delivery (a
// program's main before its event loop, a test's own body) sees depth 0.

// Counts one delivery while it lives. The application object's only.
class TEventDelivery
{
public:
    TEventDelivery();
    ~TEventDelivery();
    TEventDelivery(const TEventDelivery&) = delete;
    TEventDelivery& operator=(const TEventDelivery&) = delete;
};

// The deliveries on the stack now.
int EventDeliveryDepth();

// A number of the outermost delivery on the stack, new for each one (one user action, one tick of
// a timer); 0 outside every delivery.
quint64 OutermostDelivery();

