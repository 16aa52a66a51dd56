#pragma once
#include <QString>
#include <QStringList>

// The words the program lumerix takes, checked before the application object is made: Qt's own
// options (the platform, the X display, the style and the window's geometry, title and icon; the
// application object takes them out of the arguments), and --help. Any other word is refused with
// the usage, before anything starts.
struct TConsoleArguments
{
    bool Help = false;  // -h or --help: the usage on stdout, nothing started
    QString Problem;  // a word it does not know, or an option without its value; empty when none
    QString Platform;  // the value of -platform; empty when not given
    QString Display;  // the value of -display; empty when not given
};
TConsoleArguments ReadConsoleArguments(const QStringList& Words);

// The usage of lumerix, in Czech, ending with a line break.
QString ConsoleUsage();

// What the console's environment offers it to show its window on, as Qt chooses its platform.
struct TDisplayEnvironment
{
    QString Platform;  // -platform, else QT_QPA_PLATFORM; empty: Qt's default, X (xcb)
    QString Display;  // -display, else DISPLAY
    bool Wayland = false;  // WAYLAND_DISPLAY is set
};

// Why Qt would find no display, in Czech (what is missing, then what to do), when its platform is
// X and it could not show there: Display empty, no display name, no server that takes a
// connection on the display's socket (a local display's socket file, or the TCP port of a display
// on another host, as "ssh -X" sets it; that one gets some seconds), or a server that does not
// let the console in, asked as Qt's platform asks it (the connection's setup with the display's
// key from XAUTHORITY or ~/.Xauthority: refused, say for want of the key after "su", or a screen
// the server does not have, as ":0.9"; an answer gets some seconds). Empty when the server lets
// the console in or another platform was chosen (offscreen, as the tests run; vnc): Qt tells by
// itself when that fails.
QString MissingDisplay(const TDisplayEnvironment& Environment);

// MissingDisplay whose connection to the X server stays open while the object lives (or until
// Release): an X server whose only client the check was resets when that client leaves (Xvfb
// started with -auth, as xvfb-run starts it, and without -noreset), and Qt's own connection, made
// meanwhile, then fails. The program keeps it until the application object stands, whose
// connection then keeps the server. Main thread.
class TDisplayCheck
{
public:
    explicit TDisplayCheck(const TDisplayEnvironment& Environment);
    ~TDisplayCheck();
    TDisplayCheck(const TDisplayCheck&) = delete;
    TDisplayCheck& operator=(const TDisplayCheck&) = delete;

    // What MissingDisplay answers.
    const QString& Missing() const { return FMissing; }
    // Ends the check's connection; nothing when it has none.
    void Release();

private:
    QString FMissing;
    int FSocket = -1;  // the connection to a server that let the console in; -1 when none
};

// The environment of this process with the arguments read.
TDisplayEnvironment ProcessDisplayEnvironment(const TConsoleArguments& Arguments);
