#pragma once
#include <QString>

#include <stdexcept>

// The program's plain exception: a message for the user, raised by the parsers of the text forms
// and the hash routines.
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
