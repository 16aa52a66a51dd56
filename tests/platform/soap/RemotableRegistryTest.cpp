/*
 * Tests TRemotableTypeRegistry and TExternalPropInfo. The descriptors chain TDerived to TBase to
 * xs::Remotable, and each class has a Make<T> factory. kNames and kNames2 are string arrays told
 * apart only by descriptor, and kSign is an enumeration with two value texts. The tests cover
 * finding a class by namespace and wire name, optionally among an ancestor's descendants, and
 * finding by descriptor. They also cover first registration wins with every call journaled,
 * external names of enumeration values, and parsing of bracketed property options.
 */
#include "platform/soap/RemotableRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TBase : public TRemotable
{
};
class TDerived : public TBase
{
};
class TOther : public TRemotable
{
};

// The factory sits in each class descriptor, so an object can be created from whatever type a
// lookup finds.
template <class T> std::unique_ptr<TRemotable> Make()
{
    return std::make_unique<T>();
}

// The third field is the parent and the last the factory; array descriptors put their item type
// fourth.
const TTypeDescriptor kBase {
    "TBase", TTypeKind::Class, &xs::Remotable, nullptr, {}, {}, &Make<TBase>};
const TTypeDescriptor kDerived {
    "TDerived", TTypeKind::Class, &kBase, nullptr, {}, {}, &Make<TDerived>};
const TTypeDescriptor kOther {
    "TOther", TTypeKind::Class, &xs::Remotable, nullptr, {}, {}, &Make<TOther>};
// Two arrays of one C++ type, told apart by their descriptors only.
const TTypeDescriptor kNames {"Names", TTypeKind::Array, nullptr, &xs::String};
const TTypeDescriptor kNames2 {"Names2", TTypeKind::Array, nullptr, &xs::String};
const char* const kSignValues[] = {"_", "_2"};
const TTypeDescriptor kSign {"Sign", TTypeKind::Enumeration, nullptr, nullptr, {}, kSignValues};

TEST(RemotableRegistry, FindsTheFirstClassOfAWireNameAmongDescendants)
{
    TRemotableTypeRegistry Registry;
    const QString Ns = QStringLiteral("urn:a");
    // Two classes share the wire name Item, and TOther is registered first.
    Registry.RegisterXSClass(kOther, Ns, QStringLiteral("TOther"), QStringLiteral("Item"));
    Registry.RegisterXSClass(kBase, Ns, QStringLiteral("TBase"));
    Registry.RegisterXSClass(kDerived, Ns, QStringLiteral("TDerived"), QStringLiteral("Item"));
    Registry.RegisterXSInfo(kNames, Ns, QStringLiteral("Names"), QStringLiteral("Other"));

    // Without an ancestor, the first registered Item wins: TOther.
    EXPECT_EQ(Registry.FindClass(Ns, QStringLiteral("Item"))->Type, &kOther);
    // TOther does not descend from TBase, so TDerived is found.
    EXPECT_EQ(Registry.FindClass(Ns, QStringLiteral("Item"), &kBase)->Type, &kDerived);
    // A class counts among its own descendants.
    EXPECT_EQ(Registry.FindClass(Ns, QStringLiteral("Item"), &kDerived)->Type, &kDerived);
    // No class descends from the array kNames, so nothing is found.
    EXPECT_FALSE(Registry.FindClass(Ns, QStringLiteral("Item"), &kNames).has_value());
    EXPECT_FALSE(Registry.FindClass(QStringLiteral("urn:b"), QStringLiteral("Item")).has_value());
    // A class is found by its wire name only, and a type that is no class never.
    EXPECT_FALSE(Registry.FindClass(Ns, QStringLiteral("TOther")).has_value());
    // "Other" is the wire name of kNames, which is not a class.
    EXPECT_FALSE(Registry.FindClass(Ns, QStringLiteral("Other")).has_value());

    const auto Found = Registry.FindClass(Ns, QStringLiteral("Item"), &kBase);
    // Create calls the descriptor's factory, which here makes a TDerived.
    const std::unique_ptr<TRemotable> Object = Found->Type->Create();
    EXPECT_NE(dynamic_cast<TDerived*>(Object.get()), nullptr);
}

TEST(RemotableRegistry, TellsTypesOfOneCppTypeApartByDescriptor)
{
    TRemotableTypeRegistry Registry;
    Registry.RegisterXSInfo(kNames, QStringLiteral("urn:a"), QStringLiteral("Names"));
    Registry.RegisterXSInfo(
        kNames2, QStringLiteral("urn:a"), QStringLiteral("Names2"), QStringLiteral("Names"));

    EXPECT_EQ(Registry.Find(kNames)->Name, QStringLiteral("Names"));
    EXPECT_EQ(Registry.Find(kNames2)->Name, QStringLiteral("Names2"));
    // Name is the registered name; WireName gives the fourth argument given at registration.
    EXPECT_EQ(Registry.Find(kNames2)->WireName(), QStringLiteral("Names"));
    EXPECT_FALSE(Registry.Find(kBase).has_value());
}

TEST(RemotableRegistry, KeepsTheFirstRegistrationAndJournalsEveryCall)
{
    TRemotableTypeRegistry Registry;
    Registry.RegisterXSClass(kBase, QStringLiteral("urn:a"), QStringLiteral("TBase"));
    // Ignored: the namespace stays urn:a.
    Registry.RegisterXSClass(kBase, QStringLiteral("urn:b"), QStringLiteral("Base"));
    Registry.RegisterExternalPropName(
        kBase, QStringLiteral("Rows"), QStringLiteral("[ExtName=\"rows\"]"));
    // Ignored as well: Rows keeps the external name "rows".
    Registry.RegisterExternalPropName(
        kBase, QStringLiteral("Rows"), QStringLiteral("[ExtName=\"r\"]"));
    Registry.RegisterSerializeOptions(kBase, xoLiteralParam);
    // Calls for a type that is not registered change nothing.
    Registry.RegisterExternalPropName(kOther, QStringLiteral("A"), QStringLiteral("B"));

    const auto Info = Registry.Find(kBase);
    ASSERT_TRUE(Info.has_value());
    EXPECT_EQ(Info->Namespace, QStringLiteral("urn:a"));
    EXPECT_EQ(Info->SerializeOptions, xoLiteralParam);
    EXPECT_EQ(Registry.GetExternalPropName(kBase, QStringLiteral("Rows")), QStringLiteral("rows"));
    // A property with no external name maps to its own name.
    EXPECT_EQ(Registry.GetExternalPropName(kBase, QStringLiteral("Cols")), QStringLiteral("Cols"));
    EXPECT_FALSE(Registry.Find(kOther).has_value());

    const std::vector<TRegistrationCall> Journal = Registry.Journal();
    // Six calls were made, counting those ignored and the one for the unregistered kOther, and
    // each one is journaled.
    ASSERT_EQ(Journal.size(), 6U);
    // The ignored second RegisterXSClass is still journaled, with its arguments as texts.
    EXPECT_EQ(Journal[1],
        (TRegistrationCall {0, QStringLiteral("RegisterXSClass"), QStringLiteral("TBase"),
            {QStringLiteral("urn:b"), QStringLiteral("Base"), QString(), QStringLiteral("false"),
                QStringLiteral("ocDefault")}}));
    // Sequence numbers strictly increase in journal order.
    for (size_t At = 1; At < Journal.size(); ++At)
        EXPECT_LT(Journal[At - 1].Sequence, Journal[At].Sequence);
}

TEST(RemotableRegistry, EnumerationValueTextsStandAsTheyAre)
{
    TRemotableTypeRegistry Registry;
    Registry.RegisterXSInfo(kSign, QStringLiteral("urn:a"), QStringLiteral("Sign"));
    Registry.RegisterExternalPropName(kSign, QStringLiteral("_"), QStringLiteral("-"));
    // Texts for enumeration values are kept as they stand; "[+]" is not read as bracketed options.
    Registry.RegisterExternalPropName(kSign, QStringLiteral("_2"), QStringLiteral("[+]"));

    EXPECT_EQ(Registry.GetExternalPropName(kSign, QStringLiteral("_")), QStringLiteral("-"));
    EXPECT_EQ(Registry.GetExternalPropName(kSign, QStringLiteral("_2")), QStringLiteral("[+]"));
}

TEST(ExternalPropInfo, ParsesTheBracketedOptions)
{
    struct TCase
    {
        const char* Text;
        const char* Namespace;
        const char* ExtName;
        const char* ArrayItemName;
    };
    // Options come in any order, separated by ", ", and a quoted value may hold commas and '='.
    // Text without brackets is the external name itself, and "[]" leaves all three fields empty.
    const TCase Cases[] = {
        {R"([ArrayItemName="Row", ExtName="rows"])", "", "rows", "Row"},
        {R"([Namespace="http://www.opengis.net/gml/3.2", ExtName="name"])",
            "http://www.opengis.net/gml/3.2", "name", ""},
        {R"([ArrayItemName="Zaznam"])", "", "", "Zaznam"},
        {R"([ExtName="a, b=c"])", "", "a, b=c", ""},
        {"plain", "", "plain", ""},
        {"[]", "", "", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TExternalPropInfo Info = TExternalPropInfo::Parse(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Info.Namespace, QString::fromUtf8(Case.Namespace));
        EXPECT_EQ(Info.ExtName, QString::fromUtf8(Case.ExtName));
        EXPECT_EQ(Info.ArrayItemName, QString::fromUtf8(Case.ArrayItemName));
    }
}

TEST(ExternalPropInfo, RejectsMalformedTexts)
{
    // The cases are: no closing bracket, an unquoted value, an unclosed quote, an unknown key, and
    // two options with no comma between them.
    const char* const Cases[] = {
        R"([ExtName="rows")",
        R"([ExtName=rows])",
        R"([ExtName="rows])",
        R"([Name="rows"])",
        R"([ExtName="a" ArrayItemName="b"])",
    };
    TRemotableTypeRegistry Registry;
    Registry.RegisterXSClass(kBase, QStringLiteral("urn:a"), QStringLiteral("TBase"));
    for (const char* Case : Cases) {
        SCOPED_TRACE(Case);
        EXPECT_THROW(TExternalPropInfo::Parse(QString::fromUtf8(Case)), ERemotableRegistryError);
        // Registration rejects the same texts with the same exception.
        EXPECT_THROW(Registry.RegisterExternalPropName(
                         kBase, QStringLiteral("Rows"), QString::fromUtf8(Case)),
            ERemotableRegistryError);
    }
    // No failed registration left an entry behind.
    EXPECT_TRUE(Registry.Find(kBase)->ExternalProps.isEmpty());
}

}  // namespace
