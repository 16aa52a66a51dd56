#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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

// A listening socket that stands for an X server; closed with the object.
class TListener
{
public:
    ~TListener()
    {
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
        return ::bind(FSocket, reinterpret_cast<const sockaddr*>(&Address), Length) == 0
            && ::listen(FSocket, 1) == 0;
    }
    // On 127.0.0.1, the TCP port of display Number; false when it is taken.
    bool Tcp(int Number)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address {};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(quint16(6000 + Number));
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::bind(FSocket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0
            && ::listen(FSocket, 1) == 0;
    }

private:
    int FSocket = -1;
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

}  // namespace
