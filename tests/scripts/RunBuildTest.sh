#!/usr/bin/env bash
# Runs scripts/run's own build step (the configure and build of build/release, then the console's
# start) twice at once, on a copy of the run's scripts in a small stand-in checkout: a CMake project
# with the targets scripts/run builds, lumerix (a stand-in console built by a stand-in compiler,
# which the test can hold while it compiles, as it can hold the configure) and lumerix-test-server
# (the real sample server). A run that configures says so; one that arrives meanwhile waits, saying
# for whom, and configures nothing more (a run configures the folder as scripts/test does). On a
# finished build with a changed source, the second run waits, saying for whom, while the first
# builds, and then builds nothing more; both start their consoles, built from the changed source;
# no two compiles ever overlap in the folder, and the folder is whole afterwards (ninja has no work
# and no complaint). So too when the building run is stopped by Ctrl-C, and when the run alone is
# killed while its build goes on: a run then waits for that build to end, naming a process of it
# that still runs. A run that waits for a holder of the folder that builds nothing says nothing.
#
#   tests/scripts/RunBuildTest.sh SOURCE_DIR SAMPLE_SERVER_PROGRAM
set -uo pipefail
# Each run in a process group of its own, as a run in a terminal of its own: a Ctrl-C reaches one.
set -m

source_dir=$(realpath "$1")
server_program=$(realpath "$2")
scratch=$(mktemp -d)
tree="$scratch/tree"
build="$tree/build/release"
marks="$scratch/marks"
runs="$scratch/runs"
declare -A pids=()

cleanup() {
    rm -f "$marks/hold" "$marks/configure-hold" "$marks/idle"
    local pid
    for pid in "${pids[@]}"; do
        kill -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

mkdir -p "$tree/scripts" "$tree/app" "$marks" "$runs" "$scratch/home"
for script in run start-console sample-server.bash compile-jobs build.bash display.bash; do
    cp "$source_dir/scripts/$script" "$tree/scripts/"
done
# Nothing is installed here.
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps"
chmod +x "$tree/scripts/install-deps"

# The stand-in compiler, COMPILE SOURCE OUTPUT: notes each compile, and a compile that another one
# in the folder overlaps; waits while the file marks/hold exists; writes its output in two parts,
# as a compiler writes an object. It ends on an interrupt as a compiler does (bash alone would go
# on when the interrupt came while it waited for a "sleep" that did not get it).
cat >"$tree/compile" <<EOF
#!/usr/bin/env bash
marks='$marks'
EOF
cat >>"$tree/compile" <<'EOF'
trap 'exit 130' INT
trap 'exit 143' TERM
exec 8>>"$marks/compile.lock"
flock -n 8 || echo "$2" >>"$marks/overlaps"
echo "$2" >>"$marks/compiles"
touch "$marks/compiling"
while [ -e "$marks/hold" ]; do sleep 0.05; done
head -n 2 "$1" >"$2"
tail -n +3 "$1" >>"$2"
chmod +x "$2"
EOF
chmod +x "$tree/compile"

cat >"$tree/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(StandIn NONE)
# The options the scripts give the real project.
foreach(option LUMERIX_WERROR LUMERIX_KEEP_WARNINGS LUMERIX_SANITIZE LUMERIX_TESTS LUMERIX_BENCH
        LUMERIX_FUZZ)
    option(\${option} "" OFF)
endforeach()
# The configure waits while the file marks/configure-hold exists, noting that it began.
if(EXISTS "$marks/configure-hold")
    file(TOUCH "$marks/configuring")
    execute_process(COMMAND sh -c "while [ -e '$marks/configure-hold' ]; do sleep 0.05; done")
endif()
add_custom_command(OUTPUT \${CMAKE_BINARY_DIR}/app/lumerix
    COMMAND \${CMAKE_SOURCE_DIR}/compile \${CMAKE_SOURCE_DIR}/app/console.sh \${CMAKE_BINARY_DIR}/app/lumerix
    DEPENDS \${CMAKE_SOURCE_DIR}/app/console.sh \${CMAKE_SOURCE_DIR}/compile)
add_custom_target(lumerix ALL DEPENDS \${CMAKE_BINARY_DIR}/app/lumerix)
add_custom_command(OUTPUT \${CMAKE_BINARY_DIR}/tests/server/lumerix-test-server
    COMMAND \${CMAKE_COMMAND} -E create_symlink "$server_program"
        \${CMAKE_BINARY_DIR}/tests/server/lumerix-test-server)
add_custom_target(lumerix-test-server ALL DEPENDS \${CMAKE_BINARY_DIR}/tests/server/lumerix-test-server)
EOF

# The console's source, version N: the console notes its version and the address its direct
# connection was given, and ends.
write_console() {
    cat >"$tree/app/console.sh" <<EOF
#!/usr/bin/env bash
version=$1
runs='$runs'
EOF
    cat >>"$tree/app/console.sh" <<'EOF'
printf '%s %s %s\n' "$version" "${LUMERIX_DIRECT_HOST:-}" "${LUMERIX_DIRECT_PORT:-}" >"$runs/$RUN_NAME.tmp"
mv "$runs/$RUN_NAME.tmp" "$runs/$RUN_NAME.console"
EOF
}

# A free port for the runs' sample servers: the one the server takes when asked for any. (A run
# that finds it taken, by another run's server or anything else, takes any free port.)
# shellcheck source=scripts/sample-server.bash
. "$source_dir/scripts/sample-server.bash"
start_sample_server "$server_program" "$scratch/probe.txt" 0 || { echo "FAILED: no probe server"; exit 1; }
stop_sample_server

# start NAME: scripts/run in the background, as the user's, in a process group of its own; the
# stand-in console needs no display and learns its run's name from RUN_NAME.
start() {
    env -u XDG_CONFIG_HOME HOME="$scratch/home" LUMERIX_SAMPLE_PORTS="$port" LUMERIX_JOBS=2 \
        QT_QPA_PLATFORM=offscreen RUN_NAME="$1" \
        "$tree/scripts/run" >"$runs/$1.out" 2>&1 &
    pids[$1]=$!
}
# configured NAME YES: run NAME said that it configures (YES 1) or did not (YES 0).
configured() {
    local said=0
    grep -qxF "run: configuring build/release" "$runs/$1.out" && said=1
    [ "$said" = "$2" ] || fail "run $1 said that it configures: $said, not $2: $(cat "$runs/$1.out")"
}
# ends NAME STATUS: run NAME ends with STATUS ("failed": any but 0).
ends() {
    local status
    wait "${pids[$1]}"
    status=$?
    unset "pids[$1]"
    if [ "$2" = failed ] && [ "$status" -ne 0 ]; then
        return
    fi
    [ "$status" = "$2" ] || fail "run $1 ended with status $status: $(cat "$runs/$1.out")"
}
# console NAME VERSION: run NAME started its console, built from source VERSION, pointed at
# its sample server's address.
console() {
    local shown
    shown=$(cat "$runs/$1.console" 2>/dev/null)
    [[ $shown =~ ^$2\ 127\.0\.0\.1\ [0-9]+$ ]] ||
        fail "run $1: console \"$shown\", not version $2 at 127.0.0.1: $(cat "$runs/$1.out")"
}
# whole WHEN: the folder holds the last source's console, nothing is left to build, ninja reads
# its records without complaint, and no two compiles overlapped.
whole() {
    local dry
    dry=$(cd "$build" && ninja -n 2>&1)
    [ "$dry" = "ninja: no work to do." ] || fail "$1: the build folder is not whole: $dry"
    cmp -s "$tree/app/console.sh" "$build/app/lumerix" || fail "$1: app/lumerix is not its source"
    [ ! -e "$marks/overlaps" ] || fail "$1: compiles overlapped in the folder: $(cat "$marks/overlaps")"
}
compiles() { [ -e "$marks/compiles" ] && wc -l <"$marks/compiles" || echo 0; }
flock_taken() { ! flock -n "$build/.build-lock" true; }
compiling() { [ -e "$marks/compiling" ]; }
# waiting NAME HOLDER: run NAME says that it waits for the build of run HOLDER, which holds the
# folder (and not that a compile overlapped the holder's instead).
waiting() {
    local line="run: waiting for the build in build/release by scripts/run (process ${pids[$2]}) to end"
    local out="$runs/$1.out"
    await said_or_overlapped && [ ! -e "$marks/overlaps" ] ||
        fail "run $1 does not say that it waits for run $2: $(cat "$out")"
}
# With waiting's line and out.
said_or_overlapped() { [ -e "$marks/overlaps" ] || grep -qxF "$line" "$out"; }
# A process of run NAME waits for a lock.
locking() { pgrep -g "${pids[$1]}" -x flock >/dev/null; }
# hold VERSION: changes the source and holds the next compile.
hold() {
    write_console "$1"
    rm -f "$marks/compiles" "$marks/compiling"
    touch "$marks/hold"
}

# A finished build, from a folder configured otherwise (warnings as errors): the run configures it
# as scripts/test does, and says so; a run that arrives meanwhile waits for it.
write_console 1
cmake -S "$tree" -B "$build" -G Ninja -DLUMERIX_WERROR=ON >/dev/null || fail "no configure"
touch "$marks/configure-hold"
start First
await test -e "$marks/configuring" || { fail "run First does not configure: $(cat "$runs/First.out")"; exit 1; }
start Second
waiting Second First
rm -f "$marks/configure-hold"
ends First 0
ends Second 0
console First 1
console Second 1
configured First 1
configured Second 0
whole "after the first build"
[ "$(compiles)" -eq 1 ] || fail "the first build compiled $(compiles) times"
grep -qx "LUMERIX_WERROR:BOOL=OFF" "$build/CMakeCache.txt" && grep -qx "LUMERIX_KEEP_WARNINGS:BOOL=ON" "$build/CMakeCache.txt" ||
    fail "the run kept another configuration: $(grep "^LUMERIX_" "$build/CMakeCache.txt")"

# A holder of the folder that builds nothing is waited for without a word.
# shellcheck source=scripts/build.bash
. "$tree/scripts/build.bash"
touch "$marks/idle"
(cd "$tree" && locked_build test build/release sh -c "while [ -e '$marks/idle' ]; do sleep 0.05; done") &
idler=$!
await flock_taken || fail "the idle holder does not hold the folder"
start Quiet
await locking Quiet || fail "run Quiet does not wait for the folder: $(cat "$runs/Quiet.out")"
rm -f "$marks/idle"
wait "$idler"
ends Quiet 0
console Quiet 1
configured Quiet 0
! grep -q "waiting" "$runs/Quiet.out" || fail "run Quiet told a wait for no build: $(cat "$runs/Quiet.out")"

# Two runs at once after a source change: the second waits while the first builds.
hold 2
start A
await compiling || { fail "run A does not compile: $(cat "$runs/A.out")"; exit 1; }
start B
waiting B A
rm -f "$marks/hold"
ends A 0
ends B 0
console A 2
console B 2
whole "after two runs at once"
[ "$(compiles)" -eq 1 ] || fail "two runs at once compiled the changed source $(compiles) times"

# The building run is stopped by Ctrl-C: the waiting one builds and starts its console.
hold 3
start C
await compiling || { fail "run C does not compile: $(cat "$runs/C.out")"; exit 1; }
start D
waiting D C
kill -INT -- "-${pids[C]}"
ends C failed
rm -f "$marks/hold"
ends D 0
[ ! -e "$runs/C.console" ] || fail "run C started its console after its Ctrl-C"
console D 3
whole "after a Ctrl-C of the building run"

# The building run alone is killed while its build goes on: a run that comes then waits for that
# build, naming a process of it that still runs.
hold 4
start E
await compiling || { fail "run E does not compile: $(cat "$runs/E.out")"; exit 1; }
killed=${pids[E]}
kill -KILL "$killed"
ends E 137
# Its build goes on, and holds the folder as long.
flock_taken || fail "the build of the killed run E holds the folder no more"
start F
named() { grep -q "^run: waiting for the build in build/release by " "$runs/F.out"; }
await named || fail "run F does not say that it waits: $(cat "$runs/F.out")"
told=$(grep "^run: waiting" "$runs/F.out")
holder=$(sed -n 's/.* by [^ ]* (process \([0-9]*\)), which scripts\/run (process '"$killed"') left running, to end$/\1/p' <<<"$told")
[ -n "$holder" ] && kill -0 "$holder" 2>/dev/null ||
    fail "run F names no process of run E's build that runs: $told"
rm -f "$marks/hold"
ends F 0
console F 4
whole "after the building run alone was killed"
[ "$(compiles)" -eq 1 ] || fail "the changed source was compiled $(compiles) times after run E was killed"

[ "$failures" -eq 0 ] && echo "run-build: all cases passed"
exit $((failures > 0))
