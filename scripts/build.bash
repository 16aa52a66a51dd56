# The builds of this checkout's build folders; sourced by scripts/run, scripts/test,
# scripts/screenshots and scripts/fuzz.
#
#   configure_folder WHO FOLDER OPTION...   configures FOLDER for Ninja with the CMake OPTIONs
#       unless it is configured already and its cache holds every -DNAME=VALUE among them (the
#       build itself configures again when a CMake file changed); says first, as WHO, that it
#       configures, which takes a while the first time.
#   release_options                 sets $release_options (an array) to the options with which
#       scripts/run and scripts/test configure build/release: the same for both, so that either
#       after the other rebuilds nothing. Warnings are no errors there, so that a warning never
#       stops the user's console; each object's warnings are kept beside it instead
#       (LUMERIX_KEEP_WARNINGS, OBJECT.warnings), where release_warnings finds them.
#   configure_release WHO FOLDER    configure_folder with release_options.
#   locked_build WHO FOLDER COMMAND...   runs COMMAND (the configure and build of FOLDER, made
#       first when missing) holding the lock of FOLDER, so that one build at a time writes it.
#       While another holds the lock it waits; once the holder has work (it configures, or its
#       ninja runs a step), it says, as WHO, for whose build it waits. Returns COMMAND's status.
#   release_warnings FOLDER         prints the warnings kept for the objects of FOLDER's build;
#       false when there are none.

configure_folder() {
    local who=$1 folder=$2 option name value line held=0
    shift 2
    if [ -f "$folder/build.ninja" ] && [ -f "$folder/CMakeCache.txt" ]; then
        held=1
        for option in "$@"; do
            [[ $option == -D* ]] || continue
            name=${option#-D}
            value=${name#*=}
            name=${name%%=*}
            name=${name%%:*}
            line=$(grep -m 1 -E "^$name(:[A-Z]+)?=" "$folder/CMakeCache.txt") || line=""
            if [ "${line#*=}" != "$value" ] || [ -z "$line" ]; then
                held=0
                break
            fi
        done
    fi
    [ "$held" -eq 0 ] || return 0
    echo "$who: configuring $folder"
    # Inside locked_build the lock says so, for a run that waits for the folder meanwhile.
    [ -z "${build_lock:-}" ] || printf '%s\nconfiguring\n' "$build_holder" >"$build_lock"
    cmake -S . -B "$folder" -G Ninja "$@" >/dev/null || return
    [ -z "${build_lock:-}" ] || printf '%s\n' "$build_holder" >"$build_lock"
}

release_options() {
    release_options=(-DCMAKE_BUILD_TYPE=Release -DLUMERIX_TESTS=ON -DLUMERIX_BENCH=ON
        -DLUMERIX_FUZZ=OFF -DLUMERIX_SANITIZE=OFF -DLUMERIX_WERROR=OFF -DLUMERIX_KEEP_WARNINGS=ON)
}

configure_release() {
    release_options
    configure_folder "$1" "$2" "${release_options[@]}"
}

# The lock is flock(1)'s on a file in the folder, taken on a descriptor that the configure and the
# build inherit: it goes when the last of them ends, however the run ends. A run killed while its
# ninja goes on keeps it until that ninja ends, so two ninjas never work in one folder, which
# damages its build record and lets one delete or rewrite the outputs that the other links. The
# file names the run that holds the lock ("scripts/run (process N)"), and says "configuring" while
# it configures.
locked_build() {
    local who=$1 folder=$2
    shift 2
    mkdir -p "$folder" || return
    (
        build_lock="$folder/.build-lock"
        exec 9>>"$build_lock" || exit
        status=0
        flock -n -E 75 9 || status=$?
        # A holder with nothing to build (a run that only finds it so) is waited for without a
        # word; the wait is told once the holder builds.
        while [ "$status" -eq 75 ]; do
            if builder=$(lock_builder "$build_lock"); then
                echo "$who: waiting for the build in $folder by $builder to end"
                status=0
                flock 9 || status=$?
            else
                status=0
                flock -w 1 -E 75 9 || status=$?
            fi
        done
        [ "$status" -eq 0 ] || exit "$status"
        build_holder="scripts/$who (process $$)"
        printf '%s\n' "$build_holder" >"$build_lock"
        "$@"
    )
}

# The processes that hold LOCK's flock (the holding run's build down to its compilers, which
# inherit the locked descriptor), one process id a line; not those that only have it open, as a
# run waiting for it has.
lock_holders() {
    local lock pattern found pid
    lock=$(realpath "$1") || return
    pattern=$(printf '%s' "$lock" | sed 's/[][*?\\]/\\&/g')
    while IFS= read -r found; do
        pid=${found#/proc/}
        pid=${pid%%/*}
        grep -qs '^lock:.*FLOCK' "/proc/$pid/fdinfo/${found##*/}" && echo "$pid"
    done < <(find /proc/[0-9]*/fd -maxdepth 1 -lname "$pattern" 2>/dev/null)
}

# Prints whose build holds LOCK when that build has work: it configures (the lock says so), or its
# ninja runs a step other than the check of the globbed source folders, which a build with nothing
# to do runs too. The build is named by the run that the lock names while that run goes on, else
# by a process of the build that still runs (a run killed while its ninja went on), with the run
# that left it. False when the holder has no work or is gone.
lock_builder() {
    local lock=$1 named pid parent comm building=0 runner="" worker=""
    named=$(head -n 1 "$lock" 2>/dev/null)
    grep -qsx configuring "$lock" && building=1
    while IFS= read -r pid; do
        parent=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || continue
        comm=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
        if [ "$(cat "/proc/$parent/comm" 2>/dev/null)" = ninja ] &&
            ! grep -qs VerifyGlobs "/proc/$pid/cmdline"; then
            building=1
        fi
        # The holding subshell of the named run is its child while the run goes on.
        if [[ $named =~ \(process\ ([0-9]+)\)$ ]] && [ "$parent" = "${BASH_REMATCH[1]}" ]; then
            runner=$named
        fi
        if [ "$comm" = ninja ] || [ -z "$worker" ]; then
            worker="$comm (process $pid)"
        fi
    done < <(lock_holders "$lock")
    [ "$building" -eq 1 ] && [ -n "$worker" ] || return 1
    if [ -n "$runner" ]; then
        echo "$runner"
    elif [ -n "$named" ]; then
        echo "$worker, which $named left running,"
    else
        echo "$worker"
    fi
}

release_warnings() {
    local folder=$1 file object found=1 outputs
    # What the build makes now: an object that it no longer makes (its source removed) does not
    # count, though it and its warnings stay in the folder.
    outputs=$(ninja -C "$folder" -t targets all 2>/dev/null | sed 's/: [^:]*$//')
    while IFS= read -r -d '' file; do
        object=${file%.warnings}
        object=${object#"$folder"/}
        grep -qxF "$object" <<<"$outputs" || continue
        echo "$object:"
        sed 's/^/    /' "$file"
        found=0
    done < <(find "$folder" -name '*.warnings' -print0 2>/dev/null)
    return $found
}
