// Reads the published GML 3.2.1, XLink and ISO/TS 19139 schemas and writes the type tables of
// the data-set production binding's GML and metadata types, in the format BindingGenerator reads.
// Usage: SchemaExtractor SCHEMADIR GMLTABLE ISOTABLE
//   SCHEMADIR holds gml-3.2.1/, xlink/ and iso19139-20070417/ as published. GMLTABLE receives the
//   types of the GML 3.2 and XML Schema namespaces, ISOTABLE those of gmd, gco, gts, gss, gsr and
//   XLink. Errors name the schema construct and end the program with status 1.
//
// How the schemas become types:
// - A named complex type is a class (base: the class of the type it extends or restricts, else
//   TRemotable), unless its whole content is one repeated element and it has no attributes: then
//   it is an array of that element's class, and a global element of it is a second such array.
// - A global element of a complex type is a class derived from its type's class; one with an
//   anonymous complex type (global or local) is a class of the element's name.
// - A global element or attribute of a simple type, and a named simple type that a member or
//   element uses, is a string, double, 64-bit integer or variant type, an enumeration (or a
//   second name of one, or of Boolean), or a class derived from an XML Schema value class.
// - Members: the simple content ("Text"), the type's own attributes, the elements in the order of
//   the content model, then the attributes of the attribute groups, the last group first.
// - The tables carry what the territory of a DMVS request reaches (see Carry); the type and
//   member names that clash or are reserved take the fixed identifiers of the tables below.
// The binding departs from the schemas in fixed ways:
// 1. every alternative of a choice is a member of its own, optional, and repeated where the
//    choice repeats; elements of a sequence inside a choice keep their own occurrence, and so do
//    the particles of a group referenced inside a sequence, a choice of them included;
// 2. the minimum occurrence of an enclosing sequence or group reference is not carried to its
//    elements (a repeating sequence does repeat them);
// 3. attribute groups are expanded one level: a group inside a group contributes nothing;
// 4. a restriction declares again the members it lists, in the places of the base's members of
//    those names, an attribute that it prohibits as a required one;
// 5. default and fixed values are not applied;
// 6. a simple content restriction has no text member (so VectorType has no members).

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kXs = "http://www.w3.org/2001/XMLSchema";
const std::string kGml = "http://www.opengis.net/gml/3.2";
const std::string kXlink = "http://www.w3.org/1999/xlink";
const std::string kGmd = "http://www.isotc211.org/2005/gmd";
const std::string kGco = "http://www.isotc211.org/2005/gco";
const std::string kGts = "http://www.isotc211.org/2005/gts";
const std::string kGss = "http://www.isotc211.org/2005/gss";
const std::string kGsr = "http://www.isotc211.org/2005/gsr";

const std::map<std::string, std::string> kLabels = {{kGml, "gml"}, {kXlink, "xlink"}, {kGmd, "gmd"},
    {kGco, "gco"}, {kGts, "gts"}, {kGss, "gss"}, {kGsr, "gsr"}, {kXs, "xs"}};

[[noreturn]] void Fail(const std::string& Message)
{
    std::cerr << "SchemaExtractor: " << Message << '\n';
    std::exit(1);
}

// Identifiers of types whose schema names clash with another type's (letter case ignored) or
// with a reserved word; the wire name stays the schema's. Keyed by namespace label and schema
// name; "@name" keys the anonymous enumeration of an attribute.
const std::map<std::string, std::string> kTypeRenames = {{"gml:Conversion", "Conversion2"},
    {"gml:TemporalDatum", "TemporalDatum2"}, {"gml:VerticalDatum", "VerticalDatum2"},
    {"gml:ImageDatum", "ImageDatum2"}, {"gml:EngineeringDatum", "EngineeringDatum2"},
    {"gml:GeodeticDatum", "GeodeticDatum2"}, {"gml:DerivedCRSType", "DerivedCRSType2"},
    {"gml:OperationParameter", "OperationParameter2"}, {"gml:Ellipsoid", "Ellipsoid2"},
    {"gml:PrimeMeridian", "PrimeMeridian2"},
    {"gml:SecondDefiningParameter", "SecondDefiningParameter2"},
    {"gml:ParameterValue", "ParameterValue2"}, {"gml:UserDefinedCS", "UserDefinedCS2"},
    {"gml:TimeCS", "TimeCS2"}, {"gml:LinearCS", "LinearCS2"}, {"gml:PolarCS", "PolarCS2"},
    {"gml:SphericalCS", "SphericalCS2"}, {"gml:CartesianCS", "CartesianCS2"},
    {"gml:VerticalCS", "VerticalCS2"}, {"gml:AffineCS", "AffineCS2"},
    {"gml:CylindricalCS", "CylindricalCS2"}, {"gml:EllipsoidalCS", "EllipsoidalCS2"},
    {"gml:name", "name_"}, {"gml:Array", "Array_"}, {"gml:File", "File_"},
    {"gml:Boolean", "Boolean_2"}, {"gml:@direction", "direction2"},
    {"gco:AbstractObject", "AbstractObject2"}, {"gco:Measure", "Measure2"}, {"gco:Angle", "Angle2"},
    {"gco:Boolean", "Boolean_"}, {"gco:Integer", "Integer_"}, {"gco:Record", "Record_"},
    {"xlink:type", "type_"}};

// Member names that take a trailing "_", registered with their wire name.
const std::set<std::string> kMemberRenames = {"abstract", "begin", "Boolean", "end", "File",
    "function", "high", "Integer", "low", "name", "Record", "type", "unit"};

// Reference members of GML classes registered without a namespace option: class/member.
const std::set<std::string> kUnqualifiedReferences
    = {"secondDefiningParameter/SecondDefiningParameter", "EllipsoidType/secondDefiningParameter",
        "DerivedUnitType/derivationUnitTerm", "OperationMethodType/formulaCitation",
        "AbstractCoordinateOperationType/domainOfValidity",
        "AbstractGeneralConversionType/domainOfValidity",
        "AbstractGeneralTransformationType/domainOfValidity", "AbstractDatumType/domainOfValidity",
        "TemporalDatumBaseType/domainOfValidity", "AbstractCRSType/domainOfValidity",
        "AbstractCoordinateOperationType/coordinateOperationAccuracy",
        "AbstractGeneralConversionType/coordinateOperationAccuracy",
        "AbstractGeneralTransformationType/coordinateOperationAccuracy"};

// Enumeration values that take a trailing "_".
const std::set<std::string> kValueRenames = {"set", "array", "record", "Contains"};

struct TDocument
{
    std::string Path;
    std::string TargetNamespace;
    pugi::xml_document Xml;
};

// A schema component: its node and the document whose prefixes its names use.
struct TComponent
{
    pugi::xml_node Node;
    const TDocument* Document = nullptr;
};

struct TMember
{
    std::string Name;  // identifier
    std::string Type;
    bool Optional = false;
    bool Repeated = false;
    bool Attribute = false;
    bool Text = false;
    bool Reference = false;
    std::string Namespace;  // label of the namespace option
    std::string Wire;
    std::string Item;
};

struct TType
{
    std::string Kind;  // class, simple, array, enum, string, double, int64, variant
    std::string Name;
    std::string Base;
    std::string Item;
    std::string Label;
    std::string Wire;
    std::vector<TMember> Members;
    std::vector<std::string> Values;  // NAME or NAME=WIRE
    bool Mixed = false;  // mixed content: not carried as a type derived from a carried one
    bool Carried = false;
};

std::string Local(const std::string& Name)
{
    const auto Colon = Name.find(':');
    return Colon == std::string::npos ? Name : Name.substr(Colon + 1);
}

// Built-in value types go by "xs:NAME" inside the extractor.
bool StartsWithXs(const std::string& Name)
{
    return Name.rfind("xs:", 0) == 0;
}

std::string Key(const std::string& Namespace, const std::string& Name)
{
    return Namespace + "#" + Name;
}

class TExtractor
{
public:
    void Load(const fs::path& Dir);
    void Run();
    std::string Table(bool Gml) const;

private:
    // Components by Key(namespace, name).
    std::map<std::string, TComponent> FComplexTypes, FSimpleTypes, FElements, FAttributes, FGroups,
        FAttributeGroups;
    std::vector<std::unique_ptr<TDocument>> FDocuments;
    std::vector<TType> FTypes;  // in the order of registration
    std::map<std::string, size_t> FIndex;  // identifier -> FTypes
    std::map<std::string, std::string> FDone;  // component key -> identifier of its type
    std::map<std::string, std::string> FCaseless;  // lower-case identifier -> identifier
    // Namespace label and wire name of every type declared so far, complete or not.
    std::map<std::string, std::pair<std::string, std::string>> FDeclared;

    // Namespace URI and local name of a QName written in Document.
    std::pair<std::string, std::string> Resolve(
        const TDocument& Document, pugi::xml_node Node, const std::string& QName) const;
    static std::string Label(const std::string& Namespace)
    {
        const auto Found = kLabels.find(Namespace);
        if (Found == kLabels.end())
            Fail("no label for the namespace " + Namespace);
        return Found->second;
    }
    std::string Identifier(
        const std::string& Label, const std::string& Name, const std::string& RenameKey = {}) const;
    void Add(TType Type);
    void Carry();

    std::string ComplexType(const std::string& Namespace, const std::string& Name);
    std::string Element(const std::string& Namespace, const std::string& Name);
    std::string Attribute(const std::string& Namespace, const std::string& Name);
    std::string SimpleType(const std::string& Namespace, const std::string& Name);
    std::string BuiltIn(const std::string& Name) const;
    // The type of a member, element or attribute of the simple type named by QName.
    std::string SimpleValue(
        const TDocument& Document, pugi::xml_node Node, const std::string& QName);
    // The kind of type (string, double, int64, variant, enum, simple) that a simple type maps to,
    // with the built-in base it rests on.
    std::string SimpleKind(const TDocument& Document, pugi::xml_node SimpleType,
        std::string& DecimalBase, std::vector<std::string>& Values);
    // Declares the type of a simple-typed element or attribute under the component's own name.
    std::string SimpleAlias(const std::string& Label, const std::string& Identifier,
        const std::string& Wire, const TDocument& Document, pugi::xml_node Node);
    // Declares the class of a complex type (named or anonymous) under Identifier, or its array.
    std::string ComplexClass(const std::string& Label, const std::string& Identifier,
        const std::string& Wire, const TDocument& Document, pugi::xml_node Type);
    // The single repeated element of an array-like content, if that is the whole content.
    pugi::xml_node ArrayItem(pugi::xml_node Type) const;
    std::string ArrayOf(const std::string& Item);
    void Particle(std::vector<TMember>& Members, const TDocument& Document, pugi::xml_node Node,
        bool InChoice, bool Repeats, const std::string& Class, const std::string& ClassLabel);
    void ElementMember(std::vector<TMember>& Members, const TDocument& Document,
        pugi::xml_node Node, bool InChoice, bool Repeats, const std::string& Class,
        const std::string& ClassLabel, bool AsItem = false);
    void AttributeMember(std::vector<TMember>& Members, const TDocument& Document,
        pugi::xml_node Node, const std::string& ClassLabel);
    void Attributes(std::vector<TMember>& Members, const TDocument& Document, pugi::xml_node Parent,
        const std::string& ClassLabel, bool OfGroups);
};

std::string Name(pugi::xml_node Node)
{
    return Local(Node.name());
}

bool Is(pugi::xml_node Node, const char* LocalName)
{
    return Name(Node) == LocalName;
}

int MaxOccurs(pugi::xml_node Node)
{
    const std::string Max = Node.attribute("maxOccurs").as_string("1");
    return Max == "unbounded" ? 1000000 : std::atoi(Max.c_str());
}

int MinOccurs(pugi::xml_node Node)
{
    return Node.attribute("minOccurs").as_int(1);
}

void TExtractor::Load(const fs::path& Dir)
{
    std::vector<fs::path> Files;
    for (const char* Folder :
        {"gml-3.2.1", "xlink", "iso19139-20070417/gco", "iso19139-20070417/gmd",
            "iso19139-20070417/gts", "iso19139-20070417/gss", "iso19139-20070417/gsr"}) {
        std::vector<fs::path> InFolder;
        std::error_code Error;
        if (!fs::is_directory(Dir / Folder, Error))
            Fail("no schema folder " + (Dir / Folder).string());
        for (const auto& Entry : fs::directory_iterator(Dir / Folder))
            if (Entry.path().extension() == ".xsd" && Entry.path().filename() != "defaultStyle.xsd")
                InFolder.push_back(Entry.path());
        std::sort(InFolder.begin(), InFolder.end());
        Files.insert(Files.end(), InFolder.begin(), InFolder.end());
    }
    for (const fs::path& File : Files) {
        auto Document = std::make_unique<TDocument>();
        Document->Path = File.string();
        const pugi::xml_parse_result Result = Document->Xml.load_file(File.c_str());
        if (!Result)
            Fail(Document->Path + ": " + Result.description());
        const pugi::xml_node Schema = Document->Xml.document_element();
        Document->TargetNamespace = Schema.attribute("targetNamespace").as_string();
        for (pugi::xml_node Child : Schema.children()) {
            const std::string Named = Child.attribute("name").as_string();
            if (Named.empty())
                continue;
            const std::string K = Key(Document->TargetNamespace, Named);
            const TComponent Component {Child, Document.get()};
            if (Is(Child, "complexType"))
                FComplexTypes.emplace(K, Component);
            else if (Is(Child, "simpleType"))
                FSimpleTypes.emplace(K, Component);
            else if (Is(Child, "element"))
                FElements.emplace(K, Component);
            else if (Is(Child, "attribute"))
                FAttributes.emplace(K, Component);
            else if (Is(Child, "group"))
                FGroups.emplace(K, Component);
            else if (Is(Child, "attributeGroup"))
                FAttributeGroups.emplace(K, Component);
        }
        FDocuments.push_back(std::move(Document));
    }
}

std::pair<std::string, std::string> TExtractor::Resolve(
    const TDocument& Document, pugi::xml_node Node, const std::string& QName) const
{
    const auto Colon = QName.find(':');
    const std::string Prefix = Colon == std::string::npos ? "" : QName.substr(0, Colon);
    const std::string Attribute = Prefix.empty() ? "xmlns" : "xmlns:" + Prefix;
    for (pugi::xml_node At = Node; At; At = At.parent())
        if (const pugi::xml_attribute Found = At.attribute(Attribute.c_str()))
            return {Found.as_string(), Local(QName)};
    if (Prefix.empty())
        return {"", QName};
    Fail(Document.Path + ": unknown prefix in " + QName);
}

std::string TExtractor::Identifier(
    const std::string& Label, const std::string& Name, const std::string& RenameKey) const
{
    const auto Found = kTypeRenames.find(Label + ":" + (RenameKey.empty() ? Name : RenameKey));
    return Found == kTypeRenames.end() ? Name : Found->second;
}

void TExtractor::Add(TType Type)
{
    std::string Lower = Type.Name;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
        [](unsigned char Char) { return static_cast<char>(std::tolower(Char)); });
    if (!FCaseless.emplace(Lower, Type.Name).second)
        Fail("the identifier " + Type.Name + " clashes with " + FCaseless[Lower]);
    FIndex.emplace(Type.Name, FTypes.size());
    FDeclared[Type.Name] = {Type.Label, Type.Wire.empty() ? Type.Name : Type.Wire};
    FTypes.push_back(std::move(Type));
}

std::string TExtractor::BuiltIn(const std::string& Name) const
{
    static const std::map<std::string, std::string> Types
        = {{"string", "string"}, {"anyURI", "string"}, {"ID", "string"}, {"NCName", "string"},
            {"token", "string"}, {"Name", "string"}, {"QName", "string"},
            {"normalizedString", "string"}, {"language", "string"}, {"anySimpleType", "string"},
            {"gYear", "string"}, {"gYearMonth", "string"}, {"integer", "int64"}, {"int", "int64"},
            {"long", "int64"}, {"decimal", "decimal"}, {"positiveInteger", "decimal"},
            {"nonNegativeInteger", "decimal"}, {"double", "double"}, {"boolean", "boolean"},
            {"date", "date"}, {"dateTime", "datetime"}, {"time", "time"}, {"duration", "duration"},
            {"anyType", "variant"}, {"base64Binary", "bytes"}};
    const auto Found = Types.find(Name);
    if (Found == Types.end())
        Fail("the XML Schema type " + Name + " has no value type");
    return "xs:" + Found->second;
}

std::string TExtractor::SimpleKind(const TDocument& Document, pugi::xml_node Type,
    std::string& DecimalBase, std::vector<std::string>& Values)
{
    if (pugi::xml_node Restriction
        = Type.find_child([](pugi::xml_node Child) { return Is(Child, "restriction"); })) {
        for (pugi::xml_node Facet : Restriction.children())
            if (Is(Facet, "enumeration"))
                Values.push_back(Facet.attribute("value").as_string());
        if (!Values.empty())
            return "enum";
        const std::string Base = Restriction.attribute("base").as_string();
        if (Base.empty())
            return "string";
        const auto [Namespace, Local] = Resolve(Document, Restriction, Base);
        if (Namespace == kXs) {
            const std::string Value = BuiltIn(Local).substr(3);
            if (Value == "decimal") {
                DecimalBase = "xs:decimal";
                return "simple";
            }
            return Value == "int64" || Value == "double" ? Value : "string";
        }
        const auto Found = FSimpleTypes.find(Key(Namespace, Local));
        if (Found == FSimpleTypes.end())
            Fail("unknown simple type " + Base);
        std::vector<std::string> Ignored;
        std::string InnerBase;
        const std::string Kind
            = SimpleKind(*Found->second.Document, Found->second.Node, InnerBase, Ignored);
        if (Kind == "simple") {
            DecimalBase = SimpleType(Namespace, Local);
            return "simple";
        }
        return Kind == "enum" ? "string" : Kind;
    }
    return "string";  // list or union
}

std::string TExtractor::SimpleType(const std::string& Namespace, const std::string& Name)
{
    const std::string K = Key(Namespace, "simple:" + Name);
    if (const auto Done = FDone.find(K); Done != FDone.end())
        return Done->second;
    const auto Found = FSimpleTypes.find(Key(Namespace, Name));
    if (Found == FSimpleTypes.end())
        Fail("unknown simple type " + Name);
    const std::string L = Label(Namespace);
    const std::string Id = Identifier(L, Name);
    FDone[K] = Id;
    FDeclared[Id] = {L, Name};
    return SimpleAlias(L, Id, Name, *Found->second.Document, Found->second.Node);
}

std::string TExtractor::SimpleAlias(const std::string& L, const std::string& Id,
    const std::string& Wire, const TDocument& Document, pugi::xml_node Type)
{
    std::string DecimalBase;
    std::vector<std::string> Values;
    const std::string Kind = SimpleKind(Document, Type, DecimalBase, Values);
    TType Out;
    Out.Kind = Kind;
    Out.Name = Id;
    Out.Label = L;
    Out.Wire = Wire == Id ? "" : Wire;
    if (Kind == "simple")
        Out.Base = DecimalBase;
    std::set<std::string> Seen;
    for (const std::string& Value : Values) {
        std::string Ident = Value;
        for (char& Char : Ident)
            if (!std::isalnum(static_cast<unsigned char>(Char)) && Char != '_')
                Char = '_';
        if (kValueRenames.count(Ident) != 0)
            Ident += "_";
        const std::string Plain = Ident;
        for (int Number = 2; Seen.count(Ident) != 0; ++Number)
            Ident = Plain + std::to_string(Number);
        Seen.insert(Ident);
        Out.Values.push_back(Ident == Value ? Ident : Ident + "=" + Value);
    }
    const std::string Identifier = Out.Name;
    Add(std::move(Out));
    return Identifier;
}

std::string TExtractor::SimpleValue(
    const TDocument& Document, pugi::xml_node Node, const std::string& QName)
{
    const auto [Namespace, Local] = Resolve(Document, Node, QName);
    if (Namespace == kXs)
        return BuiltIn(Local);
    if (FComplexTypes.count(Key(Namespace, Local)) != 0)
        Fail("complex type " + QName + " where a simple type belongs");
    return SimpleType(Namespace, Local);
}

pugi::xml_node TExtractor::ArrayItem(pugi::xml_node Type) const
{
    pugi::xml_node Only;
    int Particles = 0;
    for (pugi::xml_node Child : Type.children()) {
        if (Is(Child, "annotation"))
            continue;
        if (!Is(Child, "sequence"))
            return {};
        ++Particles;
        Only = Child;
    }
    if (Particles != 1)
        return {};
    pugi::xml_node Item;
    int Elements = 0;
    for (pugi::xml_node Child : Only.children()) {
        if (Is(Child, "annotation"))
            continue;
        if (!Is(Child, "element"))
            return {};
        ++Elements;
        Item = Child;
    }
    if (Elements != 1 || std::max(MaxOccurs(Only), MaxOccurs(Item)) <= 1)
        return {};
    return Item;
}

std::string TExtractor::ArrayOf(const std::string& Item)
{
    std::string ItemName = StartsWithXs(Item) ? Item.substr(3) : Item;
    std::string ArrayLabel = "xs";
    if (const auto Found = FDeclared.find(Item); Found != FDeclared.end()) {
        ArrayLabel = Found->second.first;
        ItemName = Found->second.second;
    }
    const std::string Name = "Array_Of_" + ItemName;
    if (FIndex.count(Name) == 0) {
        TType Array;
        Array.Kind = "array";
        Array.Name = Name;
        Array.Item = Item;
        Array.Label = ArrayLabel;
        Add(std::move(Array));
    }
    return Name;
}

void TExtractor::AttributeMember(std::vector<TMember>& Members, const TDocument& Document,
    pugi::xml_node Node, const std::string& ClassLabel)
{
    // An attribute that a restriction prohibits is declared again as a required one.
    const std::string Use = Node.attribute("use").as_string("optional");
    TMember Member;
    Member.Attribute = true;
    Member.Optional = Use == "optional";
    if (const std::string Ref = Node.attribute("ref").as_string(); !Ref.empty()) {
        const auto [Namespace, Local] = Resolve(Document, Node, Ref);
        Member.Name = Local;
        Member.Type = Attribute(Namespace, Local);
        if (Label(Namespace) != ClassLabel)
            Member.Namespace = Label(Namespace);
    } else {
        Member.Name = Node.attribute("name").as_string();
        if (const std::string Type = Node.attribute("type").as_string(); !Type.empty())
            Member.Type = SimpleValue(Document, Node, Type);
        else if (pugi::xml_node Anonymous
            = Node.find_child([](pugi::xml_node Child) { return Is(Child, "simpleType"); }))
            Member.Type
                = SimpleAlias(ClassLabel, Identifier(ClassLabel, Member.Name, "@" + Member.Name),
                    Member.Name, Document, Anonymous);
        else
            Member.Type = "xs:string";
    }
    if (kMemberRenames.count(Member.Name) != 0) {
        Member.Wire = Member.Name;
        Member.Name += "_";
    }
    Members.push_back(Member);
}

void TExtractor::Attributes(std::vector<TMember>& Members, const TDocument& Document,
    pugi::xml_node Parent, const std::string& ClassLabel, bool OfGroups)
{
    if (!OfGroups) {
        for (pugi::xml_node Child : Parent.children())
            if (Is(Child, "attribute"))
                AttributeMember(Members, Document, Child, ClassLabel);
        return;
    }
    // The groups come last to first; each group's attributes in their own order.
    std::vector<pugi::xml_node> Groups;
    for (pugi::xml_node Child : Parent.children())
        if (Is(Child, "attributeGroup"))
            Groups.insert(Groups.begin(), Child);
    for (pugi::xml_node Child : Groups) {
        const auto [Namespace, Local]
            = Resolve(Document, Child, Child.attribute("ref").as_string());
        const auto Found = FAttributeGroups.find(Key(Namespace, Local));
        if (Found == FAttributeGroups.end())
            Fail("unknown attribute group " + Local);
        // One level only: the groups inside the group contribute nothing.
        for (pugi::xml_node Attribute : Found->second.Node.children())
            if (Is(Attribute, "attribute"))
                AttributeMember(Members, *Found->second.Document, Attribute, ClassLabel);
    }
}

void TExtractor::ElementMember(std::vector<TMember>& Members, const TDocument& Document,
    pugi::xml_node Node, bool InChoice, bool Repeats, const std::string& Class,
    const std::string& ClassLabel, bool AsItem)
{
    TMember Member;
    Member.Optional = InChoice || MinOccurs(Node) == 0;
    const bool Repeated = !AsItem && (MaxOccurs(Node) > 1 || Repeats);
    std::string Type;
    if (const std::string Ref = Node.attribute("ref").as_string(); !Ref.empty()) {
        const auto [Namespace, Local] = Resolve(Document, Node, Ref);
        Member.Name = Local;
        Member.Reference = true;
        Type = Element(Namespace, Local);
        if (kUnqualifiedReferences.count(Class + "/" + Local) == 0)
            Member.Namespace = Label(Namespace);
    } else {
        Member.Name = Node.attribute("name").as_string();
        if (const std::string TypeName = Node.attribute("type").as_string(); !TypeName.empty()) {
            const auto [Namespace, Local] = Resolve(Document, Node, TypeName);
            if (Namespace != kXs && FComplexTypes.count(Key(Namespace, Local)) != 0)
                Type = ComplexType(Namespace, Local);
            else
                Type = SimpleValue(Document, Node, TypeName);
        } else if (pugi::xml_node Anonymous
            = Node.find_child([](pugi::xml_node Child) { return Is(Child, "complexType"); })) {
            const std::string Id = Identifier(ClassLabel, Member.Name);
            Type = FIndex.count(Id) != 0
                ? Id
                : ComplexClass(ClassLabel, Id, Member.Name, Document, Anonymous);
            // A list of local items names its item element.
            if (pugi::xml_node Item = ArrayItem(Anonymous); Item && Item.attribute("name"))
                Member.Item = Item.attribute("name").as_string();
        } else {
            Type = "xs:string";
        }
    }
    Member.Type = Repeated ? ArrayOf(Type) : Type;
    Member.Repeated = Repeated;
    const bool ClashesWithAttribute = std::any_of(Members.begin(), Members.end(),
        [&Member](const TMember& Known) { return Known.Attribute && Known.Name == Member.Name; });
    if (kMemberRenames.count(Member.Name) != 0 || ClashesWithAttribute) {
        Member.Wire = Member.Name;
        Member.Name += "_";
    }
    Members.push_back(Member);
}

void TExtractor::Particle(std::vector<TMember>& Members, const TDocument& Document,
    pugi::xml_node Node, bool InChoice, bool Repeats, const std::string& Class,
    const std::string& ClassLabel)
{
    for (pugi::xml_node Child : Node.children()) {
        if (Is(Child, "element")) {
            ElementMember(Members, Document, Child, InChoice, Repeats, Class, ClassLabel);
        } else if (Is(Child, "sequence")) {
            // A repeating sequence repeats its elements; its minimum is not carried.
            Particle(Members, Document, Child, false, MaxOccurs(Child) > 1, Class, ClassLabel);
        } else if (Is(Child, "choice")) {
            Particle(Members, Document, Child, true, MaxOccurs(Child) > 1, Class, ClassLabel);
        } else if (Is(Child, "group")) {
            const auto [Namespace, Local]
                = Resolve(Document, Child, Child.attribute("ref").as_string());
            const auto Found = FGroups.find(Key(Namespace, Local));
            if (Found == FGroups.end())
                Fail("unknown group " + Local);
            const TDocument& GroupDocument = *Found->second.Document;
            const pugi::xml_node Group = Found->second.Node;
            // In a sequence the group's particles join the sequence and keep their own
            // occurrence, a choice of them included; elsewhere the group's compositor stands as
            // written. The group's own occurrence is not carried.
            if (Is(Node, "sequence")) {
                for (pugi::xml_node Top : Group.children())
                    if (Is(Top, "sequence") || Is(Top, "choice"))
                        Particle(Members, GroupDocument, Top, false, false, Class, ClassLabel);
            } else {
                Particle(Members, GroupDocument, Group, false, false, Class, ClassLabel);
            }
        }
    }
}

std::string TExtractor::ComplexClass(const std::string& L, const std::string& Id,
    const std::string& Wire, const TDocument& Document, pugi::xml_node Type)
{
    TType Out;
    Out.Kind = "class";
    Out.Name = Id;
    Out.Label = L;
    Out.Wire = Wire == Id ? "" : Wire;
    Out.Mixed = Type.attribute("mixed").as_bool();
    if (pugi::xml_node Item = ArrayItem(Type); Item && Type.find_child([](pugi::xml_node Child) {
            return Is(Child, "attribute") || Is(Child, "attributeGroup");
        }) == pugi::xml_node()) {
        std::vector<TMember> Single;
        ElementMember(Single, Document, Item, false, false, Id, L, true);
        Out.Kind = "array";
        Out.Item = Single.front().Type;
        Add(std::move(Out));
        return Id;
    }
    std::vector<TMember> Members;
    pugi::xml_node Content = Type;
    if (pugi::xml_node Simple
        = Type.find_child([](pugi::xml_node Child) { return Is(Child, "simpleContent"); })) {
        pugi::xml_node Derivation = Simple.find_child([](pugi::xml_node Child) {
            return Is(Child, "extension") || Is(Child, "restriction");
        });
        const auto [Namespace, Local]
            = Resolve(Document, Derivation, Derivation.attribute("base").as_string());
        const bool FromComplex
            = Namespace != kXs && FComplexTypes.count(Key(Namespace, Local)) != 0;
        if (Is(Derivation, "extension")) {
            if (FromComplex) {
                Out.Base = ComplexType(Namespace, Local);
            } else {
                TMember Text;
                Text.Name = "Text";
                Text.Text = true;
                Text.Type
                    = SimpleValue(Document, Derivation, Derivation.attribute("base").as_string());
                Members.push_back(Text);
            }
        } else if (FromComplex) {
            ComplexType(Namespace, Local);  // declared, but the restriction stands alone
        }
        Attributes(Members, Document, Derivation, L, false);
        Attributes(Members, Document, Derivation, L, true);
    } else {
        if (pugi::xml_node Complex
            = Type.find_child([](pugi::xml_node Child) { return Is(Child, "complexContent"); })) {
            Content = Complex.find_child([](pugi::xml_node Child) {
                return Is(Child, "extension") || Is(Child, "restriction");
            });
            const auto [Namespace, Local]
                = Resolve(Document, Content, Content.attribute("base").as_string());
            if (Namespace != kXs)
                Out.Base = ComplexType(Namespace, Local);
        }
        // Own attributes first, then the elements, then the attribute groups' attributes.
        Attributes(Members, Document, Content, L, false);
        Particle(Members, Document, Content, false, false, Id, L);
        Attributes(Members, Document, Content, L, true);
    }
    Out.Members = std::move(Members);
    Add(std::move(Out));
    return Id;
}

std::string TExtractor::ComplexType(const std::string& Namespace, const std::string& Name)
{
    const std::string K = Key(Namespace, "type:" + Name);
    if (const auto Done = FDone.find(K); Done != FDone.end())
        return Done->second;
    const auto Found = FComplexTypes.find(Key(Namespace, Name));
    if (Found == FComplexTypes.end())
        Fail("unknown complex type " + Name);
    const std::string L = Label(Namespace);
    const std::string Id = Identifier(L, Name);
    FDone[K] = Id;
    FDeclared[Id] = {L, Name};
    return ComplexClass(L, Id, Name, *Found->second.Document, Found->second.Node);
}

std::string TExtractor::Element(const std::string& Namespace, const std::string& Name)
{
    const std::string K = Key(Namespace, "element:" + Name);
    if (const auto Done = FDone.find(K); Done != FDone.end())
        return Done->second;
    const auto Found = FElements.find(Key(Namespace, Name));
    if (Found == FElements.end())
        Fail("unknown element " + Name);
    const TDocument& Document = *Found->second.Document;
    const pugi::xml_node Node = Found->second.Node;
    const std::string L = Label(Namespace);
    const std::string Id = Identifier(L, Name);
    FDone[K] = Id;
    FDeclared[Id] = {L, Name};
    const std::string TypeName = Node.attribute("type").as_string();
    if (TypeName.empty()) {
        if (pugi::xml_node Anonymous
            = Node.find_child([](pugi::xml_node Child) { return Is(Child, "complexType"); }))
            return ComplexClass(L, Id, Name, Document, Anonymous);
        if (pugi::xml_node Anonymous
            = Node.find_child([](pugi::xml_node Child) { return Is(Child, "simpleType"); }))
            return SimpleAlias(L, Id, Name, Document, Anonymous);
        TType Out {"string", Id, {}, {}, L, Name == Id ? "" : Name, {}, {}};
        Add(std::move(Out));
        return Id;
    }
    const auto [TypeNamespace, TypeLocal] = Resolve(Document, Node, TypeName);
    TType Out;
    Out.Name = Id;
    Out.Label = L;
    Out.Wire = Name == Id ? "" : Name;
    if (TypeNamespace != kXs && FComplexTypes.count(Key(TypeNamespace, TypeLocal)) != 0) {
        const std::string Base = ComplexType(TypeNamespace, TypeLocal);
        const auto Known = FIndex.find(Base);  // a type still in the making is a class
        if (Known != FIndex.end() && FTypes[Known->second].Kind == "array") {
            Out.Kind = "array";
            Out.Item = FTypes[Known->second].Item;
            Out.Base = Base;  // not written: keeps the array type carried with its element
        } else {
            Out.Kind = "class";
            Out.Base = Base;
        }
    } else {
        const std::string Value = SimpleValue(Document, Node, TypeName);
        const auto Known = FIndex.find(Value);
        const std::string ValueKind
            = Known == FIndex.end() ? Value.substr(3) : FTypes[Known->second].Kind;
        if (ValueKind == "decimal" || ValueKind == "date" || ValueKind == "datetime"
            || ValueKind == "time" || ValueKind == "duration" || ValueKind == "simple") {
            Out.Kind = "simple";
            Out.Base = Value;
        } else if (ValueKind == "boolean") {
            Out.Kind = "enum";
            Out.Item = "xs:boolean";
        } else if (ValueKind == "enum") {
            Out.Kind = "enum";
            Out.Item = Value;
        } else {
            Out.Kind = ValueKind;
            Out.Base = Value;  // not written: keeps a named simple type carried with its alias
        }
    }
    Add(std::move(Out));
    return Id;
}

std::string TExtractor::Attribute(const std::string& Namespace, const std::string& Name)
{
    const std::string K = Key(Namespace, "attribute:" + Name);
    if (const auto Done = FDone.find(K); Done != FDone.end())
        return Done->second;
    const auto Found = FAttributes.find(Key(Namespace, Name));
    if (Found == FAttributes.end())
        Fail("unknown attribute " + Name);
    const TDocument& Document = *Found->second.Document;
    const pugi::xml_node Node = Found->second.Node;
    const std::string L = Label(Namespace);
    const std::string Id = Identifier(L, Name);
    FDone[K] = Id;
    const std::string TypeName = Node.attribute("type").as_string();
    if (TypeName.empty())
        return SimpleAlias(L, Id, Name, Document, Node.child("simpleType"));
    const std::string Value = SimpleValue(Document, Node, TypeName);
    const auto Known = FIndex.find(Value);
    const std::string ValueKind
        = Known == FIndex.end() ? Value.substr(3) : FTypes[Known->second].Kind;
    TType Out;
    Out.Name = Id;
    Out.Label = L;
    Out.Wire = Name == Id ? "" : Name;
    if (ValueKind == "enum") {
        Out.Kind = "enum";
        Out.Item = Value;
    } else if (ValueKind == "boolean") {
        Out.Kind = "enum";
        Out.Item = "xs:boolean";
    } else {
        Out.Kind = ValueKind == "simple" ? "string" : ValueKind;
        Out.Base = Value;  // not written: keeps a named simple type carried with its alias
    }
    Add(std::move(Out));
    return Id;
}

void TExtractor::Run()
{
    // The territory of a DMVS request leads the GML types.
    TType Territory;
    Territory.Kind = "class";
    Territory.Name = "DmvsGmlUzemi";
    Territory.Label = "gml";
    Add(Territory);
    for (const auto& Document : FDocuments) {
        const std::string L = Label(Document->TargetNamespace);
        if (L == "xlink")
            continue;
        for (pugi::xml_node Child : Document->Xml.document_element().children()) {
            const std::string Named = Child.attribute("name").as_string();
            if (Named.empty())
                continue;
            if (Is(Child, "complexType"))
                ComplexType(Document->TargetNamespace, Named);
            else if (Is(Child, "element"))
                Element(Document->TargetNamespace, Named);
        }
    }
    TType& Uzemi = FTypes[FIndex.at("DmvsGmlUzemi")];
    Uzemi.Members = {{"Polygon", "PolygonType", true, false, false, false, false, "", "", ""},
        {"MultiSurface", "MultiSurfaceType", true, false, false, false, false, "", "", ""}};
    Carry();
}

// The binding carries what the territory of a request reaches: the types of members, base
// classes, array items and second names, and the classes derived from a carried class (so the
// concrete members of every substitution group come along) unless their content is mixed. Three
// scalar value elements of GML come as roots of their own, though no carried type refers to them.
void TExtractor::Carry()
{
    std::map<std::string, std::vector<std::string>> Derived;
    for (const TType& Type : FTypes)
        if (!Type.Base.empty() && !Type.Mixed && Type.Kind != "array")
            Derived[Type.Base].push_back(Type.Name);
    std::vector<std::string> Pending = {"DmvsGmlUzemi", "Boolean_2", "Count", "QuantityList"};
    while (!Pending.empty()) {
        const std::string Name = Pending.back();
        Pending.pop_back();
        const auto Found = FIndex.find(Name);
        if (Found == FIndex.end() || FTypes[Found->second].Carried)
            continue;
        TType& Type = FTypes[Found->second];
        Type.Carried = true;
        for (const TMember& Member : Type.Members)
            Pending.push_back(Member.Type);
        for (const std::string& Next : {Type.Base, Type.Item})
            if (!Next.empty())
                Pending.push_back(Next);
        const auto Below = Derived.find(Name);
        if (Below != Derived.end())
            Pending.insert(Pending.end(), Below->second.begin(), Below->second.end());
    }
}

std::string TExtractor::Table(bool Gml) const
{
    // A built-in value type goes by its plain name, or by "xs:NAME" where a type of the binding
    // bears that name.
    auto Ref = [this](const std::string& Name) {
        return StartsWithXs(Name) && FIndex.count(Name.substr(3)) == 0 ? Name.substr(3) : Name;
    };
    std::ostringstream Out;
    Out << "# Generated by SchemaExtractor from the published schemas: do not edit.\n";
    if (Gml) {
        Out << "# The GML 3.2 types of the data-set production binding and the XML Schema arrays.\n"
            << "namespace gml " << kGml << "\nnamespace xs " << kXs << "\nnamespace gmd " << kGmd
            << "\n";
    } else {
        Out << "# The ISO 19139 metadata types of the data-set production binding and the XLink "
               "types.\n";
        for (const auto& [Uri, L] : kLabels)
            Out << "namespace " << L << " " << Uri << "\n";
    }
    // The enumerations whose values have wire texts of their own lead, in this order, so that
    // the value texts register in it; then every other type in the order found.
    static const std::vector<std::string> Leading = {"direction2", "SignType", "AggregationType",
        "relativePosition", "SequenceRuleEnumeration", "IncrementOrder"};
    std::vector<const TType*> Order;
    for (const std::string& Name : Leading)
        if (Gml)
            Order.push_back(&FTypes[FIndex.at(Name)]);
    for (const TType& Type : FTypes)
        if (std::find(Leading.begin(), Leading.end(), Type.Name) == Leading.end())
            Order.push_back(&Type);
    for (const TType* Listed : Order) {
        const TType& Type = *Listed;
        const bool InGml = Type.Label == "gml" || Type.Label == "xs";
        if (InGml != Gml || !Type.Carried)
            continue;
        Out << Type.Kind << " " << Type.Name;
        if ((Type.Kind == "class" && !Type.Base.empty()) || Type.Kind == "simple")
            Out << " : " << Ref(Type.Base);
        if (Type.Kind == "array")
            Out << " of " << Ref(Type.Item);
        Out << " @" << Type.Label;
        if (!Type.Wire.empty())
            Out << " wire=" << Type.Wire;
        if (Type.Kind == "enum" && !Type.Item.empty())
            Out << " of=" << Ref(Type.Item);
        for (const std::string& Value : Type.Values)
            Out << " " << Value;
        Out << "\n";
        for (const TMember& Member : Type.Members) {
            Out << "  member " << Member.Name << " " << Ref(Member.Type);
            if (Member.Optional)
                Out << " optional";
            if (Member.Repeated)
                Out << " repeated";
            if (Member.Attribute)
                Out << " attribute";
            if (Member.Text)
                Out << " text";
            if (Member.Reference)
                Out << " ref";
            if (!Member.Namespace.empty())
                Out << " ns=" << Member.Namespace;
            if (!Member.Item.empty())
                Out << " item=" << Member.Item;
            if (!Member.Wire.empty())
                Out << " wire=" << Member.Wire;
            Out << "\n";
        }
    }
    return Out.str();
}

void Write(const std::string& Path, const std::string& Text)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Text;
    if (!Out)
        Fail("cannot write " + Path);
}

}  // namespace

int main(int Argc, char** Argv)
{
    if (Argc != 4) {
        std::cerr << "usage: SchemaExtractor SCHEMADIR GMLTABLE ISOTABLE\n";
        return 1;
    }
    TExtractor Extractor;
    Extractor.Load(Argv[1]);
    Extractor.Run();
    Write(Argv[2], Extractor.Table(true));
    Write(Argv[3], Extractor.Table(false));
    return 0;
}
