#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

// Delivers a function as an event through the application object, as the event loop delivers a
// click or a timer's tick: while it runs, its delivery is on the stack (TEventDelivery), nested in
// whatever delivery runs the caller. Main thread.
class TDeliveredCall : public QObject
{
public:
    static void Run(const std::function<void()>& Call)
    {
        TDeliveredCall Target(Call);
        QEvent Event(QEvent::User);
        QCoreApplication::sendEvent(&Target, &Event);
    }

    bool event(QEvent* Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        FCall();
        return true;
    }

private:
    explicit TDeliveredCall(const std::function<void()>& Call)
        : FCall(Call)
    {
    }

    const std::function<void()>& FCall;
};
