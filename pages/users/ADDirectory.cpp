#include "pages/users/ADDirectory.h"

#include "foundation/TextRules.h"

namespace {

const QString kPathPrefix = QStringLiteral("WinNT://");

}  // namespace

TAccountName SplitAccountName(const QString& Text)
{
    if (Text.startsWith(kPathPrefix, Qt::CaseInsensitive)) {
        const QStringList Parts = Text.mid(kPathPrefix.size()).split(QLatin1Char('/'));
        // "WinNT://domain", "WinNT://domain/name", "WinNT://domain/computer/name"
        return {Parts.first(), Parts.size() > 1 ? Parts.last() : QString()};
    }
    const qsizetype Backslash = Text.indexOf(QLatin1Char('\\'));
    if (Backslash >= 0)
        return {Text.left(Backslash), Text.mid(Backslash + 1)};
    const qsizetype At = Text.lastIndexOf(QLatin1Char('@'));
    if (At >= 0)
        return {Text.mid(At + 1), Text.left(At)};
    return {QString(), Text};
}

QString ContainerName(const QString& Text)
{
    return Text.startsWith(kPathPrefix, Qt::CaseInsensitive) ? SplitAccountName(Text).Domain : Text;
}

QString AccountPath(const QString& Domain, const QString& Name)
{
    return kPathPrefix + Domain + QLatin1Char('/') + Name;
}

QString NameInContainer(const IADContainer& Container, const QString& Account)
{
    const TAccountName Split = SplitAccountName(Account);
    if (!Split.Domain.isEmpty() && !SameName(Split.Domain, Container.Domain()))
        return {};
    return Split.Name;
}

std::optional<TADUserEntry> ResolveUser(IADContainer& Container, const QString& Account)
{
    const QString Name = NameInContainer(Container, Account);
    if (Name.isEmpty())
        return std::nullopt;
    if (auto Found = Container.FindUser(Name))
        return Found;
    // The directory may match letter case exactly; an account name never did.
    for (const QString& Listed : Container.UserNames()) {
        const TAccountName Entry = SplitAccountName(Listed);
        if (SameName(Entry.Name, Name)
            && (Entry.Domain.isEmpty() || SameName(Entry.Domain, Container.Domain())))
            return Container.FindUser(Listed);
    }
    return std::nullopt;
}

std::optional<TADGroupEntry> ResolveGroup(IADContainer& Container, const QString& Account)
{
    const QString Name = NameInContainer(Container, Account);
    if (Name.isEmpty())
        return std::nullopt;
    return Container.FindGroup(Name);
}
