// A measuring program, not a benchmark: one hostile answer of 200 MiB from a server on the
// loopback (a child process, so that this process's peak memory is the console's), received by
// the console's real call path (the generated proxy, its transport and the parse as the pieces
// arrive) on a call thread, while the window's thread turns its event loop with a 1 ms timer.
// Prints the call's outcome, its time, the bytes the server got out before the console stopped
// receiving, the peak memory of the process over what it held before the call, and the longest
// stall of the window's loop.
//
//     HostileAnswerBench [KIND]  (KIND: plain, header-fault, lone-cr, latin1, fault, items,
//                                 attribute, ampersand, elements, list-elements, references,
//                                 outside, utf16; without one, every kind, each in a process of
//                                 its own)
//
// The kinds past an answer's own bounds in other shapes than its texts: elements without text
// (GetStatistics, and UserList, whose bound is a list's), references to a target that grows,
// text outside every field (before the body of a string array's answer, whose bytes' bound is
// the transport's), and a result in UTF-16 of characters beyond the basic plane.

#include "console/soap/ControllerFactory.h"
#include "console/soap/LumerixController.h"
#include "foundation/Task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

namespace {

constexpr long long kAnswerBytes = 200LL << 20;

struct TKind
{
    const char* Name;
    int Status;
    std::string Head;  // before the repeated unit
    std::string Unit;
    const char* Call = "GetStatistics";  // GetStatistics, DatabaseListTables or UserList
};

const std::string kEnvelope = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                              "xmlns:NS1=\"urn:x\">";
const std::string kStatistics = kEnvelope + "<SOAP-ENV:Body><NS1:GetStatisticsResponse><return>";

std::string Repeated(const std::string& Unit, int Count)
{
    std::string Text;
    for (int Index = 0; Index < Count; ++Index)
        Text += Unit;
    return Text;
}

// Text in UTF-16, little-endian.
std::string Utf16(const std::u16string& Text)
{
    std::string Bytes;
    for (const char16_t Unit : Text) {
        Bytes += char(Unit & 0xFF);
        Bytes += char(Unit >> 8);
    }
    return Bytes;
}

const TKind kKinds[] = {
    {"plain", 200, kStatistics, "a"},
    {"header-fault", 200,
        kEnvelope + "<SOAP-ENV:Header><x:Fault xmlns:x=\"urn:h\"/></SOAP-ENV:Header><SOAP-ENV:Body>"
            + "<NS1:GetStatisticsResponse><return>",
        "a"},
    {"lone-cr", 200, kStatistics, "\r"},
    {"latin1", 200, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kStatistics, "\xA9"},
    {"fault", 500,
        kEnvelope + "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>x</faultcode><faultstring>", "f"},
    {"items", 200, kEnvelope + "<SOAP-ENV:Body><NS1:DatabaseListTablesResponse><return>",
        "<item>" + std::string(187, 't') + "</item>", "DatabaseListTables"},
    {"attribute", 200, kEnvelope + "<SOAP-ENV:Body><NS1:GetStatisticsResponse><return id=\"", "a"},
    {"ampersand", 200, kStatistics + "&", "a"},
    {"elements", 200, kStatistics, "<a/>"},
    {"list-elements", 200, kEnvelope + "<SOAP-ENV:Body><NS1:UserListResponse><return>", "<a/>",
        "UserList"},
    {"references", 200,
        kStatistics + Repeated("<i href=\"#t\"/>", 64)
            + "</return></NS1:GetStatisticsResponse><m id=\"t\">",
        "<a/>"},
    {"outside", 200, kEnvelope, "o", "DatabaseListTables"},
    {"utf16", 200, "\xFF\xFE" + Utf16(std::u16string(kStatistics.begin(), kStatistics.end())),
        Utf16(u"\U0001F600")},
};

bool WriteAll(int Socket, const char* Data, size_t Size, long long& Sent)
{
    while (Size > 0) {
        const ssize_t Written = ::send(Socket, Data, Size, MSG_NOSIGNAL);
        if (Written <= 0)
            return false;
        Sent += Written;
        Data += Written;
        Size -= size_t(Written);
    }
    return true;
}

// The server: answers one call with Kind's answer of kAnswerBytes, and reports the bytes it got
// out on Report.
[[noreturn]] void Serve(int Listener, const TKind& Kind, int Report)
{
    const int Socket = ::accept(Listener, nullptr, nullptr);
    std::string Request;
    char Buffer[65536];
    while (Request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t Got = ::recv(Socket, Buffer, sizeof Buffer, 0);
        if (Got <= 0)
            ::_exit(1);
        Request.append(Buffer, size_t(Got));
    }
    const std::string Header = "HTTP/1.1 " + std::to_string(Kind.Status)
        + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(kAnswerBytes)
        + "\r\nConnection: close\r\n\r\n";
    long long Sent = 0;
    std::string Block;
    while (Block.size() < 65536)
        Block += Kind.Unit;
    long long Body = 0;
    bool Open = WriteAll(Socket, Header.data(), Header.size(), Sent)
        && WriteAll(Socket, Kind.Head.data(), Kind.Head.size(), Sent);
    Body = qint64(Kind.Head.size());
    while (Open && Body < kAnswerBytes) {
        const size_t Size = size_t(std::min<long long>(qint64(Block.size()), kAnswerBytes - Body));
        Open = WriteAll(Socket, Block.data(), Size, Sent);
        Body += qint64(Size);
    }
    ::shutdown(Socket, SHUT_WR);
    while (::recv(Socket, Buffer, sizeof Buffer, 0) > 0) {
    }
    [[maybe_unused]] const ssize_t Written = ::write(Report, &Sent, sizeof Sent);
    ::_exit(0);
}

long PeakKb()
{
    rusage Usage {};
    ::getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

constexpr char kUsage[] = R"(usage: HostileAnswerBench [KIND]
What it does: measures what one hostile answer of 200 MiB costs the console: a server on the
loopback (a child process) answers one call with it, and the console's own call path (the
generated proxy, its transport and the parse as the pieces arrive) receives it on a call thread
while the window's thread turns its event loop with a 1 ms timer. The kinds of answer:
  plain, header-fault, lone-cr, latin1, fault, attribute, ampersand   a text of the statistics
                one character repeated (a fault in the header, lone carriage returns, a Latin-1
                text, a fault's text, an attribute's value, an entity reference)
  items         a list of the database's tables, one short item repeated
  elements      the statistics as elements without text
  list-elements the user list as elements without text (a list's bound)
  references    the statistics as references to a target that grows
  outside       text outside every field, before the body of a list's answer
  utf16         the statistics in UTF-16, one character beyond the basic plane repeated
Without a KIND, every kind, each in a process of its own.
  -h, --help    prints this usage
What it prints: a line a kind: the call's time in ms, the MB the server got out before the
console stopped receiving, the process's peak memory over what it held before the call in MB, the
longest stall of the window's loop in ms, and the call's outcome (the console's message).
Reading: the console refuses each answer at its bound while it arrives (the outcome names the
bound), so the server gets out a few MB of the 200 MiB (some tens for the list), the peak stays
some MB (about a hundred for the list), and the window's loop stalls some ms at most (about ten).
An answer read whole, or a peak of hundreds of MB, is a bound that does not hold.
)";

// Runs this program once for each kind, each in a process of its own (each peak is its own).
int RunEveryKind()
{
    int Status = 0;
    for (const TKind& Each : kKinds) {
        std::fflush(stdout);
        const pid_t Child = ::fork();
        if (Child < 0)
            return 1;
        if (Child == 0) {
            ::execl("/proc/self/exe", "HostileAnswerBench", Each.Name, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int Ended = 0;
        if (::waitpid(Child, &Ended, 0) != Child || !WIFEXITED(Ended) || WEXITSTATUS(Ended) != 0) {
            std::fprintf(stderr, "HostileAnswerBench: the run of %s failed\n", Each.Name);
            Status = 1;
        }
    }
    return Status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 1)
        return RunEveryKind();
    const TKind* Kind = nullptr;
    for (const TKind& Each : kKinds)
        if (argc == 2 && std::strcmp(argv[1], Each.Name) == 0)
            Kind = &Each;
    if (Kind == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const int Listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address {};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof Address;
    if (::bind(Listener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 || ::listen(Listener, 4) != 0
        || ::getsockname(Listener, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
        return 1;
    int Report[2];
    if (::pipe(Report) != 0)
        return 1;
    const pid_t Child = ::fork();
    if (Child == 0)
        Serve(Listener, *Kind, Report[1]);
    ::close(Listener);

    QCoreApplication Application(argc, argv);
    const auto Proxy = CreateControllerProxy(false,
        QStringLiteral("http://127.0.0.1:%1/soap/AppServerController").arg(ntohs(Address.sin_port)));
    const long Before = PeakKb();
    QElapsedTimer Clock;
    Clock.start();
    std::atomic<bool> Done {false};
    std::string Outcome;
    qint64 CallMs = 0;
    std::thread Call([&] {
        try {
            if (std::strcmp(Kind->Call, "DatabaseListTables") == 0)
                Outcome = "read " + std::to_string(Proxy->DatabaseListTables(1, QStringLiteral("a"), QStringLiteral("d")).size()) + " items";
            else if (std::strcmp(Kind->Call, "UserList") == 0)
                Outcome = "read " + std::to_string(Proxy->UserList(1, QStringLiteral("a")).size())
                    + " characters";
            else
                Outcome = "read " + std::to_string(Proxy->GetStatistics(1, QStringLiteral("a")).size()) + " characters";
        } catch (const std::exception& Error) {
            Outcome = Error.what();
        }
        CallMs = Clock.elapsed();
        Done = true;
    });
    // The window's loop: the longest time between two turns of a 1 ms timer.
    qint64 Last = Clock.elapsed();
    qint64 Stall = 0;
    QTimer Tick;
    Tick.setInterval(1);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        const qint64 Now = Clock.elapsed();
        Stall = std::max(Stall, Now - Last);
        Last = Now;
        if (Done)
            Application.quit();
    });
    Tick.start();
    Application.exec();
    Call.join();
    long long Sent = 0;
    [[maybe_unused]] const ssize_t Got = ::read(Report[0], &Sent, sizeof Sent);
    ::waitpid(Child, nullptr, 0);
    std::printf("%-13s %6lld ms  server sent %9.1f MB  peak +%7.1f MB  longest stall %4lld ms  %s\n", Kind->Name,
        qint64(CallMs), double(Sent) / 1e6, double(PeakKb() - Before) / 1024.0, qint64(Stall), Outcome.c_str());
    return 0;
}
