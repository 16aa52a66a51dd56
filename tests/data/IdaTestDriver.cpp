// A data-access driver library for the manager's tests. GetIdaVersion reports the version in
// the environment variable IDA_TEST_DRIVER_VERSION (hexadecimal, major in the high byte; 0x0208
// without it). GetIdaSession fails with idaConnInvalidUserPass for the parameters "fail" and
// otherwise makes a session of the given name. Built without its exports as well.
#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#ifndef IDA_TEST_DRIVER_NO_EXPORTS

namespace {

class TDriverSession : public IidaSession
{
public:
    explicit TDriverSession(const QString& Name)
        : FName(Name)
    {
    }

    QString GetName() override { return FName; }
    bool IsNexus3() override { return false; }
    TIdaError GetLastError() override { return TIdaError(); }
    QString GetLastErrorText() override { return QString(); }
    TidaSessionType GetSessionType() override { return stMySql; }
    TidaConnectionType GetConnectionType() override { return ctTCP; }
    std::uint32_t GetThreadId() override { return 0; }
    std::shared_ptr<IidaDatabase> GetDatabase(const QString&) override { return nullptr; }
    TidaConnectionTypes GetConnectionTypes() override { return TidaConnectionTypes(); }
    void SetOnProgress(const TIdaOnProgress&) override { }
    TIdaOnProgress GetOnProgress() override { return nullptr; }
    std::shared_ptr<IidaDatabase> DatabaseOpen(const QString&) override { return nullptr; }
    bool DatabaseClose(const QString&) override { return false; }
    bool DatabaseCreate(const QString&, const TidaValues&) override { return false; }
    bool DatabaseDelete(const QString&) override { return false; }
    void DatabaseList(QStringList&) override { }
    bool DatabaseExists(const QString&) override { return false; }
    void DatabaseInfo(const QString&, QStringList&) override { }
    bool ValidTableName(const QString&) override { return false; }
    bool ProcessRequest(std::uint32_t, std::uint32_t, const void*, std::uint32_t,
        std::shared_ptr<IStream>&, TIdaError&) override
    {
        return false;
    }
    void Close() override { }

private:
    QString FName;
};

}  // namespace

// The driver's entry points, looked up by name when the library is loaded.
extern "C" {
__attribute__((visibility("default"))) std::uint16_t GetIdaVersion();
__attribute__((visibility("default"))) void GetIdaSession(TIdaError& Error,
    const std::shared_ptr<IidaManager>& Manager, const QString& Name, TidaConnectionType ConnType,
    const QString& Host, std::uint16_t Port, const QString& User, const QString& Password,
    const QString& TablePassword, const QString& Params, std::shared_ptr<IidaSession>& Session);
}

extern "C" __attribute__((visibility("default"))) std::uint16_t GetIdaVersion()
{
    const char* Text = std::getenv("IDA_TEST_DRIVER_VERSION");
    return static_cast<std::uint16_t>(Text ? std::strtoul(Text, nullptr, 16) : 0x0208);
}

extern "C" __attribute__((visibility("default"))) void GetIdaSession(TIdaError& Error,
    const std::shared_ptr<IidaManager>& /*Manager*/, const QString& Name,
    TidaConnectionType /*ConnType*/, const QString& /*Host*/, std::uint16_t /*Port*/,
    const QString& /*User*/, const QString& /*Password*/, const QString& /*TablePassword*/,
    const QString& Params, std::shared_ptr<IidaSession>& Session)
{
    if (Params == QLatin1String("fail")) {
        Error = TIdaError(
            idaConnInvalidUserPass, QStringLiteral("refused by the driver"), QString(), QString());
        return;
    }
    Session = std::make_shared<TDriverSession>(Name);
}

#else

// A symbol of its own, so that the library is not empty.
extern "C" __attribute__((visibility("default"))) int IdaTestDriverWithoutExports();

extern "C" __attribute__((visibility("default"))) int IdaTestDriverWithoutExports()
{
    return 0;
}

#endif
