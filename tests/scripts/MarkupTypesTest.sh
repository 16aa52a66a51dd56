#!/usr/bin/env bash
# Compiles a small source against the console's headers, in one compile: a control that hands the
# message and progress routines markup made the allowed ways must compile, and each planted case
# that hands them a QString (a server's text) must not.
#
#   tests/scripts/MarkupTypesTest.sh compiler source-root include-dirs
#       include-dirs: the Qt include folders, separated by ":"
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: tests/scripts/MarkupTypesTest.sh compiler source-root include-dirs" >&2
    exit 2
fi
compiler=$1
root=$2
includes=(-I "$root")
IFS=: read -ra dirs <<<"$3"
# -I, not -isystem: the compiler passes over a -I folder that is one of its own system folders (Qt's
# list holds /usr/include), where -isystem would put it before the C++ library's own headers.
for dir in "${dirs[@]}"; do
    [ -n "$dir" ] && includes+=(-I "$dir")
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# One source, one compile: the control and each planted body in a function of its own, each
# function's lines noted; an error belongs to the function whose lines it points at.
header='#include "data/IdaErrors.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
'
source=$header
line=$(($(printf '%s' "$header" | wc -l) + 1))
first=()
last=()
add_case() {  # number, body
    local text="
void Case$1(const QString& ServerText, const TIdaError& Error)
{
    (void)ServerText;
    (void)Error;
    $2
}
"
    first+=("$line")
    line=$((line + $(printf '%s' "$text" | wc -l)))
    last+=("$line")
    source+=$text
}

control='MessageError(MessageText(ServerText));
    MessageError("Soubor " + MessageText(ServerText) + " chybí");
    MessageWarning("Soubor %s, řádek %d", {MessageText(ServerText), 3}, 0);
    MessageQuestion(TMarkup("Odebrat %1?").Arg(MessageText(ServerText)));
    MessageTableOpenError("Db", MessageText(ServerText), Error);
    ProgressInit(pmLog, 1, ServerText, "Přerušit?");
    ProgressError(MessageText(ServerText));
    void (*Show)(const TMarkup&) = &MessageInfo;
    Show(MessageText(ServerText));'
planted=(
    'MessageError(ServerText);'
    'MessageInfo(ServerText, {}, 0);'
    'MessageQuestion(QStringLiteral("Odebrat ") + ServerText);'
    'MessageWarning("Soubor %s", {ServerText}, 0);'
    'void (*Show)(const TMarkup&) = &MessageInfo; Show(ServerText);'
    'MessageTableOpenError(ServerText, "Tabulka", Error);'
    'ProgressInit(pmLog, 1, ServerText, ServerText);'
    'ProgressError(ServerText);'
    'ProgressMessage(QString(ServerText));'
    'const TMarkup Markup = ServerText; MessageError(Markup);'
    'MessageError(TMarkup("%1").Arg(ServerText));'
    'MessageError(FormatMarkup("%s", {ServerText}));'
)
add_case 0 "$control"
for number in "${!planted[@]}"; do
    add_case $((number + 1)) "${planted[number]}"
done
printf '%s' "$source" >"$scratch/case.cpp"
"$compiler" -std=c++20 -fPIC -fsyntax-only "${includes[@]}" "$scratch/case.cpp" >"$scratch/log" 2>&1

# errors_in NUMBER: the compiler's errors that point at the lines of case NUMBER.
errors_in() {
    awk -F: -v first="${first[$1]}" -v last="${last[$1]}" \
        '$1 ~ /case\.cpp$/ && $2 >= first && $2 <= last && / error: /' "$scratch/log"
}

# Every error must point at a planted case: one elsewhere (a header, the control) is a fault of the
# control or of the headers, which would hide the planted cases' errors.
stray=$(awk -F: -v first="${first[1]}" -v last="${last[${#planted[@]}]}" \
    '/ error: / && !($1 ~ /case\.cpp$/ && $2 >= first && $2 <= last)' "$scratch/log")
if [ -n "$stray" ]; then
    echo "FAILED: the control source, or a header, does not compile:"
    echo "$stray"
    exit 1
fi
for number in "${!planted[@]}"; do
    if [ -z "$(errors_in $((number + 1)))" ]; then
        echo "FAILED: compiles, though it hands a QString as markup: ${planted[number]}"
        failures=$((failures + 1))
    fi
done

if [ $failures -gt 0 ]; then
    echo "$failures of ${#planted[@]} planted sources misjudged"
    echo "what the compiler said:"
    cat "$scratch/log"
    exit 1
fi
echo "the control compiles; ${#planted[@]} planted sources are refused"
