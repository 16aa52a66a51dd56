# What the tests of the run's scripts share; sourced by them.
#
#   fail TEXT          tells a failure and counts it in $failures
#   await COMMAND...   runs COMMAND until it succeeds; false when it does not within a limit only a
#                      hang reaches

failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

await() {
    local _
    for _ in $(seq 1200); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
