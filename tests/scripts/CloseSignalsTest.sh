#!/usr/bin/env bash
# The console started as scripts/run starts it (scripts/start-console, beside the sample server),
# then ended by a signal: SIGTERM to the console alone (the "kill" of a console run in the
# background) and SIGINT to the run's whole process group (Ctrl-C in its terminal). Each closes
# the console as "Zavřít" does: the console ends by itself, through the program's own end (status
# 0), where its temporary folder goes, and its settings file holds the window's place, the page it
# showed and the pages' settings. Two signals at once end it at once, by the second one.
#
#   tests/scripts/CloseSignalsTest.sh SOURCE_DIR CONSOLE_PROGRAM SAMPLE_SERVER_PROGRAM
set -uo pipefail

source_dir=$(realpath "$1")
console=$(realpath "$2")
server_program=$(realpath "$3")
scratch=$(mktemp -d)
build="$scratch/build"
home="$scratch/home"
run_pid=""

cleanup() {
    if [ -n "$run_pid" ]; then
        kill -KILL -- "-$run_pid" 2>/dev/null
        wait "$run_pid" 2>/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

mkdir -p "$build/app" "$build/tests/server" "$home/config" "$home/data" "$home/tmp"
ln -s "$console" "$build/app/lumerix"
ln -s "$server_program" "$build/tests/server/lumerix-test-server"
settings="$home/config/Orvinel/registry.ini"

# The console of the run: the run's child that runs the console program.
console_pid=""
find_console() {
    local child
    for child in $(cat "/proc/$run_pid/task/$run_pid/children" 2>/dev/null); do
        if [ "$(readlink "/proc/$child/exe")" = "$console" ]; then
            console_pid=$child
            return 0
        fi
    done
    return 1
}
# The console shows its window and catches the signals (SIGHUP, SIGINT and SIGTERM are caught).
logged_in() {
    local caught
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$console_pid/status" 2>/dev/null) || return 1
    [ -n "$caught" ] && (((16#$caught & 16#4003) == 16#4003))
}

# start: the run in a process group of its own, as a terminal starts it.
start() {
    rm -f "$scratch/out"
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen LUMERIX_SAMPLE_PORTS=47404 \
        ASAN_OPTIONS=detect_leaks=0 \
        setsid "$source_dir/scripts/start-console" "$build" >"$scratch/out" 2>&1 &
    run_pid=$!
    await find_console || { fail "no console started: $(cat "$scratch/out")"; return 1; }
}
# ended STATUS: the run ended with STATUS (a minute at most).
run_ended() { ! kill -0 "$run_pid" 2>/dev/null; }
ended() {
    local status
    if ! await run_ended; then
        fail "the run did not end: $(cat "$scratch/out")"
        return 1
    fi
    wait "$run_pid"
    status=$?
    run_pid=""
    [ "$status" -eq "$1" ] || fail "the run ended with $status, not $1: $(cat "$scratch/out")"
}

# SIGTERM to the console alone, on the first page.
start || exit 1
await logged_in || fail "the console did not start: $(cat "$scratch/out")"
kill -TERM "$console_pid"
ended 0
# saved SETTING WHEN: the settings file holds SETTING (a fixed string) after the close of WHEN.
saved() { grep -qF "$1" "$settings" 2>/dev/null || fail "$2: \"$1\" was not saved: $(cat "$settings" 2>&1)"; }
saved 'TlxSetup\NormPos="sz:' SIGTERM
saved 'TlxSetup\NavBar.ActiveItem="sz:0"' SIGTERM
saved 'TlxSetupAppClients\Clients%1CSortColumn=' SIGTERM

# SIGINT to the run's process group, on another page: the settings are saved anew. The run ends
# as its console did (0), or by the signal it got as well (130).
sed -i 's/NavBar.ActiveItem="sz:0"/NavBar.ActiveItem="sz:3"/' "$settings"
cp "$settings" "$scratch/before.ini"
sed -i '/NormPos=/d' "$settings"
start || exit 1
await logged_in || fail "the console did not start: $(cat "$scratch/out")"
kill -INT -- "-$run_pid"
if await run_ended; then
    wait "$run_pid"
    status=$?
    run_pid=""
    [ "$status" -eq 0 ] || [ "$status" -eq 130 ] || fail "SIGINT: the run ended with $status: $(cat "$scratch/out")"
else
    fail "SIGINT: the run did not end"
fi
saved 'TlxSetup\NormPos="sz:' SIGINT
saved 'TlxSetup\NavBar.ActiveItem="sz:3"' SIGINT

# Two signals at once (SIGTERM and SIGINT while the console is stopped): the second ends it at
# once, by its default action, before the close has run.
start || exit 1
await logged_in || fail "the console did not start: $(cat "$scratch/out")"
kill -STOP "$console_pid"
kill -TERM "$console_pid"
kill -INT "$console_pid"
kill -CONT "$console_pid"
if await run_ended; then
    wait "$run_pid"
    status=$?
    run_pid=""
    [ "$status" -eq 130 ] || [ "$status" -eq 143 ] ||
        fail "two signals: the run ended with $status, not by the signal: $(cat "$scratch/out")"
else
    fail "two signals did not end the console"
fi

[ "$failures" -eq 0 ] && echo "close-signals: all cases passed"
exit $((failures > 0))
