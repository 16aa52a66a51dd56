#include "console/soap/ControllerFactory.h"

#include "console/soap/MachineIdentity.h"
#include "foundation/EventDelivery.h"
#include "foundation/Task.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/WaitForEvents.h"
#include "tests/server/TestServer.h"

#include <QDeadlineTimer>
#include <QSysInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// The program's allocator, so that a test can play one that hands a freed block out again at
// once, as the allocator of a release build does (the sanitizers' keeps freed blocks apart for a
// while, so that a new object seldom stands where a freed one stood). While a TRecycledBlocks
// lives, the blocks that its thread frees are kept, and the thread's next allocation of a size
// takes the block of that size kept last. Every block carries its size before it.
namespace {

constexpr std::size_t kBlockHead = alignof(std::max_align_t);
constexpr int kKeptBlocks = 65536;

struct TKeptBlock
{
    std::size_t Size;
    void* Block;
};

// Set on the thread that recycles (one at a time); the kept blocks are its alone.
thread_local bool RecyclingHere = false;
TKeptBlock KeptBlocks[kKeptBlocks];
int KeptCount = 0;

std::size_t& SizeOf(void* Block)
{
    return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(Block) - kBlockHead);
}

void* Allocate(std::size_t Size) noexcept
{
    if (RecyclingHere)
        for (int Index = KeptCount - 1; Index >= 0; --Index)
            if (KeptBlocks[Index].Size == Size) {
                void* const Block = KeptBlocks[Index].Block;
                std::memmove(&KeptBlocks[Index], &KeptBlocks[Index + 1],
                    sizeof(TKeptBlock) * std::size_t(KeptCount - Index - 1));
                --KeptCount;
                return Block;
            }
    auto* const Raw = static_cast<unsigned char*>(std::malloc(Size + kBlockHead));
    if (!Raw)
        return nullptr;
    void* const Block = Raw + kBlockHead;
    SizeOf(Block) = Size;
    return Block;
}

void Release(void* Block) noexcept
{
    if (!Block)
        return;
    if (RecyclingHere && KeptCount < kKeptBlocks) {
        KeptBlocks[KeptCount++] = {SizeOf(Block), Block};
        return;
    }
    std::free(static_cast<unsigned char*>(Block) - kBlockHead);
}

void* AllocateOrThrow(std::size_t Size)
{
    if (void* const Block = Allocate(Size))
        return Block;
    throw std::bad_alloc();
}

// While it lives, its thread's freed blocks are handed out again as said above; at its end the
// blocks still kept are freed.
class TRecycledBlocks
{
public:
    TRecycledBlocks() { RecyclingHere = true; }
    ~TRecycledBlocks()
    {
        RecyclingHere = false;
        while (KeptCount > 0)
            Release(KeptBlocks[--KeptCount].Block);
    }
    TRecycledBlocks(const TRecycledBlocks&) = delete;
    TRecycledBlocks& operator=(const TRecycledBlocks&) = delete;
};

}  // namespace

void* operator new(std::size_t Size)
{
    return AllocateOrThrow(Size);
}
void* operator new[](std::size_t Size)
{
    return AllocateOrThrow(Size);
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept
{
    return Allocate(Size);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept
{
    return Allocate(Size);
}
void operator delete(void* Block) noexcept
{
    Release(Block);
}
void operator delete[](void* Block) noexcept
{
    Release(Block);
}
void operator delete(void* Block, std::size_t) noexcept
{
    Release(Block);
}
void operator delete[](void* Block, std::size_t) noexcept
{
    Release(Block);
}
void operator delete(void* Block, const std::nothrow_t&) noexcept
{
    Release(Block);
}
void operator delete[](void* Block, const std::nothrow_t&) noexcept
{
    Release(Block);
}

namespace {

std::shared_ptr<THTTPRIO> RioOf(const std::shared_ptr<LumerixController>& Lumerix)
{
    return std::dynamic_pointer_cast<TLumerixControllerProxy>(Lumerix)->RIO();
}

TEST(ControllerFactory, EmptyAddressStandsForPort8404OfThisMachine)
{
    const QString Host = QSysInfo::machineHostName();
    const auto Soap = RioOf(CreateControllerProxy(false, QString()));
    EXPECT_EQ(Soap->URL(), QStringLiteral("http://%1:8404/soap/LumerixController").arg(Host));

    const auto Wsdl = RioOf(CreateControllerProxy(true, QString()));
    EXPECT_EQ(
        Wsdl->WSDLLocation(), QStringLiteral("http://%1:8404/wsdl/LumerixController").arg(Host));
    EXPECT_EQ(Wsdl->Service(), QStringLiteral("LumerixControllerservice"));
    EXPECT_EQ(Wsdl->Port(), QStringLiteral("LumerixControllerPort"));
    EXPECT_TRUE(Wsdl->URL().isEmpty());
}

TEST(ControllerFactory, UsesTheGivenRemoteInterfaceObjectAndRegistersTheInterface)
{
    const auto Rio = std::make_shared<THTTPRIO>();
    const QString Url = ControllerEndpointUrl(true, QStringLiteral("server.example"), 443);
    EXPECT_EQ(Url, QStringLiteral("https://server.example:443/soap/AppServerController"));
    EXPECT_EQ(RioOf(CreateControllerProxy(false, Url, Rio)), Rio);
    EXPECT_EQ(Rio->URL(), Url);

    const auto Info = InvRegistry().Find(typeid(LumerixController));
    ASSERT_TRUE(Info.has_value());
    EXPECT_EQ(Info->Namespace, QStringLiteral("urn:I_lxManager-LumerixController"));
    EXPECT_EQ(Info->Guid.toString(QUuid::WithBraces).toUpper(),
        QStringLiteral("{B56A1D55-A3ED-4152-BA6C-B7FB88E1DE20}"));
    EXPECT_EQ(InvRegistry().GetActionURI(typeid(LumerixController), QStringLiteral("IsRunning")),
        QStringLiteral("urn:I_lxManager-LumerixController#IsRunning"));
}

TEST(ControllerFactory, CallsThroughAServiceDescriptionFailWithAClearText)
{
    const auto Lumerix
        = CreateControllerProxy(true, QStringLiteral("http://server/wsdl/LumerixController"));
    try {
        Lumerix->Version();
        ADD_FAILURE() << "no exception";
    } catch (const ESoapError& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("WSDL"))) << Error.what();
    }
}

// A piece of work remembers the failure of its transport, and the transport alone: a proxy made
// where a freed one stood (the allocator handing the freed block out again) is asked as a new
// one, inside the same piece too.
TEST(ControllerFactory, AProxyWhereAFreedOneStoodInheritsNoFailureOfAPieceOfWork)
{
    TTestServer Server;
    const TControllerCallPiece Piece;
    auto First = CreateControllerProxy(false, Server.Url());
    const void* const Stood = &RioOf(First)->Transport();
    Server.InjectFault(QStringLiteral("Version"), TTestFault::Delay(120000).Times(1));
    {
        const TControllerCallTimeout Held(First.get(), kHeldCallMs);
        try {
            First->Version();
            ADD_FAILURE() << "answered";
        } catch (const ESoapTransportError& Error) {
            EXPECT_EQ(Error.Kind(), ESoapTransportError::tkTimeout) << Error.what();
        }
    }
    Server.ClearFaults();
    // The piece asks a silent server once.
    EXPECT_THROW(First->Version(), EControllerCallSkipped);
    EXPECT_EQ(Server.Calls(QStringLiteral("Version")).size(), 1u);

    std::shared_ptr<LumerixController> Second;
    {
        const TRecycledBlocks Recycled;
        First.reset();
        Second = CreateControllerProxy(false, Server.Url());
    }
    ASSERT_EQ(&RioOf(Second)->Transport(), Stood) << "the new transport stands elsewhere";
    EXPECT_EQ(Second->Version(), kInterfaceVersion.ToWord());
    EXPECT_EQ(Server.Calls(QStringLiteral("Version")).size(), 2u);
}

// "Obnovit připojení" while the server is slower than the logout's limit: the logout ends at its
// limit and the login follows with a new proxy, each time, wherever the allocator puts that
// proxy (here where the old one stood, as a release build's allocator does).
class Refresh : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        Manager.SlowServerMs = kNeverSlowMs;
        Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
        WriteLocalServerIni(Server.Port());
    }

    // Connect as the refresh's click runs it: a task of a user action of its own.
    void ConnectFromLoop()
    {
        QObject Host;
        bool Ended = false;
        QTimer::singleShot(0, &Host, [&] {
            const TEventDelivery Click;
            RunTask(&Host, tkAction, [&] {
                Manager.Connect();
                Ended = true;
            });
        });
        const QDeadlineTimer Hang(120000);
        while (!Ended && !Hang.hasExpired())
            WaitForEvents(20);
        ASSERT_TRUE(Ended);
    }

    TTestServer Server;
    TConnectionManager Manager {
        TConnectionManager::THooks {[] {}, [](quint16&, QString&) { return false; }}};
};

TEST_F(Refresh, AfterALogoutPastItsLimitTheLoginFollowsEachTime)
{
    ConnectFromLoop();
    ASSERT_TRUE(Manager.Connected) << Manager.Result.toStdString();
    for (int Round = 1; Round <= 3; ++Round) {
        SCOPED_TRACE(Round);
        const void* const Stood
            = &std::dynamic_pointer_cast<TLumerixControllerProxy>(Manager.Lumerix)
                   ->RIO()
                   ->Transport();
        const std::size_t Logins = Server.Calls(QStringLiteral("DirectConnect")).size();
        Server.InjectFault(QStringLiteral("Disconnect"), TTestFault::Delay(120000).Times(1));
        {
            const TRecycledBlocks Recycled;
            ConnectFromLoop();
        }
        Server.ClearFaults();
        EXPECT_EQ(&std::dynamic_pointer_cast<TLumerixControllerProxy>(Manager.Lumerix)
                       ->RIO()
                       ->Transport(),
            Stood)
            << "the new transport stands elsewhere";
        EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), Logins + 1);
        EXPECT_TRUE(Manager.Connected) << Manager.Result.toStdString();
        EXPECT_EQ(Manager.State, csOk);
    }
}

}  // namespace
