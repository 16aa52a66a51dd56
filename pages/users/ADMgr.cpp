/*
 * Holds at most one bound container and serves every list and lookup from it; while nothing is
 * bound, lists are empty, lookups none and tests false. Open always releases the previous
 * container first, so a failed Open leaves nothing bound. Users and groups it makes share the
 * container pointer and keep it alive. GetADObjects binds a container of its own and leaves the
 * bound one alone.
 */
#include "pages/users/ADMgr.h"

// The default directory is the machine's name service.
tADMgr::tADMgr()
    : tADMgr(NameServiceDirectory())
{
}

tADMgr::tADMgr(std::shared_ptr<IADDirectory> Directory)
    : FDirectory(std::move(Directory))
{
}

QString tADMgr::Domain() const
{
    return FContainer ? FContainer->Domain() : QString();
}

bool tADMgr::Open(const QString& Domain)
{
    // Released before binding so a failure, including a thrown EDirectoryError, leaves nothing
    // bound.
    FContainer.reset();
    const QString Name = ContainerName(Domain);
    if (Name.isEmpty())
        return false;
    try {
        FContainer = FDirectory->Bind(Name);
    } catch (const EDirectoryError&) {
        FContainer.reset();
    }
    // Bind may also return none for an unreachable container.
    return FContainer != nullptr;
}

bool tADMgr::Open(const QString&, const QString&, const QString&)
{
    // The credentials are ignored.
    FContainer.reset();
    return false;
}

QStringList tADMgr::GetUsersName()
{
    return FContainer ? FContainer->UserNames() : QStringList();
}

QStringList tADMgr::GetUsersPaths()
{
    return WithPaths(GetUsersName());
}

QStringList tADMgr::GetGroupsName()
{
    return FContainer ? FContainer->GroupNames() : QStringList();
}

QStringList tADMgr::GetGroupsPaths()
{
    return WithPaths(GetGroupsName());
}

QStringList tADMgr::WithPaths(QStringList Names) const
{
    for (QString& Line : Names)
        Line = Line + QLatin1Char('=') + AccountPath(FContainer->Domain(), Line);
    return Names;
}

std::shared_ptr<IADUser> tADMgr::GetUserObj(const QString& UserName)
{
    if (!FContainer)
        return nullptr;
    try {
        // The user object keeps the name as it was asked.
        if (auto Entry = ResolveUser(*FContainer, UserName))
            return std::make_shared<tADUser>(FContainer, UserName, std::move(*Entry));
    } catch (const EDirectoryError&) {
        // An object that cannot be bound is none.
    }
    return nullptr;
}

std::shared_ptr<IADGroup> tADMgr::GetGroupObj(const QString& GroupName)
{
    if (!FContainer)
        return nullptr;
    try {
        if (auto Entry = ResolveGroup(*FContainer, GroupName))
            return std::make_shared<tADGroup>(FContainer, std::move(*Entry));
    } catch (const EDirectoryError&) {
        // An object that cannot be bound is none.
    }
    return nullptr;
}

bool tADMgr::ContainsUser(const QString& LoginName)
{
    // Unlike GetUserObj, an EDirectoryError is not caught here and reaches the caller.
    return FContainer && ResolveUser(*FContainer, LoginName).has_value();
}

bool tADMgr::ContainsGroup(const QString& GroupName)
{
    return FContainer && ResolveGroup(*FContainer, GroupName).has_value();
}

QStringList tADMgr::GetADObjects(const QString& ADPath)
{
    const QString Name = ContainerName(ADPath);
    // A separate bind: FContainer is neither used nor changed.
    const std::shared_ptr<IADContainer> Container
        = Name.isEmpty() ? nullptr : FDirectory->Bind(Name);
    // An empty container name and an unreachable container both end here.
    if (!Container)
        throw EDirectoryError(
            QStringLiteral("tADMgr.GetADObjects: kontejner adresářové služby „%1“ nelze otevřít")
                .arg(ADPath));
    return Container->GroupNames();
}
