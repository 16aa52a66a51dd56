/*
 * Tests for the SOAP envelope writer and reader. Round-trip tests write a request or response from
 * an operation description and an argument list, then read it back with ReadSoapBodyEntry,
 * ReadSoapArguments or ReadSoapResponse and compare the values one by one. Hand-built envelopes
 * check that the reader accepts many forms, turns faults into ESoapFault, and refuses malformed,
 * too deep, too large or reference-expanding input with an ESoapError whose message holds an
 * expected fragment. The last two tests feed answers piece by piece through RefusedAt into
 * TSoapAnswerParse, checking that bounds are enforced while bytes arrive and that piece size never
 * changes what is read.
 */
#include "platform/soap/SoapEnvelope.h"

#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The ordinal 2 used by EverythingArgs is the last index of this three-name table, so the highest
// valid value is exercised.
const char* const kStateNames[] = {"ssStopped", "ssRun", "ssError"};
// The State parameter points at this info, which ties the wire type name to the name table the
// enum value is written with.
const TSoapEnumInfo kStateInfo {"TServerState", kStateNames};

// One parameter of every kind and wire type.
const TSoapParamInfo kEnvelopeParams[] = {
    {"Text", pkConst, stString, nullptr, "string"},
    {"Flag", pkValue, stBoolean, nullptr, "Boolean"},
    {"Small", pkConst, stSmallInt, nullptr, "SmallInt"},
    {"Port", pkConst, stWord, nullptr, "Word"},
    {"Count", pkVar, stInteger, nullptr, "Integer"},
    {"Crc", pkConst, stCardinal, nullptr, "Cardinal"},
    {"Size", pkConst, stInt64, nullptr, "Int64"},
    {"Handle", pkConst, stUInt64, nullptr, "THandle"},
    {"Stamp", pkConst, stDateTime, nullptr, "TDateTime"},
    {"Clock", pkConst, stTime, nullptr, "TTime"},
    {"State", pkConst, stEnum, &kStateInfo, "TServerState"},
    {"Data", pkConst, stBytes, nullptr, "array of bytes"},
    {"Names", pkConst, stStringArray, nullptr, "array of strings"},
    {"Err", pkOut, stString, nullptr, "string"},
};
// The parameter order is the order of EverythingArgs, and the tests index both arrays with the
// same Index, so a new parameter must be added to both at the same position.
const TSoapOperation kEverything {
    "Everything", kEnvelopeParams, stStringArray, nullptr, "array of strings"};

// Pair has one const, one var and one out parameter. Most reader tests build their three arguments
// in this order: Name, Count, Err. Its result is a Word, which is why a returned 70000 is refused
// below.
const TSoapParamInfo kPairParams[] = {
    {"Name", pkConst, stString, nullptr, "string"},
    {"Count", pkVar, stInteger, nullptr, "Integer"},
    {"Err", pkOut, stString, nullptr, "string"},
};
const TSoapOperation kPair {"Pair", kPairParams, stWord, nullptr, "Word"};

// The first test checks that the body entry comes back in this namespace.
const QString kNamespace = QStringLiteral("urn:I_lxManager-LumerixController");

// One string mixes the XML-special characters, CR, LF and tab, a non-ASCII letter and a character
// outside the BMP (a surrogate pair in QString). Every escaping and encoding path is therefore
// crossed by a single value.
QString Awkward()
{
    return QStringLiteral("<&\"'>\r\n\t ž") + QString::fromUcs4(U"\U0001F600");
}

// One value per kEnvelopeParams entry, in the same order, using range extremes such as the maximum
// Word, Cardinal and UInt64 and negative signed values. The out parameter Err gets an empty
// string, which the reader is expected to hand back for a slot that is never sent.
TSoapArgs EverythingArgs()
{
    return {
        TSoapValue::String(Awkward()),
        TSoapValue::Boolean(true),
        TSoapValue::SmallInt(-2),
        TSoapValue::Word(65535),
        TSoapValue::Integer(-7),
        TSoapValue::Cardinal(4294967295u),
        TSoapValue::Int64(-9000000000LL),
        TSoapValue::UInt64(18446744073709551615ULL),
        TSoapValue::DateTime(TDateTime(45292.5)),
        TSoapValue::Time(TDateTime(0.25)),
        TSoapValue::Enum(kStateInfo, 2),
        TSoapValue::Bytes(QByteArray("\x00\x01\xfe\xff", 4)),
        TSoapValue::Strings({Awkward(), QString(), QStringLiteral("b")}),
        TSoapValue::String(QString()),
    };
}

TEST(SoapEnvelope, RequestCarriesEveryInputOfEveryType)
{
    const TSoapArgs Args = EverythingArgs();
    const QByteArray Xml = WriteSoapRequest(kNamespace, kEverything, Args);
    const TSoapElement Entry = ReadSoapBodyEntry(Xml);
    EXPECT_EQ(Entry.Name, QStringLiteral("Everything"));
    EXPECT_EQ(Entry.NamespaceUri, kNamespace);
    EXPECT_EQ(Entry.Child(u"Err"), nullptr);  // out parameters are not sent
    // The reader returns a slot for every parameter, out parameters included. Index 13 compares
    // equal only because that slot comes back as the same empty string EverythingArgs put there.
    const TSoapArgs Read = ReadSoapArguments(Entry, kEverything);
    ASSERT_EQ(Read.size(), Args.size());
    for (size_t Index = 0; Index < Args.size(); ++Index) {
        // Index i of Args matches kEnvelopeParams[i], so the trace names the parameter whose value
        // differs.
        SCOPED_TRACE(kEnvelopeParams[Index].Name);
        EXPECT_EQ(Read[Index], Args[Index]);
    }
}

TEST(SoapEnvelope, ResponseCarriesResultAndVarAndOutValues)
{
    TSoapArgs Sent = EverythingArgs();
    // Index 4 is the var parameter Count and index 13 the out parameter Err. Giving them values
    // that differ from EverythingArgs shows they really travel in the response.
    Sent[4] = TSoapValue::Integer(2147483647);
    Sent[13] = TSoapValue::String(Awkward());
    const TSoapValue Result = TSoapValue::Strings({QStringLiteral("x"), Awkward()});
    const QByteArray Xml = WriteSoapResponse(kNamespace, kEverything, Sent, Result);

    // Received starts with other var and out values, so the checks below prove that
    // ReadSoapResponse overwrote them rather than left them untouched.
    TSoapArgs Received = EverythingArgs();
    Received[4] = TSoapValue::Integer(0);
    Received[13] = TSoapValue::String(QString());
    // ReadSoapResponse returns the result and writes var and out values back into the argument
    // list it is given.
    EXPECT_EQ(ReadSoapResponse(Xml, kEverything, Received), Result);
    EXPECT_EQ(Received[4], Sent[4]);
    EXPECT_EQ(Received[13], Sent[13]);
}

TEST(SoapEnvelope, WriterRefusesCharactersThatXmlCannotCarry)
{
    // A C0 control, a lone high surrogate, a lone low surrogate before plain text, and the
    // noncharacter U+FFFE: none of them is allowed by the XML 1.0 Char production.
    const QString Cases[] = {
        QStringLiteral("a\x01"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)) + QStringLiteral("x"),
        QString(QChar(0xFFFE)),
    };
    for (const QString& Text : Cases) {
        SCOPED_TRACE(Text.toUtf8().toHex().toStdString());
        TSoapArgs Args
            = {TSoapValue::String(Text), TSoapValue::Integer(0), TSoapValue::String(QString())};
        try {
            WriteSoapRequest(kNamespace, kPair, Args);
            ADD_FAILURE() << "written";
        } catch (const ESoapError& Error) {
            // The message must begin with the prefix that names the parameter, so the error says
            // which argument held the character.
            EXPECT_TRUE(Error.Message().startsWith(QStringLiteral("Parametr Name:")))
                << Error.what();
        }
    }
}

// The content of the element Name of the request Pair written with Name set to Text.
QByteArray WrittenName(const QString& Text)
{
    // Count and Err hold placeholder values here; only Name's written form is examined.
    const TSoapArgs Args
        = {TSoapValue::String(Text), TSoapValue::Integer(0), TSoapValue::String(QString())};
    const QByteArray Xml = WriteSoapRequest(kNamespace, kPair, Args);
    // The search depends on the writer emitting exactly this start tag, attribute included.
    const QByteArray Open = "<Name xsi:type=\"xsd:string\">";
    const qsizetype From = Xml.indexOf(Open) + Open.size();
    // The span ends at the first close tag after the content. Since '<' in the content is always
    // escaped, "</Name>" cannot appear inside it.
    return Xml.mid(From, Xml.indexOf("</Name>", From) - From);
}

// Long plain runs are written in blocks and everything else unit by unit: each character that
// needs care is written exactly so wherever it falls among plain ones (inside a block, on its
// edges, a surrogate pair across one, in a text longer than the writer's buffer), and one that
// XML cannot carry is refused there too.
TEST(SoapEnvelope, WriterEscapesAtEveryPlaceInLongText)
{
    struct Piece
    {
        QString Text;
        QByteArray Written;  // empty: refused
    };
    // Four markup characters become entity references. CR becomes a character reference so that
    // XML line-end normalisation cannot turn it into LF on reading. Tab, LF, apostrophe and DEL
    // pass through unchanged, non-ASCII characters are written as their UTF-8 bytes, and U+001F
    // and a lone surrogate are refused.
    const Piece Pieces[] = {
        {QStringLiteral("&"), "&amp;"},
        {QStringLiteral("<"), "&lt;"},
        {QStringLiteral(">"), "&gt;"},
        {QStringLiteral("\""), "&quot;"},
        {QStringLiteral("\r"), "&#13;"},
        {QStringLiteral("\t\n'\x7f"), "\t\n'\x7f"},
        {QStringLiteral("ž"), "\xc5\xbe"},
        {QString::fromUcs4(U"\U0001F600"), "\xf0\x9f\x98\x80"},
        {QStringLiteral("\x1f"), {}},
        {QString(QChar(0xD800)), {}},
    };
    // Only ASCII characters that need no escaping, 33 of them, so toLatin1 of any run of them
    // equals its written bytes.
    const QString Plain = QStringLiteral("AZaz09+/= ~!#$%()*,-.:;?@[]^_`{|}");
    for (const Piece& Each : Pieces) {
        // The lead lengths sit at and around 32, 64 and 4096, so the special unit falls just
        // before, on and just after each of those offsets.
        for (const qsizetype Before : {0, 1, 30, 31, 32, 33, 63, 64, 65, 4095, 4100}) {
            SCOPED_TRACE(
                Each.Text.toUtf8().toHex().toStdString() + " after " + std::to_string(Before));
            QString Lead;
            // Plain is repeated until long enough and then cut. For Before 65: 33, then 66
            // characters, truncated to 65.
            while (Lead.size() < Before)
                Lead += Plain;
            Lead.truncate(Before);
            const QString Tail = Plain + Plain;
            // The piece appears twice, 66 plain characters apart, and the lead is repeated at the
            // end, so the unit is also tested near the end of the text.
            const QString Text = Lead + Each.Text + Tail + Each.Text + Lead;
            // An empty Written marks a refused unit: the whole write must throw wherever the unit
            // falls.
            if (Each.Written.isEmpty()) {
                EXPECT_THROW(WrittenName(Text), ESoapError);
                continue;
            }
            const QByteArray Expected
                = Lead.toLatin1() + Each.Written + Tail.toLatin1() + Each.Written + Lead.toLatin1();
            EXPECT_EQ(WrittenName(Text), Expected);
        }
    }
}

TEST(SoapEnvelope, WriterRefusesArgumentsOfTheWrongType)
{
    // An Integer where Name expects a string is refused, and so is one argument for three
    // parameters.
    TSoapArgs WrongType
        = {TSoapValue::Integer(1), TSoapValue::Integer(0), TSoapValue::String(QString())};
    EXPECT_THROW(WriteSoapRequest(kNamespace, kPair, WrongType), ESoapError);
    TSoapArgs TooFew = {TSoapValue::String(QString())};
    EXPECT_THROW(WriteSoapRequest(kNamespace, kPair, TooFew), ESoapError);
}

QByteArray Envelope(const char* Body)
{
    // A SOAP 1.1 envelope that declares the xsi prefix, so bodies may use xsi attributes without
    // declaring it. Its non-empty Header has to be skipped by the reader.
    return QByteArray("<?xml version=\"1.0\"?>"
                      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                      "<soap:Header><x/></soap:Header><soap:Body>")
        + Body + "</soap:Body></soap:Envelope>";
}

// What reading Body must yield: the Word result, the var Count and the out Err text.
struct LiberalCase
{
    const char* What;
    const char* Body;
    quint16 Result;
    qint32 Count;
    const char* Err;
};

TEST(SoapEnvelope, ReaderIsLiberalInForm)
{
    // Cases covering names in another case, any order, an ignored xsi:type, a result under another
    // name, multiRef chains (id 3 refers on to id 4), nil values, comments and CDATA. A nil
    // element reads as zero or empty even when it has text, as Err with "x" shows.
    const LiberalCase Cases[] = {
        {"plain",
            "<m:PairResponse "
            "xmlns:m=\"urn:x\"><return>7</return><Count>3</Count><Err>e</Err></m:PairResponse>",
            7, 3, "e"},
        {"names in another case, other order, xsi:type ignored",
            "<PairResponse><err xsi:type=\"xsd:int\">e</err><COUNT>3</COUNT><RETURN "
            "xsi:type=\"q:nonsense\">7</RETURN></PairResponse>",
            7, 3, "e"},
        {"result under another name", "<R><Count>3</Count><Result>7</Result><Err>e</Err></R>", 7, 3,
            "e"},
        {"references to multiRef elements",
            "<R><return href=\"#1\"/><Count href=\"#2\"/><Err href=\"#3\"/></R>"
            "<multiRef id=\"2\">3</multiRef><multiRef id=\"1\" "
            "xsi:type=\"xsd:unsignedShort\">7</multiRef>"
            "<multiRef id=\"3\" href=\"#4\"/><multiRef id=\"4\">e</multiRef>",
            7, 3, "e"},
        {"nil values",
            "<R><return xsi:nil=\"true\"/><Count xsi:nil=\"1\"/><Err xsi:nil=\"true\">x</Err></R>",
            0, 0, ""},
        {"comments and CDATA",
            "<R><!-- c "
            "--><return>7</return><Count><![CDATA[3]]></Count><Err>&lt;<![CDATA[&]]></Err></R>",
            7, 3, "<&"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The arguments start at -1 and "?" so each check proves the reader replaced them. In the
        // nil case this means the 0 and "" come from the reader.
        TSoapArgs Args = {TSoapValue::String(QString()), TSoapValue::Integer(-1),
            TSoapValue::String(QStringLiteral("?"))};
        try {
            // Any ESoapError is turned into a test failure naming its message instead of aborting
            // the loop.
            EXPECT_EQ(ReadSoapResponse(Envelope(Case.Body), kPair, Args).AsWord(), Case.Result);
            EXPECT_EQ(Args[1].AsInteger(), Case.Count);
            EXPECT_EQ(Args[2].AsString(), QString::fromUtf8(Case.Err));
        } catch (const ESoapError& Error) {
            ADD_FAILURE() << Error.what();
        }
    }
}

// A fault is told in a sentence that names the operation, the server's own text following it; a
// fault without a text is told by its code.
TEST(SoapEnvelope, FaultBecomesExceptionWithItsText)
{
    struct FaultCase
    {
        QByteArray Xml;
        const char* Code;
        const char* Text;  // the server's own
        const char* Message;
    };
    // The first case is written by WriteSoapFault, so the writer's escaping of <, & and quotes is
    // checked by reading it back. The second shows the faultstring trimmed of blanks and detail
    // ignored. The third uses the SOAP 1.2 Code/Value and Reason/Text shape. The last two have a
    // code only and neither code nor text.
    const FaultCase Cases[] = {
        {WriteSoapFault(
             QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Uživatel <neexistuje> & \"x\"")),
            "SOAP-ENV:Server", "Uživatel <neexistuje> & \"x\"",
            "Server při volání Pair ohlásil chybu: Uživatel <neexistuje> & \"x\""},
        {Envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring> Chyba </faultstring>"
                  "<detail><x>1</x></detail></soap:Fault>"),
            "soap:Client", "Chyba", "Server při volání Pair ohlásil chybu: Chyba"},
        {Envelope(
             "<env:Fault "
             "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Code><env:Value>env:Sender"
             "</env:Value></env:Code><env:Reason><env:Text "
             "xml:lang=\"cs\">Špatně</env:Text></env:Reason></env:Fault>"),
            "env:Sender", "Špatně", "Server při volání Pair ohlásil chybu: Špatně"},
        {Envelope("<Fault><faultcode>SOAP-ENV:Server</faultcode></Fault>"), "SOAP-ENV:Server", "",
            "Server při volání Pair ohlásil chybu bez popisu (kód SOAP-ENV:Server)."},
        {Envelope("<Fault><faultstring/></Fault>"), "", "",
            "Server při volání Pair ohlásil chybu bez popisu."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        TSoapArgs Args = {
            TSoapValue::String(QString()), TSoapValue::Integer(0), TSoapValue::String(QString())};
        try {
            ReadSoapResponse(Case.Xml, kPair, Args);
            ADD_FAILURE() << "no fault";
        } catch (const ESoapFault& Fault) {
            EXPECT_EQ(Fault.FaultCode(), QString::fromUtf8(Case.Code));
            EXPECT_EQ(Fault.FaultString(), QString::fromUtf8(Case.Text));
            EXPECT_EQ(Fault.Message(), QString::fromUtf8(Case.Message));
        }
    }
}

TEST(SoapEnvelope, MalformedResponsesAreErrorsNotCrashes)
{
    // One hundred nested a elements, never closed. The depth check must fire before the missing
    // end is noticed.
    QByteArray Deep = "<R>";
    for (int Level = 0; Level < 100; ++Level)
        Deep += "<a>";
    // The reader has to follow this chain of references to find the result.
    QByteArray FanOut = "<R><return href=\"#n0\"/><Count>1</Count><Err/></R>";
    // Each level refers to the next one four times: 4^30 elements once followed.
    for (int Level = 0; Level < 30; ++Level)
        FanOut += QByteArray("<m id=\"n%1\"><a href=\"#n%2\"/><a href=\"#n%2\"/><a "
                             "href=\"#n%2\"/><a href=\"#n%2\"/></m>")
                      .replace("%1", QByteArray::number(Level))
                      .replace("%2", QByteArray::number(Level + 1));
    // The chain ends at n30 with plain text.
    FanOut += "<m id=\"n30\">x</m>";
    // Each Expected is a fragment of the reader's message, checked with contains so the rest of
    // the wording may change.
    const struct
    {
        const char* What;
        QByteArray Xml;
        const char* Expected;  // a part of the message
    } Cases[] = {
        {"empty", QByteArray(), "prázdná"},
        {"not XML", "HTTP/1.1 garbage", "chybný zápis XML"},
        {"cut off", Envelope("<R><return>7</return>").left(90), "neúplná"},
        {"wrong root", "<html><body>Error</body></html>", "Envelope"},
        {"no body", "<Envelope><Header/></Envelope>", "Body"},
        {"empty body", Envelope(""), "Body"},
        {"DTD", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><Envelope><Body><R>&a;</R></Body></Envelope>",
            "DTD"},
        {"missing result", Envelope("<R><Count>1</Count><Err/></R>"), "výsledek"},
        {"missing out", Envelope("<R><return>1</return><Count>1</Count></R>"), "Err"},
        {"bad value", Envelope("<R><return>70000</return><Count>1</Count><Err/></R>"), "Word"},
        {"nested scalar", Envelope("<R><return><a>1</a></return><Count>1</Count><Err/></R>"),
            "vnořené"},
        {"too deep", Envelope(Deep.constData()), "hluboké"},
        {"dangling reference", Envelope("<R><return href=\"#9\"/><Count>1</Count><Err/></R>"),
            "#9"},
        {"reference cycle",
            Envelope("<R><return href=\"#1\"/><Count>1</Count><Err/></R><m id=\"1\"><a "
                     "href=\"#1\"/></m>"),
            "hluboké"},
        {"reference fan-out", Envelope(FanOut.constData()), "příliš mnoho"},
        {"trailing junk", Envelope("<R><return>1</return><Count>1</Count><Err/></R>") + "<x/>",
            "chybný zápis XML"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TSoapArgs Args = {
            TSoapValue::String(QString()), TSoapValue::Integer(0), TSoapValue::String(QString())};
        TSoapReadLimits Limits;
        // The element limit is lowered so that the fan-out case reaches it while every other case
        // stays far below it.
        Limits.MaxElements = 100000;
        try {
            ReadSoapResponse(Case.Xml, kPair, Args, Limits);
            ADD_FAILURE() << "accepted";
        } catch (const ESoapFault& Fault) {
            ADD_FAILURE() << "fault: " << Fault.what();
        } catch (const ESoapError& Error) {
            EXPECT_TRUE(Error.Message().contains(QString::fromUtf8(Case.Expected))) << Error.what();
        }
    }
}

TEST(SoapEnvelope, RequestWithoutAnInputIsRefused)
{
    // The request lacks Count, a var input. Err is an out parameter and is not expected in a
    // request.
    const TSoapElement Entry = ReadSoapBodyEntry(Envelope("<Pair><Name>a</Name></Pair>"));
    EXPECT_THROW(ReadSoapArguments(Entry, kPair), ESoapError);
}

TEST(SoapEnvelope, MessageLongerThanTheLimitIsRefused)
{
    TSoapReadLimits Limits;
    // The envelope alone is longer than 100 bytes, so even an empty body is refused by size.
    Limits.MaxBytes = 100;
    EXPECT_THROW(ReadSoapBodyEntry(Envelope("<R/>"), Limits), ESoapError);
}

// Each level refers to the next one twice: 2^Levels elements once followed.
QByteArray ReferenceBomb(int Levels)
{
    // The reader has to follow the result reference through every level.
    QByteArray Body = "<R><return href=\"#n0\"/><Count>1</Count><Err/></R>";
    for (int Level = 0; Level < Levels; ++Level)
        Body += QByteArray("<m id=\"n%1\"><a href=\"#n%2\"/><a href=\"#n%2\"/></m>")
                    .replace("%1", QByteArray::number(Level))
                    .replace("%2", QByteArray::number(Level + 1));
    // The last level holds the text the references end at.
    return Envelope((Body + "<m id=\"n" + QByteArray::number(Levels) + "\">x</m>").constData());
}

TEST(SoapEnvelope, ReferencesCannotExpandTheMessageBeyondASmallMultiple)
{
    const struct
    {
        const char* What;
        QByteArray Xml;
    } Cases[] = {
        // 2^21 elements fit the element limit; the budget of the 1.4 KB message refuses them.
        {"reference bomb", ReferenceBomb(21)},
        {"text bomb",
            Envelope(("<R><return href=\"#t\"/><Count>1</Count><Err/></R><t id=\"t\">"
                + QByteArray("<s href=\"#s\"/>").repeated(5000)
                + "</t><s id=\"s\">" + QByteArray(4000, 'y') + "</s>")
                         .constData())},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        try {
            // Default limits are used; the expansion budget, not a lowered limit, has to refuse
            // both cases.
            ReadSoapBodyEntry(Case.Xml);
            ADD_FAILURE() << "accepted";
        } catch (const ESoapError& Error) {
            EXPECT_TRUE(Error.Message().contains(QStringLiteral("po rozvinutí odkazů")))
                << Error.what();
        }
    }
}

TEST(SoapEnvelope, SharedReferencesWithinTheBudgetAreFollowed)
{
    // Two hundred items refer to one string, as servers share equal values.
    QByteArray Items;
    // All items refer to the same element, which holds a character reference, so the read also
    // decodes it once per item.
    for (int Index = 0; Index < 200; ++Index)
        Items += "<item href=\"#s\"/>";
    // An operation with only an out string array and no result (stVoid). The argument slot starts
    // as the zero value of its type.
    const TSoapParamInfo ListParams[] = {{"Names", pkOut, stStringArray, nullptr, "array"}};
    const TSoapOperation List {"List", ListParams, stVoid, nullptr, ""};
    TSoapArgs ListArgs = {TSoapValue::Zero(stStringArray)};
    ReadSoapResponse(
        Envelope(("<R><Names>" + Items + "</Names></R><s id=\"s\">Nov&#225;k</s>").constData()),
        List, ListArgs);
    const QStringList Names = ListArgs[0].AsStrings();
    // All 200 references were followed; last() checks the decoded text of the shared element.
    ASSERT_EQ(Names.size(), 200);
    EXPECT_EQ(Names.last(), QStringLiteral("Novák"));
}

TEST(SoapEnvelope, LargeAndHostileShapesAreReadOrRefusedInLinearWork)
{
    QByteArray Attributes = "<R><return";
    // 100000 attributes on the result element, none of which matter to the value read.
    for (int Index = 0; Index < 100000; ++Index)
        Attributes += " a" + QByteArray::number(Index) + "=\"1\"";
    Attributes += ">7</return><Count>1</Count><Err/></R>";
    QByteArray Items;
    for (int Index = 0; Index < 100000; ++Index)
        Items += "<item>x</item>";
    // 100000 unclosed a elements, far past any depth the reader accepts.
    const QByteArray Deep = QByteArray("<a>").repeated(100000);

    TSoapArgs Args = {
        TSoapValue::String(QString()), TSoapValue::Integer(0), TSoapValue::String(QString())};
    // The attributes are ignored and the result still reads as 7.
    EXPECT_EQ(ReadSoapResponse(Envelope(Attributes.constData()), kPair, Args).AsWord(), 7);

    const TSoapParamInfo ListParams[] = {{"Names", pkOut, stStringArray, nullptr, "array"}};
    const TSoapOperation List {"List", ListParams, stVoid, nullptr, ""};
    TSoapArgs ListArgs = {TSoapValue::Zero(stStringArray)};
    ReadSoapResponse(Envelope(("<R><Names>" + Items + "</Names></R>").constData()), List, ListArgs);
    // 100000 items are taken under the default limits.
    EXPECT_EQ(ListArgs[0].AsStrings().size(), 100000);

    TSoapReadLimits Few;
    // The same 100000 items must be refused once the element limit is lowered to 1000.
    Few.MaxElements = 1000;
    try {
        ReadSoapBodyEntry(Envelope(("<R>" + Items + "</R>").constData()), Few);
        ADD_FAILURE() << "too many elements accepted";
    } catch (const ESoapError& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("příliš mnoho prvků"))) << Error.what();
    }
    try {
        // Default limits apply here, so the depth bound alone refuses the deep nesting.
        ReadSoapBodyEntry(Envelope(Deep.constData()));
        ADD_FAILURE() << "deep nesting accepted";
    } catch (const ESoapError& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("hluboké"))) << Error.what();
    }
}

TEST(SoapEnvelope, ReaderRefusesWhatXmlDoesNotAllow)
{
    // Cases include an entity XML does not predefine, a reference to and a literal of a character
    // XML forbids, C3 followed by a byte that is not a UTF-8 continuation byte, an undeclared
    // prefix, a repeated attribute, content after the root, and two syntax errors whose full
    // message text is checked.
    const struct
    {
        const char* What;
        QByteArray Xml;
        const char* Expected;
    } Cases[] = {
        {"unknown entity", Envelope("<R><return>&nbsp;</return></R>"), "odkaz"},
        {"reference to a control character", Envelope("<R><return>&#1;</return></R>"), "odkaz"},
        {"control character", Envelope("<R><return>\x01</return></R>"), "U+0001"},
        {"broken UTF-8", Envelope("<R><return>\xC3\x28</return></R>"), "UTF-8"},
        {"undeclared prefix", Envelope("<q:R><return>1</return></q:R>"), "q"},
        {"attribute twice", Envelope("<R a=\"1\" a=\"2\"><return>1</return></R>"), "dvakrát"},
        {"second root", Envelope("<R/>") + "<Envelope/>", "další prvek"},
        {"text after the root", Envelope("<R/>") + "junk", "text mimo"},
        {"tags that do not match", Envelope("<R><return>1</retur></R>"),
            "chybný zápis XML (koncová značka neodpovídá počáteční)"},
        {"attribute without quotes", Envelope("<R><return a=1>1</return></R>"),
            "chybný zápis XML (chybný atribut)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        try {
            ReadSoapBodyEntry(Case.Xml);
            ADD_FAILURE() << "accepted";
        } catch (const ESoapError& Error) {
            EXPECT_TRUE(Error.Message().contains(QString::fromUtf8(Case.Expected))) << Error.what();
        }
    }
}

TEST(SoapEnvelope, ReaderTakesOtherEncodingsAndBase64WithLineBreaks)
{
    const QByteArray Body = "<R><return>7</return><Count>3</Count><Err>Žluť</Err></R>";
    const QString Utf16Text = QString::fromUtf8(Envelope(Body.constData()));
    // After the FF FE byte-order mark, the UTF-16 code units are appended as QString stores them
    // in memory.
    QByteArray Utf16("\xFF\xFE", 2);
    Utf16.append(reinterpret_cast<const char*>(Utf16Text.utf16()), Utf16Text.size() * 2);
    // mid(21) drops the 21 characters of the envelope's own declaration, so the Latin-1
    // declaration is the only one. In ISO-8859-1, E1 is á.
    const QByteArray Latin1 = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
        + Envelope("<R><return>7</return><Count>3</Count><Err>\xE1</Err></R>").mid(21);
    const struct
    {
        const char* What;
        QByteArray Xml;
        QString Err;
    } Cases[] = {
        {"UTF-16 with a byte-order mark", Utf16, QStringLiteral("Žluť")},
        {"declared Latin-1", Latin1, QStringLiteral("á")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TSoapArgs Args = {
            TSoapValue::String(QString()), TSoapValue::Integer(0), TSoapValue::String(QString())};
        EXPECT_EQ(ReadSoapResponse(Case.Xml, kPair, Args).AsWord(), 7);
        EXPECT_EQ(Args[2].AsString(), Case.Err);
    }

    const TSoapParamInfo DataParams[] = {{"Data", pkOut, stBytes, nullptr, "array of bytes"}};
    const TSoapOperation Data {"Data", DataParams, stVoid, nullptr, ""};
    TSoapArgs DataArgs = {TSoapValue::Zero(stBytes)};
    // The base64 text holds CR, LF and spaces, which the reader must skip while decoding.
    ReadSoapResponse(Envelope("<R><Data>AAH+\r\n /w==\n</Data></R>"), Data, DataArgs);
    EXPECT_EQ(DataArgs[0].AsBytes(), QByteArray("\x00\x01\xfe\xff", 4));
}

TEST(SoapEnvelope, ByteArraysOfEveryTailLengthTravelWhole)
{
    const TSoapParamInfo DataParams[] = {{"Data", pkOut, stBytes, nullptr, "array of bytes"}};
    const TSoapOperation Data {"Data", DataParams, stVoid, nullptr, ""};
    // 3 << 20 is 3145728 bytes, a multiple of 3, so the large case needs no padding. The fill is
    // built from the index so the bytes do not repeat in short cycles.
    QByteArray Large(3 << 20, Qt::Uninitialized);
    for (qsizetype Index = 0; Index < Large.size(); ++Index)
        Large[Index] = char(Index * 131 + Index / 977);
    // Lengths 0 to 5 cover each remainder modulo 3 twice, and so every padding form of base64.
    for (const QByteArray& Bytes : {QByteArray(), QByteArray("\xff"), QByteArray("\xff\x00", 2),
             QByteArray("abc"), QByteArray("abcd"), QByteArray("abcde"), Large}) {
        SCOPED_TRACE(Bytes.size());
        const QByteArray Xml
            = WriteSoapResponse(kNamespace, Data, {TSoapValue::Bytes(Bytes)}, TSoapValue());
        // The writer must emit standard base64 in one run between the tags, without line breaks.
        EXPECT_TRUE(Xml.contains(">" + Bytes.toBase64() + "<"));
        TSoapArgs Args = {TSoapValue::Zero(stBytes)};
        ReadSoapResponse(Xml, Data, Args);
        EXPECT_EQ(Args[0].AsBytes(), Bytes);
    }
}

}  // namespace

namespace {

// Feeds Answer to Parse in pieces of Piece bytes, as a transport receives it: the bytes received
// when the parse refused the answer (its bound broken), -2 when it stopped as the answer was
// unreadable, -1 when it took the whole answer.
qsizetype RefusedAt(TSoapAnswerParse& Parse, const QByteArray& Answer, qsizetype Piece)
{
    for (qsizetype From = 0; From < Answer.size(); From += Piece) {
        // The last piece may be shorter, e.g. 10 bytes in pieces of 7 go as 7 and 3.
        const qsizetype Size = std::min(Piece, Answer.size() - From);
        // Feed reports false once the parse stops taking bytes, and Refusal() tells a broken bound
        // from an unreadable answer.
        if (!Parse.Feed(QByteArrayView(Answer).sliced(From, Size)))
            return Parse.Refusal() ? From + Size : -2;
    }
    return -1;
}

}  // namespace

// Hostile answers are refused while they arrive, at most a piece after the first character past a
// bound, counted as the parse converts them: whatever comes before the text, however the text is
// written, and a fault's text, a string array's items together and the answer's bytes alike. A
// piece of markup the parse must hold whole (a tag with its attributes, an entity reference
// without its end) is bounded by its bytes.
TEST(SoapEnvelope, AnAnswerPastABoundIsRefusedWhileItArrives)
{
    constexpr qsizetype kBound = 4096;
    constexpr int kTimes = 100;  // how far past the bound each text goes
    const QByteArray Head = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">";
    const QByteArray Body = Head + "<S:Body><R><return>";
    const QByteArray Latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    QByteArray Items;
    // 4096 * 100 / 187 gives 2190 items, each 200 bytes for 187 counted characters, which is where
    // 200.0 / 187 below comes from.
    for (qsizetype Count = 0; Count < kBound * kTimes / 187; ++Count)
        Items += "<item>" + QByteArray(187, 'i') + "</item>";
    // Each text repeats its unit 409600 times, a hundred times the bound.
    const auto Text = [](const char* Unit) { return QByteArray(Unit).repeated(kBound * kTimes); };
    const struct
    {
        const char* What;
        QByteArray Answer;
        const char* Before;  // what the text counted follows
        double BytesPerCharacter;  // as it travels
        int Kind;  // TSoapRefusal::TKind; -2: refused as unreadable
    } Cases[] = {
        {"an empty Fault in the header",
            Head + "<S:Header><h:Fault xmlns:h=\"urn:h\"/></S:Header><S:Body><R><return>" + Text("a"),
            "<return>", 1, TSoapRefusal::rkField},
        {"lone carriage returns", Body + Text("\r"), "<return>", 1, TSoapRefusal::rkField},
        {"ISO-8859-1", Latin1 + Body + Text("\xA9"), "<return>", 1, TSoapRefusal::rkField},
        {"entities", Body + Text("&#x1F600;"), "<return>", 4.5, TSoapRefusal::rkField},
        {"a fault's text", Head + "<S:Body><S:Fault><faultstring>" + Text("f"), "<faultstring>", 1,
            TSoapRefusal::rkFault},
        {"a string array's items together", Body + Items, "<return>", 200.0 / 187, TSoapRefusal::rkField},
        {"an attribute", Head + "<S:Body><R><return id=\"" + Text("a") + "\">", "id=\"", 0, -2},
        {"an & without its ;", Body + "&" + Text("a"), "<return>", 0, -2},
        {"the answer's bytes", Head + "<S:Header>" + Text(" ") + Text(" ") + Text(" "), "", 0, TSoapRefusal::rkBytes},
    };
    TSoapReadLimits Limits;
    // 64 KiB bounds any markup held whole, well below the 409600 bytes of an attribute or an
    // unended reference.
    Limits.MaxMarkupBytes = 64 << 10;
    TSoapTextBounds Bounds;
    Bounds.Field = kBound;
    Bounds.Fault = kBound;
    // The bytes bound is twice one text's length. Every single-text answer stays under it, while
    // the three texts of blanks pass it.
    Bounds.Bytes = 2 * kBound * kTimes;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Small pieces split units and markup; large ones deliver many units at once. Refusal must
        // come at the same place in both.
        for (const qsizetype Piece : {qsizetype(7), qsizetype(16384)}) {
            SCOPED_TRACE(Piece);
            TSoapAnswerParse Parse(Limits, Bounds);
            const qsizetype At = RefusedAt(Parse, Case.Answer, Piece);
            if (Case.Kind < 0) {
                // Refused at the markup's bound, however long the markup goes on.
                EXPECT_EQ(At, -2);
                EXPECT_THROW(Parse.Finish(), ESoapError);
                continue;
            }
            ASSERT_GE(At, 0);
            // Where the counted text begins. For rkBytes Before is empty, so Start is 0.
            const qsizetype Start = Case.Answer.indexOf(Case.Before) + qsizetype(std::strlen(Case.Before));
            ASSERT_TRUE(Parse.Refusal());
            EXPECT_EQ(Parse.Refusal()->Kind, Case.Kind);
            const qsizetype Bound = Case.Kind == TSoapRefusal::rkBytes ? Bounds.Bytes : kBound;
            // The latest byte a refusal may need: Start plus the bytes of Bound + 1 characters,
            // plus 9 so the longest unit, a 9-byte entity, can arrive whole. For entities this is
            // Start + 18436 + 9.
            const auto Past = Case.Kind == TSoapRefusal::rkBytes
                ? Bound + 1
                : qsizetype(Start + double(Bound + 1) * Case.BytesPerCharacter) + 9;  // and the character whole
            // Every counted character takes at least one byte, so a refusal before Start + Bound
            // would mean something was counted too early.
            EXPECT_GT(At, Start + Bound);
            EXPECT_LE(At, Past + Piece);
            // After a refusal Finish must still throw rather than return a partial entry.
            EXPECT_THROW(Parse.Finish(), ESoapError);
        }
    }
}

// A text at its bound is taken, whatever it is written with and whatever the pieces it arrives in,
// and the parse of the pieces reads what the whole answer reads.
TEST(SoapEnvelope, AnAnswerWithinItsBoundsReadsAlikeInAnyPieces)
{
    const QByteArray Head = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><R>";
    const struct
    {
        const char* What;
        QByteArray Answer;
        qsizetype Bound;
    } Cases[] = {
        {"characters of two units", Head + "<return>" + QByteArray("😀").repeated(50) + "</return></R></S:Body></S:Envelope>", 100},
        {"line ends", Head + "<return>" + QByteArray("\r\n").repeated(100) + "</return></R></S:Body></S:Envelope>", 100},
        {"items together", Head + "<return>" + QByteArray("<item>aaaaa</item>").repeated(20) + "</return></R></S:Body></S:Envelope>", 100},
        {"CDATA and an id", Head + "<return id=\"abc\"><![CDATA[" + QByteArray(97, ']') + "]]></return></R></S:Body></S:Envelope>", 100},
        {"a long text, CDATA and blanks", Head + "<return>" + QByteArray(100000, 't') + "<![CDATA[" + QByteArray(100000, 'c')
                + "]]>" + QByteArray(100000, ' ') + "</return></R></S:Body></S:Envelope>", 300000},
        {"a reference's target",
            Head + "<return href=\"#1\"/></R><m id=\"1\">" + QByteArray(99, 'm') + "</m></S:Body></S:Envelope>", 100},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The whole answer read at once with default limits is the reference the pieced parses are
        // compared with.
        const TSoapElement Whole = ReadSoapBodyEntry(Case.Answer);
        // Text arrives and is converted piece by piece: no piece is held as markup is.
        TSoapReadLimits Limits;
        // The markup limit is far below the 100000-character texts, so they are taken only if text
        // is never held the way markup is.
        Limits.MaxMarkupBytes = 1024;
        for (const qsizetype Piece : {qsizetype(3), qsizetype(64), qsizetype(16384)}) {
            SCOPED_TRACE(Piece);
            TSoapTextBounds Bounds;
            Bounds.Field = Case.Bound;
            TSoapAnswerParse Parse(Limits, Bounds);
            EXPECT_EQ(RefusedAt(Parse, Case.Answer, Piece), -1);
            const TSoapElement Entry = Parse.Finish();
            const TSoapElement* Return = Entry.Child(u"return");
            ASSERT_NE(Return, nullptr);
            EXPECT_EQ(Return->Content, Whole.Child(u"return")->Content);
            EXPECT_EQ(Return->Children.size(), Whole.Child(u"return")->Children.size());
            // One character more is refused.
            Bounds.Field = Case.Bound - 1;
            TSoapAnswerParse Tight(Limits, Bounds);
            // With the bound one lower the same answer must be refused at some byte, not taken and
            // not treated as unreadable.
            EXPECT_GE(RefusedAt(Tight, Case.Answer, Piece), 0);
        }
    }
}
