#!/usr/bin/env bash
# Starts scripts/start-console (what scripts/run starts after its build) three times at once,
# each run started when the one before shows its console, on a build folder with the real sample
# server and a stand-in console that tells the port it was given and calls the server there. Each
# run gets a server of its own on a port of its own: the first of LUMERIX_SAMPLE_PORTS while it is
# free, the next, then any free port, saying which. The user's own lumerix.ini stays byte for byte
# as it was, while the runs go on and after they end, and each run's server ends with its run.
# A wrong LUMERIX_SAMPLE_PORTS is refused before anything starts.
#
# A signal that ends the run reaches its console once, as the console's close by "Zavřít" needs it:
# SIGTERM to the run alone (a "kill" of the run), a second one during the close, and SIGINT and
# SIGHUP to the run's process group (Ctrl-C in its terminal, the terminal's end). The run waits
# while the console closes, its sample server still answering (but to the terminal's signals,
# which reach the server too), and ends after it.
#
#   tests/scripts/StartConsoleTest.sh SOURCE_DIR SAMPLE_SERVER_PROGRAM
set -uo pipefail

source_dir=$(realpath "$1")
server_program=$(realpath "$2")
scratch=$(mktemp -d)
build="$scratch/build"
runs="$scratch/runs"
home="$scratch/home"
pids=()

cleanup() {
    touch "$runs"/A.end "$runs"/B.end "$runs"/C.end 2>/dev/null
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    stop_closing_run
    rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

# Something answers on the loopback port.
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The run ended by a signal below (closing_run), and its stand-in console (closing_console).
closing_run=""
closing_console=""
# Ends the run and its console at once, whatever they do.
stop_closing_run() {
    [ -z "$closing_run" ] || kill -KILL -- "-$closing_run" 2>/dev/null
    [ -z "$closing_console" ] || kill -KILL "$closing_console" 2>/dev/null
    [ -z "$closing_run" ] || wait "$closing_run" 2>/dev/null
    closing_run=""
    closing_console=""
}
closing_run_ended() { ! kill -0 "$closing_run" 2>/dev/null; }

mkdir -p "$build/app" "$build/tests/server" "$runs" "$home/.config/Orvinel"
ln -s "$server_program" "$build/tests/server/lumerix-test-server"
# What the stand-in consoles share: version_call sets $status to the status line of a Version call
# to the server on the port of their direct connection ("no answer" without one).
cat >"$scratch/version-call.bash" <<'EOF'
version_call() {
    local port=${LUMERIX_DIRECT_PORT:-}
    local body='<?xml version="1.0"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><NS1:Version xmlns:NS1="urn:I_lxManager-LumerixController"/></soap:Body></soap:Envelope>'
    status="no answer"
    if [ -n "$port" ] && exec 3<>"/dev/tcp/127.0.0.1/$port"; then
        printf 'POST /soap/AppServerController HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: "urn:I_lxManager-LumerixController#Version"\r\nContent-Length: %s\r\nConnection: close\r\n\r\n%s' \
            "${#body}" "$body" >&3
        IFS= read -r -t 120 status <&3
        exec 3<&-
    fi
    status=${status%$'\r'}
}
EOF
# The stand-in console, named by RUN_NAME: writes the port it was given, then the status line of a
# Version call to the server there, and waits until the test ends it.
cat >"$build/app/lumerix" <<EOF
#!/usr/bin/env bash
runs='$runs'
. '$scratch/version-call.bash'
EOF
cat >>"$build/app/lumerix" <<'EOF'
name=$RUN_NAME
version_call
printf '%s\n%s\n' "${LUMERIX_DIRECT_PORT:-}" "$status" >"$runs/$name.tmp"
mv "$runs/$name.tmp" "$runs/$name.console"
while [ ! -e "$runs/$name.end" ]; do sleep 0.1; done
EOF
chmod +x "$build/app/lumerix"

# The user's own address file, as the user left it.
own="$home/.config/Orvinel/lumerix.ini"
printf '[Lumerix]\r\nPort=9999\r\nSSLUrl=https://own.example/\r\n; mine\r\n' >"$own"
chmod 640 "$own"
touch -d '2020-01-02 03:04:05' "$own"
cp -p "$own" "$scratch/own.ini"
own_state() { stat -c '%a %Y %s' "$own"; }
before=$(own_state)
expect_own_file() {
    if ! cmp -s "$own" "$scratch/own.ini" || [ "$(own_state)" != "$before" ]; then
        fail "$1: the user's lumerix.ini changed: $(own_state) $(od -c "$own" | head -5)"
    fi
    if [ "$(ls -A "$home/.config/Orvinel")" != "lumerix.ini" ]; then
        fail "$1: the user's folder holds: $(ls -A "$home/.config/Orvinel")"
    fi
}

# Two free ports for the list: those the sample server takes when asked for any.
# shellcheck source=scripts/sample-server.bash
. "$source_dir/scripts/sample-server.bash"
start_sample_server "$server_program" "$scratch/probe.txt" 0 || { echo "FAILED: no probe server"; exit 1; }
first=$port
probe=$server
start_sample_server "$server_program" "$scratch/probe2.txt" 0 || { echo "FAILED: no probe server"; exit 1; }
second=$port
stop_sample_server
server=$probe
stop_sample_server

# start NAME: a run in the background, as the user's.
start() {
    env -u XDG_CONFIG_HOME HOME="$home" LUMERIX_SAMPLE_PORTS="$first $second" RUN_NAME="$1" \
        "$source_dir/scripts/start-console" "$build" >"$runs/$1.out" 2>&1 &
    pids+=($!)
}
# Sets $given to the port that run NAME's console was given once it shows; ends the test when it
# shows none.
await_console() {
    if ! await test -e "$runs/$1.console"; then
        fail "run $1 shows no console: $(cat "$runs/$1.out")"
        exit 1
    fi
    given=$(sed -n 1p "$runs/$1.console")
}

start A
await_console A
port_a=$given
start B
await_console B
port_b=$given
start C
await_console C
port_c=$given
[ "$port_a" = "$first" ] || fail "run A: port $port_a, not the first of the list, $first"
[ "$port_b" = "$second" ] || fail "run B: port $port_b, not the next of the list, $second"
if [ -z "$port_c" ] || [ "$port_c" = "$first" ] || [ "$port_c" = "$second" ]; then
    fail "run C: port \"$port_c\", not a port of its own"
fi
for name in A B C; do
    out=$(cat "$runs/$name.out")
    console_port=$(sed -n 1p "$runs/$name.console")
    grep -q "^run: sample server on 127.0.0.1:$console_port " <<<"$out" ||
        fail "run $name: its console's port $console_port is not the one it names: $out"
    status=$(sed -n 2p "$runs/$name.console")
    [[ $status == "HTTP/1.1 200"* ]] ||
        fail "run $name: the server on $console_port answered the console's call: $status"
done
grep -q "^run: port $first taken by another program: the sample server listens on $second instead" \
    "$runs/B.out" || fail "run B does not say which port it takes: $(cat "$runs/B.out")"
grep -q "^run: port $first $second taken by another program: the sample server listens on $port_c instead" \
    "$runs/C.out" || fail "run C does not say which port it takes: $(cat "$runs/C.out")"
expect_own_file "while three runs go on"

# The first run ends first: its server with it, the others' stay.
touch "$runs/A.end"
wait "${pids[0]}" || fail "run A ended with status $?: $(cat "$runs/A.out")"
! answers "$port_a" || fail "run A's server still answers on $port_a after its end"
answers "$port_b" || fail "run B's server stopped with run A"
answers "$port_c" || fail "run C's server stopped with run A"
expect_own_file "after the first run ended"
touch "$runs/C.end"
wait "${pids[2]}" || fail "run C ended with status $?"
touch "$runs/B.end"
wait "${pids[1]}" || fail "run B ended with status $?"
pids=()
for port in "$port_b" "$port_c"; do
    ! answers "$port" || fail "a server still answers on $port after every run ended"
done
expect_own_file "after every run ended"

# A wrong port list is refused, naming it, before a server or the console starts; a list of no
# port (empty, or commas alone) says so; a list is read whole, so a second line is refused too.
# (A console started wrongly ends at once.)
touch "$runs/Wrong.end"
for ports in "abc" "0" "65536" "8404;18404" "08404" "" "," ", ," $'27404\nxyz' $'8404\n18404' $'8404\n'; do
    out=$(env -u XDG_CONFIG_HOME HOME="$home" LUMERIX_SAMPLE_PORTS="$ports" RUN_NAME=Wrong \
        "$source_dir/scripts/start-console" "$build" 2>&1)
    status=$?
    said="^LUMERIX_SAMPLE_PORTS"
    [[ $ports == *[0-9a-z]* ]] || said="^LUMERIX_SAMPLE_PORTS=\"$ports\" names no port"
    if [ "$status" -ne 2 ] || ! grep -q "$said" <<<"$out" || [ -e "$runs/Wrong.console" ]; then
        fail "LUMERIX_SAMPLE_PORTS=$(printf '%q' "$ports"): expected a refusal, got ($status): $out"
    fi
done
expect_own_file "after the refused runs"

# The run ended by a signal, on a build folder whose stand-in console closes as the console does on
# SIGTERM, SIGINT and SIGHUP: it notes its process and waits; from the first of them on it notes
# each signal it gets, and after a second (a close that takes a while) calls the run's sample
# server, writes what it got and the server's answer, and ends.
closing="$scratch/closing"
mkdir -p "$closing/app" "$closing/tests/server"
ln -s "$server_program" "$closing/tests/server/lumerix-test-server"
cat >"$closing/app/lumerix" <<EOF
#!/usr/bin/env bash
runs='$runs'
. '$scratch/version-call.bash'
EOF
cat >>"$closing/app/lumerix" <<'EOF'
name=$RUN_NAME
signals=""
trap 'signals+=" TERM"' TERM
trap 'signals+=" INT"' INT
trap 'signals+=" HUP"' HUP
echo $$ >"$runs/$name.tmp"
mv "$runs/$name.tmp" "$runs/$name.console"
while [ -z "$signals" ]; do sleep 0.1; done
sleep 1
version_call
printf '%s\n%s\n' "${signals# }" "$status" >"$runs/$name.tmp"
mv "$runs/$name.tmp" "$runs/$name.closed"
EOF
chmod +x "$closing/app/lumerix"

# The signals (one or two, one after the other), sent to the run alone or to its process group,
# and the status the run ends with.
cases=(
    "TERM run 143"
    "TERM,TERM run 143"
    "INT group 130"
    "HUP group 129"
)
for case in "${cases[@]}"; do
    read -r signals whom expected <<<"$case"
    name="Closed-${signals//,/-}"
    # The run in a process group of its own, as a terminal starts it: with job control, which
    # leaves SIGINT as it is (a background child of a shell without it ignores SIGINT).
    set -m
    env -u XDG_CONFIG_HOME HOME="$home" LUMERIX_SAMPLE_PORTS="$first" RUN_NAME="$name" \
        "$source_dir/scripts/start-console" "$closing" >"$runs/$name.out" 2>&1 &
    closing_run=$!
    set +m
    if ! await test -e "$runs/$name.console"; then
        fail "$signals: the run shows no console: $(cat "$runs/$name.out")"
        stop_closing_run
        continue
    fi
    closing_console=$(cat "$runs/$name.console")
    run_port=$(sed -n 's/^run: sample server on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$runs/$name.out")
    for signal in ${signals//,/ }; do
        if [ "$whom" = group ]; then
            kill "-$signal" -- "-$closing_run"
        else
            kill "-$signal" "$closing_run"
        fi
        sleep 0.3
    done
    if ! await closing_run_ended; then
        fail "$signals: the run did not end: $(cat "$runs/$name.out")"
        stop_closing_run
        continue
    fi
    wait "$closing_run"
    status=$?
    closing_run=""
    [ "$status" -eq "$expected" ] || fail "$signals: the run ended with $status, not $expected"
    if [ ! -e "$runs/$name.closed" ]; then
        fail "$signals: the run ended before its console closed: $(cat "$runs/$name.out")"
        stop_closing_run
        continue
    fi
    closing_console=""
    got=$(sed -n 1p "$runs/$name.closed")
    [ "$got" = "${signals//,/ }" ] || fail "$signals: the console got \"$got\", not ${signals//,/ }"
    # (The terminal's signals reach the sample server too, which is in the run's process group.)
    answer=$(sed -n 2p "$runs/$name.closed")
    [ "$whom" = group ] || [[ $answer == "HTTP/1.1 200"* ]] ||
        fail "$signals: the sample server did not answer while the console closed: $answer"
    [ -n "$run_port" ] && ! answers "$run_port" ||
        fail "$signals: the run's sample server (port \"$run_port\") still answers after the run"
done

[ "$failures" -eq 0 ] && echo "start-console: all cases passed"
exit $((failures > 0))
