#!/usr/bin/env bash
# Runs scripts/check-czech-spelling on a planted tree of right Czech texts, then plants one
# misspelt text at a time and expects it refused, alone, with its file, line and word named.
#
#   tests/scripts/CheckCzechSpellingTest.sh [path of check-czech-spelling]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-czech-spelling"}
check=$(realpath "$check")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

run() {
    output=$("$check" "$tree" 2>&1)
    status=$?
}

mkdir -p "$tree/pages/sync" "$tree/data" "$tree/gis/base" "$tree/gis/grf" "$tree/ui" "$tree/console"
# Right texts, and what is not read: comments and #include lines, markup, accelerators,
# arguments, acronyms and identifiers, words joined to a digit, a word of the word list, and the
# GIS application's own texts outside gis/base. A text without a Czech letter may be Czech or
# English, or hold a word of the list of other words.
cat >"$tree/pages/sync/Clean.cpp" <<'CODE'
// Text "Vynvertovat výběr" in a comment.
#include "pages/sync/Odebart.h"
const QString kRemove = QStringLiteral("Odebrat vybrané tabulky ze sdílení<br>(tabulky nebudou fyzicky vymazány)");
const QString kRefresh = QStringLiteral("Obnovit seznam");
const QString kLog = QStringLiteral("Cannot open file %1");
const QString kHint = QStringLiteral("Nastavení protokolu SMTP pro &poštu: %1, %s &amp; PluginSetup\n");
const char* kName = "Server Lumerix běží";
const QString kCell = QStringLiteral("<td valign=\"top\" style=\"padding: 2px\">") + QStringLiteral("ssl-settings");
const char* kObject = "Chk2";
CODE
echo 'const char* kField = "Pracovník, který provedl údálost";' >"$tree/gis/grf/Record.cpp"
run
if [ "$status" -ne 0 ] || [ -n "$output" ]; then
    fail "right texts were refused ($status): $output"
fi

# file|text|word: a misspelt text in each checked kind of folder; texts without a Czech letter,
# alone or in a sentence; an English word and a word of the list of other words, which only a text
# without a Czech letter may hold.
cases='pages/sync/Bad.cpp|Vynvertovat výběr|Vynvertovat
data/Bad.h|Ćíselník chodníků|Ćíselník
gis/base/Bad.cpp|Chybga při čtení souboru: |Chybga
pages/Bad.cpp|Odebart|Odebart
pages/sync/Bad.cpp|Obnovit seznem|seznem
ui/Bad.cpp|Cannot opne file %1|opne
console/Bad.cpp|Soubor file nelze přečíst|file
console/Bad.h|Řádek td tabulky|td'
while IFS='|' read -r file text word; do
    printf 'int Before = 0;\nconst QString kBad = QStringLiteral("%s");\n' "$text" >"$tree/$file"
    run
    if [ "$status" -ne 1 ] || [ "$(grep -c '^  ' <<<"$output")" -ne 1 ] \
        || ! grep -qx "  $file:2: $word" <<<"$output"; then
        fail "$word: expected a refusal at $file:2, got ($status): $output"
    fi
    rm -f "$tree/$file"
done <<<"$cases"

# A root that holds none of the checked sources is refused.
refuses_roots_without_sources "$check" "$tree/pages"

[ "$failures" -eq 0 ] && echo "check-czech-spelling: all cases passed"
exit $((failures > 0))
