// The loads of the users page and of the databases page over long lists, each beside its floor:
// the same server calls with the parse of the list's document alone, as any reading of the list
// must do. A load is the page's showing (DoOnShow): the calls, the decode of every item, the
// sorting and the list's rows. Argument: the number of users or databases; the larger is each
// list's bound. The Refused rows read a list of one item more than its bound, which the page
// refuses before it decodes an item: compare them to the floor at the bound. Compare each load to
// its floor as a ratio.
//
// The server answers with a list document written by the console's own writer once per size, so
// that the server's share of every row is the same small one.
#include "bench/BenchConsole.h"
#include "bench/WidgetBenchMain.h"
#include "console/TlxSetup.h"
#include "console/soap/ServerLists.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/shared/XmlFields.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/server/TestServer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>

namespace {

// Login names as a town names its staff: Czech surnames (most with a letter beyond ASCII) and a
// number.
QString UserName(int Index)
{
    static const std::array<QString, 8> Surnames
        = {QStringLiteral("novák"), QStringLiteral("svoboda"), QStringLiteral("dvořák"),
            QStringLiteral("černý"), QStringLiteral("procházka"), QStringLiteral("kučera"),
            QStringLiteral("veselý"), QStringLiteral("horák")};
    return Surnames[std::size_t(Index) % Surnames.size()] + QString::number(Index);
}

QString UserListText(int Count)
{
    return DocumentText(QStringLiteral("Users"), [Count](IXmlNode& Root) {
        for (int Index = 0; Index < Count; ++Index)
            Root.WriteStr(QStringLiteral("user"), UserName(Index));
    });
}

QString DatabaseListText(int Count)
{
    return DocumentText(QStringLiteral("databases"), [Count](IXmlNode& Root) {
        for (int Index = 0; Index < Count; ++Index) {
            const auto Row = Root.Write(QStringLiteral("database"), Variant());
            const QString Name = QStringLiteral("Území_%1").arg(Index, 6, 10, QLatin1Char('0'));
            Row->WriteStr(QStringLiteral("name"), Name);
            Row->WriteStr(QStringLiteral("disk-path"), QStringLiteral("D:\\Data\\Obec\\") + Name);
            Row->WriteBoolean(QStringLiteral("exists"), Index % 7 != 0);
        }
    });
}

// The sample server and a console logged in to it over the direct connection, with the users
// page and the databases page; made once for all benchmarks.
struct TWorld
{
    QTemporaryDir Dir;
    TTestServer Server;
    std::unique_ptr<TlxSetup> Window;
    TlxSetupUsers* Users = nullptr;
    TlxSetupDatabases* Databases = nullptr;

    TWorld()
    {
        Window = OpenBenchConsole(Dir, Server,
            {[this](QWidget* Owner) { return Users = new TlxSetupUsers(Owner); },
                [this](QWidget* Owner) { return Databases = new TlxSetupDatabases(Owner); }});
    }

    // The server answers Operation with Text from now on.
    void Answer(const QString& Operation, const QString& Text)
    {
        Server.ClearFaults();
        Server.InjectFault(Operation, TTestFault::Answer(Text));
    }
};

TWorld& World()
{
    static TWorld* Shared = new TWorld();
    return *Shared;
}

const TlxSession& Session()
{
    return lxSetup->Session();
}

// Shows Page while the server answers Operation with List: the page's load, after one load that
// the timing leaves out.
void Load(
    benchmark::State& State, TlxBaseSetupFrame& Page, const char* Operation, const QString& List)
{
    World().Answer(QString::fromLatin1(Operation), List);
    Page.DoOnShow();
    for (auto _ : State)
        Page.DoOnShow();
}

// Asks the server with Ask, as the page's load does, and parses the list, while the server answers
// Operation with List; the page has shown it once, as for the load's rows.
void CallAndParse(benchmark::State& State, TlxBaseSetupFrame& Page, const char* Operation,
    const QString& List, const std::function<QString(LumerixController&)>& Ask)
{
    World().Answer(QString::fromLatin1(Operation), List);
    Page.DoOnShow();
    std::size_t Items = 0;
    for (auto _ : State) {
        const auto Root = AnswerRoot(Ask(Session().LiveProxy()), QString());
        Items = std::size_t(Root->GetChildCount());
        benchmark::DoNotOptimize(Root);
    }
    State.counters["rows"] = double(Items);
}

void UsersLoad(benchmark::State& State)
{
    TlxSetupUsers& Page = *World().Users;
    Load(State, Page, "UserList", UserListText(int(State.range(0))));
    State.counters["rows"] = double(Page.Model()->Users().size());
}

void UsersCallAndParse(benchmark::State& State)
{
    CallAndParse(State, *World().Users, "UserList", UserListText(int(State.range(0))),
        [](LumerixController& Server) {
            return Server.UserList(Session().ClientId(), Session().Auth());
        });
}

void UsersRefused(benchmark::State& State)
{
    TlxSetupUsers& Page = *World().Users;
    Load(State, Page, "UserList", UserListText(int(State.range(0))));
    if (!Page.Model()->Users().isEmpty())
        State.SkipWithError("the list was taken");
}

void DatabasesLoad(benchmark::State& State)
{
    TlxSetupDatabases& Page = *World().Databases;
    Load(State, Page, "GetDatabaseList", DatabaseListText(int(State.range(0))));
    State.counters["rows"] = double(Page.Rows().size());
}

void DatabasesCallAndParse(benchmark::State& State)
{
    CallAndParse(State, *World().Databases, "GetDatabaseList",
        DatabaseListText(int(State.range(0))), [](LumerixController& Server) {
            benchmark::DoNotOptimize(
                Server.GetDatabaseRoot(Session().ClientId(), Session().Auth()));
            return Server.GetDatabaseList(Session().ClientId(), Session().Auth());
        });
}

void DatabasesRefused(benchmark::State& State)
{
    TlxSetupDatabases& Page = *World().Databases;
    Load(State, Page, "GetDatabaseList", DatabaseListText(int(State.range(0))));
    if (!Page.Rows().isEmpty())
        State.SkipWithError("the list was taken");
}

}  // namespace

BENCHMARK(UsersCallAndParse)->Arg(10000)->Arg(kUserListBound.Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(UsersLoad)->Arg(10000)->Arg(kUserListBound.Limit)->Unit(benchmark::kMillisecond);
// Past the bound and at ten times it: the list is refused while it arrives, so the larger costs no
// more than the smaller.
BENCHMARK(UsersRefused)
    ->Arg(kUserListBound.Limit + 1)
    ->Arg(10 * kUserListBound.Limit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DatabasesCallAndParse)
    ->Arg(2000)
    ->Arg(kDatabaseListBound.Limit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DatabasesLoad)->Arg(2000)->Arg(kDatabaseListBound.Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(DatabasesRefused)
    ->Arg(kDatabaseListBound.Limit + 1)
    ->Arg(10 * kDatabaseListBound.Limit)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, [] { World(); });
}
