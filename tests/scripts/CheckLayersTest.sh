#!/usr/bin/env bash
# Runs scripts/check-layers on a small planted tree that keeps every rule, then plants one wrong
# include at a time and expects it refused, alone, with its file and line named.
#
#   tests/scripts/CheckLayersTest.sh [path of check-layers]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-layers"}
check=$(realpath "$check")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# plant PATH INCLUDE...: a header that includes each INCLUDE (a name in quotes or angle brackets).
plant() {
    local path=$1
    shift
    mkdir -p "$tree/$(dirname "$path")"
    {
        echo "#pragma once"
        for name in "$@"; do echo "#include $name"; done
    } >"$tree/$path"
}

# Every allowed kind of include: lower layers, a listed sub-folder ranked on its own, a private
# back end used from above, an area's own files and the shared sub-folder, quoted names found
# beside the file, system headers, and tests/ and tools/, which are not checked.
plant foundation/Text.h '<QtCore/QString>' '<vector>'
plant platform/registry/Keys.h '"foundation/Text.h"'
plant platform/soap/Envelope.h '"foundation/Text.h"' '"platform/soap/Reader.h"'
plant platform/soap/Reader.h '"foundation/Text.h"'
plant data/Table.h '"foundation/Text.h"' '"platform/registry/Keys.h"'
plant data/nexus/Back.h '"data/Table.h"' '"platform/soap/Reader.h"'
plant gis/base/Coord.h '"foundation/Text.h"'
plant ui/Widget.h '"data/Table.h"' '"gis/base/Coord.h"' '"platform/registry/Keys.h"'
plant console/soap/Types.h '"platform/soap/Envelope.h"' '"data/Table.h"'
plant console/MainWindow.h '"console/soap/Types.h"' '"soap/Types.h"' '"ui/Widget.h"' \
    '"data/nexus/Back.h"'
plant gis/GrfFile.h '"console/soap/Types.h"' '"gis/base/Coord.h"' '"base/Coord.h"' '"data/Table.h"'
plant gis/dmvs/Bindings.h '"console/soap/Types.h"' '"gis/GrfFile.h"'
plant pages/PageKit.h '"console/MainWindow.h"' '"pages/shared/Picker.h"'
plant pages/shared/Picker.h '"console/MainWindow.h"' '"pages/PageKit.h"'
plant pages/about/AboutPage.h '"pages/shared/Picker.h"' '"pages/about/AboutModel.h"' \
    '"gis/GrfFile.h"' '"pages/PageKit.h"'
plant pages/about/AboutModel.h '"console/soap/Types.h"'
plant pages/server/ServerPage.h '"../shared/Picker.h"' '"console/MainWindow.h"'
plant app/PageTable.h '"pages/about/AboutPage.h"' '"pages/server/ServerPage.h"' '"data/nexus/Back.h"'
plant tests/support/Scratch.h '"app/PageTable.h"'
plant tools/Generator.h '"app/PageTable.h"'
# A commented-out include is no include.
echo '// #include "app/PageTable.h"' >>"$tree/foundation/Text.h"

run() {
    output=$(cd / && "$check" "$tree" 2>&1)
    status=$?
}

run
[ "$status" -eq 0 ] && [ -z "$output" ] || fail "the clean tree was refused ($status): $output"

# "file|include|what the refusal says"; the include is planted as the file's third line.
cases='
data/Bad.cpp|"ui/Widget.h"|ui/ is a layer above data/
data/Bad.cpp|"../ui/Widget.h"|ui/ is a layer above data/
foundation/Bad.h|<data/Table.h>|data/ is a layer above foundation/
ui/Bad.cpp|"console/MainWindow.h"|console/ is a layer above ui/
console/Bad.cpp|"app/PageTable.h"|app/ is a layer above console/
pages/about/Bad.cpp|"app/PageTable.h"|app/ is a layer above pages/
gis/base/Bad.cpp|"gis/GrfFile.h"|gis/ is a layer above gis/base/
console/soap/Bad.cpp|"console/MainWindow.h"|console/ is a layer above console/soap/
console/soap/Bad.cpp|"../MainWindow.h"|console/ is a layer above console/soap/
gis/Bad.cpp|"pages/about/AboutPage.h"|pages/ is a layer above gis/
gis/dmvs/Bad.cpp|"pages/PageKit.h"|pages/ is a layer above gis/
gis/Bad.cpp|"console/MainWindow.h"|console/ sits beside gis/
console/Bad.cpp|"gis/GrfFile.h"|gis/ sits beside console/
data/Bad.cpp|"gis/base/Coord.h"|gis/base/ sits beside data/
data/Bad.cpp|"data/nexus/Back.h"|data/nexus/ is private
data/Bad.cpp|"nexus/Back.h"|data/nexus/ is private
platform/soap/Bad.cpp|"platform/registry/Keys.h"|platform/registry/ is another area of platform/
pages/about/Bad.cpp|"pages/server/ServerPage.h"|pages/server/ is another area of pages/
pages/about/Bad.cpp|"../server/ServerPage.h"|pages/server/ is another area of pages/
pages/shared/Bad.cpp|"pages/about/AboutPage.h"|the files of pages/shared/ use no area of pages/
pages/Bad.cpp|"pages/about/AboutModel.h"|the files of pages/ use no area of pages/
ui/Bad.cpp|"tests/support/Scratch.h"|tests/ holds no sources of the program
'
while IFS='|' read -r file name reason; do
    [ -n "$file" ] || continue
    mkdir -p "$tree/$(dirname "$file")"
    printf '// planted\n#include "foundation/Text.h"\n#  include %s\n' "$name" >"$tree/$file"
    run
    rm "$tree/$file"
    expected="check-layers: $file:3 includes ${name:1:-1}"
    if [ "$status" -ne 1 ]; then
        fail "$file including $name: exit status $status, output: $output"
    elif [ "$(wc -l <<<"$output")" -ne 1 ] || [[ "$output" != "$expected"*": $reason"* ]]; then
        fail "$file including $name: expected \"$expected ...: $reason\", got: $output"
    fi
done <<<"$cases"

# Every wrong include is named, not only the first.
printf '#include "ui/Widget.h"\n#include "app/PageTable.h"\n' >"$tree/data/Two.cpp"
run
rm "$tree/data/Two.cpp"
[ "$status" -eq 1 ] && [[ "$output" == *"data/Two.cpp:1 "*"data/Two.cpp:2 "* ]] ||
    fail "two wrong includes in one file: $output"

# A tree that holds only some of the layers.
rm -rf "$tree/pages" "$tree/gis" "$tree/app"
run
[ "$status" -eq 0 ] && [ -z "$output" ] || fail "a partial tree was refused ($status): $output"

# A root that is no folder.
output=$("$check" "$tree/missing" 2>&1)
status=$?
[ "$status" -eq 2 ] && [[ "$output" == *"$tree/missing"* ]] || fail "a missing root: $status $output"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
