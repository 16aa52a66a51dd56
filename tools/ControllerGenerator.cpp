// Turns the operation table of an invokable interface (console/soap/*.ops) into C++:
//   client mode: <Interface>.h/.cpp in <out>/<client dir>: the abstract interface, the
//                operation metadata and the client proxy;
//   server mode: <Interface>Dispatch.h/.cpp in <out>/<server dir>: the server-side dispatch
//                and a servant whose every operation answers "not served".
// Usage: ControllerGenerator TABLE OUTROOT CLIENTDIR [SERVERDIR]
// Errors name the table line and end the program with status 1.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a table type is on the wire and in C++.
struct TTypeInfo
{
    std::string Name;  // as the table spells it
    std::string Kind;  // String, Boolean, SmallInt, Word, Integer, Cardinal, Int64, UInt64,
                       // DateTime, Time, Bytes, Strings, Enum
    std::string CppType;
};

struct TParam
{
    std::string Kind;  // "", "const", "var" or "out"
    std::string Name;
    const TTypeInfo* Type = nullptr;
};

struct TOperation
{
    std::string Name;
    std::vector<TParam> Params;  // the @auth parameters first unless open
    const TTypeInfo* Result = nullptr;
    bool Open = false;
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

std::string GTableName;
int GLine = 0;

[[noreturn]] void Fail(const std::string& Message)
{
    std::cerr << GTableName << ':' << GLine << ": " << Message << '\n';
    std::exit(1);
}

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

void AddBuiltInTypes(TTable& Table)
{
    const TTypeInfo BuiltIn[] = {
        {"string", "String", "QString"},
        {"Boolean", "Boolean", "bool"},
        {"SmallInt", "SmallInt", "qint16"},
        {"Word", "Word", "quint16"},
        {"Integer", "Integer", "qint32"},
        {"Cardinal", "Cardinal", "quint32"},
        {"Int64", "Int64", "qint64"},
        {"TDateTime", "DateTime", "TDateTime"},
        {"array of bytes", "Bytes", "QByteArray"},
        {"array of strings", "Strings", "QStringList"},
    };
    for (const TTypeInfo& Type : BuiltIn)
        Table.Types[Type.Name] = Type;
}

const TTypeInfo* FindType(const TTable& Table, const std::string& Name)
{
    const auto Found = Table.Types.find(Name);
    if (Found == Table.Types.end())
        Fail("unknown type \"" + Name + "\"");
    return &Found->second;
}

TParam ParseParam(const TTable& Table, const std::string& Text)
{
    TParam Param;
    std::string Rest = Text;
    for (const char* Kind : {"const ", "var ", "out "}) {
        if (Rest.rfind(Kind, 0) == 0) {
            Param.Kind = Trim(Kind);
            Rest = Trim(Rest.substr(std::string(Kind).size()));
            break;
        }
    }
    const auto Colon = Rest.find(':');
    if (Colon == std::string::npos)
        Fail("parameter without a type: \"" + Text + "\"");
    Param.Name = Trim(Rest.substr(0, Colon));
    if (!IsIdentifier(Param.Name))
        Fail("bad parameter name \"" + Param.Name + "\"");
    Param.Type = FindType(Table, Trim(Rest.substr(Colon + 1)));
    return Param;
}

std::vector<TParam> ParseParams(const TTable& Table, const std::string& Text)
{
    std::vector<TParam> Params;
    if (Trim(Text).empty())
        return Params;
    for (const std::string& Part : Split(Text, ';'))
        Params.push_back(ParseParam(Table, Part));
    return Params;
}

void ParseDirective(TTable& Table, const std::string& Line)
{
    const auto Blank = Line.find(' ');
    const std::string Word = Line.substr(0, Blank);
    const std::string Rest = Blank == std::string::npos ? std::string() : Trim(Line.substr(Blank));
    if (Word == "@interface") {
        if (!IsIdentifier(Rest))
            Fail("bad interface name");
        Table.Interface = Rest;
    } else if (Word == "@include") {
        Table.Includes.push_back(Rest);
    } else if (Word == "@type") {
        const auto Parts = Split(Rest, ' ');
        static const std::map<std::string, std::string> Kinds = {{"Cardinal", "quint32"},
            {"Integer", "qint32"}, {"Word", "quint16"}, {"Int64", "qint64"}, {"UInt64", "quint64"},
            {"String", "QString"}, {"DateTime", "TDateTime"}, {"Time", "TDateTime"}};
        if (Parts.size() != 2 || !IsIdentifier(Parts[0]) || Kinds.count(Parts[1]) == 0)
            Fail("@type NAME KIND with KIND one of Cardinal Integer Word Int64 UInt64 String "
                 "DateTime Time");
        Table.Types[Parts[0]] = TTypeInfo {Parts[0], Parts[1], Parts[0]};
    } else if (Word == "@enum") {
        for (const std::string& Name : Split(Rest, ' ')) {
            if (!IsIdentifier(Name))
                Fail("bad enumeration name \"" + Name + "\"");
            Table.Types[Name] = TTypeInfo {Name, "Enum", Name};
            Table.Enums.push_back(Name);
        }
    } else if (Word == "@auth") {
        Table.Auth = ParseParams(Table, Rest);
    } else {
        Fail("unknown directive " + Word);
    }
}

void ParseOperation(TTable& Table, const std::string& Line)
{
    const auto Open = Line.find('(');
    const auto Close = Line.find(')');
    if (Open == std::string::npos || Close == std::string::npos || Close < Open)
        Fail("expected Name(parameters)");
    TOperation Operation;
    Operation.Name = Trim(Line.substr(0, Open));
    if (!IsIdentifier(Operation.Name))
        Fail("bad operation name \"" + Operation.Name + "\"");
    for (const TOperation& Other : Table.Operations)
        if (Other.Name == Operation.Name)
            Fail("operation " + Operation.Name + " declared twice");
    std::string Tail = Trim(Line.substr(Close + 1));
    if (Tail.size() >= 6 && Tail.compare(Tail.size() - 6, 6, "; open") == 0) {
        Operation.Open = true;
        Tail = Trim(Tail.substr(0, Tail.size() - 6));
    }
    if (!Tail.empty()) {
        if (Tail[0] != ':')
            Fail("expected \": result type\" or \"; open\" after the parameters");
        Operation.Result = FindType(Table, Trim(Tail.substr(1)));
    }
    if (!Operation.Open)
        Operation.Params = Table.Auth;
    for (const TParam& Param : ParseParams(Table, Line.substr(Open + 1, Close - Open - 1))) {
        for (const TParam& Other : Operation.Params)
            if (Other.Name == Param.Name)
                Fail("parameter " + Param.Name + " declared twice");
        Operation.Params.push_back(Param);
    }
    Table.Operations.push_back(Operation);
}

TTable ReadTable(const std::string& FileName)
{
    std::ifstream File(FileName);
    if (!File)
        Fail("cannot read the table");
    TTable Table;
    AddBuiltInTypes(Table);
    std::string Line;
    while (std::getline(File, Line)) {
        ++GLine;
        Line = Trim(Line);
        if (Line.empty() || Line[0] == '#')
            continue;
        if (Line[0] == '@')
            ParseDirective(Table, Line);
        else
            ParseOperation(Table, Line);
    }
    if (Table.Interface.empty())
        Fail("no @interface");
    return Table;
}

// ---- C++ pieces ------------------------------------------------------------------------------

bool ByReference(const TTypeInfo& Type)
{
    return Type.Kind == "String" || Type.Kind == "Bytes" || Type.Kind == "Strings";
}

std::string SoapType(const TTypeInfo& Type)
{
    static const std::map<std::string, std::string> Names = {{"String", "stString"},
        {"Boolean", "stBoolean"}, {"SmallInt", "stSmallInt"}, {"Word", "stWord"},
        {"Integer", "stInteger"}, {"Cardinal", "stCardinal"}, {"Int64", "stInt64"},
        {"UInt64", "stUInt64"}, {"DateTime", "stDateTime"}, {"Time", "stTime"},
        {"Bytes", "stBytes"}, {"Strings", "stStringArray"}, {"Enum", "stEnum"}};
    return Names.at(Type.Kind);
}

std::string ReturnType(const TOperation& Operation)
{
    return Operation.Result ? Operation.Result->CppType : "void";
}

std::string ParamDeclaration(const TParam& Param, bool Named = true)
{
    std::string Text;
    if (Param.Kind == "var" || Param.Kind == "out")
        Text = Param.Type->CppType + "&";
    else if (ByReference(*Param.Type))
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
    if (Type.Kind == "Enum")
        return "TSoapValue::Enum(" + EnumInfo + ", " + Value + ")";
    return "TSoapValue::" + Type.Kind + "(" + Value + ")";
}

// The C++ value of the TSoapValue expression Value.
std::string FromSoap(const TTypeInfo& Type, const std::string& Value)
{
    if (Type.Kind == "Enum")
        return "static_cast<" + Type.CppType + ">(" + Value + ".AsEnum())";
    return Value + ".As" + Type.Kind + "()";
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

std::string KindConstant(const std::string& Kind)
{
    if (Kind == "const")
        return "pkConst";
    if (Kind == "var")
        return "pkVar";
    if (Kind == "out")
        return "pkOut";
    return "pkValue";
}

std::string Banner(const std::string& TableFile)
{
    return "// Generated by tools/ControllerGenerator from " + TableFile + "; do not edit.\n";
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

// ---- client files ----------------------------------------------------------------------------

void WriteClient(const TTable& Table, const std::string& OutDir, const std::string& ClientDir,
    const std::string& TableFile)
{
    const std::string& I = Table.Interface;
    std::ostringstream H;
    H << "#pragma once\n" << Banner(TableFile);
    for (const std::string& Include : Table.Includes)
        H << "#include \"" << Include << "\"\n";
    H << "#include \"platform/soap/SoapOperation.h\"\n\n"
         "#include <QByteArray>\n#include <QString>\n#include <QStringList>\n#include "
         "<QStringView>\n"
         "#include <memory>\n#include <span>\n\nclass THTTPRIO;\n\n"
         "// The server's administration interface. Every failure, of the transport or reported "
         "by\n"
         "// the server, is an exception derived from ESoapError whose message is the text to "
         "show.\n"
         "class "
      << I << "\n{\npublic:\n    virtual ~" << I << "() = default;\n\n";
    for (const TOperation& Operation : Table.Operations)
        H << "    virtual " << ReturnType(Operation) << " " << Operation.Name << "("
          << ParamList(Operation) << ") = 0;\n";
    H << "};\n\n"
         "// One operation with its SOAP description; an open operation takes no client "
         "identifier\n"
         "// and authentication string.\n"
         "struct T"
      << I << "Operation\n{\n    TSoapOperation Soap;\n    bool Open;\n};\n\n"
      << "// Every operation of " << I << " in declaration order.\n"
      << "std::span<const T" << I << "Operation> " << I << "Operations();\n"
      << "// The index of the operation of that name (letter case counts); -1 when there is none.\n"
      << "int Find" << I << "Operation(QStringView Name);\n"
      << "// Registers the interface with the invokable registry; later calls do nothing.\n"
      << "void Register" << I << "();\n\n"
      << "// The client proxy: each operation is one SOAP call through the remote-interface "
         "object,\n"
      << "// which it shares with its creator. One call at a time.\n"
      << "class T" << I << "Proxy : public " << I << "\n{\npublic:\n"
      << "    explicit T" << I << "Proxy(std::shared_ptr<THTTPRIO> RIO);\n\n"
      << "    const std::shared_ptr<THTTPRIO>& RIO() const { return FRIO; }\n\n";
    for (const TOperation& Operation : Table.Operations)
        H << "    " << ReturnType(Operation) << " " << Operation.Name << "(" << ParamList(Operation)
          << ") override;\n";
    H << "\nprivate:\n    TSoapValue Call(int Index, TSoapArgs& Args);\n\n"
         "    std::shared_ptr<THTTPRIO> FRIO;\n};\n";
    WriteFile(OutDir + "/" + I + ".h", H.str());

    std::ostringstream C;
    C << Banner(TableFile) << "#include \"" << ClientDir << "/" << I << ".h\"\n\n"
      << "#include \"platform/soap/HTTPRIO.h\"\n\n#include <typeinfo>\n#include "
         "<utility>\n\nnamespace {\n\n";
    for (const std::string& Enum : Table.Enums)
        C << "constexpr TSoapEnumInfo " << EnumConstant(Enum) << "{TEnumTraits<" << Enum
          << ">::TypeName, TEnumTraits<" << Enum << ">::Names};\n";
    C << "\n";
    for (const TOperation& Operation : Table.Operations) {
        if (Operation.Params.empty())
            continue;
        C << "constexpr TSoapParamInfo k" << Operation.Name << "Params[] = {\n";
        for (const TParam& Param : Operation.Params)
            C << "    {\"" << Param.Name << "\", " << KindConstant(Param.Kind) << ", "
              << SoapType(*Param.Type) << ", "
              << (Param.Type->Kind == "Enum" ? "&" + EnumConstant(Param.Type->Name) : "nullptr")
              << ", \"" << Param.Type->Name << "\"},\n";
        C << "};\n";
    }
    C << "\nconstexpr T" << I << "Operation kOperations[] = {\n";
    for (const TOperation& Operation : Table.Operations) {
        C << "    {{\"" << Operation.Name << "\", ";
        C << (Operation.Params.empty() ? std::string("{}") : "k" + Operation.Name + "Params")
          << ", ";
        if (Operation.Result)
            C << SoapType(*Operation.Result) << ", "
              << (Operation.Result->Kind == "Enum" ? "&" + EnumConstant(Operation.Result->Name)
                                                   : "nullptr")
              << ", \"" << Operation.Result->Name << "\"";
        else
            C << "stVoid, nullptr, \"\"";
        C << "}, " << (Operation.Open ? "true" : "false") << "},\n";
    }
    C << "};\n\n}  // namespace\n\n"
      << "std::span<const T" << I << "Operation> " << I
      << "Operations()\n{\n    return kOperations;\n}\n\n"
      << "int Find" << I << "Operation(QStringView Name)\n{\n"
      << "    for (int Index = 0; Index < int(std::size(kOperations)); ++Index)\n"
      << "        if (Name == QLatin1StringView(kOperations[Index].Soap.Name))\n"
      << "            return Index;\n    return -1;\n}\n\n"
      << "T" << I << "Proxy::T" << I
      << "Proxy(std::shared_ptr<THTTPRIO> RIO) : FRIO(std::move(RIO))\n{\n"
      << "    Register" << I << "();\n}\n\n"
      << "TSoapValue T" << I << "Proxy::Call(int Index, TSoapArgs& Args)\n{\n"
      << "    return FRIO->Invoke(typeid(" << I << "), kOperations[Index].Soap, Args);\n}\n";
    for (size_t Index = 0; Index < Table.Operations.size(); ++Index) {
        const TOperation& Operation = Table.Operations[Index];
        C << "\n"
          << ReturnType(Operation) << " T" << I << "Proxy::" << Operation.Name << "("
          << ParamList(Operation) << ")\n{\n    TSoapArgs Args{";
        bool HasOutput = false;
        for (size_t P = 0; P < Operation.Params.size(); ++P) {
            const TParam& Param = Operation.Params[P];
            const std::string Info = "kEnum" + Param.Type->Name;
            C << (P > 0 ? ", " : "");
            if (Param.Kind == "out")
                C << "TSoapValue::Zero(" << SoapType(*Param.Type) << ", "
                  << (Param.Type->Kind == "Enum" ? "&" + Info : "nullptr") << ")";
            else
                C << ToSoap(*Param.Type, Param.Name, Info);
            HasOutput = HasOutput || Param.Kind == "var" || Param.Kind == "out";
        }
        C << "};\n";
        const std::string CallText = Numbered("Call(", Index, ", Args)");
        if (Operation.Result && !HasOutput) {
            C << "    return " << FromSoap(*Operation.Result, CallText) << ";\n}\n";
            continue;
        }
        C << "    " << (Operation.Result ? "const TSoapValue Result = " : "") << CallText << ";\n";
        for (size_t P = 0; P < Operation.Params.size(); ++P) {
            const TParam& Param = Operation.Params[P];
            if (Param.Kind == "var" || Param.Kind == "out")
                C << "    " << Param.Name << " = "
                  << FromSoap(*Param.Type, Numbered("Args[", P, "]")) << ";\n";
        }
        if (Operation.Result)
            C << "    return " << FromSoap(*Operation.Result, "Result") << ";\n";
        C << "}\n";
    }
    WriteFile(OutDir + "/" + I + ".cpp", C.str());
}

// ---- server files ----------------------------------------------------------------------------

void WriteServer(const TTable& Table, const std::string& OutDir, const std::string& ClientDir,
    const std::string& ServerDir, const std::string& TableFile)
{
    const std::string& I = Table.Interface;
    std::ostringstream H;
    H << "#pragma once\n"
      << Banner(TableFile) << "#include \"" << ClientDir << "/" << I << ".h\"\n\n"
      << "// Calls operation Index of Target with Args (one value per parameter, inputs set), "
         "replaces\n"
      << "// the var and out arguments and returns the result. Exceptions of Target pass through.\n"
      << "TSoapValue Dispatch" << I << "(" << I << "& Target, int Index, TSoapArgs& Args);\n\n"
      << "// A server-side implementation whose every operation throws the SOAP fault that the\n"
      << "// operation is not served; implementations override the operations they serve.\n"
      << "class T" << I << "Servant : public " << I << "\n{\npublic:\n";
    for (const TOperation& Operation : Table.Operations)
        H << "    " << ReturnType(Operation) << " " << Operation.Name << "(" << ParamList(Operation)
          << ") override;\n";
    H << "\nprotected:\n    [[noreturn]] static void NotServed(const char* Operation);\n};\n";
    WriteFile(OutDir + "/" + I + "Dispatch.h", H.str());

    std::ostringstream C;
    C << Banner(TableFile) << "#include \"" << ServerDir << "/" << I << "Dispatch.h\"\n\n"
      << "#include \"platform/soap/SoapError.h\"\n\n"
      << "TSoapValue Dispatch" << I << "(" << I << "& Target, int Index, TSoapArgs& Args)\n{\n"
      << "    if (Index < 0 || Index >= int(" << I << "Operations().size()))\n"
      << "        throw ESoapError(QStringLiteral(\"Dispatch" << I
      << ": operace %1 neexistuje.\").arg(Index));\n"
      << "    [[maybe_unused]] const TSoapOperation& Operation = " << I
      << "Operations()[Index].Soap;\n"
      << "    switch (Index) {\n";
    for (size_t Index = 0; Index < Table.Operations.size(); ++Index) {
        const TOperation& Operation = Table.Operations[Index];
        C << "    case " << Index << ": {\n";
        std::string Arguments;
        for (size_t P = 0; P < Operation.Params.size(); ++P) {
            const TParam& Param = Operation.Params[P];
            const std::string Local = Numbered("P", P);
            const std::string Arg = Numbered("Args[", P, "]");
            if (Param.Kind == "var")
                C << "        " << Param.Type->CppType << " " << Local << " = "
                  << FromSoap(*Param.Type, Arg) << ";\n";
            else if (Param.Kind == "out")
                C << "        " << Param.Type->CppType << " " << Local << "{};\n";
            Arguments += (P > 0 ? ", " : "")
                + (Param.Kind == "var" || Param.Kind == "out" ? Local : FromSoap(*Param.Type, Arg));
        }
        const std::string CallText = "Target." + Operation.Name + "(" + Arguments + ")";
        C << "        " << (Operation.Result ? "const auto Result = " : "") << CallText << ";\n";
        for (size_t P = 0; P < Operation.Params.size(); ++P) {
            const TParam& Param = Operation.Params[P];
            if (Param.Kind == "var" || Param.Kind == "out")
                C << "        Args[" << P << "] = "
                  << ToSoap(
                         *Param.Type, Numbered("P", P), Numbered("*Operation.Params[", P, "].Enum"))
                  << ";\n";
        }
        C << "        return "
          << (Operation.Result ? ToSoap(*Operation.Result, "Result", "*Operation.ResultEnum")
                               : "TSoapValue()")
          << ";\n    }\n";
    }
    C << "    default:\n        break;\n    }\n    return TSoapValue();\n}\n\n"
      << "void T" << I << "Servant::NotServed(const char* Operation)\n{\n"
      << "    throw ESoapFault(QStringLiteral(\"SOAP-ENV:Server\"),\n"
      << "        QStringLiteral(\"Operace %1 není na tomto serveru "
         "obsloužena.\").arg(QLatin1StringView(Operation)));\n}\n";
    for (const TOperation& Operation : Table.Operations)
        C << "\n"
          << ReturnType(Operation) << " T" << I << "Servant::" << Operation.Name << "("
          << ParamList(Operation, false) << ")\n{\n    NotServed(\"" << Operation.Name
          << "\");\n}\n";
    WriteFile(OutDir + "/" + I + "Dispatch.cpp", C.str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: ControllerGenerator TABLE OUTROOT CLIENTDIR [SERVERDIR]\n";
        return 2;
    }
    GTableName = argv[1];
    const TTable Table = ReadTable(GTableName);
    const std::string OutRoot = argv[2];
    const std::string ClientDir = argv[3];
    std::string TableFile = GTableName;
    if (const auto Slash = TableFile.rfind('/'); Slash != std::string::npos)
        TableFile = ClientDir + TableFile.substr(Slash);
    if (argc == 4)
        WriteClient(Table, OutRoot + "/" + ClientDir, ClientDir, TableFile);
    else
        WriteServer(Table, OutRoot + "/" + argv[4], ClientDir, argv[4], TableFile);
    return 0;
}
