#!/usr/bin/env bash
# Runs scripts/bench on a copy of the scripts in a stand-in checkout whose Release build holds
# stand-in benchmarks that note the words they were given: a Google Benchmark program gets the
# brief run's options and those of the line "// scripts/bench --brief:" of its source, and none in
# a measuring run; a program of bench/ that is no Google Benchmark gets no words either way. A
# benchmark that fails, or reports an error of its own ("ERROR OCCURRED"), fails the run, named,
# and the others still run; a name that no benchmark has is refused before anything runs; a
# benchmark the build does not hold is named.
#
#   tests/scripts/BenchScriptTest.sh SOURCE_DIR
set -uo pipefail

source_dir=$(realpath "$1")
scratch=$(mktemp -d)
tree="$scratch/tree"
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

mkdir -p "$tree/scripts" "$tree/bench" "$tree/build/release/bench" "$scratch/words"
cp "$source_dir/scripts/bench" "$source_dir/scripts/compile-jobs" "$tree/scripts/"
# stand_in NAME SOURCE-LINE [BODY]: bench/NAME.cpp holding SOURCE-LINE, and the program, which notes
# its words (one a line) and then runs BODY.
stand_in() {
    printf '%s\n' "$2" >"$tree/bench/$1.cpp"
    printf '#!/bin/sh\nfor word; do echo "$word"; done >"%s/%s"\n%s\n' "$scratch/words" "$1" "${3:-}" \
        >"$tree/build/release/bench/$1"
    chmod +x "$tree/build/release/bench/$1"
}
stand_in PlainBench 'BENCHMARK(Run); // benchmark::State'
stand_in FilteredBench '// scripts/bench --brief: --benchmark_filter=-/[0-9]{5}/ --x=1
benchmark::Initialize(&argc, argv);'
stand_in MeasureBench 'int main() { return 0; }'
words() { tr '\n' ' ' <"$scratch/words/$1"; }

run() {
    rm -f "$scratch/words"/*
    output=$(cd "$tree" && LUMERIX_JOBS=2 scripts/bench "$@" 2>&1)
    status=$?
}

run --brief
[ "$status" -eq 0 ] || fail "a brief run of benchmarks that run failed ($status): $output"
[ "$(words PlainBench)" = "--benchmark_min_time=0.01 --benchmark_repetitions=1 " ] ||
    fail "brief: PlainBench got \"$(words PlainBench)\""
[ "$(words FilteredBench)" = "--benchmark_min_time=0.01 --benchmark_repetitions=1 --benchmark_filter=-/[0-9]{5}/ --x=1 " ] ||
    fail "brief: FilteredBench got \"$(words FilteredBench)\""
[ -z "$(words MeasureBench)" ] || fail "brief: MeasureBench got \"$(words MeasureBench)\""
grep -qx "bench: every benchmark ran" <<<"$output" || fail "brief: no word of its end: $output"

run FilteredBench
[ "$status" -eq 0 ] && [ -z "$(words FilteredBench)" ] && [ ! -e "$scratch/words/PlainBench" ] ||
    fail "a measuring run of one: ($status) FilteredBench got \"$(words FilteredBench)\": $output"

stand_in PlainBench 'benchmark::' 'exit 3'
stand_in FilteredBench 'benchmark::' 'echo "Run/1   ERROR OCCURRED: '"'"'wrong count'"'"'"'
run --brief
[ "$status" -eq 1 ] || fail "a failing benchmark did not fail the run ($status): $output"
grep -q "^bench: PlainBench FAILED (exit status 3" <<<"$output" || fail "the failing benchmark is not named: $output"
grep -q "^bench: FilteredBench FAILED (a benchmark reported an error" <<<"$output" ||
    fail "the benchmark that reported an error is not named: $output"
grep -qx "bench: FAILED: FilteredBench PlainBench" <<<"$output" || fail "the summary: $output"
[ -e "$scratch/words/MeasureBench" ] || fail "a failure stopped the other benchmarks"

run NoSuchBench
[ "$status" -eq 2 ] && grep -q "^usage: scripts/bench" <<<"$output" && [ -z "$(ls "$scratch/words")" ] ||
    fail "a name no benchmark has was not refused ($status): $output"
rm "$tree/build/release/bench/MeasureBench"
run
[ "$status" -eq 1 ] && grep -q "not built in build/release: MeasureBench" <<<"$output" ||
    fail "a benchmark the build does not hold is not named ($status): $output"

[ "$failures" -eq 0 ] && echo "bench: all cases passed"
exit $((failures > 0))
