#include "app/CommandLine.h"

#include <QRegularExpression>

#include <fcntl.h>
#include <netdb.h>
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

// How long a display on another host gets to take the connection.
constexpr int kRemoteDisplayMs = 5000;

// Whether a server takes a connection on the local socket at Path; Abstract: the name in Linux's
// abstract namespace, where the X server listens beside the file.
bool LocalSocketAnswers(const QByteArray& Path, bool Abstract)
{
    sockaddr_un Address {};
    Address.sun_family = AF_UNIX;
    const qsizetype Offset = Abstract ? 1 : 0;
    if (Path.size() + Offset >= qsizetype(sizeof Address.sun_path))
        return false;
    std::memcpy(Address.sun_path + Offset, Path.constData(), std::size_t(Path.size()));
    // Without waiting: a server whose queue of connections is full is there all the same.
    const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Socket < 0)
        return false;
    const auto Length
        = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(Offset + Path.size()));
    const bool Answers = ::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), Length) == 0
        || errno == EAGAIN;
    ::close(Socket);
    return Answers;
}

// Whether a server on Host takes a TCP connection on Port within kRemoteDisplayMs.
bool TcpAnswers(const QByteArray& Host, int Port)
{
    addrinfo Hints {};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Found = nullptr;
    if (::getaddrinfo(Host.constData(), QByteArray::number(Port).constData(), &Hints, &Found) != 0)
        return false;
    bool Answers = false;
    for (const addrinfo* Entry = Found; Entry != nullptr && !Answers; Entry = Entry->ai_next) {
        const int Socket = ::socket(Entry->ai_family,
            Entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, Entry->ai_protocol);
        if (Socket < 0)
            continue;
        if (::connect(Socket, Entry->ai_addr, Entry->ai_addrlen) == 0) {
            Answers = true;
        } else if (errno == EINPROGRESS) {
            pollfd Poll {Socket, POLLOUT, 0};
            int Error = 0;
            socklen_t ErrorSize = sizeof Error;
            Answers = ::poll(&Poll, 1, kRemoteDisplayMs) == 1
                && ::getsockopt(Socket, SOL_SOCKET, SO_ERROR, &Error, &ErrorSize) == 0
                && Error == 0;
        }
        ::close(Socket);
    }
    ::freeaddrinfo(Found);
    return Answers;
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
    // Another platform than X (a list such as "xcb;offscreen" goes on to the others).
    if (!Environment.Platform.isEmpty() && Environment.Platform != QLatin1String("xcb")
        && !Environment.Platform.startsWith(QLatin1String("xcb:")))
        return QString();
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
            const QByteArray Socket = "/tmp/.X11-unix/X" + QByteArray::number(Number);
            const bool Answers = Host.isEmpty() || Host == "unix"
                ? LocalSocketAnswers(Socket, true) || LocalSocketAnswers(Socket, false)
                : TcpAnswers(Host, 6000 + Number);
            if (Answers)
                return QString();
            Missing = QStringLiteral("na displeji „%1“ neodpovídá žádný X server")
                          .arg(Environment.Display);
        }
    }
    return QStringLiteral(
        "Chybí displej, na kterém by se okno ovládacího centra ukázalo: %1.\n%2\n")
        .arg(Missing, kAdvice);
}
