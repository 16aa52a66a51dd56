#pragma once
#include "foundation/Variant.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class TXmlNode;

// A text of an element (its value, caption, description or an attribute): Null, a value of its
// own, or a piece of the bytes it was read from, decoded each time it is asked for. A loaded
// document so holds no string per text; what is handed out is always a string of its own.
class TXmlText
{
public:
    enum TForm : std::uint8_t {
        tfNull,
        tfOwn,  // FOwn, not a string
        tfString,  // FString, a string value of its own
        tfAscii,  // bytes below 0x80 without "&": Latin-1 as they stand
        tfText,  // UTF-8, or the ANSI code page where they are no UTF-8; entities replaced
        tfAnsi,  // the ANSI code page; entities replaced
    };

    TXmlText() { }
    TXmlText(TXmlText&& Other) noexcept;
    TXmlText& operator=(TXmlText&& Other) noexcept;
    TXmlText(const TXmlText&) = delete;
    TXmlText& operator=(const TXmlText&) = delete;
    ~TXmlText() { Reset(); }

    TForm Form() const { return FForm; }
    bool IsNull() const { return FForm == tfNull; }
    // The bytes of a piece (any form but tfNull and tfOwn).
    const char* Bytes() const { return FPiece.Bytes; }
    qsizetype Length() const { return FPiece.Length; }
    // The string of tfString.
    const QString& String() const { return FString; }

    Variant Value() const;
    // The text form of Value ("" for Null).
    QString Text() const;
    // True when Text is "".
    bool IsEmpty() const;
    void Set(const Variant& Value);
    // A piece becomes a string of its own.
    void MakeOwn();
    // Bytes must outlive the text (they belong to the same arena).
    void SetPiece(const char* Bytes, qsizetype Length, TForm Form);

private:
    struct TPiece
    {
        const char* Bytes;
        qsizetype Length;
    };

    void Reset();

    union {
        Variant FOwn;
        QString FString;
        TPiece FPiece;
    };
    TForm FForm = tfNull;
};

// The storage of the elements read from one text: their nodes, child lists, names and the bytes
// their texts are pieces of. It is freed at once when the last node read into it is released
// (nodes handed out share its ownership).
class TXmlArena : public std::enable_shared_from_this<TXmlArena>
{
public:
    // Pieces of Source may be used as they stand: the arena keeps the bytes. Source must own its
    // bytes (no QByteArray::fromRawData).
    explicit TXmlArena(const QByteArray& Source);
    ~TXmlArena();
    TXmlArena(const TXmlArena&) = delete;
    TXmlArena& operator=(const TXmlArena&) = delete;

    std::pmr::memory_resource* Memory() { return &FMemory; }
    // A new empty element of this arena, destroyed with it.
    TXmlNode* NewNode();
    // The one string of each name read, kept as long as the arena.
    const QString* Name(const char* Bytes, qsizetype Length);
    // A copy of the bytes, kept as long as the arena.
    const char* Keep(const char* Bytes, qsizetype Length);

private:
    // Hands out memory from large blocks and frees it only with the arena.
    class TBlocks final : public std::pmr::memory_resource
    {
    public:
        TBlocks() = default;
        ~TBlocks() override;
        TBlocks(const TBlocks&) = delete;
        TBlocks& operator=(const TBlocks&) = delete;

    private:
        void* do_allocate(std::size_t Bytes, std::size_t Alignment) override;
        void do_deallocate(void*, std::size_t, std::size_t) override { }
        bool do_is_equal(const std::pmr::memory_resource& Other) const noexcept override
        {
            return this == &Other;
        }

        std::vector<void*> FBlocks;
        char* FCursor = nullptr;
        char* FLimit = nullptr;
        std::size_t FBlockSize = 0;  // of the last block
    };

    QByteArray FSource;
    TBlocks FMemory;
    std::vector<std::pair<TXmlNode*, std::size_t>>
        FNodeBlocks;  // nodes, room; FNodesUsed in the last
    std::size_t FNodesUsed = 0;
    std::unordered_map<std::string_view, QString> FNames;  // keys are kept bytes
};
