/*
 * Keeps a process-wide registry of encryption engine classes, each entry a factory with a class,
 * name, side and priority, all guarded by one mutex. Find picks the best match and stamps the
 * registered name on the new engine. TableKey then builds a table's key from a password or, when
 * that is empty, from the engine's default key. The default key comes from a per-side setting that
 * falls back to a built-in key. InitializeOrvinelEncryption and FinalizeOrvinelEncryption are
 * counted, so only the first call registers the two engines and only the matching last call
 * removes them.
 */
#include "platform/nexus/NxEncryptionEngine.h"

#include "foundation/TextRules.h"

#include <mutex>
#include <vector>

namespace {

// One registry entry. Class, ForServer and Name (ASCII case ignored) together identify it, so one
// class may appear under several names or sides.
struct TRegistration
{
    std::type_index Class;
    std::function<std::unique_ptr<TnxBaseEncryptionEngine>()> Factory;
    QString Name;
    bool ForServer;
    int Priority;
};

// Function-local statics are built on first use, so Register works whatever order other files'
// static initialisers run in.
std::mutex& RegistryMutex()
{
    static std::mutex Mutex;
    return Mutex;
}

std::vector<TRegistration>& Registrations()
{
    static std::vector<TRegistration> List;
    return List;
}

const QByteArray kBuiltInUserKey
    = QByteArrayLiteral("Qw8#Tz2!Kp5$Vn9&Rb4*Xm7(Hs1)Gd6+Jf3=Lc0?Ye8[Ua2]Oi5{Nt9}Pk4@Wq7~");
const QByteArray kBuiltInServerKey
    = QByteArrayLiteral("eR3%yU6^iO9&pA2*sD5(fG8)hJ1-kL4_zX7+cV0=bN3;mQ6:wE9,rT2.yI5<uO8>");

std::mutex SettingMutex;
QByteArray UserKeySetting;  // empty: the built-in key
QByteArray ServerKeySetting;  // empty: the built-in key

std::mutex InitMutex;
int InitCount = 0;

}  // namespace

// DefaultKey is filled only for an empty password; with a password it keeps the value TNxCryptKey
// starts with.
TNxCryptKey TnxBaseEncryptionEngine::TableKey(const QString& Password) const
{
    TNxCryptKey Key;
    Key.EngineName = FName.toLatin1();
    Key.Password = Password;
    if (Password.isEmpty())
        Key.DefaultKey = DefaultKey();
    return Key;
}

void TnxBaseEncryptionEngine::RegisterClass(
    std::type_index Class, TFactory Factory, const QString& Name, bool ForServer, int Priority)
{
    std::lock_guard Lock(RegistryMutex());
    // A matching entry keeps its first factory and only takes the new priority. Its position, and
    // so its rank among equal priorities in Find, stays the same.
    for (auto& Entry : Registrations())
        if (Entry.Class == Class && Entry.ForServer == ForServer && SameText(Entry.Name, Name)) {
            Entry.Priority = Priority;
            return;
        }
    Registrations().push_back({Class, std::move(Factory), Name, ForServer, Priority});
}

void TnxBaseEncryptionEngine::UnregisterClass(std::type_index Class)
{
    std::lock_guard Lock(RegistryMutex());
    std::erase_if(
        Registrations(), [&](const TRegistration& Entry) { return Entry.Class == Class; });
}

std::unique_ptr<TnxBaseEncryptionEngine> TnxBaseEncryptionEngine::Find(
    const QString& Name, bool ForServer)
{
    TFactory Factory;
    QString Registered;
    {
        std::lock_guard Lock(RegistryMutex());
        const TRegistration* Best = nullptr;
        // The strict > keeps the earliest entry among equal priorities: of two priority-0 entries
        // under one name, the one pushed first wins.
        for (const auto& Entry : Registrations())
            if (Entry.ForServer == ForServer && SameText(Entry.Name, Name)
                && (Best == nullptr || Entry.Priority > Best->Priority))
                Best = &Entry;
        if (Best == nullptr)
            return nullptr;
        // The factory and name are copied out so the factory runs after the lock is released. A
        // factory that used the registry itself would otherwise block on this non-recursive mutex.
        Factory = Best->Factory;
        Registered = Best->Name;
    }
    auto Engine = Factory();
    Engine->FName = Registered;
    return Engine;
}

QByteArray TnxOrvinelUserEncryptionEngine::DefaultKey() const
{
    return OrvinelDefaultKey(false);
}

QByteArray TnxOrvinelServerEncryptionEngine::DefaultKey() const
{
    return OrvinelDefaultKey(true);
}

QByteArray OrvinelDefaultKey(bool ForServer)
{
    std::lock_guard Lock(SettingMutex);
    // The result is copied while SettingMutex is held, so a concurrent SetOrvinelDefaultKey cannot
    // change it mid-read.
    const QByteArray& Setting = ForServer ? ServerKeySetting : UserKeySetting;
    if (!Setting.isEmpty())
        return Setting;
    return ForServer ? kBuiltInServerKey : kBuiltInUserKey;
}

void SetOrvinelDefaultKey(bool ForServer, const QByteArray& Key)
{
    std::lock_guard Lock(SettingMutex);
    (ForServer ? ServerKeySetting : UserKeySetting) = Key;
}

void InitializeOrvinelEncryption()
{
    std::lock_guard Lock(InitMutex);
    // Post-increment: every call raises the count, but only the call that finds it at 0 registers.
    if (InitCount++ > 0)
        return;
    TnxBaseEncryptionEngine::Register<TnxOrvinelUserEncryptionEngine>(kOrvinelEngineName, false, 0);
    TnxBaseEncryptionEngine::Register<TnxOrvinelServerEncryptionEngine>(
        kOrvinelEngineName, true, 0);
}

void FinalizeOrvinelEncryption()
{
    std::lock_guard Lock(InitMutex);
    // A call at count 0 does nothing, so the count never goes negative. Only the call that brings
    // the count back to 0 unregisters.
    if (InitCount == 0 || --InitCount > 0)
        return;
    TnxBaseEncryptionEngine::Unregister<TnxOrvinelServerEncryptionEngine>();
    TnxBaseEncryptionEngine::Unregister<TnxOrvinelUserEncryptionEngine>();
}
