# What the console is started with; sourced by scripts/run and scripts/start-console, which ask
# before they install, build or start anything.
#
#   console_words WHO [console arguments]   true when every word is one the console (lumerix)
#       takes: Qt's options, with their values (-platform NAME, -display DISPLAY, -style STYLE,
#       -style=STYLE, -stylesheet FILE, -reverse, ...: the list that the console checks in
#       app/CommandLine.cpp). Else says, as WHO on stderr, which word it does not know, and is
#       false; the caller shows its usage then.
#   CONSOLE_OPTIONS                          the options, for a usage.
#   console_display WHO [console arguments]   true when Qt finds a display: its platform is X (no
#       QT_QPA_PLATFORM and no -platform argument, or xcb) and the display (-display, else
#       DISPLAY) names an X display that answers, or another platform was chosen (offscreen, as
#       the tests run, wayland, vnc). Else says, as WHO on stderr, what is missing and what to do,
#       and is false.

CONSOLE_OPTIONS="-platform NAME, -display DISPLAY, -style STYLE, -stylesheet FILE, -reverse,
-geometry GEOMETRY, -qwindowgeometry GEOMETRY, -qwindowtitle TITLE, -qwindowicon ICON,
-platformtheme NAME, -platformpluginpath PATH, -plugin NAME, -session NAME, -widgetcount"

console_words() {
    local who=$1 word name
    shift
    while [ $# -gt 0 ]; do
        word=$1
        shift
        # Qt takes its options with one dash or two.
        name=${word#-}
        name=${name#-}
        [ "$name" != "$word" ] || name=""
        case $name in
        platform | platformpluginpath | platformtheme | plugin | display | geometry | \
            qwindowgeometry | qwindowicon | qwindowtitle | session | style | stylesheet)
            if [ $# -eq 0 ]; then
                echo "$who: the console's option \"$word\" needs a value" >&2
                return 1
            fi
            shift
            ;;
        reverse | widgetcount | style=* | stylesheet=*) ;;
        *)
            echo "$who: unknown word \"$word\"" >&2
            return 1
            ;;
        esac
    done
}

console_display() {
    local who=$1 platform=${QT_QPA_PLATFORM:-} missing DISPLAY=${DISPLAY:-}
    shift
    while [ $# -gt 0 ]; do
        case $1 in
        -platform | --platform) platform=${2:-} ;;
        -display | --display) DISPLAY=${2:-} ;;
        esac
        shift
    done
    # Another platform than X was chosen: Qt tells by itself when that fails.
    [ -z "$platform" ] || [[ $platform == xcb* ]] || return 0
    missing=$(x_display_missing) || return 0
    cat >&2 <<EOF
$who: no display to show the console on: $missing.
$who: the console is a window program; start it in a desktop session, over "ssh -X" from a
$who: workstation with a desktop, or on an X server such as Xvfb (README, "On a server machine
$who: without a desktop"); or run "scripts/run --server" on a desktop and connect to this server.
EOF
    return 1
}

# Prints what keeps the X display named by DISPLAY from being reached, and succeeds, when it cannot
# be reached; false when it answers. Asks the X server itself, as the console does before it
# starts: connects to the display's socket (the file or abstract name of a local display, ":1",
# "unix:1", or the TCP port of another, "localhost:10", as "ssh -X" sets it) and speaks the X
# connection's setup with the display's key from XAUTHORITY (else ~/.Xauthority): the server lets
# the console in, refuses it (a key missing after "su"), or lacks the screen asked for (":0.9").
# In Perl's base modules, which every Debian system has: no extra tool is needed.
x_display_missing() {
    if [ -z "${DISPLAY:-}" ]; then
        if [ -n "${WAYLAND_DISPLAY:-}" ]; then
            echo "DISPLAY is not set (the console shows on X; a Wayland session sets DISPLAY when it runs XWayland)"
        else
            echo "DISPLAY is not set"
        fi
        return 0
    fi
    if ! [[ $DISPLAY =~ ^([^:]*):([0-9]+)(\.([0-9]+))?$ ]]; then
        echo "DISPLAY=\"$DISPLAY\" names no X display (such as \":0\" or \"localhost:10.0\")"
        return 0
    fi
    ! perl -e "$X_SETUP_PERL" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[4]:-0}" "$DISPLAY"
}

# Prints why the X server of display (host, number) does not let a client in on the screen, and
# fails then; succeeds when it does. Arguments: host, number, screen, the display's name.
# shellcheck disable=SC2016 # Perl's own variables
X_SETUP_PERL='
use strict;
use warnings;
use IO::Select;
use IO::Socket::INET;
use IO::Socket::UNIX;
use POSIX ();
my ($host, $number, $screen, $display) = @ARGV;
my $limit = 5;
my $socket;
if ($host eq "" || $host eq "unix") {
    for my $path ("\0/tmp/.X11-unix/X$number", "/tmp/.X11-unix/X$number") {
        $socket = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Peer => $path) and last;
    }
} else {
    $socket = IO::Socket::INET->new(PeerHost => $host, PeerPort => 6000 + $number, Timeout => $limit);
}
if (!$socket) {
    print "no X server answers on the display \"$display\" (DISPLAY)\n";
    exit 1;
}
# The key: an entry of this machine (a local or loopback connection) or of the server address,
# or a wildcard one, for the number (or every number), of the kind MIT-MAGIC-COOKIE-1.
my ($name, $data) = ("", "");
my $peer = "";
if ($socket->sockdomain() == AF_INET()) {
    my $address = $socket->peeraddr();
    $peer = $address if substr($address, 0, 1) ne "\x7f";
}
my $file = $ENV{XAUTHORITY} || (($ENV{HOME} // "") . "/.Xauthority");
if (open(my $in, "<:raw", $file)) {
    local $/;
    my $text = <$in> // "";
    my $machine = (POSIX::uname())[1];
    my $at = 0;
    my $field = sub {
        return undef if $at + 2 > length $text;
        my $size = unpack("n", substr($text, $at, 2));
        return undef if $at + 2 + $size > length $text;
        my $value = substr($text, $at + 2, $size);
        $at += 2 + $size;
        return $value;
    };
    while ($at + 2 <= length $text) {
        my $family = unpack("n", substr($text, $at, 2));
        $at += 2;
        my @entry = map { $field->() } 1 .. 4;
        last if grep { !defined } @entry;
        my ($address, $num, $kind, $key) = @entry;
        my $ours = $family == 65535
            || ($peer eq "" ? $family == 256 && $address eq $machine
                            : ($family == 0 || $family == 6) && $address eq $peer);
        if ($ours && ($num eq "" || $num eq $number) && $kind eq "MIT-MAGIC-COOKIE-1") {
            ($name, $data) = ($kind, $key);
            last;
        }
    }
}
my $pad = sub { my $s = shift; return $s . ("\0" x ((4 - length($s) % 4) % 4)); };
my $request = pack("a1 x v v v v x2", "l", 11, 0, length $name, length $data) . $pad->($name) . $pad->($data);
$socket->syswrite($request);
my $select = IO::Select->new($socket);
my $reply = "";
my $read = sub {
    my $want = shift;
    while (length($reply) < $want) {
        return 0 unless $select->can_read($limit);
        my $got = $socket->sysread($reply, $want - length($reply), length($reply));
        return 0 unless $got;
    }
    return 1;
};
if (!$read->(8) || !$read->(8 + 4 * unpack("v", substr($reply, 6, 2)))) {
    print "the X server of the display \"$display\" (DISPLAY) does not answer\n";
    exit 1;
}
my $status = ord(substr($reply, 0, 1));
if ($status == 1) {
    my $screens = length($reply) > 28 ? ord(substr($reply, 28, 1)) : 0;
    exit 0 if $screen < $screens;
    print "the display \"$display\" (DISPLAY) has no screen $screen (its X server has $screens)\n";
    exit 1;
}
my $reason = $status == 0 ? substr($reply, 8, ord(substr($reply, 1, 1))) : substr($reply, 8);
$reason =~ s/[\0\s]+$//;
my $told = "the X server of the display \"$display\" (DISPLAY) refuses the connection";
$told .= " (\"$reason\")" if $reason ne "";
$told .= "; its key is missing from XAUTHORITY (else ~/.Xauthority)" if $name eq "";
print "$told\n";
exit 1;
'
