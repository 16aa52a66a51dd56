# Starts and stops the sample server (tests/server: lumerix-test-server) for scripts/start-console
# (scripts/run), scripts/smoke and scripts/screenshots; sourced by them.
#
#   sample_ports                                 sets $ports (an array) to the sample server's
#       ports for scripts/run: LUMERIX_SAMPLE_PORTS when it is set (port numbers from 1 to 65535,
#       separated by blanks or commas, on one line), else 8404 (the direct connection's default)
#       and 18404. False, saying why, when the variable holds anything else (a line break too) or
#       no port at all (empty too).
#   start_sample_server PROGRAM OUTPUT PORT...   starts PROGRAM on the first PORT where it comes to
#       listen (0: any free port), its output going to the file OUTPUT. The server refuses a port
#       that another program listens on, so such a port is passed over. Sets $server (its process
#       id) and $port; false when it listens on none of them.
#   stop_sample_server                           stops the server that start_sample_server started.

sample_ports() {
    local given=${LUMERIX_SAMPLE_PORTS-8404 18404} candidate listed
    # The whole value is split, not its first line alone: a line break is no separator, so a
    # second line stays part of a word that is no port.
    IFS=$', \t' read -r -d '' -a listed < <(printf '%s' "$given") || true
    ports=()
    for candidate in "${listed[@]}"; do
        # Two commas in a row hold no port between them, which names none.
        [ -n "$candidate" ] || continue
        if ! [[ $candidate =~ ^[1-9][0-9]{0,4}$ ]] || [ "$candidate" -gt 65535 ]; then
            # A word with a line break or another control character is shown quoted as bash
            # quotes it ($'8404\nxyz'), so that the user sees what it holds.
            if [[ $candidate == *[[:cntrl:]]* ]]; then
                echo "LUMERIX_SAMPLE_PORTS: $(printf '%q' "$candidate") is no port (1 to 65535):" \
                    "give the ports on one line, separated by blanks or commas" >&2
            else
                echo "LUMERIX_SAMPLE_PORTS: \"$candidate\" is no port (1 to 65535)" >&2
            fi
            return 1
        fi
        ports+=("$candidate")
    done
    # Set but empty, or commas alone, is no list: without the variable the ports are 8404 18404.
    if [ ${#ports[@]} -eq 0 ]; then
        echo "LUMERIX_SAMPLE_PORTS=\"$given\" names no port: give port numbers from 1 to 65535," \
            "separated by blanks or commas, or leave the variable unset for 8404 18404" >&2
        return 1
    fi
}

start_sample_server() {
    local program=$1 output=$2 candidate listening
    shift 2
    server=""
    port=""
    for candidate in "$@"; do
        : >"$output"
        "$program" --port "$candidate" >"$output" 2>&1 &
        server=$!
        # The first line of the output names the address it listens on; a server that cannot
        # listen there ends at once. The limit is only reached by a server that hangs.
        for _ in $(seq 600); do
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
