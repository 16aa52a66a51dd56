#pragma once
#include "data/IdaTypes.h"
#include "foundation/HistoryRec.h"
#include "foundation/WizardFields.h"

#include <QString>

#include <cstdint>
#include <memory>

class IStream;

// One item of a codebook, as the codebook table holds it.
struct TCodeBookRec
{
    QString CodeBookName;
    QString CodeBookCaption;
    std::int32_t Order = 0;  // place among the items of one parent
    std::int64_t ParentCode = 0;  // 0: the top level
    std::int64_t Code = 0;
    QString Text;
    bool xFixed = false;  // the table's field Fixed
    bool Active = false;
    std::shared_ptr<IStream> Picture;  // null when the item has none
    std::shared_ptr<IStream> Data;
    THistoryRec History;
};

// The codebook table: every codebook's items in one table, keyed by codebook name and code, with
// one text per parent (the index Text) and the order of the items of a parent (Order).
// ChildrenCount and DataAsText are calculated. The column descriptors show the order, code, text,
// children count, active flag and picture, sortable by order, code and text.
const TidaFields& CodeBookFields();
const TidaIndices& CodeBookIndices();
// One descriptor per field of CodeBookFields, in the same order.
const TWizardFields& CodeBookColumns();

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
