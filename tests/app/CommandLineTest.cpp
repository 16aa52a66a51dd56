#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

TEST(CommandLineTest, ReadsQtOptionsAndRefusesOtherWords)
{
    struct TCase
    {
        const char* Name;
        QStringList Words;
        bool Help;
        bool Refused;
        const char* Platform;
        const char* Display;
    };
    const TCase Cases[] = {
        {"none", {}, false, false, "", ""},
        {"help", {"--help"}, true, false, "", ""},
        {"help after a wrong word", {"--srever", "-h"}, true, true, "", ""},
        {"a wrong word", {"--srever"}, false, true, "", ""},
        {"a bare word", {"server"}, false, true, "", ""},
        {"Qt's options", {"-platform", "offscreen", "--display", ":3", "-style=Fusion", "-reverse"},
            false, false, "offscreen", ":3"},
        {"a value that looks like an option", {"-qwindowtitle", "--srever"}, false, false, "", ""},
        {"an option without its value", {"-reverse", "-platform"}, false, true, "", ""},
        {"a joined value of an option that takes none", {"-reverse=1"}, false, true, "", ""},
        {"a joined platform, which Qt does not take", {"-platform=offscreen"}, false, true, "", ""},
    };
    for (const TCase& Case : Cases) {
        const TConsoleArguments Read = ReadConsoleArguments(Case.Words);
        EXPECT_EQ(Read.Help, Case.Help) << Case.Name;
        EXPECT_EQ(!Read.Problem.isEmpty(), Case.Refused)
            << Case.Name << ": " << Read.Problem.toStdString();
        EXPECT_EQ(Read.Platform, QString::fromUtf8(Case.Platform)) << Case.Name;
        EXPECT_EQ(Read.Display, QString::fromUtf8(Case.Display)) << Case.Name;
    }
    EXPECT_TRUE(ReadConsoleArguments({QStringLiteral("--srever")})
                    .Problem.contains(QStringLiteral("„--srever“")));
}

// A server that stands for an X server: it takes connections and answers each one's setup
// as an X server does, letting in a client that brings Cookie (any client when it is empty) to a
// server of Screens screens, and refusing the others. Ends with the object.
class TListener
{
public:
    TListener() = default;
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;
    ~TListener()
    {
        if (FSocket >= 0)
            ::shutdown(FSocket, SHUT_RDWR);
        if (FServing.joinable())
            FServing.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    // On the abstract name of local display Number; false when it is taken.
    bool Local(int Number)
    {
        FSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un Address {};
        Address.sun_family = AF_UNIX;
        const QByteArray Path = "/tmp/.X11-unix/X" + QByteArray::number(Number);
        std::memcpy(Address.sun_path + 1, Path.constData(), std::size_t(Path.size()));
        const auto Length
            = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(Path.size()));
        return Serve(::bind(FSocket, reinterpret_cast<const sockaddr*>(&Address), Length) == 0);
    }
    // On 127.0.0.1, the TCP port of display Number; false when it is taken.
    bool Tcp(int Number)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address {};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(quint16(6000 + Number));
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Serve(::bind(FSocket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0);
    }

    std::atomic<int> Screens = 1;
    QByteArray Cookie;  // set before the first connection
    std::atomic<int> Open = 0;  // the clients connected now (answered, not yet gone)

    // Waits until Count clients are connected; false when they are not within a limit only a hang
    // reaches.
    bool AwaitOpen(int Count) const
    {
        for (int Round = 0; Round < 30000 && Open != Count; ++Round)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Open == Count;
    }

private:
    bool Serve(bool Bound)
    {
        if (!Bound || ::listen(FSocket, 4) != 0)
            return false;
        FServing = std::thread([this] {
            for (;;) {
                const int Client = ::accept(FSocket, nullptr, nullptr);
                if (Client < 0)
                    return;
                ++Open;
                Answer(Client);
                // As an X server: the client stays until it leaves.
                char Rest[64];
                while (::read(Client, Rest, sizeof Rest) > 0) { }
                ::close(Client);
                --Open;
            }
        });
        return true;
    }
    static bool Read(int Client, QByteArray& Data, qsizetype Size)
    {
        Data.resize(Size);
        for (qsizetype Done = 0; Done < Size;) {
            const ssize_t Got = ::read(Client, Data.data() + Done, std::size_t(Size - Done));
            if (Got <= 0)
                return false;
            Done += Got;
        }
        return true;
    }
    void Answer(int Client)
    {
        QByteArray Head, Name, Data;
        if (!Read(Client, Head, 12) || Head[0] != 'l')
            return;
        const auto Short = [&Head](int At) { return quint8(Head[At]) | (quint8(Head[At + 1]) << 8); };
        const int NameSize = Short(6), DataSize = Short(8);
        if (!Read(Client, Name, (NameSize + 3) / 4 * 4) || !Read(Client, Data, (DataSize + 3) / 4 * 4))
            return;
        QByteArray Reply;
        if (!Cookie.isEmpty() && Data.left(DataSize) != Cookie) {
            const QByteArray Reason = "No protocol specified\n";
            Reply = QByteArray(8, '\0') + Reason + QByteArray((4 - Reason.size() % 4) % 4, '\0');
            Reply[1] = char(Reason.size());
        } else {
            // The fixed part: the number of screens is its 21st byte.
            Reply = QByteArray(8 + 32, '\0');
            Reply[0] = 1;
            Reply[8 + 20] = char(Screens.load());
        }
        Reply[2] = 11;
        Reply[6] = char((Reply.size() - 8) / 4);
        (void)!::write(Client, Reply.constData(), std::size_t(Reply.size()));
    }

    int FSocket = -1;
    std::thread FServing;
};

TDisplayEnvironment X(const QString& Display, const QString& Platform = {})
{
    TDisplayEnvironment Environment;
    Environment.Display = Display;
    Environment.Platform = Platform;
    return Environment;
}

// A display number that nothing serves, found with a listener of the kind asked for placed on it.
template <typename Place> int ServedDisplay(TListener& Listener, Place PlaceOn)
{
    for (int Number = 240; Number < 300; ++Number) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(Number)))
            continue;
        if (!MissingDisplay(X(QStringLiteral(":%1").arg(Number))).isEmpty()
            && !MissingDisplay(X(QStringLiteral("127.0.0.1:%1").arg(Number))).isEmpty()
            && (Listener.*PlaceOn)(Number))
            return Number;
    }
    return -1;
}

TEST(CommandLineTest, FindsTheXServerWhereQtWould)
{
    TListener Local;
    const int LocalNumber = ServedDisplay(Local, &TListener::Local);
    ASSERT_GE(LocalNumber, 0);
    TListener Tcp;
    const int TcpNumber = ServedDisplay(Tcp, &TListener::Tcp);
    ASSERT_GE(TcpNumber, 0);
    const QString Local1 = QString::number(LocalNumber);
    const QString Tcp1 = QString::number(TcpNumber);
    struct TCase
    {
        QString Display;
        QString Platform;
        bool Found;
    };
    const TCase Cases[] = {
        {QStringLiteral(":") + Local1, {}, true},
        {QStringLiteral(":") + Local1 + QStringLiteral(".0"), QStringLiteral("xcb"), true},
        {QStringLiteral("unix:") + Local1, {}, true},
        {QStringLiteral("127.0.0.1:") + Tcp1 + QStringLiteral(".0"), {}, true},
        {QStringLiteral(":") + Tcp1, {}, false},  // the TCP port alone is no local display
        {QStringLiteral("127.0.0.1:") + Local1, {}, false},
        {{}, {}, false},
        {QStringLiteral("nonsense"), {}, false},
        {QStringLiteral(":x"), QStringLiteral("xcb:foo"), false},
        {{}, QStringLiteral("offscreen"), true},  // another platform: Qt tells by itself
        {QStringLiteral("nonsense"), QStringLiteral("vnc"), true},
    };
    for (const TCase& Case : Cases) {
        const QString Missing = MissingDisplay(X(Case.Display, Case.Platform));
        EXPECT_EQ(Missing.isEmpty(), Case.Found)
            << Case.Display.toStdString() << " " << Case.Platform.toStdString() << ": "
            << Missing.toStdString();
        if (!Case.Found) {
            EXPECT_TRUE(Missing.contains(QStringLiteral("ssh -X"))) << Missing.toStdString();
        }
    }
}

// The check's connection stays open until the check lets it go, so that an X server whose only
// client it was does not reset under Qt's own connection, made meanwhile; a server that refused the
// console keeps no connection of the check.
TEST(CommandLineTest, TheDisplayCheckKeepsItsConnectionUntilLetGo)
{
    TListener Local;
    const int Number = ServedDisplay(Local, &TListener::Local);
    ASSERT_GE(Number, 0);
    {
        TDisplayCheck Check(X(QStringLiteral(":%1").arg(Number)));
        EXPECT_TRUE(Check.Missing().isEmpty()) << Check.Missing().toStdString();
        EXPECT_TRUE(Local.AwaitOpen(1)) << "the check's connection is gone";
        Check.Release();
        EXPECT_TRUE(Local.AwaitOpen(0)) << "the check's connection stayed after its release";
        TDisplayCheck Kept(X(QStringLiteral(":%1").arg(Number)));
        EXPECT_TRUE(Local.AwaitOpen(1));
    }
    EXPECT_TRUE(Local.AwaitOpen(0)) << "the check's connection outlived it";
    Local.Screens = 0;
    const TDisplayCheck Refused(X(QStringLiteral(":%1").arg(Number)));
    EXPECT_FALSE(Refused.Missing().isEmpty());
    EXPECT_TRUE(Local.AwaitOpen(0)) << "a refused check kept its connection";
}

// The server itself is asked whether the console may show: a display whose server refuses the
// console (its key missing from the authority file, as after "su") or lacks the screen asked for
// is told in Czech, and one that lets it in with the key from XAUTHORITY is found.
TEST(CommandLineTest, TheXServerItselfSaysWhetherTheConsoleMayShow)
{
    TListener Local;
    Local.Cookie = QByteArray("0123456789abcdef");
    const int Number = ServedDisplay(Local, &TListener::Local);
    ASSERT_GE(Number, 0);
    QTemporaryDir Home;
    ASSERT_TRUE(Home.isValid());
    // An authority file with one key: this machine's, for display Number.
    const auto Entry = [](quint16 Family, const QByteArray& Address, const QByteArray& Display,
                           const QByteArray& Cookie) {
        QByteArray Bytes;
        const auto Short = [&Bytes](qsizetype Value) {
            Bytes += char(Value >> 8);
            Bytes += char(Value & 0xff);
        };
        Short(Family);
        for (const QByteArray& Field : {Address, Display, QByteArray("MIT-MAGIC-COOKIE-1"), Cookie}) {
            Short(Field.size());
            Bytes += Field;
        }
        return Bytes;
    };
    char Host[256] = {};
    ::gethostname(Host, sizeof Host - 1);
    const QString WithKey = Home.filePath(QStringLiteral("with-key"));
    const QString Other = Home.filePath(QStringLiteral("other-key"));
    for (const auto& [Name, Bytes] :
        {std::pair {WithKey, Entry(256, QByteArray(Host), QByteArray::number(Number), Local.Cookie)},
            std::pair {Other, Entry(256, QByteArray(Host), QByteArray::number(Number + 1), Local.Cookie)}}) {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    const QByteArray Saved = qgetenv("XAUTHORITY");
    struct TCase
    {
        const char* Name;
        QString Authority;
        QString Screen;
        const char* Told;  // a part of the message; empty: the console may show
    };
    const TCase Cases[] = {
        {"the key", WithKey, {}, ""},
        {"the key and screen 0", WithKey, QStringLiteral(".0"), ""},
        {"a screen the server lacks", WithKey, QStringLiteral(".9"), "nemá obrazovku 9 (X server má obrazovek: 1)"},
        {"no key for the display", Other, {}, "odmítl spojení („No protocol specified“); klíč displeje chybí"},
        {"no authority file", Home.filePath(QStringLiteral("none")), {}, "odmítl spojení"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        qputenv("XAUTHORITY", Case.Authority.toLocal8Bit());
        const QString Missing = MissingDisplay(X(QStringLiteral(":%1%2").arg(Number).arg(Case.Screen)));
        if (*Case.Told == '\0') {
            EXPECT_TRUE(Missing.isEmpty()) << Missing.toStdString();
        } else {
            EXPECT_TRUE(Missing.contains(QString::fromUtf8(Case.Told))) << Missing.toStdString();
            EXPECT_TRUE(Missing.contains(QStringLiteral("ssh -X"))) << Missing.toStdString();
        }
    }
    if (Saved.isNull())
        qunsetenv("XAUTHORITY");
    else
        qputenv("XAUTHORITY", Saved);
}

}  // namespace
