// The configuration store's whole-store operations: INI text form, files, streams, section
// operations, merging and intersecting.

#include "foundation/CfgStorage.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/StringListText.h"
#include "foundation/TextRules.h"
#include "foundation/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// The section of an entry (text before the first "|") and its entry line (the text after it);
// an entry without "|" has an empty section and is all entry line.
void SplitEntry(const QString& Entry, QString& Section, QString& Line)
{
    const qsizetype Bar = Entry.indexOf(QLatin1Char('|'));
    Section = Bar < 0 ? QString() : Entry.left(Bar);
    // Without a bar, Bar is -1 and Bar + 1 is 0, so the whole entry becomes the line;
    // "Main|Width=5" gives section "Main" and line "Width=5".
    Line = Entry.mid(Bar + 1);
}

QString SectionOf(const QString& Entry)
{
    const qsizetype Bar = Entry.indexOf(QLatin1Char('|'));
    return Bar < 0 ? QString() : Entry.left(Bar);
}

// Whether Text begins with Prefix by the locale comparison that respects letter case.
bool BeginsWith(const QString& Text, const QString& Prefix)
{
    return Text.size() >= Prefix.size() && AnsiCompareStr(Text.left(Prefix.size()), Prefix) == 0;
}

// Whether an entry belongs to the section Section or to a section below it.
bool InSectionTree(const QString& Entry, const QString& Section)
{
    // The separator after the name keeps neighbours apart: for Section "Main", "Main|X=1" and
    // "Main\Sub|Y=2" match, while "Mainly|Z=3" does not.
    return BeginsWith(Entry, Section + QLatin1Char('|'))
        || BeginsWith(Entry, Section + QLatin1Char('\\'));
}

}  // namespace

void TCfgStorage::GetStrings(QStringList& List) const
{
    if (!List.isEmpty())
        List.append(QString());
    QString Previous;
    QString Section;
    QString Line;
    for (int Index = 0; Index < FCount; ++Index) {
        SplitEntry(FHeap[static_cast<std::size_t>(Index)], Section, Line);
        // A header is written each time the section differs, ignoring case, from the previous
        // entry's, so a section comes out once only when its entries are adjacent.
        if (!SameText(Section, Previous)) {
            if (!Previous.isEmpty())
                List.append(QString());
            List.append(QLatin1Char('[') + Section + QLatin1Char(']'));
            Previous = Section;
        }
        List.append(Line);
    }
}

void TCfgStorage::SetStrings(const QStringList& List)
{
    // The old entries are gone before parsing starts, so a throwing Add leaves a partly filled
    // store.
    Clear();
    QString Section;
    BeginWrite();
    // EndWrite runs on the failure path too, so an exception never leaves the store in bulk-write
    // mode.
    try {
        for (const QString& Raw : List) {
            QString Line = TrimText(Raw);
            if (Line.isEmpty() || Line.at(0) == QLatin1Char(';'))
                continue;
            if (Line.at(0) == QLatin1Char('[') && Line.back() == QLatin1Char(']')) {
                // Only the brackets go and the name is not trimmed inside: "[ Main ]" gives
                // section " Main ", and "[]" gives the empty section, whose lines are skipped.
                Section = Line.mid(1, Line.size() - 2);
                continue;
            }
            // Lines before the first header, and after the header [], have no section.
            if (Section.isEmpty())
                continue;
            const qsizetype Equal = Line.indexOf(QLatin1Char('='));
            // Only when "=" is not the first character: " Width = 5 " becomes "Width=5", while
            // "=5" and lines without "=" are added as they are.
            if (Equal > 0)
                Line
                    = TrimText(Line.left(Equal)) + QLatin1Char('=') + TrimText(Line.mid(Equal + 1));
            Add(Section + QLatin1Char('|') + Line);
        }
    } catch (...) {
        EndWrite(false);
        throw;
    }
    EndWrite(false);
}

QString TCfgStorage::GetIniText() const
{
    QStringList Lines;
    GetStrings(Lines);
    return JoinTextLines(Lines);
}

void TCfgStorage::SetIniText(const QString& Value)
{
    SetStrings(SplitTextLines(Value));
}

bool TCfgStorage::LoadFromFile(const QString& FileName)
{
    // QFileInfo::isFile is false for directories as well as for missing paths; both return false
    // without touching the store.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return false;
    QFile File(FileName);
    QByteArray Bytes;
    // When open fails, nothing is read and error() reports it below; checking error() after
    // readAll also catches a read that breaks off.
    if (File.open(QIODevice::ReadOnly))
        Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EStreamError("Cannot read file \"" + FileName.toStdString()
            + "\": " + File.errorString().toStdString());
    SetStrings(SplitTextLines(DecodeTextFileBytes(Bytes)));
    return true;
}

bool TCfgStorage::SaveToFile(const QString& FileName)
{
    // Duplicates are removed from the store itself before writing, so they stay removed even when
    // the write throws.
    RemoveDuplicates();
    const QByteArray Bytes = AnsiEncode(GetIniText());
    // The new text goes to a temporary file beside the old one, which is replaced only once the
    // whole text is on disk.
    QString Reason;
    if (!WriteFileWhole(FileName, Bytes, nullptr, &Reason))
        throw EStreamError("Cannot write file \"" + FileName.toStdString()
            + "\": " + Reason.toStdString());
    return true;
}

void TCfgStorage::LoadFromStream(IStream& Stream)
{
    // The bytes from the position on; the buffer is as large as the whole stream and the rest
    // stays zero.
    const std::int64_t Size = GetIStreamSize(&Stream);
    QByteArray Bytes(static_cast<qsizetype>(Size), '\0');
    Stream.Read(Bytes.data(), Size);
    // Stream text uses code page 1250 whatever the process's ANSI code page is, so the stream and
    // file bytes of one store can differ.
    SetStrings(SplitTextLines(BytesToString(Bytes, kCodePage1250)));
}

std::shared_ptr<IStreamAdapter> TCfgStorage::SaveToStream()
{
    RemoveDuplicates();
    const QByteArray Bytes = StringToBytes(GetIniText(), kCodePage1250);
    auto Result = std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>());
    Result->Write(Bytes.constData(), Bytes.size());
    Result->Seek(0, soBeginning);
    return Result;
}

void TCfgStorage::GetSection(const QString& SectionName, QStringList& List) const
{
    QString Section;
    QString Line;
    // A full scan rather than a search, so it also works on an unsorted store; lines keep their
    // stored code-30 characters and List is not cleared.
    for (int Index = 0; Index < FCount; ++Index) {
        SplitEntry(FHeap[static_cast<std::size_t>(Index)], Section, Line);
        if (SameText(Section, SectionName))
            List.append(Line);
    }
}

TStringDynArray TCfgStorage::GetSubSections(
    const QString& SectionName, const QString& Prefix, bool Recurse) const
{
    TStringDynArray Result;
    const QString Parent = SectionName + QLatin1Char('\\');
    QString Previous;
    for (int Index = 0; Index < FCount; ++Index) {
        const QString Section = SectionOf(FHeap[static_cast<std::size_t>(Index)]);
        // Consecutive entries of one section, ignoring case, are looked at once; Index > 0 keeps a
        // first entry with an empty section from being skipped.
        if (Index > 0 && SameText(Section, Previous))
            continue;
        Previous = Section;
        if (!Section.startsWith(Parent))
            continue;
        // For SectionName "App" and section "App\Win\Pos", Relative is "Win\Pos", which only
        // Recurse keeps; "App\Win" itself is listed only if it has entries.
        const QString Relative = Section.mid(Parent.size());
        if (!Prefix.isEmpty() && !Relative.startsWith(Prefix))
            continue;
        if (!Recurse && Relative.contains(QLatin1Char('\\')))
            continue;
        StringArrayAddUnique(Result, Relative);
    }
    return Result;
}

bool TCfgStorage::ExistsSection(const QString& SectionName) const
{
    // Two lookups: one for the prefix of the section's own entries, one for that of the sections
    // below it.
    return Seek(SectionName + QLatin1Char('|')) >= 0 || Seek(SectionName + QLatin1Char('\\')) >= 0;
}

void TCfgStorage::MoveSection(const QString& FromSection, const QString& ToSection)
{
    if (!ExistsSection(FromSection))
        return;
    for (int Index = 0; Index < FCount; ++Index) {
        QString& Entry = FHeap[static_cast<std::size_t>(Index)];
        if (InSectionTree(Entry, FromSection))
            Entry = ToSection + Entry.mid(FromSection.size());
    }
    Sort();
}

void TCfgStorage::KeepSections(const QString& SectionPrefix, bool Inside)
{
    int Kept = 0;
    for (int Index = 0; Index < FCount; ++Index) {
        QString& Entry = FHeap[static_cast<std::size_t>(Index)];
        // A stable compaction in place: kept entries move forward in their order, so a sorted
        // store stays sorted.
        if (InSectionTree(Entry, SectionPrefix) != Inside)
            continue;
        if (Kept != Index)
            FHeap[static_cast<std::size_t>(Kept)] = std::move(Entry);
        ++Kept;
    }
    // The freed slots are emptied so their strings are released; the vector keeps its length and
    // only FCount shrinks.
    for (int Index = Kept; Index < FCount; ++Index)
        FHeap[static_cast<std::size_t>(Index)] = QString();
    FCount = Kept;
}

void TCfgStorage::ClipToSections(const QString& SectionPrefix)
{
    KeepSections(SectionPrefix, true);
}

void TCfgStorage::DeleteSections(const QString& SectionPrefix)
{
    KeepSections(SectionPrefix, false);
}

void TCfgStorage::ReplaceEntries(THeap&& Entries)
{
    FHeap = std::move(Entries);
    FCount = static_cast<int>(FHeap.size());
}

void TCfgStorage::Merge(const ICfgStorage& Source)
{
    const int SourceCount = Source.GetCount();
    THeap Result;
    Result.reserve(static_cast<std::size_t>(FCount) + static_cast<std::size_t>(SourceCount));
    int Own = 0;
    int Other = 0;
    while (Own < FCount && Other < SourceCount) {
        // A merge of two ordered runs by name: own [A=1, C=3] and source [A=9, B=2] give [A=9,
        // B=2, C=3].
        const int Order = AnsiCompareText(GetNames(Own), Source.GetNames(Other));
        if (Order < 0) {
            Result.push_back(FHeap[static_cast<std::size_t>(Own++)]);
        } else {
            Result.push_back(Source.GetItems(Other++));
            // Only one own entry is dropped per equal source entry: own [A=1, A=2] and source
            // [A=9] give [A=9, A=2].
            if (Order == 0)
                ++Own;
        }
    }
    while (Own < FCount)
        Result.push_back(FHeap[static_cast<std::size_t>(Own++)]);
    while (Other < SourceCount)
        Result.push_back(Source.GetItems(Other++));
    ReplaceEntries(std::move(Result));
    // A source out of order would leave this store out of order while it counts as sorted, and
    // lookups would miss entries.
    if (FSorted) {
        // CheckSorted runs only when the store counted as sorted before, and Sort only if the
        // merged entries turn out out of order.
        CheckSorted();
        if (!FSorted)
            Sort();
    }
}

void TCfgStorage::Intersection(const ICfgStorage& Source)
{
    const int SourceCount = Source.GetCount();
    THeap Result;
    int Own = 0;
    int Other = 0;
    while (Own < FCount && Other < SourceCount) {
        // Whole items, key and value, are compared here, unlike Merge, which compares names.
        const int Order
            = AnsiCompareText(FHeap[static_cast<std::size_t>(Own)], Source.GetItems(Other));
        if (Order < 0) {
            ++Own;
        } else if (Order > 0) {
            ++Other;
        } else {
            // The own entry is kept with its own letter case: own [A=1, B=2] and source [a=1, B=3]
            // leave [A=1].
            Result.push_back(FHeap[static_cast<std::size_t>(Own)]);
            ++Own;
            ++Other;
        }
    }
    ReplaceEntries(std::move(Result));
}
