#include "app/CommandLine.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Qt's options that take a value as the next word, and those that take none.
const QStringList kValued = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
};
const QStringList kPlain = {QStringLiteral("reverse"), QStringLiteral("widgetcount")};
// Of the valued options, those Qt takes also as "-name=value".
const QStringList kJoined = {QStringLiteral("style"), QStringLiteral("stylesheet")};

// How long a display on another host gets to take the connection, and how long any X server
// gets to answer the connection's setup.
constexpr int kRemoteDisplayMs = 5000;
constexpr int kSetupAnswerMs = 5000;

// The socket of the connection to a server on the local socket at Path, or -1 when none takes it;
// Abstract: the name in Linux's abstract namespace, where the X server listens beside the file.
int LocalConnect(const QByteArray& Path, bool Abstract)
{
    sockaddr_un Address {};
    Address.sun_family = AF_UNIX;
    const qsizetype Offset = Abstract ? 1 : 0;
    if (Path.size() + Offset >= qsizetype(sizeof Address.sun_path))
        return -1;
    std::memcpy(Address.sun_path + Offset, Path.constData(), std::size_t(Path.size()));
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return -1;
    const auto Length
        = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(Offset + Path.size()));
    if (::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), Length) == 0)
        return Socket;
    ::close(Socket);
    return -1;
}

// The socket of a TCP connection to Host's Port taken within kRemoteDisplayMs, or -1.
int TcpConnect(const QByteArray& Host, int Port)
{
    addrinfo Hints {};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Found = nullptr;
    if (::getaddrinfo(Host.constData(), QByteArray::number(Port).constData(), &Hints, &Found) != 0)
        return -1;
    int Connected = -1;
    for (const addrinfo* Entry = Found; Entry != nullptr && Connected < 0; Entry = Entry->ai_next) {
        const int Socket = ::socket(Entry->ai_family,
            Entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, Entry->ai_protocol);
        if (Socket < 0)
            continue;
        bool Taken = ::connect(Socket, Entry->ai_addr, Entry->ai_addrlen) == 0;
        if (!Taken && errno == EINPROGRESS) {
            pollfd Poll {Socket, POLLOUT, 0};
            int Error = 0;
            socklen_t ErrorSize = sizeof Error;
            Taken = ::poll(&Poll, 1, kRemoteDisplayMs) == 1
                && ::getsockopt(Socket, SOL_SOCKET, SO_ERROR, &Error, &ErrorSize) == 0 && Error == 0;
        }
        if (Taken && ::fcntl(Socket, F_SETFL, ::fcntl(Socket, F_GETFL) & ~O_NONBLOCK) == 0)
            Connected = Socket;
        else
            ::close(Socket);
    }
    ::freeaddrinfo(Found);
    return Connected;
}

// Reads Size bytes within the setup's time; false when they do not come.
bool ReadAll(int Socket, char* Data, std::size_t Size)
{
    while (Size > 0) {
        pollfd Poll {Socket, POLLIN, 0};
        if (::poll(&Poll, 1, kSetupAnswerMs) != 1)
            return false;
        const ssize_t Read = ::read(Socket, Data, Size);
        if (Read <= 0)
            return false;
        Data += Read;
        Size -= std::size_t(Read);
    }
    return true;
}

// The key to the display Number from the X authority file (XAUTHORITY, else ~/.Xauthority), as
// libX11 picks it: an entry of this machine's name (a local or loopback connection) or of the
// server's address (Peer, a connection to another host), or a wildcard entry, for the display's
// number (or every number), of the kind MIT-MAGIC-COOKIE-1. Empty when there is none.
std::pair<QByteArray, QByteArray> XCookie(int Number, const QByteArray& Peer)
{
    constexpr quint16 kFamilyInternet = 0, kFamilyInternet6 = 6, kFamilyLocal = 256, kFamilyWild = 65535;
    QByteArray FileName = qgetenv("XAUTHORITY");
    if (FileName.isEmpty())
        FileName = qgetenv("HOME") + "/.Xauthority";
    QFile File(QFile::decodeName(FileName));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Text = File.read(1 << 20);
    char Host[256] = {};
    ::gethostname(Host, sizeof Host - 1);
    const QByteArray Number1 = QByteArray::number(Number);
    qsizetype At = 0;
    const auto Short = [&](quint16& Value) {
        if (At + 2 > Text.size())
            return false;
        Value = quint16((quint8(Text[At]) << 8) | quint8(Text[At + 1]));
        At += 2;
        return true;
    };
    const auto Field = [&](QByteArray& Value) {
        quint16 Length = 0;
        if (!Short(Length) || At + Length > Text.size())
            return false;
        Value = Text.mid(At, Length);
        At += Length;
        return true;
    };
    for (;;) {
        quint16 Family = 0;
        QByteArray Address, Display, Name, Data;
        if (!Short(Family) || !Field(Address) || !Field(Display) || !Field(Name) || !Field(Data))
            return {};
        const bool Machine = Family == kFamilyWild
            || (Peer.isEmpty() ? Family == kFamilyLocal && Address == Host
                               : (Family == kFamilyInternet || Family == kFamilyInternet6) && Address == Peer);
        if (Machine && (Display.isEmpty() || Display == Number1) && Name == "MIT-MAGIC-COOKIE-1")
            return {Name, Data};
    }
}

// The address of the server at the other end of Socket, as the authority file holds it; empty
// for a local socket and a loopback address, whose keys go by this machine's name.
QByteArray PeerAddress(int Socket)
{
    sockaddr_storage Address {};
    socklen_t Size = sizeof Address;
    if (::getpeername(Socket, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
        return {};
    if (Address.ss_family == AF_INET) {
        const auto& Ip4 = reinterpret_cast<const sockaddr_in&>(Address).sin_addr;
        if ((ntohl(Ip4.s_addr) >> 24) == 127)
            return {};
        return QByteArray(reinterpret_cast<const char*>(&Ip4), 4);
    }
    if (Address.ss_family == AF_INET6) {
        const auto& Ip6 = reinterpret_cast<const sockaddr_in6&>(Address).sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&Ip6))
            return {};
        return QByteArray(reinterpret_cast<const char*>(&Ip6), 16);
    }
    return {};
}

// Speaks the X connection setup on Socket, as Qt's platform does first: the key of the display,
// then the server's answer. Why the server does not let the console in (Czech), for Display;
// empty when it does and has the screen Screen.
QString XSetupRefusal(int Socket, const QString& Display, int Number, int Screen)
{
    const auto [Name, Data] = XCookie(Number, PeerAddress(Socket));
    const auto Padded = [](const QByteArray& Bytes) {
        return Bytes + QByteArray((4 - Bytes.size() % 4) % 4, '\0');
    };
    QByteArray Request("l\0\x0b\0\0\0", 6);  // little-endian, protocol 11.0
    for (const qsizetype Length : {Name.size(), Data.size(), qsizetype(0)}) {
        Request += char(Length & 0xff);
        Request += char(Length >> 8);
    }
    Request += Padded(Name) + Padded(Data);
    const QString NoAnswer = QStringLiteral("X server na displeji „%1“ neodpovídá").arg(Display);
    if (::send(Socket, Request.constData(), std::size_t(Request.size()), MSG_NOSIGNAL) != Request.size())
        return NoAnswer;
    char Head[8];
    if (!ReadAll(Socket, Head, sizeof Head))
        return NoAnswer;
    QByteArray More(qsizetype(quint16(quint8(Head[6]) | (quint8(Head[7]) << 8))) * 4, '\0');
    if (!ReadAll(Socket, More.data(), std::size_t(More.size())))
        return NoAnswer;
    if (Head[0] == 1) {
        // The setup's fixed part ends with the number of screens.
        const int Screens = More.size() > 20 ? quint8(More[20]) : 0;
        if (Screen < Screens)
            return {};
        return QStringLiteral("displej „%1“ nemá obrazovku %2 (X server má obrazovek: %3)")
            .arg(Display)
            .arg(Screen)
            .arg(Screens);
    }
    // Refused (0, the reason's length first) or asking for another way in (2).
    const QByteArray Reason = (Head[0] == 0 ? More.left(quint8(Head[1])) : More).trimmed();
    QString Refusal = QStringLiteral("X server na displeji „%1“ odmítl spojení").arg(Display);
    if (!Reason.isEmpty())
        Refusal += QStringLiteral(" („%1“)").arg(QString::fromLatin1(Reason).remove(QChar(0)));
    if (Name.isEmpty())
        Refusal += QStringLiteral("; klíč displeje chybí v souboru XAUTHORITY (jinak ~/.Xauthority)");
    return Refusal;
}

const QString kAdvice = QStringLiteral(
    "Ovládací centrum je okenní program: spusťte ho v grafickém sezení, přes „ssh -X“\n"
    "z pracovní stanice s grafickým prostředím nebo na X serveru, jako je Xvfb (viz README).\n"
    "Bez okna běží jen s platformou Qt offscreen (QT_QPA_PLATFORM=offscreen), jak ji používají\n"
    "testy.");

}  // namespace

TConsoleArguments ReadConsoleArguments(const QStringList& Words)
{
    TConsoleArguments Arguments;
    for (qsizetype Index = 0; Index < Words.size(); ++Index) {
        const QString& Word = Words[Index];
        if (Word == QLatin1String("-h") || Word == QLatin1String("--help")) {
            Arguments.Help = true;
            continue;
        }
        if (!Arguments.Problem.isEmpty())
            continue;
        // Qt takes its options with one dash or two.
        QString Name = Word.startsWith(QLatin1String("--")) ? Word.mid(2)
            : Word.startsWith(QLatin1Char('-'))             ? Word.mid(1)
                                                            : QString();
        const qsizetype Equals = Name.indexOf(QLatin1Char('='));
        if (Equals > 0 && kJoined.contains(Name.left(Equals)))
            continue;
        if (kPlain.contains(Name))
            continue;
        if (!kValued.contains(Name)) {
            Arguments.Problem = QStringLiteral("neznámé slovo „%1“").arg(Word);
            continue;
        }
        if (Index + 1 >= Words.size()) {
            Arguments.Problem = QStringLiteral("volba „%1“ potřebuje hodnotu").arg(Word);
            continue;
        }
        const QString& Value = Words[++Index];
        if (Name == QLatin1String("platform"))
            Arguments.Platform = Value;
        else if (Name == QLatin1String("display"))
            Arguments.Display = Value;
    }
    return Arguments;
}

QString ConsoleUsage()
{
    // The options as they are written, then what they do.
    const std::pair<QString, QString> Lines[] = {
        {QStringLiteral("-h, --help"), QStringLiteral("vypíše tento návod a skončí")},
        {QStringLiteral("-platform NAME"),
            QStringLiteral("platforma Qt místo proměnné QT_QPA_PLATFORM")},
        {QStringLiteral("-display DISPLAY"), QStringLiteral("displej X místo proměnné DISPLAY")},
        {QStringLiteral("-style STYLE"), QStringLiteral("vzhled ovládacích prvků Qt")},
        {QStringLiteral(
             "-stylesheet FILE, -reverse, -geometry GEOMETRY, -qwindowgeometry GEOMETRY,\n"
             "-qwindowtitle TITLE, -qwindowicon ICON, -platformtheme NAME,\n"
             "-platformpluginpath PATH, -plugin NAME, -session NAME, -widgetcount"),
            QStringLiteral("další volby Qt, jak je popisuje jeho dokumentace")},
    };
    QString Usage = QStringLiteral("použití: lumerix [volby Qt]\n"
                                   "Spustí ovládací centrum Lumerix v okně na displeji X.\n");
    for (const auto& [Options, Meaning] : Lines) {
        const QStringList Written = Options.split(QLatin1Char('\n'));
        for (const QString& Line : Written)
            Usage += QStringLiteral("  ") + Line + QLatin1Char('\n');
        Usage += QStringLiteral("      ") + Meaning + QLatin1Char('\n');
    }
    return Usage;
}

TDisplayEnvironment ProcessDisplayEnvironment(const TConsoleArguments& Arguments)
{
    TDisplayEnvironment Environment;
    Environment.Platform = !Arguments.Platform.isEmpty() ? Arguments.Platform
                                                         : qEnvironmentVariable("QT_QPA_PLATFORM");
    Environment.Display
        = !Arguments.Display.isEmpty() ? Arguments.Display : qEnvironmentVariable("DISPLAY");
    Environment.Wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return Environment;
}

QString MissingDisplay(const TDisplayEnvironment& Environment)
{
    return TDisplayCheck(Environment).Missing();
}

TDisplayCheck::~TDisplayCheck()
{
    Release();
}

void TDisplayCheck::Release()
{
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
}

TDisplayCheck::TDisplayCheck(const TDisplayEnvironment& Environment)
{
    // Another platform than X (a list such as "xcb;offscreen" goes on to the others).
    if (!Environment.Platform.isEmpty() && Environment.Platform != QLatin1String("xcb")
        && !Environment.Platform.startsWith(QLatin1String("xcb:")))
        return;
    QString Missing;
    if (Environment.Display.isEmpty()) {
        Missing = Environment.Wayland
            ? QStringLiteral("proměnná DISPLAY není nastavena (ovládací centrum se zobrazuje na X; "
                             "sezení Waylandu ji nastaví, když v něm běží XWayland)")
            : QStringLiteral("proměnná DISPLAY není nastavena");
    } else {
        static const QRegularExpression Name(QStringLiteral("^([^:]*):([0-9]+)(\\.[0-9]+)?$"));
        const QRegularExpressionMatch Match = Name.match(Environment.Display);
        if (!Match.hasMatch()) {
            Missing = QStringLiteral("„%1“ není název displeje X (jako „:0“ nebo „localhost:10.0“)")
                          .arg(Environment.Display);
        } else {
            const QByteArray Host = Match.captured(1).toLocal8Bit();
            const int Number = Match.captured(2).toInt();
            const int Screen = Match.captured(3).isEmpty() ? 0 : Match.captured(3).mid(1).toInt();
            const QByteArray Path = "/tmp/.X11-unix/X" + QByteArray::number(Number);
            int Socket = -1;
            if (Host.isEmpty() || Host == "unix") {
                Socket = LocalConnect(Path, true);
                if (Socket < 0)
                    Socket = LocalConnect(Path, false);
            } else {
                Socket = TcpConnect(Host, 6000 + Number);
            }
            if (Socket < 0) {
                Missing = QStringLiteral("na displeji „%1“ neodpovídá žádný X server")
                              .arg(Environment.Display);
            } else {
                // The server itself says whether the console may show there.
                Missing = XSetupRefusal(Socket, Environment.Display, Number, Screen);
                if (Missing.isEmpty()) {
                    FSocket = Socket;  // kept: see the class
                    return;
                }
                ::close(Socket);
            }
        }
    }
    FMissing
        = QStringLiteral("Chybí displej, na kterém by se okno ovládacího centra ukázalo: %1.\n%2\n")
              .arg(Missing, kAdvice);
}
