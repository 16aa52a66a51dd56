#!/usr/bin/env bash
# Runs scripts/check-message-texts on a planted page whose calls hand labels, text edits, text
# documents and reports only what they may take, then plants one call at a
# time that hands one of them a value that may carry markup, and expects it refused, alone, with
# its file, line and value named.
#
#   tests/scripts/CheckMessageTextsTest.sh [path of check-message-texts]
set -uo pipefail

check=${1:-"$(dirname "$0")/../../scripts/check-message-texts"}
check=$(realpath "$check")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# shellcheck source=tests/scripts/ScriptTest.bash
. "$(dirname "$0")/ScriptTest.bash"

mkdir -p "$tree/pages/area" "$tree/ui" "$tree/foundation"
# The program's own texts, as the tree declares them.
cat >"$tree/foundation/Texts.h" <<'CODE'
extern const QString SUnexpectedModuleError;
inline const QString kRefusal = QStringLiteral("Odmítnuto");
CODE
cat >"$tree/foundation/Texts.cpp" <<'CODE'
const QString SUnexpectedModuleError = QStringLiteral("Chyba modulu %s: %s");
constexpr char kDone[] = "Hotovo %1";
static const QString kHints[] = {QStringLiteral("první"), QStringLiteral("druhá")};
CODE
# A rich text browser of the toolkit's own.
cat >"$tree/ui/Browser.h" <<'CODE'
class TBrowserBox : public QTextBrowser
{
};
CODE
cat >"$tree/pages/area/Clean.h" <<'CODE'
class TClean
{
    QLabel* FValue = nullptr;
};
CODE
cat >"$tree/pages/area/Clean.cpp" <<'CODE'
#include "ui/forms/Messages.h"
namespace {
const QString kTable = QStringLiteral("Tabulka");
QLabel* PlainLine(QWidget* Parent, const QString& Text)
{
    auto* Line = new QLabel(Text, Parent);
    Line->setTextFormat(Qt::PlainText);
    return Line;
}
QVariant Data(int Role, const QString& Name)
{
    switch (Role) {
    case Qt::DisplayRole:
        return Name;
    case Qt::ToolTipRole:
        return Name.isEmpty() ? QVariant() : QVariant(PlainHint(Name));
    default:
        break;
    }
    if (Role == Qt::WhatsThisRole)
        return PlainHint(Name);
    return Name;
}
}
void TClean::Build()
{
    FValue = new QLabel(this);
    FValue->setTextFormat(Qt::PlainText);
    auto* Label = new QLabel(this);
    Label->setTextFormat(Qt::PlainText);
}
void Clean(const QString& Name, int Count, const std::exception& Error, QToolButton* Button)
{
    MessageInfo(QStringLiteral("Hotovo."));
    MessageError("Chyba \" + Name + \"");
    MessageWarning(kRefusal, {}, 0);
    MessageError(SUnexpectedModuleError, {MessageText(Name), HtmlEncode(Name)}, 0);
    MessageQuestion(QStringLiteral("Odebrat ") + MessageText(Name) + QLatin1Char('?'));
    ProgressError(MessageText(Error));
    ProgressInfo(Name.toHtmlEscaped() + QString::number(Count) + FormatNumber(Count, 0, false));
    ProgressWarning(QString::fromUtf8(kDone).arg(MessageText(Name)).arg(QString::number(Count)));
    ProgressInfo(QStringLiteral("%1 a %2").arg(Name).toHtmlEscaped());
    MessageInfo(QStringLiteral("%1 klientů").arg(Count));  // message text: a count
    // message text: a count
    MessageInfo(QStringLiteral("%1 klientů").arg(Count));
    // MessageError(Name) in a comment is no call
    /* nor MessageError(Name) here */
    MessageInfo(R"(raw " + Name + ")");
    Window->ProgressMessage(Name);
    MessageTableOpenError(Name.toHtmlEscaped(), kTable, Error);
    MessageTableOpenError(Error);
    Button->setToolTip(PlainHint(Name));
    Button->setToolTip(kHints[Count]);
    Item->setToolTip(0, PlainHint(Name));
    Item->setStatusTip(Name);
    QToolTip::showText(Pos, PlainHint(Name), this, QRect(Count, 0, 1, 1));
    QToolTip::showText(Pos, Button->toolTip(), this);
    auto* Caption = new QLabel(QStringLiteral("Název"), this);
    QLabel Value(this);
    QMessageBox Box(QMessageBox::Critical, Name, QStringLiteral("Nelze."), QMessageBox::Ok, this);
    auto* Plain = new QLabel(Name, this);
    Plain->setTextFormat(Qt::PlainText);
    QLabel* Made = PlainLine(this, Name);
    Made->setText(Name);
    Edit->setText(Name);
    Button->setToolTip(Name.isEmpty() ? kRefusal : PlainHint(Name));
    Tabs->setTabToolTip(Count, PlainHint(Name));
    Model->setData(Index, PlainHint(Name), Qt::ToolTipRole);
    Model->setData(Index, Name, Qt::DisplayRole);
    Item->setData(Qt::WhatsThisRole, PlainHint(Name));
    Combo->setItemData(Count, PlainHint(Name), Qt::ToolTipRole);
    auto* Notes = new QTextEdit(this);
    Notes->setPlainText(Name);
    Notes->setText(QStringLiteral("Poznámka"));
    QInputDialog::getText(this, Name, QStringLiteral("Název"));
    Progress->setLabelText(QStringLiteral("Čekejte"));
    auto* Form = new QFormLayout(this);
    Form->addRow(QStringLiteral("Název"), Edit);
    Form->addRow(Caption, Edit);
    auto* Unit = new QLabel(this);
    auto* Counter = new QLabel(Parts.Panel);
    auto Owned = std::make_unique<QLabel>(QStringLiteral("Název"));
    auto Held = std::make_unique<QLabel>(Name, this);
    Held->setTextFormat(Qt::PlainText);
    findChild<QLabel*>(QStringLiteral("Caption"))->setText(QStringLiteral("Název"));
    FValue->setText(Name);
    Fragment = QTextDocumentFragment::fromHtml(HtmlEncode(Name));
    Browser->setHtml(QStringLiteral("<p>") + HtmlEncode(Name) + QStringLiteral("</p>"));
    Report.Add(QStringLiteral("<h1>") + Name.toHtmlEscaped() + QStringLiteral("</h1>"));
    Report->Add(Line);  // rich text: built from escaped parts
}
CODE
echo 'void Shell(const QString& Name) { MessageError(MessageText(Name)); }' >"$tree/ui/Shell.cpp"

run() {
    output=$(cd / && "$check" "$tree" 2>&1)
    status=$?
}

run
[ "$status" -eq 0 ] && [ -z "$output" ] || fail "the clean page was refused ($status): $output"

# "call|line of the refusal|value named"; the call is planted as the function's third line.
cases='
auto* Label = new QLabel(Name, this);|3|Name
QLabel* Label = Find(this);\n    Label->setText(Name);|4|Name
QMessageBox::critical(this, QStringLiteral("Chyba"), Name);|3|Name
QMessageBox Box(QMessageBox::Warning, Title, Name, QMessageBox::Ok, this);|3|Name
QLabel Label(Name, this);|3|Name
Browser->setHtml(Name);|3|Name
Report.Add(QStringLiteral("<h1>") + Name + QStringLiteral("</h1>"));|3|Name
auto* Notes = new QTextEdit(this);\n    Notes->setText(Name);|4|Name
auto* Notes = new QTextBrowser(this);\n    Notes->append(Name);|4|Name
TBrowserBox* Notes = Find(this);\n    Notes->append(Name);|4|Name
QInputDialog::getText(this, QStringLiteral("Název"), Name);|3|Name
Progress->setLabelText(Name);|3|Name
auto* Progress = new QProgressDialog(Name, QString(), 0, 10, this);|3|Name
auto* Form = new QFormLayout(this);\n    Form->addRow(Name, Edit);|4|Name
QFormLayout Form;\n    Form.insertRow(0, Name + QStringLiteral(":"), Edit);|4|Name
Fragment = QTextDocumentFragment::fromHtml(Name);|3|Name
auto* Label = new QLabel(Name);|3|Name
QLabel Label(Row.Name());|3|Row
auto Label = std::make_unique<QLabel>(Name, this);|3|Name
findChild<QLabel*>(QStringLiteral("Caption"))->setText(Name);|3|Name
auto* Label = new QLabel(this);\n    Label->setTextFormat(Qt::PlainText);\n}\nvoid Other(const QString& Name)\n{\n    auto* Label = new QLabel(this);\n    Label->setText(Name);|9|Name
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

# The toolkit (ui/) is checked as well.
echo 'void Shell(const QString& Name) { Browser->setHtml(Name); }' >"$tree/ui/Shell.cpp"
run
if [ "$status" -ne 1 ] || [[ "$output" != "check-message-texts: ui/Shell.cpp:1: setHtml gets Name, "* ]]; then
    fail "the toolkit's call was not refused ($status): $output"
fi

# A root that holds none of the checked sources is refused.
refuses_roots_without_sources "$check" "$tree/pages"

[ "$failures" -eq 0 ] && echo "check-message-texts: all cases passed"
exit $((failures > 0))
