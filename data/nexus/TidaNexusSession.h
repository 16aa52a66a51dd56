#pragma once
#include "data/TidaSession.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TnxServerEngine;
class TnxSession;

// What the back end's own classes need of their session besides IidaSession.
class IidaNexusSession
{
public:
    virtual ~IidaNexusSession() = default;
    // Block size of batch record transfers (65536).
    virtual std::uint32_t GetBatchBlockSize() = 0;
    // The embedded engine; nullptr for a session of a remote engine.
    virtual TnxServerEngine* GetServerEngine() = 0;
    // The engine-level session through which databases, tables and queries reach the engine.
    virtual TnxSession* GetNexusSession() = 0;
    // Removes every password from the engine session and registers the table password again.
    virtual void ResetTablePasswords() = 0;
};

// The session of the embedded engine (type stNexus4). The connection type ctLocalServer starts
// an engine inside the process (its data folder is the program's data folder); the remote
// connection types need a transport that this platform does not have and fail with their
// connection errors. A database is an engine alias: a name that stands for a folder.
//
// Created only connected: the constructor raises EidaException when the connection fails. Its
// operations report through the last error and never raise. One thread, that of its creator.
class TidaNexusSession : public TidaSession, public IidaNexusSession
{
public:
    TidaNexusSession(const std::shared_ptr<IidaManager>& Mgr, const QString& Name,
        TidaConnectionType ConnectionType, const QString& Host, std::uint16_t Port,
        const QString& User, const QString& Password, const QString& TablePassword,
        const QString& Params);
    ~TidaNexusSession() override;

    TidaDatabaseClass GetDatabaseClass() override;
    // {ctTCP, ctNamedPipe, ctLocalCOM, ctSharedMemory}, always.
    TidaConnectionTypes GetConnectionTypes() override;
    // Adds the alias Name for the folder given as the one text element of Params.
    bool DatabaseCreate(const QString& Name, const TidaValues& Params) override;
    bool DatabaseDelete(const QString& Name) override;
    // The alias names upper-cased, in the engine's order; empty when the engine cannot list them.
    void DatabaseList(QStringList& List) override;
    bool DatabaseExists(const QString& Name) override;
    // "PATH=<folder>" for a known alias; empty otherwise.
    void DatabaseInfo(const QString& Name, QStringList& Info) override;
    // The engine's table-name rule and at most one ".".
    bool ValidTableName(const QString& TableName) override;
    // The embedded engine answers no session requests: false with idaNotImplemented.
    bool ProcessRequest(std::uint32_t MsgID, std::uint32_t Timeout, const void* RequestData,
        std::uint32_t RequestDataLen, std::shared_ptr<IStream>& Reply, TIdaError& Error) override;

    std::uint32_t GetBatchBlockSize() override;
    TnxServerEngine* GetServerEngine() override;
    TnxSession* GetNexusSession() override;
    void ResetTablePasswords() override;

private:
    // Each connection step answers with idaNone or the error that stopped it; the objects it
    // made are freed on failure.
    TIdaError ConnectLocalServer(const QString& Params);
    TIdaError ConnectRemote(TidaConnectionType ConnectionType, const QString& Host);

    std::unique_ptr<TnxServerEngine> FServerEngine;
    std::unique_ptr<TnxSession> FSession;
    std::uint32_t FBatchBlockSize = 65536;
    QString FTablePassword;
};

// Registers TidaNexusSession for stNexus4 and the table encryption engine; once, at program
// start (further calls do nothing).
void RegisterNexusBackEnd();
