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
# be reached; false when it answers. Asks the display with xdpyinfo or xset where one is installed
# (which log in to it as the console does); else looks for the server's socket, the file of a local
# display (":1", "unix:1") or the TCP port of another ("localhost:10", as "ssh -X" sets it).
x_display_missing() {
    local ask=() host number
    if [ -z "${DISPLAY:-}" ]; then
        if [ -n "${WAYLAND_DISPLAY:-}" ]; then
            echo "DISPLAY is not set (the console shows on X; a Wayland session sets DISPLAY when it runs XWayland)"
        else
            echo "DISPLAY is not set"
        fi
        return 0
    fi
    if command -v xdpyinfo >/dev/null 2>&1; then
        ask=(xdpyinfo)
    elif command -v xset >/dev/null 2>&1; then
        ask=(xset q)
    fi
    if [ ${#ask[@]} -gt 0 ]; then
        # A display behind a link that drops the packets would hold the tool: it gets some seconds.
        DISPLAY=$DISPLAY timeout 10 "${ask[@]}" >/dev/null 2>&1 && return 1
        echo "the X display \"$DISPLAY\" (DISPLAY) does not answer"
        return 0
    fi
    if ! [[ $DISPLAY =~ ^([^:]*):([0-9]+)(\.[0-9]+)?$ ]]; then
        echo "DISPLAY=\"$DISPLAY\" names no X display (such as \":0\" or \"localhost:10.0\")"
        return 0
    fi
    host=${BASH_REMATCH[1]}
    number=${BASH_REMATCH[2]}
    # shellcheck disable=SC2016 # the host and port are the inner shell's arguments
    if [ -z "$host" ] || [ "$host" = unix ]; then
        [ -S "/tmp/.X11-unix/X$number" ] && return 1
    elif timeout 5 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$host" $((6000 + number)) 2>/dev/null; then
        return 1
    fi
    echo "no X server answers on the display \"$DISPLAY\" (DISPLAY)"
}
