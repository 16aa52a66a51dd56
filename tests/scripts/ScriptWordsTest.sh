#!/usr/bin/env bash
# Every script of scripts/ refuses a word it does not know with its usage (stderr, exit status 2)
# and prints the usage for --help and -h (stdout, exit status 0), in both cases before it installs,
# builds or starts anything. Run on a copy of the scripts in a stand-in checkout, where every
# program a script would start first (the package tools, cmake, ninja, clang, Xvfb, hunspell, the
# console and the sample server of a stand-in build) only notes that it was started.
#
#   tests/scripts/ScriptWordsTest.sh SOURCE_DIR
set -uo pipefail

source_dir=$(realpath "$1")
scratch=$(mktemp -d)
tree="$scratch/tree"
started="$scratch/started"
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

mkdir -p "$tree/scripts" "$tree/tests" "$started" "$scratch/bin" "$scratch/home"
cp -p "$source_dir"/scripts/* "$tree/scripts/"
# The gallery's sources name its shots, which scripts/screenshots checks its words against.
cp -r "$source_dir/tests/gallery" "$tree/tests/"
for program in apt-get sudo dpkg-query cmake ninja clang clang++ xvfb-run Xvfb xdpyinfo xset hunspell; do
    printf '#!/bin/sh\ntouch "%s/%s"\nexit 0\n' "$started" "$program" >"$scratch/bin/$program"
    chmod +x "$scratch/bin/$program"
done
# A stand-in build for scripts/start-console and scripts/smoke, outside the tree (the tree must
# stay without a build folder).
stand_in="$scratch/stand-in-build"
mkdir -p "$stand_in/app" "$stand_in/tests/server" "$stand_in/tests/app"
for program in app/lumerix tests/server/lumerix-test-server tests/app/lumerix-smoke; do
    printf '#!/bin/sh\ntouch "%s/%s"\nsleep 600\n' "$started" "${program##*/}" >"$stand_in/$program"
    chmod +x "$stand_in/$program"
done
shot=$(grep -ho 'GALLERY_SHOT("[^"]*"' "$source_dir"/tests/gallery/*.cpp | head -n 1 | sed 's/.*("//; s/"$//')

# check SCRIPT EXPECTED WORD...: runs scripts/SCRIPT with the WORDs, without a display or a Qt
# platform. EXPECTED "refused": exit status 2, "usage: scripts/SCRIPT" on stderr, nothing on stdout;
# "help": exit status 0, the usage on stdout, nothing on stderr. Either way nothing was started and
# no build folder was made.
check() {
    local script=$1 expected=$2 status
    shift 2
    rm -f "$started"/*
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LUMERIX_SAMPLE_PORTS HOME="$scratch/home" \
        PATH="$scratch/bin:$PATH" timeout 120 "$tree/scripts/$script" "$@" \
        >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    local name="scripts/$script $*"
    if [ "$expected" = refused ]; then
        if [ "$status" -ne 2 ] || [ -s "$scratch/out" ] ||
            ! grep -q "^usage: scripts/$script\b" "$scratch/err"; then
            fail "$name: expected the usage on stderr and status 2, got ($status): $(cat "$scratch/out" "$scratch/err")"
        fi
    elif [ "$status" -ne 0 ] || [ -s "$scratch/err" ] ||
        ! grep -q "^usage: scripts/$script\b" "$scratch/out"; then
        fail "$name: expected the usage on stdout and status 0, got ($status): $(cat "$scratch/out" "$scratch/err")"
    fi
    if [ -n "$(ls -A "$started")" ]; then
        fail "$name: started $(ls -A "$started" | tr '\n' ' ')"
    fi
    [ ! -e "$tree/build" ] || fail "$name: made a build folder"
    rm -rf "$tree/build"
}

scripts=(run start-console test smoke fuzz screenshots install-deps compile-jobs check-layers
    check-message-texts check-czech-spelling check-nested-loops check-readme tsan bench)
# Every executable script is in the list.
for file in "$source_dir"/scripts/*; do
    [ -x "$file" ] || continue
    [[ " ${scripts[*]} " == *" ${file##*/} "* ]] || fail "scripts/${file##*/} is not checked here"
done
for script in "${scripts[@]}"; do
    check "$script" help --help
    check "$script" help -h
    check "$script" refused --srever
done
check run help --server --help
check run refused --server --srever
check run refused srever
check run refused --server -platform
check run refused -- --server
check start-console refused
check start-console refused "$stand_in" --srever
check start-console refused "$stand_in" --server --srever
check start-console refused "$stand_in" -display
check test refused all
check smoke refused "$stand_in" extra
check smoke refused release
check start-console refused release
check fuzz refused ten
check fuzz refused 0
check fuzz refused 10 20
check screenshots refused TcrNavBarr
check screenshots refused "$shot" TcrNavBarr
check install-deps refused all
check compile-jobs refused 4
for script in check-layers check-message-texts check-czech-spelling check-nested-loops check-readme; do
    check "$script" refused . extra
    check "$script" refused srever
done
check bench refused NoSuchBench
check bench refused --brief srever

# What a refusal says: the word, and for a shot the names it knows.
said=$(env -u DISPLAY PATH="$scratch/bin:$PATH" "$tree/scripts/run" --srever 2>&1)
grep -q '"--srever"' <<<"$said" || fail "scripts/run does not name the word it refuses: $said"
said=$("$tree/scripts/screenshots" TcrNavBarr 2>&1)
grep -qx "  $shot" <<<"$said" || fail "scripts/screenshots does not list the shots it knows: $said"

[ "$failures" -eq 0 ] && echo "script-words: all cases passed"
exit $((failures > 0))
