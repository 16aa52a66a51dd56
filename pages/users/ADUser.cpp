/*
 * Implements the directory user behind IADUser from one account record that the container has
 * already read. The full name and work telephone are sections of that record's comma-separated
 * comment field, and the first and last names are split from the full name word by word. The path
 * is built from the container's domain and the record's name. GetUserGroups is the one call that
 * goes back to the container, binding a tADGroup for each group name it lists.
 */
#include "pages/users/ADUser.h"

#include "pages/users/ADGroup.h"

#include <utility>

namespace {

// The items of the comment field: full name, office, work telephone, home telephone, other.
enum TGecosItem { giFullName, giOffice, giWorkPhone };

// Sections are counted from 0 at each comma and trimmed; for "A B C, R5, 123", giWorkPhone (2)
// gives "123", and a section past the last comma gives an empty text.
QString GecosItem(const QString& Gecos, TGecosItem Item)
{
    return Gecos.section(QLatin1Char(','), Item, Item).trimmed();
}

QStringList Words(const QString& Text)
{
    return Text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

tADUser::tADUser(std::shared_ptr<IADContainer> Container, QString LogName, TADUserEntry Entry)
    : FContainer(std::move(Container))
    , FLogName(std::move(LogName))
    , FEntry(std::move(Entry))
    , FFullName(GecosItem(FEntry.Gecos, giFullName))
{
}

QString tADUser::FirstName() const
{
    // "A B C" gives "A B"; a name of one word leaves an empty list and an empty result.
    QStringList Parts = Words(FFullName);
    if (!Parts.isEmpty())
        Parts.removeLast();
    return Parts.join(QLatin1Char(' '));
}

QString tADUser::LastName() const
{
    const QStringList Parts = Words(FFullName);
    return Parts.isEmpty() ? QString() : Parts.last();
}

QString tADUser::TelephoneNumber() const
{
    return GecosItem(FEntry.Gecos, giWorkPhone);
}

QString tADUser::ADsPath() const
{
    return AccountPath(FContainer->Domain(), FEntry.Name);
}

IADGroups tADUser::GetUserGroups() const
{
    IADGroups Groups;
    // A name that FindGroup does not answer is skipped; each group found shares this user's
    // container.
    for (const QString& Name : FContainer->UserGroupNames(FEntry)) {
        if (auto Entry = FContainer->FindGroup(Name))
            Groups.push_back(std::make_shared<tADGroup>(FContainer, std::move(*Entry)));
    }
    return Groups;
}
