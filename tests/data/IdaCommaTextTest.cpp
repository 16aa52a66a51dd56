/*
 * Tests the conversion between a string list and its comma text. Items holding blanks or commas
 * are quoted, and quotes inside them are doubled. It also tests the name=value lookups on such
 * lists.
 */
#include "data/IdaCommaText.h"

#include "tests/foundation/TestHelpers.h"

#include <gtest/gtest.h>

TEST(IdaCommaText, ReadsAndWritesTheCommaForm)
{
    struct TCase
    {
        const char* Text;
        QStringList List;
        const char* Written;  // the list written back; nullptr when it is Text
    };
    // Unquoted blanks split items like commas and are trimmed. A trailing comma adds an empty
    // item, but a trailing blank does not. An unclosed quote runs to the end and is closed when
    // written, and a line break inside quotes is kept.
    const TCase Cases[] = {
        {"", {}, nullptr},
        {"a,b", {"a", "b"}, nullptr},
        {" a , b ", {"a", "b"}, "a,b"},
        {"a b", {"a", "b"}, "a,b"},
        {"\"a b\",c", {"a b", "c"}, nullptr},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}, nullptr},
        {"a,,b", {"a", "", "b"}, nullptr},
        {",a", {"", "a"}, nullptr},
        {"a,", {"a", ""}, nullptr},
        {"a, ", {"a"}, "a"},
        {"\"\"", {""}, nullptr},
        {"\"open,end", {"open,end"}, "\"open,end\""},
        {"\"a\"b", {"a", "b"}, "a,b"},
        {"\"line\nbreak\"", {"line\nbreak"}, nullptr},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(CommaTextToList(QString::fromUtf8(Case.Text)), Case.List);
        EXPECT_EQ(ListToCommaText(Case.List),
            QString::fromUtf8(Case.Written ? Case.Written : Case.Text));
    }
}

TEST(IdaCommaText, NameValueEntries)
{
    // Names match in any letter case, Czech letters included, and an entry without '=' has no
    // name. SetListValue writes the name as given, appends a missing name, keeps everything after
    // the first '=' as the value, and removes the entry when the value is empty.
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
