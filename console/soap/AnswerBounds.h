#pragma once
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapOperation.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// Every text that the server answers an operation with (its result, its var and out texts, the
// items of a string array together) has one bound, which the operation table names for the
// operation (LumerixController.ops, "bound kName"): the proxy checks the answer against it as the
// call returns, before the caller reads, compares, stores or shows any of it. A text past its
// bound fails the call with ESoapError, whose message names the operation and the parameter
// ("Odpověď serveru na RequestConnect, parametr Password: text má 13 631 488 znaků, nejvýše smí
// mít 255."); the caller tells it as any other failed call, so nothing of it is stored or shown.
// The texts are counted while the answer arrives too, by the parse that converts it (AnswerParse),
// so that an answer far past its bound is refused before it is received whole or converted. A text that is only a reason or
// a message beside a Boolean result (kReasonAnswer) never fails its answer: it is cut.
//
// The bounds follow from what the text can be used for: a name that goes back to the server or
// becomes a settings key, a password that the secrets keep, a server's folder, a line that is
// shown, a document, a list. The entries of a list are bounded again where a page reads them
// (ServerLists.h counts them, AnswerFields.h checks the names among their fields), so that one
// bad entry is left out alone.
struct TAnswerTextBound
{
    qsizetype MaxLength;  // characters of each text; of all the items of a string array together
    bool Name;  // the text is a name: a character that UnnameableCharAt finds is refused too
    // The text is only a reason or a message beside a result that decides (a Boolean): a longer
    // one is cut to MaxLength for what is shown and logged, with a note of its length, and the
    // answer stands. While it arrives it is refused only past kMaxReasonReceived.
    bool Reason = false;
};

// The longest name that the console sends back or keeps as a settings key, in characters: the
// settings keep names as keys of at most 255 characters, and a file system names a file with 255.
inline constexpr qsizetype kMaxAnswerNameLength = 255;
// The longest folder of the server that the console sends back: the longest path Linux takes.
inline constexpr qsizetype kMaxAnswerPathLength = 4096;

// A name that a later call sends back or that is kept (an application's database, a proxy).
inline constexpr TAnswerTextBound kNameAnswer {kMaxAnswerNameLength, true};
// A password that a saved connection keeps: the connection dialog takes 10 characters; 255 keep
// the secrets file of the most saved connections (kMaxSavedConnections) far within what it reads
// back.
inline constexpr TAnswerTextBound kPasswordAnswer {255, false};
// A folder of the server that a later call sends back.
inline constexpr TAnswerTextBound kPathAnswer {kMaxAnswerPathLength, true};
// A line that the console shows or uses whole (a label, a message, a login's challenge): the
// most that a line is drawn of (kMaxDrawnText).
inline constexpr TAnswerTextBound kLineAnswer {4096, false};
// A server's reason or message beside a Boolean result (why a part was refused, what a test
// found): shown and logged as a line, cut there, never failing its answer.
inline constexpr TAnswerTextBound kReasonAnswer {4096, false, true};
// The most of a reason text that is received, in characters: far past any real one (a line), and
// small enough that receiving and converting it costs little.
inline constexpr qsizetype kMaxReasonReceived = qsizetype(1) << 20;
// A document read at every tick of the one-second timer (the server's statistics, an
// application's archive state, a plug-in's information): a real one holds a few kilobytes.
inline constexpr TAnswerTextBound kPolledDocumentAnswer {qsizetype(1) << 20, false};
// A document read once per action (settings, configurations, a project's statistics, the
// server's log and version list): a real one holds tens of kilobytes; at the bound it is read
// and decoded in about a second.
inline constexpr TAnswerTextBound kDocumentAnswer {qsizetype(16) << 20, false};
// A list read at every tick (the connected clients, the plug-ins, the projects with their log
// lines): at the bound of its items (ServerLists.h) a real one holds a few megabytes.
inline constexpr TAnswerTextBound kPolledListAnswer {qsizetype(16) << 20, false};
// Any other list (users, groups, databases, applications, devices, folders, tables, the portable
// download list): at the bound of its items a real one holds a few megabytes.
inline constexpr TAnswerTextBound kListAnswer {qsizetype(32) << 20, false};

// The most of a fault's text that a message shows and the log keeps, in characters: a longer
// text is cut there, and the message says how long it was. The fault's code is kept to a name.
inline constexpr qsizetype kMaxFaultTextLength = 4096;
inline constexpr qsizetype kMaxFaultCodeLength = kMaxAnswerNameLength;

// Runs Call, the call of Operation with Args, and checks its answer: a fault whose text or code
// is longer than its bound is thrown again cut to it (ESoapFault), and each text of the answer
// (the result and the var and out arguments in Args) is checked against Bound (none: the
// operation answers no text); a reason text (Bound->Reason) past it is cut in Args and the result.
// Returns what Call returned.
TSoapValue CheckedAnswer(const TSoapOperation& Operation, const TAnswerTextBound* Bound,
    TSoapArgs& Args, const std::function<TSoapValue()>& Call);

// The most of a fault's texts together that is received, in characters: far past any real one
// (what is shown and logged is cut at kMaxFaultTextLength), and small enough that receiving and
// converting it costs little. A longer one refuses the answer while it arrives.
inline constexpr qsizetype kMaxFaultReceived = qsizetype(1) << 20;

// The most bytes of an answer to Operation whose texts have Bound (none: it answers no text),
// derived from the bound of its texts: the envelope and its other values within 64 KiB, and each
// text within 8 bytes a character, which takes any character written as an entity or a
// character reference without leading zeros. An answer with a string array or bytes keeps the
// transport's bound (a string array's items are not bounded by its characters), and so does a
// fault's answer, whose bound follows from kMaxFaultReceived alike. The bytes are those of an
// answer in single bytes or UTF-8: its parse takes twice as many in UTF-16 (TSoapTextBounds).
qsizetype AnswerByteBound(const TSoapOperation& Operation, const TAnswerTextBound* Bound);

// The bounds of an answer to Operation whose texts have Bound (none: it answers no text), each
// derived from the bound of its texts, so that an answer past any of them costs its parse no more
// than one at its texts' bound: each field within Bound (a reason text within
// kMaxReasonReceived), a fault's texts within kMaxFaultReceived; all its characters within its
// texts' and 64 Ki more for the rest (1 Ki for each value that is no text); its elements,
// references' copies included, within 1 024 and one for each 128 characters of its texts; the
// names of its tags within 16 characters an element; its bytes within AnswerByteBound. An answer
// with bytes has no bound of all its characters: its bytes' bound is the transport's.
TSoapTextBounds AnswerTextBounds(const TSoapOperation& Operation, const TAnswerTextBound* Bound);

// The parse of an answer to Operation whose texts have Bound (none: it answers no text), which
// converts the answer while its pieces arrive and refuses it at the first character, element or
// byte past a bound of AnswerTextBounds, and when its references are followed: an answer far past
// its bound in any shape costs no more than one at it. The check after conversion (CheckedAnswer)
// stays.
std::shared_ptr<TSoapAnswerParse> AnswerParse(
    const TSoapOperation& Operation, const TAnswerTextBound* Bound);

// Throws the failure of an answer to Operation that its parse refused: an ESoapError that names
// the operation and the field ("Odpověď serveru na GetStatistics, výsledek: text má více znaků,
// než smí mít (nejvýše 1 048 576)."), or the bound of the whole answer that it broke ("Odpověď
// serveru na GetStatistics má více prvků, než smí mít (nejvýše 9 216).").
[[noreturn]] void ThrowAnswerRefused(const TSoapOperation& Operation, const TSoapRefusal& Refusal);

// Throws ESoapError when Value, a text of the answer to Operation (Where: "výsledek" or
// "parametr Password"), breaks Bound. Other types of values are not looked at.
void CheckAnswerText(const QString& Operation, const QString& Where, const TSoapValue& Value,
    const TAnswerTextBound& Bound);
