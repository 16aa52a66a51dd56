#pragma once
#include <QString>

#include <stdexcept>
#include <string>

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
    // A message in UTF-8.
    explicit Exception(const std::string& Message)
        : Exception(QString::fromStdString(Message))
    {
    }
    explicit Exception(const char* Message)
        : Exception(QString::fromUtf8(Message))
    {
    }
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// An index outside the valid range of a list or a field list: a programming error of the caller.
class EIndexError : public Exception
{
public:
    using Exception::Exception;
};

// Throws Exception with Message.
[[noreturn]] void RaiseError(const QString& Message);

// The message of Error: Exception's own text, else what() read as UTF-8.
QString ExceptionText(const std::exception& Error);
