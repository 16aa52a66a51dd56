#!/usr/bin/env bash
# Runs scripts/check-layers on a small planted tree that keeps every rule, then plants one wrong
# include or link at a time and expects it refused, alone, with its file and line or its two
# libraries named. The links are planted as CMake makes them: through variables, functions,
# interface libraries, aliases and generator expressions.
#
#   tests/scripts/CheckLayersTest.sh [path of check-layers]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-layers"}
check=$(realpath "$check")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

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

# cmake FILE LINE...: a CMakeLists.txt of those lines.
cmake() {
    local path=$1
    shift
    mkdir -p "$tree/$(dirname "$path")"
    printf '%s\n' "$@" >"$tree/$path"
}

# A CMake project of the layers' libraries, as the program's build makes them: the top folders in
# the layers' order, each with its CMakeLists.txt files below, parents first; libraries made by a
# helper function; imported targets of packages; a helper that links through a variable.
: >"$tree/empty.c"
cmake CMakeLists.txt 'cmake_minimum_required(VERSION 3.25)' 'project(Planted LANGUAGES C)' \
    'add_library(Qt6::Core INTERFACE IMPORTED)' 'add_library(OpenSSL::Crypto INTERFACE IMPORTED)' \
    'add_library(project_warnings INTERFACE)' \
    'function(lumerix_add_library name)' \
    '    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})' \
    '    add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/empty.c)' \
    '    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE project_warnings)' \
    'endfunction()' \
    'function(planted_link target)' \
    '    set(libraries ${ARGN})' \
    '    target_link_libraries(${target} PRIVATE ${libraries})' \
    'endfunction()' \
    'foreach(top foundation platform data ui console pages gis app tools tests)' \
    '    file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} ${top}/CMakeLists.txt ${top}/*/CMakeLists.txt)' \
    '    list(SORT lists)' \
    '    foreach(list IN LISTS lists)' \
    '        get_filename_component(folder ${list} DIRECTORY)' \
    '        add_subdirectory(${folder})' \
    '    endforeach()' \
    'endforeach()'

# The libraries of the layers and the links they may make: down the layers, with keywords,
# variables, imported targets, an alias and generator expressions, an area's own library linked
# into the library of every area, programs and tests linking the top, and a tool that a library
# only depends on (no link).
cmake foundation/CMakeLists.txt 'lumerix_add_library(foundation DEPS Qt6::Core OpenSSL::Crypto)'
cmake platform/registry/CMakeLists.txt 'lumerix_add_library(platform_registry DEPS foundation)'
cmake data/CMakeLists.txt 'lumerix_add_library(data DEPS foundation platform_registry' \
    '    ${CMAKE_DL_LIBS})'
cmake data/nexus/CMakeLists.txt 'lumerix_add_library(data_nexus DEPS data $<BUILD_INTERFACE:foundation>)'
cmake gis/base/CMakeLists.txt 'lumerix_add_library(gis_base DEPS foundation)'
cmake ui/CMakeLists.txt 'lumerix_add_library(ui DEPS data # pages app' \
    '    gis_base)' 'add_library(lx::ui ALIAS ui)' 'add_dependencies(ui ArtworkTool)'
cmake console/soap/CMakeLists.txt 'lumerix_add_library(console_soap DEPS foundation data)'
cmake console/CMakeLists.txt 'set(toolkit lx::ui)' 'lumerix_add_library(console DEPS console_soap ${toolkit})'
cmake gis/CMakeLists.txt 'lumerix_add_library(gis DEPS gis_base console_soap)'
cmake pages/CMakeLists.txt 'add_library(pages STATIC ${CMAKE_SOURCE_DIR}/empty.c)' \
    'target_link_libraries(pages PUBLIC console ui Qt6::Core PRIVATE project_warnings)' \
    '# target_link_libraries(pages INTERFACE build_time)'
cmake pages/about/CMakeLists.txt '# the files of the area go into the library pages'
cmake pages/server/CMakeLists.txt 'add_library(pages_server_list STATIC ${CMAKE_SOURCE_DIR}/empty.c)' \
    'target_link_libraries(pages_server_list PUBLIC foundation)' \
    'target_link_libraries(pages PUBLIC pages_server_list data_nexus)'
cmake app/CMakeLists.txt 'add_library(app STATIC ${CMAKE_SOURCE_DIR}/empty.c)' \
    'target_link_libraries(app PUBLIC pages console data_nexus gis PRIVATE project_warnings)' \
    'add_library(build_time STATIC ${CMAKE_SOURCE_DIR}/empty.c)' \
    'add_executable(lumerix ${CMAKE_SOURCE_DIR}/empty.c)' \
    'target_link_libraries(lumerix PRIVATE app build_time)'
cmake tools/CMakeLists.txt 'add_executable(ArtworkTool ${CMAKE_SOURCE_DIR}/empty.c)'
cmake tests/CMakeLists.txt 'add_library(test_support STATIC ${CMAKE_SOURCE_DIR}/empty.c)' \
    'target_link_libraries(test_support PUBLIC app)'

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

# "file|lines (\n between)|what the refusal says"; the lines are added to the file when it is
# there (and taken away again), else the file is planted with them.
links='
data/CMakeLists.txt|set(extra ui)\ntarget_link_libraries(data PRIVATE ${extra})|data (data/) links ui (ui/): ui/ is a layer above data/
foundation/CMakeLists.txt|planted_link(foundation data)|foundation (foundation/) links data (data/): data/ is a layer above foundation/
data/extra/CMakeLists.txt|lumerix_add_library(data_extra DEPS foundation\n    ui)|data_extra (data/extra/) links ui (ui/): ui/ is a layer above data/
data/CMakeLists.txt|add_library(data_helpers INTERFACE)\ntarget_link_libraries(data_helpers INTERFACE console)|data_helpers (data/) links console (console/): console/ is a layer above data/
foundation/more/CMakeLists.txt|target_link_libraries(foundation PUBLIC\n    $<$<CONFIG:Debug>:x> $<BUILD_INTERFACE:data>)|foundation (foundation/) links data (data/): data/ is a layer above foundation/
data/CMakeLists.txt|target_link_libraries(data PUBLIC lx::ui)|data (data/) links ui (ui/): ui/ is a layer above data/
pages/about/CMakeLists.txt|target_link_libraries(pages INTERFACE build_time)|pages (pages/) links build_time (app/): app/ is a layer above pages/
console/CMakeLists.txt|target_link_libraries(console PRIVATE gis)|console (console/) links gis (gis/): gis/ sits beside console/
data/CMakeLists.txt|target_link_libraries(data PRIVATE data_nexus)|data (data/) links data_nexus (data/nexus/): data/nexus/ is private
pages/about/CMakeLists.txt|add_library(pages_about_list STATIC ${CMAKE_SOURCE_DIR}/empty.c)\ntarget_link_libraries(pages_about_list PRIVATE pages_server_list)|pages_about_list (pages/about/) links pages_server_list (pages/server/): pages/server/ is another area of pages/
pages/shared/CMakeLists.txt|add_library(pages_shared STATIC ${CMAKE_SOURCE_DIR}/empty.c)\ntarget_link_libraries(pages_shared PRIVATE pages_server_list)|pages_shared (pages/shared/) links pages_server_list (pages/server/): the files of pages/shared/ use no area of pages/
ui/CMakeLists.txt|target_link_libraries(ui PRIVATE test_support)|ui (ui/) links test_support (tests/): tests/ holds no sources of the program
'
while IFS='|' read -r file text reason; do
    [ -n "$file" ] || continue
    path="$tree/$file"
    kept=""
    if [ -f "$path" ]; then
        kept=$(cat "$path")
    else
        mkdir -p "$(dirname "$path")"
    fi
    printf '%b\n' "$text" >>"$path"
    run
    if [ -n "$kept" ]; then printf '%s\n' "$kept" >"$path"; else rm "$path"; fi
    expected="check-layers: $reason"
    if [ "$status" -ne 1 ]; then
        fail "$file: $text: exit status $status, output: $output"
    elif [ "$(wc -l <<<"$output")" -ne 1 ] || [[ "$output" != "$expected"* ]]; then
        fail "$file: $text: expected \"$expected\", got: $output"
    fi
done <<<"$links"

# CMake files that do not configure: the links cannot be read, which is no pass.
echo 'message(FATAL_ERROR "planted")' >>"$tree/gis/CMakeLists.txt"
run
sed -i '$d' "$tree/gis/CMakeLists.txt"
[ "$status" -eq 2 ] && [[ "$output" == *"could not configure"*"planted"* ]] ||
    fail "a tree that does not configure: $status $output"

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

# A root that holds none of the checked sources is refused.
refuses_roots_without_sources "$check" "$tree/data"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
