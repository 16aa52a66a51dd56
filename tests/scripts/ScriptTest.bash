# What the tests of the run's scripts share; sourced by them.
#
#   fail TEXT          tells a failure and counts it in $failures
#   await COMMAND...   runs COMMAND until it succeeds; false when it does not within a limit only a
#                      hang reaches
#   refuses_roots_without_sources CHECK [ROOT...]
#                      a check of the sources given a root that holds none of them refuses it with
#                      its name and exit status 2, not passing it unread: an empty folder, checked
#                      folders that hold no source, a path that is no folder, and each ROOT (a
#                      sub-folder of a planted tree)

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

refuses_roots_without_sources() {
    local check=$1 roots root output status text
    shift
    roots=$(mktemp -d)
    mkdir -p "$roots/empty" "$roots/bare/ui" "$roots/bare/pages/area"
    echo 'no source' >"$roots/bare/pages/area/notes.txt"
    for root in "$roots/empty" "$roots/bare" "$roots/missing" "$@"; do
        text="$root holds no sources"
        [ -e "$root" ] || text="$root is not a folder"
        output=$("$check" "$root" 2>&1)
        status=$?
        [ "$status" -eq 2 ] && [[ "$output" == *"$text"* ]] ||
            fail "a root without sources ($root) was not refused ($status): $output"
    done
    rm -rf "$roots"
}
