/*
 * Exercises TXmlNode through its IXmlNode interface: how child and attribute names are matched,
 * how children are found or created, how child nodes are shared and cleared, how the typed writers
 * and readers turn values into text and back, and how Duplicate copies a node. Each test builds a
 * fresh root with Node, writes children or attributes, then reads them back. TLogCapture collects
 * the error lines so that tests can check that refused calls report themselves and that quiet
 * misses do not.
 */
#include "foundation/XmlNode.h"

#include "foundation/TextForms.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Gives a new childless root named "r" by default; that name is the element tag in the SaveToXml
// text checked below.
std::shared_ptr<IXmlNode> Node(const char* Name = "r")
{
    return TXmlNode::Create(QString::fromUtf8(Name));
}

}  // namespace

// Find uses case rules that fold every letter, so "Č" finds "č". NameCount and Delete fold only
// A-Z, so the same name counts zero there and nothing is deleted.
TEST(XmlNode, NameComparisons)
{
    const std::shared_ptr<IXmlNode> Root = Node();
    Root->Write(QStringLiteral("PORT"), 1);
    Root->Write(QStringLiteral("č"), 2);
    Root->Write(QStringLiteral("Chata"), 3);
    EXPECT_NE(Root->Find(QStringLiteral("Port")), nullptr);
    EXPECT_EQ(Root->NameCount(QStringLiteral("Port")), 1);
    EXPECT_NE(Root->Find(QStringLiteral("Č")), nullptr);  // Czech rules: any letter's case
    EXPECT_EQ(Root->NameCount(QStringLiteral("Č")), 0);  // A-Z only
    EXPECT_FALSE(Root->Delete(QStringLiteral("Č")));
    EXPECT_NE(Root->Find(QStringLiteral("CHATA")), nullptr);
    // Accents are not folded: "c" matches neither "č" nor "Chata".
    EXPECT_EQ(Root->Find(QStringLiteral("c")), nullptr);
    EXPECT_TRUE(Root->Delete(QStringLiteral("port")));
    // Deleting "PORT" leaves the other two children in their order of writing, so "č" moves to
    // index 0.
    EXPECT_EQ(Root->GetChildCount(), 2);
    EXPECT_EQ(Root->GetChildNodes(0)->GetName(), QStringLiteral("č"));
}

TEST(XmlNode, WriteFindGetNodeAndRefusedNames)
{
    TLogCapture Log;
    const std::shared_ptr<IXmlNode> Root = Node();
    // Write always appends, even when the name already exists; Find's second argument then picks
    // among same-named children by their order.
    const std::shared_ptr<IXmlNode> First = Root->Write(QStringLiteral("a"), 1);
    const std::shared_ptr<IXmlNode> Second = Root->Write(QStringLiteral("a"), 2);
    EXPECT_EQ(Root->Find(QStringLiteral("a"), 0), First);
    EXPECT_EQ(Root->Find(QStringLiteral("a"), 1), Second);
    EXPECT_EQ(Root->Find(QStringLiteral("a"), 2), nullptr);
    EXPECT_EQ(Root->Find(QStringLiteral("a"), -1), nullptr);
    // With two children, index 2 is out of range and gives nullptr, as -1 does.
    EXPECT_EQ(Root->GetChildNodes(2), nullptr);
    EXPECT_EQ(Root->GetChildNodes(-1), nullptr);
    // Out-of-range indexes are ordinary misses and log nothing.
    EXPECT_TRUE(Log.Take().isEmpty());

    // A backslash in a name is refused with nullptr and an error line, whether the call is Write,
    // WriteStr, Find or GetNode.
    EXPECT_EQ(Root->Write(QStringLiteral("a\\b"), 1), nullptr);
    EXPECT_EQ(Root->WriteStr(QStringLiteral("a\\b"), QStringLiteral("x"), {}, {}, xc3to4), nullptr);
    EXPECT_EQ(Root->Find(QStringLiteral("a\\b")), nullptr);
    EXPECT_EQ(Root->GetNode(QStringLiteral("a\\b"), 0), nullptr);
    EXPECT_EQ(Root->GetNode(QStringLiteral("a"), -1), nullptr);
    // Five calls give four lines: GetNode's refusal of a bad name is reported under Find, and a
    // negative index fails without logging.
    EXPECT_EQ(Log.Take(),
        (QStringList {QStringLiteral("ERR: TXmlNode.Write: Unsupported GUS in XmlNode name"),
            QStringLiteral("ERR: TXmlNode.Write: Unsupported GUS in XmlNode name"),
            QStringLiteral("ERR: TXmlNode.Find: Unsupported GUS in XmlNode name"),
            QStringLiteral("ERR: TXmlNode.Find: Unsupported GUS in XmlNode name")}));
    // The refused writes added no children.
    EXPECT_EQ(Root->GetChildCount(), 2);

    const std::shared_ptr<IXmlNode> Empty = Node();
    // GetNode pads with empty children up to the asked index, so index 2 on an empty parent makes
    // three nodes and returns the last one, whose value is null.
    const std::shared_ptr<IXmlNode> Third = Empty->GetNode(QStringLiteral("x"), 2);
    EXPECT_EQ(Empty->GetChildCount(), 3);
    EXPECT_EQ(Empty->Find(QStringLiteral("x"), 2), Third);
    EXPECT_TRUE(Third->GetValue().IsNull());
    // An existing child is found case-insensitively and returned, without adding another.
    EXPECT_EQ(Empty->GetNode(QStringLiteral("X"), 1), Empty->GetChildNodes(1));

    // An index past the end of "y" adds just one child, not padding up to index 5; the next call
    // with index 0 then overwrites that child's 7 with 8.
    Empty->SetChildValues(QStringLiteral("y"), 5, 7);
    EXPECT_EQ(Empty->NameCount(QStringLiteral("y")), 1);
    Empty->SetChildValues(QStringLiteral("y"), 0, 8);
    EXPECT_EQ(Empty->GetChildValues(QStringLiteral("y"), 0), Variant(8));
    EXPECT_TRUE(Empty->GetChildValues(QStringLiteral("y"), 1).IsNull());
}

TEST(XmlNode, ChildrenAreSharedAndCleared)
{
    const std::shared_ptr<IXmlNode> Left = Node("left");
    const std::shared_ptr<IXmlNode> Right = Node("right");
    const std::shared_ptr<IXmlNode> Shared = Node("shared");
    // The same child object goes under both parents, so a value set through Shared is seen through
    // Left.
    Left->Add(Shared);
    Right->Add(Shared);
    // A null child is ignored, so Right still has one child.
    Right->Add(nullptr);
    Shared->SetValue(QStringLiteral("v"));
    EXPECT_EQ(Left->ReadStr(QStringLiteral("shared"), 0, {}), QStringLiteral("v"));
    EXPECT_EQ(Right->GetChildCount(), 1);
    Left->SetAttributes(QStringLiteral("a"), 1);
    Left->SetValue(2);
    // ChildClear removes only the children; the attributes and value stay.
    Left->ChildClear();
    EXPECT_EQ(Left->GetChildCount(), 0);
    EXPECT_EQ(Left->GetAttributes(QStringLiteral("a")), Variant(1));
    EXPECT_EQ(Left->GetValue(), Variant(2));
}

TEST(XmlNode, Attributes)
{
    const std::shared_ptr<IXmlNode> Root = Node();
    Root->SetCaption(QStringLiteral("Titulek"));
    Root->SetAttributes(QStringLiteral("Mode"), 1);
    // Attribute names fold A-Z, so "MODE" overwrites "Mode"; "Čas" and "čas" differ only in a
    // letter outside A-Z and stay two attributes.
    Root->WriteAttribute(QStringLiteral("MODE"), 2);
    Root->SetAttributes(QStringLiteral("Čas"), 3);
    Root->SetAttributes(QStringLiteral("čas"), 4);
    Root->SetAttributes(QStringLiteral("empty"), Variant());
    EXPECT_EQ(Root->GetAttributes(QStringLiteral("mode")), Variant(2));
    EXPECT_EQ(Root->GetAttributes(QStringLiteral("Čas")), Variant(3));
    EXPECT_EQ(Root->GetAttributes(QStringLiteral("čas")), Variant(4));
    // The caption is not readable as an attribute named "caption".
    EXPECT_TRUE(Root->GetAttributes(QStringLiteral("caption")).IsNull());
    // GetAttributesDef gives the default only for an absent name; a present null value stays null.
    // ReadAttribute gives the default for both.
    EXPECT_TRUE(Root->GetAttributesDef(QStringLiteral("empty"), 5).IsNull());
    EXPECT_EQ(Root->GetAttributesDef(QStringLiteral("none"), 5), Variant(5));
    EXPECT_EQ(Root->ReadAttribute(QStringLiteral("empty"), 6), Variant(6));
    EXPECT_EQ(Root->ReadAttribute(QStringLiteral("MODE"), 6), Variant(2));

    // The first spelling of a name stays; caption comes before the attributes.
    const std::shared_ptr<IXmlNode> Plain = Node();
    Plain->SetAttributes(QStringLiteral("Mode"), 1);
    Plain->SetAttributes(QStringLiteral("MODE"), 2);
    Plain->SetCaption(QStringLiteral("Titulek"));
    EXPECT_EQ(Plain->SaveToXml(), QStringLiteral("<r caption=\"Titulek\" Mode=\"2\"/>\r\n"));
}

TEST(XmlNode, TypedWritersText)
{
    // Fixes the time zone so that the date-time writer's offset is the +01:00 expected below.
    TZoneGuard Zone("CET-1");
    const std::shared_ptr<IXmlNode> Root = Node();
    const TDateTime Noon = EncodeDateTime(2026, 1, 1, 12, 0, 0, 0);
    const struct
    {
        std::shared_ptr<IXmlNode> Child;
        const char* Text;
    } Cases[] = {
        {Root->WriteStr(QStringLiteral("s"), QStringLiteral("Řeka")), "Řeka"},
        {Root->WriteStr(QStringLiteral("s"), QStringLiteral("ŘA"), {}, {}, xc3to4), "2EE="},
        {Root->WriteUniStr(QStringLiteral("u"), QStringLiteral("A"), {}, {}, xc3to4), "QQA="},
        {Root->WriteInteger(QStringLiteral("i"), -5), "-5"},
        {Root->WriteFloat(QStringLiteral("f"), 1.23456, 2), "1.23"},
        {Root->WriteFloat(QStringLiteral("f"), 2.5, 3), "2.5"},
        {Root->WriteDateTime(QStringLiteral("dt"), Noon), "2026-01-01T12:00:00+01:00"},
        {Root->WriteDateTime(QStringLiteral("dt"), TDateTime(0)), ""},
        {Root->WriteDate(QStringLiteral("d"), Noon), "2026-01-01"},
        {Root->WriteTime(QStringLiteral("t"), Noon), "12:00:00"},
        {Root->WriteBoolean(QStringLiteral("b"), true, QStringLiteral("c"), QStringLiteral("d")),
            "true"},
    };
    // Each writer returns the new child and stores its value as text, which is compared with the
    // expected form.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        ASSERT_NE(Case.Child, nullptr);
        EXPECT_EQ(Case.Child->GetValue(), Variant(QString::fromUtf8(Case.Text)));
    }
    // Only the coded string carries the "code" attribute naming its coding; the plain one has
    // none.
    EXPECT_EQ(Cases[1].Child->GetAttributes(QStringLiteral("code")), Variant("3to4"));
    EXPECT_TRUE(Cases[0].Child->GetAttributes(QStringLiteral("code")).IsNull());
    // The boolean writer's two extra arguments become the child's caption and description.
    EXPECT_EQ(Cases[10].Child->GetCaption(), QStringLiteral("c"));
    EXPECT_EQ(Cases[10].Child->GetDescription(), QStringLiteral("d"));
    // A coding outside the known values is refused with nullptr.
    EXPECT_EQ(
        Root->WriteStr(QStringLiteral("x"), QStringLiteral("x"), {}, {}, TXmlCode(7)), nullptr);
}

TEST(XmlNode, TypedReaders)
{
    TLogCapture Log;
    const std::shared_ptr<IXmlNode> Root = Node();
    // Writes every value as text, so the readers below must parse it; the trailing numbers are the
    // child indexes.
    const auto Put = [&Root](const char* Text) {
        Root->Write(QStringLiteral("v"), Variant(QString::fromUtf8(Text)));
    };
    Put("12");  // 0
    Put("12ab");  // 1
    Put("1,5");  // 2
    Put("1.5");  // 3
    Put("TRUE");  // 4
    Put("-1");  // 5
    Put("yes");  // 6
    Put("2026-01-01T12:00:00+05:00");  // 7
    Put("2026-01-01");  // 8
    Put("");  // 9
    Root->Write(QStringLiteral("v"), Variant());  // 10
    Put("$1F");  // 11

    EXPECT_EQ(Root->ReadInteger(QStringLiteral("v"), 0, 7), 12);
    // "12ab" is not a whole integer, so the default 7 is returned; "$1F" is read as hexadecimal
    // 31.
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("v"), 1, 7), 7);
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("v"), 11, 7), 31);
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("v"), 10, 7), 7);
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("v"), 99, 7), 7);
    // Both comma and dot are accepted as the decimal separator.
    EXPECT_EQ(Root->ReadFloat(QStringLiteral("v"), 2, 7), 1.5);
    EXPECT_EQ(Root->ReadFloat(QStringLiteral("v"), 3, 7), 1.5);
    EXPECT_EQ(Root->ReadFloat(QStringLiteral("v"), 6, 7), 7);
    // "TRUE" and "-1" read as true; "yes" gives false.
    EXPECT_TRUE(Root->ReadBoolean(QStringLiteral("v"), 4, false));
    EXPECT_TRUE(Root->ReadBoolean(QStringLiteral("v"), 5, false));
    EXPECT_FALSE(Root->ReadBoolean(QStringLiteral("v"), 6, false));
    EXPECT_TRUE(Root->ReadBoolean(QStringLiteral("v"), 99, true));
    // Empty text is kept as an empty string, while a null value, or a missing child, gives the
    // default.
    EXPECT_EQ(Root->ReadStr(QStringLiteral("v"), 9, QStringLiteral("d")), QString());
    EXPECT_EQ(Root->ReadStr(QStringLiteral("v"), 10, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(Root->Read(QStringLiteral("v"), 10, 3), Variant(3));
    EXPECT_EQ(Root->Read(QStringLiteral("v"), 9, 3), Variant(QString()));

    // The offset after the seconds is ignored: the time as written.
    const TDateTime Noon = EncodeDateTime(2026, 1, 1, 12, 0, 0, 0);
    EXPECT_EQ(Root->ReadDateTime(QStringLiteral("v"), 7, TDateTime()), Noon);
    EXPECT_EQ(Root->ReadDate(QStringLiteral("v"), 8, TDateTime()), EncodeDate(2026, 1, 1));
    // Empty text reads as the zero date, not as the default.
    EXPECT_EQ(Root->ReadDate(QStringLiteral("v"), 9, Noon), TDateTime());
    // Missing children give the default as the writer form keeps it.
    const TDateTime Exact = EncodeDateTime(2026, 1, 1, 12, 0, 0, 700);
    EXPECT_EQ(Root->ReadDateTime(QStringLiteral("none"), 0, Exact), Noon);
    EXPECT_EQ(Root->ReadDate(QStringLiteral("none"), 0, Exact), EncodeDate(2026, 1, 1));
    // Only the whole seconds of the default are kept, so 12:00:00.700 becomes 0.5 of a day and
    // half a millisecond becomes zero.
    EXPECT_EQ(Root->ReadTime(QStringLiteral("none"), 0, Exact), TDateTime(0.5));
    EXPECT_EQ(
        Root->ReadDateTime(QStringLiteral("none"), 0, TDateTime(kOneMillisecond / 2)), TDateTime());
    EXPECT_TRUE(Log.Take().isEmpty());

    // Text that is not parsed logs an error and gives zero rather than the default: a date-only
    // value has no time part, and "12ab" has a wrong terminator.
    EXPECT_EQ(Root->ReadDateTime(QStringLiteral("v"), 8, Noon), TDateTime());
    EXPECT_EQ(Root->ReadTime(QStringLiteral("v"), 1, Noon), TDateTime());
    EXPECT_EQ(Log.Take(),
        (QStringList {QStringLiteral("ERR: IsoToDateTime: Unexpacted end"),
            QStringLiteral("ERR: IsoToTime: Unknown terminator a")}));
}

TEST(XmlNode, CodedStringsRoundTrip)
{
    TLogCapture Log;
    const std::shared_ptr<IXmlNode> Root = Node();
    // The texts include CR LF, Czech letters, CJK characters and a character outside the 16-bit
    // range, to check that the coded forms keep them unchanged.
    const QString Ansi = QStringLiteral("Žluťoučký kůň\r\nč");
    const QString Any = QStringLiteral("中文 \U0001F600 Ř");
    Root->WriteStr(QStringLiteral("a"), Ansi, {}, {}, xc3to4);
    Root->WriteUniStr(QStringLiteral("u"), Any, {}, {}, xc3to4);
    EXPECT_EQ(Root->ReadStr(QStringLiteral("a"), 0, {}), Ansi);
    EXPECT_EQ(Root->ReadUniStr(QStringLiteral("u"), 0, {}), Any);

    const std::shared_ptr<IXmlNode> Broken
        = Root->Write(QStringLiteral("bad"), QStringLiteral("not base64"));
    // Marks a plain value as coded, so ReadStr tries to decode it, logs the failure with the
    // length 10 and returns the default.
    Broken->SetAttributes(QStringLiteral("code"), QStringLiteral("3to4"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("bad"), 0, QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(Log.Take(),
        QStringList {QStringLiteral(
            "ERR: TXmlNode.ReadStr: Invalid Base64 text: the length 10 is not a multiple of 4")});
}

TEST(XmlNode, DuplicateIsADeepCopyThroughText)
{
    const std::shared_ptr<IXmlNode> Root = Node();
    Root->SetAttributes(QStringLiteral("n"), 5);
    Root->WriteInteger(QStringLiteral("i"), 42, QStringLiteral("Číslo"));
    const std::shared_ptr<IXmlNode> Ansi
        = Root->Write(QStringLiteral("ansi"), QStringLiteral("Příliš"), {}, {}, true);
    Root->Write(QStringLiteral("null"), Variant());

    // Duplicate works through the text form, so values come back as text and NoCoding is not kept,
    // though the text reads the same.
    const std::shared_ptr<IXmlNode> Copy = Root->Duplicate();
    EXPECT_EQ(Copy->Find(QStringLiteral("i"))->GetCaption(), QStringLiteral("Číslo"));
    EXPECT_EQ(Copy->GetAttributes(QStringLiteral("n")), Variant("5"));  // values become text
    EXPECT_EQ(Copy->ReadStr(QStringLiteral("ansi"), 0, {}), QStringLiteral("Příliš"));
    EXPECT_FALSE(Copy->Find(QStringLiteral("ansi"))->GetNoCoding());
    EXPECT_TRUE(Copy->Find(QStringLiteral("null"))->GetValue().IsNull());
    // Changing the copy leaves the original's value untouched.
    Copy->Find(QStringLiteral("i"))->SetValue(1);
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("i"), 0, 0), 42);
    // DataLength equals the byte size of the SaveToXml text.
    EXPECT_EQ(Root->DataLength(), StringToBytes(Root->SaveToXml()).size());
    EXPECT_TRUE(Ansi->GetNoCoding());
}
