#include "console/soap/ServerLists.h"

#include "foundation/TextForms.h"

#include <limits>

namespace {

// The children named Name, at most Limit of them; Bound, when given, is thrown past that.
std::vector<std::shared_ptr<IXmlNode>> Collect(
    const IXmlNode* Node, const QString& Name, const TListBound* Bound)
{
    std::vector<std::shared_ptr<IXmlNode>> Result;
    if (Node == nullptr)
        return Result;
    const std::size_t Limit
        = Bound ? std::size_t(Bound->Limit) : std::numeric_limits<std::size_t>::max();
    const int Count = Node->GetChildCount();
    for (int Index = 0; Index < Count; ++Index) {
        std::shared_ptr<IXmlNode> Child = Node->GetChildNodes(Index);
        if (Child == nullptr || Child->GetName().compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        if (Result.size() == Limit)
            ThrowListTooLarge(*Bound);
        Result.push_back(std::move(Child));
    }
    return Result;
}

}  // namespace

void ThrowListTooLarge(const TListBound& Bound)
{
    throw EListTooLarge(
        QStringLiteral("%1 je příliš velký: má více než %2 %3.")
            .arg(QString::fromUtf8(Bound.List), FormatNumber(double(Bound.Limit), 0, false),
                QString::fromUtf8(Bound.Items)));
}

void CheckListCount(qsizetype Count, const TListBound& Bound)
{
    if (Count > Bound.Limit)
        ThrowListTooLarge(Bound);
}

std::vector<std::shared_ptr<IXmlNode>> ChildrenNamed(const IXmlNode* Node, const QString& Name)
{
    return Collect(Node, Name, nullptr);
}

std::vector<std::shared_ptr<IXmlNode>> ChildrenNamed(
    const IXmlNode* Node, const QString& Name, const TListBound& Bound)
{
    return Collect(Node, Name, &Bound);
}
