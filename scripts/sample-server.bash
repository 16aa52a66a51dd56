# Starts and stops the sample server (tests/server: lumerix-test-server) for scripts/run,
# scripts/smoke and scripts/screenshots; sourced by them.
#
#   start_sample_server PROGRAM OUTPUT PORT...   starts PROGRAM on the first PORT where it comes to
#       listen (0: any free port; a port where something answers already is passed over), its
#       output going to the file OUTPUT. Sets $server (its process id) and $port; false when it
#       listens on none of them.
#   stop_sample_server                           stops the server that start_sample_server started.

# Something answers on the loopback port (the server reuses ports, so binding alone proves nothing).
sample_port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_sample_server() {
    local program=$1 output=$2 candidate listening
    shift 2
    server=""
    port=""
    for candidate in "$@"; do
        if [ "$candidate" -ne 0 ] && sample_port_answers "$candidate"; then
            continue
        fi
        : >"$output"
        "$program" --port "$candidate" >"$output" &
        server=$!
        # The first line of the output names the address it listens on.
        for _ in $(seq 100); do
            listening=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$output")
            if [ -n "$listening" ]; then
                port=$listening
                return 0
            fi
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
        stop_sample_server
    done
    return 1
}

stop_sample_server() {
    if [ -n "${server:-}" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=""
    fi
}
