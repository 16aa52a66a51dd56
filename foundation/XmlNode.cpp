/*
 * Implements the element node. Standalone nodes come from Create and the writers, have no arena,
 * and use default memory. Arena nodes are built by the reader in a TXmlArena, and their lists live
 * in that arena's memory. Inside one arena, children are held in FNodes by non-owning pointers
 * whose use_count is 0. Handed turns such a child into a pointer that owns the arena whenever it
 * leaves its parent. Caption, description, attributes and kept arenas sit in a TExtra that is
 * allocated only on first need. Typed writers all go through Write, typed readers through Find and
 * Read, and text I/O goes through TXmlTextWriter and TXmlTextReader.
 */
#include "foundation/XmlNode.h"

#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/Version.h"
#include "foundation/XmlText.h"

#include <algorithm>
#include <limits>
#include <new>
#include <typeinfo>

namespace {

// A string child whose value is Base64 carries this attribute with the value below; ReadCodedStr
// decodes only then.
const QString kCodeAttribute = QStringLiteral("code");
const QString kCode3to4 = QStringLiteral("3to4");

// Write, Find and GetNode test this before doing anything else.
bool HoldsBackslash(const QString& Name)
{
    return Name.contains(QLatin1Char('\\'));
}

}  // namespace

TXmlNode::TXmlNode(const QString& NodeName)
    : FName(NodeName)
{
}

// Putting FNodes into the arena's memory also sets what Memory() returns, and TExtra is later
// allocated from that memory.
TXmlNode::TXmlNode(TXmlArena& Arena)
    : FArena(&Arena)
    , FNodes(Arena.Memory())
{
}

TXmlNode::~TXmlNode()
{
    // FExtra is destroyed and freed through the same resource that Extra() took it from.
    if (FExtra != nullptr) {
        std::pmr::polymorphic_allocator<TExtra> Allocator(Memory());
        std::allocator_traits<decltype(Allocator)>::destroy(Allocator, FExtra);
        Allocator.deallocate(FExtra, 1);
    }
}

std::shared_ptr<IXmlNode> TXmlNode::Create(const QString& NodeName)
{
    return std::make_shared<TXmlNode>(NodeName);
}

TXmlNode::TExtra& TXmlNode::Extra()
{
    // Nodes without a caption, description or attributes keep FExtra null; the getters check for
    // null instead of allocating.
    if (FExtra == nullptr) {
        std::pmr::polymorphic_allocator<TExtra> Allocator(Memory());
        TExtra* Extra = Allocator.allocate(1);
        // Placement new with Memory() makes the Attributes vector use the node's resource as well.
        new (Extra) TExtra(Memory());
        FExtra = Extra;
    }
    return *FExtra;
}

void TXmlNode::KeepArena(std::shared_ptr<TXmlArena> Arena)
{
    TExtra& Own = Extra();
    // The first arena is simply stored; pruning happens only when earlier arenas already exist.
    if (!Own.Loaded.empty()) {
        // A node read into again and again keeps only the arenas still in use: its own texts
        // leave the earlier ones, then those that no child and nothing handed out refers to go.
        if (FSharedName != nullptr) {
            FName = *FSharedName;
            FSharedName = nullptr;
        }
        FValue.MakeOwn();
        Own.Caption.MakeOwn();
        Own.Description.MakeOwn();
        for (TAttribute& Attribute : Own.Attributes)
            Attribute.Value.MakeOwn();
        std::erase_if(Own.Loaded, [this](const std::shared_ptr<TXmlArena>& Kept) {
            // A count above 1 means something else, such as a handed-out node aliasing the arena,
            // still owns it.
            if (Kept.use_count() > 1)
                return false;
            // The arena is also kept while any non-owned child (use_count 0) lives in it.
            return std::none_of(FNodes.begin(), FNodes.end(), [&Kept](const auto& Child) {
                return Child.use_count() == 0
                    && static_cast<const TXmlNode*>(Child.get())->FArena == Kept.get();
            });
        });
    }
    // The new arena is appended after pruning, so it can never be pruned in the same call.
    Own.Loaded.push_back(std::move(Arena));
}

std::shared_ptr<IXmlNode> TXmlNode::Handed(const std::shared_ptr<IXmlNode>& Child)
{
    // Standalone and owned children, and null, are returned unchanged; only non-owned arena
    // children need wrapping.
    if (!Child || Child.use_count() != 0)
        return Child;
    auto* Node = static_cast<TXmlNode*>(Child.get());
    // Aliasing constructor: the result points at the node but shares ownership of its arena, so
    // the holder keeps the whole arena alive.
    return std::shared_ptr<IXmlNode>(Node->FArena->shared_from_this(), Node);
}

std::shared_ptr<IXmlNode> TXmlNode::Unowned(TXmlNode* Child)
{
    // Aliasing an empty owner gives a non-null pointer with use_count 0 that never deletes Child;
    // Handed relies on that zero.
    return std::shared_ptr<IXmlNode>(std::shared_ptr<IXmlNode>(), Child);
}

const QString& TXmlNode::NameOf(const IXmlNode& Child, QString& Scratch)
{
    // For TXmlNode the stored name is returned by reference without copying. Other classes are
    // copied into Scratch, so the reference lasts until Scratch is reused.
    if (typeid(Child) == typeid(TXmlNode))
        return static_cast<const TXmlNode&>(Child).Name();
    Scratch = Child.GetName();
    return Scratch;
}

const TXmlNode::TAttribute* TXmlNode::FindAttribute(const QString& Name) const
{
    if (FExtra == nullptr)
        return nullptr;
    for (const TAttribute& Attribute : FExtra->Attributes) {
        // The first attribute whose name matches wins; later attributes of the same name are never
        // found.
        if (SameText(Attribute.Name, Name))
            return &Attribute;
    }
    return nullptr;
}

Variant TXmlNode::GetAttributes(const QString& AttribName) const
{
    const TAttribute* Attribute = FindAttribute(AttribName);
    return Attribute != nullptr ? Attribute->Value.Value() : Variant();
}

Variant TXmlNode::GetAttributesDef(const QString& AttribName, const Variant& Default) const
{
    const TAttribute* Attribute = FindAttribute(AttribName);
    return Attribute != nullptr ? Attribute->Value.Value() : Default;
}

QString TXmlNode::GetCaption() const
{
    return FExtra != nullptr ? FExtra->Caption.Text() : QString();
}

QString TXmlNode::GetDescription() const
{
    return FExtra != nullptr ? FExtra->Description.Text() : QString();
}

void TXmlNode::SetCaption(const QString& Value)
{
    Extra().Caption.Set(Value);
}

void TXmlNode::SetDescription(const QString& Value)
{
    Extra().Description.Set(Value);
}

void TXmlNode::SetName(const QString& Value)
{
    FName = Value;
    FSharedName = nullptr;
}

std::shared_ptr<IXmlNode> TXmlNode::GetChildNodes(int Index) const
{
    // The cast to size_t happens only after the negative check, so -1 cannot wrap into a large
    // index.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FNodes.size())
        return nullptr;
    return Handed(FNodes[static_cast<std::size_t>(Index)]);
}

Variant TXmlNode::GetChildValues(const QString& Name, int Index) const
{
    const std::shared_ptr<IXmlNode> Child = Find(Name, Index);
    return Child ? Child->GetValue() : Variant();
}

void TXmlNode::SetAttributes(const QString& AttribName, const Variant& Value)
{
    TExtra& Own = Extra();
    for (TAttribute& Attribute : Own.Attributes) {
        if (SameText(Attribute.Name, AttribName)) {
            Attribute.Value.Set(Value);
            return;
        }
    }
    // A new attribute keeps AttribName exactly as given and goes to the end.
    Own.Attributes.emplace_back(TAttribute {AttribName, TXmlText()}).Value.Set(Value);
}

void TXmlNode::SetChildValues(const QString& Name, int Index, const Variant& Value)
{
    if (const std::shared_ptr<IXmlNode> Child = Find(Name, Index))
        Child->SetValue(Value);
    else
        Write(Name, Value, QString(), QString(), false);
}

void TXmlNode::WriteData(IStream& Data, int Level) const
{
    TXmlTextWriter Writer(Data);
    Writer.WriteNode(*this, Level);
    // Flush's result is dropped, so write errors are not reported here.
    Writer.Flush();
}

bool TXmlNode::ReadData(IStream& Data, bool aNoCoding)
{
    TXmlTextReader Reader(Data);
    const bool Result = Reader.ReadNode(*this, aNoCoding);
    // Finish runs even when ReadNode failed.
    Reader.Finish();
    return Result;
}

int TXmlNode::DataLength() const
{
    TMemoryStream Data;
    WriteData(Data, 0);
    // Outputs longer than INT_MAX bytes report INT_MAX.
    return static_cast<int>(
        std::min<std::int64_t>(Data.Bytes().size(), std::numeric_limits<int>::max()));
}

std::shared_ptr<IXmlNode> TXmlNode::Duplicate() const
{
    TMemoryStream Data;
    WriteData(Data, 0);
    // The copy is a standalone node, even when this node lives in an arena.
    auto Copy = std::make_shared<TXmlNode>(Name());
    // Writing left the position at the end; reading must start from the first byte.
    Data.Seek(0, soBeginning);
    Copy->ReadData(Data, false);
    return Copy;
}

void TXmlNode::Add(std::shared_ptr<IXmlNode> Node)
{
    if (!Node)
        return;
    // A node of this node's own arena is held without ownership: the arena must not keep itself.
    IXmlNode& Added = *Node;
    // Only a TXmlNode can carry an arena, so other implementations are always owned.
    if (typeid(Added) == typeid(TXmlNode)) {
        auto* Own = static_cast<TXmlNode*>(&Added);
        // The non-null test keeps two standalone nodes (both without an arena) from being taken as
        // same-arena.
        if (Own->FArena != nullptr && Own->FArena == FArena) {
            FNodes.push_back(Unowned(Own));
            return;
        }
    }
    // Nodes of another arena are owned here, which keeps that other arena alive.
    FNodes.push_back(std::move(Node));
}

std::shared_ptr<IXmlNode> TXmlNode::Write(const QString& Name, const Variant& Value,
    const QString& Caption, const QString& Description, bool aNoCoding)
{
    // The name is refused before any child is created, so nothing is appended.
    if (HoldsBackslash(Name)) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.Write: Unsupported GUS in XmlNode name"));
        return nullptr;
    }
    // New children are always standalone, even under an arena node.
    auto Child = std::make_shared<TXmlNode>(Name);
    Child->FValue.Set(Value);
    if (!Caption.isEmpty())
        Child->SetCaption(Caption);
    if (!Description.isEmpty())
        Child->SetDescription(Description);
    Child->FNoCoding = aNoCoding;
    FNodes.push_back(Child);
    return Child;
}

std::shared_ptr<IXmlNode> TXmlNode::WriteCodedStr(const QString& Name, const QString& Value,
    const QString& Caption, const QString& Description, TXmlCode Code, bool Utf16)
{
    if (Code == xcNone)
        return Write(Name, Value, Caption, Description, false);
    // Codes other than xcNone and xc3to4 append nothing.
    if (Code != xc3to4)
        return nullptr;
    const QString Encoded = Utf16 ? EncodeUniStrToText(Value) : EncodeStrToText(Value);
    std::shared_ptr<IXmlNode> Child = Write(Name, Encoded, Caption, Description, false);
    // Child is null only when Write refused the name.
    if (Child)
        Child->SetAttributes(kCodeAttribute, kCode3to4);
    return Child;
}

std::shared_ptr<IXmlNode> TXmlNode::WriteStr(const QString& Name, const QString& Value,
    const QString& Caption, const QString& Description, TXmlCode Code)
{
    return WriteCodedStr(Name, Value, Caption, Description, Code, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteUniStr(const QString& Name, const QString& Value,
    const QString& Caption, const QString& Description, TXmlCode Code)
{
    return WriteCodedStr(Name, Value, Caption, Description, Code, true);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteInteger(
    const QString& Name, std::int64_t Value, const QString& Caption, const QString& Description)
{
    return Write(Name, QString::number(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteFloat(const QString& Name, double Value, int DecPlaces,
    const QString& Caption, const QString& Description)
{
    return Write(Name, FloatToStrDot(Value, DecPlaces, false), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteDateTime(
    const QString& Name, TDateTime Value, const QString& Caption, const QString& Description)
{
    return Write(Name, DateTimeToIso(Value, true), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteDate(
    const QString& Name, TDateTime Value, const QString& Caption, const QString& Description)
{
    return Write(Name, DateToIso(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteTime(
    const QString& Name, TDateTime Value, const QString& Caption, const QString& Description)
{
    return Write(Name, TimeToIso(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::WriteBoolean(
    const QString& Name, bool Value, const QString& Caption, const QString& Description)
{
    return Write(Name, BoolToText(Value), Caption, Description, false);
}

std::shared_ptr<IXmlNode> TXmlNode::Find(const QString& Name, int Index) const
{
    if (HoldsBackslash(Name)) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.Find: Unsupported GUS in XmlNode name"));
        return nullptr;
    }
    if (Index < 0)
        return nullptr;
    int Count = 0;
    QString Scratch;
    for (const std::shared_ptr<IXmlNode>& Child : FNodes) {
        // Count++ compares before counting: with children "a", "b", "A", Find("a", 1) skips "a"
        // (count 0), passes "b", and returns "A".
        if (AnsiSameText(NameOf(*Child, Scratch), Name) && Count++ == Index)
            return Handed(Child);
    }
    return nullptr;
}

bool TXmlNode::Delete(const QString& Name, int Index)
{
    if (Index < 0)
        return false;
    int Count = 0;
    QString Scratch;
    for (auto Child = FNodes.begin(); Child != FNodes.end(); ++Child) {
        // Unlike Find, this match ignores case only for A-Z, so a name Find matches may not be
        // deleted.
        if (SameText(NameOf(**Child, Scratch), Name) && Count++ == Index) {
            // Erasing keeps the order of the remaining children and drops only this parent's hold
            // on the removed one.
            FNodes.erase(Child);
            return true;
        }
    }
    return false;
}

std::shared_ptr<IXmlNode> TXmlNode::GetNode(const QString& Name, int Index)
{
    std::shared_ptr<IXmlNode> Result = Find(Name, Index);
    // A negative Index or a refused name returns the null Result without appending.
    if (Result || Index < 0 || HoldsBackslash(Name))
        return Result;
    // Each new child is found by its own name, so Index + 1 appends always suffice.
    for (int Added = 0; !Result && Added <= Index; ++Added) {
        FNodes.push_back(Create(Name));
        Result = Find(Name, Index);
    }
    return Result;
}

int TXmlNode::NameCount(const QString& Name) const
{
    int Count = 0;
    QString Scratch;
    for (const std::shared_ptr<IXmlNode>& Child : FNodes) {
        if (SameText(NameOf(*Child, Scratch), Name))
            ++Count;
    }
    return Count;
}

Variant TXmlNode::Read(const QString& Name, int Index, const Variant& Default) const
{
    const std::shared_ptr<IXmlNode> Child = Find(Name, Index);
    if (!Child)
        return Default;
    Variant Value = Child->GetValue();
    // An empty element (Null value) reads as Default rather than as Null.
    return Value.IsNull() ? Default : Value;
}

QString TXmlNode::ReadCodedStr(
    const QString& Name, int Index, const QString& Default, bool Utf16) const
{
    const std::shared_ptr<IXmlNode> Child = Find(Name, Index);
    if (!Child || Child->GetValue().IsNull())
        return Default;
    const QString Text = VarToStr(Child->GetValue());
    // Decoding happens only when the code attribute is exactly "3to4", compared with case;
    // otherwise the stored text is returned as is.
    if (VarToStr(Child->GetAttributes(kCodeAttribute)) != kCode3to4)
        return Text;
    try {
        return Utf16 ? DecodeTextToUniStr(Text) : DecodeTextToStr(Text);
    } catch (const Exception& Error) {
        // A decode failure is logged under the public reader's name and gives Default, not the raw
        // Base64.
        WriteLog(mtErr,
            (Utf16 ? QStringLiteral("TXmlNode.ReadUniStr: ") : QStringLiteral("TXmlNode.ReadStr: "))
                + Error.Message());
        return Default;
    }
}

QString TXmlNode::ReadStr(const QString& Name, int Index, const QString& Default) const
{
    return ReadCodedStr(Name, Index, Default, false);
}

QString TXmlNode::ReadUniStr(const QString& Name, int Index, const QString& Default) const
{
    return ReadCodedStr(Name, Index, Default, true);
}

std::int64_t TXmlNode::ReadInteger(const QString& Name, int Index, std::int64_t Default) const
{
    // Default goes into Read as a Variant, so a missing child yields Default's own text, which is
    // parsed back; text that does not parse gives Default.
    return Int64OrDefault(VarToStr(Read(Name, Index, Variant(Default))), Default);
}

double TXmlNode::ReadFloat(const QString& Name, int Index, double Default) const
{
    return StrDotToFloat(VarToStr(Read(Name, Index, Variant(Default))), Default);
}

TDateTime TXmlNode::ReadDateTime(const QString& Name, int Index, TDateTime Default) const
{
    // Default is turned into ISO text and parsed again, so it loses whatever that form cannot
    // hold.
    return IsoToDateTime(VarToStr(Read(Name, Index, Variant(DateTimeToIso(Default, true)))));
}

TDateTime TXmlNode::ReadDate(const QString& Name, int Index, TDateTime Default) const
{
    return IsoToDate(VarToStr(Read(Name, Index, Variant(DateToIso(Default)))));
}

TDateTime TXmlNode::ReadTime(const QString& Name, int Index, TDateTime Default) const
{
    return IsoToTime(VarToStr(Read(Name, Index, Variant(TimeToIso(Default)))));
}

bool TXmlNode::ReadBoolean(const QString& Name, int Index, bool Default) const
{
    return TextToBool(VarToStr(Read(Name, Index, Variant(Default))), Default);
}

void TXmlNode::WriteAttribute(const QString& Name, const Variant& Value)
{
    SetAttributes(Name, Value);
}

Variant TXmlNode::ReadAttribute(const QString& Name, const Variant& Default) const
{
    const Variant Value = GetAttributes(Name);
    return Value.IsNull() ? Default : Value;
}

bool TXmlNode::LoadFromXml(const QString& Text)
{
    // Empty text returns before any reading, leaving the node unchanged.
    if (Text.isEmpty())
        return false;
    TMemoryStream Data(StringToBytes(Text));
    // Reads into this node itself, so the parsed element lands here and is not added as a child.
    return ReadData(Data, false);
}

QString TXmlNode::SaveToXml() const
{
    TMemoryStream Data;
    WriteData(Data, 0);
    return BytesToString(Data.Bytes());
}
