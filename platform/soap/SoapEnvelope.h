#pragma once
#include "platform/soap/SoapOperation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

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
// parameter or result, a DTD, malformed XML, text that is not what its encoding writes (a lone
// half of a surrogate pair included), an encoding the reader does not read (SoapEncoding.h), too
// deep nesting, too many elements, too long a tag or references that expand the message too far
// are errors (ESoapError). Reading takes time and memory linear in the size of the message, and
// may go on as the message arrives (TSoapAnswerParse), which reads it the same in any pieces.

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
    // The longest piece of markup (a tag with its attributes, a comment, an instruction), in
    // bytes: far past any real one, so that no piece the parse has to hold whole grows without end.
    qsizetype MaxMarkupBytes = qsizetype(4) << 20;
};

// Bounds on the text of an answer, checked on the characters that its parse produces, as it
// produces them (TSoapAnswerParse), so that an answer past one costs the parse no more than one
// at it. Characters are UTF-16 units; a negative bound is none.
struct TSoapTextBounds
{
    // Each field: a child of the body's entry (a result, a var or an out value) with everything
    // below it, so the items of a string array together, and each later element of the body (the
    // target of a reference) alike. Its character data and the values of its kept attributes (id,
    // href, ref) count.
    qsizetype Field = -1;
    // The texts of a fault (the body's entry is a Fault) together.
    qsizetype Fault = -1;
    // All the characters of the answer but a fault's texts: those of every field, and those
    // outside every field (in the envelope, its header and the body itself, and their kept
    // attributes).
    qsizetype Text = -1;
    // The elements that the parse builds: those of the answer as they arrive, and the copies that
    // following its references makes (counted when the answer ends).
    qsizetype Elements = -1;
    // The characters of the names that the answer's tags give, each element's and each of its
    // attributes' as written, at every tag (the XML parser keeps every new one), and of each new
    // namespace that its elements are in.
    qsizetype Names = -1;
    // The bytes of the answer in single bytes or UTF-8; of a fault's answer once its entry shows
    // it to be one. An answer in UTF-16 may have twice as many, in UTF-32 four times as many: no
    // character takes more than that many times its UTF-8 bytes.
    qsizetype Bytes = -1;
    qsizetype FaultBytes = -1;
};

// Why an answer's parse refused it: which bound it broke, where.
struct TSoapRefusal
{
    enum TKind { rkField, rkFault, rkBytes, rkText, rkElements, rkNames };
    TKind Kind = rkField;
    QString Field;  // the local name of the field's element (rkField)
    qsizetype Bound = 0;  // as it applied: rkBytes in the bytes of the answer's encoding
};

// The parse of a message that takes its bytes in pieces as they arrive and converts them at
// once: their encoding is decoded (what a piece cuts waits for the next), entities and character
// references replaced, line ends made line feeds and the elements put together (the same reading
// as ReadSoapBodyEntry, which is this parse given the whole message), so that any pieces of a
// message read as the whole message does. Each bound of Bounds is checked on the characters as
// they are produced, so that a message is refused at the first character past a bound, before
// more of it is received; following its references (at Finish) is bounded alike. One message,
// one thread.
class TSoapAnswerParse
{
public:
    explicit TSoapAnswerParse(const TSoapReadLimits& Limits = {}, const TSoapTextBounds& Bounds = {});
    ~TSoapAnswerParse();
    TSoapAnswerParse(const TSoapAnswerParse&) = delete;
    TSoapAnswerParse& operator=(const TSoapAnswerParse&) = delete;

    // Parses the next piece of the message. False: the parse has ended before the message did and
    // needs no more of it, as the message broke a bound (Refusal) or is no SOAP envelope (Finish
    // throws why).
    bool Feed(QByteArrayView Piece);
    // The bound that the message broke; none while it keeps to them.
    const std::optional<TSoapRefusal>& Refusal() const;
    // What the parse holds of the message, in bytes: the blocks of its texts, its elements (those
    // of the message and the copies that following its references made, each at an element's
    // size; their kept attributes count among the texts' characters), its names and namespaces,
    // and its room for decoded bytes.
    // Its own account, to compare what messages cost it; the XML parser's own buffers are not in
    // it (a piece of markup at most, TSoapReadLimits::MaxMarkupBytes, and the names that
    // TSoapTextBounds::Names bounds).
    qint64 HeldBytes() const;
    // Ends the message and returns the first entry of its body, with references replaced by their
    // targets. Throws ESoapError when the message is no SOAP envelope, breaks a limit or was
    // refused, or when following its references breaks a bound (Refusal says which). Once only.
    TSoapElement Finish();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The first entry of the message body, with references replaced by their targets.
// Throws ESoapError when the text is no SOAP envelope or breaks a limit.
TSoapElement ReadSoapBodyEntry(QByteArray Xml, const TSoapReadLimits& Limits = {});

// Throws ESoapFault when Entry is a SOAP fault (1.1 or 1.2); its message names Operation, the
// operation whose call the fault answers, when given (see ESoapFault).
void ThrowIfSoapFault(const TSoapElement& Entry, const QString& Operation = QString());

// Reads the response of Operation: replaces the var and out arguments of Args and returns the
// result (a void value for a procedure). Args holds one value per parameter. Throws ESoapFault for
// a fault and ESoapError for a malformed response.
TSoapValue ReadSoapResponse(QByteArray Xml, const TSoapOperation& Operation, TSoapArgs& Args,
    const TSoapReadLimits& Limits = {});
// The same of a response whose body's entry has been read already.
TSoapValue ReadSoapResponse(const TSoapElement& Entry, const TSoapOperation& Operation, TSoapArgs& Args);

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
