#!/usr/bin/env bash
# Runs scripts/check-readme on a small planted checkout whose README says only what is so, with
# build folders as scripts/test leaves them, then plants one false claim at a time and expects it
# refused, naming its line where it has one: a path of the checkout or of a build folder that is
# not there, a build folder that no step makes, a program that does not answer --help, a target of
# the README's own build command that the folder's build does not know, a program of the CMake
# files that the README leaves out, and a list of the measuring programs that is not the one the
# CMake file of tests/app makes. A root without a README is refused with the usage.
#
#   tests/scripts/CheckReadmeTest.sh [path of check-readme]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-readme"}
check=$(realpath "$check")
scratch=$(mktemp -d)
tree="$scratch/tree"
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

# program PATH [STATUS]: a program that prints its usage for --help and ends with STATUS (0).
program() {
    mkdir -p "$(dirname "$tree/$1")"
    printf '#!/bin/sh\necho "usage: %s"\nexit %s\n' "${1##*/}" "${2:-0}" >"$tree/$1"
    chmod +x "$tree/$1"
}

mkdir -p "$tree/pages/about" "$tree/tests/app" "$tree/build/release/bench"
program scripts/run
program build/test/tests/app/lumerix-pace
program build/release/app/lumerix
program build/release/bench/ListBench
printf 'add_executable(lumerix main.cpp)\n' >"$tree/CMakeLists.txt"
cat >"$tree/tests/app/CMakeLists.txt" <<'EOF'
add_executable(lumerix-smoke SmokeMain.cpp)
add_executable(lumerix-pace Pace.cpp)
add_executable( lumerix-close Close.cpp)
EOF
# The Release build knows the target that the README builds by its own command.
cat >"$tree/build/release/build.ninja" <<'EOF'
rule link
  command = touch $out
build tests/app/lumerix-close: link
build lumerix-close: phony tests/app/lumerix-close
EOF
cat >"$tree/README.md" <<'EOF'
# Planted

Run `scripts/run`; the console is `build/release/app/lumerix`. A new area is a copy of
`pages/about/`, with its tests in `tests/pages/<area>` (a placeholder names no one path).
Pictures go to build/screenshots/*.png, made by `build/dev`'s programs; build/tsan-all is the
README's own. A test's name is no path:

    ctest --test-dir build/test -R app/SmokeRunTest
    build/release/bench/ListBench --help

The measuring programs of `tests/app` (`lumerix-pace`,
`lumerix-close`) run from a build that holds them:

    build/test/tests/app/lumerix-pace
    cmake --build build/release --target lumerix-close
    build/release/tests/app/lumerix-close

The smoke run is `lumerix-smoke`.
EOF
cp "$tree/README.md" "$scratch/README.good"

# expect WHAT PATTERN: the check refuses the tree (status 1) with a line that matches PATTERN;
# the README is put back after.
expect() {
    local output status
    output=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$status" -ne 1 ] || ! grep -qE "$2" <<<"$output"; then
        fail "$1: expected a refusal matching \"$2\", got ($status): $output"
    fi
    cp "$scratch/README.good" "$tree/README.md"
}
# claim LINE: the README with LINE added at its end.
claim() { printf '%s\n' "$1" >>"$tree/README.md"; }

output=$("$check" "$tree" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "a README that says only what is so was refused ($status): $output"

claim 'See `pages/about/Gone.h`.'
expect "a missing path of the checkout" "README.md:19: pages/about/Gone.h is not there"
claim 'Run build/test/tests/app/lumerix-gone.'
expect "a missing program of a build folder" "README.md:19: build/test/tests/app/lumerix-gone is not there"
claim 'It lies in `build/other/x`.'
expect "a build folder that no step makes" "README.md:19: build/other/x: build/other is made by no step"
claim 'The figures: `build/fuzz`.'
expect "a build folder not made" "README.md:19: build/fuzz is not there"
cp "$tree/build/release/bench/ListBench" "$scratch/ListBench"
program build/release/bench/ListBench 1
expect "a program that does not answer --help" "README.md:9: build/release/bench/ListBench does not answer --help"
cp "$scratch/ListBench" "$tree/build/release/bench/ListBench"
sed -i 's/--target lumerix-close/--target lumerix-closed/; s|release/tests/app/lumerix-close$|release/tests/app/lumerix-closed|' "$tree/README.md"
expect "a target the build does not know" "README.md:16: build/release/tests/app/lumerix-closed: the build of build/release has no target lumerix-closed"
sed -i 's/--target lumerix-close$/--target/' "$tree/README.md"
expect "a program of the README's command that is not made" "README.md:16: build/release/tests/app/lumerix-close is not there"
sed -i 's/The smoke run is `lumerix-smoke`./The smoke run./' "$tree/README.md"
expect "a program the README leaves out" "README.md: the program lumerix-smoke .* is named nowhere"
printf 'add_executable(lumerix-shots Shots.cpp)\n' >>"$tree/tests/app/CMakeLists.txt"
claim 'And `lumerix-shots`.'
expect "a measuring program left out of the list" \
    'listed as "lumerix-close lumerix-pace", tests/app/CMakeLists.txt makes "lumerix-close lumerix-pace lumerix-shots"'
sed -i '/lumerix-shots/d' "$tree/tests/app/CMakeLists.txt"

# A root without a README is refused with the usage.
mkdir -p "$scratch/bare"
output=$("$check" "$scratch/bare" 2>&1)
status=$?
[ "$status" -eq 2 ] && grep -q "holds no README.md" <<<"$output" && grep -q "^usage: scripts/check-readme" <<<"$output" ||
    fail "a root without a README was not refused ($status): $output"

[ "$failures" -eq 0 ] && echo "check-readme: all cases passed"
exit $((failures > 0))
