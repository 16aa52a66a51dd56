#include "platform/soap/RemotableRegistry.h"

#include <gtest/gtest.h>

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
enum TColour { clRed, clGreen };

TEST(RemotableRegistry, FindsTheFirstClassOfAWireNameAmongDescendants)
{
    TRemotableTypeRegistry Registry;
    Registry.RegisterXSClass(RemotableClass<TOther>(), QStringLiteral("urn:a"),
        QStringLiteral("TOther"), QStringLiteral("Item"));
    Registry.RegisterXSClass(
        RemotableClass<TBase>(), QStringLiteral("urn:a"), QStringLiteral("TBase"));
    Registry.RegisterXSClass(RemotableClass<TDerived, TBase>(), QStringLiteral("urn:a"),
        QStringLiteral("TDerived"), QStringLiteral("Item"));

    EXPECT_EQ(Registry.FindClass(QStringLiteral("urn:a"), QStringLiteral("Item"))->Type,
        std::type_index(typeid(TOther)));
    EXPECT_EQ(Registry
                  .FindClass(QStringLiteral("urn:a"), QStringLiteral("Item"),
                      std::type_index(typeid(TBase)))
                  ->Type,
        std::type_index(typeid(TDerived)));
    EXPECT_FALSE(Registry.FindClass(QStringLiteral("urn:b"), QStringLiteral("Item")).has_value());
    EXPECT_FALSE(Registry.FindClass(QStringLiteral("urn:a"), QStringLiteral("TOther")).has_value());

    const auto Derived = Registry.FindClass(
        QStringLiteral("urn:a"), QStringLiteral("Item"), std::type_index(typeid(TDerived)));
    ASSERT_TRUE(Derived.has_value());
    EXPECT_NE(dynamic_cast<TDerived*>(Derived->Create().get()), nullptr);
}

TEST(RemotableRegistry, KeepsTheFirstRegistrationAndItsWireTexts)
{
    TRemotableTypeRegistry Registry;
    Registry.RegisterXSInfo(typeid(TColour), QStringLiteral("urn:a"), QStringLiteral("TColour"));
    Registry.RegisterXSInfo(typeid(TColour), QStringLiteral("urn:b"), QStringLiteral("Colour"));
    Registry.RegisterExternalPropName(
        typeid(TColour), QStringLiteral("clRed"), QStringLiteral("red"));
    Registry.RegisterSerializeOptions(typeid(TColour), xoLiteralParam);

    const auto Info = Registry.Find(typeid(TColour));
    ASSERT_TRUE(Info.has_value());
    EXPECT_EQ(Info->Namespace, QStringLiteral("urn:a"));
    EXPECT_EQ(Info->WireName(), QStringLiteral("TColour"));
    EXPECT_EQ(Info->SerializeOptions, xoLiteralParam);
    EXPECT_EQ(Registry.GetExternalPropName(typeid(TColour), QStringLiteral("clRed")),
        QStringLiteral("red"));
    EXPECT_EQ(Registry.GetExternalPropName(typeid(TColour), QStringLiteral("clGreen")),
        QStringLiteral("clGreen"));
}

}  // namespace
