#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One call made to a registry, as made: which operation, for which type, with which arguments in
// the order of the operation's parameters (options by their names, "ioDocument",
// "xoLiteralParam", "ocDefault"; flags as "true"/"false"). The registries keep every call in
// order, a repeated one included, so that a registration can be checked step by step.
struct TRegistrationCall
{
    quint64 Sequence = 0;  // process-wide order of the call, over both registries
    QString Operation;  // "RegisterInterface", "RegisterXSClass", ...
    QString Type;  // the identifier of the interface or type
    QStringList Arguments;

    // The sequence number orders calls; it is not part of what was asked for.
    bool operator==(const TRegistrationCall& Other) const
    {
        return Operation == Other.Operation && Type == Other.Type && Arguments == Other.Arguments;
    }
};

// The next sequence number of a registration call.
quint64 NextRegistrationSequence();
