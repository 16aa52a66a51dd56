#!/usr/bin/env bash
# The console started as scripts/run starts it (scripts/start-console, beside the sample server),
# with work under way (lumerix-signal-close in the console's place: the console's own start-up and
# end, a page's setting changed, a temporary file made and an application's version typed, whose
# send its own server holds), then ended by a signal: SIGTERM and SIGHUP to the console alone (the
# "kill" of a console run in the background, the end of its terminal) and SIGINT to the run's whole
# process group (Ctrl-C in its terminal). Each closes the console as "Zavřít" does: the console ends
# by itself, through the program's own end, where its temporary folder goes; its settings file
# holds the window's place and the page's changed setting; the send the server still holds is
# named on stderr. A second signal during the close ends it at once, as do two signals at once. A
# signal ignored by whoever started the console stays ignored.
#
#   tests/scripts/CloseSignalsTest.sh SOURCE_DIR SIGNAL_CLOSE_PROGRAM SAMPLE_SERVER_PROGRAM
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

# The run starts its sample server as ever; the console's stand-in logs in to a server of its own,
# which holds the send.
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
# The console's stand-in has its work under way and its window's close begun.
ready() { grep -qx ready "$scratch/out"; }
closing() { grep -qx closing "$scratch/out"; }
# The console's temporary folders (lumerix-...-<uid>-XXXXXX in TMPDIR).
folders() { find "$home/tmp" -mindepth 1 -maxdepth 1 -type d -name "*-$(id -u)-*"; }

# start [--ignore-signal=SIGNAL] [NAME=VALUE...]: the run in a process group of its own, as a
# terminal starts it (the signals at their default action: a command started in the background by a
# shell without job control, as this one, would ignore SIGINT, and the console leaves an ignored
# signal ignored), or with SIGNAL ignored (as nohup ignores SIGHUP), with a new home's settings and
# temporary folder, and the variables given.
start() {
    local signals=(--default-signal=INT,TERM,HUP)
    if [[ ${1:-} == --ignore-signal=* ]]; then
        signals=(--default-signal=INT,TERM,HUP "$1")
        shift
    fi
    rm -rf "$scratch/out" "$settings" "$home/tmp"
    mkdir -p "$home/tmp"
    env "${signals[@]}" -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen LUMERIX_SAMPLE_PORTS=47404 \
        ASAN_OPTIONS=detect_leaks=0 "$@" \
        setsid "$source_dir/scripts/start-console" "$build" >"$scratch/out" 2>&1 &
    run_pid=$!
    await find_console || { fail "no console started: $(cat "$scratch/out")"; return 1; }
    await ready || { fail "the console's work did not start: $(cat "$scratch/out")"; return 1; }
}
# Ends the run at once, whatever it does.
stop_run() {
    kill -KILL -- "-$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
    run_pid=""
}
# ended WHAT STATUS...: the run ended (within the wait's limit) with one of the STATUSes; it is
# ended at once otherwise.
run_ended() { ! kill -0 "$run_pid" 2>/dev/null; }
ended() {
    local what=$1 status
    shift
    if ! await run_ended; then
        fail "$what: the run did not end: $(cat "$scratch/out")"
        stop_run
        return 1
    fi
    wait "$run_pid"
    status=$?
    run_pid=""
    [[ " $* " == *" $status "* ]] && return 0
    fail "$what: the run ended with $status, not $*: $(cat "$scratch/out")"
    return 1
}
# saved SETTING WHEN: the settings file holds SETTING (a fixed string) after the close of WHEN.
saved() { grep -qF "$1" "$settings" 2>/dev/null || fail "$2: \"$1\" was not saved: $(cat "$settings" 2>&1)"; }

# SIGNAL WHOM STATUS...: the signal, sent to the console alone or to the run's process group, and
# the statuses the run may end with: as its console did (0), or by the SIGINT it got as well (130).
cases=(
    "TERM console 0"
    "INT group 0 130"
    "HUP console 0"
)
for case in "${cases[@]}"; do
    read -r signal whom statuses <<<"$case"
    start || { stop_run; continue; }
    [ -n "$(folders)" ] || fail "SIG$signal: the console made no temporary folder"
    if [ "$whom" = group ]; then
        kill "-$signal" -- "-$run_pid"
    else
        kill "-$signal" "$console_pid"
    fi
    # shellcheck disable=SC2086 # the statuses are words
    ended "SIG$signal" $statuses || continue
    [ -z "$(folders)" ] || fail "SIG$signal: the temporary folder stayed: $(folders)"
    saved 'TlxSetup\NormPos="sz:' "SIG$signal"
    # The clients' list sorted by its users (column 5) before the signal.
    saved 'TlxSetupAppClients\Clients%1CSortColumn="sz:5"' "SIG$signal"
    grep -qxF "lumerix: Před zavřením nebylo dokončeno: Mapová aplikace (APP) – verze (MESTO)" "$scratch/out" ||
        fail "SIG$signal: the send the server held was not named: $(cat "$scratch/out")"
done

# A second signal while the close waits (for as long as the server holds the send): it ends the
# console at once, by its default action.
if start LUMERIX_TEST_CLOSE_WAIT_MS=600000; then
    kill -TERM "$console_pid"
    await closing || fail "SIGTERM did not begin the close: $(cat "$scratch/out")"
    kill -INT "$console_pid"
    ended "a second signal during the close" 130
else
    stop_run
fi

# Two signals at once (SIGTERM and SIGINT while the console is stopped): the second ends it at
# once, by its default action, before the close has run.
if start; then
    kill -STOP "$console_pid"
    kill -TERM "$console_pid"
    kill -INT "$console_pid"
    kill -CONT "$console_pid"
    ended "two signals" 130 143
else
    stop_run
fi

# A signal ignored by whoever started the console (nohup's SIGHUP) stays ignored: it neither closes
# the console nor counts, so that SIGTERM after it closes the console as "Zavřít" does.
if start --ignore-signal=HUP; then
    kill -HUP "$console_pid"
    kill -TERM "$console_pid"
    ended "SIGTERM after an ignored SIGHUP" 0
else
    stop_run
fi

[ "$failures" -eq 0 ] && echo "close-signals: all cases passed"
exit $((failures > 0))
