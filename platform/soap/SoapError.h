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

// A SOAP fault that the peer returned (with any HTTP status). FaultString is the peer's own text,
// possibly empty. The message names the operation whose call the fault answers, when Operation is
// given, in a Czech sentence that the peer's text follows as its words ("Server při volání X
// ohlásil chybu: " and the text); a fault without a text is told by its code. Without an
// operation (a fault that a server's own code raises) the message is the fault string.
class ESoapFault : public ESoapError
{
public:
    ESoapFault(QString FaultCode, QString FaultString, const QString& Operation = QString());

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
    // tkRefused: the answer's watch refused it while it arrived (TCurlTransportOptions::Watch).
    enum TKind { tkConnect, tkTimeout, tkBroken, tkTooLarge, tkRefused, tkDropped, tkOther };

    ESoapTransportError(TKind Kind, QString Message);

    TKind Kind() const { return FKind; }

private:
    TKind FKind;
};

// A call whose caller stopped waiting for it: the work it belonged to was dropped (a page the user
// left while it loaded). Its answer, whenever it comes, is not read; the calls the same work makes
// afterwards fail at once with it. Nothing is told of it beyond the log.
class ECallDropped : public ESoapTransportError
{
public:
    ECallDropped();
};
