#!/usr/bin/env bash
# The compiler launcher of a build with LUMERIX_KEEP_WARNINGS: runs the compile command it is
# given (the rest of its arguments, ccache first where present, whose hits repeat what the compiler
# said), shows what the compiler said and keeps it beside the object it made, in OBJECT.warnings,
# removed again when a later compile of the object says nothing. So a warning is known for as long
# as its object stands, however many builds later, and whoever compiled it: scripts/test fails on
# one in build/release, where scripts/run builds without turning warnings into errors.
said=""
arguments=("$@")
for ((index = 0; index + 1 < ${#arguments[@]}; index++)); do
    if [ "${arguments[index]}" = "-o" ]; then
        said="${arguments[index + 1]}.said"
    fi
done
[ -n "$said" ] || exec "$@"

status=0
"$@" 2>"$said" || status=$?
cat "$said" >&2
object=${said%.said}
if [ "$status" -eq 0 ] && [ -s "$said" ]; then
    mv -f "$said" "$object.warnings"
else
    # A failed compile made no object: its errors fail the build, which compiles it again.
    rm -f "$said" "$object.warnings"
fi
exit "$status"
