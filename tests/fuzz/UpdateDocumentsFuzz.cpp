// Feeds arbitrary bytes to every reader of the update documents, as the server's answers reach
// them (each byte one character). A read must end with a result or the reader's own error, never
// a crash; what a reader gives must write a document that, once written and read, reads back to
// the same value.
#include "foundation/Exception.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/UpdateCodecs.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

std::shared_ptr<IXmlNode> Reread(const QString& Text)
{
    return AnswerRoot(Text, QStringLiteral("fuzz"));
}

// What Read gives; nothing when it refuses a value with its own error.
template <class F> auto Readable(F&& Read) -> std::optional<decltype(Read())>
{
    try {
        return Read();
    } catch (const EAnswerField&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Text
        = QString::fromLatin1(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    std::shared_ptr<IXmlNode> Root;
    try {
        Root = AnswerRoot(Text, QStringLiteral("fuzz"));
    } catch (const Exception&) {
        return 0;
    }
    // A reader refuses a value that does not fit its field with its own error; what it reads
    // writes a document that reads back.
    if (const auto Cfg = Readable([&] { return UpdateProjectCfgFromXml(Root.get()); })) {
        UpdateProjectModeCaption(std::int64_t(Cfg->Mode));
        UpdateTimeoutCaption(std::int64_t(Cfg->ConnectTimeout));
        // Writing may settle a value once (list items are trimmed, a date-time keeps what its
        // text can hold); after that a document must read back to the same value.
        const TUpdateProjectCfg Once
            = UpdateProjectCfgFromXml(Reread(UpdateProjectCfgText(*Cfg, kUpdateProjectCfgRoot)).get());
        if (UpdateProjectCfgFromXml(Reread(UpdateProjectCfgText(Once, kUpdateProjectAddRoot)).get())
            != Once)
            __builtin_trap();
    }

    if (const auto Recs = Readable([&] { return UpdateProjectFilesFromXml(Root.get()); })) {
        const TUpdateRecs RecsOnce
            = UpdateProjectFilesFromXml(Reread(UpdateProjectFilesText(*Recs)).get());
        if (RecsOnce.size() != Recs->size()
            || UpdateProjectFilesFromXml(Reread(UpdateProjectFilesText(RecsOnce)).get()) != RecsOnce)
            __builtin_trap();
    }

    if (const auto Common = Readable([&] { return UpdateCommonCfgFromXml(Root.get()); })) {
        if (UpdateCommonCfgFromXml(Reread(ReplicationCommonCfgText(*Common)).get()) != *Common)
            __builtin_trap();
    }
    return 0;
}
