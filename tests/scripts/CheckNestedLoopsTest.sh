#!/usr/bin/env bash
# Runs scripts/check-nested-loops on a small planted tree: each line of code that runs an event
# loop of its own (Qt's static dialogs among them) is refused alone, with its file and line; the
# same words in a comment or a string, other functions named like exec, a dialog object made
# without its loop, and a loop in a listed place pass; a listed place that runs no loop any more is
# refused.
#
#   tests/scripts/CheckNestedLoopsTest.sh [path of check-nested-loops]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-nested-loops"}
check=$(realpath "$check")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

# plant PATH LINE...: a source file of those lines.
plant() {
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "${@:2}" >"$tree/$1"
}

plant pages/area/Page.cpp \
    '// a dialog would run Dialog.exec() here; a QEventLoop is not used' \
    '/* processEvents() in a block comment' \
    '   QEventLoop as well */ void Page();' \
    'const char* Text = "Dialog.exec() and processEvents";' \
    'const int Result = WaitForDialog(Dialog);' \
    'sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);' \
    'executeDelayedItemsLayout();' \
    'const char* Said = "QMessageBox::critical(nullptr, Title, Text)"; // QFileDialog::getOpenFileName(this)' \
    'QMessageBox Box(QMessageBox::Critical, Title, Text, QMessageBox::Ok, this);'
plant ui/style/DialogWait.cpp 'QEventLoop Loop;'
out=$(bash "$check" "$tree" 2>&1) || fail "a tree without a loop outside the listed places is refused: $out"

# Each line that runs a loop, in a file of its own, refused alone by its file and line.
cases=(
    'Dialog.exec();'
    '    if (Box->exec() == QDialog::Accepted) {'
    'const int Answer = exec();'
    'QEventLoop Loop;'
    'QApplication::processEvents();'
    'QCoreApplication::processEvents(QEventLoop::AllEvents, 50); // a slice of events'
    'int Result = Picker.exec(QCursor::pos()); /* the menu */'
    '            QMessageBox::critical(nullptr, QStringLiteral("Chyba"), Text);'
    'if (QMessageBox::question(this, Title, Text) == QMessageBox::Yes)'
    'const QString Name = QFileDialog::getOpenFileName(this, Title);'
    'const QColor Picked = QColorDialog::getColor(Qt::red, this);'
)
for index in "${!cases[@]}"; do
    line=${cases[$index]}
    plant "console/Loop$index.cpp" 'void Run()' "$line"
    if out=$(bash "$check" "$tree" 2>&1); then
        fail "the loop \"$line\" passes"
    elif ! grep -qF "console/Loop$index.cpp:2: $line" <<<"$out"; then
        fail "the loop \"$line\" is not named by its file and line: $out"
    elif [ "$(grep -c 'an event loop of its own:' <<<"$out")" -ne 1 ]; then
        fail "more than the loop \"$line\" is refused: $out"
    fi
    rm "$tree/console/Loop$index.cpp"
done

# A listed place that runs no loop any more.
plant ui/style/DialogWait.cpp 'int WaitForDialog(QDialog& Dialog);'
if out=$(bash "$check" "$tree" 2>&1); then
    fail "a listed place without a loop passes"
elif ! grep -qF "ui/style/DialogWait.cpp is listed but runs no loop any more" <<<"$out"; then
    fail "the listed place without a loop is not named: $out"
fi

# A root that holds none of the checked sources is refused.
refuses_roots_without_sources "$check"

[ "$failures" -eq 0 ] && echo "all passed"
[ "$failures" -eq 0 ]
