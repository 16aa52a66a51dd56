#pragma once
#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Class references of the data-access layer: a back end's constructor as a function that makes
// the object and hands out its interface. A constructor raises (EidaException, or any exception)
// when the object cannot be made; the caller turns that into its last error.
using TidaSessionClass = std::function<std::shared_ptr<IidaSession>(
    const std::shared_ptr<IidaManager>& Mgr, const QString& Name, TidaConnectionType ConnectionType,
    const QString& Host, std::uint16_t Port, const QString& User, const QString& Password,
    const QString& TablePassword, const QString& Params)>;
using TidaDatabaseClass = std::function<std::shared_ptr<IidaDatabase>(
    const std::shared_ptr<IidaSession>& Session, const QString& Name)>;

// The class reference of T: constructs T by std::make_shared with the arguments of TClass.
template <class T, class TClass> TClass IdaClassOf()
{
    return [](const auto&... Args) { return std::make_shared<T>(Args...); };
}

// The session-class registry: one class per session type, empty at start. A back end enters its
// class at program start; an entry is replaced by a later one and never removed.
void RegisterSessionClass(TidaSessionType Type, TidaSessionClass Class);
// The class of Type, or an empty function.
TidaSessionClass RegisteredSessionClass(TidaSessionType Type);

// The part of a session that is the same for every back end: its name and owning thread, the
// cache of open databases (one object per name, ignoring letter case) and the last error. A back
// end derives from it, calls this constructor first, connects (raising EidaException when it
// cannot), sets FType, and implements the operations left abstract. Every back-end operation
// resets FLastError, stores its failure there and lets no exception out.
//
// A session belongs to the thread that created it; only the database cache has a lock. Databases
// hold their session; Close (or the manager's SessionClose) releases the session's hold on them.
class TidaSession : public IidaSession, public std::enable_shared_from_this<TidaSession>
{
public:
    // Keeps Name and ConnectionType and the calling thread; the other arguments are the back
    // end's.
    TidaSession(const std::shared_ptr<IidaManager>& Mgr, const QString& Name,
        TidaConnectionType ConnectionType, const QString& Host, std::uint16_t Port,
        const QString& User, const QString& Password, const QString& TablePassword,
        const QString& Params);
    // Logs an error when databases are still listed.
    ~TidaSession() override;
    TidaSession(const TidaSession&) = delete;
    TidaSession& operator=(const TidaSession&) = delete;

    // Enters T into the registry for Type. T is constructed with the arguments of
    // TidaSessionClass.
    template <class T> static void Register(TidaSessionType Type)
    {
        RegisterSessionClass(Type, IdaClassOf<T, TidaSessionClass>());
    }

    // The back end's database class.
    virtual TidaDatabaseClass GetDatabaseClass() = 0;

    QString GetName() override;
    bool IsNexus3() override;
    TIdaError GetLastError() override;
    QString GetLastErrorText() override;
    TidaSessionType GetSessionType() override;
    TidaConnectionType GetConnectionType() override;
    std::uint32_t GetThreadId() override;
    void SetOnProgress(const TIdaOnProgress& Value) override;
    TIdaOnProgress GetOnProgress() override;
    // DatabaseOpen.
    std::shared_ptr<IidaDatabase> GetDatabase(const QString& Name) override;
    // The cached database of that name (ignoring letter case, Czech rules), or a new one made by
    // the database class and cached. Empty on failure, with the reason (and the database name)
    // in the last error.
    std::shared_ptr<IidaDatabase> DatabaseOpen(const QString& Name) override;
    // Drops the first cached database of that name; false when none. The last error stays.
    bool DatabaseClose(const QString& Name) override;
    // Drops every cached database.
    void Close() override;

protected:
    QString FName;
    TidaSessionType FType = stNexus1;  // set by the back end
    TidaConnectionType FConnectionType;
    std::uint32_t FThreadId;  // the creating thread
    TIdaError FLastError;
    std::mutex FDatabasesLock;  // guards FDatabases only
    std::vector<std::shared_ptr<IidaDatabase>> FDatabases;
    TIdaOnProgress FOnProgress;
};
