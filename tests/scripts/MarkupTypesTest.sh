#!/usr/bin/env bash
# Compiles small sources against the console's headers: a control source that hands the message
# and progress routines markup made the allowed ways must compile, and each planted source that
# hands them a QString (a server's text) must not.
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

# Compiles Body inside a function that has a server's text at hand; true when it compiles.
compiles() {
    cat >"$scratch/case.cpp" <<SOURCE
#include "data/IdaErrors.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

void Case(const QString& ServerText, const TIdaError& Error)
{
    (void)ServerText;
    (void)Error;
    $1
}
SOURCE
    "$compiler" -std=c++20 -fPIC -fsyntax-only "${includes[@]}" "$scratch/case.cpp" >"$scratch/log" 2>&1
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
if ! compiles "$control"; then
    echo "FAILED: the control source does not compile:"
    cat "$scratch/log"
    exit 1
fi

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
for body in "${planted[@]}"; do
    if compiles "$body"; then
        echo "FAILED: compiles, though it hands a QString as markup: $body"
        failures=$((failures + 1))
    elif ! grep -q 'error:' "$scratch/log"; then
        echo "FAILED: refused without a compile error: $body"
        cat "$scratch/log"
        failures=$((failures + 1))
    fi
done

if [ $failures -gt 0 ]; then
    echo "$failures of ${#planted[@]} planted sources misjudged"
    exit 1
fi
echo "the control compiles; ${#planted[@]} planted sources are refused"
