/*
 * Tests the XML document and node classes end to end. A golden tree is written and compared byte
 * for byte, then read back and compared through a canonical dump. Malformed and truncated inputs
 * must each fail with exactly one logged line, and the writer must refuse names the reader would
 * reject. Loaded trees must outlive their source bytes and document and must change like trees
 * built in code. TLogCapture gathers the error lines so each case can check exactly what was
 * logged.
 */
#include "foundation/XmlDocument.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Version.h"
#include "foundation/XmlText.h"
#include "tests/support/LogCapture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A canonical text of a tree: names, captions, descriptions, attributes as text and the values
// of leaves ("~" for Null), to compare a tree with its read-back copy.
QString Dump(const IXmlNode& Node, int Level = 0)
{
    // Each level indents two spaces, and the caption and description follow the name in brackets
    // so that a change in either shows.
    QString Text = QString(Level * 2, QLatin1Char(' ')) + Node.GetName() + QLatin1Char('[')
        + Node.GetCaption() + QLatin1Char('|') + Node.GetDescription() + QLatin1Char(']');
    // Only a leaf prints its value, with "~" telling Null apart from an empty string.
    if (Node.GetChildCount() == 0)
        Text += QLatin1Char('=')
            + (Node.GetValue().IsNull() ? QStringLiteral("~") : VarToStr(Node.GetValue()));
    Text += QLatin1Char('\n');
    for (int Index = 0; Index < Node.GetChildCount(); ++Index)
        Text += Dump(*Node.GetChildNodes(Index), Level + 1);
    return Text;
}

// Reads each named attribute through VarToStr and ends it with ";", so attributes can be compared
// as one string.
QString AttributesText(const IXmlNode& Node, std::initializer_list<const char*> Names)
{
    QString Text;
    for (const char* Name : Names)
        Text += QLatin1String(Name) + QLatin1Char('=')
            + VarToStr(Node.GetAttributes(QLatin1String(Name))) + QLatin1Char(';');
    return Text;
}

// Builds one tree that touches each writing case: quotes and markup in a caption and a
// description, an empty string beside a Null, control characters, an element written in the code
// page, two elements of one name and a nested leaf.
std::shared_ptr<IXmlDocument> GoldenDocument()
{
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QStringLiteral("Settings"));
    Document->SetAttributes(QStringLiteral("encoding"), QStringLiteral("windows-1250"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    Root->SetCaption(QStringLiteral("Nastavení \"serveru\""));
    Root->SetDescription(QStringLiteral("a < b & c"));
    Root->SetAttributes(QStringLiteral("id"), 7);
    Root->SetAttributes(QStringLiteral("active"), true);
    Root->WriteStr(QStringLiteral("server-name"), QStringLiteral("Žluťoučký kůň"));
    Root->Write(QStringLiteral("Empty"), QString());
    Root->Write(QStringLiteral("Missing"), Variant());
    Root->WriteStr(QStringLiteral("Text"), QStringLiteral("a & b <c> \"d\" 'e'\t\r\n"));
    // The final true makes this element's text go out as single code-page bytes instead of UTF-8,
    // as its line in GoldenBytes shows.
    Root->Write(QStringLiteral("Ansi"), QStringLiteral("Příliš žluťoučký"), {}, {}, true);
    const std::shared_ptr<IXmlNode> Nested = Root->GetNode(QStringLiteral("Nested"));
    Nested->WriteInteger(QStringLiteral("Item"), 1, QStringLiteral("První"));
    Nested->WriteInteger(QStringLiteral("Item"), 2);
    Nested->GetNode(QStringLiteral("Deep"))->Write(QStringLiteral("Leaf"), 1.5);
    return Document;
}

// Lines end in CR LF and each level indents two spaces. Caption and desc come before the other
// attributes. An empty string gives a start tag and an end tag, while Null gives a self-closing
// tag. Tab, CR and LF in text become character references, while an apostrophe stays as it is.
const QByteArray GoldenBytes
    = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
      "<Settings caption=\"Nastaven\xc3\xad &quot;serveru&quot;\" desc=\"a &lt; b &amp; c\" "
      "id=\"7\" active=\"True\">\r\n"
      "  <server-name>\xc5\xbdlu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88</server-name>\r\n"
      "  <Empty></Empty>\r\n"
      "  <Missing/>\r\n"
      "  <Text>a &amp; b &lt;c&gt; &quot;d&quot; 'e'&#9;&#13;&#10;</Text>\r\n"
      "  <Ansi>P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd</Ansi>\r\n"
      "  <Nested>\r\n"
      "    <Item caption=\"Prvn\xc3\xad\">1</Item>\r\n"
      "    <Item>2</Item>\r\n"
      "    <Deep>\r\n"
      "      <Leaf>1.5</Leaf>\r\n"
      "    </Deep>\r\n"
      "  </Nested>\r\n"
      "</Settings>\r\n";

// This is 23 bytes long, so in an input that starts with it the first element's "<" is at offset
// 23.
const QByteArray Declaration = "<?xml version=\"1.0\"?>\r\n";

}  // namespace

TEST(XmlDocument, GoldenDocumentBytesAndReadBack)
{
    TLogCapture Log;
    const std::shared_ptr<IXmlDocument> Document = GoldenDocument();
    TMemoryStream Written;
    ASSERT_TRUE(Document->SaveToStream(Written));
    EXPECT_EQ(Written.Bytes(), GoldenBytes);

    const std::shared_ptr<IXmlDocument> Read = TXmlDocument::Create(QString());
    TMemoryStream Source(GoldenBytes);
    ASSERT_TRUE(Read->LoadFromStream(Source, false));
    EXPECT_EQ(Dump(*Read->GetDocumentElement()), Dump(*Document->GetDocumentElement()));
    EXPECT_EQ(AttributesText(*Read->GetDocumentElement(), {"id", "active"}),
        QStringLiteral("id=7;active=True;"));
    // Attribute names are matched without regard to case, so "ENCODING" finds the encoding
    // attribute.
    EXPECT_EQ(Read->GetAttributes(QStringLiteral("ENCODING")), Variant("windows-1250"));
    // An element that is present with empty text reads as that empty string, not as the default
    // "d".
    EXPECT_EQ(Read->GetDocumentElement()->ReadStr(QStringLiteral("Empty"), 0, QStringLiteral("d")),
        QString());
    // The self-closing <Missing/> reads back as Null, which keeps it apart from <Empty></Empty>.
    EXPECT_TRUE(Read->GetDocumentElement()->Find(QStringLiteral("Missing"))->GetValue().IsNull());
    // Written again, the former NoCoding element comes out in UTF-8.
    EXPECT_EQ(StringToBytes(Read->SaveToXml()),
        QByteArray(GoldenBytes)
            .replace("P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd",
                "P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd"));
    // Writing, reading and writing again must log nothing.
    EXPECT_TRUE(Log.Take().isEmpty());
}

TEST(XmlDocument, SmallForms)
{
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QStringLiteral("r"));
    // A root with no value and no children is written self-closing. Setting an empty string
    // switches it to a start and end tag, and that reads back as an empty string, not Null.
    EXPECT_EQ(Document->GetText(), QStringLiteral("<?xml version=\"1.0\"?>\r\n<r/>\r\n"));
    Document->GetDocumentElement()->SetValue(QString());
    EXPECT_EQ(Document->GetText(), QStringLiteral("<?xml version=\"1.0\"?>\r\n<r></r>\r\n"));
    const std::shared_ptr<IXmlDocument> Back
        = TXmlDocument::CreateFromXml(Document->GetText(), false);
    EXPECT_EQ(Back->GetDocumentElement()->GetValue(), Variant(QString()));

    // Setting "VERSION" replaces the declaration's own version, since names match without case;
    // its quote is escaped there and restored on reading.
    Document->SetAttributes(QStringLiteral("VERSION"), QStringLiteral("2\"x"));
    EXPECT_EQ(Document->GetText(), QStringLiteral("<?xml version=\"2&quot;x\"?>\r\n<r></r>\r\n"));
    EXPECT_EQ(TXmlDocument::CreateFromXml(Document->GetText(), false)
                  ->GetAttributes(QStringLiteral("version")),
        Variant("2\"x"));
}

TEST(XmlDocument, TextSurvivesTheStringForm)
{
    // Holds text that already looks escaped ("&lt;"), each character that must be escaped, tab,
    // CR, LF, Czech letters and a character outside the BMP.
    const QString Awkward
        = QStringLiteral("R & D; ok &lt; \"q\" <x> 'a'\t\r\n  Řeka ěšč \U0001F600");
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QStringLiteral("r"));
    Document->GetDocumentElement()->WriteStr(QStringLiteral("t"), Awkward);
    Document->GetDocumentElement()->Write(
        QStringLiteral("a"), QStringLiteral("Řeka ě"), {}, {}, true);
    const QString Text = Document->SaveToXml();
    // One ANSI character per written byte: "Ř" travels as the characters of C5 98, the second
    // of which the code page leaves undefined.
    EXPECT_TRUE(StringToBytes(Text).contains("<t>R &amp; D; ok &amp;lt;"));
    EXPECT_TRUE(StringToBytes(Text).contains("\xc5\x98"
                                             "eka \xc4\x9b\xc5\xa1\xc4\x8d"));
    EXPECT_TRUE(Text.contains(AnsiDecode("\xc5\x98")));
    // The element written with the code-page flag carries one byte per letter, unlike the UTF-8
    // pairs in "t".
    EXPECT_TRUE(StringToBytes(Text).contains("<a>\xd8"
                                             "eka \xec</a>"));

    const std::shared_ptr<IXmlDocument> Back = TXmlDocument::Create(QString());
    ASSERT_TRUE(Back->LoadFromXml(Text, false));
    EXPECT_EQ(Back->GetDocumentElement()->ReadStr(QStringLiteral("t"), 0, {}), Awkward);
    EXPECT_EQ(
        Back->GetDocumentElement()->ReadStr(QStringLiteral("a"), 0, {}), QStringLiteral("Řeka ě"));

    const std::shared_ptr<IXmlDocument> Binary = TXmlDocument::Create(QString());
    // Going through the binary text form must give the same document as reading the string form.
    Binary->SetBinText(Document->GetBinText());
    EXPECT_EQ(Binary->GetText(), Back->GetText());

    // With aNoCoding the element text is read in the ANSI code page.
    const std::shared_ptr<IXmlDocument> Ansi = TXmlDocument::Create(QString());
    // Read this way, the code-page element still gives its letters, since it was written in that
    // code page.
    ASSERT_TRUE(Ansi->LoadFromXml(Text, true));
    EXPECT_EQ(
        Ansi->GetDocumentElement()->ReadStr(QStringLiteral("a"), 0, {}), QStringLiteral("Řeka ě"));
}

TEST(XmlDocument, MalformedInputFailsWithItsMessage)
{
    TLogCapture Log;
    // Each case must fail with exactly one logged line carrying its message. Offsets count bytes
    // from the start of the input, so "<1r/>" after the 23-byte Declaration fails at its "1",
    // offset 24.
    const struct
    {
        QByteArray Text;
        const char* Message;
    } Cases[] = {
        {"<r/>", "except \"?\" (offset 2)"},
        {"<?xsl?><r/>", "except tag xml (offset 5)"},
        {"<?xml version=\"1.0\"><r/>", "except \"?\" (offset 20)"},
        {"<?xml version=\"1.0\"?<r/>", "tag unterminated (offset 21)"},
        {"<?xml version \"1.0\"?><r/>", "except \"=\" in attribute definition (offset 15)"},
        {"<?xml version=1.0?><r/>", "except \" to begin value (offset 15)"},
        {"  \r\n", "unexpected end of data (offset 4)"},
        {Declaration + "<r a=\"x<y\"/>", "attribute unterminated (offset 31, element \"r\")"},
        {Declaration + "<Port>1</PORT>",
            "tag Port uncorrectly terminated (offset 36, element \"Port\")"},
        {Declaration + "<r/ >", "tag unterminated (offset 27, element \"r\")"},
        {Declaration + "<r x>", "except \"=\" in attribute definition (offset 28, element \"r\")"},
        {Declaration + "<r>a>b</r>", "except \"<\" (offset 28, element \"r\")"},
        {Declaration + "<1r/>", "except tag name (offset 24)"},
        {Declaration + "<Čas/>", "except tag name (offset 24)"},
        {Declaration + "<aČas/>", "tag unterminated (offset 26, element \"a\")"},
        {Declaration + "<r></r x>", "except \">\" (offset 31, element \"r\")"},
        {Declaration + "<r>text<x/>", "unexpected end of data (offset 34, element \"r\")"},
        {Declaration + "r", "except \"<\" (offset 24)"},
        {Declaration + QByteArray("<r>\0</r>", 8), "except \"<\" (offset 27, element \"r\")"},
        {Declaration + "<r caption='x'/>", "except \" to begin value (offset 35, element \"r\")"},
        {Declaration + QByteArray(300, 'x').prepend("<r a=\"").append("\""),
            "unexpected end of data (offset 330, element \"r\")"},
        {Declaration + QByteArray("<a>").repeated(kXmlMaxDepth + 1),
            "nesting too deep (offset 792)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QString());
        TMemoryStream Source(Case.Text);
        EXPECT_FALSE(Document->LoadFromStream(Source, false));
        // Take also empties the capture, so each case sees only its own line.
        EXPECT_EQ(Log.Take(),
            QStringList {
                QStringLiteral("ERR: TXmlNode.ReadData: ") + QString::fromUtf8(Case.Message)});
    }

    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QString());
    // Empty text and an empty stream fail without logging anything.
    EXPECT_FALSE(Document->LoadFromXml(QString(), false));
    TMemoryStream Empty;
    EXPECT_FALSE(Document->LoadFromStream(Empty, false));
    EXPECT_TRUE(Log.Take().isEmpty());
}

TEST(XmlDocument, EveryTruncationFailsAndKeepsWhatWasRead)
{
    TLogCapture Log;
    // Every cut from one byte up to three bytes short of the whole must fail with exactly one
    // logged line; the cut that drops only the final CR LF is checked after the loop.
    for (qsizetype Length = 1; Length < GoldenBytes.size() - 2; ++Length) {
        SCOPED_TRACE(Length);
        const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QString());
        TMemoryStream Source(GoldenBytes.left(Length));
        EXPECT_FALSE(Document->LoadFromStream(Source, false));
        EXPECT_EQ(Log.Take().size(), 1);
    }
    // The end tag is complete once its ">" is read; the final line break is not needed.
    TMemoryStream Whole(GoldenBytes.left(GoldenBytes.size() - 2));
    EXPECT_TRUE(TXmlDocument::Create(QString())->LoadFromStream(Whole, false));

    const std::shared_ptr<IXmlDocument> Partial = TXmlDocument::Create(QString());
    // Element b is closed by a wrong end tag, so loading fails, yet the elements read before the
    // error stay in the tree, b with its text.
    EXPECT_FALSE(
        Partial->LoadFromXml(QString::fromLatin1(Declaration + "<r><a>1</a><b>2</c></r>"), false));
    const std::shared_ptr<IXmlNode> Root = Partial->GetDocumentElement();
    EXPECT_EQ(Root->ReadStr(QStringLiteral("a"), 0, {}), QStringLiteral("1"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("b"), 0, {}), QStringLiteral("2"));
    EXPECT_EQ(Log.Take(),
        QStringList {QStringLiteral(
            "ERR: TXmlNode.ReadData: tag b uncorrectly terminated (offset 41, element \"b\")")});
}

TEST(XmlDocument, ByteOrderMarkAndLoadingAppends)
{
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QString());
    // The text starts with the byte order mark's bytes and still loads.
    EXPECT_TRUE(
        Document->LoadFromXml(AnsiDecode("\xef\xbb\xbf" + Declaration + "<r><a>1</a></r>"), false));
    EXPECT_TRUE(
        Document->LoadFromXml(AnsiDecode(Declaration + "<s caption=\"c\"><a>2</a></s>"), false));
    // Loading into a document that already holds a tree takes the new root's name and caption but
    // appends its children, so both a elements are there.
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("s"));
    EXPECT_EQ(Root->GetCaption(), QStringLiteral("c"));
    EXPECT_EQ(Root->NameCount(QStringLiteral("a")), 2);
}

TEST(XmlDocument, WriterRefusesNamesTheReaderWouldNotRead)
{
    TLogCapture Log;
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QStringLiteral("r"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    // A bad name is refused when it is written, not when it is set. The cases are a non-ASCII
    // letter, an empty name, a space, and an attribute name with a quote and "=", which drops the
    // whole element "ok".
    Root->Write(QStringLiteral("Čas"), 1);
    Root->Write(QString(), 2);
    Root->Write(QStringLiteral("a b"), 3);
    Root->Write(QStringLiteral("ok"), 4)->SetAttributes(QStringLiteral("x\"=\"y"), 5);
    Root->Write(QStringLiteral("fine"), 6);
    Document->SetAttributes(QStringLiteral("bad name"), 1);
    EXPECT_EQ(Document->GetText(),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<r>\r\n  <fine>6</fine>\r\n</r>\r\n"));
    // The document's attribute is logged first because the declaration is written before the root;
    // the elements follow in order.
    EXPECT_EQ(Log.Take(),
        (QStringList {QStringLiteral("ERR: TXmlDocument.SaveToStream: uncorrect attribute name"),
            QStringLiteral("ERR: TXmlNode.WriteData: uncorrect tag name"),
            QStringLiteral("ERR: TXmlNode.WriteData: uncorrect tag name"),
            QStringLiteral("ERR: TXmlNode.WriteData: uncorrect tag name"),
            QStringLiteral("ERR: TXmlNode.WriteData: uncorrect attribute name")}));

    // A cycle ends at the nesting limit instead of overflowing the stack.
    const std::shared_ptr<IXmlNode> Loop = TXmlNode::Create(QStringLiteral("loop"));
    // Adding the node to itself makes an endless tree, yet DataLength still returns a positive
    // length and logs the depth error once.
    Loop->Add(Loop);
    EXPECT_GT(Loop->DataLength(), 0);
    EXPECT_EQ(
        Log.Take(), QStringList {QStringLiteral("ERR: TXmlNode.WriteData: nesting too deep")});
    // Removes the node from its own children, so the self-reference no longer keeps it alive after
    // the test.
    Loop->ChildClear();
}

TEST(XmlDocument, NodeReadsOneElementFromARecordStream)
{
    TMemoryStream Data;
    const std::shared_ptr<IXmlNode> Record = TXmlNode::Create(QStringLiteral("record"));
    Record->WriteInteger(QStringLiteral("id"), 3);
    Record->WriteData(Data, 1);
    // A plain integer follows the element, so the read must stop exactly at the element's end.
    IStreamWriteInteger(Data, 77);
    Data.Seek(0, soBeginning);
    const std::shared_ptr<IXmlNode> Read = TXmlNode::Create(QString());
    ASSERT_TRUE(Read->ReadData(Data, false));
    EXPECT_EQ(Read->ReadInteger(QStringLiteral("id"), 0, 0), 3);
    // The element ends at its ">"; the line break after it is the caller's.
    EXPECT_EQ(IStreamReadWord(Data), 0x0A0D);
    EXPECT_EQ(IStreamReadInteger(Data), 77);
    EXPECT_FALSE(TXmlNode::Create(QString())->LoadFromXml(QString()));
}

TEST(XmlDocument, Files)
{
    TScratchDir Scratch;
    TLogCapture Log;
    const QString Name = Scratch.File(QStringLiteral("doc.xml"));
    ASSERT_TRUE(GoldenDocument()->SaveToFile(Name));
    // readable by its user only
    EXPECT_EQ(QFile::permissions(Name) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), GoldenBytes);
    const std::shared_ptr<IXmlDocument> Read = TXmlDocument::Create(QString());
    EXPECT_TRUE(Read->LoadFromFile(Name));
    EXPECT_EQ(Read->GetDocumentElement()->GetName(), QStringLiteral("Settings"));

    // A missing file and a missing folder fail without logging; only the bad Base64 below logs.
    EXPECT_FALSE(Read->LoadFromFile(Scratch.File(QStringLiteral("missing.xml"))));
    EXPECT_FALSE(GoldenDocument()->SaveToFile(Scratch.File(QStringLiteral("no/such/dir.xml"))));
    EXPECT_TRUE(Log.Take().isEmpty());

    Read->SetBinText(QStringLiteral("@@@@"));
    EXPECT_EQ(Log.Take(),
        QStringList {QStringLiteral("ERR: TXmlDocument.SetBinText: Invalid Base64 text: unexpected "
                                    "character at position 1")});
}

TEST(XmlDocument, LoadedTreeOutlivesItsBytesAndItsDocument)
{
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("doc.xml"));
    ASSERT_TRUE(GoldenDocument()->SaveToFile(Name));
    const QString Expected = Dump(*GoldenDocument()->GetDocumentElement());

    // Read in place from borrowed bytes, and in blocks from a file.
    QByteArray Source(GoldenBytes.constData(), GoldenBytes.size());  // not shared
    std::shared_ptr<IXmlNode> FromMemory;
    std::shared_ptr<IXmlNode> FromFile;
    Variant Value;
    {
        TXmlDocument Document {QString()};
        // fromRawData borrows Source's bytes without copying, so the tree must hold its own copies
        // once Source is overwritten below.
        TMemoryStream Borrowed(QByteArray::fromRawData(Source.constData(), Source.size()));
        ASSERT_TRUE(Document.LoadFromStream(Borrowed, false));
        FromMemory = Document.GetDocumentElement();
        // Index 1 is the second Item, and its value comes back as the string "2", not as a number.
        Value
            = FromMemory->Find(QStringLiteral("Nested"))->GetChildValues(QStringLiteral("Item"), 1);
        TXmlDocument File {QString()};
        ASSERT_TRUE(File.LoadFromFile(Name));
        FromFile = File.GetDocumentElement()->Find(QStringLiteral("Nested"));
    }
    // Both documents are gone at the end of the block and the borrowed bytes are now overwritten,
    // yet the trees kept must still dump as before.
    Source.fill('x');
    EXPECT_EQ(Dump(*FromMemory), Expected);
    EXPECT_EQ(Value, Variant(QStringLiteral("2")));
    EXPECT_EQ(Dump(*FromFile),
        Dump(*GoldenDocument()->GetDocumentElement()->Find(QStringLiteral("Nested"))));
}

TEST(XmlDocument, LoadedNodesChangeLikeBuiltOnes)
{
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QString());
    ASSERT_TRUE(Document->LoadFromXml(AnsiDecode(Declaration
                                          + "<r a=\"1\">\r\n"
                                            "  <x caption=\"C\">v&amp;w</x>\r\n"
                                            "  <y/>\r\n"
                                            "</r>\r\n"),
        false));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    const std::shared_ptr<IXmlNode> X = Root->Find(QStringLiteral("x"));
    const std::shared_ptr<IXmlNode> Y = Root->Find(QStringLiteral("y"));
    // Taken before the changes below, it holds the unescaped text and keeps it after SetValue.
    const Variant Before = X->GetValue();
    X->SetValue(5);
    X->SetCaption(QStringLiteral("D"));
    // "A" matches the existing "a", which keeps its spelling in the output and takes the new
    // value.
    Root->SetAttributes(QStringLiteral("A"), 2);
    Root->SetAttributes(QStringLiteral("b"), QStringLiteral("ž"));
    // X now sits under both y and the root. Delete below removes it from the root only, so the
    // output shows it under z.
    Y->Add(X);  // a node of the same document: no cycle of ownership (the leak check sees it)
    Y->SetName(QStringLiteral("z"));
    Root->Write(QStringLiteral("n"), QStringLiteral("new"));
    EXPECT_TRUE(Root->Delete(QStringLiteral("x")));
    EXPECT_EQ(Before, Variant(QStringLiteral("v&w")));
    // ž is written as its two UTF-8 bytes, and AnsiDecode turns the expected bytes into the same
    // one-character-per-byte string that GetText gives.
    EXPECT_EQ(Document->GetText(),
        AnsiDecode(Declaration
            + "<r a=\"2\" b=\"\xc5\xbe\">\r\n"
              "  <z>\r\n"
              "    <x caption=\"D\">5</x>\r\n"
              "  </z>\r\n"
              "  <n>new</n>\r\n"
              "</r>\r\n"));

    // A node of another document is shared with it; either may go first.
    const std::shared_ptr<IXmlDocument> Other
        = TXmlDocument::CreateFromXml(AnsiDecode(Declaration + "<o><p>1</p></o>"), false);
    // Each document now holds a node of the other, and the reads below show that both see the
    // shared node.
    Root->Add(Other->GetDocumentElement()->GetChildNodes(0));
    Other->GetDocumentElement()->Add(Y);
    EXPECT_EQ(Root->ReadInteger(QStringLiteral("p"), 0, 0), 1);
    EXPECT_EQ(Other->GetDocumentElement()->GetChildNodes(1)->GetName(), QStringLiteral("z"));
}

TEST(XmlDocument, NodeReadAgainKeepsOnlyWhatItStillHolds)
{
    const std::shared_ptr<IXmlNode> Record = TXmlNode::Create(QString());
    // A node loaded again from text takes the new element's name but keeps the attributes and
    // children it already has.
    ASSERT_TRUE(Record->LoadFromXml(QStringLiteral("<r a=\"1\"><x>1</x></r>")));
    const std::weak_ptr<IXmlNode> First = Record->GetChildNodes(0);
    ASSERT_TRUE(Record->LoadFromXml(QStringLiteral("<s><y>2</y></s>")));
    EXPECT_FALSE(First.expired());  // still a child
    // Only after ChildClear is the first load's child released, as the expired weak pointer shows.
    Record->ChildClear();
    ASSERT_TRUE(Record->LoadFromXml(QStringLiteral("<t><z>3</z></t>")));
    EXPECT_TRUE(First.expired());
    // The attribute a from the first load is still there under the new name t, beside only the
    // last load's child.
    EXPECT_EQ(Record->SaveToXml(), QStringLiteral("<t a=\"1\">\r\n  <z>3</z>\r\n</t>\r\n"));
}
