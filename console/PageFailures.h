#pragma once
#include "foundation/Log.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class TlxBaseSetupFrame;

// The failures that the main window's work on its pages meets and that last, each told once. A
// failure is the page that met it and its text (a failure's text names the operation that failed):
// another page, or another text, is another failure. The operations whose calls it concerns say
// when it ends: it lasts until a piece of work runs without a failure and a call of one of its
// operations is answered in it, or until the session is renewed (EndAll); a failure that concerns
// no operation (its page's work made no call that failed or was answered) lasts until its page's
// work runs without a failure and a call of its is answered. Neither another page's working nor an
// idle tick ends a failure. Each failure's log writes its text once and, when it ends, how often it
// came again. At most kMaxFailures last at once: past that the oldest ends. Main thread.
class TPageFailures
{
public:
    TPageFailures() = default;
    TPageFailures(const TPageFailures&) = delete;
    TPageFailures& operator=(const TPageFailures&) = delete;

    static constexpr int kMaxFailures = 64;

    // What became of one failure met.
    struct TMet
    {
        bool New;  // it did not last: it is to be told
        TLastingFailureLog* Log;  // writes its log line (once while it lasts)
    };
    // Page met the failure Text in calls of Operations (indices of the interface's operations).
    TMet Meet(const TlxBaseSetupFrame* Page, const QString& Text, const QList<int>& Operations);
    // A piece of Page's work ran without a failure, and calls of Answered were answered in it.
    void Succeeded(const TlxBaseSetupFrame* Page, const QList<int>& Answered);
    // Every failure ends.
    void EndAll();
    // How many failures last.
    int Count() const { return int(FFailures.size()); }

    // The indices at which Now counts more than Before (a shorter vector counts 0 past its end).
    static QList<int> Grown(const std::vector<quint64>& Before, const std::vector<quint64>& Now);

private:
    struct TFailure
    {
        const TlxBaseSetupFrame* Page;
        std::pair<std::size_t, qsizetype> Key;  // the text's hash and length (a text may be megabytes)
        QList<int> Operations;
        std::unique_ptr<TLastingFailureLog> Log;
    };

    std::vector<TFailure> FFailures;  // oldest first
};

// Tells the entries that a reader left out of a server's list (TLeftOutEntries::Message) in one
// error message; nothing when Message is empty.
void TellLeftOut(const QString& Message);

// A failure's message as the connection list shows it: its plain text (MessagePlainText) cut to
// Length characters. Only a beginning of Failure that Length bounds is converted, so that a
// message of megabytes costs no more than a short one.
QString ListedFailureText(const QString& Failure, qsizetype Length);
