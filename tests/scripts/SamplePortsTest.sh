#!/usr/bin/env bash
# The sample server never shares its port with another program on either loopback address: a port
# that another program listens on at [::1] is refused (the server ends at once), and
# start_sample_server (scripts/sample-server.bash, what scripts/run uses) passes over it to the
# next port of its list; once that program is gone the same port is taken. While the server runs,
# no other program can listen on its port at [::1] either, so that "localhost" reaches the server
# or nothing. Skipped (status 77) where the machine has no IPv6 loopback.
#
#   tests/scripts/SamplePortsTest.sh SOURCE_DIR SAMPLE_SERVER_PROGRAM
set -uo pipefail

source_dir=$(realpath "$1")
program=$(realpath "$2")
scratch=$(mktemp -d)
holder=""
server=""

cleanup() {
    [ -z "$holder" ] || { kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; }
    [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
    rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"
# shellcheck source=scripts/sample-server.bash
. "$source_dir/scripts/sample-server.bash"

# listen ADDRESS PORT: a program that listens on ADDRESS:PORT (0: a free port) until it is ended;
# sets $holder and $held (the port, empty when it could not listen).
listen() {
    rm -f "$scratch/held"
    perl -MIO::Socket::IP -e '
        my $s = IO::Socket::IP->new(LocalHost => $ARGV[0], LocalPort => $ARGV[1], Listen => 1)
            or do { open(my $f, ">", $ARGV[2]); exit 1 };
        open(my $f, ">", "$ARGV[2].tmp"); print $f $s->sockport; close $f;
        rename("$ARGV[2].tmp", $ARGV[2]);
        sleep 600;' "$1" "$2" "$scratch/held" &
    holder=$!
    await test -e "$scratch/held" || { fail "the listener did not start"; exit 1; }
    held=$(cat "$scratch/held")
}
stop_listening() {
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    holder=""
}

if ! perl -MIO::Socket::IP -e 'IO::Socket::IP->new(LocalHost => "::1", LocalPort => 0, Listen => 1) or exit 1'; then
    echo "no IPv6 loopback: skipped"
    exit 77
fi

# Another program on [::1]: the server refuses the port, the list goes on to any free port.
listen ::1 0
[ -n "$held" ] || { fail "no port could be held on [::1]"; exit 1; }
# A server that took the port would run on: the limit only ends that one.
timeout 120 "$program" --port "$held" >"$scratch/alone.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the server took port $held held on [::1]: ($status) $(cat "$scratch/alone.txt")"
if start_sample_server "$program" "$scratch/run.txt" "$held" 0; then
    [ "$port" != "$held" ] || fail "start_sample_server took port $held held on [::1]"
    stop_sample_server
else
    fail "start_sample_server did not start on a free port: $(cat "$scratch/run.txt")"
fi
# Without that program the port is the server's.
stop_listening
if start_sample_server "$program" "$scratch/run.txt" "$held"; then
    [ "$port" = "$held" ] || fail "the server took $port, not the free port $held"
    # While it runs, nobody else listens there on [::1].
    listen ::1 "$held"
    [ -z "$held" ] || fail "another program could listen on [::1]:$held beside the server"
    stop_listening
    stop_sample_server
else
    fail "the server did not take the free port $held: $(cat "$scratch/run.txt")"
fi

# Another program on 127.0.0.1: refused as before.
listen 127.0.0.1 0
if start_sample_server "$program" "$scratch/run.txt" "$held" 0; then
    [ "$port" != "$held" ] || fail "start_sample_server took port $held held on 127.0.0.1"
    stop_sample_server
fi
stop_listening

[ "$failures" -eq 0 ] && echo "sample-ports: all cases passed"
exit $((failures > 0))
