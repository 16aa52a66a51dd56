# The builds of this checkout's build folders; sourced by scripts/run, scripts/test,
# scripts/screenshots and scripts/fuzz.
#
#   release_options                 sets $release_options (an array) to the options with which
#       scripts/run and scripts/test configure build/release: the same for both, so that either
#       after the other rebuilds nothing. Warnings are no errors there, so that a warning never
#       stops the user's console; each object's warnings are kept beside it instead
#       (LUMERIX_KEEP_WARNINGS, OBJECT.warnings), where release_warnings finds them.
#   configure_release FOLDER        configures FOLDER with release_options unless its configuration
#       holds them already (the build itself configures again when a CMake file changed).
#   locked_build WHO FOLDER COMMAND...   runs COMMAND (the configure and build of FOLDER, made
#       first when missing) holding the lock of FOLDER, so that one build at a time writes it;
#       while another holds the lock it says so, as WHO, and waits. Returns COMMAND's status.
#   release_warnings FOLDER         prints the warnings kept for the objects of FOLDER's build;
#       false when there are none.

release_options() {
    release_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMERIX_TESTS=ON -DLUMERIX_BENCH=ON
        -DLUMERIX_FUZZ=OFF -DLUMERIX_SANITIZE=OFF -DLUMERIX_WERROR=OFF -DLUMERIX_KEEP_WARNINGS=ON)
}

configure_release() {
    local folder=$1 option name value held=0
    release_options
    if [ -f "$folder/build.ninja" ] && [ -f "$folder/CMakeCache.txt" ]; then
        held=1
        for option in "${release_options[@]}"; do
            [[ $option == -D* ]] || continue
            name=${option#-D}
            value=${name#*=}
            name=${name%%=*}
            grep -qxE "$name(:[A-Z]+)?=$value" "$folder/CMakeCache.txt" || { held=0; break; }
        done
    fi
    [ "$held" -eq 1 ] || cmake -S . -B "$folder" "${release_options[@]}" >/dev/null
}

# The lock is flock(1)'s on a file in the folder, taken on a descriptor that the configure and the
# build inherit: it goes when the last of them ends, however the run ends. A run killed while its
# ninja goes on keeps it until that ninja ends, so two ninjas never work in one folder, which
# damages its build record and lets one delete or rewrite the outputs that the other links.
locked_build() {
    local who=$1 folder=$2
    shift 2
    mkdir -p "$folder" || return
    (
        lock="$folder/.build-lock"
        exec 9>>"$lock" || exit
        if ! flock -n 9; then
            holder=$(cat "$lock" 2>/dev/null)
            echo "$who: waiting for the build in $folder by ${holder:-another run} to end"
            flock 9 || exit
        fi
        echo "scripts/$who (process $$)" >"$lock"
        "$@"
    )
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
