#pragma once
#include <QPointer>

#include <functional>
#include <memory>

class QObject;

// The sends of a control that sends its value to the server at every change (an edit at every
// key, a box at every tick). The control takes every change at once, whatever waits; the sends go
// one at a time, in the order of the changes, and a change made while a send waits replaces the
// one that waited behind it, so that the last value always reaches the server (values between may
// be skipped). Each send runs through TlxSession::Guarded in a task of Host of the kind tkSend
// (foundation/Task.h): the user's input passes while it waits, no action of Host ends it, and
// only a login or the window's close does, which drops what still waits. Main thread.
class TLatestSend
{
public:
    // Host is borrowed and must outlive the sender's sends (a page, whose sends the window ends
    // before it ends the page).
    explicit TLatestSend(QObject* Host);
    ~TLatestSend();
    TLatestSend(const TLatestSend&) = delete;
    TLatestSend& operator=(const TLatestSend&) = delete;

    // Send sends the value of the change: at once when nothing is being sent, else after the send
    // under way, in place of any send that waits.
    void Send(std::function<void()> Send);
    // A send is under way or waits.
    bool Busy() const;

private:
    struct TState;
    QPointer<QObject> FHost;
    std::shared_ptr<TState> FState;
};
