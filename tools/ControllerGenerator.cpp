// Turns the operation table of an invokable interface (console/soap/*.ops) into C++:
//   client mode: <Interface>.h/.cpp in <out>/<client dir>: the abstract interface, the
//                operation metadata and the client proxy;
//   server mode: <Interface>Dispatch.h/.cpp in <out>/<server dir>: the server-side dispatch
//                and a servant whose every operation answers "not served".
// Usage: ControllerGenerator TABLE OUTROOT CLIENTDIR [SERVERDIR]
// Errors name the table line and end the program with status 1.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// What a value is on the wire; each kind but Enum names its TSoapValue constructor and accessor.
enum class TKind {
    String,
    Boolean,
    SmallInt,
    Word,
    Integer,
    Cardinal,
    Int64,
    UInt64,
    DateTime,
    Time,
    Bytes,
    Strings,
    Enum,
};

const char* KindName(TKind Kind)
{
    switch (Kind) {
    case TKind::String:
        return "String";
    case TKind::Boolean:
        return "Boolean";
    case TKind::SmallInt:
        return "SmallInt";
    case TKind::Word:
        return "Word";
    case TKind::Integer:
        return "Integer";
    case TKind::Cardinal:
        return "Cardinal";
    case TKind::Int64:
        return "Int64";
    case TKind::UInt64:
        return "UInt64";
    case TKind::DateTime:
        return "DateTime";
    case TKind::Time:
        return "Time";
    case TKind::Bytes:
        return "Bytes";
    case TKind::Strings:
        return "Strings";
    case TKind::Enum:
        return "Enum";
    }
    return "";
}

// The TSoapType constant of the kind.
const char* SoapType(TKind Kind)
{
    switch (Kind) {
    case TKind::String:
        return "stString";
    case TKind::Boolean:
        return "stBoolean";
    case TKind::SmallInt:
        return "stSmallInt";
    case TKind::Word:
        return "stWord";
    case TKind::Integer:
        return "stInteger";
    case TKind::Cardinal:
        return "stCardinal";
    case TKind::Int64:
        return "stInt64";
    case TKind::UInt64:
        return "stUInt64";
    case TKind::DateTime:
        return "stDateTime";
    case TKind::Time:
        return "stTime";
    case TKind::Bytes:
        return "stBytes";
    case TKind::Strings:
        return "stStringArray";
    case TKind::Enum:
        return "stEnum";
    }
    return "";
}

// Whether a value of the kind is passed to a const parameter by reference.
bool ByReference(TKind Kind)
{
    switch (Kind) {
    case TKind::String:
    case TKind::Bytes:
    case TKind::Strings:
        return true;
    default:
        return false;
    }
}

// What a table type is on the wire and in C++.
struct TTypeInfo
{
    std::string Name;  // as the table spells it
    TKind Kind = TKind::String;
    std::string CppType;
};

// How a parameter is passed; var and out parameters are written back after the call.
enum class TPassing {
    Value,
    Const,
    Var,
    Out,
};

const char* PassingConstant(TPassing Passing)
{
    switch (Passing) {
    case TPassing::Value:
        return "pkValue";
    case TPassing::Const:
        return "pkConst";
    case TPassing::Var:
        return "pkVar";
    case TPassing::Out:
        return "pkOut";
    }
    return "";
}

struct TParam
{
    TPassing Passing = TPassing::Value;
    std::string Name;
    const TTypeInfo* Type = nullptr;

    bool IsOutput() const { return Passing == TPassing::Var || Passing == TPassing::Out; }
};

// How long a call of an operation may wait for its answer, as the table's kinds name it; the
// generated enumeration has the same order.
const char* const kCallKinds[] = {"quick", "poll", "read", "action", "work", "block", "part"};
const char* const kCallKindConstants[] = {
    "ckQuick", "ckPoll", "ckRead", "ckAction", "ckServerWork", "ckDownloadBlock", "ckUploadPart"};

struct TOperation
{
    std::string Name;
    std::vector<TParam> Params;  // the @auth parameters first unless open
    const TTypeInfo* Result = nullptr;
    bool Open = false;
    int Kind = -1;  // index into kCallKinds
    std::string Watch;  // the factory of the answer's watch; empty for none
    std::string Bound;  // the TAnswerTextBound of the texts it answers; empty when it answers none
};

struct TTable
{
    std::string Interface;
    std::vector<std::string> Includes;
    std::map<std::string, TTypeInfo> Types;
    std::vector<std::string> Enums;
    std::vector<TParam> Auth;
    std::vector<TOperation> Operations;
};

std::string Trim(const std::string& Text)
{
    const auto First = Text.find_first_not_of(" \t\r");
    if (First == std::string::npos)
        return std::string();
    const auto Last = Text.find_last_not_of(" \t\r");
    return Text.substr(First, Last - First + 1);
}

std::vector<std::string> Split(const std::string& Text, char Separator)
{
    std::vector<std::string> Parts;
    std::string Part;
    std::istringstream Stream(Text);
    while (std::getline(Stream, Part, Separator))
        Parts.push_back(Trim(Part));
    return Parts;
}

bool IsIdentifier(const std::string& Text)
{
    if (Text.empty() || !(std::isalpha(static_cast<unsigned char>(Text[0])) || Text[0] == '_'))
        return false;
    for (const char Char : Text)
        if (!std::isalnum(static_cast<unsigned char>(Char)) && Char != '_')
            return false;
    return true;
}

// Reads one operation table; every error names the file and line and ends the program.
class TTableReader
{
public:
    explicit TTableReader(std::string FileName)
        : FFileName(std::move(FileName))
    {
    }

    TTable Read();

private:
    [[noreturn]] void Fail(const std::string& Message) const;
    void AddBuiltInTypes();
    const TTypeInfo* FindType(const std::string& Name) const;
    TParam ReadParam(const std::string& Text) const;
    std::vector<TParam> ReadParams(const std::string& Text) const;
    void ReadDirective(const std::string& Line);
    void ReadOperation(const std::string& Line);

    std::string FFileName;
    int FLine = 0;
    TTable FTable;
};

void TTableReader::Fail(const std::string& Message) const
{
    std::cerr << FFileName << ':' << FLine << ": " << Message << '\n';
    std::exit(1);
}

void TTableReader::AddBuiltInTypes()
{
    const TTypeInfo BuiltIn[] = {
        {"string", TKind::String, "QString"},
        {"Boolean", TKind::Boolean, "bool"},
        {"SmallInt", TKind::SmallInt, "qint16"},
        {"Word", TKind::Word, "quint16"},
        {"Integer", TKind::Integer, "qint32"},
        {"Cardinal", TKind::Cardinal, "quint32"},
        {"Int64", TKind::Int64, "qint64"},
        {"TDateTime", TKind::DateTime, "TDateTime"},
        {"array of bytes", TKind::Bytes, "QByteArray"},
        {"array of strings", TKind::Strings, "QStringList"},
    };
    for (const TTypeInfo& Type : BuiltIn)
        FTable.Types[Type.Name] = Type;
}

const TTypeInfo* TTableReader::FindType(const std::string& Name) const
{
    const auto Found = FTable.Types.find(Name);
    if (Found == FTable.Types.end())
        Fail("unknown type \"" + Name + "\"");
    return &Found->second;
}

TParam TTableReader::ReadParam(const std::string& Text) const
{
    static const std::pair<std::string_view, TPassing> Prefixes[]
        = {{"const ", TPassing::Const}, {"var ", TPassing::Var}, {"out ", TPassing::Out}};
    TParam Param;
    std::string Rest = Text;
    for (const auto& [Prefix, Passing] : Prefixes) {
        if (Rest.starts_with(Prefix)) {
            Param.Passing = Passing;
            Rest = Trim(Rest.substr(Prefix.size()));
            break;
        }
    }
    const auto Colon = Rest.find(':');
    if (Colon == std::string::npos)
        Fail("parameter without a type: \"" + Text + "\"");
    Param.Name = Trim(Rest.substr(0, Colon));
    if (!IsIdentifier(Param.Name))
        Fail("bad parameter name \"" + Param.Name + "\"");
    Param.Type = FindType(Trim(Rest.substr(Colon + 1)));
    return Param;
}

std::vector<TParam> TTableReader::ReadParams(const std::string& Text) const
{
    std::vector<TParam> Params;
    if (Trim(Text).empty())
        return Params;
    for (const std::string& Part : Split(Text, ';'))
        Params.push_back(ReadParam(Part));
    return Params;
}

void TTableReader::ReadDirective(const std::string& Line)
{
    const auto Blank = Line.find(' ');
    const std::string Word = Line.substr(0, Blank);
    const std::string Rest = Blank == std::string::npos ? std::string() : Trim(Line.substr(Blank));
    if (Word == "@interface") {
        if (!IsIdentifier(Rest))
            Fail("bad interface name");
        FTable.Interface = Rest;
    } else if (Word == "@include") {
        FTable.Includes.push_back(Rest);
    } else if (Word == "@type") {
        static const std::map<std::string, TKind> Declarable
            = {{"Cardinal", TKind::Cardinal}, {"Integer", TKind::Integer}, {"Word", TKind::Word},
                {"Int64", TKind::Int64}, {"UInt64", TKind::UInt64}, {"String", TKind::String},
                {"DateTime", TKind::DateTime}, {"Time", TKind::Time}};
        const auto Parts = Split(Rest, ' ');
        const auto Kind = Parts.size() == 2 ? Declarable.find(Parts[1]) : Declarable.end();
        if (Kind == Declarable.end() || !IsIdentifier(Parts[0]))
            Fail("@type NAME KIND with KIND one of Cardinal Integer Word Int64 UInt64 String "
                 "DateTime Time");
        FTable.Types[Parts[0]] = TTypeInfo {Parts[0], Kind->second, Parts[0]};
    } else if (Word == "@enum") {
        for (const std::string& Name : Split(Rest, ' ')) {
            if (!IsIdentifier(Name))
                Fail("bad enumeration name \"" + Name + "\"");
            FTable.Types[Name] = TTypeInfo {Name, TKind::Enum, Name};
            FTable.Enums.push_back(Name);
        }
    } else if (Word == "@auth") {
        FTable.Auth = ReadParams(Rest);
    } else {
        Fail("unknown directive " + Word);
    }
}

void TTableReader::ReadOperation(const std::string& Line)
{
    const auto Open = Line.find('(');
    const auto Close = Line.find(')');
    if (Open == std::string::npos || Close == std::string::npos || Close < Open)
        Fail("expected Name(parameters)");
    TOperation Operation;
    Operation.Name = Trim(Line.substr(0, Open));
    if (!IsIdentifier(Operation.Name))
        Fail("bad operation name \"" + Operation.Name + "\"");
    for (const TOperation& Other : FTable.Operations)
        if (Other.Name == Operation.Name)
            Fail("operation " + Operation.Name + " declared twice");
    // After the parameters: ": result type", then "; open" and "; kind" in any order.
    std::vector<std::string> Tail = Split(Trim(Line.substr(Close + 1)), ';');
    if (!Tail.empty() && !Tail.front().empty()) {
        if (Tail.front()[0] != ':')
            Fail("expected \": result type\" or \"; kind\" after the parameters");
        Operation.Result = FindType(Trim(Tail.front().substr(1)));
    }
    for (size_t Index = 1; Index < Tail.size(); ++Index) {
        const std::string& Flag = Tail[Index];
        if (Flag == "open") {
            Operation.Open = true;
            continue;
        }
        // "Word Name": the one name of its kind (Kind: "Factory", a function's) that it gives.
        const auto Named = [&](const std::string& Word, std::string& Name, const std::string& Kind,
                               const std::string& Whose) {
            if (Flag.rfind(Word + " ", 0) != 0)
                return false;
            const std::string Given = Trim(Flag.substr(Word.size() + 1));
            if (!IsIdentifier(Given) || !Name.empty())
                Fail("expected one \"" + Word + " " + Kind + "\" with " + Whose + " name");
            Name = Given;
            return true;
        };
        if (Named("watch", Operation.Watch, "Factory", "a function's")
            || Named("bound", Operation.Bound, "Constant", "a constant's"))
            continue;
        const auto Kind = std::find(std::begin(kCallKinds), std::end(kCallKinds), Flag);
        if (Kind == std::end(kCallKinds))
            Fail("unknown flag \"" + Flag + "\"; expected open, watch Factory, bound Constant or a "
                 "kind: quick poll read action work block part");
        if (Operation.Kind >= 0)
            Fail("operation " + Operation.Name + " has two kinds");
        Operation.Kind = int(Kind - std::begin(kCallKinds));
    }
    if (Operation.Kind < 0)
        Fail("operation " + Operation.Name
            + " has no kind (quick poll read action work block part)");
    if (!Operation.Open)
        Operation.Params = FTable.Auth;
    for (const TParam& Param : ReadParams(Line.substr(Open + 1, Close - Open - 1))) {
        for (const TParam& Other : Operation.Params)
            if (Other.Name == Param.Name)
                Fail("parameter " + Param.Name + " declared twice");
        Operation.Params.push_back(Param);
    }
    // Every text that the server answers with has a bound (console/soap/AnswerBounds.h).
    const auto IsText = [](const TTypeInfo* Type) {
        return Type && (Type->Kind == TKind::String || Type->Kind == TKind::Strings);
    };
    bool AnswersText = IsText(Operation.Result);
    for (const TParam& Param : Operation.Params)
        AnswersText = AnswersText || (Param.IsOutput() && IsText(Param.Type));
    if (AnswersText && Operation.Bound.empty())
        Fail("operation " + Operation.Name + " answers text and has no \"bound Constant\"");
    if (!AnswersText && !Operation.Bound.empty())
        Fail("operation " + Operation.Name + " answers no text to bound");
    FTable.Operations.push_back(Operation);
}

TTable TTableReader::Read()
{
    std::ifstream File(FFileName);
    if (!File)
        Fail("cannot read the table");
    AddBuiltInTypes();
    std::string Line;
    while (std::getline(File, Line)) {
        ++FLine;
        Line = Trim(Line);
        if (Line.empty() || Line[0] == '#')
            continue;
        if (Line[0] == '@')
            ReadDirective(Line);
        else
            ReadOperation(Line);
    }
    if (FTable.Interface.empty())
        Fail("no @interface");
    return std::move(FTable);
}

// ---- C++ pieces ------------------------------------------------------------------------------

// Template with every ${Name} replaced by its value; a name without a value is a fault of this
// program.
std::string Fill(
    std::string_view Template, const std::vector<std::pair<std::string_view, std::string>>& Values)
{
    std::string Text;
    size_t From = 0;
    for (size_t At = Template.find("${"); At != std::string_view::npos;
         At = Template.find("${", From)) {
        const size_t End = Template.find('}', At);
        const std::string_view Name = Template.substr(At + 2, End - At - 2);
        Text += Template.substr(From, At - From);
        bool Known = false;
        for (const auto& [Key, Value] : Values) {
            if (Key == Name) {
                Text += Value;
                Known = true;
                break;
            }
        }
        if (!Known) {
            std::cerr << "ControllerGenerator: no value for ${" << Name << "}\n";
            std::exit(3);
        }
        From = End + 1;
    }
    Text += Template.substr(From);
    return Text;
}

std::string ReturnType(const TOperation& Operation)
{
    return Operation.Result ? Operation.Result->CppType : "void";
}

std::string ParamDeclaration(const TParam& Param, bool Named = true)
{
    std::string Text;
    if (Param.IsOutput())
        Text = Param.Type->CppType + "&";
    else if (ByReference(Param.Type->Kind))
        Text = "const " + Param.Type->CppType + "&";
    else
        Text = Param.Type->CppType;
    return Named ? Text + " " + Param.Name : Text;
}

std::string ParamList(const TOperation& Operation, bool Named = true)
{
    std::string Text;
    for (size_t Index = 0; Index < Operation.Params.size(); ++Index)
        Text += (Index > 0 ? ", " : "") + ParamDeclaration(Operation.Params[Index], Named);
    return Text;
}

// A TSoapValue of the C++ expression Value. EnumInfo is the expression of the enumeration's
// TSoapEnumInfo.
std::string ToSoap(const TTypeInfo& Type, const std::string& Value, const std::string& EnumInfo)
{
    if (Type.Kind == TKind::Enum)
        return "TSoapValue::Enum(" + EnumInfo + ", " + Value + ")";
    return std::string("TSoapValue::") + KindName(Type.Kind) + "(" + Value + ")";
}

// The C++ value of the TSoapValue expression Value.
std::string FromSoap(const TTypeInfo& Type, const std::string& Value)
{
    if (Type.Kind == TKind::Enum)
        return "static_cast<" + Type.CppType + ">(" + Value + ".AsEnum())";
    return Value + ".As" + KindName(Type.Kind) + "()";
}

// Prefix, the number and Suffix ("Args[" 2 "]"). Built step by step: GCC 12 warns wrongly
// (-Wrestrict) about "literal" + std::to_string(...).
std::string Numbered(std::string Prefix, size_t Number, const char* Suffix = "")
{
    Prefix += std::to_string(Number);
    Prefix += Suffix;
    return Prefix;
}

std::string EnumConstant(const std::string& Name)
{
    return "kEnum" + Name;
}

// The pointer to the TSoapEnumInfo of Type, or nullptr.
std::string EnumInfoPointer(const TTypeInfo& Type)
{
    return Type.Kind == TKind::Enum ? "&" + EnumConstant(Type.Name) : "nullptr";
}

// One declaration per operation: "<Prefix><result> <name>(<parameters>)<Suffix>\n".
std::string Declarations(const TTable& Table, std::string_view Prefix, std::string_view Suffix)
{
    std::string Text;
    for (const TOperation& Operation : Table.Operations) {
        Text += Prefix;
        Text += ReturnType(Operation) + " " + Operation.Name + "(" + ParamList(Operation) + ")";
        Text += Suffix;
        Text += '\n';
    }
    return Text;
}

void WriteFile(const std::string& Path, const std::string& Text)
{
    std::ofstream File(Path, std::ios::trunc);
    File << Text;
    if (!File) {
        std::cerr << Path << ": cannot write\n";
        std::exit(1);
    }
}

// The names every template of one run may use.
struct TNames
{
    std::string Interface;
    std::string ClientDir;
    std::string ServerDir;
    std::string TableFile;  // as the banner names it
};

std::vector<std::pair<std::string_view, std::string>> Values(
    const TNames& Names, std::vector<std::pair<std::string_view, std::string>> More)
{
    More.insert(More.end(),
        {{"Interface", Names.Interface}, {"ClientDir", Names.ClientDir},
            {"ServerDir", Names.ServerDir}, {"TableFile", Names.TableFile}});
    return More;
}

// ---- client files ----------------------------------------------------------------------------

constexpr std::string_view kClientHeader = R"(#pragma once
// Generated by tools/ControllerGenerator from ${TableFile}; do not edit.
${Includes}#include "platform/soap/SoapAnswerWatch.h"
#include "platform/soap/SoapOperation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <span>

class THTTPRIO;

// The server's administration interface. Every failure, of the transport or reported by
// the server, is an exception derived from ESoapError whose message is the text to show.
class ${Interface}
{
public:
    virtual ~${Interface}() = default;

${PureOperations}};

// How long a call of an operation may wait for its answer: the operation's kind in the table.
enum T${Interface}CallKind {
    ckQuick,  // the login, the session's check and its end
    ckPoll,  // a query of the state asked for on every tick; it may be sent again
    ckRead,  // another query, which changes nothing and may be sent again
    ckAction,  // a change
    ckServerWork,  // a change that makes the server do real work
    ckDownloadBlock,  // one block of a download
    ckUploadPart,  // one part of an upload
};

// One operation with its SOAP description; an open operation takes no client identifier
// and authentication string. Watch makes what looks at an answer while it arrives (null: none);
// Bound is the bound of the texts it answers with, which the proxy checks (null: it answers none).
struct T${Interface}Operation
{
    TSoapOperation Soap;
    bool Open;
    T${Interface}CallKind Kind;
    TSoapAnswerWatchFactory Watch;
    const TAnswerTextBound* Bound;
};

// Every operation of ${Interface} in declaration order.
std::span<const T${Interface}Operation> ${Interface}Operations();
// The index of the operation of that name (letter case counts); -1 when there is none.
int Find${Interface}Operation(QStringView Name);
// Registers the interface with the invokable registry; later calls do nothing.
void Register${Interface}();

// The client proxy: each operation is one SOAP call through the remote-interface object,
// which it shares with its creator. One call at a time.
class T${Interface}Proxy : public ${Interface}
{
public:
    explicit T${Interface}Proxy(std::shared_ptr<THTTPRIO> RIO);

    const std::shared_ptr<THTTPRIO>& RIO() const { return FRIO; }

${Overrides}
private:
    TSoapValue Call(int Index, TSoapArgs& Args);

    std::shared_ptr<THTTPRIO> FRIO;
};
)";

constexpr std::string_view kClientSource =
    R"(// Generated by tools/ControllerGenerator from ${TableFile}; do not edit.
#include "${ClientDir}/${Interface}.h"

#include "platform/soap/HTTPRIO.h"

#include <typeinfo>
#include <utility>

namespace {

${EnumInfos}
${ParamTables}
constexpr T${Interface}Operation kOperations[] = {
${OperationRows}};

}  // namespace

std::span<const T${Interface}Operation> ${Interface}Operations()
{
    return kOperations;
}

int Find${Interface}Operation(QStringView Name)
{
    for (int Index = 0; Index < int(std::size(kOperations)); ++Index)
        if (Name == QLatin1StringView(kOperations[Index].Soap.Name))
            return Index;
    return -1;
}

T${Interface}Proxy::T${Interface}Proxy(std::shared_ptr<THTTPRIO> RIO) : FRIO(std::move(RIO))
{
    Register${Interface}();
}

TSoapValue T${Interface}Proxy::Call(int Index, TSoapArgs& Args)
{
    const T${Interface}Operation& Operation = kOperations[Index];
    // The call holds its transport: a caller that waits for the answer (a task of the window)
    // comes back to it even when the proxy was let go meanwhile (a new login).
    const std::shared_ptr<THTTPRIO> RIO = FRIO;
    return CheckedAnswer(Operation.Soap, Operation.Bound, Args,
        [&] { return RIO->Invoke(typeid(${Interface}), Operation.Soap, Args); });
}
${ProxyMethods})";

// The proxy's implementation of the operation at Index.
std::string ProxyMethod(const std::string& Interface, const TOperation& Operation, size_t Index)
{
    std::ostringstream Out;
    Out << "\n"
        << ReturnType(Operation) << " T" << Interface << "Proxy::" << Operation.Name << "("
        << ParamList(Operation) << ")\n{\n    TSoapArgs Args{";
    bool HasOutput = false;
    for (size_t ParamIndex = 0; ParamIndex < Operation.Params.size(); ++ParamIndex) {
        const TParam& Param = Operation.Params[ParamIndex];
        Out << (ParamIndex > 0 ? ", " : "");
        if (Param.Passing == TPassing::Out)
            Out << "TSoapValue::Zero(" << SoapType(Param.Type->Kind) << ", "
                << EnumInfoPointer(*Param.Type) << ")";
        else
            Out << ToSoap(*Param.Type, Param.Name, EnumConstant(Param.Type->Name));
        HasOutput = HasOutput || Param.IsOutput();
    }
    Out << "};\n";
    const std::string CallText = Numbered("Call(", Index, ", Args)");
    if (Operation.Result && !HasOutput) {
        Out << "    return " << FromSoap(*Operation.Result, CallText) << ";\n}\n";
        return Out.str();
    }
    Out << "    " << (Operation.Result ? "const TSoapValue Result = " : "") << CallText << ";\n";
    for (size_t ParamIndex = 0; ParamIndex < Operation.Params.size(); ++ParamIndex) {
        const TParam& Param = Operation.Params[ParamIndex];
        if (Param.IsOutput())
            Out << "    " << Param.Name << " = "
                << FromSoap(*Param.Type, Numbered("Args[", ParamIndex, "]")) << ";\n";
    }
    if (Operation.Result)
        Out << "    return " << FromSoap(*Operation.Result, "Result") << ";\n";
    Out << "}\n";
    return Out.str();
}

void WriteClient(const TTable& Table, const TNames& Names, const std::string& OutDir)
{
    std::string Includes;
    for (const std::string& Include : Table.Includes)
        Includes += "#include \"" + Include + "\"\n";
    WriteFile(OutDir + "/" + Table.Interface + ".h",
        Fill(kClientHeader,
            Values(Names,
                {{"Includes", Includes},
                    {"PureOperations", Declarations(Table, "    virtual ", " = 0;")},
                    {"Overrides", Declarations(Table, "    ", " override;")}})));

    std::ostringstream EnumInfos;
    for (const std::string& Enum : Table.Enums)
        EnumInfos << "constexpr TSoapEnumInfo " << EnumConstant(Enum) << "{TEnumTraits<" << Enum
                  << ">::TypeName, TEnumTraits<" << Enum << ">::Names};\n";
    std::ostringstream ParamTables;
    std::ostringstream OperationRows;
    std::string ProxyMethods;
    for (size_t Index = 0; Index < Table.Operations.size(); ++Index) {
        const TOperation& Operation = Table.Operations[Index];
        if (!Operation.Params.empty()) {
            ParamTables << "constexpr TSoapParamInfo k" << Operation.Name << "Params[] = {\n";
            for (const TParam& Param : Operation.Params)
                ParamTables << "    {\"" << Param.Name << "\", " << PassingConstant(Param.Passing)
                            << ", " << SoapType(Param.Type->Kind) << ", "
                            << EnumInfoPointer(*Param.Type) << ", \"" << Param.Type->Name
                            << "\"},\n";
            ParamTables << "};\n";
        }
        OperationRows << "    {{\"" << Operation.Name << "\", "
                      << (Operation.Params.empty() ? std::string("{}")
                                                   : "k" + Operation.Name + "Params")
                      << ", ";
        if (Operation.Result)
            OperationRows << SoapType(Operation.Result->Kind) << ", "
                          << EnumInfoPointer(*Operation.Result) << ", \"" << Operation.Result->Name
                          << "\"";
        else
            OperationRows << "stVoid, nullptr, \"\"";
        OperationRows << "}, " << (Operation.Open ? "true" : "false") << ", "
                      << kCallKindConstants[Operation.Kind] << ", "
                      << (Operation.Watch.empty() ? std::string("nullptr") : "&" + Operation.Watch)
                      << ", "
                      << (Operation.Bound.empty() ? std::string("nullptr") : "&" + Operation.Bound)
                      << "},\n";
        ProxyMethods += ProxyMethod(Table.Interface, Operation, Index);
    }
    WriteFile(OutDir + "/" + Table.Interface + ".cpp",
        Fill(kClientSource,
            Values(Names,
                {{"EnumInfos", EnumInfos.str()}, {"ParamTables", ParamTables.str()},
                    {"OperationRows", OperationRows.str()}, {"ProxyMethods", ProxyMethods}})));
}

// ---- server files ----------------------------------------------------------------------------

constexpr std::string_view kServerHeader = R"(#pragma once
// Generated by tools/ControllerGenerator from ${TableFile}; do not edit.
#include "${ClientDir}/${Interface}.h"

// Calls operation Index of Target with Args (one value per parameter, inputs set), replaces
// the var and out arguments and returns the result. Exceptions of Target pass through.
TSoapValue Dispatch${Interface}(${Interface}& Target, int Index, TSoapArgs& Args);

// A server-side implementation whose every operation throws the SOAP fault that the
// operation is not served; implementations override the operations they serve.
class T${Interface}Servant : public ${Interface}
{
public:
${Overrides}
protected:
    [[noreturn]] static void NotServed(const char* Operation);
};
)";

constexpr std::string_view kServerSource =
    R"(// Generated by tools/ControllerGenerator from ${TableFile}; do not edit.
#include "${ServerDir}/${Interface}Dispatch.h"

#include "platform/soap/SoapError.h"

TSoapValue Dispatch${Interface}(${Interface}& Target, int Index, TSoapArgs& Args)
{
    if (Index < 0 || Index >= int(${Interface}Operations().size()))
        throw ESoapError(QStringLiteral("Dispatch${Interface}: operace %1 neexistuje.").arg(Index));
    [[maybe_unused]] const TSoapOperation& Operation = ${Interface}Operations()[Index].Soap;
    switch (Index) {
${Cases}    default:
        break;
    }
    return TSoapValue();
}

void T${Interface}Servant::NotServed(const char* Operation)
{
    throw ESoapFault(QStringLiteral("SOAP-ENV:Server"),
        QStringLiteral("Operace %1 není na tomto serveru obsloužena.").arg(QLatin1StringView(Operation)));
}
${ServantMethods})";

// The dispatch case of the operation at Index.
std::string DispatchCase(const TOperation& Operation, size_t Index)
{
    std::ostringstream Out;
    Out << "    case " << Index << ": {\n";
    std::string Arguments;
    for (size_t ParamIndex = 0; ParamIndex < Operation.Params.size(); ++ParamIndex) {
        const TParam& Param = Operation.Params[ParamIndex];
        const std::string Local = Numbered("P", ParamIndex);
        const std::string Arg = Numbered("Args[", ParamIndex, "]");
        if (Param.Passing == TPassing::Var)
            Out << "        " << Param.Type->CppType << " " << Local << " = "
                << FromSoap(*Param.Type, Arg) << ";\n";
        else if (Param.Passing == TPassing::Out)
            Out << "        " << Param.Type->CppType << " " << Local << "{};\n";
        Arguments += (ParamIndex > 0 ? ", " : "")
            + (Param.IsOutput() ? Local : FromSoap(*Param.Type, Arg));
    }
    Out << "        " << (Operation.Result ? "const auto Result = " : "") << "Target."
        << Operation.Name << "(" << Arguments << ");\n";
    for (size_t ParamIndex = 0; ParamIndex < Operation.Params.size(); ++ParamIndex) {
        const TParam& Param = Operation.Params[ParamIndex];
        if (Param.IsOutput())
            Out << "        Args[" << ParamIndex << "] = "
                << ToSoap(*Param.Type, Numbered("P", ParamIndex),
                       Numbered("*Operation.Params[", ParamIndex, "].Enum"))
                << ";\n";
    }
    Out << "        return "
        << (Operation.Result ? ToSoap(*Operation.Result, "Result", "*Operation.ResultEnum")
                             : "TSoapValue()")
        << ";\n    }\n";
    return Out.str();
}

void WriteServer(const TTable& Table, const TNames& Names, const std::string& OutDir)
{
    WriteFile(OutDir + "/" + Table.Interface + "Dispatch.h",
        Fill(kServerHeader,
            Values(Names, {{"Overrides", Declarations(Table, "    ", " override;")}})));

    std::string Cases;
    std::string ServantMethods;
    for (size_t Index = 0; Index < Table.Operations.size(); ++Index) {
        const TOperation& Operation = Table.Operations[Index];
        Cases += DispatchCase(Operation, Index);
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict, in libstdc++'s
        // char_traits) about "\n" + a temporary string, which inserts at the temporary's front.
        ServantMethods += '\n';
        ServantMethods += ReturnType(Operation) + " T" + Table.Interface + "Servant::" + Operation.Name
            + "(" + ParamList(Operation, false) + ")\n{\n" + "    NotServed(\"" + Operation.Name
            + "\");\n}\n";
    }
    WriteFile(OutDir + "/" + Table.Interface + "Dispatch.cpp",
        Fill(kServerSource, Values(Names, {{"Cases", Cases}, {"ServantMethods", ServantMethods}})));
}

}  // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 4 && Argc != 5) {
        std::cerr << "usage: ControllerGenerator TABLE OUTROOT CLIENTDIR [SERVERDIR]\n";
        return 2;
    }
    const std::string TablePath = Argv[1];
    const TTable Table = TTableReader(TablePath).Read();
    const std::string OutRoot = Argv[2];
    TNames Names;
    Names.Interface = Table.Interface;
    Names.ClientDir = Argv[3];
    Names.TableFile = TablePath;
    if (const auto Slash = TablePath.rfind('/'); Slash != std::string::npos)
        Names.TableFile = Names.ClientDir + TablePath.substr(Slash);
    if (Argc == 4) {
        WriteClient(Table, Names, OutRoot + "/" + Names.ClientDir);
    } else {
        Names.ServerDir = Argv[4];
        WriteServer(Table, Names, OutRoot + "/" + Names.ServerDir);
    }
    return 0;
}
