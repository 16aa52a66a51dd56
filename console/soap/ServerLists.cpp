#include "console/soap/ServerLists.h"

#include "foundation/TextForms.h"

#include <QByteArrayView>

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

// Counts the start tags of one element in an answer's bytes as they arrive (see CountedItemsWatch).
class TCountedItems : public ISoapAnswerWatch
{
public:
    TCountedItems(const char* Element, const TListBound& Bound)
        : FElement(QByteArray(Element).toLower())
        , FBound(Bound)
    {
    }

    bool Watch(const QByteArray& Body, qsizetype From) override
    {
        // A tag that began among the bytes before and was cut off is looked at again from its
        // start (FScanned stopped there).
        Q_UNUSED(From);
        qsizetype Position = FScanned;
        const char* Data = Body.constData();
        const qsizetype End = Body.size();
        for (; Position < End; ++Position) {
            qsizetype Name = -1;
            if (Data[Position] == '<') {
                Name = Position + 1;
            } else if (Data[Position] == '&') {
                if (End - Position < 4)
                    break;  // "&lt;" may be cut off
                if (Data[Position + 1] != 'l' || Data[Position + 2] != 't' || Data[Position + 3] != ';')
                    continue;
                Name = Position + 4;
            } else {
                continue;
            }
            // Needs the name and the byte after it; wait for more when they have not come yet.
            if (End - Name < FElement.size() + 1)
                break;
            if (!QByteArrayView(Data + Name, FElement.size()).compare(FElement, Qt::CaseInsensitive)
                && EndsName(Data[Name + FElement.size()]) && ++FCount > FBound.Limit)
                return false;
        }
        FScanned = Position;
        return true;
    }

    [[noreturn]] void Refuse() const override { ThrowListTooLarge(FBound); }

private:
    // A byte that ends an element's name in a start tag (blank, "/", ">" or the "&" of "&gt;").
    static bool EndsName(char Byte)
    {
        return Byte == ' ' || Byte == '\t' || Byte == '\r' || Byte == '\n' || Byte == '/'
            || Byte == '>' || Byte == '&';
    }

    QByteArray FElement;
    const TListBound& FBound;
    qsizetype FCount = 0;
    qsizetype FScanned = 0;  // the bytes looked at so far
};

}  // namespace

std::shared_ptr<ISoapAnswerWatch> CountedItemsWatch(const char* Element, const TListBound& Bound)
{
    return std::make_shared<TCountedItems>(Element, Bound);
}

std::shared_ptr<ISoapAnswerWatch> UserListWatch()
{
    return CountedItemsWatch("user", kUserListBound);
}

std::shared_ptr<ISoapAnswerWatch> MembershipListWatch()
{
    return CountedItemsWatch("User", kUserListBound);
}

std::shared_ptr<ISoapAnswerWatch> GroupListWatch()
{
    return CountedItemsWatch("group", kGroupListBound);
}

std::shared_ptr<ISoapAnswerWatch> DatabaseListWatch()
{
    return CountedItemsWatch("database", kDatabaseListBound);
}

std::shared_ptr<ISoapAnswerWatch> LicenceListWatch()
{
    return CountedItemsWatch("Licence", kApplicationListBound);
}

std::shared_ptr<ISoapAnswerWatch> ClientListWatch()
{
    return CountedItemsWatch("client", kClientListBound);
}

std::shared_ptr<ISoapAnswerWatch> DeviceListWatch()
{
    return CountedItemsWatch("device", kDeviceListBound);
}

std::shared_ptr<ISoapAnswerWatch> PluginListWatch()
{
    return CountedItemsWatch("plugin", kPluginListBound);
}

std::shared_ptr<ISoapAnswerWatch> ProjectListWatch()
{
    return CountedItemsWatch("Project", kProjectListBound);
}

std::shared_ptr<ISoapAnswerWatch> SyncServerListWatch()
{
    return CountedItemsWatch("Server", kSyncServerListBound);
}

std::shared_ptr<ISoapAnswerWatch> SyncTableListWatch()
{
    return CountedItemsWatch("Table", kSyncTableListBound);
}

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
