// Turns the type table of a web-service binding into C++: the classes with their members, the
// arrays, enumerations and second-name types, the service interface, a descriptor per type, and
// the binding's registration as straight-line calls in the order of the table.
// Usage: BindingGenerator OUTDIR INCLUDEDIR BASENAME [--parts=N] [--library=TABLE]... TABLE...
//   writes OUTDIR/BASENAME.h and OUTDIR/BASENAME.cpp; the source includes "INCLUDEDIR/BASENAME.h".
//   With --parts=N above one, the types' definitions and registrations go to N further sources
//   OUTDIR/BASENAME_Part1.cpp ... in table order, so that a large binding compiles side by side.
//   Several tables make one binding, read in the order given; the first names the binding.
//   A library table declares types that several bindings carry as copies of their own: a
//   binding's table takes one with "use NAME" at the place where the binding registers it.
// Errors name the table line and end the program with status 1.
//
// Table lines ("#" starts a comment; words are separated by blanks):
//   binding CPPNAMESPACE REGISTERFUNCTION     (library: "library" instead)
//   use NAME                                  (a type of a library, not in a library)
//   namespace LABEL URI
//   interface NAME {GUID} @LABEL EXTERNALNAME
//     operation NAME REQUESTCLASS RESPONSECLASS
//   class NAME [: BASE] @LABEL [wire=NAME] [literal]
//     member NAME TYPE [optional] [repeated] [attribute] [text] [ref] [ns=LABEL] [wire=NAME]
//            [item=NAME]
//   simple NAME : BASE @LABEL [wire=NAME]        (BASE: decimal, date, datetime, time, duration
//                                                 or another simple class)
//   array NAME of ITEM @LABEL [wire=NAME]
//   enum NAME @LABEL [wire=NAME] [of=ENUM] VALUE... (VALUE or VALUE=WIRETEXT; of=boolean: a second
//                                                 name of the Boolean enumeration)
//   string|double|int64|variant NAME @LABEL [wire=NAME]
// TYPE is a type of the binding or one of string, boolean, int64, double, variant, bytes,
// decimal, date, datetime, time, duration; where a type of the binding bears one of these names,
// the built-in type is written "xs:NAME".
// Types, arrays and values register in the order in which the table lists them; the member
// texts of a class and the values of an enumeration follow right after their type, then a
// literal class's serialisation option.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TMember
{
    std::string Name;
    std::string Type;
    bool Optional = false;
    bool Repeated = false;
    bool Attribute = false;
    bool Text = false;
    bool Reference = false;
    std::string Namespace;  // label
    std::string Wire;
    std::string Item;
    std::string Where;
};

struct TValue
{
    std::string Name;
    std::string Wire;
};

struct TType
{
    std::string Kind;  // class, simple, array, enum, string, double, int64, variant
    std::string Name;
    std::string Base;  // class, simple
    std::string Item;  // array: item type; enum: the enumeration it is a second name of
    std::string Namespace;  // label
    std::string Wire;
    bool Literal = false;
    std::vector<TMember> Members;
    std::vector<TValue> Values;
    std::string Where;
};

struct TOperation
{
    std::string Name;
    std::string Request;
    std::string Response;
};

struct TInterface
{
    std::string Name;
    std::string Guid;
    std::string Namespace;
    std::string ExternalName;
    std::vector<TOperation> Operations;
};

struct TBinding
{
    std::string CppNamespace;
    std::string RegisterFunction;
    std::map<std::string, std::string> Namespaces;  // label -> URI
    TInterface Interface;
    std::vector<TType> Types;  // in the order of registration
    std::map<std::string, size_t> Index;
};

std::string GWhere;
TBinding GLibrary;

[[noreturn]] void Fail(const std::string& Message)
{
    std::cerr << GWhere << ": " << Message << '\n';
    std::exit(1);
}

const std::set<std::string> kBuiltIns = {"xs:string", "xs:boolean", "xs:int64", "xs:double",
    "xs:variant", "xs:bytes", "xs:decimal", "xs:date", "xs:datetime", "xs:time", "xs:duration"};

// Words that cannot name a C++ class, enumerator or function: such an identifier gets a trailing
// "_" in C++ only; the registered names stay as the table spells them.
const std::set<std::string> kCppReserved = {"alignas", "alignof", "and", "and_eq", "asm", "auto",
    "bitand", "bitor", "bool", "break", "case", "catch", "char", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
    "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
    "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t",
    "while", "types", "TypeDescriptor", "TypeDescriptors", "SerializationOptions"};

std::string Cpp(const std::string& Identifier)
{
    return kCppReserved.count(Identifier) != 0 ? Identifier + "_" : Identifier;
}

bool IsIdentifier(const std::string& Text)
{
    if (Text.empty() || !(std::isalpha(static_cast<unsigned char>(Text[0])) || Text[0] == '_'))
        return false;
    return std::all_of(Text.begin(), Text.end(),
        [](char Char) { return std::isalnum(static_cast<unsigned char>(Char)) || Char == '_'; });
}

void CheckIdentifier(const std::string& Text)
{
    if (!IsIdentifier(Text))
        Fail("\"" + Text + "\" is not an identifier");
}

// A C++ string literal of UTF-8 text.
std::string Quoted(const std::string& Text)
{
    std::string Out = "\"";
    for (const char Char : Text) {
        if (Char == '"' || Char == '\\')
            Out += '\\';
        Out += Char;
    }
    return Out + "\"";
}

std::string QText(const std::string& Text)
{
    return Text.empty() ? "QString()" : "QStringLiteral(" + Quoted(Text) + ")";
}

bool StartsWith(const std::string& Text, const std::string& Prefix)
{
    return Text.rfind(Prefix, 0) == 0;
}

// Reads the options after the fixed words of a type line.
void ReadTypeOptions(
    TBinding& Binding, TType& Type, const std::vector<std::string>& Words, size_t From)
{
    for (size_t At = From; At < Words.size(); ++At) {
        const std::string& Word = Words[At];
        if (StartsWith(Word, "@")) {
            Type.Namespace = Word.substr(1);
            if (Binding.Namespaces.count(Type.Namespace) == 0)
                Fail("unknown namespace label \"" + Type.Namespace + "\"");
        } else if (StartsWith(Word, "wire=")) {
            Type.Wire = Word.substr(5);
        } else if (StartsWith(Word, "of=") && Type.Kind == "enum") {
            Type.Item = Word.substr(3);
        } else if (Word == "literal" && Type.Kind == "class") {
            Type.Literal = true;
        } else if (Type.Kind == "enum") {
            TValue Value;
            const auto Equals = Word.find('=');
            Value.Name = Word.substr(0, Equals);
            if (Equals != std::string::npos)
                Value.Wire = Word.substr(Equals + 1);
            CheckIdentifier(Value.Name);
            Type.Values.push_back(Value);
        } else {
            Fail("unknown option \"" + Word + "\"");
        }
    }
    if (Type.Namespace.empty())
        Fail("type \"" + Type.Name + "\" without a namespace");
}

TMember ReadMember(TBinding& Binding, const std::vector<std::string>& Words)
{
    if (Words.size() < 3)
        Fail("member needs a name and a type");
    TMember Member;
    Member.Name = Words[1];
    Member.Type = Words[2];
    Member.Where = GWhere;
    CheckIdentifier(Member.Name);
    for (size_t At = 3; At < Words.size(); ++At) {
        const std::string& Word = Words[At];
        if (Word == "optional")
            Member.Optional = true;
        else if (Word == "repeated")
            Member.Repeated = true;
        else if (Word == "attribute")
            Member.Attribute = true;
        else if (Word == "text")
            Member.Text = true;
        else if (Word == "ref")
            Member.Reference = true;
        else if (StartsWith(Word, "ns=")) {
            Member.Namespace = Word.substr(3);
            if (Binding.Namespaces.count(Member.Namespace) == 0)
                Fail("unknown namespace label \"" + Member.Namespace + "\"");
        } else if (StartsWith(Word, "wire="))
            Member.Wire = Word.substr(5);
        else if (StartsWith(Word, "item="))
            Member.Item = Word.substr(5);
        else
            Fail("unknown member option \"" + Word + "\"");
    }
    return Member;
}

void AddNamespace(TBinding& Binding, const std::string& Label, const std::string& Uri)
{
    const auto [Found, Added] = Binding.Namespaces.emplace(Label, Uri);
    if (!Added && Found->second != Uri)
        Fail("namespace label \"" + Label + "\" stands for two URIs");
}

void AddType(TBinding& Binding, TType Type)
{
    if (!Binding.Index.emplace(Type.Name, Binding.Types.size()).second)
        Fail("type \"" + Type.Name + "\" declared twice");
    Binding.Types.push_back(std::move(Type));
}

// Takes a library type into the binding, with the namespaces that it names.
void UseType(TBinding& Binding, const std::string& Name)
{
    const auto Found = GLibrary.Index.find(Name);
    if (Found == GLibrary.Index.end())
        Fail("no library declares \"" + Name + "\"");
    const TType& Type = GLibrary.Types[Found->second];
    AddNamespace(Binding, Type.Namespace, GLibrary.Namespaces.at(Type.Namespace));
    for (const TMember& Member : Type.Members)
        if (!Member.Namespace.empty())
            AddNamespace(Binding, Member.Namespace, GLibrary.Namespaces.at(Member.Namespace));
    AddType(Binding, Type);
}

void ReadTable(TBinding& Binding, const std::string& Path)
{
    std::ifstream In(Path);
    if (!In) {
        GWhere = Path;
        Fail("cannot read the table");
    }
    std::string Line;
    int LineNo = 0;
    enum { None, InClass, InInterface } Context = None;
    while (std::getline(In, Line)) {
        ++LineNo;
        GWhere = Path + ":" + std::to_string(LineNo);
        if (const auto Hash = Line.find('#'); Hash != std::string::npos)
            Line.erase(Hash);
        std::istringstream Stream(Line);
        std::vector<std::string> Words;
        for (std::string Word; Stream >> Word;)
            Words.push_back(Word);
        if (Words.empty())
            continue;
        const std::string& Key = Words[0];
        if (Key == "library") {
            if (Words.size() != 1 || !Binding.CppNamespace.empty())
                Fail("library stands alone on the first line");
            Binding.CppNamespace = "library";
        } else if (Key == "use") {
            if (Words.size() != 2 || Binding.CppNamespace.empty() || &Binding == &GLibrary)
                Fail("use needs a binding and one type name");
            UseType(Binding, Words[1]);
            Context = None;
        } else if (Key == "binding") {
            if (Words.size() != 3)
                Fail("binding needs a C++ namespace and a registration function");
            if (!Binding.CppNamespace.empty())
                Fail("a second binding line");
            Binding.CppNamespace = Words[1];
            Binding.RegisterFunction = Words[2];
            Context = None;
        } else if (Key == "namespace") {
            if (Words.size() != 3)
                Fail("namespace needs a label and a URI");
            AddNamespace(Binding, Words[1], Words[2]);
            Context = None;
        } else if (Key == "interface") {
            if (Words.size() != 5 || !StartsWith(Words[3], "@"))
                Fail("interface needs a name, a GUID, @namespace and an external name");
            if (!Binding.Interface.Name.empty())
                Fail("a second interface");
            Binding.Interface = {Words[1], Words[2], Words[3].substr(1), Words[4], {}};
            CheckIdentifier(Words[1]);
            if (Binding.Namespaces.count(Binding.Interface.Namespace) == 0)
                Fail("unknown namespace label \"" + Binding.Interface.Namespace + "\"");
            Context = InInterface;
        } else if (Key == "operation") {
            if (Context != InInterface || Words.size() != 4)
                Fail("operation needs an interface before it, a name, a request and a response");
            CheckIdentifier(Words[1]);
            Binding.Interface.Operations.push_back({Words[1], Words[2], Words[3]});
        } else if (Key == "member") {
            if (Context != InClass)
                Fail("member outside a class");
            Binding.Types.back().Members.push_back(ReadMember(Binding, Words));
        } else if (Key == "class" || Key == "simple" || Key == "array" || Key == "enum"
            || Key == "string" || Key == "double" || Key == "int64" || Key == "variant") {
            if (Binding.CppNamespace.empty())
                Fail("the first table must start with the binding line");
            if (Words.size() < 2)
                Fail(Key + " needs a name");
            TType Type;
            Type.Kind = Key;
            Type.Name = Words[1];
            Type.Where = GWhere;
            CheckIdentifier(Type.Name);
            size_t From = 2;
            if ((Key == "class" || Key == "simple") && Words.size() > 3 && Words[2] == ":") {
                Type.Base = Words[3];
                From = 4;
            } else if (Key == "array") {
                if (Words.size() < 4 || Words[2] != "of")
                    Fail("array needs \"of\" and its item type");
                Type.Item = Words[3];
                From = 4;
            }
            if (Key == "simple" && Type.Base.empty())
                Fail("simple type without a base");
            ReadTypeOptions(Binding, Type, Words, From);
            if (Key == "enum" && Type.Item.empty() && Type.Values.empty())
                Fail("enumeration without values");
            AddType(Binding, std::move(Type));
            Context = Key == "class" ? InClass : None;
        } else {
            Fail("unknown line \"" + Key + "\"");
        }
    }
}

// Built-in value types go by "xs:NAME" inside the generator. A table spells them by their plain
// name, or as "xs:NAME" where a type of the binding bears that name.
// A type name as a table spells it, for messages.
std::string Shown(const std::string& Name)
{
    return StartsWith(Name, "xs:") ? Name.substr(3) : Name;
}

void NormalizeBuiltIns(TBinding& Binding)
{
    auto Norm = [&Binding](std::string& Name) {
        if (!Name.empty() && !StartsWith(Name, "xs:") && kBuiltIns.count("xs:" + Name) != 0
            && Binding.Index.count(Name) == 0)
            Name = "xs:" + Name;
    };
    for (TType& Type : Binding.Types) {
        Norm(Type.Base);
        Norm(Type.Item);
        for (TMember& Member : Type.Members)
            Norm(Member.Type);
    }
}

class TGenerator
{
public:
    explicit TGenerator(const TBinding& Binding)
        : B(Binding)
        , Ns("::" + Binding.CppNamespace + "::")
    {
    }

    void Check();
    std::string Header(const std::string& Base, size_t Parts) const;
    // The source files: one, or with Parts above one the main file and then the parts.
    std::vector<std::string> Sources(const std::string& IncludePath, size_t Parts) const;

private:
    const TType* Find(const std::string& Name) const
    {
        const auto Found = B.Index.find(Name);
        return Found == B.Index.end() ? nullptr : &B.Types[Found->second];
    }
    bool IsClass(const std::string& Name) const
    {
        const TType* Type = Find(Name);
        return Type != nullptr && (Type->Kind == "class" || Type->Kind == "simple");
    }
    // Objects: members of class type and arrays whose items are (arrays of) objects.
    bool OwnsObject(const std::string& TypeName) const
    {
        std::string Name = TypeName;
        for (int Depth = 0; Depth < 8; ++Depth) {
            if (Name == "xs:decimal" || Name == "xs:date" || Name == "xs:datetime"
                || Name == "xs:time" || Name == "xs:duration" || IsClass(Name))
                return true;
            const TType* Type = Find(Name);
            if (Type == nullptr || Type->Kind != "array")
                return false;
            Name = Type->Item;
        }
        return false;
    }
    bool IsObject(const std::string& Name) const
    {
        return IsClass(Name) || Name == "xs:decimal" || Name == "xs:date" || Name == "xs:datetime"
            || Name == "xs:time" || Name == "xs:duration";
    }
    // Numbers, Booleans and enumeration values: passed by value, zero in a new object.
    bool IsPlainValue(const std::string& Name) const
    {
        if (Name == "xs:boolean" || Name == "xs:int64" || Name == "xs:double")
            return true;
        const TType* Type = Find(Name);
        return Type != nullptr
            && (Type->Kind == "enum" || Type->Kind == "int64" || Type->Kind == "double");
    }
    std::string ValueType(const std::string& Name) const;  // what a field of that type holds
    std::string Descriptor(const std::string& Name) const;
    std::vector<const TType*> ClassOrder() const;
    std::vector<const TType*> ArrayOrder() const;
    void ClassDeclaration(std::ostringstream& Out, const TType& Type) const;
    void ClassDefinition(std::ostringstream& Out, const TType& Type) const;
    void Registration(std::ostringstream& Out, size_t Parts) const;
    void PartRegistration(std::ostringstream& Out, size_t Part, size_t From, size_t To) const;
    void PartSource(std::ostringstream& Out, size_t Part, size_t From, size_t To) const;

    const TBinding& B;
    std::string Ns;
};

std::string TGenerator::ValueType(const std::string& Name) const
{
    static const std::map<std::string, std::string> BuiltIn
        = {{"xs:string", "QString"}, {"xs:boolean", "bool"}, {"xs:int64", "qint64"},
            {"xs:double", "double"}, {"xs:variant", "QVariant"}, {"xs:bytes", "TByteSOAPArray"},
            {"xs:decimal", "TOwned<TXSDecimal>"}, {"xs:date", "TOwned<TXSDate>"},
            {"xs:datetime", "TOwned<TXSDateTime>"}, {"xs:time", "TOwned<TXSTime>"},
            {"xs:duration", "TOwned<TXSDuration>"}};
    if (const auto Found = BuiltIn.find(Name); Found != BuiltIn.end())
        return Found->second;
    if (IsClass(Name))
        return "TOwned<" + Ns + Cpp(Name) + ">";
    return Ns + Cpp(Name);
}

std::string TGenerator::Descriptor(const std::string& Name) const
{
    static const std::map<std::string, std::string> BuiltIn
        = {{"xs:string", "xs::String"}, {"xs:boolean", "xs::Boolean"}, {"xs:int64", "xs::Int64"},
            {"xs:double", "xs::Double"}, {"xs:variant", "xs::Variant"}, {"xs:bytes", "xs::Bytes"},
            {"xs:decimal", "xs::Decimal"}, {"xs:date", "xs::Date"}, {"xs:datetime", "xs::DateTime"},
            {"xs:time", "xs::Time"}, {"xs:duration", "xs::Duration"}, {"", "xs::Remotable"}};
    if (const auto Found = BuiltIn.find(Name); Found != BuiltIn.end())
        return "::" + Found->second;
    return Ns + "types::" + Cpp(Name);
}

void TGenerator::Check()
{
    std::set<std::string> CppNames;
    for (const TType& Type : B.Types) {
        GWhere = Type.Where;
        if (!CppNames.insert(Cpp(Type.Name)).second)
            Fail("two types are \"" + Cpp(Type.Name) + "\" in C++");
        if (Type.Kind == "class" && !Type.Base.empty() && !IsClass(Type.Base))
            Fail("base \"" + Shown(Type.Base) + "\" is not a class of the binding");
        if (Type.Kind == "simple" && !IsClass(Type.Base)
            && std::set<std::string> {"xs:decimal", "xs:date", "xs:datetime", "xs:time",
                   "xs:duration"}
                    .count(Type.Base)
                == 0)
            Fail("base \"" + Shown(Type.Base) + "\" of a simple type is no value class");
        if (Type.Kind == "array" && Find(Type.Item) == nullptr && kBuiltIns.count(Type.Item) == 0)
            Fail("unknown item type \"" + Shown(Type.Item) + "\"");
        if (Type.Kind == "enum" && !Type.Item.empty() && Type.Item != "xs:boolean") {
            const TType* Original = Find(Type.Item);
            if (Original == nullptr || Original->Kind != "enum" || !Original->Item.empty())
                Fail("\"" + Shown(Type.Item) + "\" is no enumeration of its own");
        }
        std::set<std::string> Functions;
        for (const TMember& Member : Type.Members) {
            GWhere = Member.Where;
            if (Find(Member.Type) == nullptr && kBuiltIns.count(Member.Type) == 0)
                Fail("member \"" + Member.Name + "\" has the unknown type \"" + Shown(Member.Type)
                    + "\"");
            if (Cpp(Member.Name) == Cpp(Type.Name))
                Fail("member \"" + Member.Name + "\" has its class's name");
            for (const std::string& Function :
                {Cpp(Member.Name), "Set" + Member.Name, Member.Name + "_Specified"})
                if (!Functions.insert(Function).second)
                    Fail("member function \"" + Function + "\" of \"" + Type.Name
                        + "\" given twice");
        }
        std::set<std::string> Values;
        for (const TValue& Value : Type.Values)
            if (!Values.insert(Value.Name).second)
                Fail("value \"" + Value.Name + "\" given twice");
    }
    GWhere = "interface";
    if (B.Interface.Name.empty())
        Fail("the binding has no interface");
    for (const TOperation& Operation : B.Interface.Operations)
        if (!IsClass(Operation.Request) || !IsClass(Operation.Response))
            Fail("operation \"" + Operation.Name + "\" needs classes of the binding");
    ClassOrder();
    ArrayOrder();
}

// Classes with every base before the classes derived from it, else in table order.
std::vector<const TType*> TGenerator::ClassOrder() const
{
    std::vector<const TType*> Order;
    std::set<std::string> Done;
    std::set<std::string> Visiting;
    auto Visit = [&](auto& Self, const TType& Type) -> void {
        if (Done.count(Type.Name) != 0)
            return;
        if (!Visiting.insert(Type.Name).second) {
            GWhere = Type.Where;
            Fail("\"" + Type.Name + "\" derives from itself");
        }
        if (const TType* Base = Find(Type.Base))
            Self(Self, *Base);
        Done.insert(Type.Name);
        Order.push_back(&Type);
    };
    for (const TType& Type : B.Types)
        if (Type.Kind == "class" || Type.Kind == "simple")
            Visit(Visit, Type);
    return Order;
}

// Arrays with every array of their items before them.
std::vector<const TType*> TGenerator::ArrayOrder() const
{
    std::vector<const TType*> Order;
    std::set<std::string> Done;
    auto Visit = [&](auto& Self, const TType& Type, int Depth) -> void {
        if (Done.count(Type.Name) != 0)
            return;
        if (Depth > 8) {
            GWhere = Type.Where;
            Fail("array \"" + Type.Name + "\" holds itself");
        }
        if (const TType* Item = Find(Type.Item); Item != nullptr && Item->Kind == "array")
            Self(Self, *Item, Depth + 1);
        Done.insert(Type.Name);
        Order.push_back(&Type);
    };
    for (const TType& Type : B.Types)
        if (Type.Kind == "array")
            Visit(Visit, Type, 0);
    return Order;
}

void TGenerator::ClassDeclaration(std::ostringstream& Out, const TType& Type) const
{
    const std::string Name = Cpp(Type.Name);
    static const std::map<std::string, std::string> ValueClasses
        = {{"xs:decimal", "TXSDecimal"}, {"xs:date", "TXSDate"}, {"xs:datetime", "TXSDateTime"},
            {"xs:time", "TXSTime"}, {"xs:duration", "TXSDuration"}};
    std::string Base = Type.Base.empty() ? "TRemotable" : Ns + Cpp(Type.Base);
    if (const auto Found = ValueClasses.find(Type.Base); Found != ValueClasses.end())
        Base = Found->second;
    bool Owns = false;
    for (const TMember& Member : Type.Members)
        Owns = Owns || OwnsObject(Member.Type);

    Out << "class " << Name << " : public " << Base << "\n{\npublic:\n";
    if (Type.Literal)
        Out << "    // A literal parameter from the start: the body element of its message.\n    "
            << Name << "();\n";
    if (Owns)
        Out << "    ~" << Name << "() override;\n";
    Out << "    const TTypeDescriptor& TypeDescriptor() const override;\n";
    for (const TMember& Member : Type.Members) {
        const std::string Field = "F" + Member.Name;
        const std::string Value = ValueType(Member.Type);
        Out << "\n";
        if (IsObject(Member.Type)) {
            const std::string Object = Value.substr(7, Value.size() - 8);  // TOwned<...>
            Out << "    " << Object << "* " << Cpp(Member.Name) << "() const { return " << Field
                << ".get(); }\n";
            Out << "    void Set" << Member.Name << "(" << Value << " Value);\n";
        } else if (OwnsObject(Member.Type)) {
            Out << "    const " << Value << "& " << Cpp(Member.Name) << "() const { return "
                << Field << "; }\n";
            Out << "    void Set" << Member.Name << "(" << Value << " Value);\n";
        } else {
            if (IsPlainValue(Member.Type))
                Out << "    " << Value << " " << Cpp(Member.Name) << "() const { return " << Field
                    << "; }\n";
            else
                Out << "    const " << Value << "& " << Cpp(Member.Name) << "() const { return "
                    << Field << "; }\n";
            Out << "    void Set" << Member.Name << "(" << Value << " Value)\n    {\n        "
                << Field << (IsPlainValue(Member.Type) ? " = Value;\n" : " = std::move(Value);\n");
            if (Member.Optional)
                Out << "        " << Field << "_Specified = true;\n";
            Out << "    }\n";
        }
        if (Member.Optional)
            Out << "    bool " << Member.Name << "_Specified() const { return " << Field
                << "_Specified; }\n";
    }
    if (!Type.Members.empty()) {
        Out << "\nprivate:\n";
        for (const TMember& Member : Type.Members) {
            Out << "    " << ValueType(Member.Type) << " F" << Member.Name
                << (IsPlainValue(Member.Type) ? " {}" : "") << ";\n";
            if (Member.Optional)
                Out << "    bool F" << Member.Name << "_Specified = false;\n";
        }
    }
    Out << "};\n\n";
}

void TGenerator::ClassDefinition(std::ostringstream& Out, const TType& Type) const
{
    const std::string Name = Cpp(Type.Name);
    if (Type.Literal)
        Out << Name << "::" << Name << "()\n{\n    FSerializationOptions = xoLiteralParam;\n}\n\n";
    std::vector<const TMember*> Arrays;
    std::vector<const TMember*> Objects;
    for (const TMember& Member : Type.Members) {
        if (IsObject(Member.Type))
            Objects.push_back(&Member);
        else if (OwnsObject(Member.Type))
            Arrays.push_back(&Member);
    }
    if (!Arrays.empty() || !Objects.empty()) {
        // The arrays first, then the objects, each in declaration order; the base class's
        // destructor runs after this one.
        Out << Name << "::~" << Name << "()\n{\n";
        for (const TMember* Member : Arrays)
            Out << "    F" << Member->Name << ".clear();\n";
        for (const TMember* Member : Objects)
            Out << "    F" << Member->Name << ".reset();\n";
        Out << "}\n\n";
    }
    Out << "const TTypeDescriptor& " << Name << "::TypeDescriptor() const\n{\n    return "
        << Descriptor(Type.Name) << ";\n}\n\n";
    for (const TMember& Member : Type.Members) {
        if (!OwnsObject(Member.Type))
            continue;
        // Replacing an object frees the one held before: it is owned by this object alone.
        Out << "void " << Name << "::Set" << Member.Name << "(" << ValueType(Member.Type)
            << " Value)\n{\n    F" << Member.Name << " = std::move(Value);\n";
        if (Member.Optional)
            Out << "    F" << Member.Name << "_Specified = true;\n";
        Out << "}\n\n";
    }
}

std::string TGenerator::Header(const std::string& Base, size_t Parts) const
{
    std::ostringstream Out;
    Out << "// Generated by BindingGenerator from the binding's type table: do not edit.\n"
        << "#pragma once\n"
        << "#include \"platform/soap/InvokableRegistry.h\"\n"
        << "#include \"platform/soap/RemotableRegistry.h\"\n\n"
        << "#include <QString>\n#include <QVariant>\n#include <memory>\n#include <span>\n"
        << "#include <utility>\n#include <vector>\n\n"
        << "// " << Base << ": the binding's types, interface and registration.\n"
        << "namespace " << B.CppNamespace << " {\n\n"
        << "// The sole owner of one object of the binding, freed with its holder: a member or an\n"
        << "// array item. Lighter to compile than std::unique_ptr, of which a binding has a\n"
        << "// thousand kinds; takes the object of a std::unique_ptr.\n"
        << "template <class T> class TOwned\n{\npublic:\n"
        << "    TOwned() = default;\n"
        << "    TOwned(std::nullptr_t) {}\n"
        << "    template <class U> TOwned(std::unique_ptr<U>&& Object)\n"
        << "        : FObject(Object.release())\n    {\n    }\n"
        << "    TOwned(TOwned&& Other) noexcept\n"
        << "        : FObject(std::exchange(Other.FObject, nullptr))\n    {\n    }\n"
        << "    TOwned& operator=(TOwned&& Other) noexcept\n    {\n"
        << "        reset(std::exchange(Other.FObject, nullptr));\n        return *this;\n    }\n"
        << "    TOwned(const TOwned&) = delete;\n"
        << "    TOwned& operator=(const TOwned&) = delete;\n"
        << "    ~TOwned() { delete FObject; }\n\n"
        << "    T* get() const { return FObject; }\n"
        << "    T* operator->() const { return FObject; }\n"
        << "    T& operator*() const { return *FObject; }\n"
        << "    explicit operator bool() const { return FObject != nullptr; }\n"
        << "    // Clears the slot, then frees the object it held.\n"
        << "    void reset(T* Object = nullptr) { delete std::exchange(FObject, Object); }\n\n"
        << "private:\n    T* FObject = nullptr;\n};\n\n";
    for (const TType& Type : B.Types)
        if (Type.Kind == "class" || Type.Kind == "simple")
            Out << "class " << Cpp(Type.Name) << ";\n";
    Out << "\n";
    for (const TType& Type : B.Types) {
        if (Type.Kind != "enum")
            continue;
        if (!Type.Item.empty()) {
            Out << "using " << Cpp(Type.Name) << " = "
                << (Type.Item == "xs:boolean" ? "bool" : Cpp(Type.Item)) << ";\n";
            continue;
        }
        Out << "enum class " << Cpp(Type.Name) << " : quint8 {";
        for (size_t At = 0; At < Type.Values.size(); ++At)
            Out << (At == 0 ? " " : ", ") << Cpp(Type.Values[At].Name);
        Out << " };\n";
    }
    static const std::map<std::string, std::string> Aliases = {
        {"string", "QString"}, {"double", "double"}, {"int64", "qint64"}, {"variant", "QVariant"}};
    for (const TType& Type : B.Types)
        if (const auto Found = Aliases.find(Type.Kind); Found != Aliases.end())
            Out << "using " << Cpp(Type.Name) << " = " << Found->second << ";\n";
    for (const TType* Type : ArrayOrder())
        Out << "using " << Cpp(Type->Name) << " = std::vector<" << ValueType(Type->Item) << ">;\n";

    Out << "\n// The descriptor of each type, by the type's identifier.\nnamespace types {\n";
    for (const TType& Type : B.Types)
        Out << "extern const TTypeDescriptor " << Cpp(Type.Name) << ";\n";
    Out << "extern const TInterfaceDescriptor " << Cpp(B.Interface.Name) << ";\n";
    Out << "}  // namespace types\n\n";

    for (const TType* Type : ClassOrder())
        ClassDeclaration(Out, *Type);

    Out << "class " << Cpp(B.Interface.Name) << " : public IInvokable\n{\npublic:\n";
    for (const TOperation& Operation : B.Interface.Operations)
        Out << "    virtual std::unique_ptr<" << Ns << Cpp(Operation.Response) << "> "
            << Cpp(Operation.Name) << "(const " << Ns << Cpp(Operation.Request)
            << "& Parametry) = 0;\n";
    Out << "};\n\n"
        << "// The descriptors of every type of the binding, in the order of registration.\n"
        << "std::span<const TTypeDescriptor* const> TypeDescriptors();\n\n"
        << "// Registers the interface and every type of the binding with the registries, in the\n"
        << "// binding's order, every time it is called.\n"
        << "void " << B.RegisterFunction << "Types(TInvokableClassRegistry& Interfaces, "
        << "TRemotableTypeRegistry& Types);\n\n"
        << "namespace detail {\n";
    for (size_t Part = 0; Part < Parts; ++Part)
        Out << "void " << B.RegisterFunction << "Part" << Part + 1
            << "(TRemotableTypeRegistry& Types);\n";
    Out << "}  // namespace detail\n\n"
        << "}  // namespace " << B.CppNamespace << "\n\n"
        << "// Registers the binding with the process's registries; once per process, later calls\n"
        << "// return at once.\n"
        << "void " << B.RegisterFunction << "();\n";
    return Out.str();
}

// The interface's registration, then each part's types in order.
void TGenerator::Registration(std::ostringstream& Out, size_t Parts) const
{
    const TInterface& Interface = B.Interface;
    Out << "void " << B.RegisterFunction
        << "Types(TInvokableClassRegistry& Interfaces, TRemotableTypeRegistry& Types)\n{\n"
        << "    const std::type_index Interface = typeid(" << Cpp(Interface.Name) << ");\n"
        << "    Interfaces.RegisterInterface(Interface, types::" << Cpp(Interface.Name) << ", "
        << QText(B.Namespaces.at(Interface.Namespace)) << ", QStringLiteral(\"UTF-8\"), "
        << "QString(), " << QText(Interface.ExternalName) << ");\n"
        << "    Interfaces.RegisterDefaultSOAPAction(Interface, "
        << "QStringLiteral(\"%operationName%\"));\n"
        << "    Interfaces.RegisterInvokeOptions(Interface, ioDocument);\n"
        << "    Interfaces.RegisterInvokeOptions(Interface, ioLiteral);\n";
    for (size_t Part = 0; Part < Parts; ++Part)
        Out << "    detail::" << B.RegisterFunction << "Part" << Part + 1 << "(Types);\n";
    Out << "}\n\n";
}

// The registrations of the types [From, To), straight-line in table order.
void TGenerator::PartRegistration(
    std::ostringstream& Out, size_t Part, size_t From, size_t To) const
{
    Out << "void detail::" << B.RegisterFunction << "Part" << Part + 1
        << "(TRemotableTypeRegistry& Types)\n{\n";
    for (size_t At = From; At < To; ++At) {
        const TType& Type = B.Types[At];
        const std::string Uri = QText(B.Namespaces.at(Type.Namespace));
        const std::string Descriptor = "types::" + Cpp(Type.Name);
        if (Type.Kind == "class")
            Out << "    Types.RegisterXSClass(" << Descriptor << ", " << Uri << ", "
                << QText(Type.Name) << ", " << QText(Type.Wire) << ", false, ocDefault);\n";
        else
            Out << "    Types.RegisterXSInfo(" << Descriptor << ", " << Uri << ", "
                << QText(Type.Name) << ", " << QText(Type.Wire) << ");\n";
        for (const TMember& Member : Type.Members) {
            std::vector<std::string> Options;
            if (!Member.Namespace.empty())
                Options.push_back("Namespace=\"" + B.Namespaces.at(Member.Namespace) + "\"");
            if (!Member.Item.empty())
                Options.push_back("ArrayItemName=\"" + Member.Item + "\"");
            if (!Member.Wire.empty())
                Options.push_back("ExtName=\"" + Member.Wire + "\"");
            if (Options.empty())
                continue;
            std::string Text = "[";
            for (size_t Option = 0; Option < Options.size(); ++Option)
                Text += (Option == 0 ? "" : ", ") + Options[Option];
            Out << "    Types.RegisterExternalPropName(" << Descriptor << ", " << QText(Member.Name)
                << ", " << QText(Text + "]") << ");\n";
        }
        for (const TValue& Value : Type.Values)
            if (!Value.Wire.empty())
                Out << "    Types.RegisterExternalPropName(" << Descriptor << ", "
                    << QText(Value.Name) << ", " << QText(Value.Wire) << ");\n";
        if (Type.Literal)
            Out << "    Types.RegisterSerializeOptions(" << Descriptor << ", xoLiteralParam);\n";
    }
    Out << "}\n\n";
}

// One part of the source: the member tables, descriptors, class definitions and registrations
// of the types [From, To).
void TGenerator::PartSource(std::ostringstream& Out, size_t Part, size_t From, size_t To) const
{
    Out << "namespace " << B.CppNamespace << " {\n\nnamespace {\n\n"
        << "template <class T> std::unique_ptr<TRemotable> Make()\n{\n"
        << "    return std::unique_ptr<TRemotable>(new T());\n}\n\n";
    for (size_t At = From; At < To; ++At) {
        const TType& Type = B.Types[At];
        if (!Type.Members.empty()) {
            Out << "const TMemberDescriptor kMembers_" << Type.Name << "[] = {\n";
            for (const TMember& Member : Type.Members) {
                std::string Flags;
                auto Add = [&Flags](bool On, const char* Flag) {
                    if (On)
                        Flags += (Flags.empty() ? "" : " | ") + std::string(Flag);
                };
                Add(Member.Optional, "mfOptional");
                Add(Member.Repeated, "mfRepeated");
                Add(Member.Attribute, "mfAttribute");
                Add(Member.Text, "mfText");
                Add(Member.Reference, "mfReference");
                Out << "    {" << Quoted(Member.Name) << ", "
                    << (Flags.empty() ? "0" : "quint8(" + Flags + ")") << ", &"
                    << Descriptor(Member.Type) << "},\n";
            }
            Out << "};\n";
        }
        if (!Type.Values.empty()) {
            Out << "const char* const kValues_" << Type.Name << "[] = {";
            for (size_t Value = 0; Value < Type.Values.size(); ++Value)
                Out << (Value == 0 ? "" : ", ") << Quoted(Type.Values[Value].Name);
            Out << "};\n";
        }
    }
    Out << "\n}  // namespace\n\n"
        << "// Constant data, so that no order of initialisation between files matters.\n"
        << "namespace types {\n";
    static const std::map<std::string, std::string> Kinds = {{"class", "Class"},
        {"simple", "SimpleClass"}, {"array", "Array"}, {"enum", "Enumeration"},
        {"string", "String"}, {"double", "Double"}, {"int64", "Int64"}, {"variant", "Variant"}};
    for (size_t At = From; At < To; ++At) {
        const TType& Type = B.Types[At];
        const bool Class = Type.Kind == "class" || Type.Kind == "simple";
        std::string Base = "nullptr";
        if (Class)
            Base = "&" + Descriptor(Type.Base);
        std::string Item = "nullptr";
        if (!Type.Item.empty())
            Item = "&" + Descriptor(Type.Item);
        Out << "constinit const TTypeDescriptor " << Cpp(Type.Name) << " {" << Quoted(Type.Name)
            << ", TTypeKind::" << Kinds.at(Type.Kind) << ", " << Base << ", " << Item << ", "
            << (Type.Members.empty() ? "{}" : "kMembers_" + Type.Name) << ", "
            << (Type.Values.empty() ? "{}" : "kValues_" + Type.Name) << ", "
            << (Class ? "&Make<" + Ns + Cpp(Type.Name) + ">" : "nullptr") << "};\n";
    }
    Out << "}  // namespace types\n\n";
    for (size_t At = From; At < To; ++At) {
        const TType& Type = B.Types[At];
        if (Type.Kind == "class" || Type.Kind == "simple")
            ClassDefinition(Out, Type);
    }
    PartRegistration(Out, Part, From, To);
    Out << "}  // namespace " << B.CppNamespace << "\n";
}

std::vector<std::string> TGenerator::Sources(const std::string& IncludePath, size_t Parts) const
{
    const std::string Head = "// Generated by BindingGenerator from the binding's type table: do "
                             "not edit.\n#include \""
        + IncludePath + "\"\n\n";
    std::ostringstream Main;
    Main << Head << "#include <mutex>\n#include <typeinfo>\n\n"
         << "namespace " << B.CppNamespace << " {\n\nnamespace {\n\n"
         << "const TOperationDescriptor kOperations[] = {\n";
    for (const TOperation& Operation : B.Interface.Operations)
        Main << "    {" << Quoted(Operation.Name) << ", \"Parametry\", &"
             << Descriptor(Operation.Request) << ", &" << Descriptor(Operation.Response) << "},\n";
    Main << "};\n\n}  // namespace\n\n"
         << "constinit const TInterfaceDescriptor types::" << Cpp(B.Interface.Name) << " {"
         << Quoted(B.Interface.Name) << ", " << Quoted(B.Interface.Guid) << ", kOperations};\n\n"
         << "std::span<const TTypeDescriptor* const> TypeDescriptors()\n{\n"
         << "    static const TTypeDescriptor* const Descriptors[] = {\n";
    for (const TType& Type : B.Types)
        Main << "        &types::" << Cpp(Type.Name) << ",\n";
    Main << "    };\n    return Descriptors;\n}\n\n";
    Registration(Main, Parts);
    Main << "}  // namespace " << B.CppNamespace << "\n\n"
         << "void " << B.RegisterFunction << "()\n{\n    static std::once_flag Once;\n"
         << "    std::call_once(Once, [] {\n        " << B.CppNamespace
         << "::" << B.RegisterFunction << "Types(InvRegistry(), RemTypeRegistry());\n    });\n}\n";
    std::vector<std::string> Files;
    const size_t Size = (B.Types.size() + Parts - 1) / Parts;
    for (size_t Part = 0; Part < Parts; ++Part) {
        const size_t From = std::min(B.Types.size(), Part * Size);
        const size_t To = std::min(B.Types.size(), From + Size);
        std::ostringstream Out;
        if (Parts > 1)
            Out << Head;
        PartSource(Out, Part, From, To);
        Files.push_back(Out.str());
    }
    if (Parts == 1) {
        Files.front() = Main.str() + "\n" + Files.front();
    } else {
        Files.insert(Files.begin(), Main.str());
    }
    return Files;
}

void Write(const std::string& Path, const std::string& Text)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Text;
    if (!Out) {
        GWhere = Path;
        Fail("cannot write the file");
    }
}

}  // namespace

int main(int Argc, char** Argv)
{
    if (Argc < 5) {
        std::cerr << "usage: BindingGenerator OUTDIR INCLUDEDIR BASENAME [--parts=N] TABLE...\n";
        return 1;
    }
    TBinding Binding;
    size_t Parts = 1;
    for (int At = 4; At < Argc; ++At) {
        const std::string Arg = Argv[At];
        if (StartsWith(Arg, "--library="))
            ReadTable(GLibrary, Arg.substr(10));
        else if (StartsWith(Arg, "--parts="))
            Parts = std::clamp<size_t>(std::strtoul(Arg.c_str() + 8, nullptr, 10), 1, 64);
        else
            ReadTable(Binding, Arg);
    }
    NormalizeBuiltIns(Binding);
    TGenerator Generator(Binding);
    Generator.Check();
    const std::string OutDir = Argv[1];
    const std::string Base = Argv[3];
    Write(OutDir + "/" + Base + ".h", Generator.Header(Base, Parts));
    const std::vector<std::string> Files
        = Generator.Sources(std::string(Argv[2]) + "/" + Base + ".h", Parts);
    for (size_t At = 0; At < Files.size(); ++At)
        Write(OutDir + "/" + Base + (At == 0 ? "" : "_Part" + std::to_string(At)) + ".cpp",
            Files[At]);
    return 0;
}
