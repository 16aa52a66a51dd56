#pragma once
#include "platform/nexus/NxCryptVfs.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>

// A table encryption engine: names the key of a table. The cipher itself is the encrypting VFS
// (NxCryptVfs.h); an engine contributes its side's default key, used for tables without a
// password. Engine classes are registered under a name per side (client or server) and looked up
// by the name a table's dictionary gives. The registry is safe to use from any thread.
class TnxBaseEncryptionEngine
{
public:
    TnxBaseEncryptionEngine() = default;
    virtual ~TnxBaseEncryptionEngine() = default;
    TnxBaseEncryptionEngine(const TnxBaseEncryptionEngine&) = delete;
    TnxBaseEncryptionEngine& operator=(const TnxBaseEncryptionEngine&) = delete;

    // The key of a table that has no password of its own: an 8-bit text.
    virtual QByteArray DefaultKey() const = 0;

    // The name the engine was found under (empty for an engine made directly).
    const QString& Name() const { return FName; }

    // The key for a table under this engine: Password when it is not empty, else DefaultKey().
    TNxCryptKey TableKey(const QString& Password) const;

    // Registers TEngine under Name for one side. Registering the same class again under the same
    // name and side only changes its priority.
    template <class TEngine> static void Register(const QString& Name, bool ForServer, int Priority)
    {
        RegisterClass(
            typeid(TEngine), [] { return std::make_unique<TEngine>(); }, Name, ForServer, Priority);
    }
    // Removes every registration of TEngine.
    template <class TEngine> static void Unregister() { UnregisterClass(typeid(TEngine)); }

    // A new engine of the class registered under Name (ASCII letter case ignored) for the side, the
    // one of highest priority (the earliest registered among equals); null when there is none.
    static std::unique_ptr<TnxBaseEncryptionEngine> Find(const QString& Name, bool ForServer);

private:
    using TFactory = std::function<std::unique_ptr<TnxBaseEncryptionEngine>()>;
    static void RegisterClass(
        std::type_index Class, TFactory Factory, const QString& Name, bool ForServer, int Priority);
    static void UnregisterClass(std::type_index Class);

    QString FName;
};

// The engine of the client side.
class TnxOrvinelUserEncryptionEngine final : public TnxBaseEncryptionEngine
{
public:
    QByteArray DefaultKey() const override;
};

// The engine of the server side.
class TnxOrvinelServerEncryptionEngine final : public TnxBaseEncryptionEngine
{
public:
    QByteArray DefaultKey() const override;
};

// The name every table dictionary gives for its encryption engine.
inline const QString kOrvinelEngineName = QStringLiteral("Orvinel");

// The default keys are settings: each side's value starts as the program's built-in key and may be
// replaced at start-up (for instance from the configuration). An empty Key restores the built-in
// one. Never logged.
QByteArray OrvinelDefaultKey(bool ForServer);
void SetOrvinelDefaultKey(bool ForServer, const QByteArray& Key);

// Registers both engines under "Orvinel" (client side, then server side, priority 0) on the first
// call; further calls only count. Call before any table is built or opened.
void InitializeOrvinelEncryption();
// Undoes one InitializeOrvinelEncryption; the last one unregisters the server engine, then the
// client engine.
void FinalizeOrvinelEncryption();
