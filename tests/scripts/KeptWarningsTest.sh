#!/usr/bin/env bash
# The warnings of a build whose warnings are no errors (build/release): a small project compiled
# through cmake/CompileKeepingWarnings.sh keeps what the compiler said about an object beside it,
# so that scripts/build.bash's release_warnings finds it in a later build that compiles nothing,
# and forgets it when the object compiles without a word again or leaves the build.
#
#   tests/scripts/KeptWarningsTest.sh SOURCE_DIR
set -uo pipefail

source_dir=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}
# shellcheck source=scripts/build.bash
. "$source_dir/scripts/build.bash"

project="$scratch/project"
build="$scratch/build"
mkdir -p "$project"
cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(Kept CXX)
set(CMAKE_CXX_COMPILER_LAUNCHER "$source_dir/cmake/CompileKeepingWarnings.sh")
file(GLOB sources CONFIGURE_DEPENDS \${CMAKE_SOURCE_DIR}/*.cpp)
add_library(kept STATIC \${sources})
target_compile_options(kept PRIVATE -Wall)
EOF
printf 'int Quiet() { return 1; }\n' >"$project/Quiet.cpp"
printf 'int Loud() { int Unused; return 2; }\n' >"$project/Loud.cpp"

build() {
    cmake -S "$project" -B "$build" -G Ninja >/dev/null && cmake --build "$build" >"$scratch/build.txt" 2>&1 ||
        { fail "$1: the build failed: $(cat "$scratch/build.txt")"; return 1; }
}

build "the first build"
grep -q "Unused" "$scratch/build.txt" || fail "the build does not show the warning: $(cat "$scratch/build.txt")"
kept=$(release_warnings "$build") || fail "no warning kept after the first build"
[[ $kept == *"Loud.cpp.o:"*"Unused"* ]] || fail "the kept warnings are not Loud.cpp's: $kept"
[[ $kept != *"Quiet.cpp.o"* ]] || fail "Quiet.cpp kept a warning: $kept"

# A build that compiles nothing still knows the warning.
build "the second build"
grep -q "no work to do" "$scratch/build.txt" || fail "the second build compiled: $(cat "$scratch/build.txt")"
release_warnings "$build" >/dev/null || fail "the warning was forgotten by a build that compiled nothing"

# Fixed, the object forgets it.
printf 'int Loud() { return 2; }\n' >"$project/Loud.cpp"
build "the build of the fixed source"
kept=$(release_warnings "$build") && fail "a warning is kept after its fix: $kept"

# An object that left the build does not count, though its files stay in the folder.
printf 'int Gone() { int Unused; return 3; }\n' >"$project/Gone.cpp"
build "the build with Gone.cpp"
release_warnings "$build" >/dev/null || fail "no warning kept for Gone.cpp"
rm "$project/Gone.cpp"
build "the build without Gone.cpp"
kept=$(release_warnings "$build") && fail "a removed source's warning still counts: $kept"

[ "$failures" -eq 0 ] && echo "kept-warnings: all cases passed"
exit $((failures > 0))
