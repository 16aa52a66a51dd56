#pragma once
#include <QString>

#include <cstdint>
#include <memory>

// Answers questions about codebooks: named lists of coded items, each with a text, an order, an
// optional parent code, an active flag and an optional picture. The host program supplies one
// per thread; the codebook controls ask only these questions. Codes 0 name the top level.
class ICodeBookProvider
{
public:
    virtual ~ICodeBookProvider() = default;
    virtual int ChildCount(const QString& CodeBookName, std::int64_t ParentCode) = 0;
    virtual QString CodeText(const QString& CodeBookName, std::int64_t Code) = 0;
    virtual QString FullText(const QString& CodeBookName, std::int64_t ParentCode, std::int64_t Code,
                             const QString& Separator) = 0;
    virtual std::int64_t FindCode(const QString& CodeBookName, std::int64_t ParentCode, const QString& Text,
                                  int Flags) = 0;
    virtual QString ChildText(const QString& CodeBookName, std::int64_t ParentCode, int Index) = 0;
    virtual std::int64_t ChildCode(const QString& CodeBookName, std::int64_t ParentCode, int Index) = 0;
    virtual bool HasPicture(const QString& CodeBookName, std::int64_t Code) = 0;
    // Empty when the codebook is not found.
    virtual QString GetCaption(const QString& CodeBookName) = 0;
    // Not empty when the codebook is defined.
    virtual QString GetDefinition(const QString& CodeBookName) = 0;
    virtual bool Exists(const QString& CodeBookName, std::int64_t Code) = 0;
    virtual bool IsActive(const QString& CodeBookName, std::int64_t Code) = 0;
    virtual int ItemCount(const QString& CodeBookName) = 0;
};

// The calling thread's provider; empty unless the host program set one.
std::shared_ptr<ICodeBookProvider>& CodeBookProvider();
