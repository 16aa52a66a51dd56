/*
 * Holds the elements and texts of one parsed document in memory that lives as long as the arena.
 * TBlocks hands out memory by moving a cursor through growing blocks and frees nothing before the
 * arena goes. NewNode builds nodes there, Name keeps one string per name and Keep copies bytes
 * there. A TXmlText holds its own value, or a pointer and length into those bytes that is decoded
 * only when asked for.
 */
#include "foundation/XmlArena.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Tokens.h"
#include "foundation/XmlNode.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Blocks grow from the first size to the last, so that a small document takes little memory.
constexpr std::size_t kFirstBlockSize = 2 * 1024;
constexpr std::size_t kBlockSize = 256 * 1024;
// Larger requests get a block of their own.
constexpr std::size_t kLargeRequest = kBlockSize / 4;
// Node blocks grow likewise.
constexpr std::size_t kFirstNodeBlock = 8;
constexpr std::size_t kNodeBlock = 256;

}  // namespace

// TXmlText

TXmlText::TXmlText(TXmlText&& Other) noexcept
{
    *this = std::move(Other);
}

// Only the union member that FForm names is alive, so only that one is moved; a piece is copied as
// a pointer and a length. Other is left Null.
TXmlText& TXmlText::operator=(TXmlText&& Other) noexcept
{
    if (this == &Other)
        return *this;
    Reset();
    if (Other.FForm == tfOwn)
        new (&FOwn) Variant(std::move(Other.FOwn));
    else if (Other.FForm == tfString)
        new (&FString) QString(std::move(Other.FString));
    else if (Other.FForm != tfNull)
        FPiece = Other.FPiece;
    FForm = Other.FForm;
    Other.Reset();
    return *this;
}

void TXmlText::Reset()
{
    if (FForm == tfOwn)
        FOwn.~Variant();
    else if (FForm == tfString)
        FString.~QString();
    FForm = tfNull;
}

void TXmlText::Set(const Variant& Value)
{
    Reset();
    switch (Value.Type()) {
    case Variant::vtNull:
        break;
    // A string Variant is stored as a bare QString (tfString), not as a Variant.
    case Variant::vtString:
        new (&FString) QString(Value.ToString());
        FForm = tfString;
        break;
    default:
        new (&FOwn) Variant(Value);
        FForm = tfOwn;
    }
}

void TXmlText::MakeOwn()
{
    // Decodes the piece once and stores the result through Set, so the text no longer depends on
    // the arena's bytes.
    if (FForm != tfNull && FForm != tfOwn && FForm != tfString)
        Set(Variant(Text()));
}

void TXmlText::SetPiece(const char* Bytes, qsizetype Length, TForm Form)
{
    Reset();
    FPiece = TPiece {Bytes, Length};
    FForm = Form;
}

Variant TXmlText::Value() const
{
    switch (FForm) {
    case tfNull:
        return Variant();
    case tfOwn:
        return FOwn;
    case tfString:
        return Variant(FString);
    default:
        return Variant(Text());
    }
}

// Element text and attribute values are UTF-8; bytes that are no valid UTF-8 (an element
// written in the ANSI code page) are read in the ANSI code page rather than lost.
QString TXmlText::Text() const
{
    switch (FForm) {
    case tfNull:
        return QString();
    case tfOwn:
        return VarToStr(FOwn);
    case tfString:
        return FString;
    case tfAscii:
        return QString::fromLatin1(FPiece.Bytes, FPiece.Length);
    case tfText:
    case tfAnsi:
        break;
    }
    const QByteArray Raw = QByteArray::fromRawData(FPiece.Bytes, FPiece.Length);
    QString Text;
    if (FForm == tfAnsi || !QByteArrayView(Raw).isValidUtf8())
        Text = AnsiDecode(Raw);
    else
        Text = QString::fromUtf8(Raw);
    // Entities are decoded only when the raw bytes hold an ampersand, which saves a pass for most
    // texts.
    if (Raw.contains('&'))
        Text = HtmlDecode(Text);
    return Text;
}

bool TXmlText::IsEmpty() const
{
    switch (FForm) {
    case tfNull:
        return true;
    case tfOwn:
        return VarToStr(FOwn).isEmpty();
    case tfString:
        return FString.isEmpty();
    default:
        return FPiece.Length == 0;
    }
}

// TXmlArena

TXmlArena::TBlocks::~TBlocks()
{
    for (void* Block : FBlocks)
        ::operator delete(Block);
}

void* TXmlArena::TBlocks::do_allocate(std::size_t Bytes, std::size_t Alignment)
{
    // Requests of 64 KiB or more get a block of their own. The cursor stays where it is, so later
    // small requests go on filling the current block.
    if (Bytes >= kLargeRequest) {
        void* Block = ::operator new(Bytes);
        FBlocks.push_back(Block);
        return Block;
    }
    auto Aligned = [&] {
        const auto Address = reinterpret_cast<std::uintptr_t>(FCursor);
        // The padding up to the next multiple of Alignment: a cursor at an address ending in
        // 0x1003 with Alignment 8 gets (8 - 3) % 8 = 5 bytes and lands on 0x1008; an aligned
        // cursor gets 0.
        return FCursor + ((Alignment - Address % Alignment) % Alignment);
    };
    // When the request does not fit, the rest of the current block is left unused and a new block
    // is started.
    if (FCursor == nullptr || Aligned() + Bytes > FLimit) {
        // Each new block is double the last, from 2 KiB up to 256 KiB, and keeps doubling until it
        // holds Bytes plus padding: after a 2 KiB block, a 10000-byte request goes 4096, 8192,
        // 16384.
        std::size_t Size = FBlockSize == 0 ? kFirstBlockSize : FBlockSize * 2;
        while (Size < kBlockSize && Size < Bytes + Alignment)
            Size *= 2;
        FBlockSize = std::min(Size, kBlockSize);
        FBlocks.push_back(::operator new(FBlockSize));
        FCursor = static_cast<char*>(FBlocks.back());
        FLimit = FCursor + FBlockSize;
    }
    char* Result = Aligned();
    FCursor = Result + Bytes;
    return Result;
}

TXmlArena::TXmlArena(const QByteArray& Source)
    : FSource(Source)
{
}

TXmlArena::~TXmlArena()
{
    // Nodes may hold nodes of other arenas and child lists in this one: they go first, in the
    // order they were made.
    for (std::size_t Block = 0; Block < FNodeBlocks.size(); ++Block) {
        const auto& [Nodes, Size] = FNodeBlocks[Block];
        // Every block but the last is full; in the last, only the first FNodesUsed slots hold
        // constructed nodes.
        const std::size_t Count = Block + 1 == FNodeBlocks.size() ? FNodesUsed : Size;
        for (std::size_t Index = 0; Index < Count; ++Index)
            Nodes[Index].~TXmlNode();
    }
}

TXmlNode* TXmlArena::NewNode()
{
    // Node blocks grow 8, 16, 32 and so on up to 256 nodes. Their memory comes from FMemory and is
    // freed only with it.
    if (FNodeBlocks.empty() || FNodesUsed == FNodeBlocks.back().second) {
        const std::size_t Size = FNodeBlocks.empty()
            ? kFirstNodeBlock
            : std::min(FNodeBlocks.back().second * 2, kNodeBlock);
        FNodeBlocks.emplace_back(
            static_cast<TXmlNode*>(FMemory.allocate(sizeof(TXmlNode) * Size, alignof(TXmlNode))),
            Size);
        FNodesUsed = 0;
    }
    TXmlNode* Node = FNodeBlocks.back().first + FNodesUsed;
    new (Node) TXmlNode(*this);
    ++FNodesUsed;
    return Node;
}

const QString* TXmlArena::Name(const char* Bytes, qsizetype Length)
{
    const std::string_view Key(Bytes, static_cast<std::size_t>(Length));
    // The lookup uses the caller's bytes, and only a new name is copied with Keep, so every key
    // points into arena memory. unordered_map does not move its elements, so the pointers it hands
    // out stay valid as it grows.
    const auto Found = FNames.find(Key);
    if (Found != FNames.end())
        return &Found->second;
    const std::string_view Kept(Keep(Bytes, Length), Key.size());
    return &FNames.emplace(Kept, QString::fromLatin1(Bytes, Length)).first->second;
}

const char* TXmlArena::Keep(const char* Bytes, qsizetype Length)
{
    // An empty piece needs no memory: a string literal lasts for the whole program.
    if (Length == 0)
        return "";
    auto* Copy = static_cast<char*>(FMemory.allocate(static_cast<std::size_t>(Length), 1));
    std::memcpy(Copy, Bytes, static_cast<std::size_t>(Length));
    return Copy;
}
