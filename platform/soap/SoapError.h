#pragma once
#include "foundation/Exception.h"

#include <QString>

// The failures of a SOAP call. Every one carries a text that the console shows as it stands:
// a server's fault text, or a readable description of an HTTP or transport failure.
class ESoapError : public Exception
{
public:
    explicit ESoapError(const QString& Message);
};

// A SOAP fault that the peer returned (with any HTTP status). The message is the fault string.
class ESoapFault : public ESoapError
{
public:
    ESoapFault(QString FaultCode, QString FaultString);

    const QString& FaultCode() const { return FFaultCode; }
    const QString& FaultString() const { return FFaultString; }

private:
    QString FFaultCode;
    QString FFaultString;
};

// An HTTP status other than 200 without a SOAP fault in the body.
class ESoapHttpError : public ESoapError
{
public:
    ESoapHttpError(int StatusCode, QString Message);

    int StatusCode() const { return FStatusCode; }

private:
    int FStatusCode;
};

// The connection could not be made, broke, or did not answer in time.
class ESoapTransportError : public ESoapError
{
public:
    enum TKind { tkConnect, tkTimeout, tkBroken, tkTooLarge, tkOther };

    ESoapTransportError(TKind Kind, QString Message);

    TKind Kind() const { return FKind; }

private:
    TKind FKind;
};
