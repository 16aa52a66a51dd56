#pragma once
#include <QString>

#include <stdexcept>

// The root of the program's exceptions: a message for the user. Every exception class of the
// program derives from it, so that one handler at an action's edge catches and shows them all.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString& Message)
        : std::runtime_error(Message.toStdString())
        , FMessage(Message)
    {
    }
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// Throws Exception with Message.
[[noreturn]] void RaiseError(const QString& Message);
