#!/usr/bin/env bash
# The close by a signal tried in every state of the console that the code shows: every dialog class,
# every call of WaitForDialog and every event loop of its own (as scripts/check-nested-loops lists
# them) is found in the sources, and each must be opened by a case of lumerix-signal-dialogs (or be
# named there as one the console never opens, with why). Each case runs the console with its dialog
# open, a send held by the server, and SIGTERM sent from inside the loop that runs then; it must end
# by its own close: exit status 0, no sanitizer's report, the dialogs the case opened open when the
# signal went, no call after the close's logout and no login after the signal, and the process
# ended without a hang. The close's own waits (its wait for the pages' actions and sends, then the
# program's for the calls left: 1.25 s) are measured apart from the machine's pace: of the time from
# the signal to the end of main, what is left once the window's thread's time on a processor and
# the time every thread of the process waited for one (their schedstat) are taken off is at most
# close_wait_limit. Each case's times are printed: the end of the process after the signal (within
# two seconds on a machine that is not starved), and of it the window's thread's time on a
# processor, the threads' waiting for one, and the rest: the close's waits.
#
#   tests/scripts/SignalDialogsTest.sh SOURCE_DIR SIGNAL_DIALOGS_PROGRAM [CASE...]
set -uo pipefail

source_dir=$(realpath "$1")
program=$(realpath "$2")
shift 2
only=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

folders=(app console gis pages platform ui)
# How long a case may take at all (its start and login included): only a hang reaches it.
hang_limit=180
# How long the window's thread may wait for the close's timers and calls, in seconds: the close's
# own waits (1.25 s) and a margin for the hand-overs between threads.
close_wait_limit=1.75

# The code as awk sees it: comments and strings left out, "FILE:LINE: CODE".
code_lines() {
    (cd "$source_dir" && find "${folders[@]}" -type f -name '*.cpp' | sort | xargs awk '
        FNR == 1 { block = 0 }
        {
            line = $0; code = ""
            while (length(line) > 0) {
                if (block) {
                    end = index(line, "*/")
                    if (end == 0) { line = ""; break }
                    line = substr(line, end + 2); block = 0; continue
                }
                if (match(line, /\/\*|\/\/|"|\x27/) == 0) { code = code line; break }
                code = code substr(line, 1, RSTART - 1)
                mark = substr(line, RSTART, RLENGTH)
                line = substr(line, RSTART + RLENGTH)
                if (mark == "//") break
                if (mark == "/*") { block = 1; continue }
                while (length(line) > 0) {
                    c = substr(line, 1, 1)
                    if (c == "\\") { line = substr(line, 3); continue }
                    line = substr(line, 2)
                    if (c == mark) break
                }
                code = code mark mark
            }
            print FILENAME ":" FNR ": " code
        }')
}

# The places of the code: "class:NAME", "wait:FILE:FUNCTION", "loop:FILE".
sites() {
    local lines
    lines=$(code_lines)
    # The dialog classes of the console (its main window and the base of its forms are none of
    # them) ...
    (cd "$source_dir" && find "${folders[@]}" -type f -name '*.h' | sort | xargs grep -hoE \
        '^class +[A-Za-z0-9_]+ *(final *)?: *public +(QDialog|TxForm|QFileDialog|QMessageBox)\b') |
        sed -E 's/^class +([A-Za-z0-9_]+).*/class:\1/' | grep -vxE 'class:(TlxSetup|TxForm)'
    # ... and Qt's that it makes.
    grep -oE '(new +|make_unique<|[^A-Za-z0-9_:])(QFileDialog|QMessageBox|QColorDialog|QPrintDialog|QPageSetupDialog|QPrintPreviewDialog|QInputDialog|QFontDialog|QProgressDialog|QErrorMessage|QWizard)(>? *\(| +[A-Za-z_][A-Za-z0-9_]*\()' \
        <<<"$lines" | grep -oE 'Q[A-Za-z]+' | sed 's/^/class:/'
    # Each call of WaitForDialog, by its file and the function it stands in.
    awk '
        {
            file = $0; sub(/:.*/, "", file)
            rest = $0; sub(/^[^:]*:[0-9]+: /, "", rest)
            if (file != last) { function_name = ""; last = file }
            if (rest ~ /^[A-Za-z].*[A-Za-z0-9_:~]+\(/ && rest !~ /;[ \t]*$/) {
                name = rest; sub(/\(.*/, "", name); sub(/.*[ *&]/, "", name)
                function_name = name
            }
            if (rest ~ /(^|[^A-Za-z0-9_])WaitForDialog\(/ && file != "ui/style/DialogWait.cpp")
                print "wait:" file ":" function_name
        }' <<<"$lines"
    # Each event loop of its own but the program's main loop, which every case runs.
    sed -n '/^ALLOWED="/,/^"$/p' "$source_dir/scripts/check-nested-loops" | awk 'NF && !/^(ALLOWED=)?"/ { print "loop:" $1 }' |
        grep -vE '^loop:(app/StartUp.cpp|ui/forms/TxApplication\.(h|cpp))$'
}

found=$(sites | sort -u)
listing=$("$program" --list) || { fail "lumerix-signal-dialogs --list failed"; exit 1; }
covered=$(awk -F'\t' '{ n = split($3, s, ","); for (i = 1; i <= n; i++) if (s[i] != "") print s[i] }' <<<"$listing" | sort -u)
while IFS= read -r site; do
    grep -qxF "$site" <<<"$covered" || fail "no case of lumerix-signal-dialogs opens $site"
done <<<"$found"
while IFS= read -r site; do
    grep -qxF "$site" <<<"$found" || fail "lumerix-signal-dialogs names $site, which the code no longer has"
done <<<"$covered"
# A class a case names among its places is one it opens.
while IFS=$'\t' read -r name open places _; do
    [ "$name" != - ] || continue
    for place in ${places//,/ }; do
        [[ $place == class:* ]] || continue
        [[ ",$open," == *",${place#class:},"* ]] || fail "$name names $place but does not open it"
    done
done <<<"$listing"

# run_case NAME OPEN: the case run, its verdict in $scratch/NAME.verdict (empty when it passed).
run_case() {
    local name=$1 open=$2 out="$scratch/$1.out" err="$scratch/$1.err" pid status ended verdict=""
    mkdir -p "$scratch/$name.home"
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/$name.home" XDG_CONFIG_HOME="$scratch/$name.home/config" \
        XDG_DATA_HOME="$scratch/$name.home/data" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
        timeout -s KILL "$hang_limit" "$program" "$name" >"$out" 2>"$err" &
    pid=$!
    wait "$pid"
    status=$?
    ended=$EPOCHREALTIME
    if ! grep -q '^signal ' "$out"; then
        verdict="its dialogs did not open (status $status)"
    elif [ "$status" -ne 0 ]; then
        verdict="it ended with status $status"
    fi
    local expected
    expected=$(tr ',' '\n' <<<"$open" | sort | xargs)
    if [ -z "$verdict" ] && ! grep -qxF "open: $expected" "$out"; then
        verdict="open when signalled: $(grep '^open:' "$out"), not $expected"
    fi
    if grep -qE 'ERROR: AddressSanitizer|runtime error:|LeakSanitizer|double free|corrupted|Assertion' "$err"; then
        verdict="${verdict:+$verdict; }a sanitizer's or the C library's report"
    fi
    if [ -z "$verdict" ]; then
        grep -qx 'calls-after-logout: 0 ' "$out" || verdict="calls after the logout: $(grep '^calls-after-logout' "$out")"
        grep -qx 'sessions-after-signal: 0' "$out" || verdict="${verdict:+$verdict; }logins after the signal"
        local timing
        timing=$(awk -v ended="${ended/,/.}" -v limit="$close_wait_limit" '
            $1 == "signal" { at = $2; ran0 = $3 }
            $1 == "end" { main = $2 - at; ran = ($3 - ran0) / 1e9; queued = $5 / 1e9 }
            END {
                slept = main - ran - queued
                printf "%.3f s after the signal (main ended at %.3f s: %.3f s on a processor, threads %.3f s waiting for one, %.3f s for the close%s)",
                    ended - at, main, ran, queued, slept, (slept > limit ? ": too long" : "")
            }' "$out")
        echo "$name: ended $timing"
        [[ $timing != *"too long)" ]] || verdict="${verdict:+$verdict; }the process ended $timing"
    fi
    if [ -n "$verdict" ]; then
        {
            echo "$verdict"
            sed 's/^/    out: /' "$out"
            tail -40 "$err" | sed 's/^/    err: /'
        } >"$scratch/$name.verdict"
    else
        : >"$scratch/$name.verdict"
    fi
}

# The cases, two at a time.
slots=2
running=0
names=()
while IFS=$'\t' read -r name open _; do
    [ "$name" != - ] || continue
    if [ ${#only[@]} -gt 0 ] && [[ " ${only[*]} " != *" $name "* ]]; then
        continue
    fi
    names+=("$name")
    run_case "$name" "$open" &
    running=$((running + 1))
    if [ "$running" -ge "$slots" ]; then
        wait -n
        running=$((running - 1))
    fi
done <<<"$listing"
wait
for name in "${names[@]}"; do
    if [ ! -f "$scratch/$name.verdict" ]; then
        fail "$name: no verdict"
    elif [ -s "$scratch/$name.verdict" ]; then
        fail "$name: $(cat "$scratch/$name.verdict")"
    fi
done

[ "$failures" -eq 0 ] && echo "signal-dialogs: all ${#names[@]} cases passed"
exit $((failures > 0))
