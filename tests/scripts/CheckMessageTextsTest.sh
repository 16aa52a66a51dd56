#!/usr/bin/env bash
# Runs scripts/check-message-texts on a planted page whose calls hand the message routines only
# what they may take, then plants one call at a time that hands them a value that may carry
# markup, and expects it refused, alone, with its file, line and value named.
#
#   tests/scripts/CheckMessageTextsTest.sh [path of check-message-texts]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-message-texts"}
check=$(realpath "$check")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

mkdir -p "$tree/pages/area" "$tree/ui"
cat >"$tree/pages/area/Clean.cpp" <<'CODE'
#include "ui/forms/Messages.h"
void Clean(const QString& Name, int Count, const std::exception& Error)
{
    MessageInfo(QStringLiteral("Hotovo."));
    MessageError("Chyba \" + Name + \"");
    MessageWarning(kRefusal, {}, 0);
    MessageError(SUnexpectedModuleError, {MessageText(Name), HtmlEncode(Name)}, 0);
    MessageQuestion(QStringLiteral("Odebrat ") + MessageText(Name) + QLatin1Char('?'));
    ProgressError(MessageText(Error));
    ProgressInfo(Name.toHtmlEscaped() + QString::number(Count) + FormatNumber(Count, 0, false));
    ProgressWarning(QString::fromUtf8(kDone).arg(MessageText(Name)).arg(QString::number(Count)));
    MessageInfo(QStringLiteral("%1 klientů").arg(Count));  // message text: a count
    // message text: a count
    MessageInfo(QStringLiteral("%1 klientů").arg(Count));
    // MessageError(Name) in a comment is no call
    /* nor MessageError(Name) here */
    MessageInfo(R"(raw " + Name + ")");
    Window->ProgressMessage(Name);
}
CODE
# The controls that only forward a text (ui/) are not checked; app/, console/ and pages/ are.
echo 'void Shell(const QString& Name) { MessageError(Name); }' >"$tree/ui/Shell.cpp"

run() {
    output=$(cd / && "$check" "$tree" 2>&1)
    status=$?
}

run
[ "$status" -eq 0 ] && [ -z "$output" ] || fail "the clean page was refused ($status): $output"

# "call|line of the refusal|value named"; the call is planted as the function's third line.
cases='
MessageQuestion(QStringLiteral("Odebrat ") + Name + QStringLiteral("?"));|3|Name
MessageError(QString::fromUtf8(Error.what()));|3|Error
ProgressError(Row->UploadVersion);|3|Row
MessageWarning(QStringLiteral("Proxy %1").arg(Proxy.Name), {}, 0);|3|Proxy
MessageError(kTemplate, {Name}, 0);|3|Name
MessageInfo(Text.trimmed());|3|Text
ProgressMessage(Done + HtmlEncode(LicName));|3|Done
if (!MessageQuestion(QStringLiteral("Vymazat ")\n        + FileName))|3|FileName
MessageQuestion(DirectoryQuestionText(User, Domain));|3|DirectoryQuestionText
// a comment that says nothing\n    MessageError(Name);|4|Name
'
while IFS='|' read -r call line value; do
    [ -n "$call" ] || continue
    printf 'void Bad(const QString& Name)\n{\n    %b\n}\n' "$call" >"$tree/pages/area/Bad.cpp"
    run
    expected="check-message-texts: pages/area/Bad.cpp:$line: "
    if [ "$status" -ne 1 ] || [ "$(wc -l <<<"$output")" -ne 1 ] || [[ "$output" != "$expected"*" gets $value, "* ]]; then
        fail "$call: expected a refusal of $value at line $line, got ($status): $output"
    fi
done <<<"$cases"
rm -f "$tree/pages/area/Bad.cpp"

[ "$failures" -eq 0 ] && echo "check-message-texts: all cases passed"
exit $((failures > 0))
