#pragma once
#include <functional>

class QObject;

// A plain notification event of a control: the control is the sender. An empty function is an
// unassigned event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

inline void FireEvent(const TNotifyEvent& Event, QObject* Sender)
{
    if (Event)
        Event(Sender);
}
