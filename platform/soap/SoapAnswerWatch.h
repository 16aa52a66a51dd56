#pragma once
#include <QByteArray>
#include <QtGlobal>

#include <memory>

// Looks at a peer's answer while it arrives and may refuse it before the rest is received and
// read: a list longer than its bound is refused at its first item past the bound, whatever the
// answer's size. One answer, on the thread that receives it.
class ISoapAnswerWatch
{
public:
    virtual ~ISoapAnswerWatch() = default;

    // Body holds the answer's bytes so far, of which those from From on are new. False refuses the
    // answer: the transfer stops at once.
    virtual bool Watch(const QByteArray& Body, qsizetype From) = 0;
    // Throws the failure of a refused answer.
    [[noreturn]] virtual void Refuse() const = 0;
};

// Makes the watch of one call of an operation.
using TSoapAnswerWatchFactory = std::shared_ptr<ISoapAnswerWatch> (*)();
