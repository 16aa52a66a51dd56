#include "console/PageFailures.h"

#include "foundation/Markup.h"
#include "ui/forms/Messages.h"

#include <QHash>

#include <algorithm>

TPageFailures::TMet TPageFailures::Meet(
    const TlxBaseSetupFrame* Page, const QString& Text, const QList<int>& Operations)
{
    const std::pair<std::size_t, qsizetype> Key {qHash(Text), Text.size()};
    for (TFailure& Failure : FFailures)
        if (Failure.Page == Page && Failure.Key == Key)
            return {false, Failure.Log.get()};
    if (int(FFailures.size()) >= kMaxFailures)
        FFailures.erase(FFailures.begin());  // its log writes its count as it goes
    FFailures.push_back({Page, Key, Operations, std::make_unique<TLastingFailureLog>()});
    return {true, FFailures.back().Log.get()};
}

void TPageFailures::Succeeded(const TlxBaseSetupFrame* Page, const QList<int>& Answered)
{
    if (Answered.isEmpty())
        return;
    std::erase_if(FFailures, [&](const TFailure& Failure) {
        if (Failure.Operations.isEmpty())
            return Failure.Page == Page;
        return std::any_of(Failure.Operations.begin(), Failure.Operations.end(),
            [&](int Operation) { return Answered.contains(Operation); });
    });
}

void TPageFailures::EndAll()
{
    FFailures.clear();
}

QList<int> TPageFailures::Grown(const std::vector<quint64>& Before, const std::vector<quint64>& Now)
{
    QList<int> Indices;
    for (std::size_t Index = 0; Index < Now.size(); ++Index)
        if (Now[Index] > (Index < Before.size() ? Before[Index] : 0))
            Indices.append(int(Index));
    return Indices;
}

void TellLeftOut(const QString& Message)
{
    if (!Message.isEmpty())
        MessageError(MessageText(Message));
}

QString ListedFailureText(const QString& Failure, qsizetype Length)
{
    // A message is the console's own markup around outside text encoded as entities: each
    // character shown takes at most a few of the message's, a tag or an entity no more than
    // kMarkupPerShown of them.
    constexpr qsizetype kMarkupPerShown = 16;
    return MessagePlainText(Failure.left(Length * kMarkupPerShown)).left(Length);
}
