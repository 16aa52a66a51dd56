#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;

// The sends of a control that sends its value to the server at every change (an edit at every
// key, a box at every tick). The control takes every change at once, whatever waits; each change
// is for a target (the application, section or row it was made for), and the sender keeps one
// waiting send per target: the sends go one at a time, in the order in which their targets first
// waited, and a change made while a send for the same target waits replaces that send, so that
// the last value of each target reaches the server (values between may be skipped). Each send
// runs through TlxSession::Guarded in a task of Host of the kind tkSend (foundation/Task.h): the
// user's input passes while it waits, no action of Host and no leaving of its page ends it; a
// login waits for it, and the window's close waits for it a while, then ends it and names what
// was not sent (Unfinished). Main thread.
class TLatestSend
{
public:
    // Host is borrowed and must outlive the sender's sends (a page, whose sends the window ends
    // before it ends the page). What names the value the control sends, for the user.
    explicit TLatestSend(QObject* Host, QString What = {});
    ~TLatestSend();
    TLatestSend(const TLatestSend&) = delete;
    TLatestSend& operator=(const TLatestSend&) = delete;

    // Send sends the value of a change for Target: at once when nothing is being sent, else after
    // the sends under way and waiting, in place of a send for Target that waits.
    void Send(const QString& Target, std::function<void()> Send);
    // The same for a sender whose sends keep their targets themselves (one queue of its own).
    void Send(std::function<void()> Send) { this->Send(QString(), std::move(Send)); }
    // A send is under way or waits.
    bool Busy() const;
    // For a sender whose one send runs a queue of its own (a box's ticks, each for its account
    // and application): while a send is under way or waits, Unfinished names what Names gives,
    // one name each, in place of the sender's own names.
    void SetUnfinishedNames(std::function<QStringList()> Names);

    // What the live senders have not sent yet (under way or waiting), one name each, for the
    // user: the value and its target.
    static QStringList Unfinished();

private:
    struct TState;
    // The states of the live senders.
    static std::vector<std::weak_ptr<TState>>& Senders();

    QPointer<QObject> FHost;
    std::shared_ptr<TState> FState;
};
