// Every text that the server answers with is bounded where the console receives it, before any
// caller reads it: the operation table gives each operation that answers with a text its bound
// (console/soap/AnswerBounds.h), which this table states once more, operation by operation; a text
// past it fails the call with a message that names the operation, the parameter and the bound, and
// a fault's text is cut to its own bound.
#include "console/soap/AnswerBounds.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/LumerixController.h"
#include "platform/soap/SoapError.h"
#include "tests/platform/soap/FixedServer.h"
#include "tests/server/TestServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Each operation that answers with a text, and the bound of its texts.
const struct
{
    const char* Operation;
    const TAnswerTextBound* Bound;
} kBounds[] = {
    {"ServerName", &kLineAnswer},
    {"ServerIp", &kLineAnswer},
    {"ServerComputerName", &kLineAnswer},
    {"ServerVersionInfo", &kLineAnswer},
    {"ServerBuildTime", &kLineAnswer},
    {"ServerTime", &kLineAnswer},
    {"ServerPlatform", &kLineAnswer},
    {"ServerModuleStateMsg", &kLineAnswer},
    {"RemoteConnect", &kLineAnswer},
    {"DirectConnect", &kLineAnswer},
    {"RequestConnect", &kPasswordAnswer},
    {"GetStatistics", &kPolledDocumentAnswer},
    {"GetAppServerSettings", &kDocumentAnswer},
    {"LogShow", &kDocumentAnswer},
    {"LogGetCfg", &kDocumentAnswer},
    {"VersionList", &kDocumentAnswer},
    {"RemoteAccessList", &kListAnswer},
    {"RemoteAccessAdd", &kPasswordAnswer},
    {"GetDatabaseRoot", &kPathAnswer},
    {"DirList", &kListAnswer},
    {"GetDatabaseList", &kListAnswer},
    {"GetDatabaseInfo", &kDocumentAnswer},
    {"DatabaseListTables", &kListAnswer},
    {"DownloadServerList", &kListAnswer},
    {"GetLicenceList", &kListAnswer},
    {"GetCfgDbName", &kNameAnswer},
    {"GetAppSettings", &kDocumentAnswer},
    {"GetDbProxy", &kNameAnswer},
    {"GetAppModuleProxy", &kNameAnswer},
    {"SupportTestOpen", &kReasonAnswer},
    {"ArchiveInfo", &kPolledDocumentAnswer},
    {"GetDataServerSettings", &kDocumentAnswer},
    {"ClientDataTable", &kPolledListAnswer},
    {"UserList", &kListAnswer},
    {"UserLicList", &kListAnswer},
    {"UserGetSettings", &kDocumentAnswer},
    {"GroupList", &kListAnswer},
    {"GroupLicList", &kListAnswer},
    {"MembershipList", &kListAnswer},
    {"DeviceList", &kListAnswer},
    {"GetSSLServerSettings", &kDocumentAnswer},
    {"GetSmtpSettings", &kDocumentAnswer},
    {"SyncInfo", &kPolledListAnswer},
    {"SyncCommonGetCfg", &kDocumentAnswer},
    {"SyncProjectGetCfg", &kDocumentAnswer},
    {"SyncProjectStat", &kDocumentAnswer},
    {"SyncProjectGetServers", &kListAnswer},
    {"SyncProjectGetTables", &kListAnswer},
    {"TransferInfo", &kPolledListAnswer},
    {"TransferCommonGetCfg", &kDocumentAnswer},
    {"TransferProjectGetCfg", &kDocumentAnswer},
    {"TransferProjectStat", &kDocumentAnswer},
    {"GetUpdateRoot", &kPathAnswer},
    {"UpdateInfo", &kPolledListAnswer},
    {"UpdateCommonGetCfg", &kDocumentAnswer},
    {"UpdateAutoDetect", &kDocumentAnswer},
    {"UpdateProjectGetCfg", &kDocumentAnswer},
    {"UpdateGetProjectFiles", &kListAnswer},
    {"UpdateFileAddPart", &kReasonAnswer},
    {"PluginList", &kPolledListAnswer},
    {"PluginInfo", &kPolledDocumentAnswer},
    {"GetKeyValue", &kDocumentAnswer},
    {"GetPortableServerSettings", &kDocumentAnswer},
    {"GetPortableAppSettings", &kDocumentAnswer},
    {"GetPortableDownloadList", &kListAnswer},
};

const TAnswerTextBound* ExpectedBound(QLatin1StringView Operation)
{
    for (const auto& Row : kBounds)
        if (Operation == QLatin1StringView(Row.Operation))
            return Row.Bound;
    return nullptr;
}

bool IsText(TSoapType Type)
{
    return Type == stString || Type == stStringArray;
}

// Where the first text of the answer to Operation travels: "parametr <Name>" or "výsledek".
QString FirstText(const TSoapOperation& Operation)
{
    for (const TSoapParamInfo& Param : Operation.Params)
        if (IsOutputParam(Param.Kind) && IsText(Param.Type))
            return QStringLiteral("parametr %1").arg(QLatin1StringView(Param.Name));
    return QStringLiteral("výsledek");
}

// Runs CheckedAnswer over an answer of Operation whose every text is Text.
void Answer(const TSoapOperation& Operation, const TAnswerTextBound* Bound, const QString& Text)
{
    TSoapArgs Args;
    for (const TSoapParamInfo& Param : Operation.Params)
        Args.push_back(TSoapValue::Zero(Param.Type, Param.Enum));
    CheckedAnswer(Operation, Bound, Args, [&] {
        for (std::size_t Index = 0; Index < Args.size(); ++Index)
            if (IsOutputParam(Operation.Params[Index].Kind) && Operation.Params[Index].Type == stString)
                Args[Index] = TSoapValue::String(Text);
        return Operation.ResultType == stString ? TSoapValue::String(Text)
            : Operation.ResultType == stStringArray ? TSoapValue::Strings({Text})
                                                     : TSoapValue::Zero(Operation.ResultType, Operation.ResultEnum);
    });
}

QString Grouped(qsizetype Number)
{
    QString Text = QString::number(Number);
    for (qsizetype At = Text.size() - 3; At > 0; At -= 3)
        Text.insert(At, u' ');
    return Text;
}

}  // namespace

TEST(AnswerBounds, EveryOperationThatAnswersWithATextHasItsBound)
{
    for (const TLumerixControllerOperation& Operation : LumerixControllerOperations()) {
        const QLatin1StringView Name(Operation.Soap.Name);
        SCOPED_TRACE(Name.toString().toStdString());
        bool AnswersText = IsText(Operation.Soap.ResultType);
        for (const TSoapParamInfo& Param : Operation.Soap.Params)
            AnswersText = AnswersText || (IsOutputParam(Param.Kind) && IsText(Param.Type));
        EXPECT_EQ(Operation.Bound, ExpectedBound(Name));
        EXPECT_EQ(Operation.Bound != nullptr, AnswersText);
    }
}

// At its bound a text is taken; one character more fails the call, naming the operation, the
// parameter, the text's length and the bound; a name is refused for a control character too.
TEST(AnswerBounds, ATextPastItsBoundFailsTheCallNamingTheOperationAndTheParameter)
{
    for (const TLumerixControllerOperation& Operation : LumerixControllerOperations()) {
        if (!Operation.Bound || Operation.Bound->Reason)
            continue;
        const QString Name = QLatin1StringView(Operation.Soap.Name).toString();
        SCOPED_TRACE(Name.toStdString());
        const qsizetype Bound = Operation.Bound->MaxLength;
        EXPECT_NO_THROW(Answer(Operation.Soap, Operation.Bound, QString(Bound, QLatin1Char('a'))));
        const QString Head = QStringLiteral("Odpověď serveru na %1, %2: ").arg(Name, FirstText(Operation.Soap));
        try {
            Answer(Operation.Soap, Operation.Bound, QString(Bound + 1, QLatin1Char('a')));
            ADD_FAILURE() << "taken";
        } catch (const ESoapError& Error) {
            EXPECT_EQ(Error.Message(),
                Head + QStringLiteral("text má %1 znaků, nejvýše smí mít %2.").arg(Grouped(Bound + 1), Grouped(Bound)));
        }
        const QString Control = QStringLiteral("a\u0001b");
        if (!Operation.Bound->Name) {
            EXPECT_NO_THROW(Answer(Operation.Soap, Operation.Bound, Control));
            continue;
        }
        try {
            Answer(Operation.Soap, Operation.Bound, Control);
            ADD_FAILURE() << "taken";
        } catch (const ESoapError& Error) {
            EXPECT_EQ(Error.Message(), Head + QStringLiteral("text obsahuje znak U+0001, který název obsahovat nesmí."));
        }
    }
}

// The generated proxy checks every answer as its call returns, whatever answers with a text: a
// result, an out parameter, a string array; and it cuts a fault's long text.
TEST(AnswerBounds, TheProxyChecksTheAnswersOfTheLoopbackServer)
{
    TTestServer Server;
    const std::shared_ptr<LumerixController> Proxy = CreateControllerProxy(false, Server.Url());
    const struct
    {
        const char* Operation;
        QString Answer;
        std::function<void(LumerixController&)> Call;
        QString Told;
    } Cases[] = {
        {"RequestConnect", QString(256, QLatin1Char('p')),
            [](LumerixController& Lumerix) {
                QString Password;
                Lumerix.RequestConnect(QStringLiteral("admin"), QStringLiteral("PC"), Password);
            },
            QStringLiteral("Odpověď serveru na RequestConnect, parametr Password: text má více znaků, než smí mít (nejvýše 255).")},
        {"ServerName", QString(4097, QLatin1Char('n')), [](LumerixController& Lumerix) { Lumerix.ServerName(); },
            QStringLiteral("Odpověď serveru na ServerName, výsledek: text má více znaků, než smí mít (nejvýše 4 096).")},
        // Refused while it arrives, long before its end.
        {"GetStatistics", QString(8 << 20, QLatin1Char('s')),
            [](LumerixController& Lumerix) { Lumerix.GetStatistics(0, QString()); },
            QStringLiteral("Odpověď serveru na GetStatistics, výsledek: text má více znaků, než smí mít (nejvýše 1 048 576).")},
        {"GetCfgDbName", QStringLiteral("Db\tX"),
            [](LumerixController& Lumerix) { Lumerix.GetCfgDbName(0, QString(), QStringLiteral("MESTO")); },
            QStringLiteral("Odpověď serveru na GetCfgDbName, výsledek: text obsahuje znak U+0009, který název obsahovat nesmí.")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        Server.InjectFault(QString::fromLatin1(Case.Operation), TTestFault::Answer(Case.Answer));
        try {
            Case.Call(*Proxy);
            ADD_FAILURE() << "taken";
        } catch (const ESoapError& Error) {
            EXPECT_EQ(Error.Message().toStdString(), Case.Told.toStdString());
        }
        Server.ClearFaults();
    }

    const QString Long = QString(kMaxFaultTextLength, QLatin1Char('f')) + QStringLiteral("KONEC");
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::SoapFault(Long));
    try {
        Proxy->ServerName();
        ADD_FAILURE() << "answered";
    } catch (const ESoapFault& Fault) {
        EXPECT_EQ(Fault.FaultString(), QString(kMaxFaultTextLength, QLatin1Char('f')) + QStringLiteral("… (zkráceno, text má 4 101 znaků)"));
        EXPECT_TRUE(Fault.Message().startsWith(QStringLiteral("Server při volání ServerName ohlásil chybu: fff")));
    }
}

// A reason beside a Boolean never fails its answer: past its bound it is cut for what is shown and
// logged, with its length noted, and the Boolean decides, accepted or refused alike.
TEST(AnswerBounds, AReasonPastItsBoundIsCutAndTheResultStands)
{
    const int Index = FindLumerixControllerOperation(u"UpdateFileAddPart");
    ASSERT_GE(Index, 0);
    const TLumerixControllerOperation& Operation = LumerixControllerOperations()[std::size_t(Index)];
    const QString Cut = QString(4096, QLatin1Char('r')) + QStringLiteral("… (zkráceno, text má 5 000 znaků)");
    for (const bool Accepted : {true, false}) {
        SCOPED_TRACE(Accepted);
        TSoapArgs Args;
        for (const TSoapParamInfo& Param : Operation.Soap.Params)
            Args.push_back(TSoapValue::Zero(Param.Type, Param.Enum));
        const TSoapValue Result = CheckedAnswer(Operation.Soap, Operation.Bound, Args, [&] {
            Args.back() = TSoapValue::String(QString(5000, QLatin1Char('r')));
            return TSoapValue::Boolean(Accepted);
        });
        EXPECT_EQ(Result.AsBoolean(), Accepted);
        EXPECT_EQ(Args.back().AsString(), Cut);
    }
}

namespace {

// Feeds Answer to Parse in pieces of Piece bytes, as a transport receives it: the bytes received
// when it refused the answer, -1 when it took it whole.
qsizetype RefusedAt(TSoapAnswerParse& Parse, const QByteArray& Answer, qsizetype Piece)
{
    for (qsizetype From = 0; From < Answer.size(); From += Piece) {
        const qsizetype Size = std::min(Piece, Answer.size() - From);
        if (!Parse.Feed(QByteArrayView(Answer).sliced(From, Size)))
            return Parse.Refusal() ? From + Size : -2;
    }
    return -1;
}

// The failure of an answer to Operation that Parse refused.
QString RefusalMessage(const TSoapOperation& Operation, const TSoapAnswerParse& Parse)
{
    if (!Parse.Refusal())
        return QString();
    try {
        ThrowAnswerRefused(Operation, *Parse.Refusal());
    } catch (const ESoapError& Error) {
        return Error.Message();
    }
}

// A SOAP answer to ServerName (a line, 4 096 characters) whose result element holds Text as it
// stands (escaped or not).
QByteArray ServerNameAnswer(const QByteArray& Text, const QByteArray& Before = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- x > y --><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:NS1=\"urn:x\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>"
        + Before + "<NS1:ServerNameResponse a=\"x>y\"><return xsi:type=\"xsd:string\">" + Text
        + "</return></NS1:ServerNameResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The start of a fault's answer, to its text.
const QByteArray kFaultHead = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                              "<SOAP-ENV:Body><SOAP-ENV:Fault><faultstring>";

}  // namespace

// The texts of an answer are counted while it arrives, as the characters they convert to: one at
// its bound is taken whatever it is written with, one a character longer is refused as soon as
// that character arrives, naming the operation and the field; a fault's text has a bound of its
// own, far past what is shown of it.
TEST(AnswerBounds, ATextPastItsBoundIsRefusedWhileItArrives)
{
    const int Index = FindLumerixControllerOperation(u"ServerName");
    ASSERT_GE(Index, 0);
    const TLumerixControllerOperation& Entry = LumerixControllerOperations()[std::size_t(Index)];
    const TSoapOperation& Operation = Entry.Soap;
    const auto Times = [](const QByteArray& Unit, int Count) { return Unit.repeated(Count); };
    const struct
    {
        const char* Name;
        QByteArray Answer;
        bool Refused;
    } Cases[] = {
        {"plain at the bound", ServerNameAnswer(Times("a", 4096)), false},
        {"plain past it", ServerNameAnswer(Times("a", 4097)), true},
        {"entities", ServerNameAnswer(Times("&amp;", 4096)), false},
        {"entities past it", ServerNameAnswer(Times("&#x41;", 4097)), true},
        {"two-byte UTF-8", ServerNameAnswer(Times("č", 4096)), false},
        {"four-byte UTF-8 (two units)", ServerNameAnswer(Times("😀", 2048)), false},
        {"four-byte UTF-8 past it", ServerNameAnswer(Times("😀", 2048) + "a"), true},
        {"line ends of two bytes", ServerNameAnswer(Times("\r\n", 4096)), false},
        {"lone carriage returns past it", ServerNameAnswer(Times("\r", 4097)), true},
        {"CDATA", ServerNameAnswer("<![CDATA[" + Times("]", 4093) + "]]]]><![CDATA[>]]>"), false},
        {"CDATA past it", ServerNameAnswer("<![CDATA[" + Times("]", 4097) + "]]>"), true},
        {"texts of several elements",
            ServerNameAnswer(Times("a", 4000), "<x>" + Times("b", 4000) + "</x><y/>" + Times("c", 4000)),
            false},
        {"a fault's long text",
            kFaultHead + Times("f", 100000)
                + "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
            false},
        {"a fault's text past its own bound",
            kFaultHead
                + Times("f", int(kMaxFaultReceived) + 1),
            true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const qsizetype Piece : {qsizetype(7), qsizetype(16384)}) {
            SCOPED_TRACE(Piece);
            const auto Parse = AnswerParse(Operation, Entry.Bound);
            const qsizetype At = RefusedAt(*Parse, Case.Answer, Piece);
            if (Case.Refused)
                EXPECT_GE(At, 0);
            else
                EXPECT_EQ(At, -1);
        }
    }

    // A text a hundred times past its bound is refused within a piece of the bound's bytes, and
    // says so; a result of a megabyte bound alike; an answer past its bytes, and a fault's text.
    const QByteArray Long = ServerNameAnswer(Times("a", 409600));
    const auto Parse = AnswerParse(Operation, Entry.Bound);
    const qsizetype At = RefusedAt(*Parse, Long, 1000);
    EXPECT_GE(At, 4097);
    EXPECT_LE(At, 4096 + 1000 + 400);
    EXPECT_EQ(RefusalMessage(Operation, *Parse),
        QStringLiteral("Odpověď serveru na ServerName, výsledek: text má více znaků, než smí mít (nejvýše 4 096)."));
    const QByteArray Huge = ServerNameAnswer(Times("s", 16 << 20));
    EXPECT_LE(RefusedAt(*AnswerParse(Operation, &kPolledDocumentAnswer), Huge, 16384), (1 << 20) + 16384 + 400);
    const QByteArray Blank = ServerNameAnswer(QByteArray(), Times("<!---->", 1 << 17));
    const auto Bytes = AnswerParse(Operation, Entry.Bound);
    EXPECT_LE(RefusedAt(*Bytes, Blank, 16384), AnswerByteBound(Operation, Entry.Bound) + 16384);
    EXPECT_EQ(RefusalMessage(Operation, *Bytes).toStdString(),
        "Odpověď serveru na ServerName je delší, než smí být (nejvýše 98 304 bajtů).");
    const QByteArray Fault = kFaultHead + Times("f", 2 << 20);
    const auto FaultParse = AnswerParse(Operation, Entry.Bound);
    EXPECT_LE(RefusedAt(*FaultParse, Fault, 16384), kMaxFaultReceived + 16384 + 100);
    EXPECT_EQ(RefusalMessage(Operation, *FaultParse),
        QStringLiteral("Odpověď serveru na ServerName, chybové hlášení: text má více znaků, než smí mít (nejvýše 1 048 576)."));
}

// Each operation's whole answer has a byte bound of its own, derived from its texts' bound: far
// below the transport's where they allow, the transport's where its values are not bounded by
// characters (a string array, bytes).
TEST(AnswerBounds, EachAnswerHasAByteBoundOfItsOwn)
{
    const struct
    {
        const char* Operation;
        qsizetype Bytes;
    } Cases[] = {
        {"ServerName", (64 << 10) + 8 * 4096},
        {"RequestConnect", (64 << 10) + 8 * 255},
        {"GetStatistics", (64 << 10) + (8 << 20)},
        {"DatabaseListTables", 256 << 20},
        {"LogDownload", 256 << 20},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        const int Index = FindLumerixControllerOperation(QString::fromLatin1(Case.Operation));
        ASSERT_GE(Index, 0);
        const TLumerixControllerOperation& Entry = LumerixControllerOperations()[std::size_t(Index)];
        EXPECT_EQ(AnswerByteBound(Entry.Soap, Entry.Bound), Case.Bytes);
    }
}

namespace {

const TLumerixControllerOperation& OperationNamed(const char* Name)
{
    const int Index = FindLumerixControllerOperation(QString::fromLatin1(Name));
    EXPECT_GE(Index, 0);
    return LumerixControllerOperations()[std::size_t(std::max(Index, 0))];
}

// An answer to GetStatistics (or Operation) in parts: Before the body, a header holding Header
// (none when null), the result holding Result, After the body's entry, Trailing after the body.
struct TAnswerParts
{
    QByteArray Before;
    std::optional<QByteArray> Header;
    QByteArray Result;
    QByteArray After;
    QByteArray Trailing;
};

QByteArray AnswerOf(const TAnswerParts& Parts, const char* Operation = "GetStatistics")
{
    return "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">" + Parts.Before
        + (Parts.Header ? "<S:Header>" + *Parts.Header + "</S:Header>" : QByteArray()) + "<S:Body><"
        + Operation + "Response><return>" + Parts.Result + "</return></" + Operation + "Response>"
        + Parts.After + "</S:Body>" + Parts.Trailing + "</S:Envelope>";
}

// The start tags of an answer: the elements it holds.
qsizetype StartTags(const QByteArray& Answer)
{
    qsizetype Tags = 0;
    for (qsizetype At = 0; At + 1 < Answer.size(); ++At)
        Tags += Answer[At] == '<' && QChar::isLetter(char16_t(Answer[At + 1]));
    return Tags;
}

// Empty elements that make Answer (with an empty header) hold Elements elements, Copies of them
// made by following its references besides.
QByteArray HeaderPadding(TAnswerParts Parts, qsizetype Elements, qsizetype Copies)
{
    Parts.Header = QByteArray();
    return QByteArray("<h/>").repeated(Elements - StartTags(AnswerOf(Parts)) - Copies);
}

// Tags whose names (the element's and its attributes') have Characters characters in all, each
// attribute's name new.
QByteArray NamedTags(qsizetype Characters)
{
    QByteArray Tags;
    qsizetype Attribute = 0;
    while (Characters >= 351) {
        Tags += "<h";
        for (int Index = 0; Index < 50; ++Index)
            Tags += " a" + QByteArray::number(Attribute++).rightJustified(6, '0') + "=\"\"";
        Tags += "/>";
        Characters -= 351;
    }
    if (Characters > 0)
        Tags += "<" + QByteArray(Characters, 'h') + "/>";
    return Tags;
}

struct TParseCost
{
    bool Taken = false;  // read whole
    std::optional<TSoapRefusal::TKind> Refused;
    qsizetype Received = 0;  // the bytes received when the parse stopped taking them
    qint64 Held = 0;  // HeldBytes once the answer ended
};

// Feeds Answer to the parse of Operation in pieces of 16 KiB, as the transport receives it, and
// ends it.
TParseCost Cost(const TLumerixControllerOperation& Operation, const QByteArray& Answer)
{
    const auto Parse = AnswerParse(Operation.Soap, Operation.Bound);
    TParseCost Cost;
    constexpr qsizetype kPiece = 16 << 10;
    for (; Cost.Received < Answer.size(); Cost.Received += kPiece) {
        if (!Parse->Feed(QByteArrayView(Answer).sliced(
                Cost.Received, std::min(kPiece, Answer.size() - Cost.Received))))
            break;
    }
    Cost.Received = std::min(Cost.Received + kPiece, Answer.size());
    try {
        Parse->Finish();
        Cost.Taken = true;
    } catch (const ESoapError&) {
    }
    if (Parse->Refusal())
        Cost.Refused = Parse->Refusal()->Kind;
    Cost.Held = Parse->HeldBytes();
    return Cost;
}

}  // namespace

// Every answer has bounds of its elements (the copies that its references make included), of all
// its characters (those outside every field too) and of the names of its tags, each derived from
// the bound of its operation's texts. An answer at each of them is taken; the same answer far
// past it is refused, while it arrives or when its references are followed, and costs the parse
// no more than the answer at the bound did.
TEST(AnswerBounds, AnAnswerFarPastABoundInAnyShapeCostsNoMoreThanOneAtIt)
{
    const TLumerixControllerOperation& Statistics = OperationNamed("GetStatistics");
    const TLumerixControllerOperation& Users = OperationNamed("UserList");
    const TSoapTextBounds Bounds = AnswerTextBounds(Statistics.Soap, Statistics.Bound);
    const TSoapTextBounds UserBounds = AnswerTextBounds(Users.Soap, Users.Bound);
    const qsizetype Elements = Bounds.Elements;
    const qsizetype Text = Bounds.Text;
    const QByteArray Empty("<a/>");
    // References: an item for each reference to a target of 64 elements, or a chain of targets
    // that each hold two references to the next, so that each doubles the copies.
    const auto Fanned = [](qsizetype References) {
        return TAnswerParts {{}, {}, QByteArray("<i href=\"#t\"/>").repeated(References),
            "<m id=\"t\">" + QByteArray("<a/>").repeated(64) + "</m>", {}};
    };
    const qsizetype FannedCopies = 2 + 64 * 65;
    const auto Chained = [](int Links) {
        QByteArray Targets;
        for (int Link = 0; Link < Links; ++Link)
            Targets += "<m id=\"t" + QByteArray::number(Link) + "\"><a href=\"#t"
                + QByteArray::number(Link + 1) + "\"/><a href=\"#t" + QByteArray::number(Link + 1)
                + "\"/></m>";
        return TAnswerParts {{}, {}, "<x href=\"#t0\"/>",
            Targets + "<m id=\"t" + QByteArray::number(Links) + "\"/>", {}};
    };
    const qsizetype ChainedCopies = 2 + (qsizetype(2) << 10) - 1;  // ten links
    TAnswerParts FannedAt = Fanned(64);
    FannedAt.Header = HeaderPadding(FannedAt, Elements, FannedCopies);
    TAnswerParts ChainedAt = Chained(10);
    ChainedAt.Header = HeaderPadding(ChainedAt, Elements, ChainedCopies);
    // The names of the answer's own tags and of its one namespace, its header's included.
    const qsizetype EnvelopeNames = 10 + 7 + 41 + 8 + 6 + 21 + 6;
    const int Unreadable
        = -1;  // refused as no answer that can be read: too many copies for its size
    const struct
    {
        const char* Shape;
        const TLumerixControllerOperation& Operation;
        QByteArray At;
        QByteArray Past;
        int Kind;  // TSoapRefusal::TKind of the refusal
    } Cases[] = {
        {"empty elements in the result", Statistics,
            AnswerOf({{}, {}, Empty.repeated(Elements - 4), {}, {}}),
            AnswerOf({{}, {}, Empty.repeated(8 * Elements), {}, {}}), TSoapRefusal::rkElements},
        {"empty elements in a list's result", Users,
            AnswerOf({{}, {}, Empty.repeated(UserBounds.Elements - 4), {}, {}}, "UserList"),
            AnswerOf({{}, {}, Empty.repeated(4 * UserBounds.Elements), {}, {}}, "UserList"),
            TSoapRefusal::rkElements},
        {"empty elements in a header", Statistics,
            AnswerOf({{}, Empty.repeated(Elements - 5), {}, {}, {}}),
            AnswerOf({{}, Empty.repeated(8 * Elements), {}, {}, {}}), TSoapRefusal::rkElements},
        {"references fanned out", Statistics, AnswerOf(FannedAt), AnswerOf(Fanned(100 * 64)),
            TSoapRefusal::rkElements},
        {"references copied through a chain", Statistics, AnswerOf(ChainedAt),
            AnswerOf(Chained(30)), Unreadable},
        {"text before the body", Statistics, AnswerOf({QByteArray(Text, 'b'), {}, {}, {}, {}}),
            AnswerOf({QByteArray(3 * Text, 'b'), {}, {}, {}, {}}), TSoapRefusal::rkText},
        {"text in the envelope after the body", Statistics,
            AnswerOf({{}, {}, {}, {}, QByteArray(Text, 'e')}),
            AnswerOf({{}, {}, {}, {}, QByteArray(3 * Text, 'e')}), TSoapRefusal::rkText},
        {"text in a header", Statistics,
            AnswerOf({{}, "<h>" + QByteArray(Text, 'h') + "</h>", {}, {}, {}}),
            AnswerOf({{}, "<h>" + QByteArray(3 * Text, 'h') + "</h>", {}, {}, {}}),
            TSoapRefusal::rkText},
        {"fields within their bound, together past the answer's", Statistics,
            AnswerOf({{}, {}, QByteArray(Bounds.Field, 'r'),
                "<m>" + QByteArray(Text - Bounds.Field, 'm') + "</m>", {}}),
            AnswerOf({{}, {}, QByteArray(Bounds.Field, 'r'),
                ("<m>" + QByteArray(Bounds.Field, 'm') + "</m>").repeated(3), {}}),
            TSoapRefusal::rkText},
        {"names of tags", Statistics,
            AnswerOf({{}, NamedTags(Bounds.Names - EnvelopeNames), {}, {}, {}}),
            AnswerOf({{}, NamedTags(4 * Bounds.Names), {}, {}, {}}), TSoapRefusal::rkNames},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Shape);
        const TParseCost At = Cost(Case.Operation, Case.At);
        EXPECT_TRUE(At.Taken);
        EXPECT_FALSE(At.Refused);
        const TParseCost Past = Cost(Case.Operation, Case.Past);
        EXPECT_FALSE(Past.Taken);
        if (Case.Kind == Unreadable)
            EXPECT_FALSE(Past.Refused);
        else
            EXPECT_EQ(Past.Refused, TSoapRefusal::TKind(Case.Kind));
        EXPECT_LE(Past.Held, At.Held);
        // What references build is refused once the answer ends; anything else while it arrives.
        if (Case.Kind != TSoapRefusal::rkElements || Case.Past.contains("href"))
            continue;
        EXPECT_LE(Past.Received, Case.At.size() + (16 << 10));
    }

    // Each says which bound of the answer it broke.
    const struct
    {
        TSoapRefusal::TKind Kind;
        const char* Told;
    } Told[] = {
        {TSoapRefusal::rkElements,
            "Odpověď serveru na GetStatistics má více prvků, než smí mít (nejvýše 9 216)."},
        {TSoapRefusal::rkText,
            "Odpověď serveru na GetStatistics má více znaků textu, než smí mít (nejvýše 1 114 "
            "112)."},
        {TSoapRefusal::rkNames,
            "Odpověď serveru na GetStatistics má v názvech prvků, atributů a jmenných prostorů "
            "více znaků, než smí mít "
            "(nejvýše 147 456)."},
    };
    for (const auto& Each : Told) {
        const qsizetype Bound = Each.Kind == TSoapRefusal::rkElements ? Bounds.Elements
            : Each.Kind == TSoapRefusal::rkText                       ? Bounds.Text
                                                                      : Bounds.Names;
        try {
            ThrowAnswerRefused(Statistics.Soap, {Each.Kind, QString(), Bound});
        } catch (const ESoapError& Error) {
            EXPECT_EQ(Error.Message().toStdString(), Each.Told);
        }
    }
}

// The console's call path reads an answer whatever pieces the network cuts it in, in UTF-16 too,
// takes one in UTF-16 within its texts' bound whose bytes are past those of UTF-8's, and tells an
// answer whose references break a bound as one refused while it arrived.
TEST(AnswerBounds, TheCallPathReadsUtf16AndRefusesWhatReferencesBuildPastTheBound)
{
    const TLumerixControllerOperation& Statistics = OperationNamed("GetStatistics");
    const auto Utf16 = [](const QByteArray& Answer) {
        const QString Text = QString::fromUtf8(Answer);
        return "\xFF\xFE"
            + QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
    };
    // Characters beyond the basic plane, many times over the pieces of a transfer.
    const QString Maps = QStringLiteral("Mapy") + QString::fromUcs4(U"\U0001F5FA").repeated(30000);
    // The bound's characters written as entities: ten bytes each in UTF-16, past 8 a character.
    const QByteArray Entities = QByteArray("&amp;").repeated(1 << 20);
    // Enough elements of its own that the copies are not past a small multiple of them.
    const TAnswerParts Fanned {{}, QByteArray("<h/>").repeated(3000),
        QByteArray("<i href=\"#t\"/>").repeated(200),
        "<m id=\"t\">" + QByteArray("<a/>").repeated(64) + "</m>", {}};
    const struct
    {
        const char* What;
        QByteArray Answer;
        std::optional<QString> Read;  // none: refused
        QString Told;
    } Cases[] = {
        {"UTF-16 beyond the basic plane", Utf16(AnswerOf({{}, {}, Maps.toUtf8(), {}, {}})), Maps,
            {}},
        {"UTF-16 within the bound", Utf16(AnswerOf({{}, {}, Entities, {}, {}})),
            QString(1 << 20, u'&'), {}},
        {"UTF-16 past it", Utf16(AnswerOf({{}, {}, Entities + "&amp;", {}, {}})), std::nullopt,
            QStringLiteral("Odpověď serveru na GetStatistics, výsledek: text má více znaků, než "
                           "smí mít (nejvýše 1 048 576).")},
        {"references past the elements' bound", AnswerOf(Fanned), std::nullopt,
            QStringLiteral(
                "Odpověď serveru na GetStatistics má více prvků, než smí mít (nejvýše 9 216).")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TFixedServer Server(200, Case.Answer.toStdString());
        const auto Proxy = CreateControllerProxy(false, Server.Url());
        try {
            const QString Read = Proxy->GetStatistics(0, QString());
            ASSERT_TRUE(Case.Read);
            EXPECT_EQ(Read, *Case.Read);
        } catch (const ESoapError& Error) {
            EXPECT_FALSE(Case.Read) << Error.what();
            EXPECT_EQ(Error.Message().toStdString(), Case.Told.toStdString());
        }
    }
    EXPECT_GT(AnswerOf({{}, {}, Entities, {}, {}}).size() * 2,
        AnswerByteBound(Statistics.Soap, Statistics.Bound));
}
