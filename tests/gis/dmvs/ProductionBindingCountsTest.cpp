// The aggregate figures of the data-set production binding (its DMVS, GML 3.2 and ISO 19139
// types), counted from the generated descriptors and from the calls of its registration.
#include "gis/dmvs/R19VyhotoveniDatovychSad.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

namespace r19 = dmvs::r19;

// The namespace URIs of GML 3.2, the five ISO 19139 schemas, XLink and XML Schema. The tests
// compare registered namespaces against these strings exactly, so they must match the registration
// text character for character.
const QString kGml = QStringLiteral("http://www.opengis.net/gml/3.2");
const QString kGmd = QStringLiteral("http://www.isotc211.org/2005/gmd");
const QString kGco = QStringLiteral("http://www.isotc211.org/2005/gco");
const QString kGts = QStringLiteral("http://www.isotc211.org/2005/gts");
const QString kGss = QStringLiteral("http://www.isotc211.org/2005/gss");
const QString kGsr = QStringLiteral("http://www.isotc211.org/2005/gsr");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kXs = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// The binding registered in registries of its own.
struct TRegistered
{
    // Runs the binding's whole registration once into two empty registries, so each journal holds
    // only this binding's calls.
    TRegistered() { r19::RegisterR19VyhotoveniDatovychSadTypes(Interfaces, Types); }

    // Looks up the registration of a descriptor and dereferences the result without a check, so it
    // assumes the constructor registered that descriptor.
    QString Namespace(const TTypeDescriptor& Type) const { return Types.Find(Type)->Namespace; }

    // Each registry keeps a journal of the calls made on it. The first test adds up both journals,
    // and the other tests read only the journal of Types.
    TInvokableClassRegistry Interfaces;
    TRemotableTypeRegistry Types;
};

// The function-local static registers the binding on first use only. Every test therefore reads
// the same registries, and the counts reflect a single registration.
const TRegistered& Registered()
{
    static const TRegistered Binding;
    return Binding;
}

// Returns a copy of the type registry's journal in call order. IsoTypesByKind depends on that
// order.
std::vector<TRegistrationCall> TypeCalls()
{
    return Registered().Types.Journal();
}

// True only for the five ISO 19139 namespaces. GML, XLink, XML Schema and the DMVS namespaces all
// give false.
bool IsIso(const QString& Namespace)
{
    return Namespace == kGmd || Namespace == kGco || Namespace == kGts || Namespace == kGss
        || Namespace == kGsr;
}

// Names the set bits in a fixed order (optional, repeated, attribute, text, reference), so each
// combination gives one map key. For example, mfOptional | mfReference gives "optional reference".
// Bits with none of the five named flags give "none".
std::string Flags(quint8 Bits)
{
    std::string Text;
    for (const auto& [Bit, Name] : std::vector<std::pair<quint8, const char*>> {
             {mfOptional, "optional"}, {mfRepeated, "repeated"}, {mfAttribute, "attribute"},
             {mfText, "text"}, {mfReference, "reference"}})
        if ((Bits & Bit) != 0) {
            // Puts a space before every name except the first, so there is never a leading or
            // trailing space.
            if (!Text.empty())
                Text += ' ';
            Text += Name;
        }
    return Text.empty() ? "none" : Text;
}

// Counts registration calls by operation across both journals, then counts the non-class
// descriptors by kind. The kind counts add up to 133+33+36+19+3+2+1 = 227, the number of
// RegisterXSInfo calls.
TEST(ProductionBindingCounts, RegistrationCallsByOperationAndKind)
{
    // EXPECT_EQ compares whole maps, so an operation missing from the expected map fails the test
    // as an extra key.
    std::map<QString, int> Calls;
    for (const TRegistrationCall& Call : Registered().Interfaces.Journal())
        ++Calls[Call.Operation];
    for (const TRegistrationCall& Call : TypeCalls())
        ++Calls[Call.Operation];
    EXPECT_EQ(Calls,
        (std::map<QString, int> {{QStringLiteral("RegisterInterface"), 1},
            {QStringLiteral("RegisterDefaultSOAPAction"), 1},
            {QStringLiteral("RegisterInvokeOptions"), 2}, {QStringLiteral("RegisterXSClass"), 1095},
            {QStringLiteral("RegisterXSInfo"), 227},
            {QStringLiteral("RegisterExternalPropName"), 634},
            {QStringLiteral("RegisterSerializeOptions"), 8}}));

    // SimpleClass is a kind apart from Class, so it is counted here. Only plain classes are
    // skipped.
    std::map<TTypeKind, int> Infos;
    int Enumerations = 0;
    // The 33 enumerations split into 8 whose Item is set (SecondNames) and 25 without
    // (Enumerations).
    int SecondNames = 0;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors()) {
        // Plain classes are skipped here. ClassGroupsAndOwnership shows there are 1095 of them,
        // matching RegisterXSClass: 483 + 609 + 3 = 1095.
        if (Type->Kind == TTypeKind::Class)
            continue;
        ++Infos[Type->Kind];
        if (Type->Kind == TTypeKind::Enumeration)
            ++(Type->Item != nullptr ? SecondNames : Enumerations);
    }
    EXPECT_EQ(Infos,
        (std::map<TTypeKind, int> {{TTypeKind::Array, 133}, {TTypeKind::Enumeration, 33},
            {TTypeKind::String, 36}, {TTypeKind::SimpleClass, 19}, {TTypeKind::Double, 3},
            {TTypeKind::Variant, 2}, {TTypeKind::Int64, 1}}));
    EXPECT_EQ(SecondNames, 8);
}

// Counts classes, infos and namespaced member options per namespace. The class column sums to 1095
// and the info column to 227, matching the first test.
TEST(ProductionBindingCounts, RegistrationsByNamespace)
{
    struct TCount
    {
        int Classes = 0;
        int Infos = 0;
        // Counted under the member's own namespace from the parsed option, not under the class's
        // namespace.
        int MemberOptions = 0;
        bool operator==(const TCount&) const = default;
    };
    std::map<QString, TCount> Counted;
    for (const TRegistrationCall& Call : TypeCalls()) {
        if (Call.Operation == u"RegisterXSClass")
            ++Counted[Call.Arguments[0]].Classes;
        else if (Call.Operation == u"RegisterXSInfo")
            ++Counted[Call.Arguments[0]].Infos;
        else if (Call.Operation == u"RegisterExternalPropName") {
            // The option text is the second argument. Options with an empty namespace are not
            // counted per namespace: 596 of the 634 options have one.
            const TExternalPropInfo Info = TExternalPropInfo::Parse(Call.Arguments[1]);
            if (!Info.Namespace.isEmpty())
                ++Counted[Info.Namespace].MemberOptions;
        }
    }
    // The common prefix of the DMVS schema namespaces, joined to each suffix below.
    const QString Dmvs = QStringLiteral("urn:cz:isvs:dmvs:");
    const std::map<QString, TCount> Expected
        = {{kGml, {691, 118, 398}}, {kGmd, {310, 57, 86}}, {kGco, {45, 17, 104}}, {kGts, {2, 1, 1}},
            {kGss, {2, 2, 0}}, {kGsr, {1, 0, 0}}, {kXlink, {0, 14, 7}}, {kXs, {0, 2, 0}},
            {Dmvs + "isdmvs:schemas:R19VyhotoveniDatovychSad:v1", {12, 6, 0}},
            {Dmvs + "common:schemas:Messages:v1", {8, 3, 0}},
            {Dmvs + "common:schemas:VydejDat:v1", {8, 5, 0}},
            {Dmvs + "common:schemas:Soubory:v1", {5, 0, 0}},
            {Dmvs + "isdmvs:schemas:Messages:v1", {5, 0, 0}},
            {Dmvs + "isdmvs:schemas:VydejDat:v1", {4, 1, 0}},
            {Dmvs + "common:schemas:IsDtmk:v1", {1, 0, 0}},
            {Dmvs + "common:schemas:Subjekty:v1", {1, 0, 0}},
            {Dmvs + "common:schemas:Types:v1", {0, 1, 0}}};
    for (const auto& [Namespace, Count] : Expected) {
        SCOPED_TRACE(Namespace.toStdString());
        // operator[] inserts a zero count for an expected namespace that never occurred, so these
        // checks report it as a count mismatch.
        EXPECT_EQ(Counted[Namespace].Classes, Count.Classes);
        EXPECT_EQ(Counted[Namespace].Infos, Count.Infos);
        EXPECT_EQ(Counted[Namespace].MemberOptions, Count.MemberOptions);
    }
    // Because of those insertions, this size check can only catch namespaces counted here but
    // absent from Expected.
    EXPECT_EQ(Counted.size(), Expected.size());
}

// Sorts every class-like descriptor, SimpleClass included, into one group each. So 19 simple, 483
// with members, 609 empty derived and 3 empty from Remotable make 1114 = 1095 + 19.
TEST(ProductionBindingCounts, ClassGroupsAndOwnership)
{
    int OwnMembers = 0, DerivedWithMembers = 0, SimpleContent = 0, EmptyDerived = 0,
        EmptyFromRemotable = 0, SimpleClasses = 0, Destructors = 0;
    int GmlWithMembers = 0, GmlDestructors = 0;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors()) {
        if (!Type->IsClass())
            continue;
        // The base is compared by address, so only the descriptor object xs::Remotable itself
        // counts as a direct Remotable base.
        const bool FromRemotable = Type->Base == &xs::Remotable;
        if (Type->Kind == TTypeKind::SimpleClass)
            ++SimpleClasses;
        else if (!Type->Members.empty()) {
            ++OwnMembers;
            // Of the 483 classes with their own members, 219 derive from another class, which
            // leaves 264 that derive from Remotable.
            DerivedWithMembers += FromRemotable ? 0 : 1;
            // Adds one per class with at least one text member, however many text members it has.
            SimpleContent += std::any_of(Type->Members.begin(), Type->Members.end(),
                [](const TMemberDescriptor& Member) { return (Member.Flags & mfText) != 0; });
        } else {
            ++(FromRemotable ? EmptyFromRemotable : EmptyDerived);
        }
        // Counted over all class-like descriptors, simple classes included.
        Destructors += Type->OwnsObjects() ? 1 : 0;
        // Limited to plain classes in the GML namespace, so GML simple classes are left out of
        // both GML counts.
        if (Registered().Namespace(*Type) == kGml && Type->Kind == TTypeKind::Class) {
            GmlWithMembers += Type->Members.empty() ? 0 : 1;
            GmlDestructors += Type->OwnsObjects() ? 1 : 0;
        }
    }
    EXPECT_EQ(OwnMembers, 483);
    EXPECT_EQ(DerivedWithMembers, 219);
    EXPECT_EQ(SimpleContent, 19);
    EXPECT_EQ(EmptyDerived, 609);
    EXPECT_EQ(EmptyFromRemotable, 3);
    EXPECT_EQ(SimpleClasses, 19);
    EXPECT_EQ(Destructors, 418);
    EXPECT_EQ(GmlWithMembers, 264);
    EXPECT_EQ(GmlDestructors, 228);
}

// Classifies every member of every descriptor by its flag combination and its value type. The
// combination counts (161+209+…+73) and the value counts (692+426+…+2) both sum to 1521 members.
TEST(ProductionBindingCounts, MemberFlagsAndValueTypes)
{
    std::map<std::string, int> Combinations;
    std::map<std::string, int> Values;
    int Optional = 0;
    int OfArrayOfType = 0;
    int RepeatedOfArrayOfType = 0;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors()) {
        for (const TMemberDescriptor& Member : Type->Members) {
            // Each member lands in exactly one key, because Flags gives a single string per bit
            // pattern.
            ++Combinations[Flags(Member.Flags)];
            Optional += (Member.Flags & mfOptional) != 0 ? 1 : 0;
            const TTypeKind Kind = Member.Type->Kind;
            // IsClass is tested first, so members typed by a SimpleClass count as "object".
            if (Member.Type->IsClass())
                ++Values["object"];
            else if (Kind == TTypeKind::String)
                ++Values["text"];
            else if (Kind == TTypeKind::Array || Kind == TTypeKind::Bytes)
                ++Values["array"];  // byte content is the runtime's byte array
            else if (Kind == TTypeKind::Enumeration || Kind == TTypeKind::Boolean)
                ++Values["enumeration"];
            else if (Kind == TTypeKind::Int64)
                ++Values["int64"];
            else if (Kind == TTypeKind::Double)
                ++Values["double"];
            else if (Kind == TTypeKind::Variant)
                ++Values["variant"];
            // 9 is the length of "Array_Of_". Only members typed by such arrays may carry
            // mfRepeated.
            if (Kind == TTypeKind::Array && std::strncmp(Member.Type->Name, "Array_Of_", 9) == 0) {
                ++OfArrayOfType;
                RepeatedOfArrayOfType += (Member.Flags & mfRepeated) != 0 ? 1 : 0;
            } else {
                // Reports every repeated member of any other type, naming it as Type.Member.
                EXPECT_EQ(Member.Flags & mfRepeated, 0) << Type->Name << "." << Member.Name;
            }
        }
    }
    EXPECT_EQ(Combinations,
        (std::map<std::string, int> {{"none", 161}, {"optional", 209}, {"repeated", 29},
            {"optional repeated", 100}, {"attribute", 19}, {"optional attribute", 468},
            {"text", 19}, {"reference", 238}, {"optional reference", 174},
            {"repeated reference", 31}, {"optional repeated reference", 73}}));
    // The sum of the combinations containing "optional": 209+100+468+174+73 = 1024.
    EXPECT_EQ(Optional, 1024);
    EXPECT_EQ(Values,
        (std::map<std::string, int> {{"object", 692}, {"text", 426}, {"array", 245},
            {"enumeration", 125}, {"int64", 17}, {"double", 14}, {"variant", 2}}));
    EXPECT_EQ(OfArrayOfType, 233);
    // The repeated combinations give 29+100+31+73 = 233, so every Array_Of_ member is repeated and
    // no other member is.
    EXPECT_EQ(RepeatedOfArrayOfType, 233);

    // Counts the array descriptors themselves by name prefix: 118 + 15 = 133, the Array count of
    // the first test.
    int ArraysOf = 0;
    int Named = 0;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors())
        if (Type->Kind == TTypeKind::Array)
            ++(std::strncmp(Type->Name, "Array_Of_", 9) == 0 ? ArraysOf : Named);
    EXPECT_EQ(ArraysOf, 118);
    EXPECT_EQ(Named, 15);
}

// Counts, per class with a base, the members whose name also occurs among the base's members,
// inherited ones included. A name that occurs twice in the base's AllMembers counts twice.
TEST(ProductionBindingCounts, RestrictionsDeclareMembersAgain)
{
    std::map<std::string, int> Again;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors()) {
        if (!Type->IsClass() || Type->Base == nullptr)
            continue;
        for (const TMemberDescriptor& Member : Type->Members)
            for (const TMemberDescriptor* Inherited : Type->Base->AllMembers())
                if (std::strcmp(Inherited->Name, Member.Name) == 0)
                    ++Again[Type->Name];
    }
    EXPECT_EQ(Again,
        (std::map<std::string, int> {{"DefinitionBaseType", 6},
            {"AbstractGeneralConversionType", 10}, {"AbstractGeneralTransformationType", 13},
            {"TemporalDatumBaseType", 9}, {"BoundedFeatureType", 7}, {"ArcType", 6},
            {"ArcByBulgeType", 8}, {"CircleByCenterPointType", 6}, {"BezierType", 10}}));
}

// Groups every RegisterExternalPropName call by the parts its option text sets. Enumeration values
// are counted as "value" without parsing. The groups sum to 634, the total of such calls.
TEST(ProductionBindingCounts, ExternalTexts)
{
    std::map<std::string, int> Texts;
    int ReferenceOptions = 0;
    int AttributeOptions = 0;
    // A by-name index over the descriptors. The at() below throws std::out_of_range for a call
    // whose type has no descriptor.
    std::map<std::string, const TTypeDescriptor*> Types;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors())
        Types[Type->Name] = Type;
    for (const TRegistrationCall& Call : TypeCalls()) {
        if (Call.Operation != u"RegisterExternalPropName")
            continue;
        const TTypeDescriptor* Type = Types.at(Call.Type.toStdString());
        if (Type->Kind == TTypeKind::Enumeration) {
            ++Texts["value"];
            continue;
        }
        const TExternalPropInfo Info = TExternalPropInfo::Parse(Call.Arguments[1]);
        // The words are concatenated with their trailing spaces, so a namespace plus a wire name
        // gives the key "namespace wire ".
        std::string Form;
        Form += Info.Namespace.isEmpty() ? "" : "namespace ";
        Form += Info.ArrayItemName.isEmpty() ? "" : "item ";
        Form += Info.ExtName.isEmpty() ? "" : "wire ";
        ++Texts[Form];
        if (Info.Namespace.isEmpty())
            continue;
        // Matches the option's first argument to a member name and stops at the first match. Here
        // 503 + 93 = 596 = 585 + 11, so every namespaced option found a member.
        for (const TMemberDescriptor* Member : Type->AllMembers())
            if (Call.Arguments[0] == QString::fromUtf8(Member->Name)) {
                ((Member->Flags & mfReference) != 0 ? ReferenceOptions : AttributeOptions)++;
                break;
            }
    }
    EXPECT_EQ(Texts,
        (std::map<std::string, int> {{"namespace ", 585}, {"namespace wire ", 11}, {"wire ", 17},
            {"item ", 7}, {"item wire ", 1}, {"value", 13}}));
    EXPECT_EQ(ReferenceOptions, 503);
    EXPECT_EQ(AttributeOptions, 93);
}

// Checks that each GML type is listed in exactly one area of a text file and that the per-area
// totals agree. The kinds sum to 809, GML's 691 classes plus 118 infos.
TEST(ProductionBindingCounts, GmlTypesByArea)
{
    QFile File(qEnvironmentVariable("LUMERIX_SOURCE_DIR") + "/tests/gis/dmvs/GmlAreas.txt");
    // ASSERT ends the test here if the file cannot be opened, so no count below runs.
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    std::map<std::string, std::string> AreaOf;
    std::map<std::string, int> Expected;
    for (const QByteArray& Line : File.readAll().split('\n')) {
        if (Line.isEmpty() || Line.startsWith('#'))
            continue;
        // Each line that is neither blank nor a comment reads as the area name, its expected
        // count, then the names of its types, separated by single spaces.
        const QList<QByteArray> Words = Line.split(' ');
        Expected[Words[0].toStdString()] = Words[1].toInt();
        // emplace returns false for a type already placed in an area, so a type listed twice fails
        // with its name.
        for (qsizetype At = 2; At < Words.size(); ++At)
            EXPECT_TRUE(AreaOf.emplace(Words[At].toStdString(), Words[0].toStdString()).second)
                << Words[At].toStdString();
    }
    std::map<std::string, int> Counted;
    std::map<TTypeKind, int> Kinds;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors()) {
        if (Registered().Namespace(*Type) != kGml)
            continue;
        const auto Area = AreaOf.find(Type->Name);
        // A GML type that is in no area is reported but is still counted in Kinds below.
        if (Area == AreaOf.end())
            ADD_FAILURE() << Type->Name << " is in no area";
        else
            ++Counted[Area->second];
        ++Kinds[Type->Kind];
    }
    EXPECT_EQ(Counted, Expected);
    EXPECT_EQ(Kinds,
        (std::map<TTypeKind, int> {{TTypeKind::Class, 691}, {TTypeKind::Array, 65},
            {TTypeKind::String, 21}, {TTypeKind::SimpleClass, 16}, {TTypeKind::Enumeration, 12},
            {TTypeKind::Double, 2}, {TTypeKind::Variant, 2}}));
}

// Splits the ISO classes by name suffix and base. The groups 109 + 116 + 27 + 108 = 360 equal the
// ISO class registrations (310+45+2+2+1), and the other kinds sum to 77, the ISO infos.
TEST(ProductionBindingCounts, IsoTypesByKind)
{
    int TypeClasses = 0, ElementClasses = 0, CodeLists = 0, PropertyTypes = 0, WithUuidref = 0;
    int FromObject = 0, FromRemotable = 0, FromOther = 0, TypesWithoutMembers = 0;
    std::map<TTypeKind, int> Others;
    int MemberOptions = 0;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors()) {
        if (!IsIso(Registered().Namespace(*Type)))
            continue;
        if (Type->Kind != TTypeKind::Class) {
            ++Others[Type->Kind];
            continue;
        }
        const std::string Name = Type->Name;
        // The name must be strictly longer than the suffix, so a name that is only the suffix does
        // not match.
        const auto EndsWith = [&Name](const std::string& Suffix) {
            return Name.size() > Suffix.size()
                && Name.compare(Name.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
        };
        if (EndsWith("_PropertyType")) {
            ++PropertyTypes;
            // AllMembers includes inherited members, so a property type that inherits uuidref
            // counts too.
            for (const TMemberDescriptor* Member : Type->AllMembers())
                WithUuidref += std::strcmp(Member->Name, "uuidref") == 0 ? 1 : 0;
        } else if (EndsWith("_Type")) {
            ++TypeClasses;
            TypesWithoutMembers += Type->Members.empty() ? 1 : 0;
            if (Type->Base == &xs::Remotable)
                ++FromRemotable;
            else if (std::strcmp(Type->Base->Name, "AbstractObject_Type") == 0)
                ++FromObject;
            else
                ++FromOther;
        } else if (std::strcmp(Type->Base->Name, "CodeListValue_Type") == 0) {
            ++CodeLists;
        } else {
            ++ElementClasses;
        }
    }
    std::set<QString> IsoClasses;
    // The set grows during the same pass, so an option is counted only if its class was registered
    // earlier in the journal.
    for (const TRegistrationCall& Call : TypeCalls()) {
        if (Call.Operation == u"RegisterXSClass" && IsIso(Call.Arguments[0]))
            IsoClasses.insert(Call.Type);
        if (Call.Operation == u"RegisterExternalPropName" && IsoClasses.count(Call.Type) != 0)
            ++MemberOptions;
    }
    EXPECT_EQ(TypeClasses, 109);
    EXPECT_EQ(ElementClasses, 116);
    EXPECT_EQ(CodeLists, 27);
    EXPECT_EQ(PropertyTypes, 108);
    EXPECT_EQ(WithUuidref, 61);
    EXPECT_EQ(FromObject, 55);
    EXPECT_EQ(FromRemotable, 8);
    EXPECT_EQ(FromOther, 46);
    EXPECT_EQ(TypesWithoutMembers, 32);
    EXPECT_EQ(MemberOptions, 211);
    EXPECT_EQ(Others,
        (std::map<TTypeKind, int> {{TTypeKind::Array, 59}, {TTypeKind::Enumeration, 7},
            {TTypeKind::String, 6}, {TTypeKind::Double, 1}, {TTypeKind::Int64, 1},
            {TTypeKind::SimpleClass, 3}}));
}

// Lists every registration whose identifier differs from its wire name, for types, members and
// enumeration values. The expected tables show the suffixes "2", "_" and "_2", as in Boolean_ and
// Boolean_2, which both carry the wire name Boolean.
TEST(ProductionBindingCounts, IdentifiersThatDifferFromWireNames)
{
    std::map<QString, QString> Types;
    std::vector<QStringList> Members;  // class, member, wire name, namespace
    std::vector<QStringList> Values;  // enumeration, value, text
    std::set<QString> Enumerations;
    for (const TTypeDescriptor* Type : r19::TypeDescriptors())
        if (Type->Kind == TTypeKind::Enumeration)
            Enumerations.insert(QString::fromUtf8(Type->Name));
    for (const TRegistrationCall& Call : TypeCalls()) {
        // The third argument holds a wire name only when it differs from the identifier; an empty
        // one is skipped.
        if ((Call.Operation == u"RegisterXSClass" || Call.Operation == u"RegisterXSInfo")
            && !Call.Arguments[2].isEmpty())
            Types[Call.Type] = Call.Arguments[2];
        if (Call.Operation != u"RegisterExternalPropName")
            continue;
        // For an enumeration, the second argument is the value's text itself and is not parsed as
        // an option.
        if (Enumerations.count(Call.Type) != 0) {
            Values.push_back({Call.Type, Call.Arguments[0], Call.Arguments[1]});
            continue;
        }
        const TExternalPropInfo Info = TExternalPropInfo::Parse(Call.Arguments[1]);
        // An empty namespace in the expected table marks a member whose option sets a wire name
        // without a namespace.
        if (!Info.ExtName.isEmpty())
            Members.push_back({Call.Type, Call.Arguments[0], Info.ExtName, Info.Namespace});
    }
    const std::map<QString, QString> ExpectedTypes = {{"direction2", "direction"},
        {"IsDtmk2", "IsDtmk"}, {"DatoveSadyIsDtmk2", "DatoveSadyIsDtmk"}, {"Obsah2", "Obsah"},
        {"Hlaseni2", "Hlaseni"}, {"Record_", "Record"}, {"Integer_", "Integer"},
        {"Boolean_", "Boolean"}, {"AbstractObject2", "AbstractObject"}, {"Measure2", "Measure"},
        {"Angle2", "Angle"}, {"type_", "type"}, {"name_", "name"}, {"Array_", "Array"},
        {"File_", "File"}, {"Boolean_2", "Boolean"}, {"Conversion2", "Conversion"},
        {"TemporalDatum2", "TemporalDatum"}, {"VerticalDatum2", "VerticalDatum"},
        {"ImageDatum2", "ImageDatum"}, {"EngineeringDatum2", "EngineeringDatum"},
        {"GeodeticDatum2", "GeodeticDatum"}, {"DerivedCRSType2", "DerivedCRSType"},
        {"OperationParameter2", "OperationParameter"}, {"Ellipsoid2", "Ellipsoid"},
        {"PrimeMeridian2", "PrimeMeridian"},
        {"SecondDefiningParameter2", "SecondDefiningParameter"},
        {"ParameterValue2", "ParameterValue"}, {"UserDefinedCS2", "UserDefinedCS"},
        {"TimeCS2", "TimeCS"}, {"LinearCS2", "LinearCS"}, {"PolarCS2", "PolarCS"},
        {"SphericalCS2", "SphericalCS"}, {"CartesianCS2", "CartesianCS"},
        {"VerticalCS2", "VerticalCS"}, {"AffineCS2", "AffineCS"},
        {"CylindricalCS2", "CylindricalCS"}, {"EllipsoidalCS2", "EllipsoidalCS"}};
    EXPECT_EQ(Types, ExpectedTypes);

    // Both lists are sorted before comparing, so the order of registration does not matter for
    // members.
    std::sort(Members.begin(), Members.end());
    std::vector<QStringList> ExpectedMembers = {{"AbstractGMLType", "name_", "name", kGml},
        {"DefinitionBaseType", "name_", "name", kGml},
        {"AbstractGeneralConversionType", "name_", "name", kGml},
        {"AbstractGeneralTransformationType", "name_", "name", kGml},
        {"TemporalDatumBaseType", "name_", "name", kGml},
        {"BoundedFeatureType", "name_", "name", kGml}, {"RangeSetType", "File_", "File", kGml},
        {"Record_PropertyType", "Record_", "Record", kGco},
        {"Integer_PropertyType", "Integer_", "Integer", kGco},
        {"Boolean_PropertyType", "Boolean_", "Boolean", kGco},
        {"RecordType_Type", "type_", "type", kXlink}, {"TimeOrdinalEraType", "end_", "end", ""},
        {"TimeEdgeType", "end_", "end", ""}, {"TimePeriodType", "begin_", "begin", ""},
        {"TimePeriodType", "end_", "end", ""}, {"TimeIntervalLengthType", "unit_", "unit", ""},
        {"GridEnvelopeType", "low_", "low", ""}, {"GridEnvelopeType", "high_", "high", ""},
        {"AbstractGriddedSurfaceType", "rows_", "rows", ""},
        {"AbstractRS_ReferenceSystem_Type", "name_", "name", ""},
        {"MD_Keywords_Type", "type_", "type", ""}, {"MD_Medium_Type", "name_", "name", ""},
        {"AbstractMD_Identification_Type", "abstract_", "abstract", ""},
        {"MD_Format_Type", "name_", "name", ""},
        {"MD_ExtendedElementInformation_Type", "name_", "name", ""},
        {"MD_ApplicationSchemaInformation_Type", "name_", "name", ""},
        {"CI_Series_Type", "name_", "name", ""}, {"CI_OnlineResource_Type", "name_", "name", ""},
        {"CI_OnlineResource_Type", "function_", "function", ""}};
    std::sort(ExpectedMembers.begin(), ExpectedMembers.end());
    EXPECT_EQ(Members, ExpectedMembers);

    const std::vector<QStringList> ExpectedValues = {{"direction2", "_", "+"},
        {"direction2", "_2", "-"}, {"SignType", "_", "-"}, {"SignType", "_2", "+"},
        {"AggregationType", "set_", "set"}, {"AggregationType", "array_", "array"},
        {"AggregationType", "record_", "record"}, {"relativePosition", "Contains_", "Contains"},
        {"SequenceRuleEnumeration", "Cantor_diagonal", "Cantor-diagonal"},
        {"IncrementOrder", "_x_y", "+x+y"}, {"IncrementOrder", "_y_x", "+y+x"},
        {"IncrementOrder", "_x_y2", "+x-y"}, {"IncrementOrder", "_x_y3", "-x-y"}};
    // Values are not sorted, so this comparison also fixes the journal order of the enumeration
    // value registrations.
    EXPECT_EQ(Values, ExpectedValues);
}

}  // namespace
