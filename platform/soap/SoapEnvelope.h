#pragma once
#include "platform/soap/SoapOperation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// SOAP 1.1 envelopes in RPC style with section-5 encoding.
//
// Writing: the body element is the operation's name in the interface namespace, with one child
// per input parameter named as the parameter and typed with xsi:type; a response holds the
// result as "return" and one child per var and out parameter. Text is UTF-8; a character that
// XML 1.0 cannot carry (a control character other than tab, line feed and carriage return, or a
// lone surrogate) is refused with ESoapError, and carriage returns are written as "&#13;" so that
// they survive the reader's line-end normalisation.
//
// Reading is liberal in form: elements are matched by local name without regard to case and
// namespace prefix, xsi:type is ignored, href/id (and SOAP 1.2 ref) references are followed,
// xsi:nil gives the type's zero value, and a fault is recognised whatever the HTTP status was.
// It is strict in content: a value that does not parse as its declared type, a missing
// parameter or result, a DTD, malformed XML or UTF-8, too deep nesting, too many elements or
// references that expand the message too far are errors (ESoapError). Reading takes time and
// memory linear in the size of the message.

// One element of a received message. Content points into the received text, which every element
// read from the message keeps alive.
struct TSoapElement
{
    QString Name;  // local name
    QString NamespaceUri;
    QByteArrayView Content;  // character content in UTF-8; empty for an element with child elements
    QList<TSoapElement> Children;
    QString Id;  // "id" attribute
    QString Href;  // target of an "href" or "ref" attribute, without "#"
    bool Nil = false;
    std::shared_ptr<const void> Message;  // owns the text that Content points into

    // The character content as text.
    QString Text() const { return QString::fromUtf8(Content); }
    // The first child of that local name, compared without regard to case; null when absent.
    const TSoapElement* Child(QStringView ChildName) const;
};

// Bounds on what a peer may send.
struct TSoapReadLimits
{
    qsizetype MaxBytes = qsizetype(256) << 20;
    int MaxDepth = 64;
    qsizetype MaxElements = 4000000;  // counted after references are followed
    // References may bring in at most this many times the elements of the message (and 1024
    // more) and this many times its bytes as text (and 1 MiB more).
    int MaxExpansion = 4;
};

// The first entry of the message body, with references replaced by their targets.
// Throws ESoapError when the text is no SOAP envelope or breaks a limit. The text is parsed in
// place when the caller hands over the only reference to it, else it is copied once.
TSoapElement ReadSoapBodyEntry(QByteArray Xml, const TSoapReadLimits& Limits = {});

// Throws ESoapFault when Entry is a SOAP fault (1.1 or 1.2); its message names Operation, the
// operation whose call the fault answers, when given (see ESoapFault).
void ThrowIfSoapFault(const TSoapElement& Entry, const QString& Operation = QString());

// Reads the response of Operation: replaces the var and out arguments of Args and returns the
// result (a void value for a procedure). Args holds one value per parameter. Throws ESoapFault for
// a fault and ESoapError for a malformed response.
TSoapValue ReadSoapResponse(QByteArray Xml, const TSoapOperation& Operation, TSoapArgs& Args,
    const TSoapReadLimits& Limits = {});

// The arguments of a request entry: inputs read from the entry, outputs set to their zero value.
// Throws ESoapError when an input is missing or does not parse.
TSoapArgs ReadSoapArguments(const TSoapElement& Entry, const TSoapOperation& Operation);

// Message texts. Args must hold one value of the declared type per parameter (ESoapError
// otherwise); a request carries the inputs, a response the result and the var and out values.
QByteArray WriteSoapRequest(
    const QString& Namespace, const TSoapOperation& Operation, const TSoapArgs& Args);
QByteArray WriteSoapResponse(const QString& Namespace, const TSoapOperation& Operation,
    const TSoapArgs& Args, const TSoapValue& Result);
QByteArray WriteSoapFault(const QString& FaultCode, const QString& FaultString);
