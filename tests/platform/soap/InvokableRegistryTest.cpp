/*
 * Tests TInvokableClassRegistry on local instances. GetActionURI fills the default action template
 * with the operation's name, and without a template joins the namespace and the name with '#'.
 * Re-registering an interface keeps its first namespace, while invoke options from separate calls
 * are combined.
 */
#include "platform/soap/InvokableRegistry.h"

#include <gtest/gtest.h>

namespace {

struct IFirst
{
};
struct ISecond
{
};
struct IUnknown
{
};

TEST(InvokableRegistry, ActionUriPutsTheOperationNameIntoTheDefaultAction)
{
    TInvokableClassRegistry Registry;
    Registry.RegisterInterface(typeid(IFirst), QStringLiteral("IFirst"), QUuid(),
        QStringLiteral("urn:first"), QStringLiteral("utf-8"));
    Registry.RegisterDefaultSOAPAction(typeid(IFirst), QStringLiteral("urn:first#%operationName%"));
    Registry.RegisterInterface(typeid(ISecond), QStringLiteral("ISecond"), QUuid(),
        QStringLiteral("urn:second"), QStringLiteral("UTF-8"));

    EXPECT_EQ(Registry.GetActionURI(typeid(IFirst), QStringLiteral("Version")),
        QStringLiteral("urn:first#Version"));
    // ISecond has no default action, so namespace, '#' and the operation give urn:second#Go.
    EXPECT_EQ(Registry.GetActionURI(typeid(ISecond), QStringLiteral("Go")),
        QStringLiteral("urn:second#Go"));
    // An unregistered interface gives an empty string.
    EXPECT_EQ(Registry.GetActionURI(typeid(IUnknown), QStringLiteral("Go")), QString());
}

TEST(InvokableRegistry, SecondRegistrationChangesNothing)
{
    TInvokableClassRegistry Registry;
    Registry.RegisterInterface(typeid(IFirst), QStringLiteral("IFirst"), QUuid(),
        QStringLiteral("urn:first"), QStringLiteral("utf-8"));
    Registry.RegisterInvokeOptions(typeid(IFirst), ioDocument);
    // Options accumulate, so both ioDocument and ioLiteral end up set.
    Registry.RegisterInvokeOptions(typeid(IFirst), ioLiteral);
    // Ignored: the namespace stays urn:first.
    Registry.RegisterInterface(typeid(IFirst), QStringLiteral("IFirst"), QUuid(),
        QStringLiteral("urn:other"), QStringLiteral("utf-8"));

    const auto Info = Registry.Find(typeid(IFirst));
    ASSERT_TRUE(Info.has_value());
    EXPECT_EQ(Info->Namespace, QStringLiteral("urn:first"));
    EXPECT_EQ(Info->InvokeOptions, ioDocument | ioLiteral);
    EXPECT_FALSE(Registry.Find(typeid(IUnknown)).has_value());
}

}  // namespace
