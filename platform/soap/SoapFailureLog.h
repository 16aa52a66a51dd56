#pragma once
#include <QHash>
#include <QString>

#include <mutex>

// What the log has been told of the lasting failure of each operation of one transport. A
// library's own words about a failed call (curl's description of a broken transfer, the reason
// phrase of an HTTP status) go to the log once while the same failure of that operation lasts, so
// that a call that fails at every tick writes them once, not every second. A failure is its
// operation together with what went wrong (Failure: a curl code, an HTTP status); the record of an
// operation ends only when that operation is answered again, never when another one is: a session
// check that succeeds between two failed polls ends nothing. Thread-safe.
class TSoapFailureLog
{
public:
    // What a failure is: a transport failure ends as soon as the peer answers the operation at
    // all; an HTTP failure only when it answers with status 200.
    enum TKind { fkTransport, fkHttp };

    TSoapFailureLog() = default;
    TSoapFailureLog(const TSoapFailureLog&) = delete;
    TSoapFailureLog& operator=(const TSoapFailureLog&) = delete;

    // Writes Text to the log as a warning unless Failure of that kind is the lasting failure of
    // Operation already; it is from now on. True when Text was written.
    bool Write(const QString& Operation, TKind Kind, const QString& Failure, const QString& Text);
    // The peer answered a call of Operation with StatusCode: a lasting transport failure of the
    // operation has ended, and with 200 any lasting failure of it.
    void Answered(const QString& Operation, int StatusCode);

private:
    struct TLasting
    {
        TKind Kind;
        QString Failure;
    };

    std::mutex FMutex;
    QHash<QString, TLasting> FLasting;  // by operation; a program's operations are few
};
