#!/usr/bin/env bash
# The programs that take words refuse one they do not know with their usage (stderr, exit status
# 2) and print it for --help (stdout, exit status 0), before they start anything: the console
# (which with the offscreen platform would otherwise run and write its files), the sample server,
# the gallery (also for a shot name it does not know: nothing written, the known names listed) and
# the smoke run. The console without a display says in Czech what is missing and what to do, and
# ends with status 1, before Qt would abort with its own advice.
#
# The measuring programs given after them (MEASURE...) do the same, and their usage says what each
# does, what it prints and how to read it. They, the gallery and the smoke run say in Czech, as the
# console does, when there is no display, and end with status 1; lumerix-close-time --runs
# measures the runs it prints.
#
#   tests/scripts/ProgramWordsTest.sh CONSOLE SAMPLE_SERVER GALLERY SMOKE [MEASURE...]
set -uo pipefail

console=$1
server=$2
gallery=$3
smoke=$4
shift 4
measures=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

# run PROGRAM WORD...: the program in a home of its own, offscreen (a console that starts runs
# there until the limit), its output in $out and $err, its status in $status.
run() {
    rm -rf "$scratch/home"
    mkdir -p -m 700 "$scratch/home/runtime"
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" \
        XDG_DATA_HOME="$scratch/home/data" XDG_RUNTIME_DIR="$scratch/home/runtime" \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 timeout 120 "$@" \
        >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    out=$(cat "$scratch/out")
    err=$(cat "$scratch/err")
}

# check NAME EXPECTED USAGE PROGRAM WORD...: EXPECTED "refused" (status 2, USAGE, a pattern, on
# stderr, nothing on stdout) or "help" (status 0, USAGE on stdout, nothing on stderr); the program
# wrote nothing in its home.
check() {
    local name=$1 expected=$2 usage=$3
    shift 3
    run "$@"
    if [ "$expected" = refused ]; then
        if [ "$status" -ne 2 ] || [ -n "$out" ] || ! grep -q "$usage" <<<"$err"; then
            fail "$name: expected the usage on stderr and status 2, got ($status): $out $err"
        fi
    elif [ "$status" -ne 0 ] || [ -n "$err" ] || ! grep -q "$usage" <<<"$out"; then
        fail "$name: expected the usage on stdout and status 0, got ($status): $out $err"
    fi
    if [ "$(find "$scratch/home" -mindepth 1 ! -name runtime | head -n 1)" != "" ]; then
        fail "$name: the program wrote $(find "$scratch/home" -mindepth 1 ! -name runtime)"
    fi
}

console_usage="^použití: lumerix"
check "lumerix --help" help "$console_usage" "$console" --help
check "lumerix -h" help "$console_usage" "$console" -h
check "lumerix --srever" refused "$console_usage" "$console" --srever
check "lumerix with a Qt option, then --srever" refused "$console_usage" "$console" -style Fusion --srever
check "lumerix -platform without its value" refused "$console_usage" "$console" -platform
grep -q "„--srever“" <<<"$(run "$console" --srever; echo "$err")" || fail "lumerix does not name the word"

server_usage="^usage: lumerix-test-server"
check "lumerix-test-server --help" help "$server_usage" "$server" --help
check "lumerix-test-server --srever" refused "$server_usage" "$server" --srever
check "lumerix-test-server --port without its value" refused "$server_usage" "$server" --port
check "lumerix-test-server --port 65536" refused "$server_usage" "$server" --port 65536
check "lumerix-test-server --port 0 then --srever" refused "$server_usage" "$server" --port 0 --srever

gallery_usage="^usage: lumerix-gallery"
shots="$scratch/home/shots"
check "lumerix-gallery --help" help "$gallery_usage" "$gallery" --help
check "lumerix-gallery without a folder" refused "$gallery_usage" "$gallery"
check "lumerix-gallery OUT --srever" refused "$gallery_usage" "$gallery" "$shots" --srever
check "lumerix-gallery OUT TcrNavBarr" refused "$gallery_usage" "$gallery" "$shots" TcrNavBarr
# The refusal names the shot and lists the names it knows; one of them is taken as it stands.
run "$gallery" "$shots" TcrNavBarr
grep -q "TcrNavBarr" <<<"$err" || fail "lumerix-gallery does not name the shot it refuses: $err"
known=$(sed -n '/^shots:$/,$p' <<<"$err" | sed -n '2s/^ *//p')
[ -n "$known" ] || fail "lumerix-gallery does not list the shots it knows: $err"
run "$gallery" "$shots" "$known"
[ "$status" -eq 0 ] && [ -s "$shots/$known.png" ] || fail "lumerix-gallery OUT $known: ($status) $out $err"

smoke_usage="^usage: lumerix-smoke"
check "lumerix-smoke --help" help "$smoke_usage" "$smoke" --help
check "lumerix-smoke --srever" refused "$smoke_usage" "$smoke" --srever

# A measuring program's usage says what it does, what it prints (the unit of each figure) and how
# to read the result.
for measure in "${measures[@]}"; do
    name=$(basename "$measure")
    check "$name --help" help "^usage: $name" "$measure" --help
    check "$name --srever" refused "^usage: $name" "$measure" --srever
    run "$measure" --help
    for part in "What it does:" "What it prints:" "Reading:"; do
        grep -q "^$part" <<<"$out" || fail "$name --help does not say \"$part\": $out"
    done
done

# Without a display: the console says so in Czech, what to do, and ends; not Qt's English advice.
# A display number where no X server answers (no socket file, no abstract socket, no TCP port).
silent=""
for number in $(seq 240 299); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && ! grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix &&
        ! (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + number))") 2>/dev/null; then
        silent=$number
        break
    fi
done
[ -n "$silent" ] || fail "no free display number"
for display in "" ":$silent" "127.0.0.1:$silent" "unix:$silent.0" "nonsense"; do
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch/home" DISPLAY="$display" \
        ASAN_OPTIONS=detect_leaks=0 timeout 120 "$console" >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    err=$(cat "$scratch/err")
    if [ "$status" -ne 1 ] || ! grep -q "^lumerix: Chybí displej" <<<"$err" ||
        ! grep -q "ssh -X" <<<"$err" || grep -qF -e "qt.qpa" -e "could not connect" <<<"$err"; then
        fail "lumerix with DISPLAY=\"$display\": expected the Czech advice and status 1, got ($status): $err"
    fi
done

# The measuring programs, the gallery and the smoke run without a display say so as the console
# does, before anything starts.
for measure in "${measures[@]}" "$gallery" "$smoke"; do
    name=$(basename "$measure")
    # Words each takes, so that only the display is missing.
    case $name in
    lumerix-console-shots | lumerix-gallery) words=("$scratch/shots") ;;
    lumerix-freezes) words=(users) ;;
    lumerix-refusing-server) words=(answer) ;;
    *) words=() ;;
    esac
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$scratch/home" DISPLAY="" \
        ASAN_OPTIONS=detect_leaks=0 timeout 120 "$measure" "${words[@]}" \
        >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    err=$(cat "$scratch/err")
    if [ "$status" -ne 1 ] || ! grep -q "^$name: Chybí displej" <<<"$err" || [ -e "$scratch/shots" ]; then
        fail "$name without a display: expected the Czech advice and status 1, got ($status): $err"
    fi
done

# lumerix-close-time --runs measures the runs it prints: each child runs (status 0) and says its
# longest stall.
for measure in "${measures[@]}"; do
    [ "$(basename "$measure")" = lumerix-close-time ] || continue
    run "$measure" --runs 1
    if [ "$status" -ne 0 ] ||
        ! grep -qE "^run 1 answered: longest-stall-ms [0-9]+ .* exit 0$" <<<"$out"; then
        fail "lumerix-close-time --runs 1: expected one measured run, got ($status): $out $err"
    fi
done

[ "$failures" -eq 0 ] && echo "program-words: all cases passed"
exit $((failures > 0))
