#pragma once
#include <QObject>

#include <functional>

class QSocketNotifier;

// While it lives, SIGTERM, SIGINT and SIGHUP close the console as "Zavřít" does: the first of
// them runs Close once, from the event loop (the handler only writes the signal's number to a
// pipe that a socket notifier reads, and calls nothing of Qt); any second one ends the program at
// once, by the signal's own default action. One at a time, on the window's thread.
class TCloseSignals : public QObject
{
public:
    explicit TCloseSignals(std::function<void()> Close);
    ~TCloseSignals() override;
    TCloseSignals(const TCloseSignals&) = delete;
    TCloseSignals& operator=(const TCloseSignals&) = delete;

private:
    void Read();

    std::function<void()> FClose;
    int FPipe[2] = {-1, -1};
    QSocketNotifier* FNotifier = nullptr;
    bool FClosed = false;
};
