// Feeds arbitrary bytes to the XML document reader. A read must end (true or false) without a
// crash; a document that reads must write a text that reads back to the same text.
#include "foundation/Streams.h"
#include "foundation/XmlDocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    for (const bool NoCoding : {false, true}) {
        TXmlDocument Document {QString()};
        TMemoryStream Source(Bytes);
        if (!Document.LoadFromStream(Source, NoCoding))
            continue;
        const QString Text = Document.SaveToXml();
        TXmlDocument Again {QString()};
        if (!Again.LoadFromXml(Text, false) || Again.SaveToXml() != Text)
            __builtin_trap();
    }

    // A single element, as record streams carry them.
    TMemoryStream Element(Bytes);
    TXmlNode Node;
    if (Node.ReadData(Element, false)) {
        const QString Text = Node.SaveToXml();
        TXmlNode Again;
        if (!Again.LoadFromXml(Text) || Again.SaveToXml() != Text)
            __builtin_trap();
    }
    return 0;
}
