/*
 * Exercises the name=value list helpers. Lookups ignore letter case, non-ASCII letters included,
 * and entries without '=' never match. Setting an existing name rewrites that entry in place under
 * the new spelling. A new name is appended, and an empty value removes the entry.
 */
#include "data/IdaNameValues.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(IdaNameValues, EntriesKeepTheirOrder)
{
    QStringList List = {"Counter=5", "noname", "Čas=1"};
    EXPECT_EQ(ListValue(List, QStringLiteral("counter")), QStringLiteral("5"));
    EXPECT_EQ(ListValue(List, QStringLiteral("ČAS")), QStringLiteral("1"));
    EXPECT_EQ(ListIndexOfName(List, QStringLiteral("noname")), -1);
    SetListValue(List, QStringLiteral("COUNTER"), QStringLiteral("6"));
    SetListValue(List, QStringLiteral("New"), QStringLiteral("a=b"));
    SetListValue(List, QStringLiteral("čas"), QString());
    SetListValue(List, QStringLiteral("Missing"), QString());
    EXPECT_EQ(List, (QStringList {"COUNTER=6", "noname", "New=a=b"}));
    EXPECT_EQ(ListValue(List, QStringLiteral("new")), QStringLiteral("a=b"));
}
