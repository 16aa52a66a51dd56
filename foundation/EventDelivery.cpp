#include "foundation/EventDelivery.h"

namespace {

thread_local int Depth = 0;
thread_local quint64 Outermost = 0;
thread_local quint64 LastOutermost = 0;

}  // namespace

TEventDelivery::TEventDelivery()
{
    if (Depth++ == 0)
        Outermost = ++LastOutermost;
}

TEventDelivery::~TEventDelivery()
{
    if (--Depth == 0)
        Outermost = 0;
}

int EventDeliveryDepth()
{
    return Depth;
}

quint64 OutermostDelivery()
{
    return Outermost;
}
