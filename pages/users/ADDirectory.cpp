/*
 * Resolves account and container names against one directory container, letter case ignored.
 * SplitAccountName reduces every accepted spelling to a domain part and a bare name;
 * NameInContainer and ResolveUser/ResolveGroup use it to reject names whose domain part names
 * another container. FindUser and FindGroup go through Find, which tries the directory's own
 * lookup, then case variants, then ListedName. ListedName enumerates a kind's names only on the
 * first call that needs it and keeps them in FListed, keyed by case-folded bare name.
 */
#include "pages/users/ADDirectory.h"

#include "foundation/TextRules.h"

#include <algorithm>

namespace {

const QString kPathPrefix = QStringLiteral("WinNT://");

// Whether Listed, a name as the container writes it ("name", or qualified as "name@domain" or
// "domain\name"), is Name of the container itself, letter case ignored.
bool NameOfContainer(const IADContainer& Container, const QString& Listed, const QString& Name)
{
    // A qualified entry such as "Alice@DOM" counts only when its domain part is the container's
    // own domain.
    const TAccountName Entry = SplitAccountName(Listed);
    return SameName(Entry.Name, Name)
        && (!Entry.Qualified || SameName(Entry.Domain, Container.Domain()));
}

// The object of Kind named Name: the directory's own lookup (LookUp) of Name, then of its lower-
// and upper-case forms where these are the same name, then of the name as the container lists it.
template <typename TEntry, typename TLookUp>
std::optional<TEntry> Find(
    IADContainer& Container, TADObjectKind Kind, const QString& Name, TLookUp&& LookUp)
{
    // An empty name costs no directory call.
    if (Name.isEmpty())
        return std::nullopt;
    if (std::optional<TEntry> Found = LookUp(Name))
        return Found;
    // A form equal to Name was already asked; a form that SameName does not treat as Name would
    // find another account.
    for (const QString& Form : {Name.toLower(), Name.toUpper()}) {
        if (Form == Name || !SameName(Form, Name))
            continue;
        if (std::optional<TEntry> Found = LookUp(Form))
            return Found;
    }
    // Last resort, and the only step that may enumerate the container; the listed spelling is
    // handed back to LookUp, which may still find nothing.
    if (const std::optional<QString> Listed = Container.ListedName(Kind, Name))
        return LookUp(*Listed);
    return std::nullopt;
}

}  // namespace

TAccountName SplitAccountName(const QString& Text)
{
    if (Text.startsWith(kPathPrefix, Qt::CaseInsensitive)) {
        const QStringList Parts = Text.mid(kPathPrefix.size()).split(QLatin1Char('/'));
        // "WinNT://domain", "WinNT://domain/name", "WinNT://domain/computer/name"
        return {Parts.first(), Parts.size() > 1 ? Parts.last() : QString(), true};
    }
    // A backslash wins over "@": "DOM\a@b" gives domain DOM and name "a@b".
    const qsizetype Backslash = Text.indexOf(QLatin1Char('\\'));
    if (Backslash >= 0)
        return {Text.left(Backslash), Text.mid(Backslash + 1), true};
    // The last "@" splits, so "a@b@DOM" gives name "a@b" and domain DOM.
    const qsizetype At = Text.lastIndexOf(QLatin1Char('@'));
    if (At >= 0)
        return {Text.mid(At + 1), Text.left(At), true};
    return {QString(), Text, false};
}

QString ContainerName(const QString& Text)
{
    // Any text that is not a path comes back unchanged, "domain\name" included.
    return Text.startsWith(kPathPrefix, Qt::CaseInsensitive) ? SplitAccountName(Text).Domain : Text;
}

QString AccountPath(const QString& Domain, const QString& Name)
{
    return kPathPrefix + Domain + QLatin1Char('/') + Name;
}

QString NameInContainer(const IADContainer& Container, const QString& Account)
{
    const TAccountName Split = SplitAccountName(Account);
    if (Split.Qualified && !SameName(Split.Domain, Container.Domain()))
        return {};
    return Split.Name;
}

QStringList IADContainer::Names(TADObjectKind Kind)
{
    QStringList Listed;
    // Accepts every name; ListNames itself throws past kADMaxListed.
    ListNames(Kind, [&Listed](const QString& Name) {
        Listed.append(Name);
        return true;
    });
    return Listed;
}

std::optional<TADUserEntry> IADContainer::FindUser(const QString& Name)
{
    return Find<TADUserEntry>(*this, okUser, Name,
        [this](const QString& Asked) { return LookUpUser(Asked); });
}

std::optional<TADGroupEntry> IADContainer::FindGroup(const QString& Name)
{
    return Find<TADGroupEntry>(*this, okGroup, Name,
        [this](const QString& Asked) { return LookUpGroup(Asked); });
}

std::optional<QString> IADContainer::ListedName(TADObjectKind Kind, const QString& Name)
{
    // One cache per kind, indexed by the enum value.
    TListedNames& Listed = FListed[Kind];
    if (!Listed.Read) {
        QMultiHash<QString, QString> Names;
        int Count = 0;
        // Returns false once Count reaches kADMaxListed, so enumeration stops after that many
        // names, before ListNames would throw.
        ListNames(Kind, [&](const QString& Each) {
            Names.insert(SplitAccountName(Each).Name.toCaseFolded(), Each);
            return ++Count < kADMaxListed;
        });
        Listed.Names = std::move(Names);
        // Read is set only after ListNames returns, so an enumeration that threw is tried again on
        // the next call.
        Listed.Read = true;
    }
    // Several listed names can share one folded bare name ("DOM\Alice", "alice"); the first that
    // names this container wins.
    for (const QString& Each : Listed.Names.values(Name.toCaseFolded())) {
        if (NameOfContainer(*this, Each, Name))
            return Each;
    }
    return std::nullopt;
}

bool ListsName(const QStringList& Names, const QString& Name)
{
    return std::any_of(Names.cbegin(), Names.cend(),
        [&Name](const QString& Listed) { return SameName(Listed, Name); });
}

bool BelongsTo(const TADUserEntry& User, const TADGroupEntry& Group)
{
    // Id -1 means no id, so a user without a primary group (GroupId -1) never matches by id.
    return ListsName(Group.Members, User.Name) || (Group.Id >= 0 && User.GroupId == Group.Id);
}

std::optional<TADUserEntry> ResolveUser(IADContainer& Container, const QString& Account)
{
    const QString Name = NameInContainer(Container, Account);
    // Empty for an empty name or a domain part naming another container; nothing is looked up
    // then.
    if (Name.isEmpty())
        return std::nullopt;
    return Container.FindUser(Name);
}

std::optional<TADGroupEntry> ResolveGroup(IADContainer& Container, const QString& Account)
{
    const QString Name = NameInContainer(Container, Account);
    if (Name.isEmpty())
        return std::nullopt;
    return Container.FindGroup(Name);
}
