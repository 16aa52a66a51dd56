#!/usr/bin/env bash
# What scripts/run checks before it installs or builds anything, on a copy of the run's scripts in
# a stand-in checkout whose install step only notes that the run came so far: a run without a
# display to show the console on (DISPLAY unset, or naming a display where no X server answers,
# one whose server refuses the user's key or lacks the screen asked for, also with --server) ends
# at once saying what is missing, and so does a run whose
# LUMERIX_SAMPLE_PORTS holds a second line; a run with an X display that answers (Xvfb), or with
# another platform chosen for Qt (offscreen, as the tests run), goes on to the install step.
#
#   tests/scripts/RunChecksTest.sh SOURCE_DIR
set -uo pipefail

source_dir=$(realpath "$1")
scratch=$(mktemp -d)
tree="$scratch/tree"
xvfb=""

guarded_xvfb=""

cleanup() {
    local pid
    for pid in $xvfb $guarded_xvfb; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

mkdir -p "$tree/scripts"
for script in run start-console sample-server.bash compile-jobs build.bash display.bash; do
    cp "$source_dir/scripts/$script" "$tree/scripts/"
done
# The install step, the first after the checks: notes that the run came to it and ends the run.
cat >"$tree/scripts/install-deps" <<EOF
#!/bin/sh
touch '$scratch/installing'
exit 3
EOF
chmod +x "$tree/scripts/install-deps"

# A display number that no X server serves: no socket file and no abstract socket.
free_display() {
    local number
    for number in $(seq 240 299); do
        [ ! -e "/tmp/.X11-unix/X$number" ] && ! grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix &&
            ! (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + number))") 2>/dev/null && { echo "$number"; return; }
    done
    return 1
}
silent=$(free_display) || { echo "FAILED: no free display number"; exit 1; }

# An X server that answers, on a display number it picks itself.
Xvfb -displayfd 3 -nolisten tcp -screen 0 320x200x24 3>"$scratch/displayfd" >"$scratch/xvfb.txt" 2>&1 &
xvfb=$!
shown() { [ -s "$scratch/displayfd" ]; }
await shown || { echo "FAILED: Xvfb did not start: $(cat "$scratch/xvfb.txt")"; exit 1; }
answering=":$(head -n 1 "$scratch/displayfd")"
# One that lets in only a client with its key: the authority file holds it as a key of every
# display (the number is the server's choice).
printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\0200123456789abcdef' >"$scratch/auth"
Xvfb -displayfd 3 -nolisten tcp -auth "$scratch/auth" -screen 0 320x200x24 3>"$scratch/guardedfd" \
    >"$scratch/guarded.txt" 2>&1 &
guarded_xvfb=$!
guarded_shown() { [ -s "$scratch/guardedfd" ]; }
await guarded_shown || { echo "FAILED: Xvfb did not start: $(cat "$scratch/guarded.txt")"; exit 1; }
guarded=":$(head -n 1 "$scratch/guardedfd")"

# check CASE EXPECTED SAID ENVIRONMENT... -- ARGUMENTS...: scripts/run with only the ENVIRONMENT
# given (no display or platform besides) and ARGUMENTS; EXPECTED "refused": it ends with status 2,
# saying SAID (an extended pattern), before the install step; "passed": it comes to the install step.
check() {
    local name=$1 expected=$2 said=$3 settings=() out status
    shift 3
    while [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    shift
    rm -f "$scratch/installing"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LUMERIX_SAMPLE_PORTS \
        "${settings[@]}" timeout 120 "$tree/scripts/run" "$@" 2>&1)
    status=$?
    if [ "$expected" = refused ]; then
        if [ "$status" -ne 2 ] || [ -e "$scratch/installing" ] || ! grep -qE "$said" <<<"$out"; then
            fail "$name: expected a refusal saying \"$said\" before the install, got ($status): $out"
        fi
    elif [ "$status" -ne 3 ] || [ ! -e "$scratch/installing" ]; then
        fail "$name: expected the run to come to its install step, got ($status): $out"
    fi
    [ ! -e "$tree/build" ] || fail "$name: the run made a build folder"
}

display_said="^run: no display to show the console on: "
check "no DISPLAY" refused "${display_said}DISPLAY is not set" --
check "no DISPLAY, the console alone" refused "${display_said}DISPLAY is not set" -- --server
check "Wayland only" refused "${display_said}DISPLAY is not set" WAYLAND_DISPLAY=wayland-0 --
check "a local display without a server" refused "$display_said.*\":$silent\"" DISPLAY=":$silent" --
check "a display by TCP without a server" refused "$display_said.*\"127.0.0.1:$silent\"" \
    DISPLAY="127.0.0.1:$silent" -- --server
check "a display that answers" passed "" DISPLAY="$answering" --
check "a screen the display lacks" refused "$display_said.*\"$answering.9\" .*no screen 9" \
    DISPLAY="$answering.9" --
check "a display that refuses the user" refused "$display_said.*\"$guarded\" .*refuses the connection" \
    DISPLAY="$guarded" XAUTHORITY="$scratch/none" --
check "a display that lets in the user's key" passed "" DISPLAY="$guarded" XAUTHORITY="$scratch/auth" --
check "a display that answers, the console alone" passed "" DISPLAY="$answering" -- --server
check "offscreen, without a display" passed "" QT_QPA_PLATFORM=offscreen --
check "the platform as an argument" passed "" -- --server -platform offscreen
check "the display as an argument" passed "" -- -display "$answering"
check "a silent display as an argument" refused "$display_said.*\":$silent\"" DISPLAY="$answering" -- \
    --server -display ":$silent"
check "a port list of two lines" refused '^LUMERIX_SAMPLE_PORTS: .*27404\\nxyz' \
    DISPLAY="$answering" LUMERIX_SAMPLE_PORTS=$'27404\nxyz' --
# The advice says what to do.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tree/scripts/run" 2>&1)
for advice in "ssh -X" "Xvfb" "scripts/run --server"; do
    grep -qF "$advice" <<<"$out" || fail "the refusal does not name \"$advice\": $out"
done

[ "$failures" -eq 0 ] && echo "run-checks: all cases passed"
exit $((failures > 0))
