/*
 * Checks how the two DMVS bindings register themselves with an interface registry and a type
 * registry. Each binding is registered into its own pair of registries, whose journals record
 * every call with a sequence number. The tests compare the merged journals against an ordered step
 * list, per-namespace counts, wire names and array item names. They also check that the types both
 * bindings share are identical copies, that interface metadata is right, and that start-up
 * registration in the process-wide registries is ordered and repeatable, with class lookup by
 * namespace and wire name optionally restricted to a binding's class.
 */
#include "console/soap/ControllerFactory.h"
#include "gis/dmvs/R19VyhotoveniDatovychSad.h"
#include "gis/dmvs/R32ValidaceVstupnichSouboru.h"
#include "gis/dmvs/WebServiceBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace {

// Namespaces that appear in the expected registration arguments below.
const QString kMessages = QStringLiteral("urn:cz:isvs:dmvs:common:schemas:Messages:v1");
const QString kIsMessages = QStringLiteral("urn:cz:isvs:dmvs:isdmvs:schemas:Messages:v1");
const QString kFiles = QStringLiteral("urn:cz:isvs:dmvs:common:schemas:Soubory:v1");
const QString kTypes = QStringLiteral("urn:cz:isvs:dmvs:common:schemas:Types:v1");
const QString kValidation
    = QStringLiteral("urn:cz:isvs:dmvs:isdmvs:schemas:R32ValidaceVstupnichSouboru:v1");
const QString kJvf = QStringLiteral("urn:cz:isvs:dmvs:common:schemas:Jvf:v1");
const QString kR19 = QStringLiteral("urn:cz:isvs:dmvs:isdmvs:schemas:R19VyhotoveniDatovychSad:v1");

// Both journals of a pair of registries in the order of the calls.
std::vector<TRegistrationCall> Calls(
    const TInvokableClassRegistry& Interfaces, const TRemotableTypeRegistry& Types)
{
    // Merges both journals and sorts them by Sequence, restoring the order in which calls were
    // made across the two registries. std::sort is not stable, so this order relies on each call
    // having its own Sequence.
    std::vector<TRegistrationCall> All = Interfaces.Journal();
    const std::vector<TRegistrationCall> More = Types.Journal();
    All.insert(All.end(), More.begin(), More.end());
    std::sort(All.begin(), All.end(), [](const TRegistrationCall& A, const TRegistrationCall& B) {
        return A.Sequence < B.Sequence;
    });
    return All;
}

// A pair of registries of its own, with one binding registered in them.
struct TRegistered
{
    explicit TRegistered(void (*Register)(TInvokableClassRegistry&, TRemotableTypeRegistry&))
    {
        // Registration runs in the constructor. Members are initialised before the body runs, so
        // both registries exist when Register fills them.
        Register(Interfaces, Types);
    }

    TInvokableClassRegistry Interfaces;
    TRemotableTypeRegistry Types;
};

TRegistered& R32()
{
    // A function-local static registers the binding once, on first use, and every test then reads
    // the same journals.
    static TRegistered Registered(&dmvs::r32::RegisterR32ValidaceVstupnichSouboruTypes);
    return Registered;
}

TRegistered& R19()
{
    static TRegistered Registered(&dmvs::r19::RegisterR19VyhotoveniDatovychSadTypes);
    return Registered;
}

const TTypeDescriptor* Named(std::span<const TTypeDescriptor* const> Types, const char* Name)
{
    // Linear search by name; returns nullptr when no descriptor of that name is in the list.
    for (const TTypeDescriptor* Type : Types)
        if (std::strcmp(Type->Name, Name) == 0)
            return Type;
    return nullptr;
}

TRegistrationCall XSClass(const char* Type, const QString& Namespace, const QString& Wire = {})
{
    // Expected RegisterXSClass call. Its arguments are the namespace, the type name and the wire
    // name (empty unless given), followed by the fixed texts "false" and "ocDefault". Sequence is
    // left at 0.
    return {0, QStringLiteral("RegisterXSClass"), QString::fromUtf8(Type),
        {Namespace, QString::fromUtf8(Type), Wire, QStringLiteral("false"),
            QStringLiteral("ocDefault")}};
}

TRegistrationCall XSInfo(const char* Type, const QString& Namespace)
{
    // Expected RegisterXSInfo call, whose third argument is empty.
    return {0, QStringLiteral("RegisterXSInfo"), QString::fromUtf8(Type),
        {Namespace, QString::fromUtf8(Type), QString()}};
}

TRegistrationCall Literal(const char* Type)
{
    // Expected call that marks a type's parameters as literal.
    return {0, QStringLiteral("RegisterSerializeOptions"), QString::fromUtf8(Type),
        {QStringLiteral("xoLiteralParam")}};
}

TRegistrationCall Prop(const char* Type, const char* Member, const char* Text)
{
    // Expected RegisterExternalPropName call for one member of a type, with a text such as
    // [ArrayItemName="Zaznam"].
    return {0, QStringLiteral("RegisterExternalPropName"), QString::fromUtf8(Type),
        {QString::fromUtf8(Member), QString::fromUtf8(Text)}};
}

TEST(ValidationBinding, RegistersTheFortyFourStepsInOrder)
{
    const QString Interface = QStringLiteral("R32ValidaceVstupnichSouboru_v1");
    // The interface setup comes first: the interface itself, its default SOAP action and two
    // invoke options. Types follow, and each Literal and Prop call comes directly after the class
    // it belongs to.
    const std::vector<TRegistrationCall> Expected = {
        {0, QStringLiteral("RegisterInterface"), Interface,
            {QStringLiteral("urn:cz:isvs:dmvs:isdmvs:services:R32ValidaceVstupnichSouboru:v1"),
                QStringLiteral("UTF-8"), QString(),
                QStringLiteral("R32ValidaceVstupnichSouboru-v1")}},
        {0, QStringLiteral("RegisterDefaultSOAPAction"), Interface,
            {QStringLiteral("%operationName%")}},
        {0, QStringLiteral("RegisterInvokeOptions"), Interface, {QStringLiteral("ioDocument")}},
        {0, QStringLiteral("RegisterInvokeOptions"), Interface, {QStringLiteral("ioLiteral")}},
        XSClass("DmvsOdpoved", kMessages),
        XSClass("DmvsZadost", kMessages),
        XSClass("IsDmvsZadost", kIsMessages),
        XSClass("IsDmvsCtiAsynchronniVysledekZadost", kIsMessages),
        XSClass("CtiVysledekValidujJvf", kValidation),
        Literal("CtiVysledekValidujJvf"),
        XSClass("ValidujJvf", kValidation),
        Literal("ValidujJvf"),
        XSInfo("Hlaseni", kMessages),
        XSInfo("Zaznamy", kValidation),
        XSClass("VysledekValidace", kValidation),
        Prop("VysledekValidace", "Zaznamy", R"([ArrayItemName="Zaznam"])"),
        XSInfo("UrovenZaznamuVysledkuValidace", kValidation),
        XSClass("VerzeJvfReference", kJvf),
        XSClass("Soubor", kFiles),
        XSClass("VstupniSoubor", kFiles),
        XSClass("VstupniSouborText", kFiles),
        XSClass("ValidaceJvfVstupniSoubor", kValidation),
        XSClass("VystupniSoubor", kFiles),
        XSClass("VystupniSouborText", kFiles),
        XSClass("ValidujJvfData", kValidation),
        XSClass("ZaznamVysledkuValidace", kValidation),
        XSClass("CtiVysledekValidujJvfOdpovedData", kValidation),
        XSInfo("TypHlaseni", kMessages),
        XSClass("Hlaseni2", kMessages, QStringLiteral("Hlaseni")),
        XSInfo("UUID", kTypes),
        XSClass("DmvsZadostHlavicka", kMessages),
        XSClass("DmvsOdpovedHlavicka", kMessages),
        XSInfo("StavPozadavku", kMessages),
        XSClass("VysledekPozadavku", kMessages),
        Prop("VysledekPozadavku", "Hlaseni", R"([ArrayItemName="Hlaseni"])"),
        XSClass("IsDmvsOdpoved", kIsMessages),
        XSClass("IsDmvsCtiAsynchronniVysledekOdpoved", kIsMessages),
        XSClass("CtiVysledekValidujJvfOdpoved", kValidation),
        Literal("CtiVysledekValidujJvfOdpoved"),
        XSClass("IsDmvsAsynchronniPozadavekOdpoved", kIsMessages),
        XSClass("ValidujJvfOdpoved", kValidation),
        Literal("ValidujJvfOdpoved"),
        XSClass("DmvsCtiAsynchronniVysledekData", kMessages),
        XSClass("DmvsAsynchronniPozadavekOdpovedData", kMessages),
    };
    const std::vector<TRegistrationCall> Made = Calls(R32().Interfaces, R32().Types);
    // Checking the size first keeps the loop from indexing past Made. The trace gives the 1-based
    // step that differs.
    ASSERT_EQ(Made.size(), Expected.size());
    for (size_t Step = 0; Step < Expected.size(); ++Step) {
        SCOPED_TRACE("step " + std::to_string(Step + 1));
        EXPECT_EQ(Made[Step].Operation, Expected[Step].Operation);
        EXPECT_EQ(Made[Step].Type, Expected[Step].Type);
        EXPECT_EQ(Made[Step].Arguments, Expected[Step].Arguments);
    }
}

TEST(ProductionBinding, RegistersItsInterfaceAndDmvsTypesAsCounted)
{
    // Only the first four calls are compared one by one. The rest of this binding is checked by
    // counts and by its item-name calls.
    const std::vector<TRegistrationCall> Made = Calls(R19().Interfaces, R19().Types);
    ASSERT_GE(Made.size(), 4U);
    const QString Interface = QStringLiteral("R19VyhotoveniDatovychSad_v1");
    EXPECT_EQ(Made[0],
        (TRegistrationCall {0, QStringLiteral("RegisterInterface"), Interface,
            {QStringLiteral("urn:cz:isvs:dmvs:isdmvs:services:R19VyhotoveniDatovychSad:v1"),
                QStringLiteral("UTF-8"), QString(),
                QStringLiteral("R19VyhotoveniDatovychSad-v1")}}));
    EXPECT_EQ(Made[1].Arguments, QStringList {QStringLiteral("%operationName%")});
    EXPECT_EQ(Made[2].Arguments, QStringList {QStringLiteral("ioDocument")});
    EXPECT_EQ(Made[3].Arguments, QStringList {QStringLiteral("ioLiteral")});

    // Classes and other types per DMVS namespace.
    const std::map<QString, std::pair<int, int>> Expected = {
        {kR19, {12, 6}},
        {kMessages, {8, 3}},
        {QStringLiteral("urn:cz:isvs:dmvs:common:schemas:VydejDat:v1"), {8, 5}},
        {kFiles, {5, 0}},
        {kIsMessages, {5, 0}},
        {QStringLiteral("urn:cz:isvs:dmvs:isdmvs:schemas:VydejDat:v1"), {4, 1}},
        {QStringLiteral("urn:cz:isvs:dmvs:common:schemas:IsDtmk:v1"), {1, 0}},
        {QStringLiteral("urn:cz:isvs:dmvs:common:schemas:Subjekty:v1"), {1, 0}},
        {kTypes, {0, 1}},
    };
    std::map<QString, std::pair<int, int>> Counted;
    QStringList Literals;
    std::vector<TRegistrationCall> Props;  // of the DMVS classes
    std::set<QString> DmvsClasses;
    for (const TRegistrationCall& Call : Made) {
        // Only DMVS namespaces are counted. DmvsGmlUzemi, registered in the GML namespace, is left
        // out of both the counts and DmvsClasses.
        if (Call.Operation == u"RegisterXSClass"
            && Call.Arguments[0].startsWith(u"urn:cz:isvs:dmvs:")) {
            ++Counted[Call.Arguments[0]].first;
            DmvsClasses.insert(Call.Type);
        }
        if (Call.Operation == u"RegisterXSInfo"
            && Call.Arguments[0].startsWith(u"urn:cz:isvs:dmvs:"))
            ++Counted[Call.Arguments[0]].second;
        if (Call.Operation == u"RegisterSerializeOptions")
            Literals << Call.Type;
        // DmvsClasses grows as the loop runs, so an item-name call is kept only if its class was
        // registered earlier in the journal.
        if (Call.Operation == u"RegisterExternalPropName" && DmvsClasses.count(Call.Type) != 0)
            Props.push_back(Call);
    }
    EXPECT_EQ(Counted, Expected);
    // Sorting makes this comparison independent of registration order.
    Literals.sort();
    EXPECT_EQ(Literals,
        (QStringList {QStringLiteral("CtiVysledekVyhotovNeverejnouDatovouSadu"),
            QStringLiteral("CtiVysledekVyhotovNeverejnouDatovouSaduOdpoved"),
            QStringLiteral("CtiVysledekVyhotovVerejnouDatovouSadu"),
            QStringLiteral("CtiVysledekVyhotovVerejnouDatovouSaduOdpoved"),
            QStringLiteral("VyhotovNeverejnouDatovouSadu"),
            QStringLiteral("VyhotovNeverejnouDatovouSaduOdpoved"),
            QStringLiteral("VyhotovVerejnouDatovouSadu"),
            QStringLiteral("VyhotovVerejnouDatovouSaduOdpoved")}));
    // The item names, each right after its class, in the order of the classes.
    const std::vector<TRegistrationCall> ExpectedProps = {
        Prop("VyhotovNeverejnouDatovouSaduData", "Obsah", R"([ArrayItemName="Obsah"])"),
        Prop("VyhotovNeverejnouDatovouSaduData", "IsDtmk", R"([ArrayItemName="IsDtmk"])"),
        Prop("VysledekPozadavku", "Hlaseni", R"([ArrayItemName="Hlaseni"])"),
        Prop("CtiVysledekVyhotovNeverejnouDatovouSaduOdpovedData", "DatoveSadyIsDtmk",
            R"([ArrayItemName="DatovaSadaIsDtmk"])"),
        Prop("CtiVysledekVyhotovVerejnouDatovouSaduOdpovedData", "DatoveSadyIsDtmk",
            R"([ArrayItemName="DatovaSadaIsDtmk"])"),
        Prop("VyhotovVerejnouDatovouSaduData", "Obsah", R"([ArrayItemName="Obsah"])"),
        Prop("VyhotovVerejnouDatovouSaduData", "IsDtmk", R"([ArrayItemName="IsDtmk"])"),
    };
    EXPECT_EQ(Props, ExpectedProps);
    // Every item-name call, DMVS or not, must directly follow a call on the same type: either its
    // class registration or an earlier item-name call of that class.
    for (size_t At = 0; At + 1 < Made.size(); ++At) {
        if (Made[At + 1].Operation == u"RegisterExternalPropName") {
            EXPECT_EQ(Made[At].Type, Made[At + 1].Type);
        }
    }
}

TEST(ProductionBinding, WireNamesThatDifferFromIdentifiers)
{
    struct TCase
    {
        const TTypeDescriptor* Type;
        const char* Namespace;
        const char* WireName;
    };
    // Several distinct descriptors are registered under a shared wire name; for example, Hlaseni
    // and Hlaseni2 both go out as Hlaseni.
    const TCase Cases[] = {
        {&dmvs::r19::types::Hlaseni2, "urn:cz:isvs:dmvs:common:schemas:Messages:v1", "Hlaseni"},
        {&dmvs::r19::types::Hlaseni, "urn:cz:isvs:dmvs:common:schemas:Messages:v1", "Hlaseni"},
        {&dmvs::r19::types::IsDtmk, "urn:cz:isvs:dmvs:isdmvs:schemas:R19VyhotoveniDatovychSad:v1",
            "IsDtmk"},
        {&dmvs::r19::types::IsDtmk2, "urn:cz:isvs:dmvs:isdmvs:schemas:R19VyhotoveniDatovychSad:v1",
            "IsDtmk"},
        {&dmvs::r19::types::DatoveSadyIsDtmk2,
            "urn:cz:isvs:dmvs:isdmvs:schemas:R19VyhotoveniDatovychSad:v1", "DatoveSadyIsDtmk"},
        {&dmvs::r19::types::Obsah2, "urn:cz:isvs:dmvs:isdmvs:schemas:R19VyhotoveniDatovychSad:v1",
            "Obsah"},
        {&dmvs::r19::types::DmvsGmlUzemi, "http://www.opengis.net/gml/3.2", "DmvsGmlUzemi"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Type->Name);
        const auto Info = R19().Types.Find(*Case.Type);
        ASSERT_TRUE(Info.has_value());
        EXPECT_EQ(Info->Namespace, QString::fromUtf8(Case.Namespace));
        EXPECT_EQ(Info->WireName(), QString::fromUtf8(Case.WireName));
        // Name stays the descriptor's identifier, while WireName gives the name used on the wire.
        EXPECT_EQ(Info->Name, QString::fromUtf8(Case.Type->Name));
    }
    // IsDtmk and IsDtmk2 are one C++ type and two registrations.
    static_assert(std::is_same_v<dmvs::r19::IsDtmk, dmvs::r19::IsDtmk2>);

    struct TItemCase
    {
        TRegistered& Registered;
        const TTypeDescriptor* Type;
        const char* Member;
        const char* ItemName;
    };
    // Item names are looked up per member. Validni has no item name registered and yields an empty
    // one. Every case expects no external name and no namespace.
    const TItemCase Items[] = {
        {R19(), &dmvs::r19::types::VyhotovVerejnouDatovouSaduData, "Obsah", "Obsah"},
        {R19(), &dmvs::r19::types::VyhotovNeverejnouDatovouSaduData, "IsDtmk", "IsDtmk"},
        {R19(), &dmvs::r19::types::CtiVysledekVyhotovVerejnouDatovouSaduOdpovedData,
            "DatoveSadyIsDtmk", "DatovaSadaIsDtmk"},
        {R19(), &dmvs::r19::types::VysledekPozadavku, "Hlaseni", "Hlaseni"},
        {R32(), &dmvs::r32::types::VysledekPozadavku, "Hlaseni", "Hlaseni"},
        {R32(), &dmvs::r32::types::VysledekValidace, "Zaznamy", "Zaznam"},
        {R32(), &dmvs::r32::types::VysledekValidace, "Validni", ""},
    };
    for (const TItemCase& Case : Items) {
        SCOPED_TRACE(std::string(Case.Type->Name) + "." + Case.Member);
        const TExternalPropInfo Prop
            = Case.Registered.Types.GetExternalProp(*Case.Type, QString::fromUtf8(Case.Member));
        EXPECT_EQ(Prop.ArrayItemName, QString::fromUtf8(Case.ItemName));
        EXPECT_TRUE(Prop.ExtName.isEmpty());
        EXPECT_TRUE(Prop.Namespace.isEmpty());
    }
}

TEST(Bindings, ShareExactlyTheCommonTypesAsIdenticalCopies)
{
    // The exact list of types that both bindings define under the same name. A type added to one
    // binding under a name the other already uses breaks this test until it is listed here.
    const std::set<std::string> Common = {"DmvsZadost", "DmvsOdpoved", "IsDmvsZadost",
        "IsDmvsOdpoved", "IsDmvsCtiAsynchronniVysledekZadost",
        "IsDmvsCtiAsynchronniVysledekOdpoved", "IsDmvsAsynchronniPozadavekOdpoved",
        "DmvsZadostHlavicka", "DmvsOdpovedHlavicka", "VysledekPozadavku", "Hlaseni2",
        "DmvsCtiAsynchronniVysledekData", "DmvsAsynchronniPozadavekOdpovedData", "Soubor",
        "VstupniSoubor", "VstupniSouborText", "VystupniSoubor", "VystupniSouborText", "Hlaseni",
        "StavPozadavku", "TypHlaseni", "UUID"};
    std::set<std::string> Shared;
    // Each r32 descriptor that has a same-named r19 descriptor is a shared type and must match
    // that copy field by field.
    for (const TTypeDescriptor* Own : dmvs::r32::TypeDescriptors()) {
        const TTypeDescriptor* Copy = Named(dmvs::r19::TypeDescriptors(), Own->Name);
        if (Copy == nullptr)
            continue;
        SCOPED_TRACE(Own->Name);
        Shared.insert(Own->Name);
        // The copies are separate descriptor objects, not one object used by both.
        EXPECT_NE(Own, Copy);
        EXPECT_EQ(Own->Kind, Copy->Kind);
        // A missing base or item type compares as an empty name.
        EXPECT_STREQ(Own->Base ? Own->Base->Name : "", Copy->Base ? Copy->Base->Name : "");
        EXPECT_STREQ(Own->Item ? Own->Item->Name : "", Copy->Item ? Copy->Item->Name : "");
        // Equal member counts are asserted before members are compared by index.
        ASSERT_EQ(Own->Members.size(), Copy->Members.size());
        for (size_t At = 0; At < Own->Members.size(); ++At) {
            EXPECT_STREQ(Own->Members[At].Name, Copy->Members[At].Name);
            EXPECT_EQ(Own->Members[At].Flags, Copy->Members[At].Flags);
            EXPECT_STREQ(Own->Members[At].Type->Name, Copy->Members[At].Type->Name);
        }
        // The four-iterator form of std::equal also fails when the value lists differ in length.
        EXPECT_TRUE(std::equal(Own->Values.begin(), Own->Values.end(), Copy->Values.begin(),
            Copy->Values.end(),
            [](const char* A, const char* B) { return std::strcmp(A, B) == 0; }));
        // The same namespace, names and member texts on both sides.
        const auto OwnInfo = R32().Types.Find(*Own);
        const auto CopyInfo = R19().Types.Find(*Copy);
        ASSERT_TRUE(OwnInfo && CopyInfo);
        EXPECT_EQ(OwnInfo->Namespace, CopyInfo->Namespace);
        EXPECT_EQ(OwnInfo->Name, CopyInfo->Name);
        EXPECT_EQ(OwnInfo->ExternalName, CopyInfo->ExternalName);
        EXPECT_EQ(OwnInfo->ExternalProps.keys(), CopyInfo->ExternalProps.keys());
    }
    EXPECT_EQ(Shared, Common);
}

TEST(Bindings, ValidationBindingCountsAndMemberForms)
{
    // Kinds counts descriptors by kind, FlagSets counts members by their exact flag value, Owners
    // counts descriptors that own objects, and ValueTypes counts members by the kind of their
    // type.
    std::map<TTypeKind, int> Kinds;
    std::map<int, int> FlagSets;
    int Optional = 0;
    int Owners = 0;
    std::map<std::string, int> ValueTypes;
    for (const TTypeDescriptor* Type : dmvs::r32::TypeDescriptors()) {
        ++Kinds[Type->Kind];
        Owners += Type->OwnsObjects() ? 1 : 0;
        for (const TMemberDescriptor& Member : Type->Members) {
            ++FlagSets[Member.Flags];
            Optional += (Member.Flags & mfOptional) != 0 ? 1 : 0;
            // The kinds are folded into five groups: SimpleClass counts as object, Bytes as array
            // and Boolean as enumeration.
            switch (Member.Type->Kind) {
            case TTypeKind::Class:
            case TTypeKind::SimpleClass:
                ++ValueTypes["object"];
                break;
            case TTypeKind::String:
                ++ValueTypes["text"];
                break;
            case TTypeKind::Array:
            case TTypeKind::Bytes:
                ++ValueTypes["array"];
                break;
            case TTypeKind::Enumeration:
            case TTypeKind::Boolean:
                ++ValueTypes["enumeration"];
                break;
            case TTypeKind::Int64:
                ++ValueTypes["int64"];
                break;
            default:
                ++ValueTypes["other"];
            }
        }
    }
    // 34 descriptors in all. The 28 classes match the 28 RegisterXSClass calls below, and the
    // other six match the six RegisterXSInfo calls.
    EXPECT_EQ(Kinds,
        (std::map<TTypeKind, int> {{TTypeKind::Class, 28}, {TTypeKind::Array, 2},
            {TTypeKind::Enumeration, 3}, {TTypeKind::String, 1}}));
    // 41 members in all, the same total as ValueTypes; no member is both optional and an
    // attribute.
    EXPECT_EQ(FlagSets, (std::map<int, int> {{0, 26}, {mfOptional, 12}, {mfAttribute, 3}}));
    EXPECT_EQ(Optional, 12);
    EXPECT_EQ(Owners, 11);
    EXPECT_EQ(ValueTypes,
        (std::map<std::string, int> {
            {"object", 10}, {"text", 19}, {"array", 3}, {"enumeration", 4}, {"int64", 5}}));

    std::map<QString, int> Operations;
    for (const TRegistrationCall& Call : Calls(R32().Interfaces, R32().Types))
        ++Operations[Call.Operation];
    // The operation counts add up to the 44 steps of the ordered list in the validation test
    // above.
    EXPECT_EQ(Operations,
        (std::map<QString, int> {{QStringLiteral("RegisterInterface"), 1},
            {QStringLiteral("RegisterDefaultSOAPAction"), 1},
            {QStringLiteral("RegisterInvokeOptions"), 2}, {QStringLiteral("RegisterXSClass"), 28},
            {QStringLiteral("RegisterXSInfo"), 6}, {QStringLiteral("RegisterExternalPropName"), 2},
            {QStringLiteral("RegisterSerializeOptions"), 4}}));
}

TEST(Bindings, InterfacesCarryTheirIdentifiersAndOperations)
{
    // Interfaces are looked up by their C++ type.
    const auto Info = R32().Interfaces.Find(typeid(dmvs::r32::R32ValidaceVstupnichSouboru_v1));
    ASSERT_TRUE(Info.has_value());
    EXPECT_EQ(Info->Guid, QUuid::fromString(u"{69B4C688-1166-6C75-622E-C0948A95F7EB}"));
    // The wire name differs from the type name only in its last separator.
    EXPECT_EQ(Info->WireName(), QStringLiteral("R32ValidaceVstupnichSouboru-v1"));
    EXPECT_EQ(Info->InvokeOptions, ioDocument | ioLiteral);
    ASSERT_NE(Info->Descriptor, nullptr);
    // Operations are indexed in declaration order. Index 1 is the result query, with its parameter
    // name and its parameter and result descriptors.
    ASSERT_EQ(Info->Descriptor->Operations.size(), 2U);
    EXPECT_STREQ(Info->Descriptor->Operations[1].Name, "ctiVysledekValidujJvf");
    EXPECT_STREQ(Info->Descriptor->Operations[1].ParameterName, "Parametry");
    EXPECT_EQ(Info->Descriptor->Operations[1].Parameter, &dmvs::r32::types::CtiVysledekValidujJvf);
    EXPECT_EQ(
        Info->Descriptor->Operations[1].Result, &dmvs::r32::types::CtiVysledekValidujJvfOdpoved);
    // With the default SOAP action %operationName%, an operation's action URI is its own name.
    EXPECT_EQ(R32().Interfaces.GetActionURI(
                  typeid(dmvs::r32::R32ValidaceVstupnichSouboru_v1), QStringLiteral("validujJvf")),
        QStringLiteral("validujJvf"));

    const auto Production = R19().Interfaces.Find(typeid(dmvs::r19::R19VyhotoveniDatovychSad_v1));
    ASSERT_TRUE(Production.has_value());
    EXPECT_EQ(Production->Guid, QUuid::fromString(u"{2D6D7CA5-D1A4-23F0-2B89-A2C706DF72A8}"));
    ASSERT_EQ(Production->Descriptor->Operations.size(), 4U);
    EXPECT_STREQ(Production->Descriptor->Operations[2].Name, "vyhotovNeverejnouDatovouSadu");
    EXPECT_EQ(Production->Descriptor->Operations[2].Result,
        &dmvs::r19::types::VyhotovNeverejnouDatovouSaduOdpoved);
}

// The process's registries: the start-up registration runs here and nowhere else in this program.
TEST(StartUp, RegistersServerInterfaceThenValidationThenProductionOnce)
{
    // The first call registers all three interfaces. The repeated and individual registration
    // calls after the snapshot must add nothing to either journal.
    RegisterWebServiceBindings();
    const std::vector<TRegistrationCall> First = Calls(InvRegistry(), RemTypeRegistry());
    RegisterWebServiceBindings();
    RegisterR32ValidaceVstupnichSouboru();
    RegisterR19VyhotoveniDatovychSad();
    EXPECT_EQ(Calls(InvRegistry(), RemTypeRegistry()), First);

    QStringList Interfaces;
    for (const TRegistrationCall& Call : First)
        if (Call.Operation == u"RegisterInterface")
            Interfaces << Call.Type;
    // Interfaces are registered in a fixed order: the server interface, then validation, then
    // production.
    EXPECT_EQ(Interfaces,
        (QStringList {QStringLiteral("LumerixController"),
            QStringLiteral("R32ValidaceVstupnichSouboru_v1"),
            QStringLiteral("R19VyhotoveniDatovychSad_v1")}));
    // The validation binding's 44 calls form one block before the production binding's first.
    const auto StartOf = [&First](const char* Interface) {
        // Returns First.end() when the interface was never registered.
        return std::find_if(First.begin(), First.end(), [Interface](const TRegistrationCall& Call) {
            return Call.Operation == u"RegisterInterface"
                && Call.Type == QLatin1StringView(Interface);
        });
    };
    // Subtracting the iterators gives the number of calls from one RegisterInterface call to the
    // next. A result of 44 means the validation binding's calls fill that span with nothing
    // interleaved.
    EXPECT_EQ(
        StartOf("R19VyhotoveniDatovychSad_v1") - StartOf("R32ValidaceVstupnichSouboru_v1"), 44);

    // A shared name yields the validation binding's class; a lookup restricted to the production
    // binding's class yields that one. Either class gives the same namespace and wire name.
    for (const TTypeDescriptor* Own : dmvs::r32::TypeDescriptors()) {
        const TTypeDescriptor* Copy = Named(dmvs::r19::TypeDescriptors(), Own->Name);
        // Non-class shared types are skipped, because only classes are looked up with FindClass.
        if (Copy == nullptr || !Own->IsClass())
            continue;
        SCOPED_TRACE(Own->Name);
        const auto OwnInfo = RemTypeRegistry().Find(*Own);
        const auto CopyInfo = RemTypeRegistry().Find(*Copy);
        ASSERT_TRUE(OwnInfo && CopyInfo);
        EXPECT_EQ(OwnInfo->Namespace, CopyInfo->Namespace);
        EXPECT_EQ(OwnInfo->WireName(), CopyInfo->WireName());
        // Unrestricted, a shared namespace and wire name resolve to the validation binding's
        // class. Restricted to the production copy, they resolve to that copy.
        EXPECT_EQ(RemTypeRegistry().FindClass(OwnInfo->Namespace, OwnInfo->WireName())->Type, Own);
        EXPECT_EQ(
            RemTypeRegistry().FindClass(OwnInfo->Namespace, OwnInfo->WireName(), Copy)->Type, Copy);
    }
    // "Hlaseni" names an array and a class in one namespace: only the class is found.
    EXPECT_EQ(RemTypeRegistry().FindClass(kMessages, QStringLiteral("Hlaseni"))->Type,
        &dmvs::r32::types::Hlaseni2);
    // The restriction picks the production binding's class with the same namespace and name.
    EXPECT_EQ(RemTypeRegistry()
                  .FindClass(kMessages, QStringLiteral("Hlaseni"), &dmvs::r19::types::Hlaseni2)
                  ->Type,
        &dmvs::r19::types::Hlaseni2);
    // A descendant restriction reaches derived classes of the production binding.
    EXPECT_EQ(RemTypeRegistry()
                  .FindClass(kR19, QStringLiteral("VyhotovVerejnouDatovouSadu"),
                      &dmvs::r19::types::DmvsZadost)
                  ->Type,
        &dmvs::r19::types::VyhotovVerejnouDatovouSadu);
    // Restricted to the validation binding's DmvsZadost, no class is found, because the production
    // request class descends only from the production copy.
    EXPECT_FALSE(RemTypeRegistry()
                     .FindClass(kR19, QStringLiteral("VyhotovVerejnouDatovouSadu"),
                         &dmvs::r32::types::DmvsZadost)
                     .has_value());
}

}  // namespace
